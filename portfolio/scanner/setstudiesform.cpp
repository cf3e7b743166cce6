/*
 * Runs the scanner dialog, its result window and a small formula editor. The constructor loads the
 * portfolios and fills a daily and a weekly list from settings or scan files; each list row
 * carries an index into a parallel vector of scan lines, so the two must be rebuilt together. Scan
 * writes the ticks back, copies the ticked plans of the page in front into a request, runs it and
 * pours the rows into a result window. That window needs its columns before its rows. A running
 * scan is reached through a pointer that is set at the start of the run and cleared after it,
 * which lets reject stop it.
 */
#include "portfolio/scanner/setstudiesform.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/files/directories.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/qvgrid.h"
#include "analysis/study.h"
#include "analysis/studies/studycatalogue.h"
#include "formulas/clause/editformulaframe.h"
#include "platform/dataset.h"
#include "portfolio/portfolios.h"
#include "portfolio/portforms.h"

namespace {
// Each list item stores under this role its index into dailyLines_ or weeklyLines_, which leads
// from a row back to its plan.
constexpr int kLineRole = Qt::UserRole;
}

// ---- TfrmScanResults

TfrmScanResults::TfrmScanResults(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TfrmScanResults"));
  auto* layout = new QVBoxLayout(this);
  lblPeriod_ = new QLabel(this);
  lblSort_ = new QLabel(QStringLiteral("Click column heading to sort on that column."), this);
  grid_ = new TQvGrid(this);
  grid_->setObjectName(QStringLiteral("grdResults"));
  chkBorders_ = new QCheckBox(QStringLiteral(" Print with col/row borders"), this);
  auto* buttons = new QHBoxLayout;
  auto* print = new QPushButton(QStringLiteral("&Print"), this);
  auto* exportButton = new QPushButton(QStringLiteral("&Export"), this);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  buttons->addWidget(chkBorders_);
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(exportButton);
  buttons->addWidget(close);
  layout->addWidget(lblPeriod_);
  layout->addWidget(lblSort_);
  layout->addWidget(grid_);
  layout->addLayout(buttons);
  resize(800, 480);
  // Qt reports the clicked section by its logical index, which is the column number that
  // SortByColumn is given.
  connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int column) { grid_->SortByColumn(column); });
  connect(print, &QPushButton::clicked, this, [this] {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
      PrintTo(printer);
  });
  connect(exportButton, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export as"), GetRootDir() + "Exports",
                                                      QStringLiteral("Scan results (*.csv)"));
    // An empty path means the user cancelled. The extension is added only when missing, without
    // regard to case: "hits" becomes "hits.csv", while "hits.CSV" stays as typed.
    if (!path.isEmpty())
      Export(path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? path : path + ".csv");
  });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmScanResults::PrintTo(QPagedPaintDevice& device) const
{
  grid_->PrintShownColumns(device, windowTitle(), chkBorders_->isChecked());
}

void TfrmScanResults::SetPeriodText(const QString& text) { lblPeriod_->setText(text); }

// Call this before AddRow, which takes both the number of cells and their alignment from what is
// set here.
void TfrmScanResults::SetColumns(const std::vector<TGridColumnPlan>& plans)
{
  grid_->setColumnCount(int(plans.size()));
  QStringList titles;
  for (size_t i = 0; i < plans.size(); ++i) {
    titles << plans[i].Title;
    grid_->setColumnWidth(int(i), plans[i].Width);
  }
  grid_->setHorizontalHeaderLabels(titles);
  // The alignments are kept as a dynamic property of the grid, one integer per column in plan
  // order, so that AddRow can read them later without the plans.
  grid_->setProperty("alignments", [&] {
    QVariantList a;
    for (const auto& s : plans)
      a << int(s.Alignment);
    return a;
  }());
}

