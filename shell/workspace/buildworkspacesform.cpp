// The workspace builder dialogs.

#include "shell/workspace/buildworkspacesform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/files/directories.h"
#include "core/files/helptopic.h"
#include "core/log/messagebox.h"
#include "core/settings/inicontrols.h"
#include "core/settings/qvinifile.h"
#include "core/store/recordstore.h"
#include "core/widgets/busycursor.h"
#include "core/widgets/controlhelpers.h"
#include "platform/dataset.h"
#include "portfolio/portfolios.h"
#include "shell/screen/screenmanager.h"
#include "shell/workspace/makeworkspacefile.h"

namespace {

// Two dialogs gather a destination folder, an optional template and a list of charts or symbols,
// then write one workspace file per listed entry. The base class creates the template widgets,
// holds the destination and builds the shared button rows, while each derived dialog lays them out
// and supplies UpdateButtons and Build. UpdateButtons finds the buttons by caption, so the rows
// from MakeMoveButtons and MakeBuildRow must exist before it first runs. Build reads the captured
// list, calls the workspace writer for each entry and empties the list if all of them succeeded.
const QString kSection = QStringLiteral("QuoteComBuild");

QPushButton* AddButton(QBoxLayout* layout, const QString& text, QWidget* owner)
{
  auto* b = new QPushButton(text, owner);
  // Push buttons in a QDialog are auto-default otherwise, and Enter in a field such as the bar
  // count would press one of them.
  b->setAutoDefault(false);
  layout->addWidget(b);
  return b;
}

}  // namespace

// --- Shared part -------------------------------------------------------------

TWorkspaceBuilderBase::TWorkspaceBuilderBase(QWidget* parent) : QDialog(parent)
{
  // These three widgets get a parent here but no layout; each derived constructor places them.
  templates_ = new QListWidget(this);
  useTemplate_ = new QCheckBox(QStringLiteral("Use an indicator template"), this);
  groupLabel_ = new QLabel(this);
  connect(useTemplate_, &QCheckBox::toggled, templates_, &QWidget::setEnabled);
}

QPushButton* TWorkspaceBuilderBase::Button(const QString& text) const
{
  // The caption is the lookup key and must match exactly. Changing a caption means changing the
  // UpdateButtons methods too, because they use the returned pointer directly.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (b->text() == text)
      return b;
  return nullptr;
}

