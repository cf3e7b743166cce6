/*
 * Tests the latest swings of a chart against wave patterns and gives one result row per swing
 * series on which a chosen pattern holds. The worker opens or borrows the chart, attaches
 * automatic or stored manual swings, and passes each chosen series to ScanSeries. That collects up
 * to eight swings, newest first, and asks WavePatternHolds about each chosen pattern; day studies,
 * when chosen, must then confirm the bar. The patterns are table rows of order and ratio tests,
 * except Gartley and Butterfly, which have their own functions. The percentage limits come from
 * one range table that also supplies the settings keys and defaults.
 */
#include "formulas/scan/wavescan.h"

#include <QObject>
#include <cmath>
#include <limits>

#include "analysis/studies/daystudies.h"
#include "core/data/chart.h"
#include "core/store/chartrec.h"
#include "core/store/swingsrec.h"
#include "platform/inifile.h"
#include "timing/swings/atrswings.h"
#include "timing/swings/manualswings.h"

namespace {

constexpr int32_t kNoUpperBound = std::numeric_limits<int32_t>::max();

struct TRangeDef {
  const char* prefix;   // "W2", "GARTLEY", "Butterfly"
  char kind;            // 'P' or 'T'
  int k;
  int32_t low, high;    // high kNoUpperBound: no key
};

// The row order is fixed by the wr constants, which index the limits filled from this table; a row
// moved here changes which test it governs. The texts become part of the settings keys, so a
// changed prefix reads other keys.
const TRangeDef kRanges[kWaveRangeCount] = {
    {"W2", 'P', 1, 47, 80},         {"W2", 'T', 1, 33, 110},       {"W3", 'P', 1, 144, 288},
    {"W3", 'P', 2, 190, 310},       {"W3", 'T', 1, 67, 175},       {"W4", 'P', 1, 33, 55},
    {"W4", 'P', 2, 85, 115},        {"W4", 'T', 1, 33, 75},        {"W4", 'T', 2, 85, 115},
    {"W5", 'P', 1, 60, 133},        {"W5", 'P', 2, 33, 67},        {"W5", 'P', 3, 122, kNoUpperBound},
    {"W5", 'T', 1, 60, 167},        {"W5", 'T', 2, 33, 67},        {"W5", 'T', 3, 57, kNoUpperBound},
    {"WC", 'P', 1, 57, 143},        {"WC", 'P', 2, 122, kNoUpperBound}, {"WC", 'T', 1, 57, 167},
    {"GARTLEY", 'P', 1, 33, 67},    {"GARTLEY", 'P', 2, 33, 83},   {"GARTLEY", 'P', 3, 90, 110},
    {"GARTLEY", 'T', 3, 60, 167},   {"Butterfly", 'P', 1, 33, 83}, {"Butterfly", 'P', 2, 33, 83},
    {"Butterfly", 'P', 3, 122, 167}, {"Butterfly", 'T', 3, 57, 167},
};

// P(a) compared with P(b), written for Sw(1) a high.
struct TOrder {
  int a, b;
  bool greater;
};
// |X(a) - X(c)| within |X(f) - X(g)| times the range.
struct TRatio {
  int a, c, f, g, range;
};

// The count in swings must exceed the highest index used by the row's tests and its overlap check,
// because WavePatternHolds checks sizes only against it before indexing. A count above 8 could not
// be met, as ScanSeries reads no more than eight swings.
struct TPatternDef {
  int swings;
  std::vector<TOrder> structure;
  std::vector<TRatio> price, time;
  int overlap;   // 0 none, 4 wave 4, 5 wave 5
};

// Indexed directly by the pattern number, so the rows must stay in the order of the wp constants.
// Time ratios use the same indexes as price ratios but measure bar numbers.
const TPatternDef kPatterns[] = {
    {5, {{4, 2, true}}, {{0, 1, 1, 2, wrW2P1}}, {{0, 1, 1, 2, wrW2T1}}, 0},
    {6, {{3, 1, true}, {5, 3, false}}, {{0, 1, 2, 3, wrW3P1}, {0, 1, 1, 2, wrW3P2}},
     {{0, 1, 2, 3, wrW3T1}}, 0},
    {7, {{3, 1, false}, {4, 2, false}, {6, 4, true}}, {{0, 1, 1, 2, wrW4P1}, {0, 1, 2, 3, wrW4P2}},
     {{0, 1, 1, 2, wrW4T1}, {0, 1, 2, 3, wrW4T2}}, 4},
    {8, {{4, 2, true}, {7, 5, false}, {3, 5, false}},
     {{0, 1, 5, 4, wrW5P1}, {0, 1, 5, 2, wrW5P2}, {0, 1, 1, 2, wrW5P3}},
     {{0, 1, 5, 4, wrW5T1}, {0, 1, 5, 2, wrW5T2}, {0, 1, 1, 2, wrW5T3}}, 5},
    {6, {{3, 1, true}, {5, 3, false}}, {{0, 1, 3, 2, wrWCP1}, {0, 1, 2, 1, wrWCP2}},
     {{0, 1, 3, 2, wrWCT1}}, 0},
};

// Ratio tests in double: a bound of 2147483647 times a length does not fit 32 bits.
bool RatioHolds(const std::vector<double>& x, const TRatio& t, const TWaveRanges& r)
{
  const double span = std::fabs(x[size_t(t.a)] - x[size_t(t.c)]);
  const double base = std::fabs(x[size_t(t.f)] - x[size_t(t.g)]);
  // Both bounds are inclusive. A zero base passes only with a zero span, even when the range has
  // no upper limit.
  return span >= base * double(r.low[size_t(t.range)]) / 100.0 &&
         span <= base * double(r.high[size_t(t.range)]) / 100.0;
}

// Besides the ratios, this wants two projections to meet: the 0.618 or 0.786 retracement of the
// leg from swing 4 to 3 must fall within 90 to 110 percent of the leg from 3 to 2, laid off from
// swing 1. The latest swing itself is judged only by the ratios.
bool GartleyHolds(const TWaveSwings& s, const TWaveRanges& r)
{
  const auto& p = s.price;
  if (!RatioHolds(p, {2, 3, 4, 3, wrGP1}, r) || !RatioHolds(p, {1, 2, 3, 2, wrGP2}, r) ||
      !RatioHolds(p, {0, 1, 3, 2, wrGP3}, r) || !RatioHolds(s.bar, {0, 1, 3, 2, wrGT3}, r))
    return false;
  const double xa = std::fabs(p[3] - p[4]);
  const double ab = std::fabs(p[2] - p[3]);
  // The projection runs down from a high and up from a low. With swings 4 to 1 at 100, 200, 140
  // and 180, the zone is 114 to 126; the levels are 138.2 and 121.4, and the second one lies
  // inside.
  const double sign = s.lastButOneIsHigh ? -1.0 : 1.0;
  const double lo = std::min(p[1] + sign * 0.9 * ab, p[1] + sign * 1.1 * ab);
  const double hi = std::max(p[1] + sign * 0.9 * ab, p[1] + sign * 1.1 * ab);
  for (double f : {0.618, 0.786}) {
    const double v = p[3] + sign * f * xa;
    if (v >= lo && v <= hi)
      return true;
  }
  return false;
}

// Price and time measure the last move differently: price takes swing 0 from swing 3 against the
// leg from 4 to 3, while time takes the bars from swing 2 to swing 0 against those from 3 to 2.
// Lengths are absolute, so both directions pass through the same tests.
bool ButterflyHolds(const TWaveSwings& s, const TWaveRanges& r)
{
  const auto& p = s.price;
  return RatioHolds(p, {2, 3, 4, 3, wrBP1}, r) && RatioHolds(p, {1, 2, 3, 2, wrBP2}, r) &&
         RatioHolds(p, {0, 3, 4, 3, wrBP3}, r) && RatioHolds(s.bar, {0, 2, 3, 2, wrBT3}, r);
}

}  // namespace

