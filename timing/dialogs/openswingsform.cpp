/*
 * Lists the swing files of one chart in a grid and gives the caller the number of the selected
 * one. A Setup method sets the title and the chart; showing the dialog opens the table with that
 * chart as filter, so Setup has to come before exec. The session, the dataset and the grid model
 * stay open after loading, because the grid and SelectedSwingsNo read the rows through them.
 */
#include "timing/dialogs/openswingsform.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/beep.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"

TfrmOpenSwings::TfrmOpenSwings(QWidget* parent) : QDialog(parent)
{
  auto* layout = new QVBoxLayout(this);
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("grdSwings"));
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->verticalHeader()->hide();
  grid_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(grid_);
  auto* buttons = new QHBoxLayout;
  cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
  cmdOK_->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* help = new QPushButton(QStringLiteral("Help"), this);
  buttons->addStretch();
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  layout->addLayout(buttons);
  connect(cmdOK_, &QPushButton::clicked, this, &TfrmOpenSwings::accept);
  connect(cancel, &QPushButton::clicked, this, &TfrmOpenSwings::reject);
  connect(grid_, &QTableView::doubleClicked, this, [this] {
    // A double click counts as OK, but not while the owner has disabled or hidden the OK button.
    if (cmdOK_->isEnabled() && cmdOK_->isVisible())
      accept();
  });
  resize(420, 300);
}

TfrmOpenSwings::~TfrmOpenSwings()
{
  // The grid is a child widget and is destroyed after the members, so it has to let go of model_
  // first.
  grid_->setModel(nullptr);
}

// Differs from SetupReference in the title alone; the caller has to remember which series it asked
// for.
void TfrmOpenSwings::SetupPrimary(int32_t chartNo)
{
  setWindowTitle(QStringLiteral("Load Primary Swing File"));
  chartNo_ = chartNo;
}

void TfrmOpenSwings::SetupReference(int32_t chartNo)
{
  setWindowTitle(QStringLiteral("Load Reference Swing File"));
  chartNo_ = chartNo;
}

void TfrmOpenSwings::Load()
{
  // Released from the user down to the source: the grid uses the model, the model the dataset, and
  // the dataset the session. Another order would leave one of them pointing at a destroyed object.
  grid_->setModel(nullptr);
  model_.reset();
  swings_.reset();
  session_.reset();
  try {
    session_ = std::make_unique<TDbSession>(GetDbDir());
    OpenStoreTable(*session_, kSwingsTable);
    swings_ = std::make_unique<TDataSet>(*session_, kSwingsTable);
    swings_->SetFilter("ChartNo", chartNo_);
    swings_->SetIndexFieldName("Name");
    swings_->Open();
    model_ = std::make_unique<TDataSetModel>(swings_.get());
    grid_->setModel(model_.get());
    // SwingsNo, Name, ChartNo and Type are shown.
    for (int c = 0; c < model_->columnCount(); ++c) {
      // Model columns follow the field order of the table, so the column number also finds the
      // field name.
      const QString f = swings_->Def().fields[size_t(c)].name;
      grid_->setColumnHidden(c, f != "SwingsNo" && f != "Name" && f != "Type" && f != "ChartNo");
    }
    // Preselects the first row, so that OK works without a click.
    if (swings_->RecordCount() > 0)
      grid_->selectRow(0);
  } catch (const std::exception& e) {
    LogError(QStringLiteral("Unable to read the swing files. ") + QString::fromUtf8(e.what()));
  }
}

void TfrmOpenSwings::showEvent(QShowEvent* event)
{
  Load();
  QDialog::showEvent(event);
}

int TfrmOpenSwings::RowCount() const { return swings_ ? swings_->RecordCount() : 0; }

int32_t TfrmOpenSwings::SelectedSwingsNo() const
{
  if (!swings_ || swings_->RecordCount() == 0)
    return 0;
  // Without a current row the first one counts, so a list with rows yields a record's number.
  const QModelIndex i = grid_->currentIndex();
  const int row = i.isValid() ? i.row() : 0;
  return swings_->Value(row, swings_->Def().FieldIndex("SwingsNo")).toInt();
}

void TfrmOpenSwings::accept()
{
  // An empty list cannot be accepted; the dialog stays open and Cancel is the way out.
  if (RowCount() == 0) {
    Beep();
    MessageDialog(QStringLiteral("The Swings list is empty."), mbOK);
    return;
  }
  QDialog::accept();
}
