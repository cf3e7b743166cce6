#pragma once
// "Custom Price Projection": the list of projected prices of one chart window
// with its price bins, the commands on the rows of a chosen bin, and saving
// and loading the study as a histogram of the chart.

#include <QPointer>
#include <QWidget>
#include <functional>

#include "core/widgets/qvgrid.h"
#include "drawing/cpp/cpplist.h"

class QCheckBox;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;
class TQvRollBar;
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
  // "Print Table...": asks for a printer; PrintTableTo paints the list,
  // columns 0 to 11, titled with the caption, onto any paged device.
  bool PrintTable();
  void PrintTableTo(QPagedPaintDevice& device) const;
  void RemoveHighlightedRows();
  void KeepOnlyHighlightedRows();

  // The name asker; answers false on Cancel. The chart window sets it to the
  // new-name dialog; without it SaveAs keeps the current name.
  std::function<bool(QString& name)> AskName;

  QTableWidget* Grid() const { return grid_; }
  QTableWidget* HistogramGrid() const { return bins_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* KeepButton() const { return keep_; }
  QPushButton* PrintButton() const { return print_; }
  QCheckBox* PrintBorders() const { return borders_; }
  TQvRollBar* RollBar() const { return rollBar_; }
  TPriceHistogram* Histogram() const;

private:
  void Refill();
  bool ConfirmDeleting(const QString& what);

  TChartView* view_;
  QPointer<TQvPriceStudyBox> strip_;
  QString chartName_;
  int32_t chartNo_;
  TCppList list_;
  TQvRollBar* rollBar_ = nullptr;
  TQvGrid* grid_ = nullptr;
  QTableWidget* bins_ = nullptr;
  QPushButton* remove_ = nullptr;
  QPushButton* keep_ = nullptr;
  QPushButton* print_ = nullptr;
  QCheckBox* borders_ = nullptr;
};
