#pragma once
// Reversal-day studies: day patterns at the turn of the chart's automatic
// swings of one degree (RD, KRD, OSRD, OSKRD, SBRD, SD) and the day that
// confirms one of them shortly after a pivot (RCD).

#include <functional>
#include <memory>
#include <vector>

#include "analysis/studies/setupstudy.h"

// The options dialog of the reversal-day studies.
TStudyFormClass DayStudyFormClass();

class TDayStudy : public TSetupStudy {
public:
  enum TKind : uint8_t { dkRD, dkKRD, dkOSRD, dkOSKRD, dkSBRD, dkSD, dkRCD };

  TDayStudy(uint8_t kind, TQvIniFile* options);

  // Reads the degree from the settings object at every evaluation.
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // Rereads the degree only after the dialog was accepted; pivots are looked up
  // in a table of the degree's pivots.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  virtual bool IsBullishDay(const TChart& chart, int32_t n) const = 0;
  virtual bool IsBearishDay(const TChart& chart, int32_t n) const = 0;
  // A study of this kind with the degree and no settings object.
  virtual std::unique_ptr<TDayStudy> CreateWithDegree(int32_t degree) const = 0;

  uint8_t Kind() const { return kind_; }
  int32_t SwingDegree() const { return degree_; }
  void SetSwingDegree(int32_t degree) { degree_ = degree; }
  int32_t FirstBar() const { return kind_ == dkSBRD ? 3 : 2; }
  int32_t Window() const { return kind_ == dkSBRD ? 2 : kind_ == dkRCD ? 4 : 1; }

  // The pivots around bar n: the bars of the previous and the next pivot (-1
  // for none); true when the previous one is a low.
  using TPivotLookup = std::function<bool(int32_t n, int32_t& prev, int32_t& next)>;
  // Whether one of the six day studies fires at the bar (for RCD).
  using TFiredAt = std::function<bool(int32_t bar)>;

protected:
  // Day patterns, pivot lookup and swing confirmation at bar n.
  bool Test(const TChart& chart, int32_t n, const TPivotLookup& lookup, const TFiredAt& firedAt,
            bool& buy, bool& sell) const;
  // The swing test on the day's directions; false when neither remains.
  bool Confirm(const TChart& chart, int32_t n, bool& buy, bool& sell, bool pivotIsLow, int32_t p,
               const TFiredAt& firedAt) const;
  // RD, KRD, OSRD, OSKRD, SBRD and SD made with this study's degree, in that order.
  std::vector<std::unique_ptr<TDayStudy>> ConfirmedKinds() const;
  // Whether one of them fires at the bar.
  static bool FiresAt(const std::vector<std::unique_ptr<TDayStudy>>& kinds, const TChart& chart,
                      int32_t bar, const TPivotLookup& lookup);

private:
  uint8_t kind_;
  int32_t degree_ = 1;
};

// A day study that places the open and close within the bar's range by
// thirds.
class TDayFractionStudy : public TDayStudy {
public:
  using TDayStudy::TDayStudy;
  static constexpr float X = 1.0f / 3.0f;
  // v high in bar m: v - L(m) >= R(m)(1 - x); low: v - L(m) <= R(m)x.
  static bool LiesHigh(const TChart& chart, int32_t m, float v);
  static bool LiesLow(const TChart& chart, int32_t m, float v);
  static bool OpensHighClosesLow(const TChart& chart, int32_t m);
  static bool OpensLowClosesHigh(const TChart& chart, int32_t m);
};

#define TESS_DAY_STUDY(Class, Base)                                                  \
  class Class : public Base {                                                        \
  public:                                                                            \
    explicit Class(TQvIniFile* options);                                             \
    bool IsBullishDay(const TChart& chart, int32_t n) const override;                \
    bool IsBearishDay(const TChart& chart, int32_t n) const override;                \
    std::unique_ptr<TDayStudy> CreateWithDegree(int32_t degree) const override;      \
  };

TESS_DAY_STUDY(TRDStudy, TDayStudy)
TESS_DAY_STUDY(TKRDStudy, TDayStudy)
TESS_DAY_STUDY(TOSRDStudy, TDayStudy)
TESS_DAY_STUDY(TOSKRDStudy, TDayStudy)
TESS_DAY_STUDY(TSBRDStudy, TDayFractionStudy)
TESS_DAY_STUDY(TSDStudy, TDayFractionStudy)
TESS_DAY_STUDY(TRCDStudy, TDayStudy)

#undef TESS_DAY_STUDY
