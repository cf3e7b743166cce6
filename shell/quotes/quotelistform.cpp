/*
 * Shows the records of a quote list in a grid, one record to a row, and lets the user edit rows
 * and columns. Refresh loads the layout and the list and ties each record to its cell in column 0;
 * from then on the list's change handler leads through RecordChanged to FillRow. Row edits change
 * grid and list together, and SyncListOrder carries the grid's order to the list. Column edits
 * build a new slot vector, pass it to ApplyLayout and finish with ColumnsChanged. Shutdown saves
 * everything once, from the close or the destructor, and lets go of the list.
 */
#include "shell/quotes/quotelistform.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "core/files/helptopic.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "shell/mdi/mdihost.h"
#include "shell/quotes/getsymbolform.h"

namespace {

// Role under which a cell of column 0 carries the address of its record. The cell does not own the
// record, so cells must go before their records do.
constexpr int kRecordRole = Qt::UserRole + 1;
const QColor kSymbolBack(0xFF, 0xFF, 0xE8);
const QColor kSilver(0xC0, 0xC0, 0xC0);

// Not editable; its hint is its text.
class TQuoteCell : public QTableWidgetItem {
public:
  TQuoteCell() { setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled); }
  QVariant data(int role) const override
  {
    return QTableWidgetItem::data(role == Qt::ToolTipRole ? Qt::DisplayRole : role);
  }
};

// The Title and Symbol columns, the ones sorted as text.
bool SortableKind(int kind) { return kind == 32 || kind == 33; }

}  // namespace

// The kind number links everything: kinds_ holds it for each slot, CellText takes it, and the
// column menu carries it as item data. ColumnItem returns the first match, so the numbers must
// stay unique.
const std::vector<TQuoteColumnKind>& QuoteColumnKinds()
{
  static const std::vector<TQuoteColumnKind> kinds = {
    {32, "Title", "Info ", true, true},
    {33, "Symbol", "Info ", false, true},
    {34, "Tick", "Info ", true, true},
    {0, "Open", "Value", false, true},
    {1, "High", "Value", false, true},
    {2, "Low", "Value", false, true},
    {3, "Last", "Value", false, true},
    {4, "Yesterday's Close", "Value", true, true},
    {6, "Bid", "Value", false, false},
    {7, "Ask", "Value", false, false},
    {10, "Volume", "Value", false, true},
    {11, "Open Interest", "Value", true, true},
    {12, "Trade Size", "Value", true, false},
    {13, "Bid Size", "Value", false, false},
    {14, "Ask Size", "Value", false, false},
    {27, "Trade Time", "Value", true, true},
    {35, "Net", "Value", false, true},
    {36, "Net Percent", "Value", true, true},
    {59, "Settle", "Value", true, true},
  };
  return kinds;
}