void TfrmScanResults::AddRow(const QStringList& cells)
{
  // The new row goes at the end. Its width is that of the grid, not of the input: with six columns
  // and four cells the last two are set to empty strings, and cells beyond the sixth are ignored.
  const int row = grid_->rowCount();
  grid_->setRowCount(row + 1);
  const QVariantList align = grid_->property("alignments").toList();
  for (int c = 0; c < grid_->columnCount(); ++c) {
    grid_->SetCell(row, c, c < cells.size() ? cells[c] : QString());
    // Alignment 1 puts the text on the right; other values keep the default. A column without a
    // stored alignment, or a cell without an item, is passed over.
    if (QTableWidgetItem* item = grid_->item(row, c))
      if (c < align.size() && align[c].toInt() == 1)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

void TfrmScanResults::StretchColumns()
{
  grid_->horizontalHeader()->setStretchLastSection(true);
}

bool TfrmScanResults::Export(const QString& path) const { return grid_->SaveCsv(path); }

// ---- TfrmSetStudies

TfrmSetStudies::TfrmSetStudies(QWidget* parent, int mode) : QDialog(parent), mode_(mode)
{
  setObjectName(QStringLiteral("TfrmSetStudies"));
  // The two pages keep their settings in separate sections of one file, so a study can be ticked
  // for daily scans and not for weekly ones.
  daily_ = std::make_unique<TQvIniFile>(QStringLiteral("ScanOptions Daily"), QStringLiteral("VuZezo.Ini"));
  weekly_ = std::make_unique<TQvIniFile>(QStringLiteral("ScanOptions Weekly"), QStringLiteral("VuZezo.Ini"));

  auto* layout = new QGridLayout(this);
  lblTitle_ = new QLabel(this);
  lblTitle_->setObjectName(QStringLiteral("lblTitle"));
  QFont f = lblTitle_->font();
  f.setBold(true);
  f.setPointSize(f.pointSize() + 3);
  lblTitle_->setFont(f);
  cboKind_ = new QComboBox(this);
  cboKind_->addItems({QStringLiteral("Scan for Setups"), QStringLiteral("Scan for Alerts")});
  grdPortfolios_ = new QTableWidget(this);
  grdPortfolios_->setObjectName(QStringLiteral("grdPortfolios"));
  grdPortfolios_->setColumnCount(1);
  grdPortfolios_->setHorizontalHeaderLabels({QStringLiteral("Portfolio Name")});
  grdPortfolios_->horizontalHeader()->setStretchLastSection(true);
  grdPortfolios_->verticalHeader()->hide();
  grdPortfolios_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grdPortfolios_->setSelectionMode(QAbstractItemView::SingleSelection);
  grdPortfolios_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  calendar_ = new QCalendarWidget(this);
  calendar_->setSelectedDate(QDate::currentDate());
  pages_ = new QTabWidget(this);
  // The lists are made without a parent; the tab widget and the weekly page's layout take them
  // over below, so Qt deletes them with the dialog.
  lstDaily_ = new QListWidget;
  lstWeekly_ = new QListWidget;
  lstDaily_->setObjectName(QStringLiteral("lstDaily"));
  lstWeekly_->setObjectName(QStringLiteral("lstWeekly"));
  pages_->addTab(lstDaily_, QStringLiteral("Daily"));
  auto* weeklyPage = new QWidget;
  auto* wl = new QVBoxLayout(weeklyPage);
  wl->setContentsMargins(0, 0, 0, 0);
  chkAssume_ = new QCheckBox(QStringLiteral("Assume last weekly bar is complete"), weeklyPage);
  wl->addWidget(lstWeekly_);
  wl->addWidget(chkAssume_);
  pages_->addTab(weeklyPage, QStringLiteral("Weekly"));
  auto* all = new QPushButton(QStringLiteral("&All"), this);
  auto* none = new QPushButton(QStringLiteral("&None"), this);
  cmdScan_ = new QPushButton(QStringLiteral("Scan"), this);
  cmdScan_->setObjectName(QStringLiteral("cmdScan"));
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  layout->addWidget(lblTitle_, 0, 0, 1, 2);
  layout->addWidget(cboKind_, 1, 0);
  layout->addWidget(grdPortfolios_, 2, 0);
  layout->addWidget(calendar_, 3, 0);
  layout->addWidget(pages_, 1, 1, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(all);
  buttons->addWidget(none);
  buttons->addStretch();
  buttons->addWidget(cmdScan_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons, 4, 0, 1, 2);
  resize(900, 560);

  // A database failure is reported and the dialog still opens, with the portfolios read up to that
  // point. If there are none, no row is selected and Scan returns null.
  try {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet ds(s, kPortfoliosTable);
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      const int row = grdPortfolios_->rowCount();
      grdPortfolios_->setRowCount(row + 1);
      auto* item = new QTableWidgetItem(ds.AsString("Name"));
      // The portfolio number travels with the row, since Scan needs it to fetch the charts and the
      // grid shows only the name.
      item->setData(Qt::UserRole, ds.AsInteger("PortfolioNo"));
      grdPortfolios_->setItem(row, 0, item);
    }
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  if (grdPortfolios_->rowCount() > 0)
    grdPortfolios_->selectRow(0);

  // Modes 2 and 3 fix the kind of scan, so the combo box is set and then hidden. It must be set
  // before FillLists, because AlertKind reads the combo box even when it is hidden.
  if (mode_ == 2 || mode_ == 3) {
    cboKind_->setCurrentIndex(mode_ == 3 ? 1 : 0);
    cboKind_->hide();
    lblTitle_->setText(mode_ == 3 ? QStringLiteral("Scan For Alerts") : QStringLiteral("Scan For Setups"));
  } else {
    lblTitle_->hide();
  }
  FillLists();
  pages_->setCurrentIndex(0);
  UpdateCaption();

  // Signals are connected after the first filling, so setting the combo box and selecting the
  // first row above do not trigger extra work. That is why FillLists and UpdateCaption were called
  // directly.
  connect(cboKind_, &QComboBox::currentIndexChanged, this, [this] { FillLists(); });
  connect(grdPortfolios_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateCaption(); });
  connect(all, &QPushButton::clicked, this, [this] { TickAll(true); });
  connect(none, &QPushButton::clicked, this, [this] { TickAll(false); });
  connect(cmdScan_, &QPushButton::clicked, this, [this] { Scan(true); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QListWidget* list : {lstDaily_, lstWeekly_}) {
    connect(list, &QListWidget::itemChanged, this, [this] { UpdateScanButton(); });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
      // A right click below the last item finds no item and is ignored.
      if (QListWidgetItem* item = list->itemAt(at))
        EditItemOptions(list == lstWeekly_, list->row(item));
    });
  }
}

// ---- TEditFormulaForm

TEditFormulaForm::TEditFormulaForm(QWidget* owner, const QString& markup) : QDialog(owner)
{
  setObjectName(QStringLiteral("TEditFormulaForm"));
  setWindowTitle(QStringLiteral("Edit"));
  frame_ = new TEditFormulaFrame(this);
  frame_->setMinimumSize(460, 40);
  // The frame gets its markup before Build is called on it.
  frame_->SetMarkup(markup);
  frame_->Build();
  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("cmdOk"));
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // Accepting ends exec, after which the caller reads Markup and FormulaText, so the edit has to
    // be finished first.
    frame_->FinishEdit();
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TEditFormulaForm::Markup() const { return frame_->GetMarkup(); }
QString TEditFormulaForm::FormulaText() const { return frame_->GetFormulaText(); }

TfrmSetStudies::~TfrmSetStudies()
{
  // The lists are emptied while the members of this class still exist; the list widgets themselves
  // are deleted later, by the QWidget base.
  lstDaily_->clear();
  lstWeekly_->clear();
}

void TfrmSetStudies::reject()
{
  // Closing during a scan stops it: no further chart is started.
  stopRequested_ = true;
  // The pointer is set only while a run is under way. If the dialog is closed after Scan has begun
  // but before the run has reported itself, the flag above does the work: the start callback in
  // Scan sees it and stops the run.
  if (running_)
    running_->Stop();
  QDialog::reject();
}

bool TfrmSetStudies::AlertKind() const { return cboKind_->currentIndex() == 1; }

// A real change of index makes the combo box signal, and that refills the lists. Setting the kind
// already chosen does nothing.
void TfrmSetStudies::SetAlertKind(bool alerts) { cboKind_->setCurrentIndex(alerts ? 1 : 0); }

void TfrmSetStudies::FillLists()
{
  // The line vectors are replaced first and the list items built from them afterwards, so the
  // stored indexes fit the new vectors.
  if (AlertKind()) {
    dailyLines_ = BuildAlertScanLines(QStringLiteral("DailyScan.xml"));
    weeklyLines_ = BuildAlertScanLines(QStringLiteral("WeeklyScan.xml"));
  } else {
    dailyLines_ = BuildStudyScanLines(daily_.get());
    weeklyLines_ = BuildStudyScanLines(weekly_.get());
  }
  auto fill = [](QListWidget* list, const std::vector<TScanListLine>& lines, TQvIniFile* section) {
    // Without the blocker each new item and check state would emit itemChanged and run
    // UpdateScanButton; one call at the end replaces them.
    const QSignalBlocker block(list);
    list->clear();
    for (size_t i = 0; i < lines.size(); ++i) {
      auto* item = new QListWidgetItem(lines[i].Text, list);
      item->setData(kLineRole, int(i));
      if (lines[i].Header) {
        // A header gets no flags at all. TickAll and UpdateScanButton recognise it by the missing
        // checkable flag.
        item->setFlags(Qt::NoItemFlags);
      } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // The tick comes from the settings under the plan's name, the same key WriteTicks uses
        // when a scan starts.
        item->setCheckState(section->ReadBool(lines[i].Plan.Name) ? Qt::Checked : Qt::Unchecked);
      }
    }
  };
  // Both sections are opened once around the filling, as one read is made for every line that is
  // not a header.
  daily_->Open();
  weekly_->Open();
  fill(lstDaily_, dailyLines_, daily_.get());
  fill(lstWeekly_, weeklyLines_, weekly_.get());
  daily_->Close();
  weekly_->Close();
  UpdateScanButton();
}

