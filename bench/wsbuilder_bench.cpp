// The symbol-list builder writing live workspaces through its Build button.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QComboBox>
#include <QTableWidget>

#include "benchroot.h"
#include "core/log/messagebox.h"
#include "shell/workspace/buildworkspacesform.h"

namespace {

// n symbols, two intervals each, built into an empty group.
void BM_BuildSymbolListWorkspaces(benchmark::State& state)
{
  const int n = int(state.range(0));
  TBenchRoot root;
  if (!root.Ok()) {
    state.SkipWithError("no installation root");
    return;
  }
  QByteArray list;
  // One symbol per line, from =NYSE:S0 up to n - 1.
  for (int i = 0; i < n; ++i)
    list += "=NYSE:S" + QByteArray::number(i) + "\r\n";
  QFile file(root.Path() + "/symbols.txt");
  if (!file.open(QIODevice::WriteOnly) || file.write(list) != list.size()) {
    state.SkipWithError("cannot write the symbol list");
    return;
  }
  file.close();
  const QString group = root.Path() + "/Groups/Bench";
  int saved = 0;
  // Answers message boxes with OK so that no dialog waits for a user, and counts the success
  // messages; the comparison adds 1 or 0.
  const TMessageBoxResponder previous = SetMessageBoxResponder([&saved](const TMessageRequest& r) {
    saved += r.text == QStringLiteral("Your workspaces have been saved.");
    return mrOk;
  });
  TBuildQuoteComWorkspacesForm form;
  form.SetGroupChooser([&group] { return group; });
  form.LoadSymbolFile(file.fileName());
  form.Interval(0)->setCurrentText("5");
  form.Interval(1)->setCurrentText("Daily");
  // The click asks the chooser set above, which returns the bench folder, so the chooser must be
  // in place first.
  form.Button("Select Group...")->click();
  for (auto _ : state) {
    // Emptying the folder and clicking >> are repeated for each build but not timed; only the
    // Build click is.
    state.PauseTiming();
    QDir(group).removeRecursively();
    QDir().mkpath(group);
    form.Button(">>")->click();
    state.ResumeTiming();
    form.Button("Build")->click();
  }
  // The responder holds a reference to the local saved, so it must be replaced before this
  // function returns.
  SetMessageBoxResponder(previous);
  // Expects one success message per iteration and, after the last build, one file per symbol: 1000
  // files for n = 1000, since both intervals share a workspace.
  if (saved != int(state.iterations()) || QDir(group).entryList(QDir::Files).size() != n)
    state.SkipWithError("the workspaces were not all written");
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildSymbolListWorkspaces)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
