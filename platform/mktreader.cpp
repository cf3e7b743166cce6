/*
 * Reads price history from market data folders and hands it out one bar at a time. MktFileOpen
 * sorts the vendor code into text, MetaStock or tick files, loads the file into per-thread state
 * and fills the request with bar count, interval and price format. MktReadBar then steps through
 * that state until it returns 0, and MktFileClose empties it for the next open, so all three must
 * run on the same thread. Text files go through TMktTextParser, which finds the columns from the
 * first data row or takes them from a layout file; it stops at the first bad row and keeps the
 * rows before it. MktGetItemList tries the same parser on the head of each text file to decide
 * what to list.
 */
#include "platform/mktreader.h"

#include "platform/mktreader/mktfields.h"
#include "platform/mktreader/gentick.h"
#include "platform/mktreader/metastock.h"
#include "platform/mktreader/mktfiles.h"

#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <string_view>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace mktfields;

constexpr int kMaxFields = 8;

// A half-open range [b, e) of characters in the line being read. It owns nothing, so it is good
// only while that line's buffer stays in place.
struct TField {
  const char* b;
  const char* e;
};

enum TSeparator { sepComma, sepTab, sepBlanks };

// Splits a trimmed line into at most kMaxFields fields; returns their count.
int SplitFields(const char* b, const char* e, TSeparator sep, TField* fields)
{
  int n = 0;
  // Runs of blanks count as one separator here, so no field is empty. With commas or tabs below,
  // two separators in a row give an empty field: "a,,b" makes three fields, the second with s
  // equal to te.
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
      // The last field has just been stored, so even an empty line gives one field. Text after the
      // eighth field is dropped.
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
    // For commas and tabs the separator is stepped over; with blanks p stays on the blank, which
    // the next skip takes. Running out of text fails only while more fields are due: "2024-01-02"
    // fails with count 2, but passes with count 1 and leaves rest equal to e.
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
  // rec must arrive zeroed, as Feed passes it, because a missing or empty volume or open interest
  // is left unwritten. The text "10.25,10.5,10,10.125,,7" gives four prices, volume 0 and open
  // interest 7, and raises maxDecimals to 3 if it was lower.
  for (int k = 0; k < 6; ++k) {
    // In a tab-separated line a tab must stop this skip, since it ends a field; stepping over it
    // would shift the next column into an empty one.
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
      // The fast scan counts only if the number fills its whole field. With blanks as separators,
      // q[-1] is a blank just when one was skipped after the number, so "12abc" fails here and
      // goes to the slower reader.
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

// Guesses the bar interval from the typical distance between dates. The median keeps weekends and
// holidays from counting: gaps of 1, 1, 1, 1 and 3 give 1, so 'D', while steps of 7 give 'W' and
// steps of 28 to 31 give 'M'. At most the first 2001 records are looked at, and with no gap above
// zero, as for a single row, the answer is 'D'.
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
  // With an even count this is the upper of the two middle values: of four gaps, the one at index
  // 2. nth_element puts just that one in its sorted place, which is cheaper than a full sort.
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
  // Set last, once the rest of the state is complete, and tested by MktFileOpen to refuse a second
  // open before MktFileClose.
  bool open = false;
  std::vector<TMktBarRecord> records;
  // Tells which half of the state is in use: the ms pointers when true, records with next when
  // false.
  bool metaStock = false;
  TMsDataFile msFile;   // its buffers are kept from one open to the next
  size_t count = 0;
  size_t next = 0;
  // The MetaStock records left to hand out: the next one and the end, with
  // the next record's date. Equal when no MetaStock file is open.
  const uint8_t* msNext = nullptr;
  const uint8_t* msEnd = nullptr;
  // Moves in step with msNext, so each record gets the date at its own index.
  const double* msDate = nullptr;
};

// One file is open at a time on each thread: every scan worker has its own
// open state and MetaStock buffers.
thread_local TOpenState gOpenState;

inline TOpenState& OpenState()
{
  return gOpenState;
}

// Ignores case for the letters a to z alone, whatever the locale. The loop ends with the shorter
// string, and the final test holds only if both ended there, so "MS" does not match "MSA". Neither
// pointer may be null.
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

// A date by a layout's format: CCYY, YY, MM and DD in the format's order, with
// "/" where it has one (then months and days may have one digit). Two-digit
// years below 50 are 20yy, others 19yy.
bool ParseDateByFormat(const char* b, const char* e, const std::string& format, int64_t& days)
{
  const bool separated = format.find('/') != std::string::npos;
  // -1 marks a part not read yet, so a format that lacks a year, month or day fails at the end
  // instead of giving a date. With MM/DD/YY, "3/7/24" gives m 3, d 7 and y 24, which becomes 2024;
  // a YY of 50 becomes 1950.
  int y = -1, m = -1, d = -1;
  bool century = false;
  const char* p = b;
  for (size_t i = 0; i < format.size();) {
    if (format[i] == '/') {
      if (p >= e || *p != '/')
        return false;
      ++p;
      ++i;
      continue;
    }
    const std::string_view rest = std::string_view(format).substr(i);
    int value = 0;
    if (rest.substr(0, 4) == "CCYY") {
      if (!ReadNumber(p, e, 4, 4, value))
        return false;
      y = value;
      century = true;
      i += 4;
      continue;
    }
    const char kind = format[i];
    if (i + 1 >= format.size() || format[i + 1] != kind || (kind != 'Y' && kind != 'M' && kind != 'D'))
      return false;
    if (!ReadNumber(p, e, separated && kind != 'Y' ? 1 : 2, 2, value))
      return false;
    (kind == 'Y' ? y : kind == 'M' ? m : d) = value;
    i += 2;
  }
  // Text left over after the format is used up makes the date invalid.
  if (p != e || y < 0 || m < 0 || d < 0)
    return false;
  if (!century)
    y += y < 50 ? 2000 : 1900;
  if (!ValidCivil(y, m, d))
    return false;
  days = CivilToUnixDays(y, m, d);
  return true;
}

// A time by a layout's format: HHMM, HH:MM, HH:MM:SS or HHMMSS; the hour may
// lose its leading zero.
bool ParseTimeByFormat(const char* b, const char* e, const std::string& format, int& seconds)
{
  int h = 0, m = 0, sec = 0;
  const char* p = b;
  if (format == "HH:MM" || format == "HH:MM:SS") {
    // The end test stands before *p++ so that a text such as "9" is refused without reading past
    // its end.
    if (!ReadNumber(p, e, 1, 2, h) || p >= e || *p++ != ':' || !ReadNumber(p, e, 2, 2, m))
      return false;
    if (format.size() == 8 && (p >= e || *p++ != ':' || !ReadNumber(p, e, 2, 2, sec)))
      return false;
  } else if (format == "HHMM" || format == "HHMMSS") {
    const size_t len = size_t(e - b);
    const size_t want = format.size();
    // One digit short is the lost leading zero of the hour. For HHMMSS, "93015" is read as one
    // number: sec takes 15 and leaves 930, then m takes 30 and h 9, so seconds becomes 34215.
    if (len != want && len != want - 1)
      return false;
    for (const char* q = b; q < e; ++q)
      if (!IsDigit(*q))
        return false;
    int all = 0;
    ReadNumber(p, e, int(len), int(len), all);
    if (want == 6) {
      sec = all % 100;
      all /= 100;
    }
    m = all % 100;
    h = all / 100;
  } else {
    return false;
  }
  if (p != e || h > 23 || m > 59 || sec > 59)
    return false;
  seconds = h * 3600 + m * 60 + sec;
  return true;
}

// Atomic because it is shared by the whole process while files may be opened on several threads.
// Null until MktSetRootDirFn is called, which leaves the root folder out of the layout search.
std::atomic<TMktRootDirFn> gRootDirFn{nullptr};

// The price-file text parser, fed whole lines in order (a chunk at a time), so
// a file is read through a small buffer rather than held whole.
class TMktTextParser {
public:
  // The layout is kept as a pointer, so it must outlive the parser. With a layout the time column
  // is known at once; without one, Feed sets hasTime_ from the first data row.
  explicit TMktTextParser(bool allowBlankSeparators, const TMktTxtLayout* layout = nullptr)
    : allowBlanks_(allowBlankSeparators), layout_(layout)
  {
    hasTime_ = layout && layout->time > 0;
  }

  void Reserve(size_t lines) { res_.records.reserve(lines); }
  // Lines of [p, end); a last line without its line feed is taken as whole.
  // False once a bad line has ended the read.
  bool Feed(const char* p, const char* end);
  TMktParseResult Finish();
  bool AddRecord(TMktBarRecord& rec, int64_t days, int seconds);

private:
  // One line read by the layout; false when it cannot be read.
  bool ReadLayoutLine(const char* b, const char* e, TMktBarRecord& rec, int64_t& days, int& seconds);

  bool allowBlanks_;
  const TMktTxtLayout* layout_;
  // Refilled for each layout line; its ranges point into the buffer given to Feed and mean nothing
  // after that line.
  std::vector<TField> columns_;
  TMktParseResult res_;
  bool atStart_ = true;
  // Once true it stays true and further Feed calls return false at once, so no row after a bad one
  // gets in even if the caller goes on.
  bool done_ = false;
  bool headerSeen_ = false;
  bool layoutKnown_ = false;
  TSeparator sep_ = sepComma;
  bool hasTime_ = false;
  int maxDecimals_ = 0;
  bool anySeconds_ = false, anyNonMidnight_ = false, repeatedTime_ = false,
       repeatedDate_ = false;
  // Start values that no real row has, so the first row is not taken for a repeat.
  int64_t lastDays_ = std::numeric_limits<int64_t>::min();
  int lastSeconds_ = -1;
  // Counts physical lines from 1, blank ones and the header included, which leaves 0 in badLine to
  // mean that no line was bad.
  size_t lineNo_ = 0;
};

// Each call but the last must end on a line boundary, because a cut line would be parsed as two
// rows. The header, separator and time column are settled by the first rows and hold for the rest
// of the file, so they are members and not locals.
bool TMktTextParser::Feed(const char* p, const char* end)
{
  if (done_)
    return false;
  if (atStart_) {
    atStart_ = false;
    // A UTF-8 byte order mark can stand only at the very start. Left in place, it would make a
    // first data row look like a header, since its first byte is not a digit.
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
    if (layout_) {
      // The skip count is of physical lines, so blank ones use it up as well.
      if (lineNo_ <= size_t(layout_->skip) || b == e)
        continue;
      TMktBarRecord rec{};
      int64_t days = 0;
      int seconds = 0;
      if (!ReadLayoutLine(b, e, rec, days, seconds)) {
        res_.badLine = lineNo_;
        done_ = true;
        return false;
      }
      if (!AddRecord(rec, days, seconds))
        return false;
      continue;
    }
    if (b == e)
      continue;
    if (!headerSeen_) {
      // Only the first line with text may be a header. A later line that does not start with a
      // digit goes on to ParseDate and ends the read if it is refused there.
      headerSeen_ = true;
      if (!IsDigit(*b))
        continue;
    }
    if (!layoutKnown_) {
      const size_t len = static_cast<size_t>(e - b);
      // A comma wins over a tab and a tab over blanks, so "20240102, 10.5" splits at the comma.
      // When blanks are not allowed, the comma is used whatever the line holds.
      if (std::memchr(b, ',', len) || !allowBlanks_)
        sep_ = sepComma;
      else if (std::memchr(b, '\t', len))
        sep_ = sepTab;
      else
        sep_ = sepBlanks;
      const int n = SplitFields(b, e, sep_, f);
      // A second field with a colon is a time: "20240102,09:30,10" has its prices from the third
      // field on, "20240102,10,11" from the second.
      hasTime_ = n >= 2 && std::memchr(f[1].b, ':', static_cast<size_t>(f[1].e - f[1].b));
      layoutKnown_ = true;
    }

    // Date and time through the splitter; the numbers are read in one scan.
    const int first = hasTime_ ? 2 : 1;
    TMktBarRecord rec{};
    int64_t days = 0;
    int seconds = 0;
    const char* rest = nullptr;
    // The chain stops at the first failure, so rest is used only after SplitLeadingFields has set
    // it.
    const bool ok = SplitLeadingFields(b, e, sep_, first, f, rest) &&
                    ParseDate(f[0].b, f[0].e, days) &&
                    (!hasTime_ || ParseTime(f[1].b, f[1].e, seconds)) &&
                    ReadNumberFields(rest, e, sep_, rec, maxDecimals_);
    if (!ok) {
      res_.badLine = lineNo_;
      done_ = true;
      return false;
    }
    if (!AddRecord(rec, days, seconds))
      return false;
  }
  return true;
}

// Notes what Finish needs to tell intraday rows from daily ones, then stores the row. Rows with
// equal dates are kept in the order they came.
bool TMktTextParser::AddRecord(TMktBarRecord& rec, int64_t days, int seconds)
{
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
  // Days count from 1970-01-01, which lands on 25569, and the time is the fraction: day 1 at 43200
  // seconds gives 25570.5.
  rec.date = static_cast<double>(days + 25569) + seconds / 86400.0;
  // Dates ascend: a row dated before the one above it ends the read.
  if (!res_.records.empty() && rec.date < res_.records.back().date) {
    res_.badLine = lineNo_;
    res_.backwards = true;
    done_ = true;
    return false;
  }
  res_.records.push_back(rec);
  return true;
}

bool TMktTextParser::ReadLayoutLine(const char* b, const char* e, TMktBarRecord& rec, int64_t& days,
                                    int& seconds)
{
  const TMktTxtLayout& l = *layout_;
  columns_.clear();
  // An underscore stands for runs of blanks, which give no empty columns. Any other delimiter
  // keeps empty columns, so the numbers of the later ones stay right when a value is missing.
  if (l.delimiter == '_') {
    for (const char* p = b; p < e;) {
      while (p < e && IsBlank(*p))
        ++p;
      if (p >= e)
        break;
      const char* f = p;
      while (p < e && !IsBlank(*p))
        ++p;
      columns_.push_back({f, p});
    }
  } else {
    for (const char* f = b;;) {
      const char* p = f;
      while (p < e && *p != l.delimiter)
        ++p;
      const char* fb = f;
      const char* fe = p;
      while (fb < fe && IsBlank(*fb))
        ++fb;
      while (fe > fb && IsBlank(fe[-1]))
        --fe;
      columns_.push_back({fb, fe});
      if (p >= e)
        break;
      f = p + 1;
    }
  }
  // Column numbers start at 1, and 0 means the layout has no such column. An empty column is
  // reported like a missing one.
  auto column = [this](int n, TField& f) {
    if (n < 1 || size_t(n) > columns_.size())
      return false;
    f = columns_[size_t(n - 1)];
    return f.b < f.e;
  };
  TField f{};
  if (!column(l.date, f) || !(l.dateFormat.empty() ? ParseDate(f.b, f.e, days)
                                                     : ParseDateByFormat(f.b, f.e, l.dateFormat, days)))
    return false;
  seconds = 0;
  if (l.time > 0 && (!column(l.time, f) || !(l.timeFormat.empty() ? ParseTime(f.b, f.e, seconds)
                                                                    : ParseTimeByFormat(f.b, f.e, l.timeFormat, seconds))))
    return false;
  auto number = [&](int n, float& v, bool price) {
    TField nf{};
    if (!column(n, nf))
      return false;
    // A value that is not finite is refused even when it reads as a number. v may have been
    // written by then, which is why the volume loop below sets it back to 0.
    if (!ParseFloatSlow(nf.b, nf.e, v) || !std::isfinite(v))
      return false;
    if (price)
      maxDecimals_ = std::max(maxDecimals_, Decimals(nf.b, nf.e));
    return true;
  };
  // Read ahead of the others because a column numbered 0 copies it. A price column that the layout
  // names but the line leaves empty fails the whole line.
  if (!number(l.close, rec.close, true))
    return false;
  // An absent open, high or low column takes the close.
  for (auto [n, v] : {std::pair{l.open, &rec.open}, std::pair{l.high, &rec.high}, std::pair{l.low, &rec.low}})
    if (n == 0)
      *v = rec.close;
    else if (!number(n, *v, true))
      return false;
  for (auto [n, v] : {std::pair{l.volume, &rec.volume}, std::pair{l.openInt, &rec.openInterest}})
    if (n != 0 && !number(n, *v, false))
      *v = 0.0f;  // an empty or unreadable volume counts as none
  return true;
}

TMktParseResult TMktTextParser::Finish()
{
  // The records are moved out, so Finish is to be called once, after the last Feed.
  TMktParseResult res = std::move(res_);
  // A bad line is an error only when no row came before it. Otherwise the rows are returned with
  // badLine set, for the caller to report.
  if (res.records.empty()) {
    res.result = res.badLine ? mktFileRead : mktRecordNotFound;
    return res;
  }
  res.priceFormat = layout_ && layout_->hasPriceCode ? layout_->priceCode : std::min(maxDecimals_, 7);
  // A time column that is always midnight, with one row per date, is treated as dates alone. Rows
  // at 09:30 and 09:31 give 'I'; a time off the whole minute, or the same time on two neighbouring
  // rows of one date, gives 'T'.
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
int32_t ReadMktFile(const std::string& path, bool allowBlankSeparators, TMktParseResult& out,
                    const TMktTxtLayout* layout = nullptr)
{
  size_t fileSize = 0;
  // A negative value is a result code and not a descriptor, so it is passed straight on.
  const int fd = OpenRegularFile(path, fileSize);
  if (fd < 0)
    return fd;
  // Closes the file on every way out, an exception from the parser included.
  struct TCloser {
    int fd;
    ~TCloser() { ::close(fd); }
  } closer{fd};
  size_t capacity = size_t(4) << 20;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[capacity]);
  if (!buffer)
    return mktMemAllocFailed;
  TMktTextParser parser(allowBlankSeparators, layout);
  size_t kept = 0;   // bytes of an unfinished line at the start of the buffer
  bool reserved = false;
  for (;;) {
    // A full buffer must grow before the read: asking for 0 bytes would return 0 and pass for the
    // end of the file.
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
    // Only the new bytes are searched, since the kept ones belong to a line whose line feed has
    // not come yet.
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
      // A first chunk of 4,000,000 bytes with 100,000 lines gives 40 bytes a line, so a file of
      // 20,000,000 bytes reserves room for 500,016 rows.
      const size_t perLine = std::max<size_t>(1, size_t(cut - begin) / std::max<size_t>(lines, 1));
      parser.Reserve(fileSize / perLine + 16);
      reserved = true;
    }
    if (!parser.Feed(begin, cut)) {
      kept = 0;
      break;
    }
    kept = static_cast<size_t>(filled - cut);
    // The tail can overlap the place it moves to, which memcpy does not allow.
    std::memmove(buffer.get(), cut, kept);
  }
  // The last line may lack its line feed and is fed as it stands. After a bad line kept is 0, so
  // nothing more is parsed.
  if (kept > 0)
    parser.Feed(buffer.get(), buffer.get() + kept);
  out = parser.Finish();
  return mktSuccessful;
}

}  // namespace

