#pragma once
// "Email Configuration": the outgoing mail server, sender, login and password
// of QV.INI [FTP], opened from the Tools menu.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The box "Allow login without encryption to this server": ticking it asks
// first, with a warning.
void ConnectPlainLoginBox(QCheckBox* box);
// The note under the server fields of both mail dialogs.
QLabel* NewServerSettingsNote(QWidget* parent);

class TEMailConfigurationForm : public QDialog {
  Q_OBJECT
public:
  explicit TEMailConfigurationForm(QWidget* parent = nullptr);

  void accept() override;

private:
  void UpdateOk();

  QLineEdit* server_;
  QLineEdit* sender_;
  QLineEdit* userName_;
  QLineEdit* password_;
  QCheckBox* savePassword_;
  QLabel* storeNote_;
  QCheckBox* plainLogin_;
  QPushButton* ok_;
};
