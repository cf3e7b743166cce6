#include "platform/mktreader/metastock.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "platform/mktreader.h"
#include "platform/widevectors.h"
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

// Raises decimals to what the prices of record r need when they need more.
inline void FitDecimals(const uint8_t* r, const TMsLayout& layout, int& decimals)
{
#if defined(__SSE2__)
  const int lanes = layout.open >= 0 ? 0xF : 0x7;
  const __m128i values = MbfLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + layout.prices)));
  const bool fits = (WholeLanesAtDecimals(_mm_castsi128_ps(values), decimals) & lanes) == lanes;
#else
  const bool fits = WholeAtDecimals(Mbf(r + layout.high), decimals) &
                    WholeAtDecimals(Mbf(r + layout.low), decimals) &
                    WholeAtDecimals(Mbf(r + layout.close), decimals) &
                    (layout.open < 0 || WholeAtDecimals(Mbf(r + layout.open), decimals));
#endif
  if (fits)
    return;
  const int8_t prices[4] = {layout.open, layout.high, layout.low, layout.close};
  for (int8_t at : prices)
    if (at >= 0)
      decimals = PriceDecimals(Mbf(r + at), decimals);
}

#if defined(TESS_WIDE_VECTORS)
#include "platform/widevectors_begin.h"

// WholeAtDecimals on eight doubles: bit k set where lane k is whole.
inline __mmask8 WholeEight(__m512d x, __m512d scale)
{
  const __m512d round = _mm512_set1_pd(6755399441055744.0);
  const __m512d s = _mm512_mul_pd(_mm512_abs_pd(x), scale);
  const __m512d nearest = _mm512_sub_pd(_mm512_add_pd(s, round), round);
  const __m512d off = _mm512_abs_pd(_mm512_sub_pd(s, nearest));
  return _mm512_cmp_pd_mask(off, _mm512_mul_pd(s, _mm512_set1_pd(1e-7)), _CMP_LE_OQ) |
         _mm512_cmp_pd_mask(s, _mm512_set1_pd(2251799813685248.0), _CMP_NLT_UQ);
}

// FitDecimals over count records from first on, four at a time while all their
// prices fit; four that do not are taken one by one. Returns the first record
// left (the last few, or all once the decimals reach 4).
size_t FitDecimalsWide(const uint8_t* first, size_t length, const TMsLayout& layout, size_t count,
                       int& decimals)
{
  const __mmask16 lanes = layout.open >= 0 ? 0xFFFF : 0x7777;
  const __m512i sign = _mm512_set1_epi32(int32_t(0x80000000u)), two = _mm512_set1_epi32(2),
                mantissa = _mm512_set1_epi32(0x7FFFFF);
  size_t i = 0;
  while (decimals < 4 && i + 4 <= count) {
    const __m512d scale = _mm512_set1_pd(Pow10(decimals));
    for (; i + 4 <= count; i += 4) {
      const uint8_t* r = first + i * length + layout.prices;
      __m512i w = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r)));
      w = _mm512_inserti32x4(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + length)), 1);
      w = _mm512_inserti32x4(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 2 * length)), 2);
      w = _mm512_inserti32x4(w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + 3 * length)), 3);
      // MbfValue on sixteen lanes.
      const __m512i exponent = _mm512_srli_epi32(w, 24);
      const __m512i bits = _mm512_or_si512(
          _mm512_or_si512(_mm512_and_si512(_mm512_slli_epi32(w, 8), sign),
                          _mm512_slli_epi32(_mm512_sub_epi32(exponent, two), 23)),
          _mm512_and_si512(w, mantissa));
      const __m512i value = _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(exponent, two), bits);
      const __m512d low = _mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_castsi512_si256(value)));
      const __m512d high = _mm512_cvtps_pd(_mm256_castsi256_ps(_mm512_extracti64x4_epi64(value, 1)));
      const __mmask16 whole = __mmask16(WholeEight(low, scale) | unsigned(WholeEight(high, scale)) << 8);
      if ((whole & lanes) != lanes)
        break;
    }
    if (i + 4 > count)
      break;
    for (size_t k = 0; k < 4; ++k)
      FitDecimals(first + (i + k) * length, layout, decimals);
    i += 4;
  }
  return i;
}

