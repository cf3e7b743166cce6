/*
 * Joins a chart's stored record with its list of bars and answers questions about both: prices,
 * dates, bar lookup and display texts. The factories fill in the record first and the bars after
 * it; either may be missing, and the readers then fall back on values such as an empty text or the
 * dummy bar. Bar numbers start at 1, with real bars first and future bars behind them, so BarCount
 * ends at the last real bar while TotalBarCount and Bar reach into the future ones. Provisional
 * bars come in pairs of calls: BeginProvisionalBar, then EndProvisionalBar.
 */
#include "core/data/chart.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "core/store/chartrec.h"
#include "core/text/priceformat.h"
#include "core/data/pivotsource.h"

namespace {

// Longest text, in characters, that Cut lets through; the tail of a longer one is lost.
constexpr int kTextWidth = 20;

QString Cut(const QString& text)
{
  return text.left(kTextWidth);
}

}  // namespace

QString TwoLetterMonth(int month)
{
  static const char* const kMonths[12] = {"Ja", "Fb", "Mr", "Ap", "My", "Jn",
                                          "Jl", "Ag", "Sp", "Oc", "Nv", "Dc"};
  // Months count from 1, so 3 reads index 2, "Mr". Anything outside 1 to 12 gives an empty text
  // instead of reading past the table.
  if (month < 1 || month > 12)
    return QString();
  return QString::fromLatin1(kMonths[month - 1]);
}

TChart::TChart() = default;
TChart::~TChart() = default;

// Deep copy of the record and the real bars. The new list has a default request, so StartDate of
// the copy is 0.0 whatever the source was loaded with. The copy gets a list even when the source
// has none; it is then empty.
std::unique_ptr<TChart> TChart::CreateCopy(const TChart& source)
{
  auto chart = std::make_unique<TChart>();
  chart->chartNo_ = source.chartNo_;
  if (source.record_)
    chart->record_ = std::make_unique<TChartRec>(*source.record_);
  auto bars = std::make_unique<TBarList>();
  if (const TBarList* from = source.bars_.get()) {
    bars->SetIntervalAndFormat(from->Interval(), from->PriceFormat());
    bars->SetCapacity(from->RealCount());
    for (int32_t n = 1; n <= from->RealCount(); ++n)
      bars->AddBar(from->Bar(n));
    // Only real bars were added above; this call builds the future bars and the high/low range
    // from them, so it must follow the last AddBar.
    bars->Finish();   // future bars as the source has them
  }
  chart->bars_ = std::move(bars);
  return chart;
}

// The result is never null; ok tells whether the bars loaded. If reading the record throws, the
// chart comes back with its number only, without record or bars.
std::unique_ptr<TChart> TChart::CreateFromRecord(int32_t chartNo, bool& ok, const TLoadRequest& request)
{
  auto chart = std::make_unique<TChart>();
  chart->chartNo_ = chartNo;
  ok = false;
  try {
    chart->record_ = TChartRec::CreateByKey(chartNo);
  } catch (const std::exception&) {
    return chart;
  }
  chart->bars_ = TBarList::Create(chart.get(), request, ok);
  return chart;
}

std::unique_ptr<TChart> TChart::CreateFromRecord(std::unique_ptr<TChartRec> record, bool& ok,
                                                 const TLoadRequest& request)
{
  auto chart = std::make_unique<TChart>();
  ok = false;
  if (!record)
    return chart;
  chart->chartNo_ = record->Key();
  chart->record_ = std::move(record);
  // The record must be in place by now: the list receives this chart and takes settings from its
  // vendor code while loading.
  chart->bars_ = TBarList::Create(chart.get(), request, ok);
  return chart;
}

// Works from the bars in memory, not from the data file. Without a record or bars, ok stays false
// and the copy carries only the chart number.
std::unique_ptr<TChart> TChart::CompressedCopy(char compression, bool& ok) const
{
  auto chart = std::make_unique<TChart>();
  chart->chartNo_ = chartNo_;
  ok = false;
  if (!record_ || !bars_)
    return chart;
  chart->record_ = std::make_unique<TChartRec>(*record_);
  chart->bars_ = bars_->CompressedCopy(chart.get(), compression, ok);
  return chart;
}

// Takes ownership and destroys the previous list, so references and pointers obtained from Bar or
// BarAtOrBefore are dead afterwards.
void TChart::SetBars(std::unique_ptr<TBarList> bars)
{
  bars_ = std::move(bars);
}

void TChart::SetRecord(std::unique_ptr<TChartRec> record)
{
  record_ = std::move(record);
}

bool TChart::IsIntradayRecord() const
{
  return record_ && record_->Type == QChar('I');
}

