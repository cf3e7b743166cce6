#include "platform/mktreader.h"

#include "platform/mktreader/mktfields.h"
#include "platform/mktreader/gentick.h"
#include "platform/mktreader/metastock.h"
#include "platform/mktreader/mktfiles.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace mktfields;

constexpr int kMaxFields = 8;

struct TField {
  const char* b;
  const char* e;
};

enum TSeparator { sepComma, sepTab, sepBlanks };

// Splits a trimmed line into at most kMaxFields fields; returns their count.
int SplitFields(const char* b, const char* e, TSeparator sep, TField* fields)
{
  int n = 0;
  if (sep == sepBlanks) {
    const char* p = b;
    while (p < e && n < kMaxFields) {
      while (p < e && IsBlank(*p))
        ++p;
      if (p >= e)
        break;
      const char* s = p;
      while (p < e && !IsBlank(*p))
        ++p;
      fields[n++] = {s, p};
    }
    return n;
  }
  const char c = sep == sepComma ? ',' : '\t';
  const char* fb = b;
  for (const char* p = b;; ++p) {
    if (p == e || *p == c) {
      const char* s = fb;
      const char* te = p;
      while (s < te && IsBlank(*s))
        ++s;
      while (te > s && IsBlank(te[-1]))
        --te;
      fields[n++] = {s, te};
      if (p == e || n == kMaxFields)
        break;
      fb = p + 1;
    }
  }
  return n;
}

// Splits the first `count` fields of a line; rest is left after the separator
// that ends the last of them (at e when the line ends there).
bool SplitLeadingFields(const char* b, const char* e, TSeparator sep, int count, TField* fields,
                        const char*& rest)
{
  const char* p = b;
  for (int i = 0; i < count; ++i) {
    while (p < e && IsBlank(*p))
      ++p;
    const char* s = p;
    if (sep == sepBlanks) {
      while (p < e && !IsBlank(*p))
        ++p;
    } else {
      const char c = sep == sepComma ? ',' : '\t';
      while (p < e && *p != c)
        ++p;
    }
    const char* te = p;
    while (te > s && IsBlank(te[-1]))
      --te;
    fields[i] = {s, te};
    if (p < e && sep != sepBlanks)
      ++p;   // the separator
    else if (p >= e && i + 1 < count)
      return false;
  }
  rest = p;
  return true;
}

// open, high, low, close, then optional volume and open interest (missing or
// empty: 0); fields after the sixth are ignored. The most decimals of the four
// prices raise maxDecimals.
bool ReadNumberFields(const char* p, const char* e, TSeparator sep, TMktBarRecord& rec,
                      int& maxDecimals)
{
  float* const out[6] = {&rec.open, &rec.high, &rec.low, &rec.close, &rec.volume,
                         &rec.openInterest};
  const char c = sep == sepComma ? ',' : '\t';
  for (int k = 0; k < 6; ++k) {
    while (p < e && IsBlank(*p) && !(sep == sepTab && *p == '\t'))
      ++p;
    if (p >= e)
      return k >= 4;   // the four prices are required
    if (sep != sepBlanks && *p == c) {
      if (k < 4)
        return false;  // an empty price
      ++p;             // an empty volume or open interest
      continue;
    }
    int decimals = 0;
    const char* q = p;
    bool read = ScanDecimal(q, e, *out[k], decimals);
    if (read) {
      while (q < e && IsBlank(*q) && !(sep == sepTab && *q == '\t'))
        ++q;
      read = q >= e || (sep == sepBlanks ? IsBlank(q[-1]) : *q == c);
    }
    if (!read) {
      // Any other text: the field as a whole through the exact reader.
      q = p;
      if (sep == sepBlanks) {
        while (q < e && !IsBlank(*q))
          ++q;
      } else {
        while (q < e && *q != c)
          ++q;
      }
      const char* te = q;
      while (te > p && IsBlank(te[-1]))
        --te;
      if (!ParseFloatSlow(p, te, *out[k]))
        return false;
      decimals = Decimals(p, te);
    }
    if (k < 4)
      maxDecimals = std::max(maxDecimals, decimals);
    p = q;
    if (p < e && sep != sepBlanks)
      ++p;   // the separator
  }
  return true;
}

char IntervalFromDateGaps(const std::vector<TMktBarRecord>& recs)
{
  std::vector<double> gaps;
  const size_t limit = std::min<size_t>(recs.size(), 2001);
  for (size_t i = 1; i < limit; ++i) {
    const double g = recs[i].date - recs[i - 1].date;
    if (g > 0)
      gaps.push_back(g);
  }
  if (gaps.empty())
    return 'D';
  auto mid = gaps.begin() + static_cast<long>(gaps.size() / 2);
  std::nth_element(gaps.begin(), mid, gaps.end());
  const double median = *mid;
  if (median <= 4.5)
    return 'D';
  if (median <= 11.5)
    return 'W';
  if (median <= 45.5)
    return 'M';
  return 'A';
}

