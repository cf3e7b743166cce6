/*
 * Finds seven kinds of reversal day by combining the shape of a bar with its place among the swing
 * pivots. Test is the shared path: it asks the kind's IsBullishDay and IsBearishDay, looks up the
 * pivots around the bar and lets Confirm keep or drop the signal. Evaluate runs it for one bar
 * with pivots asked from the chart, while Scan runs it over a range with a pivot table and
 * remembered answers. The RCD kind depends on the other six, because it needs one of them to fire
 * at the pivot before it.
 */
#include "analysis/studies/daystudies.h"

#include <algorithm>
#include <vector>

#include "analysis/studies/studyaux.h"
#include "core/data/chart.h"
#include "timing/swings/swingsmanager.h"

namespace {

struct TDayKindInfo {
  TStudyDescriptor descriptor;
  int32_t helpContext;
};

// Indexed by the kind number, so the rows must stay in the order of the dk constants.
const TDayKindInfo kDayKinds[] = {
    {{"RD", "Reversal Day"}, 4221},
    {{"KRD", "Key Reversal Day"}, 4222},
    {{"OSRD", "Outside Reversal Day"}, 4223},
    {{"OSKRD", "Outside Key Reversal Day"}, 4224},
    {{"SBRD", "Snap Back Reversal Day"}, 4225},
    {{"SD", "Signal Day"}, 4226},
    {{"RCD", "Reversal Confirmation Day"}, 4227},
};

// The pivots of one degree in date order, searched by halving.
class TPivotTable {
public:
  TPivotTable(const TChart& chart, int32_t degree)
  {
    const TSwingsManager* m = SwingsManagerOf(chart);
    if (!m)
      return;
    try {
      const int32_t first = m->FirstSwingIndex(degree), last = m->LastSwingIndex(degree);
      // A single pivot leaves the table empty; Around then gives -1 for both neighbours and Test
      // rejects the bar.
      if (last - first + 1 < 2)
        return;
      for (int32_t i = first; i <= last; ++i) {
        const TSwingPoint s = m->GetSwing(degree, i);
        if (!s.Exists())
          break;
        bars_.push_back(s.Bar->Number);
        dates_.push_back(s.Bar->Date);
        lows_.push_back(s.IsLow());
      }
    } catch (const std::exception&) {
      // Clearing this one vector is enough, because Around tests it before it touches the other
      // two.
      bars_.clear();
    }
  }

  // As TChart::PivotsAround: the last pivot dated before the bar (the first
  // pivot when none is), the one after it, and whether the first is a low.
  bool Around(TDateTime date, int32_t& prev, int32_t& next) const
  {
    prev = next = -1;
    if (bars_.empty())
      return false;
    const size_t before = CountBefore(date);
    // With pivots dated 10, 20 and 30, date 20 counts one before it, giving 10 as previous and 20
    // as next. Date 5 counts none and still gets 10 as previous, which Test then rejects. Date 40
    // gets 30 and no next.
    const size_t i = before == 0 ? 0 : before - 1;
    prev = bars_[i];
    next = i + 1 < bars_.size() ? bars_[i + 1] : -1;
    return lows_[i];
  }

private:
  // The number of pivots dated before the date. A scan asks bar after bar, so
  // the answer is mostly the last one or its neighbour.
  size_t CountBefore(TDateTime date) const
  {
    const size_t size = dates_.size();
    // k is right when entry k-1 lies before the date and entry k does not. The size test comes
    // first so neither index runs past the end.
    const auto fits = [&](size_t k) {
      return k <= size && (k == 0 || dates_[k - 1] < date) && (k == size || dates_[k] >= date);
    };
    if (fits(hint_))
      return hint_;
    if (fits(hint_ + 1))
      return ++hint_;
    if (hint_ > 0 && fits(hint_ - 1))
      return --hint_;
    // The binary search relies on the dates being in ascending order.
    hint_ = size_t(std::lower_bound(dates_.begin(), dates_.end(), date) - dates_.begin());
    return hint_;
  }