// The chart gets no record, so its name, vendor and file texts are empty and its dates take the
// non-intraday patterns.
std::unique_ptr<TChart> TChart::CreateSynthetic(TDateTime date, float open, float high, float low,
                                                float close, float volume, float openInterest)
{
  auto chart = std::make_unique<TChart>();
  chart->bars_ = TBarList::CreateSynthetic(date, open, high, low, close, volume, openInterest);
  return chart;
}

bool TChart::Reload()
{
  return bars_ && bars_->ReloadStored();
}

bool TChart::IsLive() const
{
  return false;
}

QString TChart::SymbolText() const
{
  return GetName();
}

QString TChart::IntervalText() const
{
  const char c = Interval();
  return c ? QString(QChar::fromLatin1(c)) : QString();
}

QString TChart::IntervalDescription() const
{
  const QString text = IntervalText();
  if (text == QLatin1String("I") && bars_)
    return QString::number(bars_->IntradayInterval());
  return text;
}

bool TChart::AllSessions() const
{
  return false;
}

int32_t TChart::FeedKind() const
{
  return 0;
}

// Text that reads as a whole number is refused, except -1, even if the name contains those digits.
// The name is put in upper case but the text is not, so callers must pass upper case: "abc" never
// matches.
bool TChart::MatchesText(const QString& text) const
{
  bool isNumber = false;
  const long long value = text.toLongLong(&isNumber);
  if (isNumber && value != -1)
    return false;
  return !text.isEmpty() && GetName().toUpper().contains(text);
}

// Moves the close to the tick's close and widens low and high to include it; open, volume and date
// stay as they were.
void TChart::UpdateLastBar(const TBar& tick)
{
  if (BarCount() == 0)
    return;
  TBar& last = bars_->BarRef(BarCount());
  last.Close = tick.Close;
  last.Low = std::min(last.Low, tick.Close);
  last.High = std::max(last.High, tick.Close);
}

void TChart::ExtendHistory(int32_t)
{
}

TDateTime TChart::TickDate(const TBar& tick) const
{
  return tick.Date;
}

// Clamps n to the whole list, future bars included: with 10 bars in total, 0 gives bar 1 and 12
// gives bar 10. Callers therefore need no range check, but must not take the result as proof that
// bar n exists.
const TBar& TChart::Bar(int32_t n) const
{
  if (!bars_ || bars_->Count() == 0)
    return DummyBar();
  return bars_->Bar(std::clamp(n, 1, bars_->Count()));
}

int32_t TChart::BarCount() const
{
  return bars_ ? bars_->RealCount() : 0;
}

int32_t TChart::TotalBarCount() const
{
  return bars_ ? bars_->TotalCount() : 0;
}

// Bar 1 has no predecessor and is measured from its own open. Intraday bars are measured from the
// last bar of the previous day in the list: with bars 1 to 3 on one day and 4 to 5 on the next,
// Change(5) is Close(5) - Close(3).
float TChart::Change(int32_t n) const
{
  if (n <= 1)
    return Close(1) - Open(1);
  if (Interval() != 'I')
    return Close(n) - Close(n - 1);
  // The whole part of a date is the day and the fraction the time, so floor compares days.
  const double day = std::floor(Bar(n).Date);
  for (int32_t k = n - 1; k >= 1; --k) {
    if (std::floor(Bar(k).Date) != day)
      return Close(n) - Close(k);
  }
  // No earlier day in the list: measure from the first bar's close.
  return Close(n) - Close(1);
}

float TChart::MaxHigh() const
{
  return bars_ ? bars_->MaxHigh() : 0.0f;
}

float TChart::MinLow() const
{
  return bars_ ? bars_->MinLow() : 1e8f;
}

// An inverted range leaves high at -1e8 and low at 1e8, so callers can see that nothing was found.
void TChart::HighLowBetween(int32_t first, int32_t last, float& high, float& low) const
{
  high = -1e8f;
  low = 1e8f;
  if (last < first)
    return;
  // Inside the list the bars lie side by side: one straight pass over them.
  const int32_t inFirst = std::max(first, 1);
  const int32_t inLast = std::min(last, TotalBarCount());
  if (inFirst <= inLast) {
    // Stepping by pointer relies on the list's contiguous storage; the check above keeps both ends
    // inside it.
    const TBar* b = &Bar(inFirst);
    float h = high, l = low;
    for (int32_t k = 0, n = inLast - inFirst + 1; k < n; ++k) {
      h = std::max(h, b[k].High);
      l = std::min(l, b[k].Low);
    }
    high = h;
    low = l;
  }
  // Numbers outside the list reach the clamped edge bars.
  if (first < inFirst || last > inLast) {
    // With 10 bars, a request for 12 to 15 skips the pass above and yields the high and low of bar
    // 10.
    for (int32_t k : {first, last}) {
      const TBar& b = Bar(k);
      high = std::max(high, b.High);
      low = std::min(low, b.Low);
    }
  }
}