// The open file: bar records made at open (text and tick files), or the bytes
// of a MetaStock data file, converted one record at a time.
struct TOpenState {
  bool open = false;
  std::vector<TMktBarRecord> records;
  bool metaStock = false;
  TMsDataFile msFile;   // its buffers are kept from one open to the next
  size_t count = 0;
  size_t next = 0;
  // The MetaStock records left to hand out: the next one and the end, with
  // the next record's date. Equal when no MetaStock file is open.
  const uint8_t* msNext = nullptr;
  const uint8_t* msEnd = nullptr;
  const double* msDate = nullptr;
};

// One file is open at a time on each thread: every scan worker has its own
// open state and MetaStock buffers.
thread_local TOpenState gOpenState;

inline TOpenState& OpenState()
{
  return gOpenState;
}

bool SameNoCase(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z')
      x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z')
      y = static_cast<char>(y - 'a' + 'A');
    if (x != y)
      return false;
  }
  return *a == *b;
}

// The price-file text parser, fed whole lines in order (a chunk at a time), so
// a file is read through a small buffer rather than held whole.
class TMktTextParser {
public:
  explicit TMktTextParser(bool allowBlankSeparators) : allowBlanks_(allowBlankSeparators) {}

  void Reserve(size_t lines) { res_.records.reserve(lines); }
  // Lines of [p, end); a last line without its line feed is taken as whole.
  // False once a bad line has ended the read.
  bool Feed(const char* p, const char* end);
  TMktParseResult Finish();

private:
  bool allowBlanks_;
  TMktParseResult res_;
  bool atStart_ = true;
  bool done_ = false;
  bool headerSeen_ = false;
  bool layoutKnown_ = false;
  TSeparator sep_ = sepComma;
  bool hasTime_ = false;
  int maxDecimals_ = 0;
  bool anySeconds_ = false, anyNonMidnight_ = false, repeatedTime_ = false,
       repeatedDate_ = false;
  int64_t lastDays_ = std::numeric_limits<int64_t>::min();
  int lastSeconds_ = -1;
  size_t lineNo_ = 0;
};

bool TMktTextParser::Feed(const char* p, const char* end)
{
  if (done_)
    return false;
  if (atStart_) {
    atStart_ = false;
    if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
      p += 3;
  }
  TField f[kMaxFields];
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* le = nl ? static_cast<const char*>(nl) : end;
    const char* next = nl ? le + 1 : end;
    ++lineNo_;
    const char* b = p;
    const char* e = le;
    p = next;
    while (e > b && (e[-1] == '\r' || IsBlank(e[-1])))
      --e;
    while (b < e && IsBlank(*b))
      ++b;
    if (b == e)
      continue;
    if (!headerSeen_) {
      headerSeen_ = true;
      if (!IsDigit(*b))
        continue;
    }
    if (!layoutKnown_) {
      const size_t len = static_cast<size_t>(e - b);
      if (std::memchr(b, ',', len) || !allowBlanks_)
        sep_ = sepComma;
      else if (std::memchr(b, '\t', len))
        sep_ = sepTab;
      else
        sep_ = sepBlanks;
      const int n = SplitFields(b, e, sep_, f);
      hasTime_ = n >= 2 && std::memchr(f[1].b, ':', static_cast<size_t>(f[1].e - f[1].b));
      layoutKnown_ = true;
    }

    // Date and time through the splitter; the numbers are read in one scan.
    const int first = hasTime_ ? 2 : 1;
    TMktBarRecord rec{};
    int64_t days = 0;
    int seconds = 0;
    const char* rest = nullptr;
    const bool ok = SplitLeadingFields(b, e, sep_, first, f, rest) &&
                    ParseDate(f[0].b, f[0].e, days) &&
                    (!hasTime_ || ParseTime(f[1].b, f[1].e, seconds)) &&
                    ReadNumberFields(rest, e, sep_, rec, maxDecimals_);
    if (!ok) {
      res_.badLine = lineNo_;
      done_ = true;
      return false;
    }
    if (hasTime_) {
      if (seconds % 60 != 0)
        anySeconds_ = true;
      if (seconds != 0)
        anyNonMidnight_ = true;
      if (days == lastDays_) {
        repeatedDate_ = true;
        if (seconds == lastSeconds_)
          repeatedTime_ = true;
      }
      lastDays_ = days;
      lastSeconds_ = seconds;
    }
    rec.date = static_cast<double>(days + 25569) + seconds / 86400.0;
    // Dates ascend: a row dated before the one above it ends the read.
    if (!res_.records.empty() && rec.date < res_.records.back().date) {
      res_.badLine = lineNo_;
      res_.backwards = true;
      done_ = true;
      return false;
    }
    res_.records.push_back(rec);
  }
  return true;
}

