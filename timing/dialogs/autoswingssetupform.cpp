/*
 * Shows the automatic swing degrees of a chart as a table and passes edits straight to the box's
 * swings manager, which holds the real state. Clicks go through CellClicked and typed numbers
 * through SetCellText; both change the manager, refill the table from it and repaint the chart, so
 * the table is a copy that can be rebuilt at any time. filling_ is set while code writes to the
 * widgets, so that their change signals are not taken for user edits. Degrees count from 1 and
 * table rows from 0.
 */
#include "timing/dialogs/autoswingssetupform.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/text/numberhelpers.h"
#include "timing/dialogs/swingdialogs.h"
#include "timing/swings/atrswings.h"

namespace {

// Integer or float spin editors for the "Min Bars" and "Factor" cells.
class TSpinDelegate : public QStyledItemDelegate {
public:
  TSpinDelegate(bool isFloat, QObject* parent) : QStyledItemDelegate(parent), float_(isFloat) {}
  // The editor's limits keep typed values in range: 1 to kMaxAutoBars for bars, kMinAutoFactor to
  // kMaxAutoFactor for factors, the latter with the one decimal that the cells show.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    if (float_) {
      auto* e = new QDoubleSpinBox(parent);
      e->setRange(kMinAutoFactor, kMaxAutoFactor);
      e->setSingleStep(0.1);
      e->setDecimals(1);
      return e;
    }
    auto* e = new QSpinBox(parent);
    e->setRange(1, kMaxAutoBars);
    return e;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override
  {
    const QString text = index.data().toString();
    if (auto* d = qobject_cast<QDoubleSpinBox*>(editor)) {
      double v = 1;
      TryStrToFloatAnySep(text, v);
      d->setValue(v);
    } else if (auto* s = qobject_cast<QSpinBox*>(editor)) {
      s->setValue(text.toInt());
    }
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
  {
    if (auto* d = qobject_cast<QDoubleSpinBox*>(editor))
      model->setData(index, QString::asprintf("%.1f", d->value()));
    else if (auto* s = qobject_cast<QSpinBox*>(editor))
      model->setData(index, QString::number(s->value()));
  }

private:
  bool float_;
};

}  // namespace

TAutoSwingsSetupForm::TAutoSwingsSetupForm(TQvChartBox* box, QWidget* parent) : QDialog(parent), box_(box)
{
  setWindowTitle(QStringLiteral("Setup Auto Swings"));
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableWidget(0, 6, this);
  grid_->setObjectName(QStringLiteral("DegreesGrid"));
  grid_->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Pri"), QStringLiteral("Ref"),
                                    QStringLiteral("View"), QStringLiteral("Min Bars"), QStringLiteral("Factor")});
  grid_->verticalHeader()->hide();
  // The table does not take ownership of its delegates, so having grid_ as parent is what frees
  // them.
  grid_->setItemDelegateForColumn(colMinBars, new TSpinDelegate(false, grid_));
  grid_->setItemDelegateForColumn(colFactor, new TSpinDelegate(true, grid_));
  grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(grid_);
  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(new QLabel(QStringLiteral("Length:"), this));
  lengthEdit_ = new QSpinBox(this);
  lengthEdit_->setObjectName(QStringLiteral("ATRLengthEdit"));
  lengthEdit_->setRange(1, kMaxAutoBars);
  lengthRow->addWidget(lengthEdit_);
  lengthRow->addStretch();
  layout->addLayout(lengthRow);
  auto* buttons = new QHBoxLayout;
  auto* useDefault = new QPushButton(QStringLiteral("Use Default"), this);
  auto* saveDefault = new QPushButton(QStringLiteral("Save as Default"), this);
  AddChartViewButtons(buttons, this, box_);
  buttons->addWidget(useDefault);
  buttons->addWidget(saveDefault);
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  buttons->addWidget(close);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(useDefault, &QPushButton::clicked, this, [this] {
    if (TSwingsManager* m = Manager()) {
      m->UseDefault();
      FillGrid();
      Repaint();
    }
  });
  connect(saveDefault, &QPushButton::clicked, this, [this] {
    if (TSwingsManager* m = Manager())
      m->SaveAsDefault();
  });
  connect(grid_, &QTableWidget::cellClicked, this, [this](int r, int c) {
    if (r >= 0 && (c == colPri || c == colRef || c == colView))
      CellClicked(r + 1, c);
  });
  // cellChanged also fires when code sets or alters an item. Without the filling_ check FillGrid
  // would write the displayed values back through SetCellText and queue another refill each time.
  connect(grid_, &QTableWidget::cellChanged, this, [this](int r, int c) {
    if (!filling_ && (c == colMinBars || c == colFactor))
      SetCellText(r + 1, c, grid_->item(r, c)->text());
  });
  connect(lengthEdit_, &QSpinBox::valueChanged, this, [this](int v) {
    if (filling_ || !Manager())
      return;
    Manager()->SetATRLength(std::min(v, lengthEdit_->maximum()));
    Repaint();
  });
  resize(380, 320);
}

TSwingsManager* TAutoSwingsSetupForm::Manager() const
{
  return box_ ? box_->SwingsManager() : nullptr;
}

void TAutoSwingsSetupForm::Repaint()
{
  if (box_)
    box_->Invalidate();
}