// Binary search for the bar nearest to a date, future bars included; it needs ascending dates. An
// empty list gives 0, and dates beyond either end give the first or last bar.
int32_t TChart::BarOfDate(TDateTime date) const
{
  const int32_t n = TotalBarCount();
  if (n == 0)
    return 0;
  if (Bar(1).Date >= date)
    return 1;
  if (date >= Bar(n).Date)
    return n;

  int32_t lo = 1, up = n, mid = 1;
  // From here on bar lo lies before the date and bar up after it. Halving an int32_t span takes at
  // most 31 rounds, so the limit of 50 is not what ends the search.
  for (int i = 0; i < 50 && up - lo > 1; ++i) {
    mid = (lo + up) / 2;
    const TDateTime d = Bar(mid).Date;
    if (date < d)
      up = mid;
    else if (date == d)
      return mid;
    else
      lo = mid;
  }

  if (Interval() == 'D') {
    const double day = std::floor(date);
    if (std::floor(Bar(mid + 1).Date) == day)
      return mid + 1;
    if (std::floor(Bar(mid).Date) == day)
      return mid;
  }
  // mid is now one of the two neighbours of the date and lies below n, so mid + 1 exists. With
  // dates 10, 14 and 20, date 18 gives bar 3 (2 away against 4) and date 11 gives bar 1 (1 against
  // 3). A tie stays with mid.
  const TDateTime at = Bar(mid).Date;
  if (date > at) {
    return Bar(mid + 1).Date - date < date - at ? mid + 1 : mid;
  }
  return mid > 1 && date - Bar(mid - 1).Date < at - date ? mid - 1 : mid;
}

// Null only when there are no real bars. A date before the first bar still gives bar 1, so the
// result can be later than asked. The pointer refers into the list and lasts only until its bars
// change.
const TBar* TChart::BarAtOrBefore(TDateTime date) const
{
  const int32_t count = BarCount();
  if (count == 0)
    return nullptr;
  date = std::min(date, LastBar().Date);
  int32_t n = BarOfDate(date);
  // BarOfDate may stop at the first of two bars with equal dates; one step on lets the walk back
  // start at the second.
  if (n < count)
    ++n;
  for (int32_t k = std::min(n, TotalBarCount()); k > 1; --k) {
    if (Bar(k).Date <= date)
      return &Bar(k);
  }
  return &Bar(1);
}

// Prices and dates may come in either order. Only real bars are scanned, and the ascending dates
// allow the early stop.
bool TChart::PriceTradedBetween(float price1, TDateTime date1, float price2, TDateTime date2) const
{
  const float hiPrice = std::max(price1, price2);
  const float loPrice = std::min(price1, price2);
  const TDateTime from = std::min(date1, date2);
  const TDateTime to = std::max(date1, date2);
  const int32_t count = BarCount();
  for (int32_t k = std::max(1, BarOfDate(from)); k <= count; ++k) {
    const TBar& b = Bar(k);
    if (b.Date > to)
      break;
    // The ranges overlap, touching included: prices 10 to 12 meet a bar from 11.5 to 13.
    if (b.Low <= hiPrice && b.High >= loPrice)
      return true;
  }
  return false;
}

// The list's letter wins over the record's type. The date texts go by the record instead, through
// IsIntradayRecord.
char TChart::Interval() const
{
  if (bars_)
    return bars_->Interval();
  return record_ ? record_->Type.toLatin1() : 0;
}

int32_t TChart::PriceFormat() const
{
  return bars_ ? bars_->PriceFormat() : 0;
}

// The start date of the load request, not the date of bar 1.
TDateTime TChart::StartDate() const
{
  return bars_ ? bars_->StartDate() : 0.0;
}

int32_t TChart::PriceDenominator() const
{
  // The leading :: is needed, since the member of the same name hides the free function.
  return ::PriceDenominator(PriceFormat());
}

bool TChart::IsFineFraction() const
{
  return ::IsFineFraction(PriceFormat());
}

float TChart::TickSize() const
{
  return PriceTickSize(PriceFormat());
}

QString TChart::GetName() const
{
  return record_ ? record_->Name().left(60) : QString();
}

QString TChart::GetVendor() const
{
  return record_ ? record_->Vendor.left(16) : QString();
}

QString TChart::DataDir() const
{
  return record_ ? record_->Dir.left(254) : QString();
}

QString TChart::DataFile() const
{
  return record_ ? record_->File.left(60) : QString();
}

QString TChart::FormatPrice(bool keepBlanks, bool fractionOnly, float price) const
{
  return Cut(::FormatPrice(PriceFormat(), keepBlanks, fractionOnly, price));
}