// The first row gives "W2PRange1Low". The range must be below kWaveRangeCount, as the table is
// indexed unchecked.
QString WaveRangeLowKey(int range)
{
  const TRangeDef& d = kRanges[range];
  return QStringLiteral("%1%2Range%3Low").arg(QLatin1String(d.prefix)).arg(QChar(d.kind)).arg(d.k);
}

QString WaveRangeHighKey(int range)
{
  const TRangeDef& d = kRanges[range];
  // An empty key tells Read that this limit is not configurable.
  if (d.high == kNoUpperBound)
    return QString();
  return QStringLiteral("%1%2Range%3High").arg(QLatin1String(d.prefix)).arg(QChar(d.kind)).arg(d.k);
}

TWaveRanges::TWaveRanges()
{
  for (int i = 0; i < kWaveRangeCount; ++i) {
    low[size_t(i)] = kRanges[i].low;
    high[size_t(i)] = kRanges[i].high;
  }
}

void TWaveRanges::Read(const TIniFile& ini)
{
  const QString section = QStringLiteral("WaveScan");
  for (int i = 0; i < kWaveRangeCount; ++i) {
    // The fallback passed is the table's default, not the value held before the call.
    low[size_t(i)] = ini.ReadInteger(section, WaveRangeLowKey(i), kRanges[i].low);
    const QString hk = WaveRangeHighKey(i);
    high[size_t(i)] = hk.isEmpty() ? kNoUpperBound : ini.ReadInteger(section, hk, kRanges[i].high);
  }
}

