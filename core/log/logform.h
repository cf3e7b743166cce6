#pragma once
// The log window: time-stamped lines of five levels, shown for errors,
// information and warnings. It is the program's log sink while it lives.

#include <QStringList>
#include <QWidget>

#include "core/log/log.h"
#include "core/log/logbook.h"

class QTextEdit;
class QToolButton;
class QPushButton;

// Settings access of the window ([log] "stayOnTop"): QV.INI through
// ReadGlobalBool/WriteGlobalBool unless replaced (nullptr restores them).
using TLogSettingReader = bool (*)(const QString& section, const QString& key,
                                   bool defaultValue);
using TLogSettingWriter = void (*)(const QString& section, const QString& key, bool value);
void SetLogFormSettingsHooks(TLogSettingReader reader, TLogSettingWriter writer);

class TLogForm : public QWidget, public TLogSink {
  Q_OBJECT
public:
  // The debug flag is set when an argument is "DEBUG" in any case.
  explicit TLogForm(const QStringList& arguments, QWidget* parent = nullptr);
  ~TLogForm() override;

  void AddLogLine(int level, const QString& text, bool show) override;

  static void LogError(const QString& text);
  static void LogInfo(const QString& text);
  static void LogWarning(const QString& text);
  static void LogDebug(const QString& text);
  static void LogTrace(const QString& text);

  bool DebugFlag() const;
  bool StaysOnTop() const;
  const TLogBook& Book() const { return book_; }

protected:
  // Opens inside the main window's work area.
  void showEvent(QShowEvent* event) override;

private:
  void ClearLog();
  void SetStayOnTop(bool on);
  void UpdateButtons();
  static bool ReadStayOnTop();
  static void WriteStayOnTop(bool on);

  TLogBook book_;
  QTextEdit* text_ = nullptr;
  QToolButton* pin_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* close_ = nullptr;
  TLogSink* previousSink_ = nullptr;
  bool hasSelection_ = false;
};

// The program's one log window, created at start-up and freed after everything
// that may still log.
TLogForm* CreateLogForm(const QStringList& arguments);
TLogForm* LogForm();
void FreeLogForm();