QString TChart::OpenText(int32_t n) const
{
  // The price text alone may already fill 20 characters; with the prefix it could reach 22, hence
  // the second cut.
  return Cut(QStringLiteral("O ") + FormatPrice(false, false, Open(n)));
}

QString TChart::HighText(int32_t n) const
{
  return Cut(QStringLiteral("H ") + FormatPrice(false, false, High(n)));
}

QString TChart::LowText(int32_t n) const
{
  return Cut(QStringLiteral("L ") + FormatPrice(false, false, Low(n)));
}

QString TChart::CloseText(int32_t n) const
{
  return Cut(QStringLiteral("C ") + FormatPrice(false, false, Close(n)));
}

QString TChart::RangeText(int32_t n) const
{
  return Cut(QStringLiteral("R ") + FormatPrice(false, false, Range(n)));
}

QString TChart::ChangeText(int32_t n) const
{
  return FormatPrice(false, false, Change(n));
}

// Both results are -1 when no swings are attached. SwingAroundBar takes prev before next, the
// reverse of this parameter list.
bool TChart::PivotsAround(int32_t series, int32_t bar, int32_t& next, int32_t& prev) const
{
  next = -1;
  prev = -1;
  if (!swings_)
    return false;
  return swings_->SwingAroundBar(series, bar, prev, next);
}

QString TChart::BarDateText(int32_t n, const TFormatSettings& fs) const
{
  return DateText(Bar(n).Date, fs);
}

QString TChart::DateText(TDateTime date, const TFormatSettings& fs) const
{
  if (IsIntradayRecord()) {
    int y, m, d;
    DecodeDate(date, y, m, d);
    // Day and month are joined without a space and the time follows directly: 5 March begins
    // "5Mr".
    return Cut((QString::number(d) + TwoLetterMonth(m) + FormatDateTime(QStringLiteral("h:nn"), date, fs))
                   .trimmed());
  }
  return Cut(FormatDateTime(QStringLiteral("dmmmyy"), date, fs));
}

QString TChart::ShortDateTimeText(int32_t n, const TFormatSettings& fs) const
{
  // A copy, so the caller's settings keep their own long time format; format "c" takes its time
  // part from it.
  TFormatSettings shortTime = fs;
  shortTime.LongTimeFormat = QStringLiteral("h:nn");
  return Cut(FormatDateTime(QStringLiteral("c"), Bar(n).Date, shortTime));
}

QString TChart::LongDateText(TDateTime date, const TFormatSettings& fs) const
{
  return Cut(FormatDateTime(IsIntradayRecord() ? QStringLiteral("d-mmm-yy ddd h:mm")
                                               : QStringLiteral("ddd d-mmm-yyyy"),
                            date, fs));
}

QString TChart::BarLongDateText(int32_t n, const TFormatSettings& fs) const
{
  return LongDateText(Bar(n).Date, fs);
}

QString TChart::MediumDateText(TDateTime date, const TFormatSettings& fs) const
{
  return Cut(FormatDateTime(IsIntradayRecord() ? QStringLiteral("d-mmm-yy h:mm")
                                               : QStringLiteral("ddd d-mmm-yy"),
                            date, fs));
}

void TChart::AddLiveBar(TDateTime date, float openInterest, float volume, float close, float low,
                        float high, float open)
{
  if (bars_)
    bars_->AddLiveBar(date, openInterest, volume, close, low, high, open);
}

// Appends a copy of the last bar, dated like the first future bar, which counts as real until
// EndProvisionalBar. False means nothing was added: one is already pending or there are no real
// bars.
bool TChart::BeginProvisionalBar()
{
  if (provisionalPending_ || BarCount() == 0)
    return false;
  // Copied by value, and the slot date read beforehand, because AddLiveBar changes the storage
  // both come from.
  const TBar last = LastBar();
  const TDateTime slot = Bar(BarCount() + 1).Date;
  // The values run from open interest back to open; all are floats, so a swapped pair would still
  // compile.
  bars_->AddLiveBar(slot, last.OpenInterest, last.Volume, last.Close, last.Low, last.High, last.Open);
  provisionalPending_ = true;
  return true;
}

// Removes whatever real bar is last, so no bar may be appended and the list may not be replaced
// between the two calls. Without a pending bar it does nothing.
void TChart::EndProvisionalBar()
{
  if (!provisionalPending_)
    return;
  bars_->DropProvisionalBar();
  provisionalPending_ = false;
}

void TChart::ReplaceLastBar(const TBar& bar)
{
  if (BarCount() == 0)
    return;
  TBar& last = bars_->BarRef(BarCount());
  last.Assign(bar);
  // The number must match the position in the list, whatever number the given bar carried.
  last.Number = BarCount();
}