void TWorkspaceBuilderBase::LoadTemplates()
{
  templates_->clear();
  const QDir dir(GetTemplatesDir());
  // The list shows the name without its last suffix, so "a.b.tpl" appears as "a.b", and the full
  // path travels in UserRole for ChosenTemplate.
  for (const QString& name : dir.entryList({QStringLiteral("*.tpl")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
    auto* item = new QListWidgetItem(QFileInfo(name).completeBaseName(), templates_);
    item->setData(Qt::UserRole, dir.filePath(name));
  }
  if (templates_->count() > 0)
    templates_->setCurrentRow(0);
  // Disabled directly, because setChecked(false) on a box that is already clear emits no toggled
  // signal and the list would stay enabled.
  templates_->setEnabled(false);
  useTemplate_->setChecked(false);
  useTemplate_->setEnabled(templates_->count() > 0);
}

QString TWorkspaceBuilderBase::ChosenTemplate() const
{
  // An empty result means no template, which AppendTemplate in the workspace writer takes as
  // nothing to copy.
  if (!useTemplate_->isChecked() || !templates_->currentItem())
    return QString();
  return templates_->currentItem()->data(Qt::UserRole).toString();
}

void TWorkspaceBuilderBase::SelectGroup()
{
  // Without a chooser the result is empty, just as when the user cancels. An earlier destination
  // and its label then stay in force.
  const QString folder = chooser_ ? chooser_() : QString();
  if (!folder.isEmpty()) {
    destination_ = folder;
    groupLabel_->setText(QDir(folder).dirName());
  }
  UpdateButtons();
}

bool TWorkspaceBuilderBase::ReportBuild(bool ok)
{
  ShowMessageBox(ok ? QStringLiteral("Your workspaces have been saved.")
                    : QStringLiteral("An error occurred in one or more workspaces."));
  // The result is handed back so that Build can clear its list on success and keep it for another
  // try on failure.
  return ok;
}

TWorkspaceBuilderBase::TMoveButtons TWorkspaceBuilderBase::MakeMoveButtons()
{
  auto* moves = new QVBoxLayout;
  moves->addStretch();
  // Braced initialisation runs left to right, so the buttons enter the layout in the order of the
  // struct's fields. The caller has to add Layout to its own layout.
  TMoveButtons b{AddButton(moves, QStringLiteral(">"), this), AddButton(moves, QStringLiteral(">>"), this),
                 AddButton(moves, QStringLiteral("<"), this), AddButton(moves, QStringLiteral("<<"), this), moves};
  moves->addStretch();
  return b;
}

QLayout* TWorkspaceBuilderBase::MakeGroupRow()
{
  auto* group = new QHBoxLayout;
  QPushButton* choose = AddButton(group, QStringLiteral("Select Group..."), this);
  // The stretch factor gives the label the width that the button leaves over.
  group->addWidget(groupLabel_, 1);
  connect(choose, &QPushButton::clicked, this, &TWorkspaceBuilderBase::SelectGroup);
  return group;
}

QLayout* TWorkspaceBuilderBase::MakeBuildRow(int helpTopic)
{
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* build = AddButton(buttons, QStringLiteral("Build"), this);
  QPushButton* help = AddButton(buttons, QStringLiteral("Help"), this);
  QPushButton* close = AddButton(buttons, QStringLiteral("Close"), this);
  // Build is virtual, so the click reaches the derived dialog's version even though the connection
  // is made in the base class.
  connect(build, &QPushButton::clicked, this, [this] { Build(); });
  connect(help, &QPushButton::clicked, this, [helpTopic] { ShowHelpTopic(helpTopic); });
  // reject() ends in the virtual done(), which is how closing the symbol dialog also saves its
  // intervals.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  return buttons;
}

// --- From a portfolio --------------------------------------------------------

TBuildWorkspacesForm::TBuildWorkspacesForm(QWidget* parent) : TWorkspaceBuilderBase(parent)
{
  setWindowTitle(QStringLiteral("Build workspaces from portfolio"));
  portfolios_ = new QListWidget(this);
  charts_ = new QListWidget(this);
  selected_ = new QListWidget(this);
  countLabel_ = new QLabel(this);
  selectedLabel_ = new QLabel(this);
  // The filter gives the list a Delete key and the label a double-click, for which QLabel has no
  // signal of its own.
  selected_->installEventFilter(this);
  countLabel_->installEventFilter(this);

  const TMoveButtons moves = MakeMoveButtons();

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(QStringLiteral("Portfolios"), this), 0, 0);
  grid->addWidget(portfolios_, 1, 0);
  grid->addWidget(countLabel_, 0, 1);
  grid->addWidget(charts_, 1, 1);
  grid->addLayout(moves.Layout, 1, 2);
  grid->addWidget(selectedLabel_, 0, 3);
  grid->addWidget(selected_, 1, 3);

  auto* tpl = new QVBoxLayout;
  tpl->addWidget(useTemplate_);
  tpl->addWidget(templates_);
  templates_->setMaximumHeight(90);

  auto* top = new QVBoxLayout(this);
  top->addLayout(grid);
  top->addLayout(MakeGroupRow());
  top->addLayout(tpl);
  // This row and the move buttons must be in place before LoadPortfolios, whose call to LoadCharts
  // ends in UpdateButtons.
  top->addLayout(MakeBuildRow(2090));

  connect(moves.Add, &QPushButton::clicked, this, [this] {
    AddChart(charts_->currentRow(), true);
    UpdateButtons();
  });
  connect(moves.AddAll, &QPushButton::clicked, this, &TBuildWorkspacesForm::AddAll);
  connect(moves.Remove, &QPushButton::clicked, this, &TBuildWorkspacesForm::RemoveSelected);
  connect(moves.RemoveAll, &QPushButton::clicked, this, [this] {
    selected_->clear();
    UpdateButtons();
  });
  // Connected before the portfolios are loaded, so selecting the first one already goes through
  // LoadCharts.
  connect(portfolios_, &QListWidget::currentRowChanged, this, [this] { LoadCharts(); });
  connect(selected_, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
  // The double-clicked chart is the current row by then, so this does the same as the ">" button.
  connect(charts_, &QListWidget::itemDoubleClicked, this, [this] {
    AddChart(charts_->currentRow(), true);
    UpdateButtons();
  });

  LoadTemplates();
  LoadPortfolios();
  resize(640, 460);
}

void TBuildWorkspacesForm::ShowFor(TScreenManager* screen, QWidget* parent)
{
  TBuildWorkspacesForm form(parent);
  // With no screen the chooser stays unset, no destination can be picked and the Build button
  // remains disabled. The captured pointer has to stay valid until exec() returns.
  if (screen)
    form.SetGroupChooser([screen] { return screen->ChooseGroupFolder(); });
  form.exec();
}

void TBuildWorkspacesForm::LoadPortfolios()
{
  portfolios_->clear();
  try {
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kPortfoliosTable);
    TDataSet ds(s, kPortfoliosTable);
    // Reading through the Name index puts the portfolios in name order without a sort here.
    ds.SetIndexFieldName(QStringLiteral("Name"));
    ds.Open();
    for (; !ds.Eof(); ds.Next()) {
      auto* item = new QListWidgetItem(ds.AsString("Name"), portfolios_);
      // The number kept in UserRole is what LoadCharts uses to fetch the portfolio's charts.
      item->setData(Qt::UserRole, ds.AsInteger("PortfolioNo"));
    }
  } catch (const std::exception& e) {
    // Portfolios read before the failure stay in the list, and the dialog still opens with them.
    ShowMessageBox(QString::fromUtf8(e.what()));
  }
  if (portfolios_->count() > 0)
    portfolios_->setCurrentRow(0);
  // An empty list emits no row change, yet the chart count and the buttons still need their first
  // values.
  LoadCharts();
}

void TBuildWorkspacesForm::LoadCharts()
{
  charts_->clear();
  // With no current portfolio the chart list stays empty, and the label and buttons below are
  // still brought up to date.
  if (QListWidgetItem* p = portfolios_->currentItem()) {
    try {
      auto charts = TPortfolioRec::GetCharts(p->data(Qt::UserRole).toInt());
      // The comparison ignores case, and the stable sort keeps charts whose names differ only in
      // case in the order GetCharts gave them.
      std::stable_sort(charts.begin(), charts.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->Name(), b->Name(), Qt::CaseInsensitive) < 0;
      });
      for (const auto& c : charts) {
        auto* item = new QListWidgetItem(c->Name(), charts_);
        // The key goes along with the name through AddChart to Build, where it becomes the chart
        // number in the workspace file.
        item->setData(Qt::UserRole, c->Key());
      }
    } catch (const std::exception& e) {
      ShowMessageBox(QString::fromUtf8(e.what()));
    }
  }
  if (charts_->count() > 0)
    charts_->setCurrentRow(0);
  countLabel_->setText(QStringLiteral("%1 charts in portfolio").arg(charts_->count()));
  UpdateButtons();
}

