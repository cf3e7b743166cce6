/*
 * Shows an editable table of time-band figures, one market to a row, and sends the band picked
 * from it to a time study pane. The band depends on the current row, the checked group button and
 * the marker bar. A marker move looks up the primary swing before it, enables the groups that can
 * follow, and ends in ApplyBand, as row and button clicks do. The rows are read from a text file
 * at each show and written back only by Save. Closing just hides the single window.
 */
#include "timing/zones/timebands.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/box/hotbar.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "timing/sets/ratiosets.h"
#include "timing/swings/swingsmanager.h"

namespace {

constexpr int kStartRows = 23;
const QColor kCurrent(0xFF, 0xFF, 0x80);  // $80FFFF

std::unique_ptr<TTradeBnd>& Slot()
{
  static std::unique_ptr<TTradeBnd> instance;
  return instance;
}

// Market and date start blank and the figures at 0, which RowIsEmpty counts as empty, so an
// untouched new row is not saved.
QStringList NewRowCells()
{
  QStringList cells;
  cells << QString() << QString();
  for (int c = 2; c < TTradeBnd::kColumns; ++c)
    cells << QStringLiteral("0");
  return cells;
}

// Text that is not a whole number, such as a blank or 3.5, counts as 0.
int CellInt(const QString& text)
{
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

TTradeBnd::TTradeBnd(QWidget* owner) : QWidget(owner, Qt::Tool)
{
  setObjectName(QStringLiteral("TTradeBnd"));
  setWindowTitle(QStringLiteral("Time Bands"));
  rollBar_ = new TQvRollBar(this);
  rollBar_->SetCaption(QStringLiteral("Time Bands"));
  rollBar_->OnAfterRollup = [this] {
    if (TQvChartBox* box = Box())
      box->setFocus();
  };

  auto* buttons = new QHBoxLayout;
  groups_ = new QButtonGroup(this);
  groups_->setExclusive(true);
  buttons->addSpacing(150);
  const char* names[4] = {"Bull High", "Bull Low", "Bear High", "Bear Low"};
  for (int g = 0; g < 4; ++g) {
    auto* b = new QPushButton(QString::fromLatin1(names[g]), this);
    b->setCheckable(true);
    // The id is used in arithmetic: a group's figures start at column 2 + 4 * id, and flipping the
    // lowest bit switches between the High and Low of a pair. Keep the order of the names in step
    // with both.
    groups_->addButton(b, g);
    buttons->addWidget(b);
  }
  groups_->button(gBullHigh)->setChecked(true);
  connect(groups_, &QButtonGroup::idClicked, this, [this] { ApplyBand(); });

  header_ = new TQvGrid(this);
  header_->setObjectName(QStringLiteral("grdHeader"));
  header_->setColumnCount(10);
  header_->setRowCount(1);
  header_->horizontalHeader()->hide();
  header_->verticalHeader()->hide();
  header_->setFixedHeight(header_->rowHeight(0) + 4);
  header_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const char* captions[10] = {"Market", "Date", "L  to  H", "H  to  H", "H  to  L",
                              "L  to  L", "L  to  H", "H  to  H", "H  to  L", "L  to  L"};
  for (int c = 0; c < 10; ++c)
    header_->SetCell(0, c, QString::fromLatin1(captions[c]));
  connect(header_, &QTableWidget::cellClicked, this, [this](int, int col) {
    if (col == 0)
      SortByMarket();
  });

  grid_ = new TQvGrid(this);
  grid_->setObjectName(QStringLiteral("grdData"));
  grid_->setColumnCount(kColumns);
  grid_->setRowCount(kStartRows);
  grid_->horizontalHeader()->hide();
  grid_->verticalHeader()->hide();
  grid_->setColumnWidth(0, 110);
  grid_->setColumnWidth(1, 70);
  header_->setColumnWidth(0, 110);
  header_->setColumnWidth(1, 70);
  for (int c = 2; c < kColumns; ++c)
    grid_->setColumnWidth(c, 34);
  // A caption is as wide as two data columns of 34, so two captions span the four columns of a
  // group.
  for (int c = 2; c < 10; ++c)
    header_->setColumnWidth(c, 68);
  for (int r = 0; r < kStartRows; ++r) {
    const QStringList cells = NewRowCells();
    for (int c = 0; c < kColumns; ++c)
      grid_->SetCell(r, c, cells[c]);
  }
  connect(grid_, &QTableWidget::cellClicked, this, [this] { ApplyBand(); });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { MarkCurrentCells(); });
  // Connected after the first fill, so building the table does not count as an edit; later bulk
  // fills raise filling_ for the same reason.
  connect(grid_, &QTableWidget::itemChanged, this, [this] {
    if (!filling_)
      modified_ = true;
  });
  grid_->installEventFilter(this);

  auto* commands = new QHBoxLayout;
  struct TButton {
    const char* caption;
    const char* hint;
    void (TTradeBnd::*run)();
  };
  const TButton list[] = {
      {"&Save", "Save changes you made to table", nullptr},
      {"&Close", "Close table and display time bands", &TTradeBnd::CloseTable},
      {"Cancel", "Close table without saving changes or displaying time bands", &TTradeBnd::Cancel},
      {"&Help", "", nullptr},
      {"&New Row", "", &TTradeBnd::NewRow},
      {"&Delete Row", "", &TTradeBnd::DeleteRow},
  };
  for (const TButton& b : list) {
    auto* button = new QPushButton(QString::fromLatin1(b.caption), this);
    button->setToolTip(QString::fromLatin1(b.hint));
    commands->addWidget(button);
    const QString caption = QString::fromLatin1(b.caption);
    // Entries without a method are told apart by caption, so renaming Save here means changing the
    // comparison too.
    if (b.run)
      connect(button, &QPushButton::clicked, this, b.run);
    else if (caption == QLatin1String("&Save"))
      connect(button, &QPushButton::clicked, this, [this] {
        if (Save())
          ApplyBand();
      });
    else
      connect(button, &QPushButton::clicked, this, [] { LogInfo(QStringLiteral("Help topic %1").arg(1430)); });
    if (caption == QLatin1String("&Close"))
      button->setDefault(true);
  }

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, TRollBar::kBarHeight + 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(buttons);
  layout->addWidget(header_);
  layout->addWidget(grid_, 1);
  layout->addLayout(commands);
  resize(820, 420);
}

// The marker's callback captures this window, so it must be gone before the window is.
TTradeBnd::~TTradeBnd() { RemoveListener(); }

TTradeBnd* TTradeBnd::Instance()
{
  if (!Slot())
    Slot() = std::make_unique<TTradeBnd>();
  return Slot().get();
}

// Call this while the QApplication still exists, as a QWidget must not outlive it. Pointers from
// Instance dangle afterwards, and the next Instance call builds a new window.
void TTradeBnd::FreeInstance() { Slot().reset(); }

TQvChartBox* TTradeBnd::Box() const { return pane_ ? pane_->OwnerBox() : nullptr; }

void TTradeBnd::SetPane(TQvTimeStudyBox* pane)
{
  // The listener is reached through the old pane's box, so it has to go before pane_ changes. The
  // new pane's marker is followed from the next showEvent.
  RemoveListener();
  pane_ = pane;
}

void TTradeBnd::SetSwingsManager(TSwingsManager* manager) { manager_ = manager; }

void TTradeBnd::SetChartWindow(QWidget* window) { window_ = window; }

void TTradeBnd::SetMarkerBar(int32_t bar)
{
  markerBar_ = bar;
  const TQvChartBox* box = Box();
  if (box && box->Chart())
    markerCopy_ = box->Chart()->Bar(bar);
  MarkerChanged();
}

// Without a manager or a bar numbered above 0, the previous bar and the high or low state stay as
// they were. If no earlier primary swing exists, previousBar_ becomes 0.
void TTradeBnd::MarkerChanged()
{
  if (manager_ && markerCopy_.Number > 0) {
    const int32_t before = manager_->PrimarySwingBefore(markerCopy_);
    TSwingPoint p;
    previousBar_ = manager_->PrimarySwing(before, p) && p.Exists() ? p.Bar->Number : 0;
    isHigh_ = manager_->PrimarySwingNearBar(markerCopy_).IsHigh();
  }
  // Highs are expected after a low, lows after a high.
  groups_->button(gBullHigh)->setEnabled(!isHigh_);
  groups_->button(gBearHigh)->setEnabled(!isHigh_);
  groups_->button(gBullLow)->setEnabled(isHigh_);
  groups_->button(gBearLow)->setEnabled(isHigh_);
  // A checked group that has just been disabled hands over to its partner: Bull High, 0, becomes
  // Bull Low, 1, and Bear Low, 3, becomes Bear High, 2. Since setChecked does not emit idClicked,
  // ApplyBand is called explicitly below.
  const int pressed = PressedGroup();
  if (pressed >= 0 && !groups_->button(pressed)->isEnabled())
    groups_->button(pressed ^ 1)->setChecked(true);
  grid_->viewport()->update();
  ApplyBand();
}

QPushButton* TTradeBnd::GroupButton(int group) const
{
  return static_cast<QPushButton*>(groups_->button(group));
}

int TTradeBnd::PressedGroup() const { return groups_->checkedId(); }

void TTradeBnd::ApplyBand()
{
  // Comes before the pane and chart tests, so the highlight follows the table even when no band
  // can be drawn.
  MarkCurrentCells();
  if (!pane_)
    return;
  const TQvChartBox* box = Box();
  const TChart* chart = box ? box->Chart() : nullptr;
  if (!chart)
    return;
  const int pressed = PressedGroup();
  // Bear High, id 2, reads columns 10 to 13. With no button checked c is 0 and the four figures
  // stay 0.
  const int c = pressed < 0 ? 0 : 2 + 4 * pressed;
  const int row = std::max(grid_->currentRow(), 0);
  auto cell = [this, row](int col) { return grid_->Cell(row, col).trimmed(); };
  int values[4] = {0, 0, 0, 0};
  if (c > 0)
    for (int k = 0; k < 4; ++k)
      values[k] = CellInt(cell(c + k));
  // The first figure goes ahead of the market name and the other three follow in reverse column
  // order, so a change of column layout has to be matched here.
  pane_->SetTimeBand(isHigh_, values[0], cell(0), values[3], values[2], values[1],
                     chart->Bar(previousBar_).Date, chart->Bar(markerBar_).Date);
  pane_->Invalidate();
}

void TTradeBnd::MarkCurrentCells()
{
  const int row = grid_->currentRow();
  const int pressed = PressedGroup();
  // Setting a background emits itemChanged, which would mark the table as modified without an
  // edit.
  const QSignalBlocker quiet(grid_);
  for (int r = 0; r < grid_->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      if (QTableWidgetItem* item = grid_->item(r, c)) {
        const bool on = r == row && pressed >= 0 && c >= 2 + 4 * pressed && c < 6 + 4 * pressed;
        item->setBackground(on ? QBrush(kCurrent) : QBrush());
      }
}

QString TTradeBnd::FilePath() { return GetSetsDir() + QStringLiteral("timeband.txt"); }

// Only blanks and a plain 0 count as empty; a cell with 0.0 keeps its row. Load and Save both drop
// rows by this test.
bool TTradeBnd::RowIsEmpty(const QStringList& cells)
{
  for (const QString& c : cells) {
    const QString t = c.trimmed();
    if (!t.isEmpty() && t != QLatin1String("0"))
      return false;
  }
  return true;
}

// Replaces the whole table without marking it modified. Short rows are filled up with blanks, and
// cells past kColumns are ignored.
void TTradeBnd::SetRows(const std::vector<QStringList>& rows)
{
  filling_ = true;
  grid_->setRowCount(0);
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r)
    for (int c = 0; c < kColumns; ++c)
      grid_->SetCell(r, c, c < rows[size_t(r)].size() ? rows[size_t(r)][c] : QString());
  filling_ = false;
}

// Returns false and leaves the rows alone when the path is not a file or cannot be opened.
bool TTradeBnd::Load()
{
  const QString path = FilePath();
  // A first use has no file yet: the table starts empty.
  if (!QFileInfo::exists(path)) {
    SetRows({});
    return true;
  }
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    ShowMessageBox(QStringLiteral("Unable to load ") + path);
    return false;
  }
  const QString text = QString::fromLocal8Bit(file.readAll());
  std::vector<QStringList> rows;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    QString l = line;
    // The file is opened without text translation, so Windows line ends still carry their carriage
    // return.
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
    QStringList cells = SplitSetLine(l, QLatin1Char(','));
    if (RowIsEmpty(cells))
      continue;
    while (cells.size() < kColumns)
      cells << QString();
    rows.push_back(cells.mid(0, kColumns));
  }
  SetRows(rows);
  return true;
}

