#pragma once
// "Custom Price Projection": the list of projected prices of one chart window
// with its price bins, the commands on the rows of a chosen bin, and saving
// and loading the study as a histogram of the chart.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "drawing/cpp/cpplist.h"

class QPushButton;
class QTableWidget;
class TChartView;
class TPriceHistogram;
class TQvPriceStudyBox;

class TCPPGridForm : public QWidget {
  Q_OBJECT
public:
  // The form of one chart window: its view, chart name and number and CPP strip.
  TCPPGridForm(TChartView* view, TQvPriceStudyBox* strip, const QString& chartName, int32_t chartNo,
               QWidget* parent = nullptr);
  ~TCPPGridForm() override;

  TCppList& List() { return list_; }
  void SetBinWidth(double percent) { list_.SetBinWidth(percent); }
  void SortByPrice() { list_.SortByPrice(); }
  void BuildHistogram() { list_.BuildHistogram(); }
  void Clear();
  void UpdateCaption(const QString& name = QString());
  // With bins and an empty strip, the histogram analysis goes into the strip.
  void ShowHistogram();
  void ShowBinAt(double price);
  // Asks the name (AskName) and stores the study; false when cancelled or failed.
  bool SaveAs();
  void LoadHistogram(int32_t number);
  void RemoveHighlightedRows();
  void KeepOnlyHighlightedRows();

  // The name asker; answers false on Cancel. The chart window sets it to the
  // new-name dialog; without it SaveAs keeps the current name.
  std::function<bool(QString& name)> AskName;

  QTableWidget* Grid() const { return grid_; }
  QTableWidget* HistogramGrid() const { return bins_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* KeepButton() const { return keep_; }
  TPriceHistogram* Histogram() const;

private:
  void Refill();
  bool ConfirmDeleting(const QString& what);

  TChartView* view_;
  QPointer<TQvPriceStudyBox> strip_;
  QString chartName_;
  int32_t chartNo_;
  TCppList list_;
  QTableWidget* grid_ = nullptr;
  QTableWidget* bins_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* keep_ = nullptr;
};