  std::vector<int32_t> bars_;
  std::vector<TDateTime> dates_;
  std::vector<bool> lows_;
  // Changed inside const lookups, so one table must not be shared between threads.
  mutable size_t hint_ = 0;
};

// A lower low than the day before, yet a close above both the day's own open and the previous
// close. With a previous low of 10 and close of 11, a day opening at 10.2, dipping to 9.8 and
// closing at 11.5 qualifies.
bool RDBullish(const TChart& c, int32_t n)
{
  return c.Low(n) < c.Low(n - 1) && c.Open(n) < c.Close(n) && c.Close(n) > c.Close(n - 1);
}

bool RDBearish(const TChart& c, int32_t n)
{
  return c.High(n) > c.High(n - 1) && c.Open(n) > c.Close(n) && c.Close(n) < c.Close(n - 1);
}

}  // namespace

// A kind above dkRCD is treated as dkRCD. The limit is repeated for each base argument because the
// base is built before kind_ has a value.
TDayStudy::TDayStudy(uint8_t kind, TQvIniFile* options)
  : TSetupStudy(options, kDayKinds[std::min<uint8_t>(kind, dkRCD)].helpContext,
                kDayKinds[std::min<uint8_t>(kind, dkRCD)].descriptor, DayStudyFormClass()),
    kind_(std::min<uint8_t>(kind, dkRCD))
{
  SetUsesSwings(true);
}

void TDayStudy::LoadOptions()
{
  // Without options the degree already set is kept, which the helper studies from CreateWithDegree
  // rely on.
  if (!Options())
    return;
  const TOptionReader r(Options());
  degree_ = r.Int(soDaySwingDegree);
}

// Builds every kind except RCD with this study's degree. Leaving RCD out keeps the question asked
// at a pivot from leading to another one at an earlier pivot. The temporaries serve only to call
// CreateWithDegree.
std::vector<std::unique_ptr<TDayStudy>> TDayStudy::ConfirmedKinds() const
{
  std::vector<std::unique_ptr<TDayStudy>> kinds;
  kinds.push_back(TRDStudy(nullptr).CreateWithDegree(degree_));
  kinds.push_back(TKRDStudy(nullptr).CreateWithDegree(degree_));
  kinds.push_back(TOSRDStudy(nullptr).CreateWithDegree(degree_));
  kinds.push_back(TOSKRDStudy(nullptr).CreateWithDegree(degree_));
  kinds.push_back(TSBRDStudy(nullptr).CreateWithDegree(degree_));
  kinds.push_back(TSDStudy(nullptr).CreateWithDegree(degree_));
  return kinds;
}

bool TDayStudy::FiresAt(const std::vector<std::unique_ptr<TDayStudy>>& kinds, const TChart& chart,
                        int32_t bar, const TPivotLookup& lookup)
{
  // Test demands this callback, but Confirm asks it for RCD alone, which is not among the kinds
  // passed in.
  const TFiredAt never = [](int32_t) { return false; };
  for (const auto& study : kinds) {
    bool buy = false, sell = false;
    if (study->Test(chart, bar, lookup, never, buy, sell))
      return true;
  }
  return false;
}

bool TDayStudy::Confirm(const TChart& chart, int32_t n, bool& buy, bool& sell, bool pivotIsLow,
                        int32_t p, const TFiredAt& firedAt) const
{
  // K 0 allows a buy and 2 a sell. For RCD a preceding low gives 0 and a high gives 2; for the
  // other kinds it is the reverse, a buy after a high and a sell after a low. At most one signal
  // survives.
  const uint8_t K = (kind_ == dkRCD) != pivotIsLow ? 2 : 0;
  buy = buy && K == 0;
  sell = sell && K == 2;
  if (kind_ != dkRCD) {
    int32_t at = 0;
    if (buy) {
      // The low must be the extreme since the pivot and recent. With p 20 and n 30 the search
      // covers the 11 bars 20 to 30, and a Window of 3 would require the lowest at bar 28 or
      // later.
      MinLow(chart, p, n - p + 1, at);
      buy = at >= n - Window() + 1;
    }
    if (sell) {
      MaxHigh(chart, p, n - p + 1, at);
      sell = at >= n - Window() + 1;
    }
  } else if (buy || sell) {
    // RCD must follow its pivot by one to four bars: for p 20, bars 21 to 24. The distance is
    // tested first because firedAt may run six studies.
    if (!(p < n && n <= p + 4) || !firedAt(p))
      buy = sell = false;
  }
  return buy || sell;
}

