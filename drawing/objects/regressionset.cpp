/*
 * Fits a straight line to a stretch of bars and rebuilds the set's members from the result.
 * CreateWith stores the options before its first Compute, which refuses to work without them, and
 * UpdateOnNewBars runs Compute again from the first member's date. The old members are cleared
 * after the new fit has succeeded.
 */
#include "drawing/objects/regressionset.h"

#include <algorithm>

#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/data/mktcalls.h"
#include "drawing/objects/trend.h"

bool FitRegression(const TChart& chart, int32_t bar1, int32_t bar2, uint8_t priceCode,
                   TRegressionFit& fit)
{
  const int32_t real = chart.BarCount();
  const int32_t lo = std::max<int32_t>(1, std::min(bar1, bar2));
  const int32_t hi = std::min<int32_t>(real, std::max(bar1, bar2));
  // Bars 5 and 6 are enough for a fit, 5 and 5 are not; a range wholly beyond the real bars also
  // ends here, since clamping leaves hi below lo.
  if (hi - lo < 1)
    return false;
  // The result is gathered locally so that a failed call leaves the caller's fit unchanged.
  TRegressionFit out;
  if (!CallMktRegression(chart, lo, hi, priceCode, &out.Slope, &out.Intercept, &out.Deviation))
    return false;
  fit = out;
  return true;
}

TRegressionLineSet::TRegressionLineSet(TChartView* view) : TLineSet(view) {}

std::unique_ptr<TRegressionLineSet> TRegressionLineSet::CreateWith(TChartView* view,
                                                                   TDateTime startDate,
                                                                   const TRegressionOptions& options)
{
  auto set = std::make_unique<TRegressionLineSet>(view);
  set->options_ = TRegressionOptions::CreateCopy(options);
  set->Compute(startDate);
  return set;
}

void TRegressionLineSet::UpdateOnNewBars()
{
  // With neither bands nor trend line chosen the set has no members, and so no start date to fit
  // from.
  if (!options_ || Count() == 0)
    return;  // a set read from a workspace, or nothing to follow: the lines stay
  Compute(Item(0)->Date1());
}

bool TRegressionLineSet::Compute(TDateTime startDate)
{
  TChartView* view = View();
  const TChart* chart = view ? view->Chart() : nullptr;
  if (!chart || !options_)
    return false;
  const int32_t first = view->DateToBar(startDate);
  const int32_t last = std::min(view->LastVisibleBar(), view->RealBarCount());
  if (last <= first)
    return false;
  TRegressionFit fit;
  if (!FitRegression(*chart, first, last, uint8_t(options_->PriceType), fit))
    return false;
  fit_ = fit;

  // The slope is per bar, so the line's end moves by the bars it spans.
  auto line = std::make_unique<TTrend>(view);
  TChartPoint p1;
  p1.Date = startDate;
  p1.Price = fit.Intercept;
  TChartPoint p2;
  p2.Date = view->BarDate(last);
  // With an intercept of 50, a slope of 0.5 and bars 10 to 30, the end price is 50 + 0.5 x 20 =
  // 60.
  p2.Price = fit.Intercept + fit.Slope * float(last - first);
  line->SetPoint1(p1);
  line->SetPoint2(p2);
  line->SetColor(0x808000);
  line->SetWidth(1);
  line->SetExtension(1);

  Clear();
  if (options_->ShowSDBands) {
    // The upper shift is positive and the lower negative: a deviation of 3 with 2 upper and 1
    // lower SDs gives +6 and -3. The bands are built from the line, so it can be moved into the
    // set just after this loop.
    for (const float shift : {options_->UpperSDs * fit.Deviation, -options_->LowerSDs * fit.Deviation}) {
      TChartPoint at = p1;
      at.Price = fit.Intercept + shift;
      std::unique_ptr<TTrend> band = TTrend::CreateAnchored(*line, at);
      band->SetExtension(1);
      band->SetColor(options_->LineColor);
      Add(std::move(band));
    }
  }
  if (options_->ShowTrendLine)
    Add(std::move(line));
  return true;
}