// A failed write leaves the grid and modified_ untouched, so the edits can be saved again. After a
// good one the grid is refilled from the written rows, which removes the empty ones.
bool TTradeBnd::Save()
{
  TSetTable table;
  for (const QStringList& row : grid_->Rows(false))
    if (!RowIsEmpty(row))
      table.push_back(row);
  try {
    WriteSetFile(FilePath(), table);
  } catch (const ESetFileError& e) {
    ShowMessageBox(e.Message());
    return false;
  }
  SetRows(table);
  modified_ = false;
  return true;
}

void TTradeBnd::NewRow() { InsertNewRow(std::max(grid_->currentRow(), 0)); }

void TTradeBnd::InsertNewRow(int row)
{
  filling_ = true;
  grid_->insertRow(row);
  const QStringList cells = NewRowCells();
  for (int c = 0; c < kColumns; ++c)
    grid_->SetCell(row, c, cells[c]);
  filling_ = false;
  // The fill above was kept from counting as an edit, so the new row is recorded by hand.
  modified_ = true;
  grid_->setCurrentCell(row, 0);
  grid_->setFocus();
}

void TTradeBnd::DeleteRow()
{
  const int row = grid_->currentRow();
  if (row < 0 || !ConfirmDelete(QStringLiteral("this row")))
    return;
  grid_->removeRow(row);
  modified_ = true;
}

