#pragma once
// The program's modal boxes: a message box with an optional web link, a question
// box with any choice of Yes, No, OK and Cancel, and the common questions and
// fixed messages built on them.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;

// Modal results.
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// Button set of MessageDialog.
constexpr int mbYes = 1;
constexpr int mbNo = 2;
constexpr int mbOK = 4;
constexpr int mbCancel = 8;

struct TMessageRequest {
  enum TKind { kMessageBox, kMessageDialog };
  TKind kind = kMessageBox;
  QString text;
  QString link;     // message box only
  int buttons = 0;  // question box only
};

// While set, the responder answers every box instead of a modal window (its
// result is the modal result of a question). Returns the previous responder.
using TMessageBoxResponder = std::function<int(const TMessageRequest&)>;
TMessageBoxResponder SetMessageBoxResponder(TMessageBoxResponder responder);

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

void ShowMessageBox(const QString& text, const QString& link = QString());
// Returns the modal result: 1 OK, 2 Cancel, 6 Yes, 7 No.
int MessageDialog(const QString& text, int buttons);

int AskSaveWorkspaceFirst();
bool ConfirmYesNo(const QString& text);
bool ConfirmCloseWithoutSaving();
bool ConfirmDelete(const QString& what);
bool ConfirmDeleteQuoted(const QString& name);
bool ConfirmReplace(const QString& name);

void ShowSettingsExceedBars();
void LogCannotOpenFile();
void LogCannotAccessDataFile();
void ShowESignalSettingsHelp();
// Opens the link with the desktop's default application; a failure is shown in
// a message box.
void LaunchBrowser(const QString& link);