bool TBuildWorkspacesForm::AddChart(int row, bool skipListed)
{
  // item() returns null for a row out of range, so a current row of -1 in an empty list ends here
  // without harm.
  QListWidgetItem* chart = charts_->item(row);
  if (!chart)
    return false;
  // Duplicates are judged by name and not by key, so a chart of the same name from another
  // portfolio counts as listed. The name also decides the file name in Build.
  if (skipListed && !selected_->findItems(chart->text(), Qt::MatchExactly).isEmpty())
    return false;
  auto* item = new QListWidgetItem(chart->text(), selected_);
  item->setData(Qt::UserRole, chart->data(Qt::UserRole));
  return true;
}

void TBuildWorkspacesForm::AddAll()
{
  // Decided once, before the loop. With A already selected, a portfolio of A, B, B adds B a single
  // time, since the second B finds the first; with nothing selected all three are added.
  const bool skip = selected_->count() > 0;
  for (int row = 0; row < charts_->count(); ++row)
    AddChart(row, skip);
  UpdateButtons();
}

void TBuildWorkspacesForm::RemoveSelected()
{
  const int row = selected_->currentRow();
  if (row < 0)
    return;
  // takeItem gives up ownership of the item, so it must be deleted here.
  delete selected_->takeItem(row);
  // The selection stays at the same position, so Delete can be pressed repeatedly. Removing row 2
  // of three leaves two items, and min(2, 1) selects row 1, the new last one.
  if (selected_->count() > 0)
    selected_->setCurrentRow(std::min(row, selected_->count() - 1));
  UpdateButtons();
}

