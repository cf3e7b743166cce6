#pragma once
// The closing window "Qv Installation Complete": how to start the new
// installation.

#include <QDialog>
#include <QString>
#include <QStringList>

class QPlainTextEdit;

class TInstallCompleteForm : public QDialog {
  Q_OBJECT
public:
  // root: the new installation's folder, ending in '/'; backedUp: the tables
  // this run changed after backing them up (the text names the backups only
  // when there are some).
  TInstallCompleteForm(const QString& root, const QStringList& backedUp, QWidget* parent = nullptr);

  static QString InstructionText(const QString& root, const QStringList& backedUp);

private:
  QPlainTextEdit* text_ = nullptr;
};
