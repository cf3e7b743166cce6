#pragma once
// MetaStock and CompuTrac folders: the index files MASTER (file numbers 1 to
// 255, 53-byte records, MBF floats), EMASTER (the same numbers, 192-byte
// records, long names) and XMASTER (numbers above 255, 150-byte records), and
// the data files Fn.DAT / Fn.MWD whose records hold 4-byte MBF floats.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/mktreader.h"
#include "platform/mktreader/mktfiles.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Microsoft Binary Format single (byte 3 exponent, bit 7 of byte 2 the sign)
// to an IEEE single; exponents 0 to 2 give 0.
float MbfToFloat(const uint8_t* b);
// An IEEE single as MBF bytes; false (and 0 written) for a value MBF cannot
// hold (infinite, NaN, or above about 8.5e37). Subnormal values become 0.
bool FloatToMbf(float v, uint8_t* b);

// Present fields of a data record, one bit each.
enum TMsFieldBit : uint8_t {
  msDate = 1,
  msHigh = 2,
  msLow = 4,
  msClose = 8,
  msVolume = 16,
  msOpen = 32,
  msOpenInterest = 64,
  msTime = 128,
};
// The fields of a MASTER entry's count: the lowest n bits, or for an intraday
// security the time and the lowest n - 1 bits.
uint8_t MsFieldBitsForCount(int count, bool intraday);

// One security of a folder's indexes.
struct TMsSecurity {
  int32_t fileNo = 0;
  std::string symbol;
  std::string name;        // the long name where EMASTER has one
  char timeFrame = 0;      // as stored: 'D', 'W', 'M', 'Q', 'Y', 'I' ...
  uint8_t fieldBits = 0;
  int32_t recordLength = 0;
  bool layoutOk = false;   // date, high, low and close present, length agrees
};

struct TMsFolder {
  int32_t result = 0;      // mktSuccessful, mktFileNotFound (no index) or mktFileRead
  std::vector<TMsSecurity> securities;   // index order: 1 to 255, then above
};

// Reads the folder's indexes: MASTER only (allIndexes false), or every index
// present (EMASTER's long names, XMASTER's numbers above 255).
TMsFolder ReadMsFolder(const TFolderNames& folder, bool allIndexes);

// A folder's listing and parsed indexes, with the securities found by number
// and by symbol.
struct TMsFolderIndex {
  explicit TMsFolderIndex(const std::string& dir) : names(dir) {}
  TFolderNames names;
  TMsFolder index;
  // The first entry of a file number, or of a symbol (without regard to case);
  // nullptr when there is none.
  const TMsSecurity* ByNumber(int32_t fileNo) const;
  const TMsSecurity* BySymbol(const std::string& symbol) const;

  std::unordered_map<int32_t, size_t> byNumber;
  std::unordered_map<std::string, size_t> bySymbol;   // upper case
};
// The listing and indexes of a folder, kept from one call to the next: the
// folder is listed and its indexes parsed again only when the folder or one
// of its index files has changed since (size, modification and change time,
// file id). nullptr when the folder cannot be listed.
std::shared_ptr<const TMsFolderIndex> CachedMsFolder(const std::string& dir, bool allIndexes);

// "F12.DAT" for numbers up to 255, "F300.MWD" above.
std::string MsDataFileName(int32_t fileNo);
// The number of a data file name ("f12.dat", "F300.MWD"); 0 when it is none.
int32_t MsFileNumberOf(const std::string& name);

// Field offsets of a data record, -1 for an absent field.
struct TMsLayout {
  int32_t length = 0;
  int8_t date = -1, time = -1, open = -1, high = -1, low = -1, close = -1, volume = -1,
         openInterest = -1;
  // For the conversion of a whole record: the prices are the four fields from
  // the open (or the three from the high); the two fields after the close go to
  // the volume and open interest, each lane kept (tailKept), moved up one
  // (tailMoved, an open interest without volume) or 0.
  int8_t prices = -1;
  uint32_t tailKept[2] = {0, 0};
  uint32_t tailMoved[2] = {0, 0};
};
TMsLayout MsLayoutOf(uint8_t fieldBits);

