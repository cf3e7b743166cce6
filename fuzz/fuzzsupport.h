#pragma once
// Shared helpers of the fuzz targets: a scratch folder that lives as long as the
// process, quiet logging, whole-file reads and writes, and a check that aborts
// (so libFuzzer records the input) with a message.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "core/log/log.h"

namespace fuzz {

// Swallows log lines; the fuzzer's own output stays readable.
class TQuietSink : public TLogSink {
public:
  void AddLogLine(int, const QString&, bool) override {}
};

inline void QuietMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

// Call once from LLVMFuzzerInitialize: quiet logs, a scratch folder set as the
// installation root (TESSALINE_ROOT) with its db folder.
inline QString Setup()
{
  static TQuietSink sink;
  SetLogSink(&sink);
  qInstallMessageHandler(QuietMessages);
  static QTemporaryDir dir(QDir::tempPath() + "/tessfuzz-XXXXXX");
  if (!dir.isValid()) {
    std::fprintf(stderr, "fuzz: no scratch folder\n");
    std::abort();
  }
  QDir(dir.path()).mkpath("db");
  qputenv("TESSALINE_ROOT", QFile::encodeName(dir.path() + '/'));
  return dir.path() + '/';
}

inline void WriteFile(const QString& path, const QByteArray& data)
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
    std::abort();
  }
}

inline QByteArray ReadFile(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

[[noreturn]] inline void Fail(const char* what, const QString& detail = QString())
{
  std::fprintf(stderr, "fuzz check failed: %s %s\n", what, qPrintable(detail));
  std::abort();
}

inline void Check(bool ok, const char* what, const QString& detail)
{
  if (!ok)
    Fail(what, detail);
}

inline void Check(bool ok, const char* what, const char* detail = "")
{
  if (!ok)
    Fail(what, QString::fromUtf8(detail));
}

}  // namespace fuzz