TQuoteListForm::TQuoteListForm(QWidget* parent) : TQvMDIBaseForm(parent)
{
  setObjectName(QStringLiteral("QuoteListForm"));
  grid_ = new QTableWidget(kStartRows, kQuoteColumnSlots, this);
  grid_->setObjectName(QStringLiteral("QuoteGrid"));
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectItems);
  grid_->setWordWrap(false);
  grid_->verticalHeader()->setDefaultSectionSize(20);
  grid_->verticalHeader()->setVisible(false);
  QHeaderView* header = grid_->horizontalHeader();
  header->setSectionsMovable(true);
  header->setSectionsClickable(true);
  header->setDefaultSectionSize(64);
  header->setMinimumSectionSize(8);
  header->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(header, &QHeaderView::sectionMoved, this, &TQuoteListForm::HeaderMoved);
  connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
    if (!SortableKind(ColumnKind(column)))
      return;
    // One order is shared by all columns, so each click on a sortable header reverses the last
    // one, even when it lands on another column.
    sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    SortRows(column, sortOrder_);
  });
  connect(header, &QWidget::customContextMenuRequested, this, [this, header](const QPoint& at) {
    const int column = header->logicalIndexAt(at);
    if (column < 0)
      return;
    // Marks the menu as opened from the header: UpdateCommands then names no symbol and
    // DeleteSymbol does nothing. The next mouse press in the cells clears it.
    headerClicked_ = true;
    menuColumn_ = column;
    grid_->setCurrentCell(std::max(grid_->currentRow(), 0), column);
    OpenRowMenu(header->mapToGlobal(at));
  });
  // A table gets its mouse events on the viewport but its keys on the table itself, so both are
  // watched.
  grid_->viewport()->installEventFilter(this);
  grid_->installEventFilter(this);
  setWidget(grid_);

  rowMenu_ = new QMenu(this);
  rowMenu_->setObjectName(QStringLiteral("QuoteRowMenu"));
  // The captions stand in the order of the command constants, which index both arrays.
  const char* captions[cmCount] = {"Add Symbol...", "Insert Symbol Above", "Delete Symbol", "Delete All...",
                                   "Change Column", "Add Column", "Delete Column", "Help"};
  for (int c = 0; c < cmCount; ++c) {
    if (c == cmChangeColumn || c == cmHelp)
      rowMenu_->addSeparator();
    commands_[c] = rowMenu_->addAction(QString::fromLatin1(captions[c]));
  }
  connect(commands_[cmAdd], &QAction::triggered, this, &TQuoteListForm::AddSymbol);
  connect(commands_[cmInsertAbove], &QAction::triggered, this, &TQuoteListForm::InsertSymbolAbove);
  connect(commands_[cmDelete], &QAction::triggered, this, &TQuoteListForm::DeleteSymbol);
  connect(commands_[cmDeleteAll], &QAction::triggered, this, &TQuoteListForm::DeleteAll);
  connect(commands_[cmChangeColumn], &QAction::triggered, this, [this] { OpenColumnMenu(false); });
  connect(commands_[cmAddColumn], &QAction::triggered, this, [this] { OpenColumnMenu(true); });
  connect(commands_[cmDeleteColumn], &QAction::triggered, this, &TQuoteListForm::DeleteColumn);
  connect(commands_[cmHelp], &QAction::triggered, this, [] { ShowHelpTopic(QStringLiteral("QuoteList")); });

  columnMenu_ = new QMenu(this);
  columnMenu_->setObjectName(QStringLiteral("QuoteColumnMenu"));
  QMenu* groups[2] = {columnMenu_->addMenu(QStringLiteral("Info ")), columnMenu_->addMenu(QStringLiteral("Value"))};
  for (const TQuoteColumnKind& k : QuoteColumnKinds()) {
    if (!k.Offered)
      continue;
    // The group text is compared with its trailing blank; any other text lands under "Value".
    QAction* item = groups[QLatin1String(k.Group) == QLatin1String("Info ") ? 0 : 1]->addAction(
        QString::fromLatin1(k.Caption));
    item->setData(k.Kind);
  }
  for (QMenu* g : groups)
    connect(g, &QMenu::triggered, this, &TQuoteListForm::ColumnChosen);

  // The default columns until the saved layout replaces them.
  std::fill(std::begin(kinds_), std::end(kinds_), -1);
  // Slots beyond the default columns become free and hidden.
  ApplyLayout(DefaultQuoteColumns());
  resize(480, 320);
  // With a section name set, the base class writes the window's placement when it closes.
  SetFormStateName(QStringLiteral("quoteWindow"));
  UpdateCaption();
}

// Covers a window destroyed without a close. The grid is still alive here, since child widgets are
// freed later by the base class.
TQuoteListForm::~TQuoteListForm() { Shutdown(); }

QString TQuoteListForm::DefaultCaption() const
{
  return UserTitle().isEmpty() ? QStringLiteral("Quote") : QStringLiteral("Quote - ") + UserTitle();
}

void TQuoteListForm::SetQuoteList(TQuoteRecordList* list)
{
  // The handler captures this window, so the old list must drop it before the pointer changes. The
  // list is not owned here, and null only detaches; filling the grid is left to Refresh.
  if (list_)
    list_->SetChangeHandler({});
  list_ = list;
  if (list_)
    list_->SetChangeHandler([this](TQuoteRecord* r) { RecordChanged(r); });
}