void TBuildWorkspacesForm::UpdateButtons()
{
  const bool has = charts_->count() > 0;
  Button(QStringLiteral(">"))->setEnabled(has);
  Button(QStringLiteral(">>"))->setEnabled(has);
  // Removing one chart needs a current row, whereas "<<" needs just a non-empty list.
  Button(QStringLiteral("<"))->setEnabled(selected_->currentRow() >= 0);
  Button(QStringLiteral("<<"))->setEnabled(selected_->count() > 0);
  // Build checks the same two conditions again before it writes.
  Button(QStringLiteral("Build"))->setEnabled(!destination_.isEmpty() && selected_->count() > 0);
  selectedLabel_->setText(QStringLiteral("%1 charts selected.").arg(selected_->count()));
}

bool TBuildWorkspacesForm::eventFilter(QObject* watched, QEvent* event)
{
  if (watched == countLabel_ && event->type() == QEvent::MouseButtonDblClick) {
    AddChart(charts_->currentRow(), true);
    UpdateButtons();
    return true;
  }
  // The type test must come before the cast, because only key events may be read as QKeyEvent.
  if (watched == selected_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    RemoveSelected();
    // Returning true consumes the key, so the list does not handle it as well.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TBuildWorkspacesForm::Build()
{
  // Guards against a call that does not come through the enabled button.
  if (destination_.isEmpty() || selected_->count() == 0)
    return;
  bool ok = true;
  {
    // The inner block ends the busy cursor's lifetime before ReportBuild shows its message.
    TBusyCursor busy;
    const QString tpl = ChosenTemplate();
    for (int i = 0; i < selected_->count(); ++i) {
      const QListWidgetItem* item = selected_->item(i);
      // The call stands left of && so that later charts are still written after one fails, while
      // ok stays false.
      ok = MakeChartWorkspace(destination_, item->text(), item->data(Qt::UserRole).toInt(), tpl) && ok;
    }
  }
  if (ReportBuild(ok))
    selected_->clear();
  UpdateButtons();
}

// --- From a symbol list ------------------------------------------------------

TBuildQuoteComWorkspacesForm::TBuildQuoteComWorkspacesForm(QWidget* parent)
  : TWorkspaceBuilderBase(parent)
{
  setWindowTitle(QStringLiteral("Build Workspaces"));
  symbols_ = new QListWidget(this);
  fileLabel_ = new QLabel(this);
  selectedLabel_ = new QLabel(this);
  bars_ = new QLineEdit(QStringLiteral("500"), this);
  bars_->setMaximumWidth(80);
  allSessions_ = new QCheckBox(QStringLiteral("All Sessions"), this);
  // The column order is shared with AddRow and Build: symbol, bars, the all-sessions mark, then
  // four intervals. Moving a column means changing all three places.
  grid_ = new QTableWidget(0, 7, this);
  grid_->setHorizontalHeaderLabels({QStringLiteral("Symbol"), QStringLiteral("Bars"), QStringLiteral("All"),
                                    QStringLiteral("Int 1"), QStringLiteral("Int 2"),
                                    QStringLiteral("Int 3"), QStringLiteral("Int 4")});
  grid_->verticalHeader()->hide();
  // Cells cannot be edited by hand, so a row keeps the options it was added with.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setColumnWidth(1, 40);
  grid_->setColumnWidth(2, 14);
  for (int c = 3; c < 7; ++c)
    grid_->setColumnWidth(c, 64);

  const QStringList fixed = {QStringLiteral("1"),     QStringLiteral("5"),      QStringLiteral("10"),
                             QStringLiteral("15"),    QStringLiteral("30"),     QStringLiteral("60"),
                             QStringLiteral("Daily"), QStringLiteral("Weekly"), QStringLiteral("Monthly")};
  auto* options = new QGridLayout;
  options->addWidget(new QLabel(QStringLiteral("Bars"), this), 0, 0);
  options->addWidget(bars_, 0, 1);
  options->addWidget(allSessions_, 0, 2);
  for (int i = 0; i < 4; ++i) {
    QComboBox* box = new QComboBox(this);
    box->addItems(fixed);
    AppendComboFromIni(QStringLiteral("Intervals"), box);
    SortIntervalCombo(box);
    // Inserted after the sort so that "None" stays on top. The first interval has no such entry.
    if (i > 0)
      box->insertItem(0, QStringLiteral("None"));
    // Runs after the insertion, which would shift the indexes. A saved text that is not in the
    // list gives -1, which leaves the box without a selection and its text empty.
    box->setCurrentIndex(box->findText(ReadIniString(GetIniPath(), kSection,
                                                     QStringLiteral("interval%1").arg(i + 1), QString())));
    intervals_[i] = box;
    options->addWidget(new QLabel(QStringLiteral("Interval %1").arg(i + 1), this), 1, i);
    options->addWidget(box, 2, i);
  }

  auto* file = new QHBoxLayout;
  QPushButton* browse = AddButton(file, QStringLiteral("Browse..."), this);
  file->addWidget(fileLabel_, 1);

  const TMoveButtons moves = MakeMoveButtons();
  auto* lists = new QHBoxLayout;
  lists->addWidget(symbols_, 1);
  lists->addLayout(moves.Layout);
  auto* right = new QVBoxLayout;
  right->addWidget(selectedLabel_);
  right->addWidget(grid_);
  lists->addLayout(right, 3);

  auto* top = new QVBoxLayout(this);
  top->addLayout(file);
  top->addLayout(options);
  top->addLayout(lists);
  top->addLayout(MakeGroupRow());
  top->addWidget(useTemplate_);
  top->addWidget(templates_);
  templates_->setMaximumHeight(90);
  top->addLayout(MakeBuildRow(2095));

  connect(browse, &QPushButton::clicked, this, &TBuildQuoteComWorkspacesForm::Browse);
  // Symbols are not checked against the rows already in the grid, unlike charts in the portfolio
  // dialog.
  connect(moves.Add, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* s = symbols_->currentItem())
      AddRow(s->text());
    UpdateButtons();
  });
  connect(moves.AddAll, &QPushButton::clicked, this, [this] {
    for (int i = 0; i < symbols_->count(); ++i)
      AddRow(symbols_->item(i)->text());
    UpdateButtons();
  });
  connect(moves.Remove, &QPushButton::clicked, this, [this] {
    if (grid_->currentRow() >= 0)
      grid_->removeRow(grid_->currentRow());
    UpdateButtons();
  });
  connect(moves.RemoveAll, &QPushButton::clicked, this, [this] {
    // Dropping the rows keeps the header labels, which clear() would remove too.
    grid_->setRowCount(0);
    UpdateButtons();
  });
  connect(grid_, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });

  LoadTemplates();
  grid_->installEventFilter(this);
  resize(760, 560);
  // No load step in this constructor calls UpdateButtons, so the first button states and the count
  // are set here.
  UpdateButtons();
}