bool TDayStudy::Test(const TChart& chart, int32_t n, const TPivotLookup& lookup,
                     const TFiredAt& firedAt, bool& buy, bool& sell) const
{
  buy = sell = false;
  // The shape tests read the bar before n, and SBRD the one before that too, so FirstBar has to
  // leave room for them.
  if (n < FirstBar())
    return false;
  buy = IsBullishDay(chart, n);
  sell = IsBearishDay(chart, n);
  // Most of the work is saved here: pivots are looked up just for bars whose shape already fits.
  if (!buy && !sell)
    return false;
  int32_t prev = -1, next = -1;
  const bool isLow = lookup(n, prev, next);
  // A bar at or before the first pivot has no pivot before it.
  if (prev < 0 || prev >= n || (kind_ != dkRCD && next < 0)) {
    buy = sell = false;
    return false;
  }
  return Confirm(chart, n, buy, sell, isLow, prev, firedAt);
}

std::unique_ptr<TStudyResult> TDayStudy::Evaluate(TChart* chart, int32_t n)
{
  MarkOptionsChanged();
  BeginEvaluate();
  const TChart& c = *chart;
  const int32_t degree = degree_;
  const TPivotLookup lookup = [&c, degree](int32_t bar, int32_t& prev, int32_t& next) {
    // PivotsAround takes next before prev, the reverse of the lookup's own order.
    return c.PivotsAround(degree, bar, next, prev);
  };
  // Builds the helper studies anew on each call, which is acceptable here because a Test asks at
  // most once.
  const TFiredAt firedAt = [&](int32_t p) { return FiresAt(ConfirmedKinds(), c, p, lookup); };
  bool buy = false, sell = false;
  if (!Test(c, n, lookup, firedAt, buy, sell))
    return nullptr;
  SetSignals(buy, sell);
  auto result = NewResult(c);
  result->SetRefsFromClose(c, n, buy, sell);
  return result;
}

int TDayStudy::Scan(TChart* chart, int32_t first, THits& hits, int32_t last)
{
  BeginEvaluate();
  hits.Clear();
  const TChart& c = *chart;
  const TPivotTable pivots(c, degree_);
  const TPivotLookup lookup = [&c, &pivots](int32_t bar, int32_t& prev, int32_t& next) {
    return pivots.Around(c.Bar(bar).Date, prev, next);
  };
  // Per pivot bar: 0 not asked yet, 1 a confirmed kind fires there, 2 none does.
  std::vector<uint8_t> fired;
  std::vector<std::unique_ptr<TDayStudy>> kinds;
  const TFiredAt firedAt = [&](int32_t p) {
    const size_t k = size_t(std::max(p, 0));
    // The first question sizes the vector for the whole scan: with last 200 it gets 201 entries,
    // all 0.
    if (k >= fired.size())
      fired.resize(std::max(k, size_t(std::max(last, 0))) + 1, 0);
    if (fired[k] == 0) {
      // Made on first need, so a scan for a kind other than RCD never builds the helpers.
      if (kinds.empty())
        kinds = ConfirmedKinds();
      // Several bars can share a pivot, so the answer is stored and the six studies run once per
      // pivot.
      fired[k] = FiresAt(kinds, c, p, lookup) ? 1 : 2;
    }
    return fired[k] == 1;
  };
  for (int32_t n = std::max(first, FirstBar()); n <= last; ++n) {
    bool buy = false, sell = false;
    if (!Test(c, n, lookup, firedAt, buy, sell))
      continue;
    SetSignals(buy, sell);
    // 1 marks a buy and 2 a sell; Confirm has left exactly one of them set.
    AddHit(hits, n, buy ? 1 : 2);
  }
  return hits.Count();
}

// ---- fractions

bool TDayFractionStudy::LiesHigh(const TChart& c, int32_t m, float v)
{
  // Measures from the low in parts of the bar's range. If X were 0.25, a bar from 10 to 14 would
  // count 13 and above as high, and LiesLow would count 11 and below as low. A bar with no range
  // passes both tests.
  return v - c.Low(m) >= c.Range(m) * (1.0f - X);
}

bool TDayFractionStudy::LiesLow(const TChart& c, int32_t m, float v)
{
  return v - c.Low(m) <= c.Range(m) * X;
}

