/*
 * Projects price levels from swing pivots in two clicks. The first finds the primary swing nearest
 * to the click, and BuildProjection turns each row of the tool's Sections table into levels: a
 * base price plus a range between two pivots times each selected ratio. The levels wait in the
 * scratch set as a preview until the second click delivers them. The tool classes derive from one
 * another and share this path, each bringing its own cursor and table. A swing file must be loaded
 * first.
 */
#include "drawing/tools/price/eowtools.h"

#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "timing/swings/swingsmanager.h"

TFibWave2Tool::TFibWave2Tool(TChartView* view, const TOptions& options)
  : TPriceLineTool(view), options_(options)
{
  SetCursorId(14);
  SetCursor();
  carriesPivots_ = true;
}

TFibWave3Tool::TFibWave3Tool(TChartView* view, const TOptions& o) : TFibWave2Tool(view, o)
{
  SetCursorId(15);
  SetCursor();
}
TFibWave4Tool::TFibWave4Tool(TChartView* view, const TOptions& o) : TFibWave3Tool(view, o)
{
  SetCursorId(16);
  SetCursor();
}
TFibWave5Tool::TFibWave5Tool(TChartView* view, const TOptions& o) : TFibWave4Tool(view, o)
{
  SetCursorId(17);
  SetCursor();
}
TFibWaveCTool::TFibWaveCTool(TChartView* view, const TOptions& o) : TFibWave5Tool(view, o)
{
  SetCursorId(18);
  SetCursor();
}
// The base constructors run first and each sets its own cursor, so the id set last, here 50, is
// the one that stays.
TFibWaveGartleyTool::TFibWaveGartleyTool(TChartView* view, const TOptions& o) : TFibWaveCTool(view, o)
{
  SetCursorId(50);
  SetCursor();
}

// name, App?, base, range from, range to, first, second
std::vector<TFibWave2Tool::TSection> TFibWave2Tool::Sections() const
{
  // Pivot numbers are offsets from the chosen pivot, 0, back to earlier ones. With pivot -1 at 100
  // and pivot 0 at 120 the range is -20, so ratio 0.5 gives 110.
  return {{"FibWave2RetW1", false, 0, -1, 0, -1, 0}};
}

std::vector<TFibWave2Tool::TSection> TFibWave3Tool::Sections() const
{
  // The App row adds an earlier swing to the chosen pivot: pivots 100, 120 and 110 give a range of
  // 20, so ratio 1 gives 130.
  return {{"FibWave3AppW1", true, 0, -1, -2, -2, -1}, {"FibWave3RetW2", false, 0, -1, 0, -1, 0}};
}

std::vector<TFibWave2Tool::TSection> TFibWave4Tool::Sections() const
{
  return {{"FibWave4AppW2", true, 0, -1, -2, -2, -1},
          {"FibWave4RetW3", false, 0, -1, 0, -1, 0},
          {"FibWave4RetW1_3", false, 0, -3, 0, -3, 0}};
}

std::vector<TFibWave2Tool::TSection> TFibWave5Tool::Sections() const
{
  // The last row is based on pivot -2, not on the chosen one, so its levels also start at that
  // pivot's date.
  return {{"FibWave5AppW1", true, 0, -3, -4, -4, -3},
          {"FibWave5AppW1_3", true, 0, -1, -4, -4, -1},
          {"FibWave5RetW4", false, 0, -1, 0, -1, 0},
          {"FibWave3_5RetW2", false, -2, -3, -2, -3, -2}};
}

std::vector<TFibWave2Tool::TSection> TFibWaveCTool::Sections() const
{
  return {{"FibWaveCAppWA", true, 0, -1, -2, -2, -1}, {"FibWaveCRetWB", false, 0, -1, 0, -1, 0}};
}

std::vector<TFibWave2Tool::TSection> TFibWaveGartleyTool::Sections() const
{
  return {{"FibWaveGartleyAppWA", true, 0, -1, -2, -2, -1},
          {"FibWaveGartleyRetWB", false, 0, -1, 0, -1, 0},
          {"FibWaveGartleyRet", false, -2, -3, -2, -3, -2}};
}

float TFibWave2Tool::RoundToTick(double value, float tick)
{
  // Written as a negation so that a NaN tick is caught along with zero and negative ones; the
  // price is then left unrounded.
  if (!(tick > 0))
    return float(value);
  // Under the default rounding mode ties go to the even tick: with tick 0.25, 10.3 gives 10.25 and
  // 10.125 gives 10.
  return float(std::nearbyint(value / double(tick)) * double(tick));
}

