/*
 * Loads a chart's bars and keeps projected future bars behind them. Real bars fill the front of
 * bars_ up to realCount_, and what follows is future, so code that changes the real bars must drop
 * or take over the future ones. Create runs Load, which reads the file, optionally combines it
 * with a second series, compresses days to weeks or months, and ends in Finish, which rebuilds the
 * future bars and the price range. Intraday future dates come from template_, built from the times
 * of the real bars. Live bars later take over future slots one by one.
 */
#include "core/data/barlist.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "core/data/chart.h"
#include "core/data/futurebars.h"
#include "core/files/directories.h"
#include "core/time/holidays.h"
#include "core/log/log.h"
#include "core/data/pricefile.h"

namespace {

constexpr double kOneMinute = 1.0 / kMinutesPerDay;

bool SameCalendarDay(TDateTime a, TDateTime b)
{
  return std::floor(a) == std::floor(b);
}

// A short series gets no more future bars than it has real ones: 10 real bars give at most 10.
int32_t FutureCountFor(int32_t realBars)
{
  return std::min(realBars, kMaxFutureBars);
}

}  // namespace

// Each price is scaled first, then the two are joined and the result scaled by fOuter. With '-',
// own 10 times 2 and other 5 times 1 give 15, and fOuter 3 makes it 45. An unknown operator yields
// the scaled own price alone.
float SpreadPrice(char op, double fOther, double fOwn, double fOuter, float other, float own)
{
  const float a = static_cast<float>(own * fOwn);
  const float b = static_cast<float>(other * fOther);
  float r;
  switch (op) {
    case '*':
      r = a * b;
      break;
    case '+':
      r = a + b;
      break;
    case '-':
      r = a - b;
      break;
    case '/':
      r = a / b;
      break;
    default:
      r = a;
      break;
  }
  return static_cast<float>(r * fOuter);
}

std::unique_ptr<TBarList> TBarList::CreateEmpty()
{
  return std::make_unique<TBarList>();
}

// The list is returned even when loading failed, so the caller must look at ok before using the
// bars.
std::unique_ptr<TBarList> TBarList::Create(TChart* chart, const TLoadRequest& request, bool& ok)
{
  auto list = std::make_unique<TBarList>();
  list->request_ = request;
  list->genTick_ = request.genTick;
  list->chart_ = chart;
  list->isGenTick_ = chart && chart->GetVendor() == QLatin1String("GT");
  ok = list->Load(request.loadMode, request.loadCount, request.startDate);
  return list;
}

std::unique_ptr<TBarList> TBarList::CompressedCopy(TChart* chart, char compression, bool& ok) const
{
  auto list = std::make_unique<TBarList>();
  list->request_ = request_;
  list->request_.compression = compression;
  list->genTick_ = genTick_;
  list->chart_ = chart;
  list->isGenTick_ = isGenTick_;
  list->priceFormat_ = priceFormat_;
  list->interval_ = interval_;
  list->loadResult_ = loadResult_;
  ok = false;
  // Compression cannot be undone, so a list that was loaded compressed is no source for another
  // period; ok stays false on this path.
  if (realCount_ < 1 || request_.compression != 0)
    return list;   // nothing read, or not the uncompressed data
  // Future bars are left behind because their dates follow the old interval; Finish projects new
  // ones for the copy.
  list->bars_.assign(bars_.begin(), bars_.begin() + realCount_);
  list->realCount_ = realCount_;
  try {
    if (list->interval_ == 'D' && compression == 'W')
      list->CompressToWeekly();
    else if (list->interval_ == 'D' && compression == 'M')
      list->CompressToMonthly();
    list->Finish();
  } catch (const std::exception&) {
    return list;
  }
  ok = true;
  return list;
}