void TfrmSetStudies::EditItemOptions(bool weekly, int row)
{
  QListWidget* list = weekly ? lstWeekly_ : lstDaily_;
  std::vector<TScanListLine>& lines = weekly ? weeklyLines_ : dailyLines_;
  // The row comes from the caller and may lie outside the list, in which case nothing happens.
  if (row < 0 || row >= list->count())
    return;
  TScanListLine& line = lines[size_t(list->item(row)->data(kLineRole).toInt())];
  if (line.Header)
    return;
  if (line.Plan.IsFormula) {
    // The change lasts for this dialog; the list file is not written.
    TEditFormulaForm form(this, line.Plan.Markup);
    if (form.exec() == QDialog::Accepted) {
      // The edit goes into the stored line by reference. Scan copies the plan from there, so the
      // next scan uses the new formula.
      line.Plan.Markup = form.Markup();
      line.Plan.FormulaText = form.FormulaText();
    }
    return;
  }
  // The study keeps its options in the page's section, where the workers read them.
  for (const TStudyCatalogueEntry& e : StudyCatalogue())
    if (line.Plan.ClassName == QLatin1String(e.ClassName)) {
      // A study is created just to edit its options and is destroyed on return. It is given the
      // settings object of its own page, so daily and weekly options stay apart.
      std::unique_ptr<TStudy> study = e.Create(weekly ? weekly_.get() : daily_.get(), StudyFormOf(e.Tag));
      study->EditOptionsIfAny(this);
      return;
    }
}

