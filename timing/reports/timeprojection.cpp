/*
 * Turns pivots of the primary swings, or bars chosen by the user, into projected dates. Run
 * collects the pivots before the marker bar, picks the method for the report type, and that method
 * reads the set tables and hands each usable value to a TOfferer. The offerer computes the target,
 * drops it when it falls outside the date range and otherwise appends a row to the shared hit
 * list. Run then sorts the list by date, or empties it when a set file could not be read.
 */
#include "timing/reports/timeprojection.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "core/data/chart.h"
#include "timing/swings/swingsmanager.h"

namespace {

// The texts are compared with the hit's type, which for TCR comes from the header row of the set
// file. On a daily chart a type listed here gets its date by rounding the projected X; a type not
// listed takes the date of the target bar.
const QStringList kRatioKinds = {"TR.1", "TR.3", "TR.5", "ATP1", "ATP2", "C:C", "C", "C:DC", "DC:C", "TCR"};

// TCR weight columns 3..11: from, span start, span end (pivot numbers).
constexpr int kTcrRelations[9][3] = {
    {1, 2, 1}, {1, 4, 1}, {1, 6, 1}, {1, 3, 2}, {1, 5, 4}, {2, 3, 1}, {2, 4, 2}, {2, 6, 2}, {4, 6, 4},
};

constexpr int kMaxPivots = 12;

}  // namespace

// Values shared by the report methods during one run. It refers to the chart and the swings
// without owning them, so it must not outlive the call of Run.
struct TTimeProjectionReport::TContext {
  const TChart& chart;
  const TSwingsManager& manager;
  TFormatSettings dateSettings;  // short dates with four-digit years
  TFormatSettings hitSettings;   // the same with "h:nn" as the long time
  std::array<int32_t, kMaxPivots + 1> pivots{};  // bar numbers; 0 when missing
  bool daily = false;
};

// The last set file is looked up now, so choosing another set later does not change rows already
// added. The third bar is the last argument but is stored ahead of the kind.
void TTimeProjectionReport::AddCustomTimeRow(int32_t barA, int32_t barB, int setKind, int32_t barC)
{
  customRows_.push_back({barA, barB, barC, setKind, ReadLastSetFile(setKind)});
}

void TTimeProjectionReport::SetAllSwitches()
{
  tcrSwitches.fill(true);
  tradingDaySwitches.fill(true);
  calendarDaySwitches.fill(true);
}

QStringList TTimeProjectionReport::Captions()
{
  return {"Target Date", "R.Score", "Ratio/Cnt", "Type", "Proj From", "HL", "1st Date", "HL", "2nd Date",
          "HL", "Dist", QString()};
}

// The first path that is not empty wins: the one passed in, then the one set for the kind, then
// the last file used. A file that cannot be read raises ESetFileError, which Run catches.
TSetTable TTimeProjectionReport::ReadSet(int kind, const QString& path) const
{
  QString p = path;
  if (p.isEmpty())
    p = setPaths[size_t(kind)];
  if (p.isEmpty())
    p = ReadLastSetFile(kind);
  return ReadSetFile(p);
}