// Counts line feeds first so that rows are reserved once, starting at 1 for a last line without
// one. The answer of Feed needs no check, as Finish reports a bad line in its result.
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

// The blank-separator flag has no effect here, because a layout brings its own delimiter.
TMktParseResult ParseMktTextWithLayout(const char* data, size_t size, const TMktTxtLayout& layout)
{
  TMktTextParser parser(false, &layout);
  parser.Feed(data, data + size);
  return parser.Finish();
}

// Reads key=value lines into l and moves it to layout only on success, so a refused text leaves
// the caller's layout as it was. Keys may be in either case, lines without an equals sign and
// unknown keys are passed over, and a repeated key takes its last value. A bad value for any key
// but delimit and cf refuses the whole text, as does a missing date or close column.
bool ParseMktTxtLayout(const char* data, size_t size, TMktTxtLayout& layout)
{
  static const char* const kDateFormats[] = {"YYMMDD",   "CCYYMMDD",   "MMDDYY",   "MMDDCCYY",
                                             "DDMMYY",   "DDMMCCYY",   "YY/MM/DD", "CCYY/MM/DD",
                                             "MM/DD/YY", "MM/DD/CCYY", "DD/MM/YY", "DD/MM/CCYY"};
  static const char* const kTimeFormats[] = {"HHMM", "HH:MM", "HH:MM:SS", "HHMMSS"};
  static const int kPriceCodes[] = {4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -7, -8, 100, 1000};
  TMktTxtLayout l;
  auto trimmed = [](std::string_view v) {
    while (!v.empty() && (IsBlank(v.front()) || v.front() == '\r'))
      v.remove_prefix(1);
    while (!v.empty() && (IsBlank(v.back()) || v.back() == '\r'))
      v.remove_suffix(1);
    return v;
  };
  // The whole value must be a number in range: "3x" stops from_chars early and is refused, and so
  // is an empty value.
  auto number = [](std::string_view v, int low, int high, int& out) {
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high)
      return false;
    out = n;
    return true;
  };
  // Puts in the separator that the parsers expect, so MM_DD_YY matches MM/DD/YY. An empty value is
  // accepted and leaves the format empty, which makes ReadLayoutLine use ParseDate or ParseTime.
  auto listed = [](std::string value, char from, char to, const auto& list, std::string& out) {
    std::replace(value.begin(), value.end(), from, to);
    if (value.empty()) {
      out.clear();
      return true;
    }
    for (const char* f : list)
      if (value == f) {
        out = value;
        return true;
      }
    return false;
  };
  const std::string_view text(data, size);
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string_view::npos)
      nl = text.size();
    const std::string_view line = text.substr(at, nl - at);
    at = nl + 1;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    std::string key(trimmed(line.substr(0, eq)));
    for (char& c : key)
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
    const std::string_view value = trimmed(line.substr(eq + 1));
    bool ok = true;
    // Any value other than a comma or a semicolon, an empty one included, means blanks.
    if (key == "delimit")
      l.delimiter = value == "," ? ',' : value == ";" ? ';' : '_';
    else if (key == "skip")
      ok = number(value, 0, 999, l.skip);
    else if (key == "dtformat")
      ok = listed(std::string(value), '_', '/', kDateFormats, l.dateFormat);
    else if (key == "tiformat")
      ok = listed(std::string(value), '_', ':', kTimeFormats, l.timeFormat);
    else if (key == "cf") {
      int code = 4;
      // An unreadable code leaves the 4 in place. hasPriceCode is set all the same, so a cf line
      // replaces the decimals counted from the prices.
      if (number(value, -1000000, 1000000, code) &&
          std::find(std::begin(kPriceCodes), std::end(kPriceCodes), code) == std::end(kPriceCodes))
        code = 4;  // a code not in the table reads as four decimals
      l.priceCode = code;
      l.hasPriceCode = true;
    } else {
      const std::pair<const char*, int*> columns[] = {{"dt", &l.date},  {"ti", &l.time},   {"op", &l.open},
                                                      {"hi", &l.high},  {"lo", &l.low},    {"cl", &l.close},
                                                      {"vol", &l.volume}, {"oi", &l.openInt}};
      for (const auto& [name, field] : columns)
        if (key == name)
          ok = number(value, 0, 99, *field);
    }
    if (!ok)
      return false;
  }
  if (l.date == 0 || l.close == 0)
    return false;
  layout = std::move(l);
  return true;
}

