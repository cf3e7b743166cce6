#pragma once
// The regression channel that keeps itself up to date: a least-squares line
// from a start date to the last visible bar with its deviation bands, fitted
// again when new bars arrive.

#include <optional>

#include "core/settings/vuzezoini.h"
#include "drawing/lineset.h"

class TChart;

// One least-squares fit over bar numbers: the price at the lower bar, the
// change per bar and the root mean square of the residuals.
struct TRegressionFit {
  float Slope = 0.0f;
  float Intercept = 0.0f;
  float Deviation = 0.0f;
};

// The fit of the price code over the bars from the lower to the higher of the
// two (both included, clamped to the real bars); false when fewer than two
// bars lie between them or the computation fails.
bool FitRegression(const TChart& chart, int32_t bar1, int32_t bar2, uint8_t priceCode,
                   TRegressionFit& fit);

class TRegressionLineSet : public TLineSet {
public:
  // An empty set without options (the form read from a workspace).
  explicit TRegressionLineSet(TChartView* view);
  // A copy of the options and the channel from the start date to the last
  // visible real bar; empty when the fit fails.
  static std::unique_ptr<TRegressionLineSet> CreateWith(TChartView* view, TDateTime startDate,
                                                        const TRegressionOptions& options);

  QString TagName() const override { return QStringLiteral("regressionSet"); }
  // Fits again from the first member's start to the last visible real bar;
  // the members change only when that fit succeeds.
  void UpdateOnNewBars() override;

  bool HasOptions() const { return options_.has_value(); }
  const TRegressionFit& Fit() const { return fit_; }

private:
  // Replaces the members by the channel from the start date; false (members
  // untouched) when there is nothing to fit or the fit fails.
  bool Compute(TDateTime startDate);

  std::optional<TRegressionOptions> options_;
  TRegressionFit fit_;
};
