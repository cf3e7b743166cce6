#pragma once
// Swing statistics: every pivot of a swing series measured against its
// neighbours (TPivotInfo, TPivotInfoList), and the measured swings with their
// bounds (TSwingStat, TSwStatList). Both lists are kept in order of a key;
// keys compare by the number or date behind them, never by the locale's text
// collation (which skips the blanks that pad the key texts).

#include <QChar>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/time/datetime.h"
#include "core/time/dateformat.h"

class TSwingsManager;

class TPivotInfo {
public:
  TPivotInfo(int32_t i, int32_t series, const TSwingsManager& manager,
             const TFormatSettings& fs = DefaultFormatSettings());

  int32_t Index = 0;
  TDateTime Date = 0;
  float Price = 0;
  QChar Kind;
  float ChangeFromPrevious = 0;
  float ChangeToNext = 0;
  float PercentFromPrevious = 0;
  int32_t DaysFromPrevious = 0;
  int32_t BarsFromPrevious = 0;
  char BarType = 'D';
  int32_t DaysToNext = 0;
  int32_t BarsToNext = 0;

  bool IsHigh() const { return Kind == QChar('H'); }
  bool IsLow() const { return Kind == QChar('L'); }
  bool Intraday() const { return BarType == 'I'; }

  QString DateKey() const;
  QString LongDateText() const;
  QString ShortDateText() const;
  QString KindText() const;
  QString PercentText() const;
  QString DaysText() const;
  QString BarsText() const;
  QString PricePerDayText() const;
  QString PricePerBarText() const;

private:
  TFormatSettings fs_;
};

// Items kept under a key text and a number that orders them; equal keys keep
// their order of insertion.
template <class T>
class TKeyedList {
public:
  struct TItem {
    QString key;
    double order = 0;
    std::unique_ptr<T> object;
  };

  int32_t Count() const { return int32_t(items_.size()); }
  T* Object(int32_t i) const { return items_[size_t(i)].object.get(); }
  QString Key(int32_t i) const { return items_[size_t(i)].key; }
  void Add(QString key, double order, std::unique_ptr<T> object)
  {
    items_.push_back({std::move(key), order, std::move(object)});
  }

protected:
  std::vector<TItem> items_;
  void SortByOrder();
};

class TPivotInfoList : public TKeyedList<TPivotInfo> {
public:
  TPivotInfoList() = default;
  // Every swing of the series from first + 1 to last (first only serves as the
  // previous pivot of the second), keyed by date.
  TPivotInfoList(int32_t first, int32_t series, const TSwingsManager& manager, int32_t last);
  // The primary swings inside the reference series' bear (bull) swings.
  static std::unique_ptr<TPivotInfoList> CreateBearSegments(int32_t first, const TSwingsManager& manager,
                                                            int32_t last);
  static std::unique_ptr<TPivotInfoList> CreateBullSegments(int32_t first, const TSwingsManager& manager,
                                                            int32_t last);

  int32_t FirstIndex = 0;
  int32_t LastIndex = 0;

  TPivotInfo* Earliest() const;
  TPivotInfo* Latest() const;
  QString FirstDateText() const;
  QString LastDateText() const;
  QString DateRangeText() const;

  void SortByDate();
  void SortByDays();
  void SortByBars();
  void SortByPercent();
  void SortByChange();
  // 0 time of day, 1 weekday then time, 2 and above the day of the year.
  void SortByTime(int mode);

  void AddInfo(std::unique_ptr<TPivotInfo> info);

private:
  static std::unique_ptr<TPivotInfoList> CreateSegments(int32_t first, const TSwingsManager& manager,
                                                        int32_t last, QChar sought);
};

class TSwingStat {
public:
  explicit TSwingStat(const TPivotInfo& info);

  float Percent = 0;
  float Retracement = 0;
  int32_t Duration = 0;
  float TimeRetracement = 0;

  QString PercentText() const;
  QString RetracementText() const;
  QString DurationText() const;
  QString TimeRetracementText() const;
};

class TSwStatList : public TKeyedList<TSwingStat> {
public:
  explicit TSwStatList(float percentile);

  float Percentile = 1;

  // Adds the item under its PercentText, in order of Percent.
  void AddStat(std::unique_ptr<TSwingStat> stat);

  QString MinText() const;
  QString LowerText() const;
  QString MedianText() const;
  QString UpperText() const;
  QString MaxText() const;
  int32_t LowerIndex() const;
  int32_t UpperIndex() const;
  int32_t MedianIndex() const;

  void SortByRetracement();
  void SortByDuration();
  void SortByTimeRetracement();

private:
  QString KeyAt(int32_t i) const;
};