bool TTimeProjectionReport::Run(const TChart& chart, const TSwingsManager& manager, QString& message)
{
  hits_.clear();
  message.clear();
  TContext c{chart, manager, formatSettings, formatSettings, {}, chart.Interval() == 'D'};
  static const QRegularExpression years(QStringLiteral("y+"), QRegularExpression::CaseInsensitiveOption);
  // A short date of m/d/yy becomes m/d/yyyy. The hit settings are copied only after this step, so
  // that they carry the long year too.
  c.dateSettings.ShortDateFormat.replace(years, QStringLiteral("yyyy"));
  c.hitSettings = c.dateSettings;
  c.hitSettings.LongTimeFormat = QStringLiteral("h:nn");
  for (int k = 1; k <= kMaxPivots; ++k) {
    int32_t bar = 0;
    // Index 0 stays unused so that the index equals the pivot number. A pivot that is not found is
    // stored as 0, and the methods test for that before using it as a bar.
    c.pivots[size_t(k)] = manager.HasPrimary() && manager.SwingNBeforeMarker(markerBar, k, bar) ? bar : 0;
  }
  try {
    if (reportType == trVanticTime)
      RunVantic(c);
    else if (reportType == trFibTimeBlitz)
      RunBlitz(c);
    else if (reportType == trCustomTime)
      RunCustom(c);
  } catch (const ESetFileError& e) {
    // Hits from sets read before the failing one are dropped, so a failed run never leaves a
    // partial result.
    hits_.clear();
    message = e.Message();
    return false;
  }
  if (hits_.empty()) {
    message = QStringLiteral("No hits within projection range.");
    return false;
  }
  // Hits of the same date stay in the order in which the methods produced them.
  std::stable_sort(hits_.begin(), hits_.end(), [](const TTimeHit& a, const TTimeHit& b) { return a.date < b.date; });
  return true;
}

namespace {

// The evaluators over one run.
class TOfferer {
public:
  TOfferer(const TChart& chart, const TSwingsManager& manager, bool calendarDays, TDateTime begin,
           TDateTime end, const TFormatSettings& dates, const TFormatSettings& hitDates, std::vector<TTimeHit>& hits)
      : chart_(chart), manager_(manager), calendarDays_(calendarDays), begin_(begin), end_(end), dates_(dates),
        hitDates_(hitDates), hits_(hits)
  {
  }

  float X(int32_t bar) const { return calendarDays_ ? float(chart_.Bar(bar).Date) : float(bar); }

  // Projects the span from barA to barB, times r, onward from barC, once in X units and once in
  // bars. With barA 100, barB and barC 120 and r 0.618, the bar target is 0.618 * 20 = 12.36,
  // rounded to 12, plus 120, which gives bar 132.
  void Ratio(const QString& kind, double r, int weight, int dist, int32_t barC, int32_t barA, int32_t barB)
  {
    const float span = X(barB) - X(barA);
    const double targetX = double(X(barC)) + r * double(span);
    const int32_t targetBar = int32_t(std::nearbyint(r * double(barB - barA))) + barC;
    Accept(kind, kRatioKinds.contains(kind), targetX, targetBar, QString::number(r, 'f', 3), weight, dist, barC,
           barA, barB);
  }

  void Count(const QString& kind, int32_t n, int weight, int dist, int32_t barC)
  {
    const int32_t targetBar = barC + n;
    const bool calendar = kind == "CD" || kind == "CTC";
    const double targetX = calendar ? double(X(barC)) + n : double(X(targetBar));
    // The zeros stand for no span; Accept then leaves the first and second date cells empty.
    Accept(kind, false, targetX, targetBar, QString::number(n), weight, dist, barC, 0, 0);
  }

private:
  QString HL(int32_t bar) const
  {
    const TSwingPoint p = manager_.PrimarySwingNearBar(chart_.Bar(bar));
    return p.Exists() ? QString(p.Kind) : QString();
  }
  QString DateOf(int32_t bar) const { return FormatDateTime(QStringLiteral("ddddd"), chart_.Bar(bar).Date, dates_); }

