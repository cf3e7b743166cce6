#pragma once
// The "New Group" dialog: the name of a new group folder inside a parent folder.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

class TnewGroupForm : public QDialog {
  Q_OBJECT

public:
  explicit TnewGroupForm(QWidget* parent = nullptr);
  // The folder the group goes into; its name (cut before its first '.') is shown.
  void SetParentFolder(const QString& folder);
  QString GroupName() const;  // trimmed
  QLineEdit* NameEdit() const { return name_; }
  // Accepted only for a valid name that no folder of the parent has yet;
  // otherwise "<name> is in use, or is not valid" and the dialog stays open.
  void accept() override;

private:
  QString parent_;
  QLabel* where_ = nullptr;
  QLineEdit* name_ = nullptr;
};