bool WavePatternHolds(int pattern, const TWaveSwings& s, const TWaveRanges& r, bool price, bool time)
{
  // These two shapes ignore the price and time switches: their price and time ratios are tested in
  // any case.
  if (pattern == wpGartley || pattern == wpButterfly) {
    // Five swings, X to D, like every other pattern: a shorter series gets no mark.
    if (s.Count() < 5 || int(s.bar.size()) < 5)
      return false;
    return pattern == wpGartley ? GartleyHolds(s, r) : ButterflyHolds(s, r);
  }
  if (pattern < 0 || pattern >= int(std::size(kPatterns)))
    return false;
  const TPatternDef& d = kPatterns[pattern];
  if (s.Count() < d.swings || int(s.bar.size()) < d.swings)
    return false;
  const auto& p = s.price;
  const bool up = s.lastButOneIsHigh;
  for (const TOrder& o : d.structure) {
    // Order tests are strict in both directions, so equal prices fail. {4, 2, true} asks for P(4)
    // > P(2) when swing 1 is a high and P(4) < P(2) when it is a low.
    const bool greater = o.greater == up;   // mirrored when Sw(1) is a low
    const double a = p[size_t(o.a)], b = p[size_t(o.b)];
    if (greater ? !(a > b) : !(a < b))
      return false;
  }
  if (price)
    for (const TRatio& t : d.price)
      if (!RatioHolds(p, t, r))
        return false;
  if (time)
    for (const TRatio& t : d.time)
      if (!RatioHolds(s.bar, t, r))
        return false;
  // The overlap checks use prices and apply even when only time ratios are asked for.
  if (d.overlap == 4) {
    // Swing 0 may pass swing 3 by at most 5 percent of the leg from 4 to 3. With swing 4 at 100
    // and swing 3 at 120, the tolerance is 1 and swing 0 may fall to 119.
    const double t = 0.05 * std::fabs(p[3] - p[4]);
    return up ? p[0] >= p[3] - t : p[0] <= p[3] + t;
  }
  if (d.overlap == 5) {
    // With swing 5 at 100 and swing 4 at 80, the tolerance is 1 and swing 1 may rise to 81.
    const double t = 0.05 * std::fabs(p[4] - p[5]);
    return up ? p[1] <= p[4] + t : p[1] >= p[4] - t;
  }
  return true;
}

// The pattern choice is not tested here; a scan with no pattern chosen runs but gives no rows.
bool TWaveScanOptions::CanScan() const
{
  bool series = false;
  for (bool b : sw)
    series = series || b;
  for (bool b : ed)
    series = series || b;
  return (price || time) && series;
}

