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

// Decimals of a float price, at least from: the fewest that write it within
// half a unit in its last place.
int PriceDecimals(float price, int from)
{
  const double v = std::fabs(static_cast<double>(price));
  for (int d = from; d < 4; ++d) {
    const double s = v * Pow10(d);
    if (std::fabs(s - std::nearbyint(s)) <= s * 1e-7)
      return d;
  }
  return 4;
}

}  // namespace

float MbfToFloat(const uint8_t* b)
{
  const uint8_t exponent = b[3];
  if (exponent <= 2)
    return 0.0f;
  const uint32_t sign = uint32_t(b[2] & 0x80) << 24;
  const uint32_t mantissa = uint32_t(b[2] & 0x7F) << 16 | uint32_t(b[1]) << 8 | b[0];
  const uint32_t bits = sign | uint32_t(exponent - 2) << 23 | mantissa;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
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
  return l;
}

bool MsRecordDate(const TMsLayout& layout, const uint8_t* record, double& date)
{
  const float fd = MbfToFloat(record + layout.date);
  if (!(fd >= 0.0f && fd < 100000000.0f) || fd != std::floor(fd))
    return false;
  const int32_t v = static_cast<int32_t>(fd);
  const int y = v / 10000 + 1900, m = v / 100 % 100, d = v % 100;
  if (!mktfields::ValidCivil(y, m, d))
    return false;
  int seconds = 0;
  if (layout.time >= 0) {
    const float ft = MbfToFloat(record + layout.time);
    if (!(ft >= 0.0f && ft < 240000.0f) || ft != std::floor(ft))
      return false;
    const int32_t t = static_cast<int32_t>(ft);
    const int h = t / 10000, n = t / 100 % 100, s = t % 100;
    if (n > 59 || s > 59)
      return false;
    seconds = (h * 60 + n) * 60 + s;
  }
  date = static_cast<double>(mktfields::CivilToUnixDays(y, m, d) + 25569) + seconds / 86400.0;
  return true;
}

void MsConvertRecord(const TMsLayout& layout, const uint8_t* record, TMktBarRecord& out)
{
  MsRecordDate(layout, record, out.date);
  out.high = MbfToFloat(record + layout.high);
  out.low = MbfToFloat(record + layout.low);
  out.close = MbfToFloat(record + layout.close);
  out.open = layout.open >= 0 ? MbfToFloat(record + layout.open) : out.close;
  out.volume = layout.volume >= 0 ? MbfToFloat(record + layout.volume) : 0.0f;
  out.openInterest = layout.openInterest >= 0 ? MbfToFloat(record + layout.openInterest) : 0.0f;
}

TMsDataFile ReadMsDataFile(const std::string& path, const TMsLayout& layout)
{
  TMsDataFile f;
  f.layout = layout;
  const size_t length = static_cast<size_t>(layout.length);
  // The header's record number is 16 bits: no more records than that are read.
  f.result = ReadRegularFile(path, 65536 * length, f.bytes);
  if (f.result != mktSuccessful)
    return f;
  if (length == 0 || f.bytes.size() < length) {
    f.result = mktFileRead;
    return f;
  }
  const auto* p = reinterpret_cast<const uint8_t*>(f.bytes.data());
  const size_t lastRecord = U16(p + 2);
  const size_t stored = lastRecord > 1 ? lastRecord - 1 : 0;
  const size_t present = std::min(stored, f.bytes.size() / length - 1);
  int decimals = 0;
  size_t good = 0;
  for (; good < present; ++good) {
    const uint8_t* r = p + (good + 1) * length;
    double date;
    if (!MsRecordDate(layout, r, date))
      break;
    if (decimals < 4) {
      const int8_t prices[4] = {layout.open, layout.high, layout.low, layout.close};
      for (int8_t at : prices)
        if (at >= 0)
          decimals = PriceDecimals(MbfToFloat(r + at), decimals);
    }
  }
  if (good < present)
    qWarning("MetaStock data file %s: record %zu has no valid date; reading ends before it",
             path.c_str(), good + 1);
  f.records = good;
  f.priceFormat = decimals;
  if (good == 0)
    f.result = present > 0 ? mktFileRead : mktRecordNotFound;
  return f;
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
