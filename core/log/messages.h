#pragma once
// The program's message and question boxes as logic code calls them: no window
// class is declared here, and a test responder can answer every box.

#include <QString>
#include <functional>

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
