/*
 * Builds three scan windows over a shared base, and a modal dialog that tabulates the interval
 * highs and lows of one open chart. A scan starts in StartScan, which clears the grid, collects
 * charts from Items and a worker maker from Factory, and hands both to Run. Run's signals bring
 * outcomes back through AddRows and end in RunFinished and UpdateButtons. The derived windows fill
 * the settings and button areas and replace those steps; their settings are copied into option
 * structs first, so the workers read no widgets. Closing or destroying a scan window waits for its
 * run.
 */
#include "formulas/scanforms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "core/widgets/postedmessage.h"
#include "core/widgets/qvgrid.h"
#include "core/widgets/rollbar.h"
#include "formulas/scan/excelpaste.h"
#include "formulas/scan/intervalhighlow.h"
#include "platform/dataset.h"
#include "platform/inifile.h"

namespace {

constexpr int kOpenChartMessage = 1028;   // WM_USER + 4: chart number, degree
const QColor kButtonFace(0xF0, 0xF0, 0xF0);

// Data roles of list items and of the grid's first column. kChartNoRole must stay equal to
// Qt::UserRole, because the standard chart is picked with Qt::UserRole directly. The portfolio
// list keeps portfolio numbers, not chart numbers, under the same role.
enum { kChartNoRole = Qt::UserRole, kDegreeRole, kWindowRole };

TIniFile QvIni() { return TIniFile(GetIniPath()); }

// The range starts at 0 and QSpinBox clamps what setValue is given, so an out-of-range stored
// setting is pulled to the nearest end instead of being refused.
QSpinBox* Spin(int max, QWidget* parent)
{
  auto* s = new QSpinBox(parent);
  s->setRange(0, max);
  return s;
}

// A row of the grid after the header: name cell carrying what a click needs.
void AppendRow(TQvGrid* grid, const TScanRow& row)
{
  // The old row count is the index of the new row: with 4 rows present, r is 4 and the grid grows
  // to 5.
  const int r = grid->rowCount();
  grid->setRowCount(r + 1);
  for (int c = 0; c < row.cells.size(); ++c)
    grid->SetCell(r, c, row.cells[c]);
  // The numbers a click needs travel on the name cell's item and not in visible text, so they stay
  // with the row whatever the columns show.
  if (QTableWidgetItem* it = grid->item(r, 0)) {
    it->setData(kChartNoRole, row.chartNo);
    it->setData(kDegreeRole, row.degree);
    it->setData(kWindowRole, row.windowId);
  }
}

void SetHeader(TQvGrid* grid, const QStringList& header)
{
  // The column count has to come first, since QTableWidget applies header labels only to columns
  // that exist.
  grid->setColumnCount(int(header.size()));
  grid->setHorizontalHeaderLabels(header);
}

}  // namespace

// --- TOscControls --------------------------------------------------------------

TOscSettings TOscControls::Get() const
{
  // Reads the fields as they stand now. A group built without the Use box has a null used pointer
  // and always counts as used.
  TOscSettings s;
  s.used = used ? used->isChecked() : true;
  s.rsi = rsi->value();
  s.stoch = stoch->value();
  s.ma1 = ma1->value();
  s.ma2 = ma2->value();
  s.upper = upper->value();
  s.lower = lower->value();
  return s;
}

// Loads the fields through setValue, so the spin ranges apply: an upper band of 120 becomes 99 in
// a two-digit group but stays 120 in a three-digit one. Changing the Use state also fires its
// toggled signal, which the rate of change window answers by clearing its grid.
void TOscControls::Set(const TOscSettings& s)
{
  if (used)
    used->setChecked(s.used);
  rsi->setValue(s.rsi);
  stoch->setValue(s.stoch);
  ma1->setValue(s.ma1);
  ma2->setValue(s.ma2);
  upper->setValue(s.upper);
  lower->setValue(s.lower);
}

namespace {

// A group box of the six fields and the four presets.
QGroupBox* OscGroup(const QString& title, TOscControls& c, bool withUsed, int bandDigits, QWidget* parent)
{
  // Creates the widgets and stores their pointers in c. The preset buttons keep a reference to c,
  // so it must be a member of the form or otherwise outlive any click on the box.
  auto* box = new QGroupBox(title, parent);
  auto* g = new QGridLayout(box);
  int row = 0;
  if (withUsed) {
    c.used = new QCheckBox(QStringLiteral("Use"), box);
    g->addWidget(c.used, row++, 0);
  }
  // Two digits limit the bands to 0..99; any other digit count gives 0..999. The four lengths run
  // to 999 either way.
  const int bandMax = bandDigits == 2 ? 99 : 999;
  c.rsi = Spin(999, box);
  c.stoch = Spin(999, box);
  c.ma1 = Spin(999, box);
  c.ma2 = Spin(999, box);
  c.upper = Spin(bandMax, box);
  c.lower = Spin(bandMax, box);
  // This array copies the pointers, so it must come after the six spin boxes have been created.
  const std::pair<const char*, QSpinBox*> fields[] = {{"RSI Length:", c.rsi},   {"Stoch Length:", c.stoch},
                                                      {"MA 1 Length:", c.ma1},  {"MA 2 Length:", c.ma2},
                                                      {"&Upper Band:", c.upper}, {"&Lower Band:", c.lower}};
  // The label and its field share a grid row and the field's increment moves on to the next. With
  // the Use box in row 0 the fields take rows 1 to 6 and the presets row 7; without it they take 0
  // to 5 and 6.
  for (const auto& [label, spin] : fields) {
    g->addWidget(new QLabel(QString::fromLatin1(label), box), row, 0);
    g->addWidget(spin, row++, 1);
  }
  const struct {
    const char* text;
    int v[4];
  } presets[] = {{"34 21 13  13", {34, 21, 13, 13}},
                 {"21 13  8  8", {21, 13, 8, 8}},
                 {"13  8  5  5", {13, 8, 5, 5}},
                 {"8  5  3  3", {8, 5, 3, 3}}};
  auto* line = new QHBoxLayout;
  for (const auto& p : presets) {
    auto* b = new QPushButton(QString::fromLatin1(p.text), box);
    // The handler needs its own copy of the numbers, because the presets array is gone once this
    // function returns.
    const std::array<int, 4> v{p.v[0], p.v[1], p.v[2], p.v[3]};
    // A preset sets the four lengths only and leaves the bands alone; "21 13  8  8" gives RSI 21,
    // Stoch 13, MA1 8 and MA2 8.
    QObject::connect(b, &QPushButton::clicked, box, [&c, v] {
      c.rsi->setValue(v[0]);
      c.stoch->setValue(v[1]);
      c.ma1->setValue(v[2]);
      c.ma2->setValue(v[3]);
    });
    c.presets.push_back(b);
    line->addWidget(b);
  }
  g->addLayout(line, row, 0, 1, 2);
  return box;
}

}  // namespace

