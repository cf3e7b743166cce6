#pragma once
// The trend-continuation set-ups GP, GP/StochRSI, 180s, OSD/TC, SLING, EB, EP
// and HVR/TBO, and the hidden ones: 80/20s, the candle patterns, DHL and W52.

#include "analysis/studies/setupstudy.h"
#include "core/time/datetime.h"

class TGPStudy : public TSetupStudy {
public:
  explicit TGPStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // One pass over the chart's trend codes.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  // The pullback on bars n-3 to n; clears the directions it does not find.
  static void Pullback(const TChart& chart, int32_t n, bool& buy, bool& sell);

  int32_t Trend = 0, Length = 14, Ref = 30, Min = 2;
  float Scaler = 0.2f;

protected:
  TGPStudy(TQvIniFile* options, const TStudyDescriptor& descriptor, TStudyFormClass form);
  // The GP options under the keys that start at trendKey (Trend, ADX length,
  // Ref, VTF length, Min, Scaler in that order).
  void LoadGPOptions(const TOptionReader& r, TStudyOptionId trendKey);
  // The pullback with the trend test; false when neither direction remains.
  bool GPSignals(const TChart& chart, int32_t n, bool& buy, bool& sell);
};

class TGPStoRSIStudy : public TGPStudy {
public:
  explicit TGPStoRSIStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  int32_t RSILength = 8, StoLength = 5, MA1Length = 3, MA2Length = 2;
  int32_t UpperPct = 80, LowerPct = 20, Choice = 0;
};

class T180sStudy : public TSetupStudy {
public:
  explicit T180sStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Short = 10, Long = 50, Pct = 25, Length = 60;
  bool Filter = false;
};

class TOSDTCStudy : public TSetupStudy {
public:
  explicit TOSDTCStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  int32_t Length = 21, Min = 2;
  float Scaler = 0.2f;
};

class TSlingStudy : public TSetupStudy {
public:
  explicit TSlingStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 43;
};

class TEBStudy : public TSetupStudy {
public:
  explicit TEBStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 43, Range = 10;
};

class TEPStudy : public TSetupStudy {
public:
  explicit TEPStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 50, Range = 10;
};

class THVRTBOStudy : public TSetupStudy {
public:
  explicit THVRTBOStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  int32_t Short = 6, Long = 100, Length = 14, Ref = 25, Pct = 40;
};

class TIR8020Study : public TSetupStudy {
public:
  explicit TIR8020Study(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 10, TopPct = 80, BottomPct = 20;
};

// Pattern 0 Hammer, 1 Hanging Man, 2 Inverted Hammer, 3 Shooting Star,
// 4 Evening Star, 5 Morning Star, found by the indicator library.
class TCandleStudy : public TStudy {
public:
  explicit TCandleStudy(int pattern);
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // The bars where the pattern's series is not 0, read from one series of the chart.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  int Pattern() const { return pattern_; }

private:
  int pattern_;
};

// The highest high and lowest low of the chart.
class TCHLStudy : public TStudy {
public:
  TCHLStudy();
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // Two hits: the lowest low (kind 1), then the highest high (kind 2).
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
};

// The highest high and lowest low of the year up to a bar.
class TW52Study : public TStudy {
public:
  TW52Study();
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // Evaluate answers every bar with kind 0: the scan marks each bar without
  // building the texts.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
};

// The same day and month one year before; 29 February gives 28 February.
TDateTime SameDayYearBefore(TDateTime date);