// Each call reverses the direction for the next one. Swapping the comparison, rather than
// reversing the result, keeps rows of the same market in their present order both ways. A re-order
// alone does not count as an unsaved change.
void TTradeBnd::SortByMarket()
{
  std::vector<QStringList> rows = grid_->Rows(false);
  const bool down = descending_;
  std::stable_sort(rows.begin(), rows.end(), [down](const QStringList& a, const QStringList& b) {
    const int cmp = QString::compare(a.value(0), b.value(0), Qt::CaseInsensitive);
    return down ? cmp > 0 : cmp < 0;
  });
  descending_ = !descending_;
  const bool was = modified_;
  SetRows(rows);
  modified_ = was;
}

// The band is applied first, so it is drawn even if the user then declines to close with unsaved
// edits.
void TTradeBnd::CloseTable()
{
  ApplyBand();
  close();
}

void TTradeBnd::Cancel()
{
  if (pane_) {
    pane_->ClearTimeBand();
    pane_->Invalidate();
  }
  // Cleared before close so that closeEvent does not ask about the edits; the next show loads the
  // file again.
  modified_ = false;
  close();
}

void TTradeBnd::showEvent(QShowEvent* event)
{
  QWidget::showEvent(event);
  Load();
  ApplyBand();
  modified_ = false;
  TQvChartBox* box = Box();
  // A listener_ below 0 means none is registered, which keeps a repeated show from adding a second
  // one.
  if (listener_ < 0 && box && box->Marker())
    listener_ = box->Marker()->AddListener([this](int32_t bar) { SetMarkerBar(bar); }, this);
}

