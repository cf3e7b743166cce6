// GenTick tick files: the input is the tick file, read through the reader's
// calls with settings taken from its first bytes, through ReadDataFile and
// through the listing.

#include <QByteArray>
#include <QString>
#include <cmath>
#include <cstdint>

#include "core/data/barlist.h"
#include "core/data/pricefile.h"
#include "fuzzsupport.h"
#include "platform/mktreader.h"

namespace {

QString gDir;   // the folder, ends in '/'

void Listed(const TMktItem&, void* context)
{
  // The context is the caller's int, so it must outlive the listing call.
  ++*static_cast<int*>(context);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  gDir = fuzz::Setup() + "gt/";
  QDir().mkpath(gDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  // The settings bytes stay in the file, so changing one also changes the text being parsed.
  fuzz::WriteFile(gDir + "ticks.csv", QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QByteArray dir = gDir.toUtf8();
  // Settings from the input's first bytes (they are also part of the text).
  const uint8_t a = size > 0 ? data[0] : 0, b = size > 1 ? data[1] : 10, c = size > 2 ? data[2] : 0;
  for (int round = 0; round < 2; ++round) {
    TMktRequest request = InitMktRequest();
    // Round 0 fixes the first flag to true and round 1 the second; the other comes from bit 0 or 1
    // of a. The fifth argument is 0 to 63 in round 0 and 1 to 256 in round 1: b = 64 gives 0, then
    // 65.
    SetMktRequest(request, round == 0 || (a & 1), round == 1 || (a & 2), a & 4, round == 0 ? b % 64 : 1 + b,
                  c);
    // Taken before the open, which gets a pointer to the request and leaves its own count in
    // barCount.
    const int32_t bars = request.barCount;
    const int32_t opened = MktFileOpen("GT", dir.constData(), "ticks.csv", &request);
    TMktBarRecord rec{};
    if (opened <= 0) {
      fuzz::Check(opened >= mktTruncatedMatchFound, "open result is a reader code");
      fuzz::Check(bars >= 1 || opened == mktInvalidParam, "no bars asked is Invalid Param");
      fuzz::Check(MktReadBar(&rec) == 0, "no bar after a failed open");
      continue;
    }
    fuzz::Check(request.interval == 'T', "tick files are 'T'");
    fuzz::Check(request.barCount > 0, "an open file holds bars");
    int32_t n = 0;
    // Starts below real dates so the first bar passes; the strict comparison then rejects equal
    // dates too.
    double last = -1e300;
    while (MktReadBar(&rec) != 0) {
      fuzz::Check(std::isfinite(rec.date) && rec.date > last, "bars ascend");
      // A NaN price fails here as well, since its comparisons are false.
      fuzz::Check(rec.low <= rec.open && rec.open <= rec.high && rec.low <= rec.close && rec.close <= rec.high,
                  "bar prices within their range");
      last = rec.date;
      ++n;
    }
    fuzz::Check(n == request.barCount, "bars read = barCount");
    // Without this the next round's open would meet a file still open.
    MktFileClose();
  }
  TBarList list;
  TGenTickSettings g;
  g.isDay = true;
  g.bars = 5;
  list.SetGenTick(g);
  const int32_t read = ReadDataFile(list, gDir, "ticks.csv", 100000, 0, 1, "GT");
  fuzz::Check(read < 1 || read == list.Count(), "ReadDataFile counts its bars");
  int items = 0;
  const int32_t listed = MktGetItemList("GT", dir.constData(), &Listed, &items);
  // A negative result is exempt, whatever number of items was counted before it.
  fuzz::Check(listed < 0 || listed == items, "the listing counts its items");
  return 0;
}