// --- TScanFormBase -------------------------------------------------------------

TScanFormBase::TScanFormBase(QWidget* owner, const QString& caption) : QWidget(owner, Qt::Window)
{
  setWindowTitle(caption);
  Run = new TScanRun(this);
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  PortfolioList = new QListWidget(this);
  ChartList = new QListWidget(this);
  PortfolioList->setMaximumWidth(180);
  ChartList->setMaximumWidth(200);
  top->addWidget(PortfolioList);
  top->addWidget(ChartList);
  // The settings area is left without a layout here; each derived constructor gives it one. The
  // button area does get its layout, which a derived window may extend.
  settingsArea_ = new QWidget(this);
  top->addWidget(settingsArea_, 1);
  main->addLayout(top);
  Grid = new TQvGrid(this);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  main->addWidget(Grid, 1);
  buttonArea_ = new QWidget(this);
  auto* buttons = new QHBoxLayout(buttonArea_);
  buttons->setContentsMargins(0, 0, 0, 0);
  ScanButton = new QPushButton(QStringLiteral("Scan"), buttonArea_);
  StopButton = new QPushButton(QStringLiteral("Stop"), buttonArea_);
  ExportButton = new QPushButton(QStringLiteral("Export as CSV..."), buttonArea_);
  PrintButton = new QPushButton(QStringLiteral("Print..."), buttonArea_);
  ExcelButton = new QPushButton(QStringLiteral("Paste To Excel"), buttonArea_);
  CloseButton = new QPushButton(QStringLiteral("Close"), buttonArea_);
  for (QPushButton* b : {ScanButton, StopButton, ExportButton, PrintButton, ExcelButton})
    buttons->addWidget(b);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  main->addWidget(buttonArea_);
  StopButton->setEnabled(false);

  // Refills the chart list whenever the current portfolio changes. With no portfolio selected
  // PortfolioNo gives -1 and the list just stays empty. The handler calls virtual methods, so it
  // relies on the derived constructor having finished before a selection is made.
  connect(PortfolioList, &QListWidget::currentRowChanged, this, [this] {
    ChartList->clear();
    const int32_t no = PortfolioNo();
    if (no > 0)
      try {
        TDbSession session(GetDbDir());
        if (OpenStoreTable(session, kChartsTable)) {
          TDataSet ds(session, kChartsTable);
          ds.SetFilter(QStringLiteral("PortfolioNo"), no);
          // Read at each selection, not at construction, so a derived constructor can still clear
          // dailyOnly_ after this base constructor has run. When set, charts whose Type is not D
          // are left out.
          if (dailyOnly_)
            ds.AddFilter(QStringLiteral("Type"), TDataSet::foEqual, QStringLiteral("D"));
          ds.Open();
          for (ds.First(); !ds.Eof(); ds.Next()) {
            auto* it = new QListWidgetItem(ds.AsString(QStringLiteral("Name")), ChartList);
            it->setData(kChartNoRole, ds.AsInteger(QStringLiteral("ChartNo")));
          }
        }
      } catch (const EDataSetError&) {
        // a damaged table was logged by the store
      }
    // The first chart is made current before the buttons are updated, since the rate of change
    // window enables its standard button by the current chart. PortfolioChanged also comes first,
    // because it may drop the standard that the buttons depend on.
    if (ChartList->count() > 0)
      ChartList->setCurrentRow(0);
    PortfolioChanged();
    UpdateButtons();
  });
  connect(ScanButton, &QPushButton::clicked, this, &TScanFormBase::StartScan);
  connect(StopButton, &QPushButton::clicked, Run, &TScanRun::Stop);
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
  connect(ExportButton, &QPushButton::clicked, this,
          [this] { SaveGridAs(QStringLiteral("csv files (*.csv)|*.csv"), QStringLiteral("csv"), false); });
  connect(ExcelButton, &QPushButton::clicked, this,
          [this] { PasteGridToExcel(*Grid, Grid->CellColours(), this); });
  // Rows are shown as outcomes arrive. The colours depend on cell text and are applied again after
  // the new cells are in.
  connect(Run, &TScanRun::OutcomeReady, this, [this](const TScanOutcome& o) {
    AddRows(o);
    Grid->ApplyCellColours();
  });
  // RunFinished comes first because it may record state that UpdateButtons reads: the wave window
  // notes there whether the run was stopped, and that decides whether Export is enabled.
  connect(Run, &TScanRun::Finished, this, [this](bool stopped) {
    RunFinished(stopped);
    Grid->ApplyCellColours();
    // Row -1 leaves no current cell when the run found nothing.
    Grid->setCurrentCell(Grid->rowCount() > 0 ? 0 : -1, 0);
    UpdateButtons();
  });
}

// The derived destructors wait as well. By the time this one runs their members are gone, so a run
// that still needed them has to end earlier; this wait covers the base's own grid and lists.
TScanFormBase::~TScanFormBase() { Run->Wait(true); }

