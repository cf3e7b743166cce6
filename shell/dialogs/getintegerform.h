#pragma once
// The integer prompt: a caption, a prompt and a spin edit within a range.

#include <QDialog>

class QLabel;
class QSpinBox;

class TGetIntegerForm : public QDialog {
  Q_OBJECT
public:
  explicit TGetIntegerForm(QWidget* parent = nullptr);
  // Sets caption, prompt, range and value, then shows the dialog modally.
  int Execute(const QString& caption, const QString& prompt, int maximum, int minimum, int value);
  // Caption, prompt, range and value as Execute sets them, without showing.
  void Prepare(const QString& caption, const QString& prompt, int maximum, int minimum, int value);
  int Value() const;
  QSpinBox* SpinEdit() const { return spin_; }

private:
  QLabel* prompt_ = nullptr;
  QSpinBox* spin_ = nullptr;
};
