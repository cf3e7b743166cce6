/*
 * Turns the text of a tick file into price bars in two passes. The first pass reads lines into a
 * list of ticks, taking a session line or a header only before the first tick. The second assigns
 * each tick to a day or evening session by its time of day and feeds the wanted ones to a session
 * builder, which appends bars to the result. The builder relies on ticks arriving in time order
 * and on a closing call after the last one. A separate check reads only far enough to tell whether
 * the text looks like such a file.
 */
#include "platform/mktreader/gentick.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/mktreader.h"
#include "platform/mktreader/mktfields.h"

using namespace mktfields;

namespace {

constexpr int64_t kDay = 86400;

struct TTick {
  int64_t at;      // seconds from 1970-01-01
  float price;
  float volume;
};

// A view into the caller's text, not a copy, so it is valid only as long as that text is.
struct TLine {
  const char* b;
  const char* e;
};

// The next non-empty trimmed line of [p, end); false at the end.
bool NextLine(const char*& p, const char* end, TLine& line, size_t& lineNo)
{
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
    const char* le = nl ? static_cast<const char*>(nl) : end;
    const char* b = p;
    const char* e = le;
    p = nl ? le + 1 : end;
    // Blank lines are counted too, so the number matches the line's place in the file.
    ++lineNo;
    while (e > b && (e[-1] == '\r' || IsBlank(e[-1])))
      --e;
    while (b < e && IsBlank(*b))
      ++b;
    if (b < e) {
      line = {b, e};
      return true;
    }
  }
  return false;
}

// Comma-separated fields of a line, trimmed; at most max of them (more: -1).
int SplitCommas(const TLine& line, TLine* fields, int max)
{
  int n = 0;
  const char* fb = line.b;
  for (const char* p = line.b;; ++p) {
    if (p == line.e || *p == ',') {
      if (n == max)
        return -1;
      const char* s = fb;
      const char* te = p;
      while (s < te && IsBlank(*s))
        ++s;
      while (te > s && IsBlank(te[-1]))
        --te;
      fields[n++] = {s, te};
      if (p == line.e)
        return n;
      fb = p + 1;
    }
  }
}

// Tries the quick scan first and falls back to the slow parser when the scan fails or leaves
// characters unread.
bool ReadFloat(const TLine& f, float& v, int& decimals)
{
  const char* p = f.b;
  if (ScanDecimal(p, f.e, v, decimals) && p == f.e)
    return true;
  if (!ParseFloatSlow(f.b, f.e, v))
    return false;
  decimals = Decimals(f.b, f.e);
  return true;
}

bool ParseTick(const TLine& line, TTick& tick, int& decimals)
{
  TLine f[4];
  const int n = SplitCommas(line, f, 4);
  // Five or more fields make SplitCommas return -1, so they are refused here together with too
  // few.
  if (n < 3)
    return false;
  int64_t days = 0;
  int seconds = 0;
  int volumeDecimals = 0;
  tick.volume = 0.0f;
  if (!ParseDate(f[0].b, f[0].e, days) || !ParseTime(f[1].b, f[1].e, seconds) ||
      !ReadFloat(f[2], tick.price, decimals) ||
      (n == 4 && f[3].b != f[3].e && !ReadFloat(f[3], tick.volume, volumeDecimals)))
    return false;
  tick.at = days * kDay + seconds;
  return true;
}

// The word must be given in lower case, since only the line's letters are folded.
bool StartsWithNoCase(const TLine& line, const char* word)
{
  const size_t n = std::strlen(word);
  if (static_cast<size_t>(line.e - line.b) < n)
    return false;
  for (size_t i = 0; i < n; ++i) {
    char c = line.b[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i])
      return false;
  }
  return true;
}

// "session,hh:mm,hh:mm": false when the line is no such line; ok false when it
// is one that does not read (or ends before it starts).
bool ParseSessionLine(const TLine& line, int& start, int& end, bool& ok)
{
  TLine f[3];
  if (!StartsWithNoCase(line, "session") || SplitCommas(line, f, 3) < 1 ||
      f[0].e - f[0].b != 7)
    return false;
  ok = SplitCommas(line, f, 3) == 3 && ParseTime(f[1].b, f[1].e, start) &&
       ParseTime(f[2].b, f[2].e, end) && start < end;
  return true;
}

