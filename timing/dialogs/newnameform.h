#pragma once
// The name dialog of new histograms: a name of at most 24 characters and the
// list of the names that exist; an existing name is taken only after the
// question whether to replace it.

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

class TfrmNewName : public QDialog {
  Q_OBJECT

public:
  explicit TfrmNewName(QWidget* parent = nullptr);

  void SetupHistogram(const QStringList& existing);
  QString Name() const;
  QLineEdit* NameEdit() const { return edit_; }

  void accept() override;

private:
  QLabel* label_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QListWidget* list_ = nullptr;
  QStringList existing_;
};
