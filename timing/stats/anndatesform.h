#pragma once
// The anniversary statistics report: the primary pivots of the chart counted
// by month, by weekday or by time of day, as a table and a bar chart.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "timing/stats/swstats.h"

class QBarSeries;
class QBarSet;
class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QLineSeries;
class QPagedPaintDevice;
class QPrinter;
class QRadioButton;
class QSpinBox;
class QStackedBarSeries;
class TChart;
class TQvGrid;
class TSwingsManager;

// The time-of-day bins of a span of minutes: span div width, plus one so that
// a pivot in the day's last minute has a bin of its own.
int32_t TimeOfDayBins(int32_t span, int32_t width);

class TfrmAnnDates : public QDialog {
  Q_OBJECT
public:
  static constexpr int kMaxBins = 1440;
  TfrmAnnDates(TSwingsManager* manager, TChart* chart, QWidget* parent = nullptr);
  ~TfrmAnnDates() override;

  // 0 time of day, 1 day of week, 2 month.
  int Mode() const { return mode_; }
  void SetMode(int mode);
  void SetWidth(int minutes);
  void SetClosingBars(bool on);
  // The "Pivot Date" caption clicked: the other order.
  void ToggleOrder();

  int BinCount() const;
  int Total(int bin) const { return totals_[size_t(bin)]; }
  int Highs(int bin) const { return highs_[size_t(bin)]; }
  int Lows(int bin) const { return lows_[size_t(bin)]; }
  int SumHighs() const { return sumHighs_; }
  int SumLows() const { return sumLows_; }
  double Average() const { return average_; }
  QStringList Labels() const { return labels_; }
  // The bars drawn: per drawn bin its highs and lows (index 0 is bin 1).
  std::vector<double> DrawnHighs() const;
  std::vector<double> DrawnLows() const;
  QString AverageTitle() const;
  // The hint of a click on bin (1-based).
  QString HintText(int bin) const;

  TQvGrid* Grid() const { return grid_; }
  QString TotalText() const;
  bool SaveFile(const QString& path) const;
  void PrintGraphTo(QPagedPaintDevice& device) const;
  void PrintTableTo(QPagedPaintDevice& device) const;
  std::function<void(QPrinter&)> PreparePrinter;
  std::function<QString()> AskSavePath;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Count();
  void FillTable();
  void Rebuild();
  void PrintCaptions(QPainter& p, QPagedPaintDevice& device, int titlePoints, int captionPoints,
                     const QString& titleFont, int& y) const;

  TSwingsManager* manager_;
  TChart* chart_;
  std::unique_ptr<TPivotInfoList> list_;
  bool intraday_ = false;
  int mode_ = 2;
  int width_ = 30;
  int32_t firstMinute_ = 0, lastMinute_ = 0, barInterval_ = 1;
  bool closingBars_ = false;
  bool descending_ = false;
  std::vector<int> totals_, highs_, lows_;
  int sumHighs_ = 0, sumLows_ = 0;
  double average_ = 0;
  QStringList labels_;

  QRadioButton *optTime_, *optDay_, *optMonth_;
  QSpinBox* txtWidth_;
  QLabel *lblInterval_, *lblMinutes_, *lblTotal_, *hint_;
  QCheckBox* chkClosing_;
  TQvGrid* grid_;
  QChart* graph_;
  QChartView* graphView_;
  QBarSet *totalsSet_ = nullptr, *highsSet_ = nullptr, *lowsSet_ = nullptr;
  QLineSeries* averageSeries_ = nullptr;
};
