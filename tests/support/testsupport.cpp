/*
 * Points the TESSALINE_ROOT environment variable at a temporary folder and diverts log lines into
 * a list, each for the lifetime of one object. Both constructors save the earlier state and the
 * destructors put it back, so nested objects must end in reverse order of creation.
 */
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

TTempRoot::TTempRoot()
{
  if (!dir_.isValid())
    throw std::runtime_error("cannot create a temporary folder");
  QDir d(dir_.path());
  d.mkpath("bin");
  d.mkpath("db");
  // An unset variable and an empty one both read back as an empty array; the flag tells the
  // destructor whether to restore or unset.
  hadOldRoot_ = qEnvironmentVariableIsSet("TESSALINE_ROOT");
  oldRoot_ = qgetenv("TESSALINE_ROOT");
  qputenv("TESSALINE_ROOT", Path().toLocal8Bit());
}

TTempRoot::~TTempRoot()
{
  if (hadOldRoot_)
    qputenv("TESSALINE_ROOT", oldRoot_);
  else
    qunsetenv("TESSALINE_ROOT");
}

QString TTempRoot::Path() const
{
  return dir_.path() + "/";
}

QString TTempRoot::FilePath(const QString& rel) const
{
  return Path() + rel;
}

void TTempRoot::WriteFile(const QString& rel, const QByteArray& data) const
{
  const QString path = FilePath(rel);
  // Parent folders come first, because opening a QFile creates the file but not its directories.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error("cannot write test file");
  f.write(data);
}

TLogCapture::TLogCapture() : previous_(SetLogSink(this)) {}

TLogCapture::~TLogCapture()
{
  SetLogSink(previous_);
}

void TLogCapture::AddLogLine(int level, const QString& text, bool show)
{
  lines_.push_back({level, text, show});
}

bool TLogCapture::Contains(const QString& fragment) const
{
  for (const auto& l : lines_)
    if (l.text.contains(fragment))
      return true;
  return false;
}

bool TLogCapture::ContainsLevel(int level) const
{
  for (const auto& l : lines_)
    if (l.level == level)
      return true;
  return false;
}

QString FixturePath(const QString& rel)
{
  return QStringLiteral(TESS_FIXTURES_DIR) + "/" + rel;
}