#include "platform/widevectors_end.h"
#endif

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

namespace {

std::string UpperText(std::string text)
{
  for (char& c : text)
    c = UpperLetter(static_cast<uint8_t>(c));
  return text;
}

// What tells that a file or folder changed: its identity, size and times.
struct TFileStamp {
  bool present = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  bool operator==(const TFileStamp& o) const
  {
    return present == o.present && device == o.device && inode == o.inode && size == o.size &&
           modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
  }
};

TFileStamp StampOf(const std::string& path)
{
  TFileStamp s;
  struct stat st {};
  if (::stat(path.empty() ? "." : path.c_str(), &st) != 0)
    return s;
  s.present = true;
  s.device = st.st_dev;
  s.inode = st.st_ino;
  s.size = st.st_size;
  s.modified = st.st_mtim;
  s.changed = st.st_ctim;
  return s;
}

int64_t Nanoseconds(const timespec& t)
{
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// File times advance in coarse steps: a file changed within this span before
// the folder was read may change again with the same stamp, so such a folder
// is read again on the next call.
constexpr int64_t kStampStepNs = 100 * 1000000;

constexpr const char* kIndexNames[3] = {"MASTER", "EMASTER", "XMASTER"};

struct TCachedFolder {
  std::string dir;
  bool allIndexes = false;
  int64_t readAt = 0;            // realtime before the folder was read
  TFileStamp folder;
  TFileStamp indexes[3];         // as named in the listing; absent when not there
  std::shared_ptr<const TMsFolderIndex> value;

  bool Settled(const TFileStamp& s) const
  {
    return !s.present ||
           readAt - std::max(Nanoseconds(s.modified), Nanoseconds(s.changed)) >= kStampStepNs;
  }
  bool Current() const
  {
    const TFileStamp now = StampOf(dir);
    if (!(now == folder) || !Settled(folder))
      return false;
    for (int i = 0; i < 3; ++i) {
      const std::string name = value->names.Find(kIndexNames[i]);
      const TFileStamp s = name.empty() ? TFileStamp() : StampOf(value->names.PathOf(name));
      if (!(s == indexes[i]) || !Settled(s))
        return false;
    }
    return true;
  }
};

// The last folders read, most recent first.
constexpr size_t kCachedFolders = 8;
std::mutex gFolderCacheLock;
std::vector<TCachedFolder> gFolderCache;

TCachedFolder ReadCachedFolder(const std::string& dir, bool allIndexes)
{
  TCachedFolder c;
  c.dir = dir;
  c.allIndexes = allIndexes;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  c.readAt = Nanoseconds(now);
  c.folder = StampOf(dir);
  auto built = std::make_shared<TMsFolderIndex>(dir);
  if (!built->names.Listed())
    return c;
  for (int i = 0; i < 3; ++i) {
    const std::string name = built->names.Find(kIndexNames[i]);
    if (!name.empty())
      c.indexes[i] = StampOf(built->names.PathOf(name));
  }
  built->index = ReadMsFolder(built->names, allIndexes);
  const std::vector<TMsSecurity>& list = built->index.securities;
  built->byNumber.reserve(list.size());
  built->bySymbol.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    built->byNumber.emplace(list[i].fileNo, i);
    built->bySymbol.emplace(UpperText(list[i].symbol), i);
  }
  c.value = std::move(built);
  return c;
}

}  // namespace

const TMsSecurity* TMsFolderIndex::ByNumber(int32_t fileNo) const
{
  const auto it = byNumber.find(fileNo);
  return it == byNumber.end() ? nullptr : &index.securities[it->second];
}