// The destructor runs this too, and an exception leaving it would end the program, so all are
// swallowed. Resetting listener_ makes a second call do nothing and lets showEvent register again.
void TTradeBnd::RemoveListener()
{
  try {
    TQvChartBox* box = Box();
    if (listener_ >= 0 && box && box->Marker())
      box->Marker()->RemoveListener(listener_);
  } catch (...) {
  }
  listener_ = -1;
}

void TTradeBnd::hideEvent(QHideEvent* event)
{
  RemoveListener();
  QWidget::hideEvent(event);
}

bool TTradeBnd::eventFilter(QObject* watched, QEvent* event)
{
  // Down on the last row moves past the table's end: a new row comes.
  if (watched == grid_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && grid_->currentRow() == grid_->rowCount() - 1) {
    // An empty table also gets here, as its current row -1 equals 0 - 1, and receives row 0.
    // Returning true keeps the key from the grid, because InsertNewRow has already moved the
    // current cell.
    InsertNewRow(grid_->rowCount());
    return true;
  }
  // Waits for the release because by then the grid has handled the press, so ApplyBand reads the
  // new row.
  if (watched == grid_ && event->type() == QEvent::KeyRelease) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down)
      ApplyBand();
  }
  return QWidget::eventFilter(watched, event);
}

// The event is ignored on both paths: a refusal leaves the window open, otherwise hide takes it
// off the screen and hideEvent drops the marker listener, while the instance lives on.
void TTradeBnd::closeEvent(QCloseEvent* event)
{
  if (modified_ && !ConfirmCloseWithoutSaving()) {
    event->ignore();
    return;
  }
  modified_ = false;
  hide();
  event->ignore();
}