QStringList WaveDayStudyNames()
{
  QStringList names;
  for (const auto& s : {TRDStudy(nullptr).CreateWithDegree(1), TKRDStudy(nullptr).CreateWithDegree(1),
                        TOSRDStudy(nullptr).CreateWithDegree(1), TOSKRDStudy(nullptr).CreateWithDegree(1),
                        TSBRDStudy(nullptr).CreateWithDegree(1), TSDStudy(nullptr).CreateWithDegree(1),
                        TRCDStudy(nullptr).CreateWithDegree(1)})
    names << s->Name();
  return names;
}

QStringList WaveScanHeader()
{
  // The columns must match the cells ScanSeries appends: five descriptive ones, one per pattern in
  // pattern order, then the chart number and degree under the two empty titles.
  return {QStringLiteral("Chart"), QStringLiteral("Bar Pattern"), QStringLiteral("P/T"),
          QStringLiteral("Swing"), QStringLiteral("Date"),        QStringLiteral("W2"),
          QStringLiteral("W3"),    QStringLiteral("W4"),          QStringLiteral("W5"),
          QStringLiteral("WC"),    QStringLiteral("Gart"),        QStringLiteral("Btrfly"),
          QString(),               QString()};
}

namespace {

std::unique_ptr<TDayStudy> MakeDayStudy(int kind, int32_t degree)
{
  switch (kind) {
  case TDayStudy::dkRD: return TRDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkKRD: return TKRDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkOSRD: return TOSRDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkOSKRD: return TOSKRDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkSBRD: return TSBRDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkSD: return TSDStudy(nullptr).CreateWithDegree(degree);
  case TDayStudy::dkRCD: return TRCDStudy(nullptr).CreateWithDegree(degree);
  // The worker's constructor skips a kind that gives null.
  default: return nullptr;
  }
}

// Keeps its studies and automatic swings from one chart to the next, so each Scan has to attach
// them to its chart and release them again. Degree 0 of the studies array stays empty, which lets
// a degree serve as the index.
class TWaveScanWorker : public TScanWorker {
public:
  explicit TWaveScanWorker(const TWaveScanOptions& o) : o_(o), atr_(nullptr, nullptr)
  {
    for (int kind : o_.dayStudies)
      for (int32_t degree = 1; degree <= 4; ++degree)
        if (auto s = MakeDayStudy(kind, degree))
          studies_[size_t(degree)].push_back(std::move(s));
  }