bool TScanFormBase::LoadPortfolios()
{
  // Without the blocker, clearing and filling the list could fire the selection handler midway.
  // Nothing is selected afterwards, so the chart list stays empty until SelectPortfolio or the
  // user picks a row.
  const QSignalBlocker block(PortfolioList);
  PortfolioList->clear();
  ChartList->clear();
  try {
    TDbSession session(GetDbDir());
    // The charts table is checked too, although only portfolios are read here, because a selection
    // needs it next. A table that will not open is thrown into the same handler as a read error,
    // so both end in one message and an empty list.
    if (!OpenStoreTable(session, kPortfoliosTable) || !OpenStoreTable(session, kChartsTable))
      throw EDataSetError(QStringLiteral("missing table"));
    TDataSet ds(session, kPortfoliosTable);
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (ds.First(); !ds.Eof(); ds.Next()) {
      auto* it = new QListWidgetItem(ds.AsString(QStringLiteral("Name")), PortfolioList);
      it->setData(kChartNoRole, ds.AsInteger(QStringLiteral("PortfolioNo")));
    }
  } catch (const EDataSetError&) {
    PortfolioList->clear();
    ShowMessageBox(QStringLiteral("Unable to open portfolios"));
    return false;
  }
  return true;
}

// Making the row current fires the selection handler, which fills the chart list. An unknown
// number returns false and leaves the selection as it was.
bool TScanFormBase::SelectPortfolio(int32_t number)
{
  for (int i = 0; i < PortfolioList->count(); ++i)
    if (PortfolioList->item(i)->data(kChartNoRole).toInt() == number) {
      PortfolioList->setCurrentRow(i);
      return true;
    }
  return false;
}

// Gives -1 with nothing selected; callers count only numbers above 0 as a portfolio.
int32_t TScanFormBase::PortfolioNo() const
{
  const QListWidgetItem* it = PortfolioList->currentItem();
  return it ? it->data(kChartNoRole).toInt() : -1;
}

QString TScanFormBase::PortfolioName() const
{
  const QListWidgetItem* it = PortfolioList->currentItem();
  return it ? it->text() : QString();
}

std::vector<int32_t> TScanFormBase::ListedCharts() const
{
  std::vector<int32_t> charts;
  for (int i = 0; i < ChartList->count(); ++i)
    charts.push_back(ChartList->item(i)->data(kChartNoRole).toInt());
  return charts;
}

// One item per listed chart, in list order, with an empty window id and no chart copy. An item
// without a copy makes the worker open the chart from its record.
std::vector<TScanItem> TScanFormBase::Items()
{
  std::vector<TScanItem> items;
  for (int32_t no : ListedCharts())
    items.push_back({no, QString(), nullptr, 0, nullptr});
  return items;
}

// Starts a run unless one is going. Factory is called here, on the GUI thread, so it can read the
// widgets; what it returns carries a copy of the settings, and later changes to the fields do not
// reach the run.
void TScanFormBase::StartScan()
{
  if (Run->IsRunning())
    return;
  ResetGrid();
  std::vector<TScanItem> items = Items();
  // The buttons switch over only when Start accepts the run; otherwise they keep their present
  // state over the grid that was just cleared.
  if (Run->Start(std::move(items), Factory())) {
    ScanButton->setEnabled(false);
    StopButton->setEnabled(true);
    for (QPushButton* b : {ExportButton, PrintButton, ExcelButton})
      b->setEnabled(false);
  }
}

void TScanFormBase::AddRows(const TScanOutcome& outcome)
{
  for (const TScanRow& row : outcome.rows)
    AppendRow(Grid, row);
}

void TScanFormBase::RunFinished(bool) {}

int TScanFormBase::ResultRows() const { return Grid->rowCount(); }

// The common rule: scanning needs at least one listed chart, exporting needs at least one result
// row, and neither is possible during a run. Overrides call this first and then correct single
// buttons.
void TScanFormBase::UpdateButtons()
{
  const bool running = Run->IsRunning();
  ScanButton->setEnabled(!running && ChartList->count() > 0);
  StopButton->setEnabled(running);
  for (QPushButton* b : {ExportButton, PrintButton, ExcelButton})
    b->setEnabled(!running && ResultRows() > 0);
}

void TScanFormBase::closeEvent(QCloseEvent* event)
{
  // The wait comes before the event is handled, so the window does not close over a run that is
  // still adding rows. Derived windows save their settings after this call.
  Run->Wait(true);
  QWidget::closeEvent(event);
}

// A cancelled dialog returns false without a message; only a failed write shows one.
bool TScanFormBase::SaveGridAs(const QString& filter, const QString& ext, bool html)
{
  const QString path = ExecuteSaveDialog(this, GetExportDir(), filter, QString(), ext);
  if (path.isEmpty())
    return false;
  // Hidden columns (what a click needs) stay out of the file.
  const bool ok = html ? Grid->SaveHtml(path) : Grid->SaveShownCsv(path);
  if (!ok)
    ShowMessageBox(QStringLiteral("Unable to write ") + path);
  return ok;
}

// --- TWaveScanForm -------------------------------------------------------------

