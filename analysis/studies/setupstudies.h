/*
 * Declares the set-up studies, which share one shape: a constructor takes the settings object and
 * an optional form class, LoadOptions is the hook for the options, and Evaluate makes the result
 * for one bar n of a chart. Their options are public fields whose initial values hold until
 * something assigns them, so a study's outcome depends on its fields as well as on the chart and
 * bar. TBOOMERSStudy also overrides Scan, which covers a stretch of bars in one call instead of
 * one Evaluate per bar.
 */
#pragma once
// The short-term breakout and trend-reversal set-ups: BOOM, HVR, HVR/IBNR,
// HVR/WR, IB/NR, IBNR/TC, NR, WRR, GI, LIZ and SOUP.

#include "analysis/studies/setupstudy.h"

class TBOOMERSStudy : public TSetupStudy {
public:
  explicit TBOOMERSStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  // One pass over the chart's ADX codes.
  int Scan(TChart* chart, int32_t first, THits& hits, int32_t last) override;
  void LoadOptions() override;

  int32_t Length = 14, Ref = 30;
  bool UseTrendRule = true;
};

class THVRStudy : public TSetupStudy {
public:
  explicit THVRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  // In the terms of HVRBelow, a Pct of 50 with a Long of 100 asks that the short volatility be
  // under half of the 100-close one, and bar n must be above 100 for the test to hold at all.
  int32_t Short1 = 6, Short2 = 10, Long = 100, Pct = 50;
};

class THVRIBNRStudy : public TSetupStudy {
public:
  explicit THVRIBNRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 4, Long = 100, Pct = 50, Short = 6;
};

class THVRWRStudy : public TSetupStudy {
public:
  explicit THVRWRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 10, Pct = 50, Short = 6, Long = 100;
};

class TIBNRStudy : public TSetupStudy {
public:
  explicit TIBNRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  // As the N of IsNarrowestRange, 4 sets a bar against the three before it and needs n to be at
  // least 5.
  int32_t Length = 4;
};

class TIBNRTCStudy : public TSetupStudy {
public:
  explicit TIBNRTCStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 21, Min = 2, NRLength = 4;
  // TOptionReader::Real takes its defaults in tenths, so 0.2 matches a record default of 2.
  float Scaler = 0.2f;
  bool PrevBar = true;
};

class TNRStudy : public TSetupStudy {
public:
  explicit TNRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 4;

private:
  // "NR " and the length, made again when the length changes.
  QString resultName_;
  // Starts at 0, which differs from the initial Length of 4, so the still empty resultName_ does
  // not pass for a current name.
  int32_t nameLength_ = 0;
};

class TWRRStudy : public TSetupStudy {
public:
  explicit TWRRStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 10, Pct = 25;
};

class TGIStudy : public TSetupStudy {
public:
  explicit TGIStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 43, Pct = 50;
};

class TLIZStudy : public TSetupStudy {
public:
  explicit TLIZStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 10, Pct = 25;
};

class TSOUPStudy : public TSetupStudy {
public:
  explicit TSOUPStudy(TQvIniFile* options, TStudyFormClass form = {});
  std::unique_ptr<TStudyResult> Evaluate(TChart* chart, int32_t n) override;
  void LoadOptions() override;

  int32_t Length = 20, MinBars = 3;
};

// The volatility of the k closes ending at n (1 when n < k + 1 or k <= 1), for
// each of the lengths, reading only the closes those windows cover.
void CloseVolatilities(const TChart& chart, int32_t n, const int32_t* lengths, float* values,
                       int count);