// One session's bars: slots of its length, built from its ticks.
class TSessionBars {
public:
  TSessionBars(const TGenTickParams& params, std::vector<TMktBarRecord>& out)
      : params_(params), out_(out)
  {
  }

  // Starts a session at the given time (seconds) and of the given length.
  void Begin(int64_t start, int64_t length)
  {
    // The previous session's last bar must be joined before firstBar_ and slot_ are reset for the
    // new session.
    Finish();
    start_ = start;
    length_ = length;
    if (params_.isBarsPerDay) {
      // A session of 23400 seconds at 13 bars has slots of 1800 seconds. By minutes, 60 per bar
      // gives 6.5, rounded up to 7 slots, the last one cut short at the session's end.
      slotLength_ = static_cast<double>(length) / params_.bars;
      slots_ = params_.bars;
    } else {
      slotLength_ = 60.0 * params_.bars;
      slots_ = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(length / slotLength_)));
    }
    firstBar_ = out_.size();
    slot_ = -1;
  }

  void Add(const TTick& t)
  {
    const int64_t offset = t.at - start_;
    // A session can have length 0 when all ticks share one time of day; slot 0 then takes them
    // without a division by zero.
    int64_t k = slotLength_ > 0 ? static_cast<int64_t>(std::floor(offset / slotLength_)) : 0;
    // A tick exactly at the session's end would fall one slot too far: 23400 / 1800 is 13, and it
    // is put into slot 12.
    k = std::clamp<int64_t>(k, 0, slots_ - 1);
    // A bar is made only when a tick lands in a new slot, so slots without ticks leave no bar.
    if (k != slot_) {
      slot_ = k;
      slotStart_ = static_cast<double>(k) * slotLength_;
      const double slotEnd = std::min(static_cast<double>(k + 1) * slotLength_,
                                      static_cast<double>(length_));
      TMktBarRecord bar{};
      // Bars are dated by the end of their slot; 25569 is the number of days from 1899-12-30 to
      // 1970-01-01.
      bar.date = static_cast<double>(start_ + 25569 * kDay) / kDay + slotEnd / kDay;
      bar.open = bar.high = bar.low = bar.close = t.price;
      out_.push_back(bar);
    }
    TMktBarRecord& bar = out_.back();
    bar.high = std::max(bar.high, t.price);
    bar.low = std::min(bar.low, t.price);
    bar.close = t.price;
    bar.volume += t.volume;
    lastOffset_ = offset;
  }

  // Joins a short last bar into the one before it.
  void Finish()
  {
    // Two bars of this session are needed, so a bar is never joined into the session before.
    if (slot_ < 0 || params_.extendPct <= 0 || out_.size() < firstBar_ + 2)
      return;
    const double slotEnd = std::min(slotStart_ + slotLength_, static_cast<double>(length_));
    // The span runs to the last tick, not to the slot's end. With 1800-second slots and 25
    // percent, a last bar whose final tick comes less than 450 seconds into its slot is joined.
    const double span = std::min(slotEnd, static_cast<double>(lastOffset_)) - slotStart_;
    if (span * 100.0 < params_.extendPct * slotLength_) {
      const TMktBarRecord last = out_.back();
      out_.pop_back();
      TMktBarRecord& prev = out_.back();
      prev.high = std::max(prev.high, last.high);
      prev.low = std::min(prev.low, last.low);
      prev.close = last.close;
      prev.volume += last.volume;
      // The joined bar takes the later end time, as it now covers both slots.
      prev.date = last.date;
    }
    slot_ = -1;
  }

private:
  const TGenTickParams& params_;
  std::vector<TMktBarRecord>& out_;
  int64_t start_ = 0;
  int64_t length_ = 0;
  double slotLength_ = 0.0;
  int64_t slots_ = 1;
  size_t firstBar_ = 0;
  // -1 while the session has no open bar.
  int64_t slot_ = -1;
  double slotStart_ = 0.0;
  int64_t lastOffset_ = 0;
};

