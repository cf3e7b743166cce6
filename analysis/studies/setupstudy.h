#pragma once
// What the set-up studies share: reading their option records and making
// their results.

#include <memory>

#include "analysis/studies/studyoptions.h"
#include "analysis/study.h"

class TChart;

// Opens the settings object for a batch of reads and closes it again, also
// when a read throws. Without a settings object every read gives the default.
class TOptionReader {
public:
  explicit TOptionReader(TQvIniFile* options);
  ~TOptionReader();
  TOptionReader(const TOptionReader&) = delete;
  TOptionReader& operator=(const TOptionReader&) = delete;

  int32_t Int(TStudyOptionId id) const;
  float Real(TStudyOptionId id) const;
  bool Flag(TStudyOptionId id) const;

private:
  TQvIniFile* options_;
};

class TSetupStudy : public TOptionStudy {
public:
  using TOptionStudy::TOptionStudy;

protected:
  std::unique_ptr<TStudyResult> NewResult(const TChart& chart) const;
  // A result with the bar texts of bar m and the references that the signals ask.
  std::unique_ptr<TStudyResult> RefsFromBar(const TChart& chart, int32_t m) const;
};

// Price text of a price of the chart, at most 20 characters.
QString StudyPriceText(const TChart& chart, float price);