bool TBuildQuoteComWorkspacesForm::eventFilter(QObject* watched, QEvent* event)
{
  // The event is not consumed, so the grid still does its own resizing.
  if (watched == grid_ && event->type() == QEvent::Resize)
    FillLastGridColumn(grid_, 0);
  return QDialog::eventFilter(watched, event);
}

void TBuildQuoteComWorkspacesForm::ShowFor(TScreenManager* screen, QWidget* parent)
{
  TBuildQuoteComWorkspacesForm form(parent);
  if (screen)
    form.SetGroupChooser([screen] { return screen->ChooseGroupFolder(); });
  form.exec();
}

void TBuildQuoteComWorkspacesForm::Browse()
{
  const QString start = ReadIniString(GetIniPath(), kSection, QStringLiteral("dir"), GetRootDir());
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Symbol list"), start);
  // Cancelling leaves the loaded symbols and the remembered folder as they were.
  if (file.isEmpty())
    return;
  WriteIniString(GetIniPath(), kSection, QStringLiteral("dir"), QFileInfo(file).absolutePath());
  LoadSymbolFile(file);
}

void TBuildQuoteComWorkspacesForm::LoadSymbolFile(const QString& fileName)
{
  // The old list goes before the open is tried, so a failed open leaves it empty under the new
  // file name. Rows already in the grid are not touched.
  symbols_->clear();
  fileLabel_->setText(QFileInfo(fileName).fileName());
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    ShowMessageBox(QStringLiteral("Unable to open \"%1\"").arg(fileName));
    return;
  }
  for (QString line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
    // Trimming also removes the CR left by splitting CR LF text at LF. A line "=ABC" with its CR
    // becomes "=ABC" here and "ABC" below, and a lone "=" ends up empty and is skipped.
    line = line.trimmed();
    if (line.startsWith(QLatin1Char('=')))
      line.remove(0, 1);
    if (!line.isEmpty())
      symbols_->addItem(line);
  }
  if (symbols_->count() > 0)
    symbols_->setCurrentRow(0);
}

