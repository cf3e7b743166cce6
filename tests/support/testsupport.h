#pragma once
// Shared test helpers: a temporary installation root and a log capture.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "core/log/log.h"

// A fresh installation root (with bin/ and db/) for one test; TESSALINE_ROOT
// points at it while the object lives.
class TTempRoot {
public:
  TTempRoot();
  ~TTempRoot();
  QString Path() const;                       // ends in '/'
  QString FilePath(const QString& rel) const;  // Path() + rel
  void WriteFile(const QString& rel, const QByteArray& data) const;

private:
  QTemporaryDir dir_;
  QByteArray oldRoot_;
  bool hadOldRoot_ = false;
};

struct TCapturedLine {
  int level;
  QString text;
  bool show;
};

// Captures every log line while it lives.
class TLogCapture : public TLogSink {
public:
  TLogCapture();
  ~TLogCapture() override;
  void AddLogLine(int level, const QString& text, bool show) override;
  const std::vector<TCapturedLine>& Lines() const { return lines_; }
  bool Contains(const QString& fragment) const;
  bool ContainsLevel(int level) const;
  void Clear() { lines_.clear(); }

private:
  std::vector<TCapturedLine> lines_;
  TLogSink* previous_;
};

// Path of a file under tests/fixtures.
QString FixturePath(const QString& rel);
