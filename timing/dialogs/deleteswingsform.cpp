#include "timing/dialogs/deleteswingsform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "core/store/swingsrec.h"
#include "platform/dataset.h"

namespace {

const QString kTables[3] = {kPortfoliosTable, kChartsTable, kSwingsTable};

}  // namespace

TDeleteSwingsForm::TDeleteSwingsForm(QWidget* parent) : QDialog(parent)
{
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  const QString labels[3] = {QStringLiteral("&Portfolios: "), QStringLiteral("&Data files:"),
                             QStringLiteral("S&wing files: ")};
  const char* names[3] = {"grdPortfolios", "grdCharts", "grdSwings"};
  for (int i = 0; i < 3; ++i) {
    auto* col = new QVBoxLayout;
    auto* label = new QLabel(labels[i], this);
    grids_[i] = new QTableView(this);
    grids_[i]->setObjectName(QString::fromLatin1(names[i]));
    grids_[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
    grids_[i]->setSelectionMode(QAbstractItemView::SingleSelection);
    grids_[i]->verticalHeader()->hide();
    grids_[i]->horizontalHeader()->setStretchLastSection(true);
    label->setBuddy(grids_[i]);
    col->addWidget(label);
    col->addWidget(grids_[i]);
    row->addLayout(col);
  }
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  cmdDelete_ = new QPushButton(QStringLiteral("&Delete"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  cmdClose_ = new QPushButton(QStringLiteral("Close"), this);
  buttons->addStretch();
  buttons->addWidget(cmdDelete_);
  buttons->addWidget(help);
  buttons->addWidget(cmdClose_);
  layout->addLayout(buttons);
  connect(cmdDelete_, &QPushButton::clicked, this, &TDeleteSwingsForm::DeleteSelected);
  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::accept);
  cmdDelete_->setVisible(false);
  resize(640, 360);
}

TDeleteSwingsForm::~TDeleteSwingsForm()
{
  for (QTableView* g : grids_)
    g->setModel(nullptr);
}

void TDeleteSwingsForm::SetupDelete()
{
  setWindowTitle(QStringLiteral("Delete Swing Files"));
  cmdDelete_->setVisible(true);
  cmdClose_->setVisible(true);
}

void TDeleteSwingsForm::Show(int i, const QString& keep)
{
  TGrid& t = tables_[i];
  grids_[i]->setModel(nullptr);
  t.model.reset();
  if (!t.data)
    return;
  t.model = std::make_unique<TDataSetModel>(t.data.get());
  grids_[i]->setModel(t.model.get());
  for (int c = 0; c < t.model->columnCount(); ++c)
    grids_[i]->setColumnHidden(c, t.data->Def().fields[size_t(c)].name != keep);
  // The current cell is on Name, so that typing searches the names.
  if (t.data->RecordCount() > 0)
    grids_[i]->setCurrentIndex(t.model->index(0, t.data->Def().FieldIndex(keep)));
  // Moving in a grid filters the next one.
  if (i < 2)
    connect(grids_[i]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, i] { i == 0 ? FilterCharts() : FilterSwings(); });
  else
    connect(grids_[i]->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateButtons(); });
}

void TDeleteSwingsForm::LoadAll()
{
  for (int i = 2; i >= 0; --i) {
    grids_[i]->setModel(nullptr);
    tables_[i] = TGrid();
  }
  session_ = std::make_unique<TDbSession>(GetDbDir());
  for (int i = 0; i < 3; ++i) {
    // A chart or swing table that does not load leaves its grid empty.
    try {
      if (!OpenStoreTable(*session_, kTables[i]))
        continue;
      tables_[i].data = std::make_unique<TDataSet>(*session_, kTables[i]);
      tables_[i].data->SetIndexFieldName("Name");
      if (i == 1)
        tables_[i].data->SetFilter("PortfolioNo", -1);
      if (i == 2)
        tables_[i].data->SetFilter("ChartNo", -1);
      tables_[i].data->Open();
    } catch (const std::exception& e) {
      if (i == 0)
        LogError(QStringLiteral("Unable to read the portfolios. ") + QString::fromUtf8(e.what()));
      tables_[i].data.reset();
    }
  }
  Show(0, QStringLiteral("Name"));
  Show(1, QStringLiteral("Name"));
  Show(2, QStringLiteral("Name"));
  FilterCharts();
}

int32_t TDeleteSwingsForm::Current(int i, const char* field) const
{
  const TDataSet* d = tables_[i].data.get();
  if (!d || d->RecordCount() == 0)
    return -1;
  const QModelIndex at = grids_[i]->currentIndex();
  const int row = at.isValid() ? at.row() : 0;
  return d->Value(row, d->Def().FieldIndex(QString::fromLatin1(field))).toInt();
}

void TDeleteSwingsForm::FilterCharts()
{
  if (tables_[1].data) {
    tables_[1].data->SetFilter("PortfolioNo", Current(0, "PortfolioNo"));
    tables_[1].data->Open();
    Show(1, QStringLiteral("Name"));
  }
  FilterSwings();
}

void TDeleteSwingsForm::FilterSwings()
{
  if (tables_[2].data) {
    tables_[2].data->SetFilter("ChartNo", Current(1, "ChartNo"));
    tables_[2].data->Open();
    Show(2, QStringLiteral("Name"));
  }
  UpdateButtons();
}

void TDeleteSwingsForm::UpdateButtons()
{
  cmdDelete_->setEnabled(SwingCount() > 0);
}

int TDeleteSwingsForm::SwingCount() const
{
  return tables_[2].data && tables_[2].data->Active() ? tables_[2].data->RecordCount() : 0;
}

void TDeleteSwingsForm::SelectRow(int i, int row)
{
  if (tables_[i].model)
    grids_[i]->setCurrentIndex(tables_[i].model->index(row, tables_[i].data->Def().FieldIndex("Name")));
}

void TDeleteSwingsForm::SelectPortfolio(int row) { SelectRow(0, row); }
void TDeleteSwingsForm::SelectChart(int row) { SelectRow(1, row); }
void TDeleteSwingsForm::SelectSwing(int row) { SelectRow(2, row); }

void TDeleteSwingsForm::showEvent(QShowEvent* event)
{
  LoadAll();
  QDialog::showEvent(event);
}

void TDeleteSwingsForm::DeleteSelected()
{
  if (SwingCount() == 0)
    return;
  const int32_t key = Current(2, "SwingsNo");
  const QModelIndex at = grids_[2]->currentIndex();
  const QString name =
      tables_[2].data->Value(at.isValid() ? at.row() : 0, tables_[2].data->Def().FieldIndex("Name")).toString();
  if (MessageDialog(QStringLiteral("Are you sure you want to delete %1?").arg(name), mbYes | mbNo) != mrYes)
    return;
  try {
    TSwingsRec::CreateByKey(key)->Delete();
  } catch (const std::exception& e) {
    ShowMessageBox(QStringLiteral("Unable to delete ") + name + ". " + QString::fromUtf8(e.what()));
  }
  tables_[2].data->Open();
  Show(2, QStringLiteral("Name"));
  UpdateButtons();
}
