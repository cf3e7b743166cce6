#pragma once
// End-of-wave and Gartley price tools: one click on a pivot of the primary
// swing file projects where the next wave may end, from ratios of the waves
// before it, each level rounded to the chart's tick; a second click places it.

#include <vector>

#include "drawing/tools/price/pricetools.h"

class TFibWave2Tool : public TPriceLineTool {
public:
  bool MarksMousePrice() const override { return false; }
  struct TOptions {
    TColor RetColor = 0xFF0000;
    TColor AppColor = 0x8000;
    bool RemovePassed = false;
    bool ShowLabels = true;
    bool UseCloses = false;
    bool CppMode = false;
    TCppList* Grid = nullptr;
  };
  TFibWave2Tool(TChartView* view, const TOptions& options);

  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;

  virtual void BuildProjection(const TChartPoint& point, int32_t pivotIndex);
  virtual int32_t MinimumPivotNumber() const { return 2; }
  virtual void RemovePassedLevels(TLineSet& set);

  // n x tick with n the whole number nearest to value / tick, halves to even.
  static float RoundToTick(double value, float tick);
  // The price of primary pivot i: its bar's close with closes, else its high or low.
  float PivotPrice(int32_t i) const;

protected:
  // One ratio section's levels: base and range as pivot numbers.
  struct TSection {
    const char* name;
    bool app;
    int base;         // pivot offset of the base price (0 or -2)
    int rangeFrom;    // range = P(a + rangeFrom) - P(a + rangeTo)
    int rangeTo;
    int first, second;  // recorded pivot offsets; the projection is the base
  };
  virtual std::vector<TSection> Sections() const;
  virtual uint8_t WaveCode() const { return 2; }

  TOptions options_;
  bool pivotIsLow_ = false;
  double basePrice_ = 0;
  double range_ = 0;
};

class TFibWave3Tool : public TFibWave2Tool {
public:
  TFibWave3Tool(TChartView* view, const TOptions& options);
  int32_t MinimumPivotNumber() const override { return 3; }
protected:
  std::vector<TSection> Sections() const override;
  uint8_t WaveCode() const override { return 3; }
};

class TFibWave4Tool : public TFibWave3Tool {
public:
  TFibWave4Tool(TChartView* view, const TOptions& options);
  int32_t MinimumPivotNumber() const override { return 4; }
protected:
  std::vector<TSection> Sections() const override;
  uint8_t WaveCode() const override { return 4; }
};

class TFibWave5Tool : public TFibWave4Tool {
public:
  TFibWave5Tool(TChartView* view, const TOptions& options);
  int32_t MinimumPivotNumber() const override { return 5; }
protected:
  std::vector<TSection> Sections() const override;
  uint8_t WaveCode() const override { return 5; }
};

class TFibWaveCTool : public TFibWave5Tool {
public:
  TFibWaveCTool(TChartView* view, const TOptions& options);
  int32_t MinimumPivotNumber() const override { return 3; }
protected:
  std::vector<TSection> Sections() const override;
  uint8_t WaveCode() const override { return 6; }
};

class TFibWaveGartleyTool : public TFibWaveCTool {
public:
  TFibWaveGartleyTool(TChartView* view, const TOptions& options);
  int32_t MinimumPivotNumber() const override { return 5; }
protected:
  std::vector<TSection> Sections() const override;
  uint8_t WaveCode() const override { return 7; }
};