float TFibWave2Tool::PivotPrice(int32_t i) const
{
  const TSwingsManager* swings = View() ? View()->Box()->SwingsManager() : nullptr;
  TSwingPoint s;
  // A missing pivot yields 0, which BuildProjection uses like a real price. The minimum checked in
  // FirstPoint therefore has to cover the furthest offset in a tool's table, such as -4 for
  // TFibWave5Tool.
  if (!swings || !swings->PrimarySwing(i, s) || !s.Exists())
    return 0;
  if (options_.UseCloses)
    return s.Bar->Close;
  return s.IsHigh() ? s.Bar->High : s.Bar->Low;
}

void TFibWave2Tool::BuildProjection(const TChartPoint& point, int32_t a)
{
  // The view and the swings are used unchecked here; FirstPoint tests both before calling.
  const TSwingsManager* swings = View()->Box()->SwingsManager();
  const TChart* chart = Chart();
  const float tick = chart ? chart->TickSize() : 0.0f;
  auto set = std::make_unique<TPriceLineSet>(View());
  for (const TSection& section : Sections()) {
    const TRatioList list = TRatioList::CreatePrice(QString::fromLatin1(section.name));
    basePrice_ = PivotPrice(a + section.base);
    // The sign is kept, so the same formula projects upwards or downwards.
    range_ = double(PivotPrice(a + section.rangeFrom)) - double(PivotPrice(a + section.rangeTo));
    TChartPoint at = point;
    TSwingPoint from;
    // If the base pivot is not found, the levels keep the date of the click.
    if (swings->PrimarySwing(a + section.base, from) && from.Exists())
      at.Date = from.Bar->Date;
    for (const TRatio& row : list.Rows) {
      if (!row.Selected || row.Value == 0)
        continue;
      at.Price = RoundToTick(double(row.Value) * range_ + basePrice_, tick);
      const uint8_t label = options_.ShowLabels ? (section.app ? 17 : 21) : 0;
      TProjectionLevel* level =
        NewLevel(*set, at, section.app ? QStringLiteral(" App") : QStringLiteral(" Ret"), row.Value,
                 section.app ? options_.AppColor : options_.RetColor, row.Width, label);
      level->SetUseClose(options_.UseCloses);
      level->SetEndOfWave(WaveCode());
      // Stored as absolute swing numbers, not as offsets from the chosen pivot.
      level->Pivots = {a + section.first, a + section.second, a + section.base};
    }
  }
  SetScratchSet(std::move(set));
}

uint8_t TFibWave2Tool::FirstPoint(const TChartPoint& point)
{
  const TSwingsManager* swings = View() ? View()->Box()->SwingsManager() : nullptr;
  if (!swings || !swings->HasPrimary()) {
    ShowMessageBox(QStringLiteral("A swing file must be loaded to use\n\rEnd Of Wave price projections."));
    return State();
  }
  const int32_t a = swings->NearestPrimarySwing(BarAtDate(point.Date));
  TSwingPoint pivot;
  swings->PrimarySwing(a, pivot);
  // Remembered for the second click, where it decides which side RemovePassedLevels clears.
  pivotIsLow_ = pivot.IsLow();
  if (a < MinimumPivotNumber()) {
    ShowMessageBox(QStringLiteral("Chosen pivot is too close \n\rto the beginning of Swing File."));
    return State();
  }
  BuildProjection(point, a);
  RefreshOverlay();
  return tsSecondPoint;
}

void TFibWave2Tool::RemovePassedLevels(TLineSet& set)
{
  if (!View() || View()->RealBarCount() < 1)
    return;
  const TBar& last = BarAtDate(LastBarDate());
  // From a low pivot, levels under the last bar's low are dropped; from a high pivot, those over
  // its high.
  if (pivotIsLow_)
    set.RemoveLevelsBelow(last.Low);
  else
    set.RemoveLevelsAbove(last.High);
}

uint8_t TFibWave2Tool::SecondPoint(const TChartPoint&)
{
  if (!ScratchSet())
    return State();
  std::unique_ptr<TLineSet> set = TakeScratchSet();
  // Filtering waits until this click, so the preview still shows the levels that are about to be
  // dropped.
  if (options_.RemovePassed)
    RemovePassedLevels(*set);
  // The set is moved to one receiver or the other, so in CppMode nothing is added to the target
  // here.
  if (options_.CppMode)
    HandToCpp(std::move(set), options_.Grid);
  else
    AddToTarget(std::move(set));
  RefreshChart();
  return tsFinished;
}