TWaveScanForm::TWaveScanForm(TScanWorkspace* workspace, QWidget* owner)
    : TScanFormBase(owner, QStringLiteral("End of Wave Scan")), workspace_(workspace)
{
  setObjectName(QStringLiteral("TWaveScanForm"));
  // Takes effect at the next portfolio selection, after which the list holds charts of every type
  // and not just the daily ones.
  dailyOnly_ = false;
  ExportButton->setText(QStringLiteral("Export"));
  ExcelButton->hide();
  auto* g = new QGridLayout(settingsArea_);
  ByPortfolio = new QRadioButton(QStringLiteral("By Portfolio"), settingsArea_);
  ByWorkspace = new QRadioButton(QStringLiteral("By Workspace"), settingsArea_);
  OpenChartList = new QListWidget(settingsArea_);
  OpenChartList->setMaximumHeight(90);
  g->addWidget(ByPortfolio, 0, 0);
  g->addWidget(ByWorkspace, 0, 1);
  g->addWidget(OpenChartList, 1, 0, 1, 4);
  auto* autoBox = new QGroupBox(QStringLiteral("Auto"), settingsArea_);
  auto* autoRow = new QHBoxLayout(autoBox);
  for (int i = 0; i < 4; ++i)
    autoRow->addWidget(Sw[i] = new QCheckBox(QStringLiteral("Sw%1").arg(i + 1), autoBox));
  auto* manualBox = new QGroupBox(QStringLiteral("Manual"), settingsArea_);
  auto* manualRow = new QHBoxLayout(manualBox);
  for (int i = 0; i < 3; ++i)
    manualRow->addWidget(Ed[i] = new QCheckBox(QStringLiteral("Ed%1").arg(i + 1), manualBox));
  g->addWidget(autoBox, 2, 0, 1, 2);
  g->addWidget(manualBox, 2, 2, 1, 2);
  PriceBox = new QCheckBox(QStringLiteral("Price"), settingsArea_);
  TimeBox = new QCheckBox(QStringLiteral("Time"), settingsArea_);
  PriceBox->setChecked(true);
  g->addWidget(PriceBox, 3, 0);
  g->addWidget(TimeBox, 3, 1);
  g->addWidget(new QLabel(QStringLiteral("Bars back"), settingsArea_), 3, 2);
  BarsBack = Spin(9999, settingsArea_);
  g->addWidget(BarsBack, 3, 3);
  BarPatterns = new QListWidget(settingsArea_);
  // The names go in as checkable items, and Options later reports a checked item by its row, so
  // this list must not be sorted or filtered.
  for (const QString& name : WaveDayStudyNames()) {
    auto* it = new QListWidgetItem(name, BarPatterns);
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(Qt::Unchecked);
  }
  g->addWidget(new QLabel(QStringLiteral("Bar Patterns"), settingsArea_), 0, 4);
  g->addWidget(BarPatterns, 1, 4, 3, 1);
  auto* patterns = new QHBoxLayout;
  const QStringList header = WaveScanHeader();
  for (int p = 0; p < kWavePatternCount; ++p) {
    // The pattern columns follow five others in the grid's header: wpW2 (0) takes its caption from
    // column 5 and wpButterfly (6) from column 11. A change to the header's order would mislabel
    // these boxes.
    PatternBox[p] = new QCheckBox(header[5 + p], settingsArea_);
    PatternBox[p]->setChecked(true);
    patterns->addWidget(PatternBox[p]);
  }
  g->addLayout(patterns, 4, 0, 1, 5);

  // Connected only after all the widgets exist, because UpdateButtons reads nearly every one of
  // them through Options. Checking Sw1 further down already fires it.
  for (QCheckBox* b : {PriceBox, TimeBox, Sw[0], Sw[1], Sw[2], Sw[3], Ed[0], Ed[1], Ed[2]})
    connect(b, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
  // The two buttons exclude each other, so one switch runs this handler twice, once for each. That
  // does no harm, as it works from the current state and not from the signal's argument.
  for (QRadioButton* b : {ByPortfolio, ByWorkspace})
    connect(b, &QRadioButton::toggled, this, [this] {
      PortfolioList->setEnabled(ByPortfolio->isChecked());
      ChartList->setEnabled(ByPortfolio->isChecked());
      RefreshOpenCharts();
      UpdateButtons();
    });
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
    if (col == 0)
      ClickRow(row);
  });
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    Grid->SetPrintTitleLines({});
    Grid->Print(QStringLiteral("Portfolio: ") + PortfolioName(), Grid->ShownColumns());
  });
  Sw[0]->setChecked(true);
  // Row 0 is the header here and data rows count from 1, so row 3 reads Cell(2, column). A cell
  // holding just x or X turns red, except in column 0, where it would be a chart's name.
  Grid->SetCellColours(
      [this](int column, int row) {
        if (row == 0)
          return kButtonFace;
        const QString t = Grid->Cell(row - 1, column);
        return column > 0 && (t == QLatin1String("x") || t == QLatin1String("X")) ? QColor(Qt::red)
                                                                                   : QColor(Qt::white);
      },
      false);
  ResetGrid();
  resize(900, 560);
}

// Waits here so that no outcome reaches this form's overrides once its own members are destroyed.
TWaveScanForm::~TWaveScanForm() { Run->Wait(true); }

// Prepares the window each time it appears. A show during a run returns early, since resetting
// would wipe the rows already added. Otherwise it tests the stored tables, reloads the portfolios,
// restores the previous selection and falls back to the open charts when the tables cannot be
// read.
void TWaveScanForm::showEvent(QShowEvent* event)
{
  TScanFormBase::showEvent(event);
  if (Run->IsRunning())
    return;
  ResetGrid();
  bool stored = false;
  {
    // Portfols.cds, Charts.cds and Swings.cds must all load for a portfolio run.
    try {
      TDbSession session(GetDbDir());
      stored = OpenStoreTable(session, kPortfoliosTable) && OpenStoreTable(session, kChartsTable) &&
               OpenStoreTable(session, kSwingsTable);
    } catch (const EDataSetError&) {
      stored = false;
    }
  }
  // Taken before the list is cleared, because clearing loses the current item. It is -1 at the
  // first show, which matches nothing, so the first portfolio is selected instead.
  const int32_t keep = PortfolioNo();
  if (stored) {
    // Signals are held back only inside this block. The selection made after it must fire the
    // handler, or the chart list would not be filled.
    const QSignalBlocker block(PortfolioList);
    PortfolioList->clear();
    try {
      TDbSession session(GetDbDir());
      OpenStoreTable(session, kPortfoliosTable);
      TDataSet ds(session, kPortfoliosTable);
      ds.SetIndexFieldName(QStringLiteral("Name"));
      ds.Open();
      for (ds.First(); !ds.Eof(); ds.Next()) {
        auto* it = new QListWidgetItem(ds.AsString(QStringLiteral("Name")), PortfolioList);
        it->setData(kChartNoRole, ds.AsInteger(QStringLiteral("PortfolioNo")));
      }
    } catch (const EDataSetError&) {
      stored = false;
    }
  }
  ByPortfolio->setEnabled(stored);
  (stored ? ByPortfolio : ByWorkspace)->setChecked(true);
  if (stored && !SelectPortfolio(keep) && PortfolioList->count() > 0)
    PortfolioList->setCurrentRow(0);
  // Called directly because the toggled handlers do not fire when the radio button was already
  // checked from the previous show.
  RefreshOpenCharts();
  UpdateButtons();
}

