/*
 * Shows a list of projected prices and its bins in two tables and keeps the tables, the row
 * buttons and a histogram in the price strip in step with it. The list is the single source:
 * commands, sorting and loading act on it, and Refill, hung on its OnChanged callback, rebuilds
 * the display from it. The histogram paints from this form's own list, so it must leave the strip
 * before the form dies. Saving and loading go by a study number, which is passed on to the
 * histogram.
 */
#include "drawing/cpp/cppgridform.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrinter>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "chart/box/pricestudybox.h"
#include "core/log/messages.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/controlhelpers.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "drawing/cpp/cppstore.h"
#include "drawing/cpp/pricehistogram.h"

namespace {

const char* const kHeaders[13] = {"Projection", "Ratio", "Type", "Project", "from", "H/L", "1st",
                                  " from", "H/L", "2nd", "from", "H/L", ""};

}  // namespace

TCPPGridForm::TCPPGridForm(TChartView* view, TQvPriceStudyBox* strip, const QString& chartName,
                           int32_t chartNo, QWidget* parent)
  : QWidget(parent, Qt::Tool), view_(view), strip_(strip), chartName_(chartName), chartNo_(chartNo)
{
  rollBar_ = new TQvRollBar(this);
  auto* layout = new QVBoxLayout(this);
  grid_ = new TQvGrid(this);
  grid_->setColumnCount(13);
  QStringList headers;
  for (const char* h : kHeaders)
    headers << QString::fromLatin1(h);
  grid_->setHorizontalHeaderLabels(headers);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Widths are multiples of an X in the grid's font. If that is 8 pixels, column 0 gets 72 and
  // column 5 gets 3 * 8 - 1 = 23.
  const int w = QFontMetrics(grid_->font()).horizontalAdvance(QLatin1Char('X'));
  const int widths[13] = {9 * w, 6 * w, 4 * w, 16 * w, 8 * w, 3 * w - 1, 16 * w - 2,
                          8 * w, 3 * w - 1, 16 * w - 2, 8 * w, 3 * w - 1, 0};
  int total = 0;
  for (int c = 0; c < 13; ++c) {
    grid_->setColumnWidth(c, widths[c]);
    total += widths[c];
  }
  // Column 12 carries the raw price of the row; being hidden, it is also left out of the printed
  // table.
  grid_->setColumnHidden(12, true);
  // Only the first header sorts; each click on it flips the direction and then sorts again.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column != 0)
      return;
    list_.SetDescending(!list_.Descending());
    list_.SortByPrice();
  });
  layout->addWidget(grid_);
  bins_ = new QTableWidget(0, 3, this);
  bins_->setHorizontalHeaderLabels({"Low", "High", "Count"});
  bins_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(bins_);
  auto* buttons = new QHBoxLayout;
  remove_ = new QPushButton(QStringLiteral("Remove highlighted rows..."), this);
  keep_ = new QPushButton(QStringLiteral("Keep only highlighted rows..."), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  print_ = new QPushButton(QStringLiteral("Print Table..."), this);
  borders_ = new QCheckBox(QStringLiteral("Print with col/row borders"), this);
  buttons->addWidget(print_);
  buttons->addWidget(borders_);
  buttons->addWidget(remove_);
  buttons->addWidget(keep_);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(remove_, &QPushButton::clicked, this, &TCPPGridForm::RemoveHighlightedRows);
  connect(keep_, &QPushButton::clicked, this, &TCPPGridForm::KeepOnlyHighlightedRows);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(print_, &QPushButton::clicked, this, &TCPPGridForm::PrintTable);
  // Hooked up only now, because Refill uses both tables and both row buttons; the call at the end
  // fills them for the first time.
  list_.OnChanged = [this] { Refill(); };
  resize(total + 60, 420);  // every column in sight
  UpdateCaption();
  Refill();
}

// The callback goes first, so that nothing done to the list during teardown can reach Refill.
TCPPGridForm::~TCPPGridForm()
{
  list_.OnChanged = nullptr;
  if (Histogram())
    strip_->SetAnalysis(nullptr);  // it paints this form's list
}

// Null when the strip is gone, is empty or holds another kind of analysis, so callers must test
// the result.
TPriceHistogram* TCPPGridForm::Histogram() const
{
  return strip_ ? dynamic_cast<TPriceHistogram*>(strip_->Analysis()) : nullptr;
}

