#pragma once
// Logging entry points for code without windows. Lines go to the installed log
// sink (the log window in the programs, a capture in tests); lines posted from
// other threads are delivered on the main thread.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

enum TLogLevel : int {
  llError = 0,
  llInfo = 1,
  llWarning = 2,
  llDebug = 3,
  llTrace = 4,
};

class TLogSink {
public:
  virtual ~TLogSink() = default;
  // Called on the main thread only.
  virtual void AddLogLine(int level, const QString& text, bool show) = 0;
};

// The sink that receives lines; nullptr restores the default (standard error).
// Returns the previous sink.
TLogSink* SetLogSink(TLogSink* sink);

// Debug and trace lines are written only when debug logging is on.
bool LogDebugEnabled();
void SetLogDebugEnabled(bool on);
// Turns debug logging on when any argument, the program path included, is
// "DEBUG" in any case, off otherwise. Returns the new state.
bool InitLogDebugFromArguments(const QStringList& arguments);

void AddLogLine(int level, const QString& text, bool show);

// Lines logged while no sink was installed (written to standard error then)
// after RouteQtMessagesToLog, oldest first; taking them empties the list. The
// log window shows them.
struct TPendingLogLine {
  int level;
  QString text;
  bool show;
};
std::vector<TPendingLogLine> TakePendingLogLines();

// Warnings and errors of the system's own Qt messages (those that carry their
// source file, as the platform layer's do) become log lines that show the log;
// every message still reaches the previous handler.
void RouteQtMessagesToLog();
void LogError(const QString& text);
void LogInfo(const QString& text);
void LogWarning(const QString& text);
void LogDebug(const QString& text);
void LogTrace(const QString& text);
