#pragma once
// The base of the option dialogs: a body for the fields, "OK" (default, modal
// result 1), "Cancel" (modal result 2) and "Help". The subclass fills its
// fields from its settings section when the dialog opens and writes them in
// SaveSettings, which runs on OK only and only when every masked field holds an
// acceptable value; otherwise the dialog names the field and stays open.

#include <QDialog>
#include <QString>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

class TOptionDialog : public QDialog {
  Q_OBJECT
public:
  explicit TOptionDialog(QWidget* parent = nullptr, const QString& caption = QString());

  // The layout that the fields go into, above the buttons.
  QVBoxLayout* Body() const { return body_; }
  // A line edit that accepts what the picture mask admits: "9" a digit, "%" an
  // optional percent sign, "#.#" a real with one digit either side of the mark.
  QLineEdit* AddMaskedField(const QString& mask, QWidget* parent = nullptr);
  // True when every masked field holds an acceptable value; else shows which
  // field is not and focuses it.
  bool ValidateFields();

  int32_t HelpContext() const { return helpContext_; }
  void SetDialogHelpContext(int32_t context) { helpContext_ = context; }

  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return help_; }

  // Validates, saves and closes with OK.
  void accept() override;

protected:
  virtual void SaveSettings() = 0;

private:
  QVBoxLayout* body_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* help_;
  std::vector<std::pair<QLineEdit*, QString>> masked_;
  int32_t helpContext_ = 0;
};

// The regular expression that a picture mask admits.
QString PictureMaskPattern(const QString& mask);