QAction* TQuoteListForm::ColumnItem(int kind) const
{
  for (QMenu* g : columnMenu_->findChildren<QMenu*>())
    for (QAction* a : g->actions())
      if (a->data().toInt() == kind)
        return a;
  return nullptr;
}

void TQuoteListForm::Refresh()
{
  std::vector<TQuoteColumn> columns;
  // When no layout can be loaded, the present columns stay.
  if (LoadQuoteGridLayout(QuoteGridFileName(), columns))
    ApplyLayout(columns);
  // The cells hold record addresses, so they are dropped before the list loads its records again.
  ClearRows();
  if (list_) {
    list_->LoadFromFile();
    // The grid only grows here. With fewer records than kStartRows, the rows below them stay free.
    if (grid_->rowCount() < list_->Count())
      grid_->setRowCount(list_->Count());
    for (int i = 0; i < list_->Count(); ++i) {
      TQuoteRecord* r = list_->Get(i);
      auto* cell = new TQuoteCell;
      cell->setData(kRecordRole, QVariant::fromValue(quintptr(r)));
      grid_->setItem(i, 0, cell);
      symbolCells_.insert(r, cell);
    }
  }
  FillAll();
  // A quote window has no chart, so none is active for the main window's commands.
  Host().SetActiveChartBox(nullptr);
  Host().RefreshCommands();
  // Only the menu items depend on the feed; a column of such a kind already in the grid stays.
  const bool quoteCom = Host().ConfiguredFeedKind() == 1;
  for (const TQuoteColumnKind& k : QuoteColumnKinds())
    if (QAction* item = k.QuoteComOnly ? ColumnItem(k.Kind) : nullptr)
      item->setVisible(quoteCom);
  UpdateCommands();
}

// --- Columns ----------------------------------------------------------------------

std::vector<TQuoteColumn> TQuoteListForm::AllSlots() const
{
  // Free slots are included, so an index into the result is also a slot number. ColumnChosen and
  // HeaderMoved rely on that, while Layout leaves free slots out for the file.
  std::vector<TQuoteColumn> cols;
  for (int c = 0; c < kQuoteColumnSlots; ++c) {
    const QTableWidgetItem* h = grid_->horizontalHeaderItem(c);
    cols.push_back({kinds_[c], h ? h->text() : QString(), grid_->columnWidth(c)});
  }
  return cols;
}

std::vector<TQuoteColumn> TQuoteListForm::Layout() const
{
  std::vector<TQuoteColumn> columns;
  for (int c = 0; c < kQuoteColumnSlots; ++c) {
    if (kinds_[c] == -1)
      continue;
    const QTableWidgetItem* h = grid_->horizontalHeaderItem(c);
    columns.push_back({kinds_[c], h ? h->text() : QString(), grid_->columnWidth(c)});
  }
  return columns;
}

void TQuoteListForm::ApplyLayout(const std::vector<TQuoteColumn>& columns)
{
  QHeaderView* header = grid_->horizontalHeader();
  // Slot c takes entry c, and slots past the end of the vector become free. Given 5 columns, slots
  // 0 to 4 are shown and the rest hidden. Cell texts are not touched, so FillAll has to follow.
  for (int c = 0; c < kQuoteColumnSlots; ++c) {
    const bool used = c < int(columns.size()) && columns[size_t(c)].Kind != -1;
    kinds_[c] = c < int(columns.size()) ? columns[size_t(c)].Kind : -1;
    grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(used ? columns[size_t(c)].Header : QString()));
    // The width may be set while the section is still hidden; the header keeps it and uses it once
    // the section is shown.
    if (used)
      header->resizeSection(c, columns[size_t(c)].Width);
    header->setSectionHidden(c, !used);
  }
}

void TQuoteListForm::ColumnsChanged()
{
  // Cells stay in their slots when columns change, so their texts are written anew before the
  // layout is saved.
  FillAll();
  SaveQuoteGridLayout(QuoteGridFileName(), Layout());
  UpdateCommands();
}

void TQuoteListForm::OpenColumnMenu(bool insert)
{
  insertColumn_ = insert;
  // The menu opens without waiting, so the column and the mode are kept for ColumnChosen, which
  // runs later.
  menuColumn_ = std::max(grid_->currentColumn(), 0);
  columnMenu_->popup(QCursor::pos());
}