void MktSetRootDirFn(TMktRootDirFn fn) { gRootDirFn.store(fn); }

// Lists the places in order of preference and returns the first that is a regular file, or an
// empty string. For folder /data/us and file ibm.txt they are /data/us/ibm.inf,
// /data/us/txtinfo.inf, /data/txtinfo.inf and then txtinfo.inf in the root folder, if there is
// one.
std::string FindMktTxtLayout(const std::string& dir, const std::string& file)
{
  std::string folder = dir;
  if (!folder.empty() && folder.back() != '/')
    folder += '/';
  std::string base = file;
  if (const size_t slash = base.rfind('/'); slash != std::string::npos)
    base.erase(0, slash + 1);
  if (const size_t dot = base.rfind('.'); dot != std::string::npos)
    base.erase(dot);
  std::vector<std::string> places;
  if (!base.empty())
    places.push_back(folder + base + ".inf");
  places.push_back(folder + "txtinfo.inf");
  // The parent folder: folder names are not resolved through links.
  if (folder.size() > 1) {
    // The search starts before the trailing slash: in "/data/us/" it finds the slash at index 5,
    // so the parent is "/data/". A relative folder of one part has no other slash and adds no
    // parent.
    const size_t up = folder.rfind('/', folder.size() - 2);
    if (up != std::string::npos)
      places.push_back(folder.substr(0, up + 1) + "txtinfo.inf");
  }
  if (const TMktRootDirFn fn = gRootDirFn.load()) {
    std::string root = fn();
    if (!root.empty()) {
      if (root.back() != '/')
        root += '/';
      places.push_back(root + "txtinfo.inf");
    }
  }
  for (const std::string& p : places) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      return p;
  }
  return {};
}

