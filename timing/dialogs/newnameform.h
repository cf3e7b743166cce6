#pragma once
// "New Name Form": asks the name under which a swing file, a histogram, a
// custom price projection histogram or a portfolio is stored, listing the
// existing names and asking before one of them is replaced.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TfrmNewName : public QDialog {
  Q_OBJECT
public:
  explicit TfrmNewName(QWidget* parent = nullptr);

  void SetupSwings(int32_t chartNo);
  void SetupHistogram(int32_t chartNo, int32_t reportType);
  void SetupCppHistogram(int32_t chartNo, int32_t reportType, const QString& name);
  void SetupPortfolio();

  QString NewName() const;
  void SetAskReplace(bool on) { askReplace_ = on; }
  QStringList ExistingNames() const;

  QLineEdit* NameEdit() const { return txtNewName_; }
  QListWidget* NamesList() const { return grdExistingNames_; }
  QPushButton* OkButton() const { return cmdOK_; }

  void accept() override;  // OK: the checks of the name

protected:
  void showEvent(QShowEvent* event) override;

private:
  void LoadNames();

  QLabel* lblNewName_ = nullptr;
  QLineEdit* txtNewName_ = nullptr;
  QLabel* lblExistingNames_ = nullptr;
  QListWidget* grdExistingNames_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QString table_;
  int32_t chartNo_ = -1;      // -1: no chart condition
  int32_t reportType_ = -1;   // -1: no report-type condition
  QString replaceQuestion_;
  bool askReplace_ = true;
};