  // Settles the date of a projection, tests it against the range and stores the row. The range
  // includes both end dates.
  void Accept(const QString& kind, bool ratioKind, double targetX, int32_t targetBar, const QString& valueText,
              int weight, int dist, int32_t barC, int32_t barA, int32_t barB)
  {
    TDateTime date;
    if (kind == "CD" || kind == "CTC" || (ratioKind && chart_.Interval() == 'D')) {
      // This date comes from arithmetic alone, so it may lie beyond the last bar of the chart.
      date = std::nearbyint(targetX);
    } else {
      // Here the date is read from the bar itself, so a target outside bars 1 to TotalBarCount has
      // no date and gives no hit.
      if (targetBar > chart_.TotalBarCount() || targetBar < 1)
        return;
      date = chart_.Bar(targetBar).Date;
    }
    if (date < begin_ || date > end_)
      return;
    TTimeHit h;
    h.date = date;
    h.targetBar = targetBar;
    // A cell weight of 2 scores 20.
    h.score = weight * 10;
    h.dist = dist;
    h.cells = QStringList(hcColumnCount, QString());
    h.cells[hcTargetDate] = FormatDateTime(QStringLiteral("c"), date, hitDates_);
    h.cells[hcScore] = QString::number(h.score);
    h.cells[hcRatio] = valueText;
    h.cells[hcType] = kind;
    h.cells[hcProjFrom] = DateOf(barC);
    h.cells[hcProjFromHL] = HL(barC);
    if (barA > 0) {
      h.cells[hcFirstDate] = DateOf(barA);
      h.cells[hcFirstHL] = HL(barA);
      h.cells[hcSecondDate] = DateOf(barB);
      h.cells[hcSecondHL] = HL(barB);
    }
    h.cells[hcDist] = QString::number(dist);
    h.cells[hcTargetBar] = QString::number(targetBar);
    hits_.push_back(std::move(h));
  }

  const TChart& chart_;
  const TSwingsManager& manager_;
  bool calendarDays_;
  TDateTime begin_, end_;
  const TFormatSettings& dates_;
  const TFormatSettings& hitDates_;
  std::vector<TTimeHit>& hits_;
};

bool ValueCellUsed(const TSetTable& t, int row)
{
  return !SetCell(t, row, 1).trimmed().isEmpty() && SetCellReal(t, row, 1) != 0;
}

// Count steps: weight column col belongs to pivot base - col.
void CountStep(TOfferer& o, const TSetTable& t, const std::array<int32_t, kMaxPivots + 1>& pivots, int firstCol,
               int lastCol, int base, const std::array<bool, 12>& switches, const QString& kind)
{
  for (int col = firstCol; col <= lastCol; ++col) {
    if (!switches[size_t(col - firstCol)])
      continue;
    // Columns run from the oldest pivot to the newest. With base 10, column 3 is pivot 7 and
    // column 9 is pivot 1; with base 15, column 3 is pivot 12 and column 14 is pivot 1. The
    // switches count from the first column, so switch 0 belongs to the oldest pivot.
    const int pivot = base - col;
    if (pivot < 1 || pivot > kMaxPivots || pivots[size_t(pivot)] == 0)
      continue;
    for (int row = 1; row < int(t.size()); ++row) {
      if (SetCell(t, row, 1).trimmed().isEmpty())
        continue;
      const int n = SetCellInt(t, row, 1);
      const int weight = SetCellInt(t, row, col);
      const int dist = SetCellInt(t, row, 2);
      if (n == 0 || weight == 0 || dist == 0)
        continue;
      o.Count(kind, n, weight, dist, pivots[size_t(pivot)]);
    }
  }
}

}  // namespace

void TTimeProjectionReport::RunVantic(TContext& c)
{
  TOfferer o(c.chart, c.manager, calendarDays, beginDate, endDate, c.dateSettings, c.hitSettings, hits_);
  const auto& pv = c.pivots;
  {
    const TSetTable t = ReadSet(skTCR);
    for (int col = 3; col <= 11; ++col) {
      if (!tcrSwitches[size_t(col - 3)])
        continue;
      const int* rel = kTcrRelations[col - 3];
      const int32_t from = pv[size_t(rel[0])], a = pv[size_t(rel[1])], b = pv[size_t(rel[2])];
      if (from == 0 || a == 0 || b == 0)
        continue;
      // The heading of the column becomes the type text of the hit, so editing it in the set file
      // changes what the report shows.
      const QString kind = SetCell(t, 0, col);
      for (int row = 1; row < int(t.size()); ++row) {
        if (!ValueCellUsed(t, row))
          continue;
        const int weight = SetCellInt(t, row, col);
        const int dist = SetCellInt(t, row, 2);
        if (weight != 0 && dist != 0)
          o.Ratio(kind, SetCellReal(t, row, 1), weight, dist, from, a, b);
      }
    }
  }
  CountStep(o, ReadSet(skTD), pv, 3, 9, 10, tradingDaySwitches, QStringLiteral("TD"));
  // Calendar day counts are offered on daily charts only, and the CD set is not even read for
  // others.
  if (c.daily)
    CountStep(o, ReadSet(skCD), pv, 3, 9, 10, calendarDaySwitches, QStringLiteral("CD"));
}

