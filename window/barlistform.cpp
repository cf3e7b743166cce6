/*
 * Shows a chart's bars in a read-only grid with CSV export, and provides a small editor for
 * free-text notes. The bar dialog gets its data from ShowFor, which keeps the box and the visible
 * range in box_, first_ and last_. The export button reads those same fields at the click, so
 * ShowFor has to run before the dialog is shown. The visible range drives the grid and the export,
 * while the high and low labels cover the whole chart. The notes dialog just holds its text until
 * the caller fetches it with Text.
 */
#include "window/barlistform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/qvgrid.h"
#include "window/exportbars.h"

TBrowseBarListForm::TBrowseBarListForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TBrowseBarListForm"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  resize(666, 363);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  BarCountLabel = new QLabel(this);
  highLabel = new QLabel(this);
  lowlabel = new QLabel(this);
  top->addWidget(BarCountLabel);
  top->addStretch();
  top->addWidget(highLabel);
  top->addSpacing(20);
  top->addWidget(lowlabel);
  layout->addLayout(top);
  BarDisplayGrid = new TQvGrid(this);
  BarDisplayGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  BarDisplayGrid->verticalHeader()->setDefaultSectionSize(17);
  BarDisplayGrid->verticalHeader()->hide();
  BarDisplayGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(BarDisplayGrid);
  auto* buttons = new QHBoxLayout;
  ExportButton = new QPushButton(QStringLiteral("Export as CSV"), this);
  ExportButton->setToolTip(QStringLiteral("Export visible bars"));
  cmdClose = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(ExportButton);
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  layout->addLayout(buttons);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(ExportButton, &QPushButton::clicked, this, [this] {
    // The chart is looked up again at the click, since the box may have lost it by then. Until
    // ShowFor has found a chart, last_ is 0 and nothing is exported.
    if (box_ && box_->Chart() && last_ >= first_ && last_ > 0)
      ExportBarsToCsv(this, *box_->Chart(), first_, last_);
  });
}

void TBrowseBarListForm::ShowFor(TQvChartBox* box)
{
  box_ = box;
  const TChart* chart = box ? box->Chart() : nullptr;
  if (!chart)
    return;
  setWindowTitle(chart->GetName());
  TBusyCursor busy;
  const int32_t count = chart->BarCount();
  // Bar numbers start at 1 and the view can reach past the last bar, so the range is cut to real
  // bars. With 100 bars and a view of 95 to 110 it becomes 95 to 100, which makes n 6. On an empty
  // chart last_ is at most 0 and first_ at least 1, so n is 0.
  last_ = std::min(box->LastVisibleBar(), count);
  first_ = std::max(box->FirstVisibleBar(), 1);
  const int32_t n = std::max(0, last_ - first_ + 1);
  BarCountLabel->setText(QString::asprintf("%d bars, %d visible", count, n));

  std::vector<QStringList> rows;
  // One row more than there are bars, for the captions.
  rows.reserve(size_t(n) + 1);
  rows.push_back({" Date", " Open", " High", " Low", " Close", " Change", " Range", " Volume", " Op Int"});
  const QLocale locale;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = first_ + i;
    const TBar& b = chart->Bar(k);
    QString change = chart->ChangeText(k);
    // A blank stands where a fall has its minus sign, so that the digits of rises and falls start
    // alike.
    if (!change.startsWith(QLatin1Char('-')))
      change.prepend(QLatin1Char(' '));
    rows.push_back({chart->BarLongDateText(k), chart->OpenText(k), chart->HighText(k), chart->LowText(k),
                    chart->CloseText(k), change, chart->RangeText(k),
                    locale.toString(double(b.Volume), 'f', 0), locale.toString(double(b.OpenInterest), 'f', 0)});
  }
  BarDisplayGrid->SetRows(rows, true);
  BarDisplayGrid->setColumnWidth(0, 188);
  BarDisplayGrid->horizontalHeader()->setStretchLastSection(true);

  // The first real bar starts both searches; the earliest of equal highs
  // (lows) wins.
  if (count == 0) {
    highLabel->setText(QStringLiteral("high"));
    lowlabel->setText(QStringLiteral("low"));
  } else {
    int32_t hi = 1, lo = 1;
    for (int32_t k = 2; k <= count; ++k) {
      if (chart->High(k) > chart->High(hi))
        hi = k;
      if (chart->Low(k) < chart->Low(lo))
        lo = k;
    }
    highLabel->setText(QStringLiteral("high ") + chart->FormatPrice(false, false, chart->High(hi)) +
                       QStringLiteral("  ") + chart->BarLongDateText(hi));
    lowlabel->setText(QStringLiteral("low ") + chart->FormatPrice(false, false, chart->Low(lo)) +
                      QStringLiteral("  ") + chart->BarLongDateText(lo));
  }
  // True from 31 bars on (31 + 1 - 16 is 16), so a long list opens at its newest bars and a
  // shorter one at its top.
  if (n + 1 - 16 > 15)
    BarDisplayGrid->scrollToBottom();
}

TNotesForm::TNotesForm(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TNotesForm"));
  setWindowTitle(QStringLiteral("Notes"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* layout = new QVBoxLayout(this);
  NotesMemo = new QPlainTextEdit(this);
  layout->addWidget(NotesMemo);
  auto* buttons = new QHBoxLayout;
  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setDefault(true);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  ClearButton = new QPushButton(QStringLiteral("Clear"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  for (QPushButton* b : {OkButton, CancelButton, ClearButton, help})
    buttons->addWidget(b);
  layout->addLayout(buttons);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Clear empties the editor but leaves the dialog open, so Cancel can still discard the clearing.
  connect(ClearButton, &QPushButton::clicked, NotesMemo, &QPlainTextEdit::clear);
  NotesMemo->setFocus();
}

void TNotesForm::SetText(const QString& text) { NotesMemo->setPlainText(text); }

QString TNotesForm::Text() const { return NotesMemo->toPlainText(); }