namespace {

// The layout of a "TXT" file, when a readable one is found; a layout file
// that cannot be used is logged and the columns are detected instead.
bool TxtLayoutFor(const char* dir, const char* file, TMktTxtLayout& layout)
{
  const std::string path = FindMktTxtLayout(dir, file);
  if (path.empty())
    return false;
  std::string text;
  size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0)
    return false;
  // A larger file is not read at all and is refused after the close. If the file shrinks
  // meanwhile, text is cut to the bytes that came.
  if (size <= 64 * 1024) {
    text.resize(size);
    size_t got = 0;
    while (got < size) {
      const ssize_t n = ::read(fd, text.data() + got, size - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += size_t(n);
    }
    text.resize(got);
  }
  ::close(fd);
  if (size > 64 * 1024 || !ParseMktTxtLayout(text.data(), text.size(), layout)) {
    qWarning("Layout file %s cannot be used; the columns are found from the price file", path.c_str());
    return false;
  }
  return true;
}

enum TVendorKind { vendorNone, vendorText, vendorMetaStock, vendorGenTick };

// A null or unknown code gives vendorNone, which MktFilePath turns into an empty path and
// MktFileOpen into mktInvalidParam.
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

// Finds the security in the folder's index, loads its data file and sets the read pointers. cached
// must live through the whole function, since folder refers into it.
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
  // This fills the thread's own msFile, so from here on a failure has to clear it through
  // MktFileClose.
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
  // The first record-sized block is not handed out as a bar. With a length of 28 and 100 records,
  // msNext starts at byte 28 and msEnd is byte 2828. These pointers lead into buffers held by
  // msFile, which must not change until the file is closed.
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
  // barCount is an input here and is overwritten on success with the number of bars built, so a
  // caller must set it again before using the same request for another open.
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
  // State and request are written only after the last check, so a failed open leaves both as they
  // were.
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

// Cuts text that does not fit and ends it with a zero byte: with size 8, at most 7 bytes are
// copied. size must be at least 1, as size - 1 would wrap around for 0.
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
  // A head of exactly 64 KiB may have been cut at the limit, so its unfinished last line is
  // dropped; with no line feed in it, nothing is left. A shorter head keeps its last line as it
  // is.
  if (head.size() == size_t(64 << 10)) {
    const size_t lf = head.rfind('\n');
    head.resize(lf == std::string::npos ? 0 : lf + 1);
  }
  return head;
}

}  // namespace