// Reloads on each show, as the manager and the chart may have changed while the dialog was hidden.
void TAutoSwingsSetupForm::showEvent(QShowEvent* event)
{
  FillGrid();
  if (TSwingsManager* m = Manager()) {
    filling_ = true;
    const int32_t bars = box_->Chart() ? box_->Chart()->BarCount() : 0;
    // The limit is set before the value, which would otherwise be cut to the old limit. 500 bars
    // allow 490, while 11 bars or no chart give 2. Lowering the limit can itself change the value
    // and emit valueChanged, so filling_ keeps that from reaching SetATRLength.
    lengthEdit_->setMaximum(std::max(bars - 10, 2));
    lengthEdit_->setValue(m->ATRLength());
    filling_ = false;
    box_->MarkLastSwing();
  }
  QDialog::showEvent(event);
}

void TAutoSwingsSetupForm::FillGrid()
{
  TSwingsManager* m = Manager();
  if (!m)
    return;
  filling_ = true;
  const int32_t count = m->LastSeries();
  grid_->clearContents();
  grid_->setRowCount(count);
  const QIcon check = style()->standardIcon(QStyle::SP_DialogApplyButton);
  for (int32_t n = 1; n <= count; ++n) {
    const int r = n - 1;
    auto* no = new QTableWidgetItem(QString::number(n));
    // Without the editable flag the cell opens no editor but still reports clicks; the two number
    // cells below keep the default flags and can be edited.
    no->setFlags(Qt::ItemIsEnabled);
    grid_->setItem(r, colNo, no);
    for (int c : {colPri, colRef, colView}) {
      auto* item = new QTableWidgetItem;
      item->setFlags(Qt::ItemIsEnabled);
      grid_->setItem(r, c, item);
    }
    if (m->SeriesViewed(n))
      grid_->item(r, colView)->setIcon(check);
    grid_->setItem(r, colMinBars, new QTableWidgetItem(QString::number(m->SeriesMinBars(n))));
    grid_->setItem(r, colFactor, new QTableWidgetItem(QString::asprintf("%.1f", m->SeriesATRFactor(n))));
  }
  // A selected degree below 1 or beyond the last row gets no tick, as there is no item to put it
  // on.
  if (m->HasPrimary() && m->PrimarySeries() >= 1 && m->PrimarySeries() <= count)
    grid_->item(m->PrimarySeries() - 1, colPri)->setIcon(check);
  if (m->HasReference() && m->ReferenceSeries() >= 1 && m->ReferenceSeries() <= count)
    grid_->item(m->ReferenceSeries() - 1, colRef)->setIcon(check);
  filling_ = false;
}

bool TAutoSwingsSetupForm::HasCheck(int row, int column) const
{
  const QTableWidgetItem* item = grid_->item(row - 1, column);
  return item && !item->icon().isNull();
}

void TAutoSwingsSetupForm::CellClicked(int row, int column)
{
  TSwingsManager* m = Manager();
  if (!m || row < 1 || row > m->LastSeries())
    return;
  if (column == colPri) {
    if (m->HasPrimary() && row == m->PrimarySeries()) {
      // Clicking the ticked primary clears the reference too and hides every degree, not just the
      // clicked one.
      m->ClearPrimary();
      m->ClearReference();
      for (int32_t n = 1; n <= m->LastSeries(); ++n)
        m->HideSeries(n);
    } else {
      m->SelectPrimary(row);
    }
  } else if (column == colRef) {
    // Degree 1 cannot become the reference: a reference picked without a primary makes the degree
    // below it primary, so degree 3 brings in 2, and degree 1 would ask for 0.
    if (row == 1)
      return;
    if (m->HasReference() && row == m->ReferenceSeries()) {
      m->ClearReference();
    } else {
      m->SelectReference(row);
      if (!m->HasPrimary())
        m->SelectPrimary(row - 1);
    }
  } else if (column == colView) {
    // The primary and reference degrees cannot be hidden from this column; their own columns have
    // to release them first.
    if ((m->HasPrimary() && row == m->PrimarySeries()) || (m->HasReference() && row == m->ReferenceSeries()))
      return;
    if (m->SeriesViewed(row))
      m->HideSeries(row);
    else
      m->ViewSeries(row);
  } else {
    return;
  }
  FillGrid();
  Repaint();
}

// Takes the 1-based degree. Min Bars text that is no whole number is stored as 1, so "12" gives 12
// and "abc" gives 1, whereas a bad factor is refused. The later refill shows what the manager
// holds, which need not be the typed text, and it is dropped if the dialog is destroyed first.
bool TAutoSwingsSetupForm::SetCellText(int row, int column, const QString& text)
{
  TSwingsManager* m = Manager();
  if (!m)
    return false;
  if (column == colMinBars) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    m->SetSeriesMinBars(row, ok ? v : 1);
  } else if (column == colFactor) {
    double v = 0;
    if (!TryStrToFloatAnySep(text.trimmed(), v))
      return false;
    m->SetSeriesATRFactor(row, v);
  } else {
    return false;
  }
  // Refilled after the editor has let go of the cell.
  QTimer::singleShot(0, this, [this] { FillGrid(); });
  Repaint();
  return true;
}
