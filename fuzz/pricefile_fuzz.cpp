// Price files: the input is laid out as a price file of each vendor code in turn,
// then read through the reader's three calls (MktFileOpen, MktReadBar,
// MktFileClose) and through ReadDataFile into a bar list.
//
// Adding a vendor code: add one row to kVendors below, with
//  - the vendor code and the file name handed to the reader;
//  - a layout function that writes the input into the data folder as that
//    vendor's file(s): LayOneFile for a format of one file (with the path it
//    writes, the one the reader opens); a format of several files (an index and
//    data files) writes its own layout, splitting the input as it needs;
//  - whether the format is the price text that ParseMktText reads (the file
//    read is then compared with the parser's answer).
// Put a few small seed files of the format under fuzz/corpus/pricefile/.

#include <QString>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/data/bar.h"
#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "fuzzsupport.h"
#include "platform/mktreader.h"

namespace {

QString gDir;  // the data folder, ends in '/'

struct TVendorRow {
  const char* code;
  const char* file;                                      // the name given to the reader
  void (*lay)(const TVendorRow& row, const QByteArray& input);
  const char* path;                                      // LayOneFile: the file written
  bool textFormat;                                       // read by ParseMktText
};

void LayOneFile(const TVendorRow& row, const QByteArray& input)
{
  fuzz::WriteFile(gDir + row.path, input);
}

const TVendorRow kVendors[] = {
    {"QLK", "prices", LayOneFile, "prices.csv", true},
    {"QVI", "prices.qvi", LayOneFile, "prices.qvi", true},
    {"TXT", "prices.txt", LayOneFile, "prices.txt", true},
};

bool KnownInterval(int32_t c)
{
  return c == 'D' || c == 'W' || c == 'M' || c == 'A' || c == 'I' || c == 'T';
}

// The file read agrees with the parser run on the same bytes in memory.
void CompareWithParser(const TVendorRow& row, const QByteArray& input, int32_t opened,
                       const TMktRequest& request, const std::vector<TMktBarRecord>& bars)
{
  const TMktParseResult parsed = ParseMktText(input.constData(), size_t(input.size()),
                                              std::strcmp(row.code, "TXT") == 0);
  if (parsed.result != mktSuccessful) {
    fuzz::Check(opened == parsed.result, "file read fails as the parser does", row.code);
    return;
  }
  fuzz::Check(opened > 0, "file read succeeds as the parser does", row.code);
  fuzz::Check(request.priceFormat == parsed.priceFormat && request.interval == parsed.interval,
              "file read finds the parser's format and interval", row.code);
  fuzz::Check(bars.size() == parsed.records.size() &&
                  (bars.empty() || std::memcmp(bars.data(), parsed.records.data(),
                                               bars.size() * sizeof(TMktBarRecord)) == 0),
              "file read gives the parser's bars", row.code);
}

// The reader's calls: a successful open hands out exactly barCount bars.
std::vector<TMktBarRecord> ReadThroughCalls(const TVendorRow& row, int32_t& opened,
                                            TMktRequest& request)
{
  const QByteArray dir = gDir.toUtf8();
  request = InitMktRequest();
  opened = MktFileOpen(row.code, dir.constData(), row.file, &request);
  std::vector<TMktBarRecord> bars;
  if (opened <= 0) {
    fuzz::Check(opened >= mktTruncatedMatchFound, "open result is a reader code", row.code);
    TMktBarRecord rec{};
    fuzz::Check(MktReadBar(&rec) == 0, "no bar after a failed open", row.code);
    return bars;
  }
  fuzz::Check(request.barCount > 0, "an open file holds bars", row.code);
  fuzz::Check(KnownInterval(request.interval), "interval letter", row.code);
  TMktBarRecord rec{};
  while (MktReadBar(&rec) != 0) {
    fuzz::Check(std::isfinite(rec.date), "bar date is finite", row.code);
    fuzz::Check(bars.empty() || bars.back().date <= rec.date, "bar dates never go back", row.code);
    bars.push_back(rec);
  }
  fuzz::Check(bars.size() == static_cast<size_t>(request.barCount), "bars read = barCount",
              row.code);
  // A second open while the file is open is refused.
  TMktRequest again = InitMktRequest();
  fuzz::Check(MktFileOpen(row.code, dir.constData(), row.file, &again) == mktFileAlreadyOpen,
              "second open refused", row.code);
  MktFileClose();
  fuzz::Check(MktReadBar(&rec) == 0, "no bar after close", row.code);
  return bars;
}

// Every bar, first to last: the list holds the reader's bars in order.
void ReadWholeList(const TVendorRow& row, int32_t opened, const TMktRequest& request,
                   const std::vector<TMktBarRecord>& bars)
{
  TBarList all;
  const int32_t n = ReadDataFile(all, gDir, QString::fromLatin1(row.file), 1 << 30, 0.0, 0,
                                 QString::fromLatin1(row.code));
  if (opened <= 0) {
    fuzz::Check(n <= 0, "ReadDataFile fails as the open did", row.code);
    return;
  }
  const int32_t total = static_cast<int32_t>(bars.size());
  fuzz::Check(n == total && all.RealCount() == total, "ReadDataFile reads every bar", row.code);
  const bool scaled = request.priceFormat == 15;
  for (int32_t i = 1; i <= n; ++i) {
    const TBar& b = all.Bar(i);
    const TMktBarRecord& r = bars[size_t(i - 1)];
    // The list rounds times to the whole minute.
    fuzz::Check(std::fabs(b.Date - r.date) <= 30.5 / 86400, "bar date kept", row.code);
    if (!scaled)
      fuzz::Check(std::memcmp(&b.Close, &r.close, sizeof(float)) == 0, "bar close kept",
                  row.code);
  }
}

// A mode and count from the input: never more than asked, never more than held.
void ReadPartOfList(const TVendorRow& row, int32_t opened, const std::vector<TMktBarRecord>& bars,
                    uint8_t selector)
{
  const int32_t total = static_cast<int32_t>(bars.size());
  const int32_t mode = selector % 4;
  const int32_t count = 1 + (selector >> 2) % 8;
  const double start = total > 0 ? bars[size_t(total / 2)].date : 0.0;
  TBarList some;
  const int32_t m = ReadDataFile(some, gDir, QString::fromLatin1(row.file), count, start, mode,
                                 QString::fromLatin1(row.code));
  if (opened <= 0) {
    fuzz::Check(m <= 0, "ReadDataFile fails as the open did", row.code);
    return;
  }
  fuzz::Check(m >= 0 && m <= count && m <= total, "ReadDataFile count in range", row.code);
  fuzz::Check(some.RealCount() == m, "list holds the bars read", row.code);
  if (mode == 0 || mode == 1)
    fuzz::Check(m == std::min(count, total), "first or last count bars", row.code);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gDir = fuzz::Setup() + "data/";
  QDir().mkpath(gDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const uint8_t selector = size > 0 ? data[size / 2] : 0;
  for (const TVendorRow& row : kVendors) {
    row.lay(row, input);
    int32_t opened = 0;
    TMktRequest request{};
    const std::vector<TMktBarRecord> bars = ReadThroughCalls(row, opened, request);
    // The in-memory parser serves the text formats.
    if (row.textFormat)
      CompareWithParser(row, input, opened, request, bars);
    // Half of the inputs read the whole list, the others a part of it.
    if (selector & 0x80)
      ReadWholeList(row, opened, request, bars);
    else
      ReadPartOfList(row, opened, bars, selector);
  }
  return 0;
}
