#pragma once
// The windows that read a rhythm zone: the price and the time zone detail
// windows with the five figures of both zones, and the swing list behind one
// zone, which re-sorts and prints.

#include <QDialog>
#include <QString>
#include <QStyledItemDelegate>
#include <cstdint>
#include <vector>

class QLabel;
class QPagedPaintDevice;
class QPushButton;
class TPRZReport;
class TQvGrid;
class TRZStatList;
class TTRZReport;

class TfrmZoneGrid : public QDialog {
  Q_OBJECT

public:
  explicit TfrmZoneGrid(QWidget* parent = nullptr);

  void ShowPRZAlternate(TPRZReport& report, const QString& projectFrom);
  void ShowPRZRetracement(TPRZReport& report, const QString& projectFrom);
  void ShowTRZSwings(TTRZReport& report, bool retracement, const QString& projectFrom);

  // "Sort Date" and "Sort Time": the report's own list re-ordered, then shown.
  void SortByDate();
  void SortByTime();
  // The heading lines, an empty line and every grid row onto the device's page.
  void PrintTo(QPagedPaintDevice& device);
  // "Print": asks for a printer, then prints.
  void Print();

  TQvGrid* Grid() const { return grid_; }
  TRZStatList* List() const { return list_; }
  // Whether the data row (1-based, as the list's item row - 1) is trimmed.
  bool RowTrimmed(int dataRow) const;
  QLabel* ChartNameLabel() const { return chartName_; }
  QLabel* SwingFileLabel() const { return swingFile_; }
  QLabel* ProjectFromLabel() const { return projectFrom_; }
  QLabel* SwingsUsedLabel() const { return swingsUsed_; }
  QLabel* SwingTypeLabel() const { return swingType_; }
  QPushButton* SortDateButton() const { return sortDate_; }
  QPushButton* SortTimeButton() const { return sortTime_; }

private:
  void ShowPRZ(TPRZReport& report, const QString& projectFrom, bool alternate);
  void Fill();

  TQvGrid* grid_;
  QLabel* chartName_;
  QLabel* swingFile_;
  QLabel* projectFrom_;
  QLabel* swingsUsed_;
  QLabel* swingType_;
  QPushButton* sortDate_;
  QPushButton* sortTime_;
  TRZStatList* list_ = nullptr;
  bool percent_ = false;
  bool fromHigh_ = false;
  bool time_ = false;
  std::vector<int32_t> rowItems_;  // list position shown in each data row
};

// Draws a dotted silver line through the cells of trimmed rows.
class TTrimmedRowDelegate : public QStyledItemDelegate {
public:
  explicit TTrimmedRowDelegate(TfrmZoneGrid* form);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  TfrmZoneGrid* form_;
};

class TfrmZoneDetail : public QDialog {
  Q_OBJECT

public:
  explicit TfrmZoneDetail(QWidget* parent = nullptr);
  void ShowReport(TPRZReport& report);

  TQvGrid* Grid() const { return grid_; }
  QLabel* SwingFileLabel() const { return swingFile_; }
  QLabel* SwingsUsedLabel() const { return swingsUsed_; }
  QLabel* ProjectFromLabel() const { return projectFrom_; }
  QLabel* OverlapLabel() const { return overlap_; }
  // The "More Detail..." lists: made, filled and shown modally.
  void MoreRetracement();
  void MoreAlternate();

private:
  TQvGrid* grid_;
  QLabel* swingFile_;
  QLabel* swingsUsed_;
  QLabel* projectFrom_;
  QLabel* overlap_;
  TPRZReport* report_ = nullptr;
};

class TTimeRhythmZoneDetailForm : public QDialog {
  Q_OBJECT

public:
  explicit TTimeRhythmZoneDetailForm(QWidget* parent = nullptr);
  // Keeps the report; the window fills itself when shown.
  void SetReport(TTRZReport* report) { report_ = report; }
  void Fill();

  TQvGrid* Grid() const { return grid_; }
  QLabel* ProjectFromLabel() const { return projectFrom_; }
  QLabel* AlternateProjectFromLabel() const { return alternateFrom_; }
  QLabel* DaysFromLabel() const { return daysFrom_; }
  QLabel* DaysFromHLLabel() const { return daysFromHL_; }
  QLabel* OverlapLabel() const { return overlap_; }
  void MoreRetracement();
  void MoreAlternate();

protected:
  void showEvent(QShowEvent* event) override;

private:
  TQvGrid* grid_;
  QLabel* swingFile_;
  QLabel* swingsUsed_;
  QLabel* projectFrom_;
  QLabel* alternateFrom_;
  QLabel* daysFrom_;
  QLabel* daysFromHL_;
  QLabel* overlap_;
  TTRZReport* report_ = nullptr;
};
