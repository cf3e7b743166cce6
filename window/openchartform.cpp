/*
 * Lets the user pick a chart from a portfolio, optionally with a conversion, a two-file spread or
 * an indicator template. The constructor opens the tables and wires the controls; showing the
 * dialog resets the spread, rereads the templates and restores the choice kept in the ini file. A
 * new portfolio row refilters the charts, which leads on to ChartRowChanged and the state of OK.
 * Grid rows are proxy rows and must be mapped to source rows before a dataset is read. accept
 * copies the chosen chart into members, but other accessors read the controls, so the dialog must
 * outlive those calls.
 */
#include "window/openchartform.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "core/log/messagebox.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "core/text/numberhelpers.h"
#include "core/widgets/busycursor.h"
#include "platform/dataset.h"

namespace {

// Shows only the "Name" column of a dataset model, sorted by it without regard to case.
class TNameColumnProxy : public QSortFilterProxyModel {
public:
  TNameColumnProxy(int nameColumn, QObject* parent)
      : QSortFilterProxyModel(parent), nameColumn_(nameColumn)
  {
    setSortCaseSensitivity(Qt::CaseInsensitive);
  }

protected:
  // With all other columns dropped, the name becomes proxy column 0, whatever its place in the
  // table. That is why the grids sort by column 0 and the lookups use index(r, 0).
  bool filterAcceptsColumn(int column, const QModelIndex&) const override
  {
    return column == nameColumn_;
  }

private:
  // Column number in the source model, not in the proxy.
  int nameColumn_;
};

QTableView* NewGrid(QWidget* parent, const QString& name)
{
  auto* grid = new QTableView(parent);
  grid->setObjectName(name);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
  // The user can turn the order round by clicking the header, so a grid row says nothing about the
  // dataset row behind it.
  grid->setSortingEnabled(true);
  return grid;
}

}  // namespace