void TQuoteListForm::ColumnChosen(QAction* item)
{
  if (!item)
    return;
  const int kind = item->data().toInt();
  const QString caption = item->text();
  const int at = menuColumn_;
  std::vector<TQuoteColumn> cols = AllSlots();
  if (!insertColumn_) {
    // Column 0 is refused because its cells carry the records.
    if (at <= 0 || at >= kQuoteColumnSlots)
      return;
    cols[size_t(at)].Kind = kind;
    cols[size_t(at)].Header = caption;
  } else {
    // The first free slot to the right is taken; nothing falls off the end.
    int free = -1;
    for (int c = at + 1; c < kQuoteColumnSlots && free < 0; ++c)
      if (cols[size_t(c)].Kind == -1)
        free = c;
    if (free < 0) {
      ShowMessageBox(QStringLiteral("No Columns available"));
      return;
    }
    // The vector keeps its length. With the column added after slot 1 and slot 4 free, slot 4 is
    // erased, the new column goes to 2, and the old 2 and 3 become 3 and 4. The free slot lies
    // right of the insertion point, so erasing it first does not shift that point.
    cols.erase(cols.begin() + free);
    cols.insert(cols.begin() + at + 1, TQuoteColumn{kind, caption, 64});
  }
  ApplyLayout(cols);
  ColumnsChanged();
}

void TQuoteListForm::DeleteColumn()
{
  const int at = grid_->currentColumn();
  if (at <= 0 || kinds_[at] == -1)
    return;
  std::vector<TQuoteColumn> cols;
  for (int c = 0; c < kQuoteColumnSlots; ++c) {
    const QTableWidgetItem* h = grid_->horizontalHeaderItem(c);
    if (c != at)
      cols.push_back({kinds_[c], h ? h->text() : QString(), grid_->columnWidth(c)});
  }
  // Makes up for the slot left out, so the columns to the right move one to the left and the count
  // stays the same.
  cols.push_back({});
  ApplyLayout(cols);
  ColumnsChanged();
}

void TQuoteListForm::HeaderMoved(int, int oldVisual, int newVisual)
{
  QHeaderView* header = grid_->horizontalHeader();
  {
    // The grid keeps its slots in view order: the drag is undone on the header
    // and done on the slots instead.
    const QSignalBlocker block(header);
    // Signals are blocked because moving the section back would report another move and enter this
    // method again.
    header->moveSection(newVisual, oldVisual);
  }
  if (oldVisual == 0 || newVisual == 0)
    return;   // the symbol column stays first
  std::vector<TQuoteColumn> cols = AllSlots();
  // With the header back in its own order, view positions equal slot numbers. Dragging 3 to 1
  // turns A B C D into A D B C; dragging 1 to 3 gives A C D B, as the new position counts after
  // the removal.
  const TQuoteColumn moved = cols[size_t(oldVisual)];
  cols.erase(cols.begin() + oldVisual);
  cols.insert(cols.begin() + newVisual, moved);
  ApplyLayout(cols);
  ColumnsChanged();
}

// --- Rows -------------------------------------------------------------------------

TQuoteRecord* TQuoteListForm::RecordAt(int row) const
{
  // Null for a free row and also for row -1, so callers may pass the current row unchecked.
  const QTableWidgetItem* cell = grid_->item(row, 0);
  return cell ? reinterpret_cast<TQuoteRecord*>(cell->data(kRecordRole).value<quintptr>()) : nullptr;
}

int TQuoteListForm::RowOf(const TQuoteRecord* record) const
{
  // The map finds the cell and the cell knows its present row, so the result stays right after
  // rows are moved or sorted.
  const QTableWidgetItem* cell = symbolCells_.value(record);
  return cell ? cell->row() : -1;
}

void TQuoteListForm::RecordChanged(TQuoteRecord* record)
{
  // A change reported while the record has no cell in the map finds -1 and is dropped.
  const int row = RowOf(record);
  if (row >= 0)
    FillRow(row);
}

