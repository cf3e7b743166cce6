/*
 * Shows the figures behind price and time zone reports in dialogs. The two detail forms fill
 * labels and a small grid from a report, and their "More detail" buttons open a modal swing list
 * on one of the report's statistic lists. That swing list holds a pointer and not a copy, so the
 * report must outlive it, and sorting there reorders the report's own list. A delegate asks the
 * swing list which rows are trimmed and strikes them through, and the same rows can be printed.
 */
#include "timing/zones/zoneforms.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "core/widgets/qvgrid.h"
#include "timing/zones/przreport.h"
#include "timing/zones/rzstats.h"
#include "timing/zones/trzreport.h"

namespace {

// The minimum width keeps the value column from collapsing while the label is still empty.
QLabel* Value(QWidget* parent)
{
  auto* l = new QLabel(parent);
  l->setMinimumWidth(120);
  return l;
}

// "Name" beside its value label, as one row of the form's label grid.
void AddRow(QGridLayout* grid, int row, const QString& caption, QLabel* value)
{
  // The caption label has no parent yet. It gets one when the label grid is added to the layout of
  // the form.
  grid->addWidget(new QLabel(caption), row, 0);
  grid->addWidget(value, row, 1);
}

// Cells are read-only for the user and are filled from code. The row numbers at the left are
// hidden.
TQvGrid* NewGrid(QWidget* parent, int columns, int rows)
{
  auto* g = new TQvGrid(parent);
  g->setColumnCount(columns);
  g->setRowCount(rows);
  g->verticalHeader()->hide();
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

// The two percent columns mirror each other around the median: a discard of 10 gives "10%" and
// "90%".
QStringList DetailHeader(int32_t discard)
{
  return {QStringLiteral("Type"), QStringLiteral("# Swings"), QStringLiteral(" Min"),
          QString::number(discard) + QLatin1Char('%'), QStringLiteral("Median"),
          QString::number(100 - discard) + QLatin1Char('%'), QStringLiteral(" Max")};
}

// Rounds to the nearest integer, with halves going away from zero.
int Rounded(double v) { return int(std::lround(v)); }

// The detail windows' frame: the labels, the grid, and a row of the two "More
// detail" buttons with Close.
template <typename TForm>
void LayOutDetail(TForm* form, QLayout* labels, QWidget* grid, const QString& more, QSize size)
{
  // TForm must be a QDialog with MoreRetracement and MoreAlternate, since the buttons connect
  // straight to those members.
  auto* moreRet = new QPushButton(more, form);
  auto* moreAlt = new QPushButton(more, form);
  auto* close = new QPushButton(QStringLiteral("Close"), form);
  moreRet->setObjectName(QStringLiteral("cmdMoreRetracement"));
  moreAlt->setObjectName(QStringLiteral("cmdMoreAlternate"));
  QObject::connect(moreRet, &QPushButton::clicked, form, &TForm::MoreRetracement);
  QObject::connect(moreAlt, &QPushButton::clicked, form, &TForm::MoreAlternate);
  QObject::connect(close, &QPushButton::clicked, form, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(moreRet);
  buttons->addWidget(moreAlt);
  // The stretch takes the spare width, which keeps Close at the right edge, apart from the two
  // detail buttons.
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(form);
  layout->addLayout(labels);
  layout->addWidget(grid, 1);
  layout->addLayout(buttons);
  form->resize(size);
}

}  // namespace

// ---- swing list

TfrmZoneGrid::TfrmZoneGrid(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmZoneGrid"));
  auto* labels = new QGridLayout;
  chartName_ = Value(this);
  swingFile_ = Value(this);
  projectFrom_ = Value(this);
  swingsUsed_ = Value(this);
  swingType_ = Value(this);
  AddRow(labels, 0, QStringLiteral("Chart:"), chartName_);
  AddRow(labels, 1, QStringLiteral("Swing file:"), swingFile_);
  AddRow(labels, 2, QStringLiteral("Project from:"), projectFrom_);
  AddRow(labels, 3, QStringLiteral("Swings used:"), swingsUsed_);
  AddRow(labels, 4, QStringLiteral("Type:"), swingType_);

  grid_ = NewGrid(this, 3, 0);
  grid_->setObjectName(QStringLiteral("grdZoneStats"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The third caption stays empty here because it depends on the report. ShowPRZ and ShowTRZSwings
  // set it.
  grid_->setHorizontalHeaderLabels({QStringLiteral("1st Pivot Date"), QStringLiteral("2nd Pivot Date"), QString()});
  // The grid does not take ownership of a delegate, so the form is made its parent and deletes it.
  grid_->setItemDelegate(new TTrimmedRowDelegate(this));
  grid_->setColumnWidth(0, 110);
  grid_->setColumnWidth(1, 110);
  // The third column takes the rest of the grid's width.
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setMinimumWidth(400);

  sortDate_ = new QPushButton(QStringLiteral("Sort Date"), this);
  sortTime_ = new QPushButton(QStringLiteral("Sort Time"), this);
  auto* print = new QPushButton(QStringLiteral("Print"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  connect(sortDate_, &QPushButton::clicked, this, &TfrmZoneGrid::SortByDate);
  connect(sortTime_, &QPushButton::clicked, this, &TfrmZoneGrid::SortByTime);
  connect(print, &QPushButton::clicked, this, &TfrmZoneGrid::Print);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {sortDate_, sortTime_, print, close})
    buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(labels);
  layout->addWidget(grid_, 1);
  layout->addLayout(buttons);
  resize(440, 460);
}

// Sets everything Fill reads (list_, percent_, fromHigh_ and time_) before calling it. The sort
// buttons are hidden, so price swings stay in the order of the report's list, reversed when the
// pivot is not a low.
void TfrmZoneGrid::ShowPRZ(TPRZReport& report, const QString& projectFrom, bool alternate)
{
  sortDate_->hide();
  sortTime_->hide();
  setWindowTitle(QStringLiteral("PRZ Swings"));
  projectFrom_->setText(projectFrom);
  // The grid owns its header items and deletes the one replaced, so the form can be filled again
  // without a leak.
  grid_->setHorizontalHeaderItem(2, new QTableWidgetItem(alternate ? report.AlternateProjectionText()
                                                                   : report.RetracementProjectionText()));
  chartName_->setText(report.ChartName());
  swingFile_->setText(report.SwingFileName());
  swingsUsed_->setText(report.PivotSetName());
  swingType_->setText(alternate ? report.AlternateKindText() : report.RetracementKindText());
  // Chooses which projection text Fill shows in the third column. The method numbers differ
  // between the two lists: 3 means percent for alternates and 1 for retracements.
  percent_ = alternate ? report.AlternateMethod == 3 : report.RetracementMethod == 1;
  list_ = alternate ? &report.AlternateStats() : &report.RetracementStats();
  fromHigh_ = report.PivotKind != QChar('L');
  // Must be false here, because Fill casts the items to TPRZSwingStat whenever time_ is not set.
  time_ = false;
  Fill();
}

void TfrmZoneGrid::ShowPRZAlternate(TPRZReport& report, const QString& projectFrom)
{
  ShowPRZ(report, projectFrom, true);
}

void TfrmZoneGrid::ShowPRZRetracement(TPRZReport& report, const QString& projectFrom)
{
  ShowPRZ(report, projectFrom, false);
}

// Shows the time statistics of one list, in list order. The sort buttons come back, since ShowPRZ
// may have hidden them on the same form.
void TfrmZoneGrid::ShowTRZSwings(TTRZReport& report, bool retracement, const QString& projectFrom)
{
  sortDate_->show();
  sortTime_->show();
  setWindowTitle(QStringLiteral("TRZ Swings"));
  projectFrom_->setText(projectFrom);
  grid_->setHorizontalHeaderItem(2, new QTableWidgetItem(QStringLiteral("Time")));
  chartName_->setText(report.ChartName());
  swingFile_->setText(report.SwingFileName());
  swingsUsed_->setText(report.PivotSetName());
  // The pivot's kind is taken from the last letter of the text, so callers must pass one that ends
  // in it, as the detail form's "Project from" label does. From a high, retracements are "H - L"
  // and alternates "L - L".
  const bool high = projectFrom.endsWith(QLatin1Char('H'));
  if (high)
    swingType_->setText(retracement ? QStringLiteral("H - L") : QStringLiteral("L - L"));
  else
    swingType_->setText(retracement ? QStringLiteral("L - H") : QStringLiteral("H - H"));
  list_ = retracement ? report.RetracementStats() : report.AlternateStats();
  fromHigh_ = false;
  time_ = true;
  Fill();
}

// Rebuilds the rows and the map from grid row to list index. It must run again after each change
// to the list or its order, or RowTrimmed would look up the wrong swing. A null list gives an
// empty grid.
void TfrmZoneGrid::Fill()
{
  const int32_t count = list_ ? list_->Count() : 0;
  grid_->setRowCount(count);
  rowItems_.assign(size_t(count), 0);
  for (int32_t i = 0; i < count; ++i) {
    const TRZSwingStat* s = list_->Item(i);
    // Projections from a high are listed in reverse: of 5 items, item 0 goes to row 4 and item 4
    // to row 0.
    const int32_t row = fromHigh_ ? count - 1 - i : i;
    rowItems_[size_t(row)] = i;
    QString third;
    if (time_)
      third = s->ValueText();
    else {
      // Valid only because time_ is false just for lists that ShowPRZ took from a price report.
      const auto* p = static_cast<const TPRZSwingStat*>(s);
      third = percent_ ? p->PercentProjectionText() : p->RangeProjectionText();
    }
    grid_->SetCell(row, 0, s->StartDateText());
    grid_->SetCell(row, 1, s->EndDateText());
    grid_->SetCell(row, 2, third);
  }
  // The strike-through lines come from the delegate and not from the cell texts, so the whole view
  // is repainted even where a text stayed the same.
  grid_->viewport()->update();
}

// dataRow counts from 1, so row 1 is the first entry of rowItems_. Numbers outside the filled rows
// give false, as does a form without a list.
bool TfrmZoneGrid::RowTrimmed(int dataRow) const
{
  if (!list_ || dataRow < 1 || dataRow > int(rowItems_.size()))
    return false;
  return list_->Item(rowItems_[size_t(dataRow - 1)])->Trimmed;
}

// The new order stays in the report after this window closes, and a list opened later on the same
// report starts with it.
void TfrmZoneGrid::SortByDate()
{
  if (!list_)
    return;
  list_->SortByStartDate();
  Fill();
}

void TfrmZoneGrid::SortByTime()
{
  if (!list_)
    return;
  list_->SortByValue();
  Fill();
}

// Works in device dots derived from the resolution, so the page looks alike on a printer and in a
// PDF. At 600 dpi a line is 100 dots high, the columns start at 300, 1200 and 2100, and the first
// baseline is at 300.
void TfrmZoneGrid::PrintTo(QPagedPaintDevice& device)
{
  // A QPrinter is not a QPdfWriter, so this cast gives null for it. Print sets the document name
  // on the printer instead.
  if (auto* pdf = dynamic_cast<QPdfWriter*>(&device))
    pdf->setTitle(QStringLiteral("Tessaline"));
  QPainter p;
  // If the device cannot be opened for painting, nothing is drawn and the caller is not told.
  if (!p.begin(&device))
    return;
  const double dpiX = device.logicalDpiX();
  const double dpiY = device.logicalDpiY();
  QFont normal(QStringLiteral("Courier New"));
  normal.setPointSize(11);
  QFont bold = normal;
  bold.setBold(true);
  const int line = Rounded(dpiY / 6);
  const int cols[3] = {Rounded(0.5 * dpiX), Rounded(2 * dpiX), Rounded(3.5 * dpiX)};
  const int labelEnd = Rounded(1.5 * dpiX);
  int y = Rounded(0.5 * dpiY);
  const std::pair<const char*, QLabel*> headings[5] = {{"Chart: ", chartName_},
                                                       {"Swing file: ", swingFile_},
                                                       {"Project from: ", projectFrom_},
                                                       {"Swings used: ", swingsUsed_},
                                                       {"Type: ", swingType_}};
  for (const auto& [caption, label] : headings) {
    const QString c = QString::fromLatin1(caption);
    p.setFont(bold);
    // Captions are right-aligned against labelEnd, where the value starts. At 600 dpi labelEnd is
    // 900, so a caption 400 dots wide starts at 500. The width is measured with the bold font on
    // this device, as it is drawn.
    p.drawText(labelEnd - QFontMetrics(bold, &device).horizontalAdvance(c), y, c);
    p.setFont(normal);
    p.drawText(labelEnd, y, label->text());
    y += line;
  }
  y += line;  // the empty line
  const std::vector<QStringList> rows = grid_->Rows(true);
  for (size_t r = 0; r < rows.size(); ++r) {
    p.setFont(r == 0 ? bold : normal);
    // The second test stops at the end of a row with fewer than three cells, which would otherwise
    // be read out of range.
    for (int c = 0; c < 3 && c < rows[r].size(); ++c)
      p.drawText(cols[c], y, rows[r][c]);
    y += line;
  }
  p.end();
}

// Leaving the dialog without accepting prints nothing. The document name is set before PrintTo
// starts the print job.
void TfrmZoneGrid::Print()
{
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted)
    return;
  printer.setDocName(QStringLiteral("Tessaline"));
  PrintTo(printer);
}

// The form is also the parent, so form_ stays valid as long as the delegate exists.
TTrimmedRowDelegate::TTrimmedRowDelegate(TfrmZoneGrid* form) : QStyledItemDelegate(form), form_(form) {}

void TTrimmedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
  // The normal cell is painted first so that the dotted line lies on top of its text and
  // background.
  QStyledItemDelegate::paint(painter, option, index);
  // Model rows count from 0 and RowTrimmed from 1, hence the added one.
  if (!form_->RowTrimmed(index.row() + 1))
    return;
  // The view uses one painter for many cells, so the pen is restored to keep it out of the next
  // one. Each cell draws its own stretch from edge to edge, which together make a line across the
  // row.
  painter->save();
  painter->setPen(QPen(QColor(192, 192, 192), 1, Qt::DotLine));
  const int y = option.rect.center().y();
  painter->drawLine(option.rect.left(), y, option.rect.right(), y);
  painter->restore();
}

// ---- price zone detail

TfrmZoneDetail::TfrmZoneDetail(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmZoneDetail"));
  setWindowTitle(QStringLiteral("Price Rhythm Zone Detail"));
  auto* labels = new QGridLayout;
  swingFile_ = Value(this);
  swingsUsed_ = Value(this);
  projectFrom_ = Value(this);
  overlap_ = Value(this);
  AddRow(labels, 0, QStringLiteral("Swing file:"), swingFile_);
  AddRow(labels, 1, QStringLiteral("Swings used:"), swingsUsed_);
  AddRow(labels, 2, QStringLiteral("Project from:"), projectFrom_);
  AddRow(labels, 3, QStringLiteral("Price overlap:"), overlap_);
  // Row 0 is for retracements and row 2 for alternates, with row 1 left blank between them. The
  // kind texts and the "0" and "100" captions only hold the place until ShowReport replaces them.
  grid_ = NewGrid(this, 7, 3);
  grid_->setObjectName(QStringLiteral("grdZoneDet"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("# Swings"), QStringLiteral(" Min"),
                                    QStringLiteral("0"), QStringLiteral("Median"), QStringLiteral("100"),
                                    QStringLiteral(" Max")});
  grid_->SetCell(0, 0, QStringLiteral(" Ret%"));
  grid_->SetCell(2, 0, QStringLiteral(" Alt%"));
  for (int c = 0; c < 7; ++c)
    grid_->setColumnWidth(c, 66);
  LayOutDetail(this, labels, grid_, QStringLiteral("More Detail..."), QSize(520, 300));
}

// Keeps a pointer to the report for the two detail buttons, so the report must stay alive while
// this form can be used.
void TfrmZoneDetail::ShowReport(TPRZReport& report)
{
  report_ = &report;
  swingFile_->setText(report.SwingFileName());
  swingsUsed_->setText(report.PivotSetName());
  projectFrom_->setText(report.PivotDateText() + QLatin1Char(' ') + report.PivotKind);
  // The overlap is written lower price first from a low and upper price first from any other pivot
  // kind.
  if (report.PivotKind == QChar('L'))
    overlap_->setText(report.OverlapLowerText() + QStringLiteral(" - ") + report.OverlapUpperText());
  else
    overlap_->setText(report.OverlapUpperText() + QStringLiteral(" - ") + report.OverlapLowerText());
  grid_->setHorizontalHeaderItem(3, new QTableWidgetItem(QString::number(report.DiscardPercent) + QLatin1Char('%')));
  grid_->setHorizontalHeaderItem(5,
                                 new QTableWidgetItem(QString::number(100 - report.DiscardPercent) + QLatin1Char('%')));
  const char* names[5] = {"Min", "Lwr", "Med", "Upr", "Max"};
  grid_->SetCell(0, 0, QLatin1Char(' ') + report.RetracementKindText());
  grid_->SetCell(0, 1, QString::number(report.RetracementCount()));
  grid_->SetCell(2, 0, QLatin1Char(' ') + report.AlternateKindText());
  grid_->SetCell(2, 1, QString::number(report.AlternateCount()));
  // The names are the keys for the zone values, in column order after the two leading columns:
  // "Min" goes to column 2 and "Max" to column 6.
  for (int c = 0; c < 5; ++c) {
    grid_->SetCell(0, c + 2, report.RetracementZoneValue(QString::fromLatin1(names[c])));
    grid_->SetCell(2, c + 2, report.AlternateZoneValue(QString::fromLatin1(names[c])));
  }
}

void TfrmZoneDetail::MoreRetracement()
{
  if (!report_)
    return;
  // The list lives on the stack and exec blocks until it is closed, so its pointer into the report
  // is used only during this call.
  TfrmZoneGrid list(this);
  list.ShowPRZRetracement(*report_, projectFrom_->text());
  list.exec();
}

void TfrmZoneDetail::MoreAlternate()
{
  if (!report_)
    return;
  TfrmZoneGrid list(this);
  list.ShowPRZAlternate(*report_, projectFrom_->text());
  list.exec();
}

// ---- time zone detail

TTimeRhythmZoneDetailForm::TTimeRhythmZoneDetailForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TTimeRhythmZoneDetailForm"));
  setWindowTitle(QStringLiteral("Time Rhythm Zone Detail"));
  auto* labels = new QGridLayout;
  swingFile_ = Value(this);
  swingsUsed_ = Value(this);
  projectFrom_ = Value(this);
  alternateFrom_ = Value(this);
  overlap_ = Value(this);
  // Kept as a member and added without AddRow, because Fill rewrites this caption with the kind of
  // the pivot.
  daysFrom_ = new QLabel(QStringLiteral("Days from :"), this);
  daysFromHL_ = Value(this);
  AddRow(labels, 0, QStringLiteral("Swing file:"), swingFile_);
  AddRow(labels, 1, QStringLiteral("Swings used:"), swingsUsed_);
  AddRow(labels, 2, QStringLiteral("Project from:"), projectFrom_);
  AddRow(labels, 3, QStringLiteral("Alternate from:"), alternateFrom_);
  labels->addWidget(daysFrom_, 4, 0);
  labels->addWidget(daysFromHL_, 4, 1);
  AddRow(labels, 5, QStringLiteral("Time overlap:"), overlap_);
  grid_ = NewGrid(this, 7, 4);
  grid_->setObjectName(QStringLiteral("grdZoneDet"));
  // The 10 only gives the columns a caption at first. Fill puts in the report's own discard
  // percentage.
  grid_->setHorizontalHeaderLabels(DetailHeader(10));
  for (int c = 0; c < 7; ++c)
    grid_->setColumnWidth(c, 72);
  LayOutDetail(this, labels, grid_, QStringLiteral("More detail..."), QSize(560, 340));
}

// Filling on each show event, before the base class handles it, brings the form up to date with
// the report whenever it is opened again.
void TTimeRhythmZoneDetailForm::showEvent(QShowEvent* event)
{
  Fill();
  QDialog::showEvent(event);
}

void TTimeRhythmZoneDetailForm::Fill()
{
  if (!report_)
    return;
  TTRZReport& r = *report_;
  const QString k = QString(r.PivotKind);
  // The opposite kind of the pivot. It labels the previous pivot, where alternates are counted
  // from, and the turn that both zones project.
  const QString o = r.PivotKind == QChar('L') ? QStringLiteral("H") : QStringLiteral("L");
  swingFile_->setText(r.SwingFileName());
  swingsUsed_->setText(r.PivotSetName());
  projectFrom_->setText(r.PivotDateText() + QLatin1Char(' ') + k);
  alternateFrom_->setText(r.PreviousPivotDateText() + QLatin1Char(' ') + o);
  daysFrom_->setText(QStringLiteral("Days from ") + k + QLatin1Char(':'));
  // Must come before the overlap is read below. For a report read from a workspace it returns
  // false and the stored dates are shown.
  r.ComputeZoneDates();
  const int32_t pivotBar = r.DateToBar(r.PivotDate);
  // Distances are differences of bar numbers: with the pivot at bar 200 and an overlap from bar
  // 210 to 215, the label shows 10 and 15.
  daysFromHL_->setText(QString::asprintf("     %d            %d", r.DateToBar(r.OverlapStart) - pivotBar,
                                         r.DateToBar(r.OverlapEnd) - pivotBar));
  if (r.OverlapStart >= r.OverlapEnd)
    overlap_->setText(QStringLiteral("none"));
  else
    overlap_->setText(r.OverlapStartText() + QStringLiteral(" - ") + r.OverlapEndText());
  grid_->setHorizontalHeaderLabels(DetailHeader(r.DiscardPercent));
  // All cells are emptied first, because the loop below skips bounds that do not exist and would
  // leave the values of an earlier fill standing.
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 7; ++c)
      grid_->SetCell(row, c, QString());
  grid_->SetCell(0, 0, k + QStringLiteral("- ") + o);
  grid_->SetCell(2, 0, o + QStringLiteral("- ") + o);
  grid_->SetCell(0, 1, QString::number(r.RetracementCount()));
  grid_->SetCell(2, 1, QString::number(r.AlternateCount()));
  const char* names[5] = {"MIN", "LWR", "MED", "UPR", "MAX"};
  // Rows work in pairs: 0 and 2 hold the durations, 1 and 3 the dates they lead to. A retracement
  // of 12 is counted from the pivot, an alternate of 12 from the pivot before it. The lists are
  // null in a report read from a workspace, so its cells stay blank.
  for (int c = 0; c < 5; ++c) {
    if (r.RetracementStats())
      if (const TRZSwingStat* s = ZoneBound(*r.RetracementStats(), QString::fromLatin1(names[c]))) {
        grid_->SetCell(0, c + 2, s->ValueText());
        grid_->SetCell(1, c + 2, r.ProjectedDateText(s->Value()));
      }
    if (r.AlternateStats())
      if (const TRZSwingStat* s = ZoneBound(*r.AlternateStats(), QString::fromLatin1(names[c]))) {
        grid_->SetCell(2, c + 2, s->ValueText());
        grid_->SetCell(3, c + 2, r.AlternateDateText(s->Value()));
      }
  }
}

// Unlike the price form, this one must also test the list, which is null in a report read from a
// workspace.
void TTimeRhythmZoneDetailForm::MoreRetracement()
{
  if (!report_ || !report_->RetracementStats())
    return;
  TfrmZoneGrid list(this);
  list.ShowTRZSwings(*report_, true, projectFrom_->text());
  list.exec();
}

void TTimeRhythmZoneDetailForm::MoreAlternate()
{
  if (!report_ || !report_->AlternateStats())
    return;
  TfrmZoneGrid list(this);
  // Passes the "Project from" text and not the "Alternate from" one, since ShowTRZSwings derives
  // the type from the pivot's own letter: a text ending in L gives "H - H".
  list.ShowTRZSwings(*report_, false, projectFrom_->text());
  list.exec();
}