TfrmOpenChart::TfrmOpenChart(QWidget* parent) : QDialog(parent)
{
  TBusyCursor busy;
  setWindowTitle(QStringLiteral("Load a Data File"));
  session_ = std::make_unique<TDbSession>(GetDbDir());
  OpenStoreTable(*session_, kPortfoliosTable);
  OpenStoreTable(*session_, kChartsTable);
  portfolios_ = std::make_unique<TDataSet>(*session_, kPortfoliosTable);
  portfolios_->SetIndexFieldName(QStringLiteral("Name"));
  charts_ = std::make_unique<TDataSet>(*session_, kChartsTable);
  charts_->SetIndexFieldName(QStringLiteral("Name"));
  // Starts with the number that PortfolioRowChanged also uses when no portfolio is current; the
  // real filter is set there.
  charts_->SetFilter(QStringLiteral("PortfolioNo"), -1);
  portfolios_->Open();
  charts_->Open();

  // Grids over the two tables (sorted and filtered through a proxy).
  portfolioModel_ = new TDataSetModel(portfolios_.get(), this);
  portfolioProxy_ =
      new TNameColumnProxy(portfolios_->Def().FieldIndex(QStringLiteral("Name")), this);
  portfolioProxy_->setSourceModel(portfolioModel_);
  chartModel_ = new TDataSetModel(charts_.get(), this);
  chartProxy_ = new TNameColumnProxy(charts_->Def().FieldIndex(QStringLiteral("Name")), this);
  chartProxy_->setSourceModel(chartModel_);
  portfolioGrid_ = NewGrid(this, QStringLiteral("portfolioGrid"));
  portfolioGrid_->setModel(portfolioProxy_);
  portfolioGrid_->sortByColumn(0, Qt::AscendingOrder);
  chartGrid_ = NewGrid(this, QStringLiteral("chartGrid"));
  chartGrid_->setModel(chartProxy_);
  chartGrid_->sortByColumn(0, Qt::AscendingOrder);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("searchEdit"));
  search_->setPlaceholderText(QStringLiteral("Name"));
  noChartsLabel_ = new QLabel(QStringLiteral("There are no charts in this portfolio"), this);
  noChartsLabel_->hide();

  conversions_ = new QGroupBox(QStringLiteral("Conversions"), this);
  convNone_ = new QRadioButton(QStringLiteral("None"), conversions_);
  convWeekly_ = new QRadioButton(QStringLiteral("Daily to weekly"), conversions_);
  convMonthly_ = new QRadioButton(QStringLiteral("Daily to monthly"), conversions_);
  // Radio buttons in one group box exclude each other, so checking None is also the way to clear
  // the other two later.
  convNone_->setChecked(true);
  auto* convLayout = new QVBoxLayout(conversions_);
  for (QRadioButton* b : {convNone_, convWeekly_, convMonthly_})
    convLayout->addWidget(b);

  spreadPanel_ = new QGroupBox(this);
  spreadCheck_ = new QCheckBox(QStringLiteral("Spreads, Ratios, and Products"), spreadPanel_);
  opSpread_ = new QRadioButton(QStringLiteral("Spread"), spreadPanel_);
  opRatio_ = new QRadioButton(QStringLiteral("Ratio"), spreadPanel_);
  opProduct_ = new QRadioButton(QStringLiteral("Product"), spreadPanel_);
  opSpread_->setChecked(true);
  file1Button_ = new QPushButton(QStringLiteral("1"), spreadPanel_);
  file2Button_ = new QPushButton(QStringLiteral("2"), spreadPanel_);
  file1Label_ = new QLabel(spreadPanel_);
  file2Label_ = new QLabel(spreadPanel_);
  auto* spreadLayout = new QGridLayout(spreadPanel_);
  spreadLayout->addWidget(spreadCheck_, 0, 0, 1, 4);
  spreadLayout->addWidget(opSpread_, 1, 0);
  spreadLayout->addWidget(opRatio_, 1, 1);
  spreadLayout->addWidget(opProduct_, 1, 2);
  spreadLayout->addWidget(file1Button_, 2, 0);
  spreadLayout->addWidget(file1Label_, 2, 1, 1, 3);
  spreadLayout->addWidget(file2Button_, 3, 0);
  spreadLayout->addWidget(file2Label_, 3, 1, 1, 3);
  for (int i = 0; i < 3; ++i) {
    factorEdits_[i] = new QLineEdit(QStringLiteral("1.000"), spreadPanel_);
    factorEdits_[i]->setObjectName(QStringLiteral("factor%1").arg(i + 1));
    spreadLayout->addWidget(factorEdits_[i], 4, i);
  }

  templatePanel_ = new QGroupBox(this);
  templateCheck_ = new QCheckBox(QStringLiteral("Use an indicator template"), templatePanel_);
  templates_ = new QListWidget(templatePanel_);
  auto* templateLayout = new QVBoxLayout(templatePanel_);
  templateLayout->addWidget(templateCheck_);
  templateLayout->addWidget(templates_);

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setDefault(true);
  help_ = new QPushButton(QStringLiteral("Help"), this);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);

  auto* right = new QVBoxLayout;
  right->addWidget(search_);
  right->addWidget(chartGrid_);
  right->addWidget(noChartsLabel_);
  auto* options = new QVBoxLayout;
  options->addWidget(conversions_);
  options->addWidget(spreadPanel_);
  options->addWidget(templatePanel_);
  auto* top = new QHBoxLayout;
  top->addWidget(portfolioGrid_, 2);
  top->addLayout(right, 3);
  top->addLayout(options, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(help_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
  resize(760, 420);

  // setModel gives a view a new selection model, so these connections must come after the setModel
  // calls above or they would listen to the wrong object.
  connect(portfolioGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { PortfolioRowChanged(); });
  connect(chartGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ChartRowChanged(); });
  // A double click counts as OK, and only when the button itself could be pressed.
  connect(chartGrid_, &QTableView::doubleClicked, this, [this] {
    if (ok_->isEnabled() && ok_->isVisible())
      accept();
  });
  // textEdited fires for typing only, not when the program sets the text.
  connect(search_, &QLineEdit::textEdited, this, [this](const QString& t) { IncrementalSearch(t); });
  connect(spreadCheck_, &QCheckBox::toggled, this, [this] { UpdateSpreadControls(); });
  connect(file1Button_, &QPushButton::clicked, this, [this] { TakeSpreadFile(1); });
  connect(file2Button_, &QPushButton::clicked, this, [this] { TakeSpreadFile(2); });
  connect(ok_, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmOpenChart::~TfrmOpenChart()
{
  // The models read the datasets; they go first.
  chartGrid_->setModel(nullptr);
  portfolioGrid_->setModel(nullptr);
  // Each proxy goes before its source model. Left to the parent, these children would be deleted
  // in the base class destructor, after the dataset members are already gone.
  delete chartProxy_;
  delete portfolioProxy_;
  delete chartModel_;
  delete portfolioModel_;
}

// ---- showing

void TfrmOpenChart::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  TBusyCursor busy;
  // A spread is picked afresh for each showing, so the files taken last time must not keep OK
  // enabled.
  spread1_ = TSpreadFile();
  spread2_ = TSpreadFile();
  file1Label_->clear();
  file2Label_->clear();

  templates_->clear();
  const QDir dir(GetTemplatesDir());
  for (const QString& name : dir.entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name))
    templates_->addItem(name);
  // Without template files the check box is of no use; the stored UseTemplate setting below is
  // then ignored as well.
  templateCheck_->setEnabled(templates_->count() > 0);
  if (templates_->count() > 0)
    templates_->setCurrentRow(0);

  spreadCheck_->setChecked(false);
  // setChecked emits toggled only on a real change, so with the box already clear the controls
  // would not be updated without this call.
  UpdateSpreadControls();

  const QString section = QStringLiteral("Open");
  defaultPortfolio_ = ReadIniString(QvIniName(), section, QStringLiteral("DefaultPortfolioNumber"), QString());
  defaultChart_ = ReadIniString(QvIniName(), section, QStringLiteral("DefaultChartNumber"), QString());
  templateCheck_->setChecked(templateCheck_->isEnabled() &&
                             ReadIniBool(QvIniName(), section, QStringLiteral("UseTemplate"), false));

  // Makes sure some portfolio is current before the stored one is looked up, as that one may no
  // longer exist.
  if (!portfolioGrid_->currentIndex().isValid() && portfolioProxy_->rowCount() > 0)
    portfolioGrid_->setCurrentIndex(portfolioProxy_->index(0, 0));
  bool ok = false;
  const int32_t p = defaultPortfolio_.toInt(&ok);
  // An empty or non-numeric setting fails the conversion, and the current row stays.
  if (ok)
    SelectPortfolio(p);
  // Called directly because no signal comes when the row was already current. It must run before
  // SelectChart, which searches only the charts of the filtered portfolio.
  PortfolioRowChanged();
  const int32_t c = defaultChart_.toInt(&ok);
  // If the stored chart is not in this portfolio, the first row chosen by PortfolioRowChanged
  // remains.
  if (ok)
    SelectChart(c);
  chartGrid_->setFocus();
}

