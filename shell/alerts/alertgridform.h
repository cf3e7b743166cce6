#pragma once
// The "Alerts" window: every alert of the main window's alert list as a tree
// grouped by symbol (live full-chart alerts by symbol and interval), with the
// commands to edit, delete, copy and paste alerts. Group rows are marked: 0 a
// group of other alerts, 1 full-chart alerts whose chart is open, 2 whose
// chart is not.

#include <QPointer>
#include <QString>
#include <cstdint>

#include "shell/mdi/mdibaseform.h"

class QAbstractItemModel;
class QAction;
class QMenu;
class QModelIndex;
class QTreeView;
class TAlert;
class TAlertGridModel;
class TAlertList;

// Roles of the grid's model.
constexpr int kAlertSerialRole = Qt::UserRole + 1;  // alert rows: the alert's serial number
constexpr int kGroupMarkRole = Qt::UserRole + 2;    // group rows: the mark

class TAlertGridForm : public TQvMDIBaseForm {
  Q_OBJECT
public:
  explicit TAlertGridForm(QWidget* parent = nullptr);
  ~TAlertGridForm() override;

  void SetAlertList(TAlertList* list) { list_ = list; }
  TAlertList* AlertList() const { return list_; }

  // Rebuild, the main window's active chart cleared and its commands
  // refreshed, and the list reconnects its live alerts.
  void Refresh();
  // Clears the tree and adds every alert of the list in list order.
  void Rebuild();
  // Marks each full-chart group by whether its first alert's chart is open;
  // groups whose chart is not open are collapsed.
  void MarkOpenCharts();

  QString DefaultCaption() const override { return QStringLiteral("Alerts"); }
  void AlertsChanged() override { Rebuild(); }
  int WindowType() const override { return 3; }
  QString ElementName() const override { return QStringLiteral("alertGrid"); }

  // The view and its model (sorted), and what a row of it holds.
  QTreeView* View() const { return view_; }
  QAbstractItemModel* ViewModel() const;
  TAlert* AlertAt(const QModelIndex& index) const;
  // The alert of the selected row, or of a selected group's first row.
  TAlert* SelectedAlert(bool groupTakesFirst) const;
  bool GroupSelected() const;
  TAlert* CopiedAlert() const;

  // Commands, by caption as the pop-up menu shows them.
  enum TCommand { cmEdit, cmDelete, cmCopy, cmPaste, cmDeleteTriggered, cmDeleteAll, cmExpandAll,
                  cmCollapseAll, cmShowChart, cmHelp, cmCount };
  QAction* Command(TCommand c) const { return commands_[c]; }
  // Enables and captions the commands for the selection.
  void UpdateCommands();
  QMenu* PopupMenu() const { return popup_; }

  // The group key of an alert: the symbol, or symbol:interval for a live
  // full-chart alert.
  static QString GroupKey(const TAlert& alert);

protected:
  void FormActivate() override;
  void FormDeactivate() override;
  void closeEvent(QCloseEvent* event) override;

private:
  void EditSelected();
  void DeleteSelected();
  void CopySelected();
  void PasteCopied();
  void DeleteTriggered();
  void DeleteAll();
  void ShowChart();
  // The marks of the full-chart groups by their first alert's chart.
  void MarkGroups();
  void SaveHeader() const;
  void RestoreHeader();

  QTreeView* view_;
  TAlertGridModel* model_;
  QMenu* popup_;
  QAction* commands_[cmCount] = {};
  TAlertList* list_ = nullptr;
  uint64_t copied_ = 0;  // serial of the copied alert; 0 for none
  bool headerRestored_ = false;
};