// QLK files are named without their extension, which is added here and stripped again by
// MktGetItemList. A null argument or an unknown vendor gives an empty path.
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
  // *file is read only after the path test, which has already ruled out a null file.
  if (path.empty() || !*file)
    return mktInvalidParam;
  try {
    switch (KindOf(vendor)) {
      case vendorMetaStock:
        return OpenMetaStock(vendor, dir, file, request);
      case vendorGenTick:
        return OpenGenTick(dir, file, request);
      // Unknown vendors gave an empty path above, so only the text vendors get here.
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    MktFileClose();
    return mktMemAllocFailed;
  }

  TMktParseResult parsed;
  // This block works on locals alone, so a failure needs no MktFileClose: the thread's state is
  // not touched until the file has been parsed.
  try {
    const bool txt = SameNoCase(vendor, "TXT");
    TMktTxtLayout layout;
    const bool byLayout = txt && TxtLayoutFor(dir, file, layout);
    const int32_t rc = ReadMktFile(path, txt, parsed, byLayout ? &layout : nullptr);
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
  // Needs no test of open, because these pointers differ only while a MetaStock file has bars
  // left. Prices are converted on demand, while the date comes from the array filled at open.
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

// May be called with nothing open, and also cleans up after a failed open. The pointers must be
// reset along with the buffers, or MktReadBar would go on reading data that has been cleared.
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

// Calls back once for each item and returns how many there were, or a result code. The same item
// is refilled for each call, so a callback must copy what it wants to keep. Running out of memory
// partway returns mktMemAllocFailed even though some callbacks have run.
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
        // The length test also drops a file named just ".csv", which would leave an empty name to
        // show.
        if (name.size() <= 4 || name.compare(name.size() - 4, 4, ".csv") != 0)
          continue;
        shown.resize(name.size() - 4);
      }
      const std::string head = FileHead(folder.PathOf(name));
      if (head.empty())
        continue;
      // One row read from the head is enough for a text file to be listed, even if a bad line
      // follows it.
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
