#pragma once
// The base of the option dialogs: a body for the fields, "OK" (default, modal
// result 1), "Cancel" (modal result 2) and "Help". The subclass fills its
// fields from its settings section when the dialog opens and writes them in
// SaveSettings, which runs on OK only; a subclass that checks its fields
// overrides accept.

#include <QDialog>
#include <QString>
#include <vector>

class QPushButton;
class QVBoxLayout;

class TOptionDialog : public QDialog {
  Q_OBJECT
public:
  explicit TOptionDialog(QWidget* parent = nullptr, const QString& caption = QString());

  // The layout that the fields go into, above the buttons.
  QVBoxLayout* Body() const { return body_; }
  int32_t HelpContext() const { return helpContext_; }
  void SetDialogHelpContext(int32_t context) { helpContext_ = context; }

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return help_; }

  // Saves and closes with OK.
  void accept() override;

protected:
  virtual void SaveSettings() = 0;

private:
  QVBoxLayout* body_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
  int32_t helpContext_ = 0;
};
