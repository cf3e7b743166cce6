#pragma once
// The program's modal boxes: a message box with an optional web link, a question
// box with any choice of Yes, No, OK and Cancel, and the common questions and
// fixed messages built on them.

#include <QDialog>
#include <vector>

#include "core/log/messages.h"

class QFrame;
class QLabel;
class QPushButton;

// Left edges of `count` buttons of width `buttonWidth` centred in `clientWidth`,
// 10 pixels apart.
std::vector<int> MessageDialogButtonLefts(int clientWidth, int buttonWidth, int count);

class TQvMessageBox : public QDialog {
  Q_OBJECT
public:
  TQvMessageBox(const QString& text, const QString& link, QWidget* parent = nullptr);

private:
  QString link_;
  QFrame* bevel_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* linkLabel_ = nullptr;
  QPushButton* ok_ = nullptr;
};

class TQvMessageDialogForm : public QDialog {
  Q_OBJECT
public:
  TQvMessageDialogForm(const QString& text, int buttons, QWidget* parent = nullptr);
  void reject() override;  // Escape and the close box answer Cancel

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void LayOutButtons();

  QFrame* bevel_ = nullptr;
  QLabel* message_ = nullptr;
  // In tab order: OK, Yes, No, Cancel.
  std::vector<QPushButton*> buttons_;
  QPushButton* cancel_ = nullptr;
};