bool TfrmSetStudies::SelectPortfolio(const QString& name)
{
  // The match is exact, including case, and the first one wins. On failure the current selection
  // is kept.
  for (int r = 0; r < grdPortfolios_->rowCount(); ++r)
    if (grdPortfolios_->item(r, 0)->text() == name) {
      grdPortfolios_->selectRow(r);
      return true;
    }
  return false;
}

void TfrmSetStudies::TickAll(bool on)
{
  QListWidget* list = pages_->currentIndex() == 1 ? lstWeekly_ : lstDaily_;
  // Headers are skipped, because giving them a check state would make a check box appear beside
  // them.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->flags() & Qt::ItemIsUserCheckable)
      list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  UpdateScanButton();
}

void TfrmSetStudies::UpdateCaption()
{
  const QString word = mode_ == 2 ? QStringLiteral("Setup") : mode_ == 3 ? QStringLiteral("Alert") : QString();
  // With single selection and one column there is at most one selected item, and the front one is
  // the portfolio.
  const QList<QTableWidgetItem*> sel = grdPortfolios_->selectedItems();
  setWindowTitle(QStringLiteral("Qv ") + word + QStringLiteral(" Scanner - ") +
                 PortfolioCaption(sel.isEmpty() ? QString() : sel.front()->text()));
}

void TfrmSetStudies::UpdateScanButton()
{
  // A tick on either page enables the button, whichever page is in front.
  bool any = false;
  for (QListWidget* list : {lstDaily_, lstWeekly_})
    for (int i = 0; i < list->count() && !any; ++i)
      any = (list->item(i)->flags() & Qt::ItemIsUserCheckable) && list->item(i)->checkState() == Qt::Checked;
  cmdScan_->setEnabled(any);
}

void TfrmSetStudies::WriteTicks()
{
  auto write = [](QListWidget* list, const std::vector<TScanListLine>& lines, TQvIniFile* section) {
    for (int i = 0; i < list->count(); ++i) {
      const TScanListLine& line = lines[size_t(list->item(i)->data(kLineRole).toInt())];
      if (!line.Header)
        section->WriteBool(line.Plan.Name, list->item(i)->checkState() == Qt::Checked);
    }
  };
  // Both pages are written, not just the one about to be scanned, so ticks on the other page are
  // remembered too.
  daily_->Open();
  weekly_->Open();
  write(lstDaily_, dailyLines_, daily_.get());
  write(lstWeekly_, weeklyLines_, weekly_.get());
  daily_->Close();
  weekly_->Close();
}