TMktParseResult TMktTextParser::Finish()
{
  TMktParseResult res = std::move(res_);
  if (res.records.empty()) {
    res.result = res.badLine ? mktFileRead : mktRecordNotFound;
    return res;
  }
  res.priceFormat = std::min(maxDecimals_, 7);
  if (hasTime_ && (anyNonMidnight_ || repeatedDate_))
    res.interval = anySeconds_ || repeatedTime_ ? 'T' : 'I';
  else
    res.interval = IntervalFromDateGaps(res.records);
  return res;
}

// Reads and parses a price file through a buffer of a few megabytes, never
// mapping it: a file cut short by another program while it is read gives the
// rows read so far (or a failure), not a bus error. A line longer than the
// buffer grows it, so every line is parsed whole.
int32_t ReadMktFile(const std::string& path, bool allowBlankSeparators, TMktParseResult& out)
{
  size_t fileSize = 0;
  const int fd = OpenRegularFile(path, fileSize);
  if (fd < 0)
    return fd;
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } closer{fd};
  size_t capacity = size_t(4) << 20;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]);
  if (!buffer)
    return mktMemAllocFailed;
  TMktTextParser parser(allowBlankSeparators);
  size_t kept = 0;   // bytes of an unfinished line at the start of the buffer
  bool reserved = false;
  for (;;) {
    if (kept == capacity) {
      std::unique_ptr<char[]> bigger(new (std::nothrow) char[capacity * 2]);
      if (!bigger)
        return mktMemAllocFailed;
      std::memcpy(bigger.get(), buffer.get(), kept);
      buffer = std::move(bigger);
      capacity *= 2;
    }
    const ssize_t n = ::read(fd, buffer.get() + kept, capacity - kept);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return mktFileRead;
    if (n == 0)
      break;
    const char* begin = buffer.get();
    const char* fresh = begin + kept;
    const char* filled = fresh + static_cast<size_t>(n);
    const char* lastLf = static_cast<const char*>(
        ::memrchr(fresh, '\n', static_cast<size_t>(filled - fresh)));
    if (!lastLf) {
      kept = static_cast<size_t>(filled - begin);
      continue;
    }
    const char* cut = lastLf + 1;
    if (!reserved) {
      // Room for the rows, estimated from the lines of the first chunk.
      const size_t lines = size_t(std::count(begin, cut, '\n'));
      const size_t perLine = std::max<size_t>(1, size_t(cut - begin) / std::max<size_t>(lines, 1));
      parser.Reserve(fileSize / perLine + 16);
      reserved = true;
    }
    if (!parser.Feed(begin, cut)) {
      kept = 0;
      break;
    }
    kept = static_cast<size_t>(filled - cut);
    std::memmove(buffer.get(), cut, kept);
  }
  if (kept > 0)
    parser.Feed(buffer.get(), buffer.get() + kept);
  out = parser.Finish();
  return mktSuccessful;
}

}  // namespace

TMktParseResult ParseMktText(const char* data, size_t size, bool allowBlankSeparators)
{
  TMktTextParser parser(allowBlankSeparators);
  size_t lines = 1;
  for (const char* q = data; q < data + size;) {
    const void* nl = std::memchr(q, '\n', static_cast<size_t>(data + size - q));
    if (!nl)
      break;
    ++lines;
    q = static_cast<const char*>(nl) + 1;
  }
  parser.Reserve(lines);
  parser.Feed(data, data + size);
  return parser.Finish();
}

