#pragma once
// The keyboard shortcut help.

#include <QDialog>

class QPlainTextEdit;

// The text of the help: heading, dashes and the key rows in their groups.
QString KeyShortcutsText();

class TfrmKeyShortcuts : public QDialog {
  Q_OBJECT
public:
  explicit TfrmKeyShortcuts(QWidget* parent = nullptr);
  QPlainTextEdit* Memo() const { return memo_; }

private:
  QPlainTextEdit* memo_ = nullptr;
};