void TCPPGridForm::Refill()
{
  const auto& rows = list_.Rows();
  grid_->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    const bool lit = list_.IsHighlighted(r);
    for (int c = 0; c < 13; ++c) {
      // setItem hands the item to the table, which deletes the one it replaces; rebuilding every
      // cell also clears old highlighting.
      auto* item = new QTableWidgetItem(c == 12 ? rows[size_t(r)].RawPrice : rows[size_t(r)].Cells[size_t(c)]);
      const bool centred = c == 1 || c == 2 || c == 5 || c == 8 || c == 11;
      item->setTextAlignment(c == 12 ? Qt::AlignLeft | Qt::AlignVCenter
                             : centred ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
      if (lit)
        item->setBackground(QColor(Qt::yellow));
      grid_->setItem(r, c, item);
    }
  }
  // Brings the first highlighted row to the top of the view, so a chosen bin's rows are in sight
  // at once.
  if (list_.FirstHighlighted() >= 0)
    grid_->scrollToItem(grid_->item(list_.FirstHighlighted(), 0), QAbstractItemView::PositionAtTop);
  FillLastGridColumn(grid_, 0);
  const auto& bins = list_.Bins();
  bins_->setRowCount(int(bins.size()));
  for (int r = 0; r < int(bins.size()); ++r) {
    bins_->setItem(r, 0, new QTableWidgetItem(QString::number(bins[size_t(r)].Low, 'f', 2)));
    bins_->setItem(r, 1, new QTableWidgetItem(QString::number(bins[size_t(r)].High, 'f', 2)));
    bins_->setItem(r, 2, new QTableWidgetItem(QString::number(bins[size_t(r)].Count)));
  }
  // Both commands need a selected bin and at least one highlighted row; highlighting alone does
  // not enable them.
  const bool canDelete = list_.HasSelectedBin() && list_.FirstHighlighted() >= 0;
  remove_->setEnabled(canDelete);
  keep_->setEnabled(canDelete);
  ShowHistogram();
}

// The caption goes back to the chart name alone, without a study name.
void TCPPGridForm::Clear()
{
  list_.Clear();
  UpdateCaption();
}

void TCPPGridForm::UpdateCaption(const QString& name)
{
  QString caption = QStringLiteral("Custom Price Projection - ") + chartName_;
  if (!name.isEmpty())
    caption += QStringLiteral(" - ") + name;
  setWindowTitle(caption);
  rollBar_->SetCaption(caption);
}

// A histogram is created only for an empty strip, so an analysis already there is never replaced.
// The repaint runs in either case, because an existing histogram has to follow changes in the
// list.
void TCPPGridForm::ShowHistogram()
{
  if (!strip_)
    return;
  if (!list_.Bins().empty() && !strip_->Analysis())
    TPriceHistogram::Create(view_, strip_, &list_);
  strip_->Invalidate();
}

void TCPPGridForm::ShowBinAt(double price)
{
  show();
  list_.SelectBinAt(price);
}

bool TCPPGridForm::SaveAs()
{
  // The asker starts from the list's current name and edits this copy; a cancel therefore leaves
  // the list's name alone.
  QString name = list_.Name();
  if (AskName && !AskName(name))
    return false;
  if (name.trimmed().isEmpty())
    return false;  // a study is stored under a name
  // A negative number means the save failed; otherwise it identifies the stored study and goes to
  // the histogram, if one is in the strip.
  const int32_t number = SaveCppStudy(list_, name, chartNo_);
  if (number < 0) {
    ShowMessageBox(QStringLiteral("The CPP study could not be saved."));
    return false;
  }
  if (TPriceHistogram* h = Histogram())
    h->SetHistogramNumber(number);
  UpdateCaption(name);
  return true;
}

// The list is loaded first, since the caption takes its study name from it.
void TCPPGridForm::LoadHistogram(int32_t number)
{
  LoadCppStudy(list_, number);
  if (TPriceHistogram* h = Histogram())
    h->SetHistogramNumber(number);
  UpdateCaption(list_.Name());
}

bool TCPPGridForm::PrintTable()
{
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted)
    return false;
  PrintTableTo(printer);
  return true;
}

void TCPPGridForm::PrintTableTo(QPagedPaintDevice& device) const
{
  // The busy cursor lasts as long as this object, until painting has ended.
  const TBusyCursor busy;
  grid_->PrintShownColumns(device, windowTitle(), borders_->isChecked());
}

// Refuses without asking when no row is highlighted; otherwise true only for Yes. The row commands
// are public, so this test guards them even when they are not started from their buttons.
bool TCPPGridForm::ConfirmDeleting(const QString& what)
{
  if (list_.FirstHighlighted() < 0) {
    ShowMessageBox(QStringLiteral("Nothing to delete"));
    return false;
  }
  return MessageDialog(QStringLiteral("Are you sure you want to\n\rdelete ") + what + QStringLiteral("?"),
                       mbYes | mbNo) == mrYes;
}

void TCPPGridForm::RemoveHighlightedRows()
{
  if (ConfirmDeleting(QStringLiteral("the selected row(s)")))
    list_.RemoveHighlightedRows();
}

void TCPPGridForm::KeepOnlyHighlightedRows()
{
  if (ConfirmDeleting(QStringLiteral("all bins except for the selected bin")))
    list_.KeepOnlyHighlightedRows();
}
