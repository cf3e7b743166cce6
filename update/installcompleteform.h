#pragma once
// The closing window "Qv Installation Complete": how to start the new
// installation.

#include <QDialog>
#include <QString>

class QPlainTextEdit;

class TInstallCompleteForm : public QDialog {
  Q_OBJECT
public:
  // root: the new installation's folder, ending in '/'.
  explicit TInstallCompleteForm(const QString& root, QWidget* parent = nullptr);

  static QString InstructionText(const QString& root);

private:
  QPlainTextEdit* text_ = nullptr;
};
