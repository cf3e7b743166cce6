#pragma once
// The "Quote" window: a grid with one row per symbol of the main window's quote
// record list and one column per chosen quote field, refilled as the feed
// reports changes. The columns (up to 50 slots) are kept in "QuoteGrid.qv", the
// symbols in "quotes.qv" in the order the rows show them.

#include <QHash>
#include <QString>
#include <vector>

#include "shell/mdi/mdibaseform.h"
#include "shell/quotes/quoterecord.h"

class QAction;
class QMenu;
class QTableWidget;
class QTableWidgetItem;

// A column kind the column menu offers.
struct TQuoteColumnKind {
  int Kind;
  const char* Caption;
  const char* Group;
  bool QuoteComOnly;
  bool Offered;   // bid and ask fields are never offered
};
const std::vector<TQuoteColumnKind>& QuoteColumnKinds();

class TQuoteListForm : public TQvMDIBaseForm {
  Q_OBJECT
public:
  static constexpr int kStartRows = 40;

  explicit TQuoteListForm(QWidget* parent = nullptr);
  ~TQuoteListForm() override;

  // Binds the list; the window becomes its change handler.
  void SetQuoteList(TQuoteRecordList* list);
  TQuoteRecordList* QuoteList() const { return list_; }
  // Loads the layout and the list from their files and fills the grid.
  void Refresh();

  QString DefaultCaption() const override;
  int WindowType() const override { return 1; }
  QString ElementName() const override { return QStringLiteral("quoteList"); }

  QTableWidget* Grid() const { return grid_; }
  int ColumnKind(int slot) const { return slot >= 0 && slot < kQuoteColumnSlots ? kinds_[slot] : -1; }
  // The used columns, left to right, with their current widths.
  std::vector<TQuoteColumn> Layout() const;
  // Every slot, empty ones too.
  std::vector<TQuoteColumn> AllSlots() const;
  TQuoteRecord* RecordAt(int row) const;
  int RowOf(const TQuoteRecord* record) const;
  // Refills the record's row (the list's change handler).
  void RecordChanged(TQuoteRecord* record);

  // Commands of the row menu.
  enum TCommand { cmAdd, cmInsertAbove, cmDelete, cmDeleteAll, cmChangeColumn, cmAddColumn, cmDeleteColumn,
                  cmHelp, cmCount };
  QAction* Command(TCommand c) const { return commands_[c]; }
  QMenu* RowMenu() const { return rowMenu_; }
  QMenu* ColumnMenu() const { return columnMenu_; }
  // The column menu's item of a kind, or none.
  QAction* ColumnItem(int kind) const;
  // Enables and captions the commands for the current cell.
  void UpdateCommands();
  // Moves a row as a drag with the left button does.
  void MoveRow(int from, int to);
  // Sorts the rows on a "Title" or "Symbol" column; empty rows go last.
  void SortRows(int column, Qt::SortOrder order);

signals:
  // A symbol cell was clicked: the symbol for the main window's symbol box.
  void SymbolClicked(const QString& symbol);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void FormActivate() override;

private:
  void AddSymbol();
  void InsertSymbolAbove();
  void PlaceSymbol(int row);
  void DeleteSymbol();
  void DeleteAll();
  void OpenColumnMenu(bool insert);
  void ColumnChosen(QAction* item);
  void DeleteColumn();
  void HeaderMoved(int logical, int oldVisual, int newVisual);
  void ApplyLayout(const std::vector<TQuoteColumn>& columns);
  void ColumnsChanged();
  void FillRow(int row);
  void FillAll();
  void ClearRows();
  void SyncListOrder();
  void OpenRowMenu(const QPoint& global);
  void Shutdown();

  QTableWidget* grid_;
  int kinds_[kQuoteColumnSlots];
  TQuoteRecordList* list_ = nullptr;
  QHash<const TQuoteRecord*, QTableWidgetItem*> symbolCells_;
  int dragRow_ = -1;
  bool headerClicked_ = false;
  bool insertColumn_ = false;
  int menuColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool shutDown_ = false;
  QMenu* rowMenu_;
  QMenu* columnMenu_;
  QAction* commands_[cmCount] = {};
};