bool TDayFractionStudy::OpensHighClosesLow(const TChart& c, int32_t m)
{
  return LiesHigh(c, m, c.Open(m)) && LiesLow(c, m, c.Close(m));
}

bool TDayFractionStudy::OpensLowClosesHigh(const TChart& c, int32_t m)
{
  return LiesLow(c, m, c.Open(m)) && LiesHigh(c, m, c.Close(m));
}

// ---- the seven kinds

#define TESS_DAY_STUDY_BODY(Class, Base, kind)                                            \
  Class::Class(TQvIniFile* options) : Base(kind, options) {}                              \
  std::unique_ptr<TDayStudy> Class::CreateWithDegree(int32_t degree) const                \
  {                                                                                       \
    auto s = std::make_unique<Class>(nullptr);                                            \
    s->SetSwingDegree(degree);                                                            \
    return s;                                                                             \
  }

// The constant selects the table row and the branch in Confirm. SBRD and SD derive from the
// fraction base because their shapes use its open and close tests.
TESS_DAY_STUDY_BODY(TRDStudy, TDayStudy, dkRD)
TESS_DAY_STUDY_BODY(TKRDStudy, TDayStudy, dkKRD)
TESS_DAY_STUDY_BODY(TOSRDStudy, TDayStudy, dkOSRD)
TESS_DAY_STUDY_BODY(TOSKRDStudy, TDayStudy, dkOSKRD)
TESS_DAY_STUDY_BODY(TSBRDStudy, TDayFractionStudy, dkSBRD)
TESS_DAY_STUDY_BODY(TSDStudy, TDayFractionStudy, dkSD)
TESS_DAY_STUDY_BODY(TRCDStudy, TDayStudy, dkRCD)

#undef TESS_DAY_STUDY_BODY

bool TRDStudy::IsBullishDay(const TChart& c, int32_t n) const { return RDBullish(c, n); }
bool TRDStudy::IsBearishDay(const TChart& c, int32_t n) const { return RDBearish(c, n); }

bool TKRDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // Adds a higher open than the day before to the plain reversal.
  return RDBullish(c, n) && c.Open(n) > c.Open(n - 1);
}
bool TKRDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return RDBearish(c, n) && c.Open(n) < c.Open(n - 1);
}

bool TOSRDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // With the lower low from RDBullish, the higher high makes the day's range reach past the
  // previous one at both ends.
  return RDBullish(c, n) && c.High(n) > c.High(n - 1);
}
bool TOSRDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return RDBearish(c, n) && c.Low(n) < c.Low(n - 1);
}

bool TOSKRDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // Joins the extra conditions of KRD and OSRD, so a day of this shape also has both of theirs.
  return RDBullish(c, n) && c.High(n) > c.High(n - 1) && c.Open(n) > c.Open(n - 1);
}
bool TOSKRDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return RDBearish(c, n) && c.Low(n) < c.Low(n - 1) && c.Open(n) < c.Open(n - 1);
}

bool TSDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // Compares the open with the previous close, not the previous open, and does not ask where the
  // day closes relative to the day before.
  return c.Open(n) < c.Close(n - 1) && c.Low(n) < c.Low(n - 1) && OpensLowClosesHigh(c, n);
}
bool TSDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return c.Open(n) > c.Close(n - 1) && c.High(n) > c.High(n - 1) && OpensHighClosesLow(c, n);
}

bool TSBRDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // Spans two days: the first makes a new low and closes near it after opening high, the second
  // opens low and closes high.
  return c.Low(n - 1) < c.Low(n - 2) && OpensHighClosesLow(c, n - 1) && OpensLowClosesHigh(c, n);
}
bool TSBRDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return c.High(n - 1) > c.High(n - 2) && OpensLowClosesHigh(c, n - 1) && OpensHighClosesLow(c, n);
}

bool TRCDStudy::IsBullishDay(const TChart& c, int32_t n) const
{
  // The shape alone is loose, just a rising day; the strictness comes from the pivot rules in
  // Confirm.
  return c.Open(n) < c.Close(n) && c.Close(n) > c.Close(n - 1);
}
bool TRCDStudy::IsBearishDay(const TChart& c, int32_t n) const
{
  return c.Open(n) > c.Close(n) && c.Close(n) < c.Close(n - 1);
}