void TQuoteListForm::FillRow(int row)
{
  const TQuoteRecord* r = RecordAt(row);
  if (!r)
    return;
  QString text;
  for (int c = 0; c < kQuoteColumnSlots; ++c) {
    const int kind = kinds_[c];
    if (kind == -1)
      continue;
    QTableWidgetItem* cell = grid_->item(row, c);
    if (!cell) {
      cell = new TQuoteCell;
      grid_->setItem(row, c, cell);
    }
    r->CellText(kind, text);
    // Unchanged text is not set again, which spares needless updates when quotes come in often.
    if (cell->text() != text)
      cell->setText(text);
    if (kind == 33) {
      cell->setBackground(kSymbolBack);
      cell->setForeground(r->IsConnected() ? QColor(Qt::black) : kSilver);
    } else if (kind == 35 || kind == 36) {
      bool number = false;
      // "-1.25" turns red and "0.5" green; zero, and text that is no number, stay white.
      const double v = text.trimmed().toDouble(&number);
      cell->setBackground(!number || v == 0 ? QColor(Qt::white) : v < 0 ? QColor(Qt::red) : QColor(Qt::green));
    } else {
      // Cells are reused when a column changes its kind, so a colour left from the former kind is
      // cleared.
      cell->setBackground(QBrush());
    }
    cell->setTextAlignment(kind == 34 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
  }
}

void TQuoteListForm::FillAll()
{
  for (int row = 0; row < grid_->rowCount(); ++row) {
    if (RecordAt(row)) {
      FillRow(row);
      continue;
    }
    // A free row may still hold texts. takeItem hands over the cell, so it has to be deleted here.
    for (int c = 1; c < kQuoteColumnSlots; ++c)
      if (QTableWidgetItem* cell = grid_->item(row, c); cell && !cell->text().isEmpty())
        delete grid_->takeItem(row, c);
  }
}

void TQuoteListForm::ClearRows()
{
  // The map holds plain pointers to cells that clearContents deletes, so both are emptied
  // together.
  symbolCells_.clear();
  grid_->clearContents();
  grid_->setRowCount(kStartRows);
}

void TQuoteListForm::SyncListOrder()
{
  if (!list_)
    return;
  // Goes down the rows and moves each record to the next list place, skipping free rows. With C,
  // A, B in the grid and A, B, C in the list, C goes to 0, then A to 1 and B to 2.
  int next = 0;
  for (int row = 0; row < grid_->rowCount(); ++row)
    if (TQuoteRecord* r = RecordAt(row)) {
      list_->Move(list_->IndexOf(r), next);
      ++next;
    }
}

void TQuoteListForm::AddSymbol()
{
  int row = grid_->currentRow();
  if (row >= grid_->rowCount())
    row = grid_->rowCount() - 1;
  // Climbs to the nearest record, so the new symbol follows it without a gap. With records in rows
  // 0 to 3 and the cursor in row 9, it goes to row 4; without any record above, to row 0.
  while (row >= 0 && !RecordAt(row))
    --row;
  PlaceSymbol(row + 1);
}

void TQuoteListForm::InsertSymbolAbove()
{
  const int row = grid_->currentRow();
  if (RecordAt(row))
    PlaceSymbol(row);
}

void TQuoteListForm::PlaceSymbol(int row)
{
  if (!list_)
    return;
  // The prompt comes before any change, so cancelling leaves grid and list as they were.
  const QString symbol = TGetSymbolForm::Ask(this);
  if (symbol.isEmpty())
    return;
  // Grid rows may be free, so the list place is the number of records above the row, not the row
  // itself.
  int index = 0;
  for (int r = 0; r < row; ++r)
    if (RecordAt(r))
      ++index;
  grid_->insertRow(row);
  TQuoteRecord* record = list_->Insert(index, symbol);
  auto* cell = new TQuoteCell;
  cell->setText(symbol);
  // The record must be tied to the cell before FillRow, which finds it through column 0.
  cell->setData(kRecordRole, QVariant::fromValue(quintptr(record)));
  grid_->setItem(row, 0, cell);
  symbolCells_.insert(record, cell);
  FillRow(row);
  grid_->setCurrentCell(row, 0);
  // Feeds the list that the symbol prompt offers.
  AddToMruList(QStringLiteral("Symbols"), symbol);
  UpdateCommands();
}

void TQuoteListForm::DeleteSymbol()
{
  const int row = grid_->currentRow();
  TQuoteRecord* r = RecordAt(row);
  if (!r || headerClicked_ || !list_)
    return;
  // Map entry and cells go before the record leaves the list, so nothing in the grid still points
  // to it.
  symbolCells_.remove(r);
  grid_->removeRow(row);
  list_->Remove(r);
  // Replaces the removed row, so the grid keeps its row count.
  grid_->insertRow(grid_->rowCount());
  UpdateCommands();
}

void TQuoteListForm::DeleteAll()
{
  // The question is asked last, only when there is something to delete.
  if (!list_ || list_->Count() == 0 || !ConfirmDeleteQuoted(QStringLiteral("all quotes")))
    return;
  ClearRows();
  list_->Clear();
  UpdateCommands();
}

void TQuoteListForm::MoveRow(int from, int to)
{
  const int rows = grid_->rowCount();
  if (from < 0 || from >= rows || to < 0 || to >= rows || from == to)
    return;
  std::vector<QTableWidgetItem*> cells;
  // removeRow deletes the items it finds, so they are taken out first. The same items are set
  // again below, which keeps the record addresses and the map valid.
  for (int c = 0; c < grid_->columnCount(); ++c)
    cells.push_back(grid_->takeItem(from, c));
  grid_->removeRow(from);
  // The target counts after the removal: moving row 1 to 3 turns A B C D into A C D B.
  grid_->insertRow(to);
  for (int c = 0; c < int(cells.size()); ++c)
    if (cells[size_t(c)])
      grid_->setItem(to, c, cells[size_t(c)]);
  SyncListOrder();
  grid_->setCurrentCell(to, std::max(grid_->currentColumn(), 0));
}

void TQuoteListForm::SortRows(int column, Qt::SortOrder order)
{
  if (!SortableKind(ColumnKind(column)))
    return;
  struct TRow {
    QString key;
    std::vector<QTableWidgetItem*> cells;
  };
  std::vector<TRow> rows;
  for (int row = 0; row < grid_->rowCount(); ++row) {
    if (!RecordAt(row))
      continue;
    TRow r;
    const QTableWidgetItem* at = grid_->item(row, column);
    r.key = at ? at->text().trimmed() : QString();
    // Taken cells belong to this method until they are set again, so clearContents below deletes
    // only what was left in free rows.
    for (int c = 0; c < grid_->columnCount(); ++c)
      r.cells.push_back(grid_->takeItem(row, c));
    rows.push_back(std::move(r));
  }
  // Equal keys keep their order. For "ES", an empty cell and "CL", ascending gives CL, ES, empty
  // and descending gives ES, CL, empty.
  std::stable_sort(rows.begin(), rows.end(), [order](const TRow& a, const TRow& b) {
    if (a.key.isEmpty() || b.key.isEmpty())
      return !a.key.isEmpty() && b.key.isEmpty();   // empty cells last either way
    const int cmp = a.key.compare(b.key, Qt::CaseInsensitive);
    return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
  });
  grid_->clearContents();
  // Records are packed from row 0, so free rows between them end up below.
  for (int row = 0; row < int(rows.size()); ++row)
    for (int c = 0; c < int(rows[size_t(row)].cells.size()); ++c)
      if (QTableWidgetItem* cell = rows[size_t(row)].cells[size_t(c)])
        grid_->setItem(row, c, cell);
  SyncListOrder();
}

// --- Menu and mouse ---------------------------------------------------------------

void TQuoteListForm::UpdateCommands()
{
  const int row = grid_->currentRow();
  const int column = std::max(grid_->currentColumn(), 0);
  // A menu opened from the header concerns a column, so the symbol commands are then disabled.
  const TQuoteRecord* r = headerClicked_ ? nullptr : RecordAt(row);
  const QTableWidgetItem* h = grid_->horizontalHeaderItem(column);
  const QString heading = QStringLiteral("\"") + (h ? h->text() : QString()) + QStringLiteral("\"");
  const QString quoted = r ? QStringLiteral("\"") + r->Symbol() + QStringLiteral("\"") : QString();

  commands_[cmInsertAbove]->setEnabled(r);
  commands_[cmInsertAbove]->setText(r ? QStringLiteral("Insert symbol above ") + quoted
                                      : QStringLiteral("Insert Symbol Above"));
  commands_[cmDelete]->setEnabled(r);
  commands_[cmDelete]->setText(r ? QStringLiteral("Delete symbol ") + quoted : QStringLiteral("Delete symbol"));
  commands_[cmDeleteAll]->setEnabled(list_ && list_->Count() > 0);

  commands_[cmChangeColumn]->setEnabled(column > 0);
  commands_[cmChangeColumn]->setText(column > 0 ? QStringLiteral("Change column ") + heading
                                                : QStringLiteral("Cannot change \"Symbol\" column"));
  // Adding needs a used column with at least one slot to its right. Whether a free one exists is
  // checked only in ColumnChosen.
  commands_[cmAddColumn]->setEnabled(kinds_[column] != -1 && column < kQuoteColumnSlots - 1);
  commands_[cmAddColumn]->setText(QStringLiteral("Add column after ") + heading);
  commands_[cmDeleteColumn]->setEnabled(column > 0);
  commands_[cmDeleteColumn]->setText(column > 0 ? QStringLiteral("Delete column ") + heading
                                                : QStringLiteral("Cannot delete \"Symbol\" column"));
}

void TQuoteListForm::OpenRowMenu(const QPoint& global)
{
  // Captions name the current symbol and column, so they are renewed just before the menu shows.
  UpdateCommands();
  rowMenu_->popup(global);
}

bool TQuoteListForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == grid_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* m = static_cast<QMouseEvent*>(event);
      const QPoint at = m->position().toPoint();
      const int row = grid_->rowAt(at.y()), column = grid_->columnAt(at.x());
      headerClicked_ = false;
      if (m->button() == Qt::RightButton) {
        // The menu acts on the current cell, so the cell under the mouse becomes current first. A
        // click outside the cells keeps the former one.
        if (row >= 0 && column >= 0)
          grid_->setCurrentCell(row, column);
        OpenRowMenu(m->globalPosition().toPoint());
        return true;
      }
      if (m->button() == Qt::LeftButton) {
        // Only remembers where a drag may begin. The press still reaches the table, which selects
        // the cell.
        dragRow_ = row;
        if (column == 0)
          if (const TQuoteRecord* r = RecordAt(row))
            emit SymbolClicked(r->Symbol());
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton && dragRow_ >= 0) {
        const int from = dragRow_;
        const int to = grid_->rowAt(m->position().toPoint().y());
        // Reset before the move, so a later release without a press in the grid starts nothing.
        dragRow_ = -1;
        // A release below the last row gives -1 and is ignored, as is a drag that began on a free
        // row.
        if (to >= 0 && to != from && RecordAt(from))
          MoveRow(from, to);
      }
    }
  } else if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      AddSymbol();
      return true;
    }
  }
  return TQvMDIBaseForm::eventFilter(watched, event);
}

void TQuoteListForm::FormActivate()
{
  // The base class selects the tab; the commands are refreshed last, when no chart is active any
  // more.
  TQvMDIBaseForm::FormActivate();
  Host().SetActiveChartBox(nullptr);
  Host().RefreshCommands();
}

void TQuoteListForm::Shutdown()
{
  if (shutDown_)
    return;
  shutDown_ = true;
  // The order matters: the grid's order is read while the cells still name their records, the
  // cells go before the records, and the file is written before the list is emptied.
  SyncListOrder();
  ClearRows();
  if (list_) {
    if (!list_->SaveToFile())
      LogError(QStringLiteral(
          "Unable to save Quote list. \"quotes.qv\" may be Read Only, or open in another application"));
    list_->Clear();   // the records leave their listeners
  }
  SaveQuoteGridLayout(QuoteGridFileName(), Layout());
  // Takes the change handler off the list, which may live longer than this window.
  SetQuoteList(nullptr);
}

void TQuoteListForm::closeEvent(QCloseEvent* event)
{
  // Runs before the base class accepts the close, after which the window is deleted.
  Shutdown();
  TQvMDIBaseForm::closeEvent(event);
}