const TMsSecurity* TMsFolderIndex::BySymbol(const std::string& symbol) const
{
  const auto it = bySymbol.find(UpperText(symbol));
  return it == bySymbol.end() ? nullptr : &index.securities[it->second];
}

std::shared_ptr<const TMsFolderIndex> CachedMsFolder(const std::string& dir, bool allIndexes)
{
  const std::lock_guard<std::mutex> hold(gFolderCacheLock);
  auto it = std::find_if(gFolderCache.begin(), gFolderCache.end(), [&](const TCachedFolder& c) {
    return c.allIndexes == allIndexes && c.dir == dir;
  });
  if (it != gFolderCache.end() && it->Current()) {
    std::rotate(gFolderCache.begin(), it, it + 1);
    return gFolderCache.front().value;
  }
  if (it != gFolderCache.end())
    gFolderCache.erase(it);
  TCachedFolder fresh = ReadCachedFolder(dir, allIndexes);
  if (!fresh.value)
    return nullptr;
  if (gFolderCache.size() >= kCachedFolders)
    gFolderCache.pop_back();
  gFolderCache.insert(gFolderCache.begin(), std::move(fresh));
  return gFolderCache.front().value;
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

// WholeValue of an MBF single, by its bits alone: the value is M * 2^(e - 152)
// with M the mantissa and its leading 1, e the MBF exponent, so a positive
// whole value below 2^24 is M shifted right by 152 - e (0 to 23) with no bits
// lost.
inline int32_t MbfWholeValue(const uint8_t* b)
{
  const uint32_t w = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  if ((w >> 24) <= 2)
    return 0;   // MBF exponents 0 to 2 are 0
  const uint32_t shift = 152u - (w >> 24);
  const uint32_t m = (w & 0x7FFFFFu) | 0x800000u;
  if ((w & 0x800000u) || shift > 23u || (m & ((1u << shift) - 1u)))
    return -1;
  return static_cast<int32_t>(m >> shift);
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
  size_t good = 0;
  bool backwards = false;   // the record that ended the read is dated before the one above it
  int decimals = 0;
  f.dates.reserve(present);
  // Records of one month follow each other: their dates are whole numbers
  // above the month's base (yyymm00) by at most its days, and their day counts
  // follow from the month's first day.
  int32_t monthBase = -1, monthDays = 0;
  double monthStart = 0.0;
  // By chunks, so that the decimals test reads records still in the cache.
  constexpr size_t kChunk = 512;
  for (size_t from = 0; good == from && from < present; from += kChunk) {
    const size_t to = std::min(present, from + kChunk);
    for (; good < to; ++good) {
      const uint8_t* r = p + (good + 1) * length;
      double date = 0.0;
      if (layout.time < 0) {
        const int32_t v = MbfWholeValue(r + layout.date);
        if (v > monthBase && v - monthBase <= monthDays) {
          date = monthStart + (v - monthBase - 1);
        } else if (RecordDate(layout, r, date)) {
          monthBase = v / 100 * 100;
          monthDays = DaysOfMonth(v / 10000 + 1900, v / 100 % 100);
          monthStart = date - (v - monthBase - 1);
        } else {
          break;
        }
      } else if (!RecordDate(layout, r, date)) {
        break;
      }
      if (good > 0 && date < f.dates.back()) {
        backwards = true;
        break;
      }
      f.dates.push_back(date);
    }
    // The decimals of the chunk's prices, tested at the decimals found so far:
    // only a record that needs more looks further.
    const uint8_t* first = p + (from + 1) * length;
    size_t i = 0;
#if defined(TESS_WIDE_VECTORS)
    if (CpuHasWideVectors())
      i = FitDecimalsWide(first, length, layout, good - from, decimals);
#endif
    for (; i < good - from && decimals < 4; ++i)
      FitDecimals(first + i * length, layout, decimals);
  }
  if (good < present)
    qWarning("MetaStock data file %s: record %zu %s; reading ends before it", path.c_str(), good + 1,
             backwards ? "is dated before the record above it" : "has no valid date");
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