// The interval letter stays unset here, so NextBarDate returns its argument and the future bars
// carry the same date as the two real ones.
std::unique_ptr<TBarList> TBarList::CreateSynthetic(TDateTime date, float open, float high, float low,
                                                    float close, float volume, float openInterest)
{
  auto list = std::make_unique<TBarList>();
  list->SetCapacity(2);
  TBar bar;
  bar.Date = date;
  bar.Open = open;
  bar.High = high;
  bar.Low = low;
  bar.Close = close;
  bar.Volume = volume;
  bar.OpenInterest = openInterest;
  for (int32_t n = 1; n <= 2; ++n) {
    bar.Number = n;
    list->AddBar(bar);
  }
  list->Finish();
  list->genTick_ = TGenTickSettings();
  list->request_.genTick = TGenTickSettings();
  return list;
}

void TBarList::SetIntervalAndFormat(char interval, int32_t format)
{
  interval_ = interval;
  priceFormat_ = format;
}

void TBarList::SetCapacity(int32_t n)
{
  // Room for the future bars is reserved along with the real ones, so Finish need not move the
  // whole vector to append them.
  if (n > 0)
    bars_.reserve(static_cast<size_t>(n) + static_cast<size_t>(FutureCountFor(n)));
}

size_t TBarList::MemoryBytes() const
{
  size_t bytes = bars_.capacity() * sizeof(TBar);
  if (template_)
    bytes += sizeof(TVirBarTemplate) + static_cast<size_t>(template_->Count()) * sizeof(THistoBin);
  return bytes;
}

void TBarList::AddBar(const TBar& bar)
{
  // A real bar must directly follow the last real one, so the projected bars go before the append.
  if (Count() > realCount_)
    RemoveFutureBars();
  bars_.push_back(bar);
  ++realCount_;
}

void TBarList::ClearBars()
{
  bars_.clear();
  realCount_ = 0;
}

const TBar& TBarList::Bar(int32_t n) const
{
  if (n >= 1 && n <= Count())
    return bars_[static_cast<size_t>(n - 1)];
  if (realCount_ > 0)
    LogError("Invalid bar request");
  return DummyBar();
}

// Unlike Bar, this does not check n: the caller must pass 1 to Count().
TBar& TBarList::BarRef(int32_t n)
{
  return bars_[static_cast<size_t>(n - 1)];
}

