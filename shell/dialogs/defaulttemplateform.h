#pragma once
// The choice of the template that new live charts get ("Livedata"/"DefaultTemplate").

#include <QDialog>

class QLabel;
class QListWidget;

class TDefaultTemplateForm : public QDialog {
  Q_OBJECT
public:
  explicit TDefaultTemplateForm(QWidget* parent = nullptr);
  QListWidget* List() const { return list_; }
  QString SelectionText() const;
  void Clear();
  void Accept();  // "OK": stores the selection text and closes

private:
  QListWidget* list_ = nullptr;
  QLabel* selection_ = nullptr;
};

// The stored file name; empty for none.
QString DefaultLiveTemplate();