void TTimeProjectionReport::RunBlitz(TContext& c)
{
  TOfferer o(c.chart, c.manager, calendarDays, beginDate, endDate, c.dateSettings, c.hitSettings, hits_);
  const auto& pv = c.pivots;
  {
    const TSetTable t = ReadSet(skBLR);
    for (int row = 1; row < int(t.size()); ++row) {
      if (!ValueCellUsed(t, row))
        continue;
      const int dist = SetCellInt(t, row, 2);
      if (dist == 0)
        continue;
      const double r = SetCellReal(t, row, 1);
      // Offers one ratio for one weight column, with pivots given by number; a zero weight or a
      // missing pivot skips it. No switch is consulted for these relations.
      auto offer = [&](int col, int from, int a, int b) {
        const int weight = SetCellInt(t, row, col);
        if (weight == 0 || pv[size_t(from)] == 0 || pv[size_t(a)] == 0 || pv[size_t(b)] == 0)
          return;
        o.Ratio(SetCell(t, 0, col), r, weight, dist, pv[size_t(from)], pv[size_t(a)], pv[size_t(b)]);
      };
      offer(5, 1, 3, 2);
      offer(4, 1, 5, 4);
      // Column 3 covers every pair of pivots, projecting from the newer one by the span between
      // the two. Twelve pivots make 66 pairs, so a single row can give up to 66 hits here.
      for (int i = 1; i <= kMaxPivots; ++i)
        for (int j = i + 1; j <= kMaxPivots; ++j)
          offer(3, i, j, i);
    }
  }
  if (c.daily)
    CountStep(o, ReadSet(skBLC), pv, 3, 14, 15, calendarDaySwitches, QStringLiteral("CD"));
  CountStep(o, ReadSet(skBLT), pv, 3, 14, 15, tradingDaySwitches, QStringLiteral("TD"));
}

void TTimeProjectionReport::RunCustom(TContext& c)
{
  // The switched relations come first, so the custom rows add to their hits; with all switches off
  // only the custom rows project, though the sets are still read.
  RunVantic(c);
  TOfferer o(c.chart, c.manager, calendarDays, beginDate, endDate, c.dateSettings, c.hitSettings, hits_);
  for (const TCustomTimeRow& row : customRows_) {
    const TSetTable t = ReadSet(row.setKind, row.setPath);
    int last = int(t.size()) - 1;
    // With internal ratios on, rows 13 and up serve another purpose and must not be projected as
    // ordinary ratios.
    if (row.setKind == skCT2 && ReadCT2UseInternal())
      last = std::min(last, 12);
    const QString kind = SetKindInfo(row.setKind).name;
    for (int r = 1; r <= last; ++r) {
      if (!ValueCellUsed(t, r))
        continue;
      const int weight = SetCellInt(t, r, 3);
      const int dist = SetCellInt(t, r, 2);
      if (weight == 0 || dist == 0)
        continue;
      if (row.setKind == skCT2 || row.setKind == skCT3)
        o.Ratio(kind, SetCellReal(t, r, 1), weight, dist, row.barC, row.barA, row.barB);
      else
        o.Count(kind, int32_t(std::nearbyint(SetCellReal(t, r, 1))), weight, dist, row.barC);
    }
  }
}