int TfrmOpenChart::ShowWithoutPanels()
{
  // Hiding is enough to rule out a spread: showEvent clears its check box and the user cannot
  // reach it, so OK follows the chart list alone. Nothing here shows the panels again for a later
  // call.
  spreadPanel_->hide();
  templatePanel_->hide();
  return exec();
}

// ---- rows

bool TfrmOpenChart::SelectPortfolio(int32_t portfolioNo)
{
  const int column = portfolios_->Def().FieldIndex(QStringLiteral("PortfolioNo"));
  for (int r = 0; r < portfolioProxy_->rowCount(); ++r) {
    // The loop walks the rows as displayed, but the dataset has its own order: the first name
    // shown may be dataset row 7, and the number must be read from there.
    const int row = portfolioProxy_->mapToSource(portfolioProxy_->index(r, 0)).row();
    if (portfolios_->Value(row, column).toInt() == portfolioNo) {
      portfolioGrid_->setCurrentIndex(portfolioProxy_->index(r, 0));
      return true;
    }
  }
  // No match leaves the current row untouched.
  return false;
}

bool TfrmOpenChart::SelectChart(int32_t chartNo)
{
  const int column = charts_->Def().FieldIndex(QStringLiteral("ChartNo"));
  // Only rows that pass the current portfolio filter are here, so the portfolio has to be selected
  // first.
  for (int r = 0; r < chartProxy_->rowCount(); ++r) {
    const int row = chartProxy_->mapToSource(chartProxy_->index(r, 0)).row();
    if (charts_->Value(row, column).toInt() == chartNo) {
      chartGrid_->setCurrentIndex(chartProxy_->index(r, 0));
      return true;
    }
  }
  return false;
}

