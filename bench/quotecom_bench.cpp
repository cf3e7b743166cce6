// Opening a QuoteCom 5-minute chart of 2,000 bars with 300 future bars over a
// 1,000-line market hours file (100 blocks of ten lines, the symbol's the last),
// from the simulated servers (the build's tools/feedsim) on a private socket:
// the record set opened and loaded, the bars read and the future bars placed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "bench/benchroot.h"
#include "core/settings/qvinifile.h"
#include "feeds/esignal/dbc.h"
#include "feeds/feedconnect.h"
#include "feeds/hours/markethours.h"
#include "feeds/quotecom/chartlivequotecom.h"
#include "feeds/quotecom/connectionstatusform.h"

namespace {

// Times building a live chart from a running simulator, where the constructor returns with the
// bars loaded. The hours text and an INI file naming the simulator go into a temporary root; then
// the globals are loaded, the hours reset, the clock fixed and the connection made, in that order,
// so that each step finds the one before in place. Each hours block is one session line, eight
// year lines and one symbol line, and the last block names S99, the root of the symbol opened.
QByteArray ThousandLines()
{
  QByteArray text;
  for (int block = 0; block < 100; ++block) {
    text += "=  {62[-17:00,16:15,1]}{62[08:30,15:15,2]}\n";
    for (int year = 2020; year < 2028; ++year)
      text += QByteArray::number(year) + (year % 2 ? "1225H\n" : "1224P {62[08:30,12:15,1]}\n");
    text += ":X" + QByteArray::number(block) + ":S" + QByteArray::number(block) + "*\n";
  }
  return text;
}

void BM_OpenQuoteComChart(benchmark::State& state)
{
  TBenchRoot root;
  const QString bin = QCoreApplication::applicationDirPath() + "/../tools/feedsim";
  if (!root.Ok() || !QFileInfo(bin + "/feedsim").isExecutable()) {
    state.SkipWithError("no root or no tools/feedsim");
    return;
  }
  QFile hours(root.Path() + "/bin/mkthours.inf");
  QFile ini(root.Path() + "/QV.INI");
  // The process id in the socket name keeps two runs at the same time apart.
  if (!hours.open(QIODevice::WriteOnly) || hours.write(ThousandLines()) < 0 || !ini.open(QIODevice::WriteOnly) ||
      ini.write("[QuoteCom]\r\nStartPath=" + bin.toLocal8Bit() + "\r\nSocket=tess-qcom-bench-" +
                QByteArray::number(QCoreApplication::applicationPid()) +
                "\r\nArguments=--time-limit 600 --exchange S99H7=X99\r\n[Livedata]\r\nFeedKind=1\r\n"
                "BarCount=2000\r\n[Simulator]\r\nSeed=3\r\n") < 0) {
    state.SkipWithError("cannot write the root's files");
    return;
  }
  // Closing flushes QFile's buffer; the loads below would otherwise see incomplete files.
  hours.close();
  ini.close();
  LoadQvGlobals();
  ResetMarketHours();
  SetManualClock(EncodeDateTime(2024, 3, 6, 16, 2, 30));
  if (!ConnectQuoteCom() || !QuoteComStatusForm()->Connect() ||
      !WaitLocally(5000, [] { return QuoteComConnected(); })) {
    state.SkipWithError("no connection");
    return;
  }
  int64_t future = 0;
  for (auto _ : state) {
    // Starts at a failure value, so only a constructor that sets 0 passes.
    int status = -1;
    TChartLiveQuoteCom chart("S99H7", status, nullptr, 'I', 2000, false, "5");
    if (status != 0 || chart.BarCount() != 2000) {
      state.SkipWithError("the chart did not load");
      // Leaves the loop instead of returning, so the clean-up below still runs.
      break;
    }
    future = chart.Bars()->Count() - chart.Bars()->RealCount();
  }
  state.counters["future bars"] = double(future);
  FreeQuoteComStatusForm();
  SetManualClock(0);
  ResetMarketHours();
}
BENCHMARK(BM_OpenQuoteComChart)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
