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

void Deliver(int level, const QString& text, bool show)
{
  TLogSink* sink = g_sink.load();
  (sink ? sink : &g_stderrSink)->AddLogLine(level, text, show);
}

bool OnMainThread()
{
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

void AddLogLine(int level, const QString& text, bool show)
{
  if (level >= llDebug && !LogDebugEnabled())
    return;
  if (OnMainThread()) {
    Deliver(level, text, show);
    return;
  }
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [level, text, show] { Deliver(level, text, show); },
      Qt::QueuedConnection);
}

void LogError(const QString& text) { AddLogLine(llError, text, true); }
void LogInfo(const QString& text) { AddLogLine(llInfo, text, true); }
void LogWarning(const QString& text) { AddLogLine(llWarning, text, true); }
void LogDebug(const QString& text) { AddLogLine(llDebug, text, false); }
void LogTrace(const QString& text) { AddLogLine(llTrace, text, false); }
