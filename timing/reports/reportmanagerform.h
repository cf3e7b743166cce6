#pragma once
// The report manager: every time report starts here. The user picks a report
// type, then makes a new report or loads or deletes a histogram saved for the
// active chart. The program keeps one, made at start-up, and opens it modally
// for each use.

#include <QDialog>
#include <array>
#include <vector>

#include "timing/reports/savedhistograms.h"

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class TfrmRunReport;
class TReportHost;

class TfrmReportManager : public QDialog {
  Q_OBJECT

public:
  // timeWindow: the time window a loaded histogram goes to (0 from the menu).
  TfrmReportManager(TReportHost* host, TfrmRunReport* report, int timeWindow, QWidget* parent = nullptr);

  // Readies the manager for a use: the time window a loaded histogram goes
  // to, the report type recorded last and the list of the active chart.
  void Prepare(int timeWindow);
  int TimeWindow() const { return timeWindow_; }

  int ReportType() const { return type_; }
  void SetType(int type);
  // Filters the list on the active chart and the type.
  void FilterList();

  void MakeNewReport();
  void LoadSelected();
  void DeleteSelected();

  QRadioButton* TypeButton(int type) const { return types_[size_t(type)]; }
  QListWidget* List() const { return list_; }
  QLabel* EmptyText() const { return empty_; }
  QPushButton* LoadButton() const { return load_; }
  QPushButton* DeleteButton() const { return delete_; }
  QPushButton* NewButton() const { return new_; }

protected:
  void done(int result) override;

private:
  void CalendarDaySwitch();
  int32_t ChartNo() const;

  TReportHost* host_;
  TfrmRunReport* report_;
  int timeWindow_;
  int type_ = 0;
  std::vector<TSavedHistogram> rows_;
  std::array<QRadioButton*, 4> types_{};
  QListWidget* list_ = nullptr;
  QLabel* empty_ = nullptr;
  QPushButton* load_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* new_ = nullptr;
};

// Opens the manager for the report type recorded last, modally.
void OpenReportManager(TfrmReportManager& manager, int timeWindow);
// A Reports menu item: records its report type (0..3), then opens the manager
// from the menu (time window 0).
void RunReportsMenuItem(int reportType, TfrmReportManager& manager);
