#pragma once
// Market-data reader: opens one price file by vendor code, folder and file name,
// reports its price format, interval and record count, then hands out one bar
// record after another. One file is open at a time on each thread.
//
// Vendor codes served: "QLK" (folder/file + ".csv"), "QVI" and "TXT" (folder/file
// as given) read text price files with a header line and the columns date,
// [time], open, high, low, close, [volume], [open interest]. "MS", "MSA", "MSFL",
// "MSFLS" and "CT" read MetaStock and CompuTrac folders (file: a data file name
// such as "F12.DAT", or a symbol); "GT" makes bars of a GenTick tick file by the
// request's GenTick settings. Any other code answers "Invalid Param".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Result codes of the reader (0 and below); > 0 from MktFileOpen is success.
enum TMktResult : int32_t {
  mktSuccessful = 0,
  mktInvalidParam = -1,
  mktCantAccessFile = -2,
  mktFileAlreadyOpen = -3,
  mktMemAllocFailed = -4,
  mktFileRead = -5,
  mktFileWrite = -6,
  mktFileSeek = -7,
  mktFileExists = -8,
  mktInvalidPath = -9,
  mktFileNotFound = -10,
  mktRecordNotFound = -11,
  mktObjectNotCreated = -12,
  mktFunctionUndefined = -13,
  mktStackUnderflow = -14,
  mktItemListFull = -15,
  mktNoGraphicsFound = -16,
  mktNoFontsFound = -17,
  mktChartsUninitialized = -18,
  mktMaxLinesExceeded = -19,
  mktMaxGridsExceeded = -20,
  mktTruncatedMatchFound = -21,
};

// Buffer sizes of the texts handed to MktFileOpen (NUL included).
constexpr size_t kMktVendorSize = 16;
constexpr size_t kMktDirSize = 256;
constexpr size_t kMktFileSize = 60;

// Read request record (32 bytes, little-endian).
struct TMktRequest {
  int32_t priceFormat;          // out: price format code
  int32_t barCount;             // in: GenTick bars; out: records in the file
  uint8_t reserved8[8];
  uint8_t genTickIsDay;         // in
  uint8_t genTickIsEvening;     // in
  uint8_t genTickIsBarsPerDay;  // in
  uint8_t reserved19;
  uint8_t genTickExtendPct;     // in, percent
  uint8_t reserved21[3];
  int32_t interval;             // out: 'D', 'W', 'M', 'A', 'I' or 'T'
  uint8_t reserved28[4];
};
static_assert(sizeof(TMktRequest) == 32);
static_assert(offsetof(TMktRequest, priceFormat) == 0);
static_assert(offsetof(TMktRequest, barCount) == 4);
static_assert(offsetof(TMktRequest, genTickIsDay) == 16);
static_assert(offsetof(TMktRequest, genTickIsEvening) == 17);
static_assert(offsetof(TMktRequest, genTickIsBarsPerDay) == 18);
static_assert(offsetof(TMktRequest, genTickExtendPct) == 20);
static_assert(offsetof(TMktRequest, interval) == 24);

// Bar record (32 bytes, little-endian).
struct TMktBarRecord {
  double date;   // days from 1899-12-30, time as fraction
  float open;
  float high;
  float low;
  float close;
  float volume;
  float openInterest;
};
static_assert(sizeof(TMktBarRecord) == 32);
static_assert(offsetof(TMktBarRecord, date) == 0);
static_assert(offsetof(TMktBarRecord, open) == 8);
static_assert(offsetof(TMktBarRecord, high) == 12);
static_assert(offsetof(TMktBarRecord, low) == 16);
static_assert(offsetof(TMktBarRecord, close) == 20);
static_assert(offsetof(TMktBarRecord, volume) == 24);
static_assert(offsetof(TMktBarRecord, openInterest) == 28);

// What the text parser found in a price file.
struct TMktParseResult {
  int32_t result = mktSuccessful;    // mktSuccessful or a failure code
  int32_t priceFormat = 0;           // decimals seen, 0..7
  char interval = 0;                 // 'D', 'W', 'M', 'A', 'I' or 'T'
  std::vector<TMktBarRecord> records;
  size_t badLine = 0;                // 1-based line that ended the read; 0 = none
  bool backwards = false;            // that line is dated before the row above it
};

// Parses the text of a price file. allowBlankSeparators: tab or blank-separated
// columns are accepted besides commas. The first row that cannot be read, or is
// dated before the row above it, ends the read; the rows before it are kept.
TMktParseResult ParseMktText(const char* data, size_t size, bool allowBlankSeparators);

// A layout file of plain-text price files ("TXT"): lines "key = value" naming the
// delimiter ("_" blanks, "," or ";"), lines to skip, the columns from 1 (0: none)
// of dt, ti, op, hi, lo, cl, vol and oi, the date and time formats (dtformat
// such as MM_DD_CCYY, tiformat such as HH_MM; empty: the usual forms) and the
// price code cf.
struct TMktTxtLayout {
  char delimiter = ',';
  int skip = 0;
  int date = 0, time = 0, open = 0, high = 0, low = 0, close = 0, volume = 0, openInt = 0;
  std::string dateFormat;  // with "/" for "_", e.g. "MM/DD/CCYY"
  std::string timeFormat;  // with ":" for "_", e.g. "HH:MM"
  int priceCode = 0;
  bool hasPriceCode = false;
};
// Reads layout text; false when it names no date or close column, or a
// column, skip or format the reader cannot use.
bool ParseMktTxtLayout(const char* data, size_t size, TMktTxtLayout& layout);
// The layout a "TXT" file is read by, first found: <dir>/<file's base>.inf,
// <dir>/txtinfo.inf, <dir>/../txtinfo.inf, <root>/txtinfo.inf; empty for none.
std::string FindMktTxtLayout(const std::string& dir, const std::string& file);
// Parses price text by a layout. The first row that cannot be read, or is dated
// before the row above it, ends the read.
TMktParseResult ParseMktTextWithLayout(const char* data, size_t size, const TMktTxtLayout& layout);
// The installation root for the last place of the layout lookup; the core
// installs it (none: that place is not searched).
using TMktRootDirFn = std::string (*)();
void MktSetRootDirFn(TMktRootDirFn fn);

// The file a vendor code serves for folder and file; empty for an unknown vendor.
std::string MktFilePath(const char* vendor, const char* dir, const char* file);

// The three reader calls. MktFileOpen: > 0 when the file is open and the request's
// out fields are set, else a result code. MktReadBar: nonzero while a bar was
// delivered. MktFileClose: closes the open file.
int32_t MktFileOpen(const char* vendor, const char* dir, const char* file,
                    TMktRequest* request);
int32_t MktReadBar(TMktBarRecord* bar);
void MktFileClose();

// One chart of a vendor folder: the name to show (the security's name, or its
// symbol for "MSA" and "MSFLS") and the file to open it by.
struct TMktItem {
  char name[61];   // NUL-terminated, at most 60 bytes
  char file[61];
};
using TMktItemCallback = void (*)(const TMktItem& item, void* context);
// Calls back once per chart of the folder for the vendor code, in the folder's
// index order (MetaStock) or by file name; returns the number of charts, or a
// result code (no index files: "File Not Found").
int32_t MktGetItemList(const char* vendor, const char* dir, TMktItemCallback callback,
                       void* context);
