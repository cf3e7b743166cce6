#include "platform/mktreader/metastock.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/mktreader.h"
#include "platform/mktreader/mktfields.h"
#include "platform/mktreader/mktfiles.h"

namespace {

[[gnu::always_inline]] inline float Mbf(const uint8_t* b)
{
  return MbfValue(b);
}

constexpr size_t kMasterRecord = 53;
constexpr size_t kEmasterRecord = 192;
constexpr size_t kXmasterRecord = 150;
constexpr uint8_t kXmasterSignature[4] = {0x5D, 0xFE, 0x58, 0x4D};

uint16_t U16(const uint8_t* p)
{
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Text of a fixed field: up to the first NUL, trailing blanks cut.
std::string FieldText(const uint8_t* p, size_t size)
{
  size_t n = 0;
  while (n < size && p[n] != 0)
    ++n;
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\t'))
    --n;
  size_t b = 0;
  while (b < n && p[b] == ' ')
    ++b;
  return std::string(reinterpret_cast<const char*>(p) + b, n - b);
}

int PopCount(uint8_t v)
{
  int n = 0;
  for (; v; v &= static_cast<uint8_t>(v - 1))
    ++n;
  return n;
}

char UpperLetter(uint8_t c)
{
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : static_cast<char>(c);
}

void CheckLayout(TMsSecurity& s)
{
  constexpr uint8_t kNeeded = msDate | msHigh | msLow | msClose;
  const int fields = PopCount(s.fieldBits);
  s.layoutOk = (s.fieldBits & kNeeded) == kNeeded && fields >= 4 &&
               s.recordLength == 4 * fields;
}

// Whole index file, or nothing when it is absent; false on a read failure.
bool ReadIndex(const TFolderNames& folder, const char* name, size_t limit, std::string& bytes,
               bool& present)
{
  present = false;
  const std::string found = folder.Find(name);
  if (found.empty())
    return true;
  present = true;
  return ReadRegularFile(folder.PathOf(found), limit, bytes) == mktSuccessful;
}

int32_t ReadMaster(const std::string& bytes, std::vector<TMsSecurity>& out)
{
  if (bytes.size() < kMasterRecord)
    return mktFileRead;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t present = bytes.size() / kMasterRecord - 1;
  const size_t count = std::min<size_t>(U16(p), present);
  for (size_t i = 1; i <= count; ++i) {
    const uint8_t* r = p + i * kMasterRecord;
    TMsSecurity s;
    s.fileNo = r[0];
    if (s.fileNo == 0)
      continue;
    s.recordLength = r[3];
    s.timeFrame = UpperLetter(r[33]);
    const int fields = r[4];
    if (fields >= 5 && fields <= 8)
      s.fieldBits = MsFieldBitsForCount(fields, s.timeFrame == 'I');
    s.name = FieldText(r + 7, 16);
    s.symbol = FieldText(r + 36, 14);
    CheckLayout(s);
    out.push_back(std::move(s));
  }
  return mktSuccessful;
}

// EMASTER's entries by file number (the first of each number).
bool ReadEmaster(const std::string& bytes, std::map<int32_t, TMsSecurity>& out)
{
  if (bytes.size() < kEmasterRecord)
    return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t present = bytes.size() / kEmasterRecord - 1;
  for (size_t i = 1; i <= present; ++i) {
    const uint8_t* r = p + i * kEmasterRecord;
    TMsSecurity s;
    s.fileNo = r[2];
    if (s.fileNo == 0 || out.count(s.fileNo))
      continue;
    s.timeFrame = UpperLetter(r[60]);
    const int fields = r[6];
    s.fieldBits = r[7] != 0 && PopCount(r[7]) == fields
                      ? r[7]
                      : (fields >= 5 && fields <= 8 ? MsFieldBitsForCount(fields, s.timeFrame == 'I') : 0);
    s.recordLength = 4 * PopCount(s.fieldBits);
    s.symbol = FieldText(r + 11, 14);
    const std::string longName = FieldText(r + 139, 52);
    s.name = longName.empty() ? FieldText(r + 32, 16) : longName;
    CheckLayout(s);
    out.emplace(s.fileNo, std::move(s));
  }
  return true;
}

bool ReadXmaster(const std::string& bytes, std::vector<TMsSecurity>& out)
{
  if (bytes.size() < kXmasterRecord ||
      std::memcmp(bytes.data(), kXmasterSignature, sizeof kXmasterSignature) != 0)
    return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t present = bytes.size() / kXmasterRecord - 1;
  const size_t count = std::min<size_t>(U16(p + 10), present);
  for (size_t i = 1; i <= count; ++i) {
    const uint8_t* r = p + i * kXmasterRecord;
    if (r[0] != 0x01)
      continue;
    TMsSecurity s;
    s.fileNo = U16(r + 65);
    if (s.fileNo <= 255)
      continue;
    s.symbol = FieldText(r + 1, 14);
    s.name = FieldText(r + 16, 45);
    s.timeFrame = UpperLetter(r[62]);
    s.fieldBits = r[70];
    s.recordLength = 4 * PopCount(s.fieldBits);
    CheckLayout(s);
    out.push_back(std::move(s));
  }
  return true;
}

double Pow10(int d)
{
  static constexpr double k[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
  return k[d];
}

// Whether a float price is written within half a unit in its last place by d
// decimals.
[[gnu::always_inline]] inline bool WholeAtDecimals(float price, int d)
{
  // Rounded to a whole number by adding and taking away 1.5 * 2^52 (exact for
  // the magnitudes of float prices times 10^4); prices of 2^51 and more are
  // whole anyway.
  constexpr double kRound = 6755399441055744.0;
  const double s = std::fabs(static_cast<double>(price)) * Pow10(d);
  if (!(s < 2251799813685248.0))
    return true;
  const double whole = (s + kRound) - kRound;
  return std::fabs(s - whole) <= s * 1e-7;
}

#if defined(__SSE2__)
// WholeAtDecimals on four float lanes: bit k set where lane k is whole.
inline int WholeLanesAtDecimals(__m128 v, int d)
{
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  const __m128d scale = _mm_set1_pd(Pow10(d)), round = _mm_set1_pd(6755399441055744.0),
                limit = _mm_set1_pd(2251799813685248.0), tolerance = _mm_set1_pd(1e-7);
  auto whole = [&](__m128d x) {
    const __m128d s = _mm_mul_pd(_mm_and_pd(x, magnitude), scale);
    const __m128d nearest = _mm_sub_pd(_mm_add_pd(s, round), round);
    const __m128d off = _mm_and_pd(_mm_sub_pd(s, nearest), magnitude);
    return _mm_movemask_pd(
        _mm_or_pd(_mm_cmple_pd(off, _mm_mul_pd(s, tolerance)), _mm_cmpnlt_pd(s, limit)));
  };
  return whole(_mm_cvtps_pd(v)) | whole(_mm_cvtps_pd(_mm_movehl_ps(v, v))) << 2;
}
#endif

// Decimals of a float price, at least from: the fewest that write it, at most 4.
int PriceDecimals(float price, int from)
{
  for (int d = from; d < 4; ++d)
    if (WholeAtDecimals(price, d))
      return d;
  return 4;
}

}  // namespace

float MbfToFloat(const uint8_t* b)
{
  return Mbf(b);
}

bool FloatToMbf(float v, uint8_t* b)
{
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const uint32_t exponent = (bits >> 23) & 0xFF;
  std::memset(b, 0, 4);
  if (exponent == 0)
    return true;   // zero or subnormal
  if (exponent + 2 > 255)
    return false;
  const uint32_t mantissa = bits & 0x7FFFFF;
  b[0] = static_cast<uint8_t>(mantissa);
  b[1] = static_cast<uint8_t>(mantissa >> 8);
  b[2] = static_cast<uint8_t>(((mantissa >> 16) & 0x7F) | ((bits >> 24) & 0x80));
  b[3] = static_cast<uint8_t>(exponent + 2);
  return true;
}

uint8_t MsFieldBitsForCount(int count, bool intraday)
{
  if (count < 1)
    return 0;
  if (intraday)
    return static_cast<uint8_t>(msTime | ((1u << std::min(count - 1, 7)) - 1));
  return static_cast<uint8_t>((1u << std::min(count, 8)) - 1);
}

TMsFolder ReadMsFolder(const TFolderNames& folder, bool allIndexes)
{
  TMsFolder result;
  std::string master, emaster, xmaster;
  bool hasMaster = false, hasEmaster = false, hasXmaster = false;
  if (!ReadIndex(folder, "MASTER", 256 * kMasterRecord, master, hasMaster)) {
    result.result = mktFileRead;
    return result;
  }
  if (allIndexes) {
    if (!ReadIndex(folder, "EMASTER", 256 * kEmasterRecord, emaster, hasEmaster))
      hasEmaster = false;
    if (!ReadIndex(folder, "XMASTER", 65536 * kXmasterRecord, xmaster, hasXmaster))
      hasXmaster = false;
  }
  if (!hasMaster && !hasEmaster && !hasXmaster) {
    result.result = mktFileNotFound;
    return result;
  }

  std::map<int32_t, TMsSecurity> extended;
  if (hasEmaster && !ReadEmaster(emaster, extended)) {
    qWarning("MetaStock folder %s: EMASTER is damaged and is skipped", folder.Dir().c_str());
    extended.clear();
  }
  if (hasMaster) {
    result.result = ReadMaster(master, result.securities);
    if (result.result != mktSuccessful)
      return result;
    // EMASTER gives its long name to the MASTER entry of the same number.
    for (TMsSecurity& s : result.securities) {
      const auto e = extended.find(s.fileNo);
      if (e != extended.end() && !e->second.name.empty())
        s.name = e->second.name;
    }
  } else {
    for (auto& e : extended)
      result.securities.push_back(std::move(e.second));
  }
  if (hasXmaster && !ReadXmaster(xmaster, result.securities))
    qWarning("MetaStock folder %s: XMASTER is damaged and is skipped", folder.Dir().c_str());
  result.result = mktSuccessful;
  return result;
}

std::string MsDataFileName(int32_t fileNo)
{
  return "F" + std::to_string(fileNo) + (fileNo > 255 ? ".MWD" : ".DAT");
}

int32_t MsFileNumberOf(const std::string& name)
{
  if (name.size() < 6 || name.size() > 10 || (name[0] != 'F' && name[0] != 'f'))
    return 0;
  const std::string ext = name.substr(name.size() - 4);
  if (!SameTextNoCase(ext, ".DAT") && !SameTextNoCase(ext, ".MWD"))
    return 0;
  int32_t n = 0;
  for (size_t i = 1; i < name.size() - 4; ++i) {
    if (!mktfields::IsDigit(name[i]))
      return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

TMsLayout MsLayoutOf(uint8_t fieldBits)
{
  TMsLayout l;
  int8_t at = 0;
  auto place = [&](uint8_t bit, int8_t& offset) {
    if (fieldBits & bit) {
      offset = at;
      at = static_cast<int8_t>(at + 4);
    }
  };
  place(msDate, l.date);
  place(msTime, l.time);
  place(msOpen, l.open);
  place(msHigh, l.high);
  place(msLow, l.low);
  place(msClose, l.close);
  place(msVolume, l.volume);
  place(msOpenInterest, l.openInterest);
  l.length = at;
  l.prices = l.open >= 0 ? l.open : l.high;
  l.tailKept[0] = l.volume >= 0 ? ~0u : 0u;
  l.tailKept[1] = l.volume >= 0 && l.openInterest >= 0 ? ~0u : 0u;
  l.tailMoved[1] = l.volume < 0 && l.openInterest >= 0 ? ~0u : 0u;
  return l;
}

namespace {

// A whole float below 2^24 as an integer; -1 for any other value.
inline int32_t WholeValue(float f)
{
  if (!(f >= 0.0f && f < 16777216.0f))
    return -1;
  const int32_t v = static_cast<int32_t>(f);
  return static_cast<float>(v) == f ? v : -1;
}

// Day count of a stored date (checked) and seconds of a stored time.
inline double DayCount(int32_t v)
{
  return static_cast<double>(mktfields::CivilToUnixDays(v / 10000 + 1900, v / 100 % 100, v % 100) + 25569);
}

inline int32_t DaysOfMonth(int y, int m)
{
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0) ? 29 : kDays[m - 1];
}

inline int32_t Seconds(int32_t t)
{
  return (t / 10000 * 60 + t / 100 % 100) * 60 + t % 100;
}

}  // namespace

namespace {

[[gnu::always_inline]] inline bool RecordDate(const TMsLayout& layout, const uint8_t* record, double& date)
{
  const int32_t v = WholeValue(Mbf(record + layout.date));
  if (v < 0 || !mktfields::ValidCivil(v / 10000 + 1900, v / 100 % 100, v % 100))
    return false;
  date = DayCount(v);
  if (layout.time >= 0) {
    const int32_t t = WholeValue(Mbf(record + layout.time));
    if (t < 0 || t >= 240000 || t / 100 % 100 > 59 || t % 100 > 59)
      return false;
    date += Seconds(t) / 86400.0;
  }
  return true;
}

}  // namespace

bool MsRecordDate(const TMsLayout& layout, const uint8_t* record, double& date)
{
  return RecordDate(layout, record, date);
}

void ReadMsDataFile(const std::string& path, const TMsLayout& layout, TMsDataFile& f)
{
  f.layout = layout;
  f.records = 0;
  f.dates.clear();
  f.priceFormat = 0;
  const size_t length = static_cast<size_t>(layout.length);
  // The header's record number is 16 bits: no more records than that are read.
  f.result = f.bytes.Read(path, 65536 * length);
  if (f.result != mktSuccessful)
    return;
  if (length == 0 || f.bytes.Size() < length) {
    f.result = mktFileRead;
    return;
  }
  const uint8_t* p = f.bytes.Data();
  const size_t lastRecord = U16(p + 2);
  const size_t stored = lastRecord > 1 ? lastRecord - 1 : 0;
  const size_t present = std::min(stored, f.bytes.Size() / length - 1);
  int decimals = 0;
  size_t good = 0;
  f.dates.reserve(present);
  // Records of one month follow each other: their day counts come from the
  // month's first day, checked against its length.
  int32_t month = -1, monthDays = 0;
  double monthStart = 0.0;
#if defined(__SSE2__)
  // The price lanes of a record that count: open, high, low, close, or the
  // three from the high.
  const int priceLanes = layout.open >= 0 ? 0xF : 0x7;
#endif
  for (; good < present; ++good) {
    const uint8_t* r = p + (good + 1) * length;
    const int32_t v = layout.time < 0 ? WholeValue(Mbf(r + layout.date)) : -1;
    double date = 0.0;
    if (v >= 0 && v / 100 == month && v % 100 >= 1 && v % 100 <= monthDays) {
      date = monthStart + (v % 100 - 1);
    } else if (RecordDate(layout, r, date)) {
      if (v >= 0) {
        month = v / 100;
        monthDays = DaysOfMonth(month / 100 + 1900, month % 100);
        monthStart = date - (v % 100 - 1);
      }
    } else {
      break;
    }
    f.dates.push_back(date);
    if (decimals < 4) {
      // Tested at the decimals found so far, and only a record that needs more
      // looks further: the test is then no chain from record to record.
#if defined(__SSE2__)
      const __m128i prices =
          MbfLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + layout.prices)));
      const bool fits = (WholeLanesAtDecimals(_mm_castsi128_ps(prices), decimals) & priceLanes) == priceLanes;
#else
      const bool fits = WholeAtDecimals(Mbf(r + layout.high), decimals) &
                        WholeAtDecimals(Mbf(r + layout.low), decimals) &
                        WholeAtDecimals(Mbf(r + layout.close), decimals) &
                        (layout.open < 0 || WholeAtDecimals(Mbf(r + layout.open), decimals));
#endif
      if (!fits) {
        const int8_t prices[4] = {layout.open, layout.high, layout.low, layout.close};
        for (int8_t at : prices)
          if (at >= 0)
            decimals = PriceDecimals(Mbf(r + at), decimals);
      }
    }
  }
  if (good < present)
    qWarning("MetaStock data file %s: record %zu has no valid date; reading ends before it",
             path.c_str(), good + 1);
  f.records = good;
  f.priceFormat = decimals;
  if (good == 0)
    f.result = present > 0 ? mktFileRead : mktRecordNotFound;
}

char MsIntervalOf(char timeFrame)
{
  switch (timeFrame) {
    case 'D':
    case 'W':
    case 'M':
    case 'I':
      return timeFrame;
    case 'Y':
      return 'A';
    default:
      return 0;
  }
}