// A record's date (and time) as a day count; false when it does not convert.
bool MsRecordDate(const TMsLayout& layout, const uint8_t* record, double& date);
// MBF single to IEEE single, inline for the record loops: the exponent less 2
// (0 to 2 give 0), the sign moved from bit 23 to bit 31, the mantissa kept.
inline float MbfValue(const uint8_t* b)
{
  const uint32_t w = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  const uint32_t exponent = w >> 24;
  const uint32_t bits = (w << 8 & 0x80000000u) | (exponent - 2) << 23 | (w & 0x7FFFFFu);
  const uint32_t kept = exponent > 2 ? bits : 0u;
  float f;
  std::memcpy(&f, &kept, sizeof f);
  return f;
}

#if defined(__SSE2__)
// MbfValue on four lanes.
inline __m128i MbfLanes(__m128i w)
{
  const __m128i exponent = _mm_srli_epi32(w, 24);
  const __m128i sign = _mm_and_si128(_mm_slli_epi32(w, 8), _mm_set1_epi32(int32_t(0x80000000u)));
  const __m128i biased = _mm_slli_epi32(_mm_sub_epi32(exponent, _mm_set1_epi32(2)), 23);
  const __m128i bits =
      _mm_or_si128(_mm_or_si128(sign, biased), _mm_and_si128(w, _mm_set1_epi32(0x7FFFFF)));
  return _mm_and_si128(bits, _mm_cmpgt_epi32(exponent, _mm_set1_epi32(2)));
}
#endif

// The prices, volume and open interest of a record (a missing open takes the
// close; missing volume or open interest is 0); the date is left as it is.
// Reads the 32 bytes from record on, whatever the record's length: the buffer
// must reach that far (TFileBytes pads for it).
inline void MsConvertPrices(const TMsLayout& layout, const uint8_t* record, TMktBarRecord& out)
{
#if defined(__SSE2__)
  __m128i prices = MbfLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(record + layout.prices)));
  if (layout.open < 0)   // high, low, close: the close also opens
    prices = _mm_shuffle_epi32(prices, _MM_SHUFFLE(2, 1, 0, 2));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.open), prices);
  const __m128i tail =
      MbfLanes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(record + layout.close + 4)));
  const __m128i kept = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layout.tailKept));
  const __m128i moved = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(layout.tailMoved));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out.volume),
                   _mm_or_si128(_mm_and_si128(tail, kept), _mm_and_si128(_mm_slli_si128(tail, 4), moved)));
#else
  out.high = MbfValue(record + layout.high);
  out.low = MbfValue(record + layout.low);
  out.close = MbfValue(record + layout.close);
  out.open = layout.open >= 0 ? MbfValue(record + layout.open) : out.close;
  out.volume = layout.volume >= 0 ? MbfValue(record + layout.volume) : 0.0f;
  out.openInterest = layout.openInterest >= 0 ? MbfValue(record + layout.openInterest) : 0.0f;
#endif
}

// An opened data file: its bytes and the records that read.
struct TMsDataFile {
  int32_t result = 0;      // mktSuccessful or a failure code
  TFileBytes bytes;        // the file, header record first
  TMsLayout layout;
  size_t records = 0;      // good records after the header
  std::vector<double> dates;   // their dates, converted when they were checked
  int32_t priceFormat = 0; // decimals, at most 4
};
// Reads data file path of a security's layout whole into f and checks its
// records; f's buffers are reused. f.result tells how it went.
void ReadMsDataFile(const std::string& path, const TMsLayout& layout, TMsDataFile& f);

// The interval letter of a time frame; 0 for one the reader does not serve.
char MsIntervalOf(char timeFrame);