// Rebuilds the list from the workspace, keeping each window's id on its item. Without a workspace
// the list is empty, which also keeps a workspace scan disabled.
void TWaveScanForm::RefreshOpenCharts()
{
  OpenChartList->clear();
  if (!workspace_)
    return;
  for (const auto& [id, name] : workspace_->OpenCharts()) {
    auto* it = new QListWidgetItem(name, OpenChartList);
    it->setData(kWindowRole, id);
  }
}

TWaveScanOptions TWaveScanForm::Options() const
{
  TWaveScanOptions o;
  for (int i = 0; i < 4; ++i)
    o.sw[size_t(i)] = Sw[i]->isChecked();
  for (int i = 0; i < 3; ++i)
    o.ed[size_t(i)] = Ed[i]->isChecked();
  o.price = PriceBox->isChecked();
  o.time = TimeBox->isChecked();
  for (int p = 0; p < kWavePatternCount; ++p)
    o.patterns[size_t(p)] = PatternBox[p]->isChecked();
  // The row number stands for the day study kind, so the name list and the kinds must keep the
  // same order: checking the first and third rows gives {0, 2}.
  for (int i = 0; i < BarPatterns->count(); ++i)
    if (BarPatterns->item(i)->checkState() == Qt::Checked)
      o.dayStudies.push_back(i);
  o.barsBack = BarsBack->value();
  // The ranges have no fields in this window. They are read from the ini file at each call, so a
  // changed file counts from the next scan.
  o.ranges.Read(QvIni());
  return o;
}

std::vector<TScanItem> TWaveScanForm::Items()
{
  byWorkspaceRun_ = ByWorkspace->isChecked();
  if (!byWorkspaceRun_)
    return TScanFormBase::Items();
  // Refreshed once more so that windows opened since the last refresh are included.
  RefreshOpenCharts();
  std::vector<TScanItem> items;
  if (!workspace_)
    return items;
  // Copies made now, on the GUI thread; a window closed meanwhile is left out.
  for (int i = 0; i < OpenChartList->count(); ++i) {
    const QString id = OpenChartList->item(i)->data(kWindowRole).toString();
    std::unique_ptr<TChart> copy = workspace_->CopyChart(id);
    if (!copy)
      continue;
    // Read before the copy is moved into the item, as the pointer is empty afterwards.
    const int32_t no = copy->ChartNo();
    items.push_back({no, id, std::move(copy), 0, nullptr});
  }
  return items;
}

TScanWorkerFactory TWaveScanForm::Factory()
{
  const TWaveScanOptions o = Options();
  return [o] { return MakeWaveScanWorker(o); };
}

// The outcome is kept as a property of the Export button: UpdateButtons reads it straight
// afterwards, and ResetGrid clears it for the next run.
void TWaveScanForm::RunFinished(bool stopped)
{
  ExportButton->setProperty("stopped", stopped);
}

void TWaveScanForm::UpdateButtons()
{
  TScanFormBase::UpdateButtons();
  const bool running = Run->IsRunning();
  // The base rule looks only at the portfolio's charts, so Scan is decided again here. With By
  // Workspace checked, two open charts and an empty chart list, it can still be enabled if the
  // options allow a scan.
  const bool source = ByWorkspace->isChecked() ? OpenChartList->count() > 0 : ChartList->count() > 0;
  ScanButton->setEnabled(!running && source && Options().CanScan());
  // A stopped run cannot be exported.
  ExportButton->setEnabled(!running && ResultRows() > 0 && !ExportButton->property("stopped").toBool());
}

void TWaveScanForm::ResetGrid()
{
  Grid->setRowCount(0);
  SetHeader(Grid, WaveScanHeader());
  // Widths for the 12 visible columns, 0 to 11. Columns 12 and 13 hold the chart number and degree
  // and are hidden, which keeps them out of the exported files. Column 0 is stretched below, so
  // its width is taken over by the free space.
  const int widths[] = {160, 100, 35, 35, 150, 30, 30, 30, 30, 30, 30, 30};
  for (int c = 0; c < 12; ++c)
    Grid->setColumnWidth(c, widths[c]);
  Grid->setColumnHidden(12, true);
  Grid->setColumnHidden(13, true);
  Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  ExportButton->setProperty("stopped", false);
}

// A row from a workspace run carries a window id and brings that window forward. A row from a
// portfolio run has none, so the owner is sent the chart number and degree instead.
void TWaveScanForm::ClickRow(int row)
{
  const QTableWidgetItem* it = Grid->item(row, 0);
  if (!it)
    return;
  const QString id = it->data(kWindowRole).toString();
  if (!id.isEmpty()) {
    if (workspace_)
      workspace_->ShowChart(id);   // none when the window has closed
    return;
  }
  // A negative degree is sent as 0.
  const int32_t degree = std::max(0, it->data(kDegreeRole).toInt());
  PostMessageTo(parentWidget(), kOpenChartMessage, it->data(kChartNoRole).toInt(), degree);
}

// --- Rate of change ------------------------------------------------------------

namespace {

// The roll-up caption strip of the scan windows: no close button.
void AddRollBar(QWidget* form, const QString& caption)
{
  auto* bar = new TQvRollBar(form);
  bar->SetShowClose(false);
  bar->SetCaption(caption);
}

}  // namespace