  void Scan(TScanItem& item, TScanOutcome& out) override
  {
    // Owns a chart opened here and keeps it alive until Scan returns; a chart that came with the
    // item stays the item's.
    std::unique_ptr<TChart> owned;
    TChart* chart = item.chart.get();
    if (!chart) {
      TLoadRequest request;
      request.loadMode = 1;
      request.loadCount = 15700;
      request.compression = item.compression;
      bool ok = false;
      owned = OpenItemChart(item, request, ok);
      if (!ok) {
        out.errors << QStringLiteral("Unable to open chart #%1").arg(item.chartNo);
        return;
      }
      chart = owned.get();
    }
    const int32_t last = chart->BarCount();
    if (last < 1)
      return;
    const int32_t k = std::max(0, o_.barsBack);
    // Trimming needs at least two bars up to the scan bar. With 500 bars and 10 back, bar 490's
    // date is the first limit; with 11 bars and 10 back, the swings stay untrimmed.
    const bool trim = k > 0 && last - k >= 2;
    if (o_.sw[0] || o_.sw[1] || o_.sw[2] || o_.sw[3]) {
      atr_.AttachChart(chart);
      if (trim)
        atr_.TrimToDates(chart->Bar(last - k).Date, chart->LastSlotDate());
      for (int32_t n = 1; n <= 4; ++n)
        if (o_.sw[size_t(n - 1)] && n <= atr_.LastSeries())
          ScanSeries(*chart, atr_, n, QStringLiteral("Sw%1").arg(n), n, studies_[size_t(n)], item, out);
      // ScanSeries may have pointed the chart at these swings, so the link is cleared before they
      // are detached.
      chart->SetSwingsManager(nullptr);
      atr_.DetachChart();
    }
    if (o_.ed[0] || o_.ed[1] || o_.ed[2]) {
      // Held for the whole loop, because set points into these records.
      const auto sets = TChartRec::SwingSetsOfChart(chart->ChartNo());
      for (int e = 0; e < 3; ++e) {
        if (!o_.ed[size_t(e)])
          continue;
        const QString name = QStringLiteral("Ed%1").arg(e + 1);
        const TSwingsRec* set = nullptr;
        // Names match without regard to case, and the last match wins when several sets share a
        // name.
        for (const auto& s : sets)
          if (s->Name().compare(name, Qt::CaseInsensitive) == 0)
            set = s.get();
        if (!set)
          continue;
        TManualSwings manual(nullptr, nullptr);
        manual.AttachChart(chart);
        manual.Load();
        manual.SelectPrimary(set->Key());
        if (trim)
          manual.TrimToDates(chart->Bar(last - k).Date, chart->LastSlotDate());
        ScanSeries(*chart, manual, manual.PrimarySeries(), name, 1, studies_[1], item, out);
        // The manual swings end with this pass of the loop, so the chart must not go on pointing
        // at them.
        chart->SetSwingsManager(nullptr);
        manual.DetachChart();
      }
    }
  }

private:
  void ScanSeries(TChart& chart, TSwingsManager& m, int32_t series, const QString& name, int32_t degree,
                  const std::vector<std::unique_ptr<TDayStudy>>& studies, const TScanItem& item,
                  TScanOutcome& out)
  {
    // A series with fewer than eight swings simply gives shorter lists, and WavePatternHolds
    // rejects the patterns that need more.
    TWaveSwings s;
    for (int32_t n = 0; n < 8; ++n) {
      const TSwingPoint p = m.SwingBack(series, n);
      if (!p.Exists())
        break;
      s.price.push_back(p.Price);
      s.bar.push_back(p.Bar->Number);
      if (n == 1)
        s.lastButOneIsHigh = p.Kind == QChar('H');
    }
    if (s.Count() == 0)
      return;
    std::array<bool, kWavePatternCount> held{};
    bool any = false;
    for (int p = 0; p < kWavePatternCount; ++p)
      if (o_.patterns[size_t(p)]) {
        held[size_t(p)] = WavePatternHolds(p, s, o_.ranges, o_.price, o_.time);
        any = any || held[size_t(p)];
      }
    if (!any)
      return;
    const int32_t last = chart.BarCount();
    const int32_t at = last - std::max(0, o_.barsBack);
    QString study;
    if (!o_.dayStudies.empty()) {
      // Evaluate gets only the chart and a bar number, so the chart is given this series' swings
      // first.
      chart.SetSwingsManager(&m);
      for (const auto& st : studies) {
        // Studies are not evaluated on the first three bars; with studies chosen, such a chart
        // gives no row. Otherwise the first study that holds, in the order chosen, names the row.
        if (at <= 3)
          break;
        if (st->Evaluate(&chart, at)) {
          study = st->Name();
          break;
        }
      }
      if (study.isEmpty())
        return;
    }
    TScanRow row;
    row.cells << chart.GetName() << study
              << (o_.price && o_.time ? QStringLiteral("P - T") : o_.price ? QStringLiteral("P") : QStringLiteral("T"))
              << name
              << (study.isEmpty() ? chart.LongDateText(m.SwingBack(series, 0).Bar->Date) : chart.BarLongDateText(at));
    for (int p = 0; p < kWavePatternCount; ++p)
      row.cells << (held[size_t(p)] ? QStringLiteral("x") : QString());
    row.cells << QString::number(item.chartNo) << QString::number(degree);
    row.chartNo = item.chartNo;
    row.degree = degree;
    row.windowId = item.windowId;
    out.rows.push_back(std::move(row));
  }

  TWaveScanOptions o_;
  TATRSwings atr_;
  std::array<std::vector<std::unique_ptr<TDayStudy>>, 5> studies_;   // by degree 1..4
};

}  // namespace

std::unique_ptr<TScanWorker> MakeWaveScanWorker(const TWaveScanOptions& options)
{
  // The worker copies the options, so workers made on several threads share no option data.
  return std::make_unique<TWaveScanWorker>(options);
}