// The steps depend on their order: the spread matches the bars as read, compression works on the
// combined series, and Finish needs the final interval and real count. On false the list may hold
// partial data; Reload puts the former bars back in that case.
bool TBarList::Load(int32_t mode, int32_t count, TDateTime startDate)
{
  if (!chart_)
    return false;
  const QString vendor = chart_->GetVendor();
  loadResult_ = ReadDataFile(*this, chart_->DataDir(), chart_->DataFile(), count, startDate, mode, vendor);
  if (loadResult_ < 1)
    return false;
  // Set before Finish, because BuildTemplate reads this flag to decide when to stop adding slots.
  isGenTick_ = vendor == QLatin1String("GT");

  if (request_.isSpread) {
    TBarList second;
    const int32_t read = ReadDataFile(second, DataFolderPath(request_.spreadDir), request_.spreadFile,
                                      count, startDate, mode, request_.spreadVendor);
    // A spread without its second series, or without a date common to both, is
    // no chart at all.
    if (read < 1 || !CombineSpread(second)) {
      loadResult_ = read < 1 ? read : 0;
      ClearBars();
      return false;
    }
  }
  // From here on the stored start is the first bar actually held, before compression, and
  // ReloadStored passes that date on to the next read.
  request_.startDate = bars_.front().Date;

  try {
    if (interval_ == 'D' && request_.compression == 'W')
      CompressToWeekly();
    else if (interval_ == 'D' && request_.compression == 'M')
      CompressToMonthly();
    Finish();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The optional accept callback runs after a successful load, with the new bars already in place,
// so it can inspect them; its refusal restores the old state just as a failed load does.
bool TBarList::Reload(int32_t mode, int32_t count, TDateTime startDate,
                      const std::function<bool()>& accept)
{
  if (!chart_)
    return false;
  // The bars stay aside until the new ones are in: a failed read (a file locked,
  // cut short or gone) leaves the list as it was.
  std::vector<TBar> keptBars = std::move(bars_);
  std::unique_ptr<TVirBarTemplate> keptTemplate = std::move(template_);
  const int32_t keptReal = realCount_, keptFormat = priceFormat_;
  const float keptHigh = maxHigh_, keptLow = minLow_;
  const char keptInterval = interval_;
  const bool keptGenTick = isGenTick_;
  const TDateTime keptStart = request_.startDate;
  // A moved-from vector has no guaranteed content, so it is emptied explicitly, and the real count
  // goes to 0 with it.
  ClearBars();
  if (Load(mode, count, startDate) && (!accept || accept()))
    return true;
  bars_ = std::move(keptBars);
  template_ = std::move(keptTemplate);
  realCount_ = keptReal;
  priceFormat_ = keptFormat;
  maxHigh_ = keptHigh;
  minLow_ = keptLow;
  interval_ = keptInterval;
  isGenTick_ = keptGenTick;
  request_.startDate = keptStart;
  return false;
}

bool TBarList::ReloadStored()
{
  return Reload(request_.loadMode, request_.loadCount, request_.startDate);
}

bool TBarList::ReloadStoredIf(const std::function<bool()>& accept)
{
  return Reload(request_.loadMode, request_.loadCount, request_.startDate, accept);
}

bool TBarList::ReloadCount(int32_t n)
{
  return Reload(0, n, request_.startDate);
}

// Reads with the largest possible count and then keeps the first n bars. The cut comes after
// compression, so on a weekly list n counts weeks.
bool TBarList::ReloadCutoff(int32_t n)
{
  if (!chart_ || n < 1)
    return false;
  if (!Reload(2, std::numeric_limits<int32_t>::max(), request_.startDate))
    return false;
  if (realCount_ <= n)
    return true;
  // Future bars go first, while realCount_ still marks where they begin; after the cut, Finish
  // projects from bar n instead of the former last bar.
  RemoveFutureBars();
  bars_.resize(size_t(n));
  realCount_ = n;
  Finish();
  return true;
}

// Brings everything derived from the real bars up to date. It can be called repeatedly, because
// the old future bars and template are dropped before new ones are built.
void TBarList::Finish()
{
  RemoveFutureBars();
  AddFutureBars();
  ComputeRange();
}

// Replaces this list's bars by the combination with other, which loses its future bars on the way.
// False means that no date was common to both, and the list is then empty.
bool TBarList::CombineSpread(TBarList& other)
{
  const char op = request_.spreadOp;
  if (op == '*' || op == '/')
    priceFormat_ = 3;
  RemoveFutureBars();
  other.RemoveFutureBars();

  // Both series ascend: walk them together and keep the dates found in both.
  const double f1 = request_.spreadFactor1;
  const double f2 = request_.spreadFactor2;
  const double f3 = request_.spreadFactor3;
  const size_t ownN = bars_.size();
  const size_t otherN = other.bars_.size();
  size_t i = 0, j = 0, k = 0;
  while (i < ownN && j < otherN) {
    const TBar& a = bars_[i];
    const TBar& b = other.bars_[j];
    // The series with the earlier date advances alone. Dates 1, 2, 4 against 2, 3, 4 leave bars
    // for 2 and 4. The comparison is exact, time of day included.
    if (a.Date < b.Date) {
      ++i;
      continue;
    }
    if (b.Date < a.Date) {
      ++j;
      continue;
    }
    TBar out;
    out.Date = a.Date;
    out.Open = SpreadPrice(op, f3, f2, f1, b.Open, a.Open);
    out.Close = SpreadPrice(op, f3, f2, f1, b.Close, a.Close);
    const float h = SpreadPrice(op, f3, f2, f1, b.High, a.High);
    const float l = SpreadPrice(op, f3, f2, f1, b.Low, a.Low);
    // Subtracting or dividing can turn the combined high into the lower value: highs 10 and 8 with
    // lows 9 and 5 give 2 and 4 for '-'. Taking the extremes of all four prices keeps High at or
    // above Low and encloses open and close.
    out.High = std::max({l, h, out.Close, out.Open});
    out.Low = std::min({l, h, out.Close, out.Open});
    out.Number = static_cast<int32_t>(k + 1);
    out.Volume = 0.0f;
    out.OpenInterest = 0.0f;
    // Writing in place is possible because k does not pass i: a result lands on a bar that has
    // already been read.
    bars_[k++] = out;
    ++i;
    ++j;
  }
  bars_.resize(k);
  realCount_ = static_cast<int32_t>(k);
  return k > 0;
}

namespace {

// Joins bars into the current period bar while joins(period, bar) holds.
template <typename TJoins>
void CompressInPlace(std::vector<TBar>& bars, TJoins joins)
{
  if (bars.empty())
    return;
  // w is the period bar being filled and stays behind i, so the result overwrites bars already
  // consumed. The period keeps the Open of its first bar.
  size_t w = 0;
  bars[0].Number = 1;
  for (size_t i = 1; i < bars.size(); ++i) {
    const TBar b = bars[i];
    TBar& period = bars[w];
    if (joins(period, b)) {
      // The period takes the date of its latest bar, so the next joins test compares with that bar
      // and not with the first of the period.
      period.Date = b.Date;
      period.Close = b.Close;
      period.High = std::max(period.High, b.High);
      period.Low = std::min(period.Low, b.Low);
      period.Volume += b.Volume;
    } else {
      ++w;
      bars[w] = b;
      bars[w].Number = static_cast<int32_t>(w + 1);
    }
  }
  bars.resize(w + 1);
}

}  // namespace

void TBarList::CompressToWeekly()
{
  RemoveFutureBars();
  // A later weekday joins, unless a week or more lies between the two days.
  CompressInPlace(bars_, [](const TBar& week, const TBar& b) {
    // Monday to Friday have rising day numbers and join; the following Monday is lower and starts
    // a new bar. After a Monday, a Friday 11 days later has a higher number too, and the day
    // distance keeps it apart.
    return b.DayOfWeek() > week.DayOfWeek() && std::floor(b.Date) - std::floor(week.Date) < 7.0;
  });
  realCount_ = Count();
  interval_ = 'W';
}

void TBarList::CompressToMonthly()
{
  RemoveFutureBars();
  CompressInPlace(bars_, [](const TBar& month, const TBar& b) {
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(month.Date, y1, m1, d1);
    DecodeDate(b.Date, y2, m2, d2);
    // The year is compared as well, so that the same month of two years stays apart when no bar
    // lies between.
    return m1 == m2 && y1 == y2;
  });
  realCount_ = Count();
  interval_ = 'M';
}

void TBarList::ComputeRange()
{
  if (bars_.empty()) {
    // An empty list gets a low above its high, a range that no bar could produce.
    maxHigh_ = 0.0f;
    minLow_ = 1e8f;
    return;
  }
  float hi = bars_.front().High;
  float lo = bars_.front().Low;
  for (const TBar& b : bars_) {
    hi = std::max(hi, b.High);
    lo = std::min(lo, b.Low);
  }
  maxHigh_ = hi;
  minLow_ = lo;
}

// The template goes too, since its slot index belongs to the dropped bars. Call this before
// changing realCount_, which marks where the future bars begin.
void TBarList::RemoveFutureBars()
{
  template_.reset();
  if (Count() > realCount_)
    bars_.resize(static_cast<size_t>(realCount_));
}

void TBarList::AddFutureBars()
{
  const int32_t n = realCount_;
  if (n == 0)
    return;
  if (interval_ == 'I') {
    template_ = BuildTemplate();
    // The template is positioned after the time of the last real bar before the first future date
    // is asked for.
    template_->SetSlotIndex(template_->SlotAfter(TimeOf(bars_[static_cast<size_t>(n - 1)].Date)));
  }
  AppendFutureBars(FutureCountFor(n));
}

void TBarList::AppendFutureBars(int32_t n)
{
  bars_.reserve(bars_.size() + static_cast<size_t>(n));
  // Each future bar is derived from the one before it, so the dates advance step by step and the
  // last real close is carried through to the end.
  for (int32_t i = 0; i < n; ++i) {
    const TBar next = NewFutureBar(bars_.back());
    bars_.push_back(next);
  }
}

TBar TBarList::NewFutureBar(const TBar& prev)
{
  TBar bar;
  bar.Number = prev.Number + 1;
  bar.Date = NextBarDate(prev.Date);
  bar.Open = bar.High = bar.Low = bar.Close = prev.Close;
  bar.Volume = 0.0f;
  bar.OpenInterest = 0.0f;
  return bar;
}

// Gives the date of the bar after one dated date. For intraday bars the result also depends on the
// template's position, so calls must follow the order of the bars.
TDateTime TBarList::NextBarDate(TDateTime date)
{
  switch (interval_) {
    case 'D':
      return NextTradingDay(date) + TimeOf(date);
    case 'W': {
      // A week later is moved on to Friday if it falls on Sunday to Thursday; a Friday or Saturday
      // date stays.
      TDateTime t = date + 7.0;
      while (DayOfTheWeek(t) <= 5)   // Sunday to Thursday
        t += 1.0;
      return t;
    }
    case 'M': {
      int y, m, d;
      DecodeDate(date, y, m, d);
      // December wraps to January of the next year; the day is then set to the month's last
      // trading day, whatever day the previous bar had.
      if (++m > 12) {
        m = 1;
        ++y;
      }
      return EncodeDate(y, m, LastTradingDayOfMonth(m, y));
    }
    case 'A': {
      int y, m, d;
      DecodeDate(date, y, m, d);
      ++y;
      if (!IsValidDate(y, m, d))   // 29 February: the last day of February
        d = DaysInMonth(y, m);
      return EncodeDate(y, m, d);
    }
    case 'I':
      return NextIntradayTime(date);
    default:
      return date;
  }
}

TDateTime TBarList::NextIntradayTime(TDateTime date)
{
  return template_ ? template_->NextTime(date) : date;
}

// Derives the bar times of a typical day from the real bars. The most frequent opening, second and
// closing times and the most frequent gap are used, so a few shortened or irregular days do not
// shape the result. Without real bars the template is empty.
std::unique_ptr<TVirBarTemplate> TBarList::BuildTemplate() const
{
  auto tpl = std::make_unique<TVirBarTemplate>();
  const int32_t n = realCount_;
  if (n == 0)
    return tpl;
  auto date = [this](int32_t c) { return bars_[static_cast<size_t>(c - 1)].Date; };

  TBarListHisto first, second, last, gaps;
  bool newDayFound = false;
  // The loop ends at n - 1 because a day change at c also reads bar c + 1.
  for (int32_t c = 2; c <= n - 1; ++c) {
    if (!SameCalendarDay(date(c), date(c - 1))) {
      first.AddTime(date(c));
      second.AddTime(date(c + 1));
      last.AddTime(date(c - 1));
      newDayFound = true;
    } else {
      // Only gaps of a whole minute or more count: bars stamped with the same
      // minute would stall the stepping below.
      const double gap = date(c) - date(c - 1);
      if (gap >= kOneMinute * 0.999 && gap < 1.0)
        gaps.AddTime(gap);
    }
  }
  // Without a day change inside the loop, the first, second and last bars supply the times; min
  // keeps the second index valid for a single bar.
  if (!newDayFound) {
    first.AddTime(date(1));
    second.AddTime(date(std::min(2, n)));
    last.AddTime(date(n));
  }

  // Without a usable gap the step is a whole day, which leaves no room for slots between the
  // second and last times. The lower limit of 1 guarantees that the stepping advances.
  const int32_t gapMin = gaps.IsEmpty() ? 1440 : std::max(1, MinuteKeyOf(gaps.MostFrequent().Time));
  const int32_t lastMin = MinuteKeyOf(last.MostFrequent().Time);
  tpl->AddSlot(first.MostFrequent().Time);
  tpl->AddSlot(second.MostFrequent().Time);

  // Stepping in whole minutes: at most one slot per minute of the day.
  const int32_t fromMin = MinuteKeyOf(tpl->SlotTime(tpl->Count() > 1 ? 1 : 0));
  // With 9:30, 9:35, a 5-minute gap and a last time of 16:00, this adds 9:40 to 15:55; the closing
  // time follows after the loop.
  for (int32_t t = fromMin + gapMin; t < lastMin; t += gapMin) {
    tpl->AddSlot(t / kMinutesPerDay);
    if (isGenTick_) {
      // With a fixed number of bars per day, stopping one short leaves room for the closing slot:
      // for 10 bars the loop ends at 9. Otherwise a slot too close to the close is left out: with
      // a 7-minute gap and a close at 16:00, after 15:50 the next would be 15:57, 3 minutes before
      // it.
      if (genTick_.isBarsPerDay ? tpl->Count() + 1 == genTick_.bars : lastMin - (t + gapMin) < gapMin)
        break;
    }
  }
  tpl->AddSlot(lastMin / kMinutesPerDay);
  return tpl;
}

int32_t TBarList::IntradayInterval() const
{
  // Over the real bars: the future bars only repeat the template.
  const int32_t count = realCount_;
  if (interval_ != 'I' || count <= 2)
    return 360;
  // The starting value is also an upper limit: a gap longer than 360 minutes does not raise the
  // result.
  int32_t best = 360;
  for (int32_t a = 2; a <= count; ++a) {
    const TBar& p = bars_[static_cast<size_t>(a - 2)];
    const TBar& q = bars_[static_cast<size_t>(a - 1)];
    if (p.Day() != q.Day())
      continue;
    const int32_t diff = MinuteKeyOf(q.Date) - MinuteKeyOf(p.Date);
    // The smallest positive gap wins, so gaps of 5, 10 and 5 minutes give 5, and bars within the
    // same minute are passed over.
    if (diff > 0 && diff < best)
      best = diff;
  }
  return best;
}

std::pair<int32_t, int32_t> TBarList::MinuteSpan() const
{
  // The start values lie outside the minutes of a day, so the first bar replaces both; an empty
  // list returns them unchanged, with the low end above the high end.
  int32_t lo = 10000, hi = -10;
  for (const TBar& b : bars_) {
    const int32_t m = MinuteKeyOf(b.Date);
    lo = std::min(lo, m);
    hi = std::max(hi, m);
  }
  return {lo, hi};
}

// Adds a real bar at the end, normally by overwriting the first future bar, so the other projected
// bars need not be rebuilt when the new date matches the projection.
void TBarList::AddLiveBar(TDateTime date, float openInterest, float volume, float close, float low,
                          float high, float open)
{
  TBar live;
  live.Date = date;
  live.Open = open;
  live.High = high;
  live.Low = low;
  live.Close = close;
  live.Volume = volume;
  live.OpenInterest = openInterest;

  if (Count() <= realCount_) {
    // No future bar to take over: the bar is appended and the future bars built.
    live.Number = realCount_ + 1;
    AddBar(live);
    Finish();
    return;
  }

  TBar& slot = bars_[static_cast<size_t>(realCount_)];
  // The projected date is saved before the slot is overwritten, because it is compared with the
  // live date below.
  const TDateTime projected = slot.Date;
  live.Number = slot.Number;
  slot = live;
  ++realCount_;
  // Within a minute of the projection the remaining future dates still fit, so one new bar at the
  // end replaces the one taken over. With 10:05 projected, a bar at 10:05:20 goes this way and one
  // at 10:20 rebuilds the whole projection.
  if (std::fabs(date - projected) < kOneMinute) {
    const TBar next = NewFutureBar(bars_.back());
    bars_.push_back(next);
  } else {
    RemoveFutureBars();
    AddFutureBars();
  }
  ComputeRange();
}

// Takes back the last real bar by moving the boundary: its slot stays in the vector and becomes
// the first future one, ready for the next AddLiveBar.
void TBarList::DropProvisionalBar()
{
  if (realCount_ == 0)
    return;
  --realCount_;
  // Removing the last future bar offsets the slot just gained, so the number of future bars stays
  // the same. Adding Count() - 1 before the remainder steps back without going negative: with 79
  // slots, index 0 becomes 78.
  if (Count() > realCount_ + 1) {
    bars_.pop_back();
    // The template steps back with the bar it dated.
    if (template_ && template_->Count() > 0)
      template_->SetSlotIndex((template_->SlotIndex() + template_->Count() - 1) % template_->Count());
  }
  ComputeRange();
}
