/*
 * Builds each output file as a string of bytes in memory and writes it in one go. For a MetaStock
 * folder the securities are split by file number between the index files, and each one's bars are
 * then streamed from GenerateBars into fixed-length records. The Put helpers overwrite bytes in
 * place, so a buffer must already have its full size when they are called. Tick text does not use
 * GenerateBars; it has a random walk of its own and is returned to the caller for writing.
 */
#pragma once
// Writers of seeded MetaStock folders (MASTER, EMASTER, XMASTER and the data
// files Fn.DAT / Fn.MWD) and of GenTick tick files, for tests and the demo.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/mktreader/metastock.h"
#include "tools/pricegen/pricegenerator.h"

// One security of a generated folder.
struct TMsGenSecurity {
  int32_t fileNo = 1;          // 1 to 255: MASTER and EMASTER; above: XMASTER
  std::string symbol;
  std::string name;            // MASTER's name (16 bytes) and XMASTER's (45)
  std::string longName;        // EMASTER's long name; empty: none
  int fields = 7;              // 5 to 8 (MASTER's count; the intraday count includes the time)
  TPriceGenOptions prices;     // interval 'D', 'W', 'M' or 'I'; decimals at most 4
  char timeFrame = 0;          // stored letter; 0: the prices' interval
};

namespace pricegen {

// Low byte first, whatever the machine's own order: 300 is stored as 2C 01. Bits above the
// sixteenth are dropped, so callers have to keep counts and file numbers within 65535.
inline void PutU16(std::string& b, size_t at, uint32_t v)
{
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

inline void PutU32(std::string& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline void PutMbf(std::string& b, size_t at, float v)
{
  uint8_t m[4];
  FloatToMbf(v, m);
  for (int i = 0; i < 4; ++i)
    b[at + size_t(i)] = static_cast<char>(m[i]);
}

// memcpy takes the float's bit pattern without converting the value; PutU32 then fixes the byte
// order.
inline void PutIeee(std::string& b, size_t at, float v)
{
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  PutU32(b, at, bits);
}

// Fills exactly size bytes: longer text is cut and shorter text padded. Text that fills the field
// gets no terminator.
inline void PutText(std::string& b, size_t at, size_t size, const std::string& text, char pad)
{
  for (size_t i = 0; i < size; ++i)
    b[at + i] = i < text.size() ? text[i] : pad;
}

// fclose is called before ok is looked at, so the file is closed after a short write too. Its
// result counts because buffered bytes may only reach the disk at that point.
inline bool WriteBytes(const std::string& path, const std::string& bytes)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The data records and the index entries both take their field bits from here, which keeps them in
// agreement about the record layout.
inline uint8_t FieldBitsOf(const TMsGenSecurity& s)
{
  return MsFieldBitsForCount(s.fields, s.prices.interval == 'I');
}

// Only the letter stored in the indexes can be overridden; record layout, bar dates and stored
// minutes still follow the prices' interval.
inline char TimeFrameOf(const TMsGenSecurity& s)
{
  return s.timeFrame ? s.timeFrame : s.prices.interval;
}

// The data file of a security: a header record, then one record per bar.
inline std::string MsDataBytes(const TMsGenSecurity& s)
{
  const TMsLayout layout = MsLayoutOf(FieldBitsOf(s));
  const size_t length = static_cast<size_t>(layout.length);
  TPriceGenOptions opt = s.prices;
  // The header stores the record count plus one in 16 bits. 65534 bars give 65535, the largest
  // value that fits; one more would wrap to 0.
  opt.bars = std::min<int64_t>(opt.bars, 65534);
  // Starts with one zeroed record as the header. Its counts are filled in at the end, when the
  // number of bars is known.
  std::string out(length, '\0');
  GenerateBars(opt, [&](const TGenBar& b) {
    std::string r(length, '\0');
    // The date is one number counted from 1900: 2000-01-03 becomes 100 * 10000 + 103 = 1000103.
    PutMbf(r, size_t(layout.date), static_cast<float>((b.day.y - 1900) * 10000 + b.day.m * 100 + b.day.d));
    // A negative offset means that the layout lacks the field. The time is packed as hours,
    // minutes and zero seconds: minute 570 becomes 93000.
    if (layout.time >= 0)
      PutMbf(r, size_t(layout.time), static_cast<float>(b.minute / 60 * 10000 + b.minute % 60 * 100));
    if (layout.open >= 0)
      PutMbf(r, size_t(layout.open), static_cast<float>(b.open));
    PutMbf(r, size_t(layout.high), static_cast<float>(b.high));
    PutMbf(r, size_t(layout.low), static_cast<float>(b.low));
    PutMbf(r, size_t(layout.close), static_cast<float>(b.close));
    if (layout.volume >= 0)
      PutMbf(r, size_t(layout.volume), static_cast<float>(b.volume));
    if (layout.openInterest >= 0)
      PutMbf(r, size_t(layout.openInterest), static_cast<float>(b.openInterest));
    out += r;
  });
  // The header has the length of a record, so it is one of the units counted here and is taken off
  // again.
  const size_t records = out.size() / length - 1;
  PutU16(out, 0, static_cast<uint32_t>(records + 1));
  PutU16(out, 2, static_cast<uint32_t>(records + 1));
  return out;
}

}  // namespace pricegen

// Writes the folder's indexes and data files (dir must exist); XMASTER only
// when a security is above 255, EMASTER when withEmaster. False when a file
// cannot be written.
inline bool WriteMetaStockFolder(const std::string& dir, const std::vector<TMsGenSecurity>& securities,
                                 bool withEmaster = true)
{
  using namespace pricegen;
  const std::string base = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  // These point into the caller's vector and keep its order. The split is at 255 because MASTER
  // and EMASTER hold the file number in a single byte.
  std::vector<const TMsGenSecurity*> low, high;
  for (const TMsGenSecurity& s : securities)
    (s.fileNo <= 255 ? low : high).push_back(&s);
  int32_t highest = 0;
  for (const TMsGenSecurity* s : low)
    highest = std::max(highest, s->fileNo);

  // Slot 0 of each index is its header, so security i starts at i + 1 record lengths. With no low
  // file numbers MASTER is still written, as a header with zero counts.
  std::string master(53 * (low.size() + 1), '\0');
  std::string emaster(192 * (low.size() + 1), '\0');
  PutU16(master, 0, static_cast<uint32_t>(low.size()));
  PutU16(master, 2, static_cast<uint32_t>(highest));
  PutU16(emaster, 0, static_cast<uint32_t>(low.size()));
  PutU16(emaster, 2, static_cast<uint32_t>(highest));
  for (size_t i = 0; i < low.size(); ++i) {
    const TMsGenSecurity& s = *low[i];
    const size_t m = 53 * (i + 1);
    const int fields = s.fields;
    master[m] = static_cast<char>(s.fileNo);
    master[m + 1] = 'e';
    // Each field takes 4 bytes in the data file, so 7 fields give a record length of 28.
    master[m + 3] = static_cast<char>(4 * fields);
    master[m + 4] = static_cast<char>(fields);
    PutText(master, m + 7, 16, s.name, ' ');
    PutMbf(master, m + 25, static_cast<float>((s.prices.year - 1900) * 10000 + s.prices.month * 100 + s.prices.day));
    master[m + 33] = TimeFrameOf(s);
    PutU16(master, m + 34, s.prices.interval == 'I' ? uint32_t(s.prices.minutes) : 0u);
    PutText(master, m + 36, 14, s.symbol, ' ');

    const size_t e = 192 * (i + 1);
    emaster[e] = '6';
    emaster[e + 1] = '6';
    emaster[e + 2] = static_cast<char>(s.fileNo);
    emaster[e + 6] = static_cast<char>(fields);
    emaster[e + 7] = static_cast<char>(FieldBitsOf(s));
    // Texts are padded with zero bytes here, but with blanks in MASTER.
    PutText(emaster, e + 11, 14, s.symbol, '\0');
    PutText(emaster, e + 32, 16, s.name, '\0');
    emaster[e + 60] = TimeFrameOf(s);
    PutU16(emaster, e + 62, s.prices.interval == 'I' ? uint32_t(s.prices.minutes) : 0u);
    // The same date number as in MASTER, but stored as an IEEE float instead of the MBF format.
    PutIeee(emaster, e + 64, static_cast<float>((s.prices.year - 1900) * 10000 + s.prices.month * 100 + s.prices.day));
    PutText(emaster, e + 139, 52, s.longName, '\0');
  }
  // EMASTER is always built, and withEmaster only decides whether it is written. If MASTER fails,
  // EMASTER is not tried.
  if (!WriteBytes(base + "MASTER", master) || (withEmaster && !WriteBytes(base + "EMASTER", emaster)))
    return false;

  if (!high.empty()) {
    std::string xmaster(150 * (high.size() + 1), '\0');
    const unsigned char signature[4] = {0x5D, 0xFE, 0x58, 0x4D};
    for (int i = 0; i < 4; ++i)
      xmaster[size_t(i)] = static_cast<char>(signature[i]);
    PutU16(xmaster, 10, static_cast<uint32_t>(high.size()));
    for (size_t i = 0; i < high.size(); ++i) {
      const TMsGenSecurity& s = *high[i];
      const size_t x = 150 * (i + 1);
      xmaster[x] = 0x01;
      PutText(xmaster, x + 1, 14, s.symbol, '\0');
      PutText(xmaster, x + 16, 45, s.name, '\0');
      xmaster[x + 62] = TimeFrameOf(s);
      PutU16(xmaster, x + 63, s.prices.interval == 'I' ? uint32_t(s.prices.minutes) : 0u);
      PutU16(xmaster, x + 65, static_cast<uint32_t>(s.fileNo));
      xmaster[x + 70] = static_cast<char>(FieldBitsOf(s));
      // Here the date is an integer with the full year, 20000103 for 2000-01-03, not a float
      // counted from 1900.
      PutU32(xmaster, x + 108, static_cast<uint32_t>(s.prices.year * 10000 + s.prices.month * 100 + s.prices.day));
    }
    if (!WriteBytes(base + "XMASTER", xmaster))
      return false;
  }
  // Data files follow the indexes in the caller's order. A failure stops the loop and leaves the
  // files written so far in place.
  for (const TMsGenSecurity& s : securities)
    if (!WriteBytes(base + MsDataFileName(s.fileNo), MsDataBytes(s)))
      return false;
  return true;
}

// A seeded tick file: weekdays from the start date, ticks at random seconds
// of the session, a random walk of prices.
struct TTickGenOptions {
  uint64_t seed = 1;
  int days = 5;
  int year = 2024, month = 1, day = 2;
  int sessionStart = 9 * 60 + 30;   // minutes of the day
  int sessionEnd = 16 * 60;
  int ticksPerDay = 500;
  int decimals = 2;
  double startPrice = 100.0;
  bool sessionLine = true;           // write "session,hh:mm,hh:mm"
};

inline std::string GenerateTickText(const TTickGenOptions& opt)
{
  using namespace pricegen;
  TRandom rnd(opt.seed);
  std::string out = "Date,Time,Price,Volume\n";
  auto hhmm = [&](int minutes) {
    AppendInt(out, minutes / 60, 2);
    out.push_back(':');
    AppendInt(out, minutes % 60, 2);
  };
  if (opt.sessionLine) {
    out += "session,";
    hhmm(opt.sessionStart);
    out.push_back(',');
    hhmm(opt.sessionEnd);
    out.push_back('\n');
  }
  const double tick = std::pow(10.0, -std::clamp(opt.decimals, 0, 4));
  double price = opt.startPrice;
  TDay day = TDay::Make(opt.year, opt.month, opt.day);
  day.SettleOn('D');
  // A session from 9:30 to 16:00 spans 23400 seconds. The lower limit of 1 puts every tick on the
  // start second if the end is not after the start.
  const int span = std::max(1, (opt.sessionEnd - opt.sessionStart) * 60);
  std::vector<int> seconds;
  for (int d = 0; d < opt.days; ++d) {
    // Times are drawn in any order and then sorted, so the day's ticks come out in time order.
    // Equal seconds are kept, and several ticks may share one.
    seconds.clear();
    for (int i = 0; i < opt.ticksPerDay; ++i)
      seconds.push_back(static_cast<int>(rnd.Uniform() * span));
    std::sort(seconds.begin(), seconds.end());
    for (int s : seconds) {
      // Steps multiply the price, which keeps it positive, and the floor of ten ticks leaves room
      // for further moves. The walk runs on from day to day without a reset.
      price = std::max(tick * 10, price * std::exp(rnd.Normal() * 0.0008));
      const int at = opt.sessionStart * 60 + s;
      AppendDate(out, day, 0);
      out.push_back(',');
      hhmm(at / 60);
      out.push_back(':');
      AppendInt(out, at % 60, 2);
      out.push_back(',');
      // Only the printed price is rounded; the walk goes on with the exact one, so small steps are
      // not lost.
      AppendFixed(out, std::round(price / tick) * tick, std::clamp(opt.decimals, 0, 4));
      out.push_back(',');
      // Uniform stays below 1, so the volume is a multiple of 100 from 100 to 2000.
      AppendInt(out, 100 * (1 + static_cast<long long>(rnd.Uniform() * 20)));
      out.push_back('\n');
    }
    day.Advance('D');
  }
  return out;
}
