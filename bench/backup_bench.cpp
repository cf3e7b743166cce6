// RunBackup of an installation with 50 MB of tables and 2,000 workspace files:
// zipping in the working folder and making the program file from the stub.

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

#include "benchroot.h"
#include "core/log/messages.h"
#include "shell/backup/backup.h"
#include "shell/backup/backuparchive.h"

namespace {

// Creates the parent folders first, because QFile makes a missing file but not a missing folder. A
// failed open or a short write gives false.
bool WriteBytes(const QString& path, const QByteArray& data)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

void BM_RunBackup(benchmark::State& state)
{
  TBenchRoot root;
  QTemporaryDir out;
  if (!root.Ok() || !out.isValid() || !InstallBackupStub(root.Path() + "/bin/QvBackupSEA.EXE")) {
    state.SkipWithError("no installation root");
    return;
  }
  // Ten tables of 5 MB of noise, 2,000 workspaces of 2 KB in 20 groups.
  std::mt19937 gen(7);
  // Sum of the raw sizes written. It is the base of the throughput and also the least size
  // accepted for the program file; the tables alone add 10 * 5,242,880 = 52,428,800 bytes.
  int64_t bytes = 0;
  for (int t = 0; t < 10; ++t) {
    QByteArray table(5 * 1024 * 1024, Qt::Uninitialized);
    // Random bytes hardly compress, so the tables stay large through the zip step.
    for (char& c : table)
      c = char(gen());
    bytes += table.size();
    if (!WriteBytes(root.Path() + QStringLiteral("/db/Table%1.cds").arg(t), table)) {
      state.SkipWithError("cannot write a table");
      return;
    }
  }
  for (int w = 0; w < 2000; ++w) {
    QByteArray ws = "<Qv5 version=\"5.01\"><Workspace lastBars=\"1\">";
    while (ws.size() < 2048)
      ws += "<chart id=\"" + QByteArray::number(w) + "\" notes=\"\"/>";
    ws += "</Workspace></Qv5>";
    bytes += ws.size();
    // w % 20 deals the files out evenly: G0 gets W0, W20, W40 and so on, 100 in each group.
    if (!WriteBytes(root.Path() + QStringLiteral("/Groups/G%1/W%2.qvw").arg(w % 20).arg(w), ws)) {
      state.SkipWithError("cannot write a workspace");
      return;
    }
  }
  int complete = 0;
  // Answers message boxes with mrOk and counts those whose text is exactly "Backup complete". It
  // holds complete by reference, so the previous responder has to be back before this function
  // returns.
  const TMessageBoxResponder previous = SetMessageBoxResponder([&complete](const TMessageRequest& r) {
    complete += r.text == QStringLiteral("Backup complete");
    return mrOk;
  });
  const QString target = out.path() + "/Backup.zip";
  for (auto _ : state)
    benchmark::DoNotOptimize(RunBackup(target));
  SetMessageBoxResponder(previous);
  const qint64 made = QFileInfo(out.path() + "/Backup.sh").size();
  // One completion message per iteration is expected; fewer or more fails the run.
  if (complete != int(state.iterations()) || made < bytes)
    state.SkipWithError("the program file was not made");
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["files"] = 2010;
}
BENCHMARK(BM_RunBackup)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
