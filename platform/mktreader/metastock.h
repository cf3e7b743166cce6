#pragma once
// MetaStock and CompuTrac folders: the index files MASTER (file numbers 1 to
// 255, 53-byte records, MBF floats), EMASTER (the same numbers, 192-byte
// records, long names) and XMASTER (numbers above 255, 150-byte records), and
// the data files Fn.DAT / Fn.MWD whose records hold 4-byte MBF floats.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TFolderNames;
#include "platform/mktreader.h"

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

// "F12.DAT" for numbers up to 255, "F300.MWD" above.
std::string MsDataFileName(int32_t fileNo);
// The number of a data file name ("f12.dat", "F300.MWD"); 0 when it is none.
int32_t MsFileNumberOf(const std::string& name);

// Field offsets of a data record, -1 for an absent field.
struct TMsLayout {
  int32_t length = 0;
  int8_t date = -1, time = -1, open = -1, high = -1, low = -1, close = -1, volume = -1,
         openInterest = -1;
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

// The prices, volume and open interest of a record (a missing open takes the
// close; missing volume or open interest is 0); the date is left as it is.
inline void MsConvertPrices(const TMsLayout& layout, const uint8_t* record, TMktBarRecord& out)
{
  out.high = MbfValue(record + layout.high);
  out.low = MbfValue(record + layout.low);
  out.close = MbfValue(record + layout.close);
  out.open = layout.open >= 0 ? MbfValue(record + layout.open) : out.close;
  out.volume = layout.volume >= 0 ? MbfValue(record + layout.volume) : 0.0f;
  out.openInterest = layout.openInterest >= 0 ? MbfValue(record + layout.openInterest) : 0.0f;
}

// An opened data file: its bytes and the records that read.
struct TMsDataFile {
  int32_t result = 0;      // mktSuccessful or a failure code
  std::string bytes;       // the file, header record first
  TMsLayout layout;
  size_t records = 0;      // good records after the header
  std::vector<double> dates;   // their dates, converted when they were checked
  int32_t priceFormat = 0; // decimals, at most 4
};
// Reads data file path of a security's layout whole and checks its records.
TMsDataFile ReadMsDataFile(const std::string& path, const TMsLayout& layout);

// The interval letter of a time frame; 0 for one the reader does not serve.
char MsIntervalOf(char timeFrame);