void TBuildQuoteComWorkspacesForm::AddRow(const QString& symbol)
{
  const int row = grid_->rowCount();
  grid_->insertRow(row);
  // Each cell gets a new item, which the grid owns once setItem has taken it.
  auto cell = [this, row](int col, const QString& text) {
    auto* item = new QTableWidgetItem(text);
    if (col == 1)
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid_->setItem(row, col, item);
  };
  cell(0, symbol);
  // The options are copied as they stand now, so changing them later affects new rows and not this
  // one. The bar count stays unchecked text until Build.
  cell(1, bars_->text());
  // Build compares this cell with the same "x" to get the flag back.
  cell(2, allSessions_->isChecked() ? QStringLiteral("x") : QString());
  cell(3, intervals_[0]->currentText());
  // "None" is stored as an empty cell, which MakeLiveWorkspace skips. The loop starts at 1 because
  // the first box does not offer "None".
  for (int i = 1; i < 4; ++i)
    cell(3 + i, intervals_[i]->currentText() == QLatin1String("None") ? QString() : intervals_[i]->currentText());
}

void TBuildQuoteComWorkspacesForm::UpdateButtons()
{
  const bool rows = grid_->rowCount() > 0;
  // The ">" and ">>" buttons are left enabled here; with an empty symbol list their handlers add
  // nothing.
  Button(QStringLiteral("<"))->setEnabled(grid_->currentRow() >= 0);
  Button(QStringLiteral("<<"))->setEnabled(rows);
  Button(QStringLiteral("Build"))->setEnabled(!destination_.isEmpty() && rows);
  selectedLabel_->setText(QStringLiteral("%1 symbols selected.").arg(grid_->rowCount()));
}

void TBuildQuoteComWorkspacesForm::Build()
{
  if (destination_.isEmpty() || grid_->rowCount() == 0)
    return;
  auto text = [this](int row, int col) {
    const QTableWidgetItem* item = grid_->item(row, col);
    return item ? item->text() : QString();
  };
  // Every row is checked before the first file is written, so a bad count in the last row stops
  // the build with nothing saved. "500" passes, while "5x" or an empty cell is refused; rows
  // without a symbol are exempt because the build loop skips them.
  for (int row = 0; row < grid_->rowCount(); ++row) {
    bool whole = false;
    text(row, 1).trimmed().toInt(&whole);
    if (!text(row, 0).isEmpty() && !whole) {
      // Makes the offending row current before the message names its value.
      grid_->setCurrentCell(row, 1);
      ShowMessageBox(QStringLiteral("\"%1\" is not a valid bar count.").arg(text(row, 1)));
      return;
    }
  }
  bool ok = true;
  {
    TBusyCursor busy;
    const QString tpl = ChosenTemplate();
    for (int row = 0; row < grid_->rowCount(); ++row) {
      if (text(row, 0).isEmpty())
        continue;
      // As in the portfolio dialog, the call comes before && so that one failure does not stop the
      // remaining rows.
      ok = MakeLiveWorkspace(destination_, text(row, 0), text(row, 1).trimmed().toInt(),
                             text(row, 2) == QLatin1String("x"), text(row, 3), text(row, 4),
                             text(row, 5), text(row, 6), tpl) && ok;
    }
  }
  if (ReportBuild(ok))
    grid_->setRowCount(0);
  UpdateButtons();
}

// Close, Escape and the window's close button all end in done(), so the intervals are saved
// whether or not anything was built. The constructor reads the same keys, interval1 to interval4;
// "None" is saved as text and found again there.
void TBuildQuoteComWorkspacesForm::done(int result)
{
  for (int i = 0; i < 4; ++i)
    WriteIniString(GetIniPath(), kSection, QStringLiteral("interval%1").arg(i + 1), intervals_[i]->currentText());
  QDialog::done(result);
}
