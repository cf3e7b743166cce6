// Reading large price files through ReadDataFile, MetaStock folders and
// GenTick tick files.

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "platform/mktreader.h"
#include "platform/mktreader/gentick.h"
#include "platform/mktreader/metastock.h"
#include "platform/mktreader/mktfiles.h"
#include "tools/pricegen/metastockwriter.h"
#include "tools/pricegen/pricegenerator.h"

namespace {

// Times bulk reading of generated price data by several routes: text bars, MetaStock folders
// through the reader calls and through ReadDataFile, record conversion alone, the security
// listing, and a tick file. Each benchmark gets its files from a function that keeps them in a
// static object, so they are written on first use, before the timed loop, and shared by later
// runs. A fixture that could not be made ends the benchmark with SkipWithError. Counts add up over
// the iterations and are turned into rates at the end.
constexpr int64_t kBars = 1000000;

// The generated files, made once per run.
struct TBenchFiles {
  // Deletes the folder and its files when destroyed; for the static instance that is at program
  // exit.
  QTemporaryDir dir;
  bool ok = false;
  TBenchFiles()
  {
    TPriceGenOptions daily;
    daily.seed = 11;
    daily.bars = kBars;
    daily.year = 1950;
    TPriceGenOptions intraday;
    intraday.seed = 12;
    intraday.interval = 'I';
    intraday.minutes = 5;
    intraday.bars = kBars;
    intraday.year = 2010;
    // The chain stops at the first failure, so ok is true only when the folder and both files
    // exist.
    ok = dir.isValid() && WritePriceFile(daily, (dir.path() + "/daily.csv").toStdString()) &&
         WritePriceFile(intraday, (dir.path() + "/intraday.csv").toStdString());
  }
};

TBenchFiles& Files()
{
  // Built on the first call, so a run filtered to other benchmarks does not generate these files.
  static TBenchFiles files;
  return files;
}

void ReadFile(benchmark::State& state, const char* name)
{
  TBenchFiles& files = Files();
  if (!files.ok) {
    state.SkipWithError("cannot write the price files");
    return;
  }
  const QString dir = files.dir.path();
  // Taken once before the loop; the MB counter multiplies it by the iterations, in units of 1e6
  // bytes.
  const double bytes = static_cast<double>(QFileInfo(dir + "/" + name).size());
  int64_t bars = 0;
  for (auto _ : state) {
    // A new list each pass, so filling it from empty and freeing it are both part of the time.
    TBarList list;
    const int32_t n = ReadDataFile(list, dir, name, static_cast<int32_t>(kBars), 0, 0, "QVI");
    // The limit passed equals the number of bars generated, so any other count means the file was
    // not read in full.
    if (n != kBars) {
      state.SkipWithError("short read");
      return;
    }
    bars += n;
    benchmark::DoNotOptimize(list.Bar(n).Close);
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
  state.counters["MB_per_s"] = benchmark::Counter(
      bytes * static_cast<double>(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_ReadDaily(benchmark::State& state)
{
  ReadFile(state, "daily.csv");
}
void BM_ReadIntraday(benchmark::State& state)
{
  ReadFile(state, "intraday.csv");
}

BENCHMARK(BM_ReadDaily)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadIntraday)->Unit(benchmark::kMillisecond)->UseRealTime();

// MetaStock: 16 securities of 65,500 daily records (about a million bars), a
// folder of 2,000 securities for the listing, and a tick file.
constexpr int kMsSecurities = 16;
// 16 x 65,500 = 1,048,000 bars a pass.
constexpr int64_t kMsRecords = 65500;

// Three folders in one temporary directory, under a single ok flag: if any of them cannot be
// written, every benchmark using this object is skipped, even one that needs only another folder.
struct TMsBenchFiles {
  QTemporaryDir dir;
  // These end in a slash because file names are appended to them directly, as in ticks +
  // "ticks.csv".
  std::string folder, wide, ticks;
  bool ok = false;
  TMsBenchFiles()
  {
    if (!dir.isValid())
      return;
    folder = (dir.path() + "/ms/").toStdString();
    wide = (dir.path() + "/wide/").toStdString();
    ticks = (dir.path() + "/ticks/").toStdString();
    ok = QDir().mkpath(QString::fromStdString(folder)) && QDir().mkpath(QString::fromStdString(wide)) &&
         QDir().mkpath(QString::fromStdString(ticks));
    std::vector<TMsGenSecurity> list;
    for (int i = 1; i <= kMsSecurities; ++i) {
      TMsGenSecurity s;
      s.fileNo = i;
      s.symbol = "S" + std::to_string(i);
      s.name = "Security " + std::to_string(i);
      s.prices.seed = static_cast<uint64_t>(i);
      s.prices.bars = kMsRecords;
      s.prices.year = 1950;
      list.push_back(s);
    }
    ok = ok && WriteMetaStockFolder(folder, list);
    // The vector is reused; without the clear the wide folder would be given 2,016 securities,
    // with file numbers 1 to 16 twice.
    list.clear();
    for (int i = 1; i <= 2000; ++i) {
      TMsGenSecurity s;
      s.fileNo = i;
      s.symbol = "W" + std::to_string(i);
      s.name = "Wide " + std::to_string(i);
      // One bar is enough here, as the listing benchmark counts securities and reads no prices.
      s.prices.bars = 1;
      list.push_back(s);
    }
    ok = ok && WriteMetaStockFolder(wide, list);
    TTickGenOptions t;
    // The product, 200 x 5,000, is repeated as a literal in BM_GenTick and must change with it.
    t.days = 200;
    t.ticksPerDay = 5000;   // a million ticks
    ok = ok && pricegen::WriteBytes(ticks + "ticks.csv", GenerateTickText(t));
  }
};

TMsBenchFiles& MsFiles()
{
  static TMsBenchFiles files;
  return files;
}

std::string MsFile(int i)
{
  return MsDataFileName(i);
}

// Walks the 16 files with the bare reader calls. These take no handle, so each file is closed
// before the next is opened.
void BM_MetaStockReaderCalls(benchmark::State& state)
{
  TMsBenchFiles& f = MsFiles();
  if (!f.ok) {
    state.SkipWithError("cannot write the folders");
    return;
  }
  int64_t bars = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kMsSecurities; ++i) {
      TMktRequest req{};
      if (MktFileOpen("MS", f.folder.c_str(), MsFile(i).c_str(), &req) != 1) {
        state.SkipWithError("open failed");
        return;
      }
      TMktBarRecord rec{};
      while (MktReadBar(&rec))
        ++bars;
      benchmark::DoNotOptimize(rec);
      MktFileClose();
    }
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}

// The conversion of records alone (their dates converted before, as the open
// does), over one data file held in memory.
void BM_MetaStockConversion(benchmark::State& state)
{
  TMsBenchFiles& f = MsFiles();
  // Seven fields of 4 bytes give the 28-byte record used as the stride below; the field count and
  // the stride belong together.
  const TMsLayout layout = MsLayoutOf(MsFieldBitsForCount(7, false));
  std::string bytes;
  if (!f.ok || ReadRegularFile(f.folder + MsFile(1), size_t(1) << 30, bytes) != mktSuccessful) {
    state.SkipWithError("no data file");
    return;
  }
  // The first 28 bytes are not a bar, so record i starts at i * 28 with i from 1. A file of 65,500
  // bars has 65,501 x 28 = 1,834,028 bytes, which gives 65,500 here.
  const size_t records = bytes.size() / 28 - 1;
  // Must follow the record count, which would otherwise include the padding, and precede taking p,
  // since append may move the buffer.
  bytes.append(TFileBytes::kPad, '\0');   // the conversion reads whole 32-byte spans
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  // One extra element, so that dates[i] belongs to record i and index 0 stays unused.
  std::vector<double> dates(records + 1);
  for (size_t i = 1; i <= records; ++i)
    MsRecordDate(layout, p + i * 28, dates[i]);
  int64_t bars = 0;
  for (auto _ : state) {
    TMktBarRecord rec{};
    for (size_t i = 1; i <= records; ++i) {
      MsConvertPrices(layout, p + i * 28, rec);
      rec.date = dates[i];
      // Done for each record, because the next one overwrites rec and the compiler could otherwise
      // drop the earlier conversions.
      benchmark::DoNotOptimize(rec);
    }
    bars += static_cast<int64_t>(records);
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}

// Reads the same files as BM_MetaStockReaderCalls, but into a TBarList, so the gap between the two
// rates is the cost of that route.
void BM_MetaStockReadDataFile(benchmark::State& state)
{
  TMsBenchFiles& f = MsFiles();
  if (!f.ok) {
    state.SkipWithError("cannot write the folders");
    return;
  }
  const QString dir = QString::fromStdString(f.folder);
  int64_t bars = 0;
  for (auto _ : state) {
    for (int i = 1; i <= kMsSecurities; ++i) {
      TBarList list;
      const int32_t n = ReadDataFile(list, dir, QString::fromStdString(MsFile(i)), 1000000, 0, 0, "MS");
      if (n != kMsRecords) {
        state.SkipWithError("short read");
        return;
      }
      bars += n;
      benchmark::DoNotOptimize(list.Bar(n).Close);
    }
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
}

void BM_MetaStockListing(benchmark::State& state)
{
  TMsBenchFiles& f = MsFiles();
  if (!f.ok) {
    state.SkipWithError("cannot write the folders");
    return;
  }
  for (auto _ : state) {
    int items = 0;
    // The callback has no captures; the counter travels through the context pointer. The check
    // below uses the returned count, not the callback's.
    const int32_t n = MktGetItemList(
        "MSFL", f.wide.c_str(), [](const TMktItem&, void* c) { ++*static_cast<int*>(c); }, &items);
    if (n != 2000) {
      state.SkipWithError("listing short");
      return;
    }
    benchmark::DoNotOptimize(items);
  }
}

// Whole MetaStock folders of 250-bar daily securities, every security read in
// index order through ReadDataFile; the argument is the folder's size.
constexpr int64_t kFolderBars = 250;

// Makes a folder once per size and remembers its path. An empty path means failure and is
// remembered too, so a failed size is not tried again. The returned reference stays valid because
// std::map does not move its elements on insertion.
const std::string& WholeFolder(int securities)
{
  static QTemporaryDir dir;
  static std::map<int, std::string> made;
  auto it = made.find(securities);
  if (it != made.end())
    return it->second;
  std::string path = (dir.path() + "/whole" + QString::number(securities) + "/").toStdString();
  std::vector<TMsGenSecurity> list;
  for (int i = 1; i <= securities; ++i) {
    TMsGenSecurity s;
    s.fileNo = i;
    s.symbol = "F" + std::to_string(i);
    s.name = "Folder " + std::to_string(i);
    // The seed depends only on the security's number, so the larger folder begins with the same
    // price series as the smaller one.
    s.prices.seed = static_cast<uint64_t>(1000 + i);
    s.prices.bars = kFolderBars;
    s.prices.year = 2000;
    list.push_back(s);
  }
  if (!dir.isValid() || !QDir().mkpath(QString::fromStdString(path)) || !WriteMetaStockFolder(path, list))
    path.clear();
  return made.emplace(securities, path).first->second;
}

void BM_MetaStockWholeFolder(benchmark::State& state)
{
  const int securities = static_cast<int>(state.range(0));
  const std::string& folder = WholeFolder(securities);
  if (folder.empty()) {
    state.SkipWithError("cannot write the folder");
    return;
  }
  const QString dir = QString::fromStdString(folder);
  // Names are built ahead so that the loop does not time their conversion.
  std::vector<QString> files;
  for (int i = 1; i <= securities; ++i)
    files.push_back(QString::fromStdString(MsFile(i)));
  int64_t bars = 0;
  for (auto _ : state) {
    for (const QString& file : files) {
      TBarList list;
      if (ReadDataFile(list, dir, file, 1000000, 0, 0, "MS") != kFolderBars) {
        state.SkipWithError("short read");
        return;
      }
      bars += kFolderBars;
      benchmark::DoNotOptimize(list.Bar(1).Close);
    }
  }
  state.counters["bars_per_s"] = benchmark::Counter(static_cast<double>(bars), benchmark::Counter::kIsRate);
  // Seconds a security: flat from one folder size to the other when the cost is linear.
  state.counters["s_per_security"] = benchmark::Counter(
      static_cast<double>(securities) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times only the open and close; no bar is read back, and the tick count added is the generated
// one.
void BM_GenTick(benchmark::State& state)
{
  TMsBenchFiles& f = MsFiles();
  if (!f.ok) {
    state.SkipWithError("cannot write the tick file");
    return;
  }
  int64_t ticks = 0;
  for (auto _ : state) {
    TMktRequest req{};
    req.barCount = 5;
    req.genTickIsDay = 1;
    req.genTickExtendPct = 90;
    if (MktFileOpen("GT", f.ticks.c_str(), "ticks.csv", &req) != 1) {
      state.SkipWithError("open failed");
      return;
    }
    MktFileClose();
    ticks += 200 * 5000;
  }
  state.counters["ticks_per_s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_MetaStockReaderCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetaStockConversion)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetaStockReadDataFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetaStockListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MetaStockWholeFolder)->Arg(1500)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GenTick)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