std::unique_ptr<TfrmScanResults> TfrmSetStudies::Scan(bool show)
{
  const QList<QTableWidgetItem*> sel = grdPortfolios_->selectedItems();
  // Null means that no portfolio was selected. In the other cases the caller gets a window, even
  // after a stopped run.
  if (sel.isEmpty())
    return nullptr;
  const int32_t portfolioNo = sel.front()->data(Qt::UserRole).toInt();
  const QString portfolioName = sel.front()->text();
  // The dialog is the Qt parent, but the unique_ptr owns the window. Deleting a child first is
  // allowed in Qt, as it then leaves its parent's list.
  auto results = std::make_unique<TfrmScanResults>(this);
  TPortfolioScanResult out;
  bool stopped = false;
  // A stop left over from an earlier closing would end this run at once, so the flag is cleared
  // first.
  stopRequested_ = false;
  const bool weekly = pages_->currentIndex() == 1;
  {
    // The busy cursor lasts for this block only and is gone before the failure list and the result
    // window appear.
    TBusyCursor busy;
    WriteTicks();
    TPortfolioScanRequest request;
    const bool alerts = AlertKind();
    // The row layout and the columns must agree: set-up scans ask for six columns and use the
    // study plans, alert scans use the alert plans.
    request.SixColumns = !alerts;
    results->SetColumns(alerts ? AlertScanColumns() : StudyScanColumns());
    request.Weekly = weekly;
    request.SettingsSection = weekly ? weekly_->Section() : daily_->Section();
    request.AssumeLastWeeklyComplete = chkAssume_->isChecked();
    request.Date = calendar_->selectedDate();
    request.Workers = workers_;
    QListWidget* list = weekly ? lstWeekly_ : lstDaily_;
    const std::vector<TScanListLine>& lines = weekly ? weeklyLines_ : dailyLines_;
    for (int i = 0; i < list->count(); ++i) {
      const TScanListLine& line = lines[size_t(list->item(i)->data(kLineRole).toInt())];
      if (!line.Header && list->item(i)->checkState() == Qt::Checked)
        request.Items.push_back(line.Plan);
    }
    // If fetching the charts fails, the message joins the failure list and the scan goes on with
    // the charts collected so far, possibly none.
    try {
      for (const auto& c : TPortfolioRec::GetCharts(portfolioNo))
        if (c->Type == QLatin1Char('D'))
          request.ChartNos.push_back(c->Key());
    } catch (const std::exception& e) {
      out.Failures << QString::fromUtf8(e.what());
    }
    results->SetPeriodText(weekly ? QStringLiteral("Weekly Scan") : QStringLiteral("Daily Scan"));
    cmdScan_->setEnabled(false);
    // The callback hands over the run object so that reject can stop it. It also checks the flag,
    // in case the dialog was closed before the object was known.
    TPortfolioScanResult run = RunPortfolioScan(request, [this](TScanRun& r) {
      running_ = &r;
      if (stopRequested_)
        r.Stop();
    });
    // The pointer must not outlive the run; Scanning reports false from here on.
    running_ = nullptr;
    stopped = run.Stopped;
    // The button was disabled for the run. Its state is worked out again from the ticks, not
    // simply switched on.
    UpdateScanButton();
    out.Rows = std::move(run.Rows);
    // The run's failures are merged behind one from loading the charts, and AddFailureOnce is used
    // so that a repeated message is listed once.
    for (const QString& f : run.Failures)
      AddFailureOnce(out.Failures, f);
    for (const QStringList& row : out.Rows)
      results->AddRow(row);
    results->StretchColumns();
  }
  // Failures are handed over before the results are shown, and also after a stopped run.
  ShowFailureList(QStringLiteral("There were failures with the following files:"), out.Failures, 2006, this);
  results->setWindowTitle(QStringLiteral("Scan Results - ") + PortfolioCaption(portfolioName) + QStringLiteral(" ") +
                          calendar_->selectedDate().toString(QStringLiteral("yyyy-MM-dd")));
  // The window is modal, so this call returns when the user closes it. A stopped run is not shown,
  // but its partial rows are still in the window returned.
  if (show && !stopped)
    results->exec();
  return results;
}