// Rounds down also for negative values, so a tick one second before 1970 belongs to day -1 and its
// time of day stays within 0 to 86399.
int64_t FloorDiv(int64_t a, int64_t b)
{
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

TGenTickResult BuildGenTickBars(const char* data, size_t size, const TGenTickParams& params)
{
  TGenTickResult res;
  if (params.bars < 1) {
    res.result = mktInvalidParam;
    return res;
  }
  const char* p = data;
  const char* end = data + size;
  if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
    p += 3;

  std::vector<TTick> ticks;
  ticks.reserve(size / 24 + 1);
  int sessionStart = 0, sessionEnd = 0;
  bool hasSession = false, headerSeen = false;
  int decimals = 0;
  size_t lineNo = 0;
  TLine line;
  while (NextLine(p, end, line, lineNo)) {
    TTick t;
    int d = 0;
    if (ParseTick(line, t, d)) {
      // Equal times are allowed. A step back fails the whole read without bars, whereas an
      // unreadable line further down only ends it.
      if (!ticks.empty() && t.at < ticks.back().at) {
        res.result = mktFileRead;   // back in time
        res.badLine = lineNo;
        return res;
      }
      decimals = std::max(decimals, d);
      ticks.push_back(t);
      continue;
    }
    if (ticks.empty()) {
      bool ok = false;
      if (!hasSession && ParseSessionLine(line, sessionStart, sessionEnd, ok)) {
        if (!ok) {
          res.result = mktFileRead;
          res.badLine = lineNo;
          return res;
        }
        hasSession = true;
        continue;
      }
      if (!headerSeen && !IsDigit(*line.b)) {
        headerSeen = true;
        continue;
      }
    }
    // Ticks already read are kept, so the result can be successful with badLine set.
    res.badLine = lineNo;
    break;
  }
  if (ticks.empty()) {
    res.result = res.badLine ? mktFileRead : mktRecordNotFound;
    return res;
  }
  // The session then spans all tick times, both ends included, so no tick is outside it and a
  // request for evening ticks alone finds no record.
  if (!hasSession) {
    sessionStart = std::numeric_limits<int>::max();
    sessionEnd = -1;
    for (const TTick& t : ticks) {
      const int s = static_cast<int>(t.at - FloorDiv(t.at, kDay) * kDay);
      sessionStart = std::min(sessionStart, s);
      sessionEnd = std::max(sessionEnd, s);
    }
  }

  // Sessions follow each other in time: day d's session [d + start, d + end],
  // then its evening (d + end, d + 1 + start).
  const int64_t dayLength = sessionEnd - sessionStart;
  TSessionBars session(params, res.bars);
  int64_t current = std::numeric_limits<int64_t>::min();
  for (const TTick& t : ticks) {
    const int64_t day = FloorDiv(t.at, kDay);
    const int64_t s = t.at - day * kDay;
    const bool inside = s >= sessionStart && s <= sessionEnd;
    if (inside ? !params.isDay : !params.isEvening)
      continue;
    int64_t start, length;
    if (inside) {
      start = day * kDay + sessionStart;
      length = dayLength;
    } else {
      // With a session from 09:30 to 16:00, ticks at 18:00 and at 02:00 the next morning both get
      // the start 16:00 of the first day, and so share one evening of 63000 seconds.
      start = (s > sessionEnd ? day : day - 1) * kDay + sessionEnd;
      length = kDay - dayLength;
    }
    if (start != current) {
      session.Begin(start, length);
      current = start;
    }
    session.Add(t);
  }
  // No further Begin follows, so the last session's short bar has to be joined here.
  session.Finish();
  if (res.bars.empty()) {
    res.result = mktRecordNotFound;
    return res;
  }
  res.priceFormat = std::min(decimals, 4);
  res.result = mktSuccessful;
  return res;
}

// Allows one session line and one other line before the first tick; a line starting with a digit
// that is no tick settles the answer as false at once.
bool IsGenTickText(const char* data, size_t size)
{
  const char* p = data;
  const char* end = data + size;
  if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0)
    p += 3;
  size_t lineNo = 0;
  TLine line;
  bool headerSeen = false, sessionSeen = false;
  while (NextLine(p, end, line, lineNo)) {
    TTick t;
    int d = 0;
    if (ParseTick(line, t, d))
      return true;
    int a = 0, b = 0;
    bool ok = false;
    if (!sessionSeen && ParseSessionLine(line, a, b, ok) && ok) {
      sessionSeen = true;
      continue;
    }
    if (headerSeen || IsDigit(*line.b))
      return false;
    headerSeen = true;
  }
  return false;
}