TRocAndQvOscScanForm::TRocAndQvOscScanForm(QWidget* owner)
    : TScanFormBase(owner, QStringLiteral("Roc And Qv Oscillator Scan"))
{
  setObjectName(QStringLiteral("TRocAndQvOscScanForm"));
  auto* g = new QGridLayout(settingsArea_);
  auto* rocBox = new QGroupBox(QStringLiteral("Rate of Change"), settingsArea_);
  auto* rg = new QGridLayout(rocBox);
  for (int k = 0; k < 4; ++k) {
    Show[k] = new QCheckBox(QStringLiteral("Show"), rocBox);
    Barsback[k] = Spin(9999, rocBox);
    Unit[k] = new QComboBox(rocBox);
    // The unit is handled by its position: 0 days, 1 weeks, 2 months. Reordering these entries
    // would change the meaning of stored settings.
    Unit[k]->addItems({QStringLiteral("Days"), QStringLiteral("Weeks"), QStringLiteral("Months")});
    rg->addWidget(Show[k], k, 0);
    rg->addWidget(Barsback[k], k, 1);
    rg->addWidget(Unit[k], k, 2);
    connect(Show[k], &QCheckBox::toggled, this, [this, k](bool on) {
      Barsback[k]->setEnabled(on);
      Unit[k]->setEnabled(on);
    });
  }
  g->addWidget(rocBox, 0, 0);
  const char* const titles[3] = {"Daily", "Weekly", "Monthly"};
  for (int i = 0; i < 3; ++i)
    g->addWidget(OscGroup(QString::fromLatin1(titles[i]), Osc[i], true, 2, settingsArea_), 0, 1 + i);
  auto* side = new QVBoxLayout;
  AssumeWeek = new QCheckBox(QStringLiteral("Assume last weekly bar is complete"), settingsArea_);
  AssumeMonth = new QCheckBox(QStringLiteral("Assume last monthly bar is complete"), settingsArea_);
  ScanDate = new QDateEdit(settingsArea_);
  ScanDate->setCalendarPopup(true);
  SelectStandard = new QPushButton(QStringLiteral("Select As Standard"), settingsArea_);
  ClearStandard = new QPushButton(QStringLiteral("Clear Standard"), settingsArea_);
  StandardName = new QLabel(settingsArea_);
  for (QWidget* w : std::initializer_list<QWidget*>{AssumeWeek, AssumeMonth, ScanDate, SelectStandard,
                                                    ClearStandard, StandardName})
    side->addWidget(w);
  g->addLayout(side, 0, 4);
  HtmlButton = new QPushButton(QStringLiteral("Export as HTML..."), buttonArea_);
  // Index 3 falls after Scan, Stop and Export (0, 1, 2), so the HTML button stands between Export
  // and Print.
  static_cast<QHBoxLayout*>(buttonArea_->layout())->insertWidget(3, HtmlButton);
  ExcelButton->setText(QStringLiteral("Paste to Excel"));
  AddRollBar(this, windowTitle());

  // The header is built from the options, so changing which oscillators are used empties the grid
  // and gives it new columns.
  for (int i = 0; i < 3; ++i)
    connect(Osc[i].used, &QCheckBox::toggled, this, [this] { ResetGrid(); });
  // Makes the current chart the standard. Both its number and its name are kept, because the
  // list's items are deleted when another portfolio is chosen.
  connect(SelectStandard, &QPushButton::clicked, this, [this] {
    if (const QListWidgetItem* it = ChartList->currentItem()) {
      standardNo_ = it->data(Qt::UserRole).toInt();
      standardName_ = it->text();
      StandardName->setText(standardName_);
      UpdateButtons();
    }
  });
  connect(ClearStandard, &QPushButton::clicked, this, [this] {
    standardNo_ = 0;
    standardName_.clear();
    StandardName->clear();
    UpdateButtons();
  });
  connect(HtmlButton, &QPushButton::clicked, this,
          [this] { SaveGridAs(QStringLiteral("HTML Files|*.html"), QStringLiteral("html"), true); });
  // The base has already connected this button. Without the disconnect, one click would open two
  // save dialogs.
  disconnect(ExportButton, &QPushButton::clicked, nullptr, nullptr);
  connect(ExportButton, &QPushButton::clicked, this,
          [this] { SaveGridAs(QStringLiteral("CSV Files|*.csv"), QStringLiteral("csv"), false); });
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    Grid->SetPrintTitleLines(PrintTitleLines());
    Grid->Print(windowTitle(), Grid->ShownColumns());
  });
  Grid->SetCellColours(
      [this](int column, int row) { return RocCellColour(Grid->Rows(true), column, row, standardRow_); }, true);
  resize(1100, 600);
}

TRocAndQvOscScanForm::~TRocAndQvOscScanForm() { Run->Wait(true); }

TRocScanOptions TRocAndQvOscScanForm::Options() const
{
  TRocScanOptions o;
  // Each entry is show flag, bars back and unit index, in that order.
  for (int k = 0; k < 4; ++k)
    o.roc[size_t(k)] = {Show[k]->isChecked(), Barsback[k]->value(), Unit[k]->currentIndex()};
  for (int i = 0; i < 3; ++i)
    o.osc[size_t(i)] = Osc[i].Get();
  o.assumeWeek = AssumeWeek->isChecked();
  o.assumeMonth = AssumeMonth->isChecked();
  o.date = QDateToDateTime(ScanDate->date());
  return o;
}

// Loads the stored settings into the fields at each show unless a run is going. The grid is reset
// last, because its header follows from the fields just set.
void TRocAndQvOscScanForm::showEvent(QShowEvent* event)
{
  TScanFormBase::showEvent(event);
  if (Run->IsRunning())
    return;
  if (!LoadPortfolios())
    return;
  TRocScanOptions o;
  const TIniFile ini = QvIni();
  o.Read(ini);
  for (int k = 0; k < 4; ++k) {
    Show[k]->setChecked(o.roc[size_t(k)].show);
    Barsback[k]->setValue(o.roc[size_t(k)].barsBack);
    Unit[k]->setCurrentIndex(o.roc[size_t(k)].unit);
    // Set directly because toggled fires only on a change: a box that was already unchecked and is
    // stored unchecked sends no signal, and its fields would stay enabled.
    Barsback[k]->setEnabled(o.roc[size_t(k)].show);
    Unit[k]->setEnabled(o.roc[size_t(k)].show);
  }
  for (int i = 0; i < 3; ++i)
    Osc[i].Set(o.osc[size_t(i)]);
  const int32_t portfolio = ini.ReadInteger(QStringLiteral("ROCScan"), QStringLiteral("Portfolio"), -1);
  if (portfolio > 0)
    SelectPortfolio(portfolio);
  ScanDate->setDate(QDate::currentDate());
  ResetGrid();
  UpdateButtons();
}