void TfrmOpenChart::PortfolioRowChanged()
{
  const QModelIndex current = portfolioGrid_->currentIndex();
  // Stands for no portfolio when the grid has no current row.
  int32_t portfolioNo = -1;
  if (current.isValid()) {
    const int row = portfolioProxy_->mapToSource(current).row();
    portfolioNo = portfolios_->Value(row, portfolios_->Def().FieldIndex(QStringLiteral("PortfolioNo"))).toInt();
  }
  try {
    charts_->SetFilter(QStringLiteral("PortfolioNo"), portfolioNo);
    // The model has to reload after the filter changes, or the grid would go on showing the old
    // portfolio's rows. A dataset error is only logged, and the steps below still run on whatever
    // rows the model has.
    chartModel_->Reload();
  } catch (const EDataSetError& e) {
    LogDebug(e.Message());
  }
  if (chartProxy_->rowCount() > 0)
    chartGrid_->setCurrentIndex(chartProxy_->index(0, 0));
  // The row signal may already have led here, but it does not come for an empty list, where OK
  // must be disabled and the label shown.
  ChartRowChanged();
}

void TfrmOpenChart::ChartRowChanged()
{
  noChartsLabel_->hide();
  if (ChartRowCount() > 0) {
    UpdateOkButton();
    // Both conversions start from daily data, so the group is open only for a type beginning with
    // 'D', and never together with a spread.
    conversions_->setEnabled(!spreadCheck_->isChecked() &&
                             ChartField(QStringLiteral("Type")).startsWith(QLatin1Char('D')));
  } else {
    ok_->setEnabled(false);
    noChartsLabel_->show();
  }
}

int TfrmOpenChart::ChartRowCount() const { return chartProxy_->rowCount(); }

// Gives the row in the dataset, not in the grid, or -1 when no chart is current.
int TfrmOpenChart::CurrentChartRow() const
{
  const QModelIndex current = chartGrid_->currentIndex();
  if (!current.isValid())
    return -1;
  return chartProxy_->mapToSource(current).row();
}

QString TfrmOpenChart::ChartField(const QString& field) const
{
  // Without a current row every field reads as empty, so callers see 0 from toInt and false from a
  // prefix test and need no check of their own.
  const int row = CurrentChartRow();
  if (row < 0)
    return QString();
  return charts_->Value(row, charts_->Def().FieldIndex(field)).toString();
}

void TfrmOpenChart::IncrementalSearch(const QString& text)
{
  if (text.isEmpty())
    return;
  for (int r = 0; r < chartProxy_->rowCount(); ++r) {
    const QModelIndex index = chartProxy_->index(r, 0);
    // Takes the first match in displayed order, ignoring case: with Coal and Copper listed in
    // ascending order, "co" goes to Coal and "cop" to Copper. Without a match the selection stays.
    if (index.data().toString().startsWith(text, Qt::CaseInsensitive)) {
      chartGrid_->setCurrentIndex(index);
      return;
    }
  }
}

// ---- spread

void TfrmOpenChart::UpdateSpreadControls()
{
  const bool on = spreadCheck_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{opSpread_, opRatio_, opProduct_, file1Button_,
                                                     file2Button_, file1Label_, file2Label_,
                                                     factorEdits_[0], factorEdits_[1], factorEdits_[2]})
    w->setEnabled(on);
  file1Label_->setVisible(on);
  file2Label_->setVisible(on);
  // A spread takes no conversion, so a weekly or monthly choice is dropped here and does not come
  // back when the box is cleared.
  if (on)
    convNone_->setChecked(true);
  // Clearing the box must not open the conversions for a chart that is not daily, so the type is
  // tested again as in ChartRowChanged.
  conversions_->setEnabled(!on && ChartField(QStringLiteral("Type")).startsWith(QLatin1Char('D')));
  UpdateOkButton();
}

void TfrmOpenChart::TakeSpreadFile(int which)
{
  if (CurrentChartRow() < 0)
    return;
  // Copies the fields instead of remembering the row, so the user can take file 1, move to another
  // portfolio and take file 2 there. Taking a file again replaces the earlier one.
  TSpreadFile& f = which == 1 ? spread1_ : spread2_;
  f.ChartNo = ChartField(QStringLiteral("ChartNo")).toInt();
  f.Name = ChartField(QStringLiteral("Name"));
  f.Vendor = ChartField(QStringLiteral("Vendor"));
  f.Dir = ChartField(QStringLiteral("Dir"));
  f.File = ChartField(QStringLiteral("File"));
  (which == 1 ? file1Label_ : file2Label_)->setText(f.Name);
  UpdateOkButton();
}

