/*
 * Filters log lines by level, brings them to the main thread and hands them to the installed sink
 * or, failing that, to standard error. AddLogLine and the Qt message hook both go through Route,
 * which ends in Deliver. Lines delivered without a sink are also kept for a later one once the
 * hook is in place. The debug flag is atomic because AddLogLine reads it on the calling thread;
 * the pending list has no lock and relies on use from the main thread.
 */
#include "core/log/log.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace {
class TStderrSink : public TLogSink {
public:
  void AddLogLine(int level, const QString& text, bool) override
  {
    static const char* const kNames[] = {"error", "info", "warning", "debug", "trace"};
    const char* name = level >= 0 && level <= 4 ? kNames[level] : "log";
    std::fprintf(stderr, "[%s] %s\n", name, text.toLocal8Bit().constData());
  }
};

TStderrSink g_stderrSink;
std::atomic<TLogSink*> g_sink{nullptr};
std::atomic<bool> g_debug{false};

// Lines past this many are still printed but not kept, so the oldest 200 survive.
constexpr size_t kMaxPending = 200;
std::vector<TPendingLogLine> g_pending;
QtMessageHandler g_previousHandler = nullptr;

// `echoed`: standard error has the line already.
void Deliver(int level, const QString& text, bool show, bool echoed)
{
  if (TLogSink* sink = g_sink.load()) {
    sink->AddLogLine(level, text, show);
    return;
  }
  if (!echoed)
    g_stderrSink.AddLogLine(level, text, show);
  // A saved handler means RouteQtMessagesToLog has run; before that nothing is kept.
  if (g_previousHandler && g_pending.size() < kMaxPending)
    g_pending.push_back({level, text, show});
}

bool OnMainThread()
{
  // Without an application object there is no event loop to post to, so the line is delivered on
  // the calling thread.
  QCoreApplication* app = QCoreApplication::instance();
  return !app || QThread::currentThread() == app->thread();
}
}  // namespace

TLogSink* SetLogSink(TLogSink* sink)
{
  return g_sink.exchange(sink);
}

bool LogDebugEnabled()
{
  return g_debug.load();
}

void SetLogDebugEnabled(bool on)
{
  g_debug.store(on);
}

bool InitLogDebugFromArguments(const QStringList& arguments)
{
  bool on = false;
  for (const QString& arg : arguments)
    if (arg.compare(QLatin1String("DEBUG"), Qt::CaseInsensitive) == 0)
      on = true;
  SetLogDebugEnabled(on);
  return on;
}

namespace {
void Route(int level, const QString& text, bool show, bool echoed)
{
  if (OnMainThread()) {
    Deliver(level, text, show, echoed);
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [level, text, show, echoed] { Deliver(level, text, show, echoed); },
      Qt::QueuedConnection);
}

void QtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
  if (g_previousHandler)
    g_previousHandler(type, context, text);
  if (context.file && (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg))
    Route(type == QtWarningMsg ? llWarning : llError, text, true, true);
}
}  // namespace

void AddLogLine(int level, const QString& text, bool show)
{
  if (level >= llDebug && !LogDebugEnabled())
    return;
  Route(level, text, show, false);
}

void LogError(const QString& text) { AddLogLine(llError, text, true); }
void LogInfo(const QString& text) { AddLogLine(llInfo, text, true); }
void LogWarning(const QString& text) { AddLogLine(llWarning, text, true); }
void LogDebug(const QString& text) { AddLogLine(llDebug, text, false); }
void LogTrace(const QString& text) { AddLogLine(llTrace, text, false); }

std::vector<TPendingLogLine> TakePendingLogLines()
{
  std::vector<TPendingLogLine> lines;
  lines.swap(g_pending);
  return lines;
}

void RouteQtMessagesToLog()
{
  // Installing twice would make QtMessageToLog its own previous handler and recurse without end.
  if (!g_previousHandler)
    g_previousHandler = qInstallMessageHandler(QtMessageToLog);
}