void TRocAndQvOscScanForm::closeEvent(QCloseEvent* event)
{
  TScanFormBase::closeEvent(event);
  TIniFile ini = QvIni();
  Options().Write(ini);
  // With no portfolio selected this writes -1, which the next show takes as nothing to select.
  ini.WriteInteger(QStringLiteral("ROCScan"), QStringLiteral("Portfolio"), PortfolioNo());
}

// The standard was picked from the old portfolio's list, so a new selection drops it.
void TRocAndQvOscScanForm::PortfolioChanged()
{
  standardNo_ = 0;
  standardName_.clear();
  if (StandardName)
    StandardName->clear();
}

// Puts the standard in front, and AddRows relies on that position. The standard is not removed
// from the rest: with standard 7 and charts 5, 7, 9 the run gets 7, 5, 7, 9.
std::vector<TScanItem> TRocAndQvOscScanForm::Items()
{
  std::vector<TScanItem> items;
  if (standardNo_ > 0)
    items.push_back({standardNo_, QStringLiteral("standard"), nullptr, 0, nullptr});
  for (TScanItem& i : TScanFormBase::Items())
    items.push_back(std::move(i));
  return items;
}

TScanWorkerFactory TRocAndQvOscScanForm::Factory()
{
  const TRocScanOptions o = Options();
  return [o] { return MakeRocScanWorker(o); };
}

// Notes from the first outcome whether the grid holds a standard row. The flag is set before the
// colours are applied, since RocCellColour is given it.
void TRocAndQvOscScanForm::AddRows(const TScanOutcome& outcome)
{
  // The standard's row exists only when its chart opened.
  if (outcome.index == 0 && standardNo_ > 0 && !outcome.rows.empty())
    standardRow_ = outcome.rows.front().data.value(0).toBool();
  TScanFormBase::AddRows(outcome);
}

void TRocAndQvOscScanForm::RunFinished(bool) { Grid->resizeColumnsToContents(); }

void TRocAndQvOscScanForm::UpdateButtons()
{
  TScanFormBase::UpdateButtons();
  const bool running = Run->IsRunning();
  HtmlButton->setEnabled(!running && ResultRows() > 0);
  SelectStandard->setEnabled(ChartList->currentItem() != nullptr);
  ClearStandard->setEnabled(standardNo_ > 0);
}