namespace {

enum TVendorKind { vendorNone, vendorText, vendorMetaStock, vendorGenTick };

TVendorKind KindOf(const char* vendor)
{
  if (!vendor)
    return vendorNone;
  for (const char* v : {"QLK", "QVI", "TXT"})
    if (SameNoCase(vendor, v))
      return vendorText;
  for (const char* v : {"MS", "MSA", "CT", "MSFL", "MSFLS"})
    if (SameNoCase(vendor, v))
      return vendorMetaStock;
  return SameNoCase(vendor, "GT") ? vendorGenTick : vendorNone;
}

// The listing shows the symbol for these codes, the name for the others.
bool ListsSymbols(const char* vendor)
{
  return SameNoCase(vendor, "MSA") || SameNoCase(vendor, "MSFLS");
}

int32_t OpenMetaStock(const char* vendor, const char* dir, const char* file, TMktRequest* request)
{
  const std::shared_ptr<const TMsFolderIndex> cached = CachedMsFolder(dir, !SameNoCase(vendor, "CT"));
  if (!cached)
    return mktFileNotFound;
  const TFolderNames& folder = cached->names;
  if (cached->index.result != mktSuccessful)
    return cached->index.result;
  // The data file's name, or else a symbol: its first entry.
  const int32_t number = MsFileNumberOf(file);
  const TMsSecurity* security = number > 0 ? cached->ByNumber(number) : cached->BySymbol(file);
  if (!security)
    return mktRecordNotFound;
  const char interval = MsIntervalOf(security->timeFrame);
  if (!interval)
    return mktInvalidParam;
  if (!security->layoutOk)
    return mktFileRead;
  const std::string base = "F" + std::to_string(security->fileNo);
  std::string name = folder.Find(base + ".DAT");
  if (name.empty())
    name = folder.Find(base + ".MWD");
  if (name.empty())
    return mktFileNotFound;

  TOpenState& st = OpenState();
  TMsDataFile& data = st.msFile;
  ReadMsDataFile(folder.PathOf(name), MsLayoutOf(security->fieldBits), data);
  if (data.result != mktSuccessful) {
    MktFileClose();
    return data.result;
  }
  request->priceFormat = data.priceFormat;
  request->barCount = static_cast<int32_t>(data.records);
  request->interval = interval;
  st.count = data.records;
  st.metaStock = true;
  st.next = 0;
  const size_t length = static_cast<size_t>(data.layout.length);
  st.msNext = data.bytes.Data() + length;
  st.msEnd = st.msNext + data.records * length;
  st.msDate = data.dates.data();
  st.open = true;
  return 1;
}

int32_t OpenGenTick(const char* dir, const char* file, TMktRequest* request)
{
  TGenTickParams params;
  params.isDay = request->genTickIsDay != 0;
  params.isEvening = request->genTickIsEvening != 0;
  params.isBarsPerDay = request->genTickIsBarsPerDay != 0;
  params.bars = request->barCount;
  params.extendPct = request->genTickExtendPct;
  if (params.bars < 1)
    return mktInvalidParam;
  const TFolderNames folder(dir);
  const std::string name = folder.Find(file);
  if (name.empty())
    return mktFileNotFound;
  const std::string path = folder.PathOf(name);
  std::string text;
  const int32_t rc = ReadRegularFile(path, std::numeric_limits<size_t>::max(), text);
  if (rc != mktSuccessful)
    return rc;
  TGenTickResult built = BuildGenTickBars(text.data(), text.size(), params);
  if (built.badLine && built.result == mktSuccessful)
    qWarning("Tick file %s: line %zu is unreadable; reading ends before it", path.c_str(),
             built.badLine);
  if (built.result != mktSuccessful)
    return built.result;
  if (built.bars.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return mktMemAllocFailed;
  TOpenState& st = OpenState();
  request->priceFormat = built.priceFormat;
  request->barCount = static_cast<int32_t>(built.bars.size());
  request->interval = 'T';
  st.records = std::move(built.bars);
  st.count = st.records.size();
  st.metaStock = false;
  st.next = 0;
  st.open = true;
  return 1;
}

void CopyItemText(const std::string& text, char* out, size_t size)
{
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The first bytes of a file, cut after its last whole line.
std::string FileHead(const std::string& path)
{
  std::string head;
  if (ReadRegularFile(path, 64 << 10, head) != mktSuccessful)
    return {};
  if (head.size() == size_t(64 << 10)) {
    const size_t lf = head.rfind('\n');
    head.resize(lf == std::string::npos ? 0 : lf + 1);
  }
  return head;
}

}  // namespace

std::string MktFilePath(const char* vendor, const char* dir, const char* file)
{
  if (!vendor || !dir || !file || KindOf(vendor) == vendorNone)
    return {};
  std::string path = dir;
  if (!path.empty() && path.back() != '/')
    path += '/';
  path += file;
  if (SameNoCase(vendor, "QLK"))
    path += ".csv";
  return path;
}

int32_t MktFileOpen(const char* vendor, const char* dir, const char* file,
                    TMktRequest* request)
{
  TOpenState& st = OpenState();
  if (!request)
    return mktInvalidParam;
  if (st.open)
    return mktFileAlreadyOpen;
  const std::string path = MktFilePath(vendor, dir, file);
  if (path.empty() || !*file)
    return mktInvalidParam;
  try {
    switch (KindOf(vendor)) {
      case vendorMetaStock:
        return OpenMetaStock(vendor, dir, file, request);
      case vendorGenTick:
        return OpenGenTick(dir, file, request);
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    MktFileClose();
    return mktMemAllocFailed;
  }

  TMktParseResult parsed;
  try {
    const int32_t rc = ReadMktFile(path, SameNoCase(vendor, "TXT"), parsed);
    if (rc != mktSuccessful)
      return rc;
  } catch (const std::bad_alloc&) {
    return mktMemAllocFailed;
  }
  if (parsed.badLine)
    qWarning("Price file %s: line %zu %s; reading ends before it", path.c_str(), parsed.badLine,
             parsed.backwards ? "is dated before the row above it" : "is unreadable");
  if (parsed.result != mktSuccessful)
    return parsed.result;
  if (parsed.records.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return mktMemAllocFailed;

  request->priceFormat = parsed.priceFormat;
  request->barCount = static_cast<int32_t>(parsed.records.size());
  request->interval = parsed.interval;
  st.records = std::move(parsed.records);
  st.count = st.records.size();
  st.metaStock = false;
  st.next = 0;
  st.open = true;
  return 1;
}

int32_t MktReadBar(TMktBarRecord* bar)
{
  TOpenState& st = OpenState();
  if (!bar)
    return 0;
  if (st.msNext != st.msEnd) {
    const TMsLayout& layout = st.msFile.layout;
    MsConvertPrices(layout, st.msNext, *bar);
    bar->date = *st.msDate++;
    st.msNext += layout.length;
    return 1;
  }
  if (!st.open || st.metaStock || st.next >= st.count)
    return 0;
  *bar = st.records[st.next];
  ++st.next;
  return 1;
}

void MktFileClose()
{
  TOpenState& st = OpenState();
  st.open = false;
  st.records = {};
  // The MetaStock buffers stay for the next open; only what they held goes.
  st.msFile.bytes.Clear();
  st.msFile.dates.clear();
  st.msFile.records = 0;
  st.msNext = st.msEnd = nullptr;
  st.msDate = nullptr;
  st.metaStock = false;
  st.count = 0;
  st.next = 0;
}

int32_t MktGetItemList(const char* vendor, const char* dir, TMktItemCallback callback,
                       void* context)
{
  if (!vendor || !dir || !callback)
    return mktInvalidParam;
  const TVendorKind kind = KindOf(vendor);
  if (kind == vendorNone)
    return mktInvalidParam;
  int32_t count = 0;
  TMktItem item{};
  try {
    if (kind == vendorMetaStock) {
      const std::shared_ptr<const TMsFolderIndex> cached =
          CachedMsFolder(dir, !SameNoCase(vendor, "CT"));
      if (!cached)
        return mktInvalidPath;
      const TMsFolder& index = cached->index;
      const TFolderNames& names = cached->names;
      if (index.result != mktSuccessful)
        return index.result;
      const bool symbols = ListsSymbols(vendor);
      for (const TMsSecurity& s : index.securities) {
        const std::string base = "F" + std::to_string(s.fileNo);
        if (names.Find(base + ".DAT").empty() && names.Find(base + ".MWD").empty())
          continue;   // listed, but its data file is gone
        CopyItemText(symbols ? s.symbol : s.name, item.name, sizeof item.name);
        CopyItemText(MsDataFileName(s.fileNo), item.file, sizeof item.file);
        callback(item, context);
        ++count;
      }
      return count;
    }
    const TFolderNames folder(dir);
    if (!folder.Listed())
      return mktInvalidPath;
    const bool qlk = SameNoCase(vendor, "QLK");
    for (const std::string& name : folder.Names()) {
      std::string shown = name;
      if (qlk) {
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".csv") != 0)
          continue;
        shown.resize(name.size() - 4);
      }
      const std::string head = FileHead(folder.PathOf(name));
      if (head.empty())
        continue;
      const bool fits = kind == vendorGenTick
                            ? IsGenTickText(head.data(), head.size())
                            : !ParseMktText(head.data(), head.size(), SameNoCase(vendor, "TXT")).records.empty();
      if (!fits)
        continue;
      CopyItemText(shown, item.name, sizeof item.name);
      CopyItemText(shown, item.file, sizeof item.file);
      callback(item, context);
      ++count;
    }
  } catch (const std::bad_alloc&) {
    return mktMemAllocFailed;
  }
  return count;
}