void TfrmOpenChart::UpdateOkButton()
{
  // A spread needs both files, and an empty name marks one not yet taken. Otherwise a chart in the
  // list is enough.
  if (spreadCheck_->isChecked())
    ok_->setEnabled(!spread1_.Name.isEmpty() && !spread2_.Name.isEmpty());
  else
    ok_->setEnabled(ChartRowCount() > 0);
}

bool TfrmOpenChart::OkEnabled() const { return ok_->isEnabled(); }

// ---- closing

void TfrmOpenChart::accept()
{
  // Guards calls that do not come from the button, since accept can be invoked directly.
  if (!ok_->isEnabled())
    return;
  // In spread mode UpdateOkButton looks at the two names and not at the list, so an enabled OK
  // does not prove that there is a chart to read.
  if (ChartRowCount() == 0) {
    MessageDialog(QStringLiteral("The list of data files."), mbOK);
    portfolioGrid_->setFocus();
    return;
  }
  // Taken before the dialog closes, so the accessors do not depend on the grid afterwards. With a
  // spread this is still the highlighted row, not file 1 or 2.
  chosenChartNo_ = ChartField(QStringLiteral("ChartNo")).toInt();
  chosenName_ = ChartField(QStringLiteral("Name"));
  chosenVendor_ = ChartField(QStringLiteral("Vendor"));
  chosenType_ = ChartField(QStringLiteral("Type"));
  const QModelIndex p = portfolioGrid_->currentIndex();
  // Without a current portfolio an empty string is stored, which showEvent later fails to convert
  // and so skips.
  const QString portfolioNo =
      p.isValid() ? portfolios_->Value(portfolioProxy_->mapToSource(p).row(),
                                       portfolios_->Def().FieldIndex(QStringLiteral("PortfolioNo")))
                        .toString()
                  : QString();
  const QString section = QStringLiteral("Open");
  WriteIniString(QvIniName(), section, QStringLiteral("DefaultPortfolioNumber"), portfolioNo);
  WriteIniString(QvIniName(), section, QStringLiteral("DefaultChartNumber"),
                 QString::number(chosenChartNo_));
  WriteIniBool(QvIniName(), section, QStringLiteral("UseTemplate"), templateCheck_->isChecked());
  QDialog::accept();
}

void TfrmOpenChart::reject() { QDialog::reject(); }

// ---- accessors

int32_t TfrmOpenChart::SelectedChartNo() const { return chosenChartNo_; }

QString TfrmOpenChart::SelectedName() const { return chosenName_; }

QString TfrmOpenChart::SelectedVendor() const { return chosenVendor_; }

QChar TfrmOpenChart::SelectedPeriod() const
{
  // The radio buttons keep their state while the group is disabled, so the enabled state decides.
  // With Weekly checked, a type starting with 'D' gives 'W', but one starting with 'I' still gives
  // 'I'.
  if (conversions_->isEnabled()) {
    if (convWeekly_->isChecked())
      return QChar('W');
    if (convMonthly_->isChecked())
      return QChar('M');
  }
  // A space means that no chart has been accepted yet or that its type is empty.
  return chosenType_.isEmpty() ? QChar(' ') : chosenType_.at(0);
}

bool TfrmOpenChart::MakeSpread() const { return spreadCheck_->isChecked(); }

QChar TfrmOpenChart::SpreadOperator() const
{
  if (opSpread_->isChecked())
    return QChar('-');
  if (opProduct_->isChecked())
    return QChar('*');
  // Ratio is what remains, as one of the three buttons is checked from the start and they exclude
  // each other.
  return QChar('/');
}

namespace {

// A factor that is no number counts as 1.
double FactorOf(const QLineEdit* edit)
{
  double value = 1.0;
  TryStrToFloatAnySep(edit->text(), value);
  return value;
}

}  // namespace

double TfrmOpenChart::Factor1() const { return FactorOf(factorEdits_[0]); }

double TfrmOpenChart::Factor2() const { return FactorOf(factorEdits_[1]); }

double TfrmOpenChart::Factor3() const { return FactorOf(factorEdits_[2]); }

bool TfrmOpenChart::UseTemplate() const { return templateCheck_->isChecked(); }

QString TfrmOpenChart::TemplateFile() const
{
  // Looks at the list only, not at the check box: a path comes back even when UseTemplate is
  // false, so callers have to ask both. Without a current item the result is empty.
  const QListWidgetItem* item = templates_->currentItem();
  return item ? GetTemplatesDir() + QLatin1Char('/') + item->text() : QString();
}