// Clears the flag along with the rows, so an earlier run's standard does not affect the colours of
// the next.
void TRocAndQvOscScanForm::ResetGrid()
{
  standardRow_ = false;
  Grid->setRowCount(0);
  SetHeader(Grid, RocScanHeader(Options()));
  Grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

// Lists only the oscillators in use. A line reads like "Daily:  RSI = 13, Stoch = 8, MA1 = 5, MA2
// = 5, Upper = 80%, Lower = 20%"; the doubled percent signs in the format print as one. The empty
// last line sets the titles off from the table.
QStringList TRocAndQvOscScanForm::PrintTitleLines() const
{
  QStringList lines{QStringLiteral("Portfolio: ") + PortfolioName()};
  if (standardNo_ > 0)
    lines << QStringLiteral("Standard Chart: ") + standardName_;
  const char* const names[3] = {"Daily:", "Weekly:", "Monthly:"};
  for (int i = 0; i < 3; ++i) {
    const TOscSettings s = Osc[i].Get();
    if (s.used)
      lines << QString::asprintf("%s  RSI = %d, Stoch = %d, MA1 = %d, MA2 = %d, Upper = %d%%, Lower = %d%%",
                                 names[i], s.rsi, s.stoch, s.ma1, s.ma2, s.upper, s.lower);
  }
  lines << QString();
  return lines;
}

// --- Dual time frame -----------------------------------------------------------

TQvOscillatorWeeklytoDailyScanForm::TQvOscillatorWeeklytoDailyScanForm(QWidget* owner)
    : TScanFormBase(owner, QStringLiteral("Qv Dual Time Frame Momentum Reversal Scan"))
{
  setObjectName(QStringLiteral("TQvOscillatorWeeklytoDailyScanForm"));
  auto* g = new QGridLayout(settingsArea_);
  // Both groups are built without a Use box, so Get reports them as used, and their bands may go
  // up to 999.
  g->addWidget(OscGroup(QStringLiteral("Weekly Oscillator"), Weekly, false, 3, settingsArea_), 0, 0);
  g->addWidget(OscGroup(QStringLiteral("Daily Crossover"), Crossover, false, 3, settingsArea_), 0, 1);
  auto* side = new QVBoxLayout;
  AssumeWeek = new QCheckBox(QStringLiteral("Assume last weekly bar is complete"), settingsArea_);
  ScanDate = new QDateEdit(settingsArea_);
  ScanDate->setCalendarPopup(true);
  side->addWidget(AssumeWeek);
  side->addWidget(ScanDate);
  side->addStretch(1);
  g->addLayout(side, 0, 2);
  AddRollBar(this, windowTitle());
  // Only the name column opens a chart. The degree is sent as 0, as no window id or swing degree
  // is looked at here.
  connect(Grid, &QTableWidget::cellClicked, this, [this](int row, int col) {
    if (col != 0)
      return;
    if (const QTableWidgetItem* it = Grid->item(row, 0))
      PostMessageTo(parentWidget(), kOpenChartMessage, it->data(kChartNoRole).toInt(), 0);
  });
  connect(PrintButton, &QPushButton::clicked, this, [this] {
    Grid->SetPrintTitleLines({QString(), QStringLiteral("Portfolio - ") + PortfolioName()});
    Grid->Print(windowTitle(), Grid->ShownColumns());
  });
  Grid->SetCellColours(
      [this](int column, int row) {
        // For the header row the text is passed as empty, because row - 1 would be -1.
        return QvOscCellColour(row > 0 ? Grid->Cell(row - 1, column) : QString(), column, row);
      },
      true);
  ResetGrid();
  resize(820, 560);
}

TQvOscillatorWeeklytoDailyScanForm::~TQvOscillatorWeeklytoDailyScanForm() { Run->Wait(true); }

TQvOscScanOptions TQvOscillatorWeeklytoDailyScanForm::Options() const
{
  TQvOscScanOptions o;
  o.weekly = Weekly.Get();
  o.crossover = Crossover.Get();
  o.assumeWeek = AssumeWeek->isChecked();
  o.date = QDateToDateTime(ScanDate->date());
  o.portfolio = PortfolioNo();
  return o;
}

// Restores the settings, then the portfolio and today's date. The list has to be loaded before
// SelectPortfolio can find the stored number in it.
void TQvOscillatorWeeklytoDailyScanForm::showEvent(QShowEvent* event)
{
  TScanFormBase::showEvent(event);
  if (Run->IsRunning())
    return;
  if (!LoadPortfolios())
    return;
  TQvOscScanOptions o;
  o.Read(QvIni());
  Weekly.Set(o.weekly);
  Crossover.Set(o.crossover);
  if (o.portfolio > 0)
    SelectPortfolio(o.portfolio);
  ScanDate->setDate(QDate::currentDate());
  ResetGrid();
  UpdateButtons();
}

// The portfolio is part of the options here, so one Write stores it with the rest.
void TQvOscillatorWeeklytoDailyScanForm::closeEvent(QCloseEvent* event)
{
  TScanFormBase::closeEvent(event);
  TIniFile ini = QvIni();
  Options().Write(ini);
}

TScanWorkerFactory TQvOscillatorWeeklytoDailyScanForm::Factory()
{
  const TQvOscScanOptions o = Options();
  return [o] { return MakeQvOscScanWorker(o); };
}

void TQvOscillatorWeeklytoDailyScanForm::RunFinished(bool) {}

void TQvOscillatorWeeklytoDailyScanForm::ResetGrid()
{
  Grid->setRowCount(0);
  SetHeader(Grid, QvOscScanHeader());
  Grid->setColumnWidth(1, 130);
  Grid->setColumnWidth(2, 130);
  Grid->setColumnWidth(3, 140);
  Grid->horizontalHeader()->setStretchLastSection(true);
}

// --- Interval high/low ---------------------------------------------------------

TIntervalHighLowForm::TIntervalHighLowForm(TQvChartBox* chartBox, QWidget* owner)
    : QDialog(owner), box_(chartBox)
{
  setObjectName(QStringLiteral("TIntervalHighLowForm"));
  setWindowTitle(QStringLiteral("Interval High Low"));
  setModal(true);
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  Weekly = new QRadioButton(QStringLiteral("Weekly"), this);
  Monthly = new QRadioButton(QStringLiteral("Monthly"), this);
  UseCloses = new QCheckBox(QStringLiteral("Use Closes"), this);
  // Checked before the signals are connected, so the first BuildTable runs at the end of the
  // constructor, when the grid exists.
  Weekly->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{Weekly, Monthly, UseCloses})
    top->addWidget(w);
  top->addStretch(1);
  main->addLayout(top);
  Grid = new TQvGrid(this);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  main->addWidget(Grid, 1);
  auto* buttons = new QHBoxLayout;
  SaveButton = new QPushButton(QStringLiteral("Save..."), this);
  CloseButton = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(SaveButton);
  buttons->addStretch(1);
  buttons->addWidget(CloseButton);
  main->addLayout(buttons);
  // One connection is enough for the pair: choosing Monthly unchecks Weekly, which fires toggled
  // as well. Connecting Monthly too would build the table twice.
  connect(Weekly, &QRadioButton::toggled, this, [this] { BuildTable(); });
  connect(UseCloses, &QCheckBox::clicked, this, [this] { BuildTable(); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(SaveButton, &QPushButton::clicked, this, [this] {
    const QString path = ExecuteSaveDialog(this, GetExportDir(), QStringLiteral("*.csv"), QString(),
                                           QStringLiteral("csv"));
    if (!path.isEmpty() && !Grid->SaveCsv(path))
      ShowMessageBox(QStringLiteral("Unable to write ") + path);
  });
  Grid->SetCellColours(
      [](int column, int row) {
        if (row == 0)
          return kButtonFace;
        // Tints columns 2, 3, 6 and 7, so the table reads in bands of two columns.
        return column == 2 || column == 3 || column == 6 || column == 7 ? QColor(255, 255, 232)
                                                                         : QColor(Qt::white);
      },
      false);
  BuildTable();
  resize(860, 460);
}

TIntervalHighLowForm::~TIntervalHighLowForm() = default;

// Rebuilds the whole table from the bars visible in the chart box at that moment. It runs at
// construction and when an option changes, so it does not follow a later scroll by itself. Without
// a box or a chart only the header row is left.
void TIntervalHighLowForm::BuildTable()
{
  std::vector<QStringList> rows{IntervalHighLowHeader(UseCloses->isChecked())};
  if (box_ && box_->Chart())
    for (QStringList& r : IntervalHighLowRows(*box_->Chart(), box_->FirstVisibleBar(), box_->LastVisibleBar(),
                                              Monthly->isChecked(), UseCloses->isChecked()))
      rows.push_back(std::move(r));
  // The header goes in as the first of the rows. The colours are applied after this, because they
  // are set on the new cells.
  Grid->SetRows(rows, true);
  for (int c : {0, 2, 4, 6})
    Grid->setColumnWidth(c, 100);
  Grid->ApplyCellColours();
}
