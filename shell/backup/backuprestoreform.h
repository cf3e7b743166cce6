#pragma once
// The "Progress" window of a backup: it zips the user files in a private
// working folder and makes the program file from the restore stub and the zip.

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;

class TbackupRestoreForm : public QDialog {
  Q_OBJECT
public:
  explicit TbackupRestoreForm(QWidget* owner = nullptr);

  // Zips the plain and recursive patterns and qvRestore.ini, then writes the
  // program file for `target`. False when the program file was not made (the
  // reason was shown). The working folder is removed either way.
  bool Backup(const QString& target, const QStringList& plain, const QStringList& recursive);

  QString StatusText() const;
  int Progress() const;

private:
  void SetStatus(const QString& text);

  QLabel* status_ = nullptr;
  QProgressBar* meter_ = nullptr;
};
