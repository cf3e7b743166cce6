#pragma once
// "Time Bands": a table of named set-ups, each with bar ranges for four
// situations ("Bull High", "Bull Low", "Bear High", "Bear Low"), kept in
// sets/timeband.txt. The chosen row and situation become the time band of one
// pane: a range counted from the pivot at the marker and one counted from the
// primary pivot before it. One palette serves the program.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "chart/box/timestudybox.h"
#include "core/data/bar.h"

class QButtonGroup;
class QPushButton;
class TQvGrid;
class TQvRollBar;
class TQvChartBox;
class TSwingsManager;

class TTradeBnd : public QWidget {
  Q_OBJECT

public:
  static constexpr int kColumns = 18;
  // The situations, in button order; the first band column of each.
  enum TGroup { gBullHigh = 0, gBullLow = 1, gBearHigh = 2, gBearLow = 3 };

  explicit TTradeBnd(QWidget* owner = nullptr);
  ~TTradeBnd() override;
  // The palette of the program, made on first use; FreeInstance ends it.
  static TTradeBnd* Instance();
  static void FreeInstance();

  // The pane menu's "Time Bands" calls these in this order, then shows it.
  void SetPane(TQvTimeStudyBox* pane);
  void SetSwingsManager(TSwingsManager* manager);
  void SetChartWindow(QWidget* window);
  void SetMarkerBar(int32_t bar);

  // sets/timeband.txt; a missing file is an empty table, an unreadable one
  // shows "Unable to load " + the path and keeps the table.
  static QString FilePath();
  bool Load();
  // Drops the all-zero rows and writes the file; false (with a message) when it
  // cannot be written.
  bool Save();
  // A row with nothing but blanks and zeros.
  static bool RowIsEmpty(const QStringList& cells);

  void ApplyBand();
  void NewRow();
  // A row of the new-row cells at row, made current at its first column.
  void InsertNewRow(int row);
  void DeleteRow();
  // "&Close": the band stays; "Cancel": the band goes.
  void CloseTable();
  void Cancel();
  void SortByMarket();

  TQvGrid* Grid() const { return grid_; }
  TQvGrid* Header() const { return header_; }
  QPushButton* GroupButton(int group) const;
  int PressedGroup() const;
  bool Modified() const { return modified_; }
  int32_t MarkerBar() const { return markerBar_; }
  int32_t PreviousPivotBar() const { return previousBar_; }
  bool IsHigh() const { return isHigh_; }
  bool ListenerRegistered() const { return listener_ >= 0; }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Releasing Up or Down in the table applies the band of the new row.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void MarkerChanged();
  void SetRows(const std::vector<QStringList>& rows);
  void MarkCurrentCells();
  void RemoveListener();
  TQvChartBox* Box() const;

  TQvRollBar* rollBar_;
  TQvGrid* header_;
  TQvGrid* grid_;
  QButtonGroup* groups_;
  QPointer<TQvTimeStudyBox> pane_;
  TSwingsManager* manager_ = nullptr;
  QPointer<QWidget> window_;
  int32_t markerBar_ = 0;
  TBar markerCopy_;
  int32_t previousBar_ = 0;
  bool isHigh_ = false;
  int listener_ = -1;
  bool modified_ = false;
  bool filling_ = false;
  bool closing_ = false;
  bool descending_ = true;
};
