#include "shell/alerts/alertgridform.h"

#include <QAction>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <memory>

#include "core/log/log.h"
#include "core/log/messages.h"
#include "feeds/alertlist.h"
#include "shell/mdi/mdihost.h"

namespace {

enum TColumn { colSymbol, colComment, colDescription, colTriggered, colFormula, colCount };

const QColor kMarkColors[] = {QColor(0, 0, 128), QColor(0, 128, 0), QColor(255, 0, 0)};

// The stand-in of the registry key "Software\\Qv\\AlertGrid".
std::unique_ptr<QSettings> GridSettings()
{
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qv"),
                                     QStringLiteral("AlertGrid"));
}

void PaintGroup(QStandardItem* item, int mark)
{
  item->setData(mark, kGroupMarkRole);
  item->setBackground(kMarkColors[mark]);
  item->setForeground(Qt::white);
}

}  // namespace

TAlertGridForm::TAlertGridForm(QWidget* parent) : TQvMDIBaseForm(parent)
{
  view_ = new QTreeView(this);
  proxy_ = new QSortFilterProxyModel(this);
  proxy_->setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy_->setDynamicSortFilter(false);
  view_->setModel(proxy_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSortingEnabled(true);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont bold = view_->font();
  bold.setBold(true);
  view_->setFont(bold);
  setWidget(view_);

  popup_ = new QMenu(this);
  const char* captions[cmCount] = {"Edit...", "Delete...", "Copy Alert", "Paste Alert",
                                   "Delete Triggered Alerts...", "Delete All...", "Expand All",
                                   "Collapse All", "Show Chart", "Help..."};
  for (int c = 0; c < cmCount; ++c) {
    commands_[c] = popup_->addAction(QString::fromLatin1(captions[c]));
    addAction(commands_[c]);
  }
  commands_[cmDeleteAll]->setToolTip(QStringLiteral("Delete all alerts"));
  connect(commands_[cmEdit], &QAction::triggered, this, &TAlertGridForm::EditSelected);
  connect(commands_[cmDelete], &QAction::triggered, this, &TAlertGridForm::DeleteSelected);
  connect(commands_[cmCopy], &QAction::triggered, this, &TAlertGridForm::CopySelected);
  connect(commands_[cmPaste], &QAction::triggered, this, &TAlertGridForm::PasteCopied);
  connect(commands_[cmDeleteTriggered], &QAction::triggered, this, &TAlertGridForm::DeleteTriggered);
  connect(commands_[cmDeleteAll], &QAction::triggered, this, &TAlertGridForm::DeleteAll);
  connect(commands_[cmExpandAll], &QAction::triggered, view_, &QTreeView::expandAll);
  connect(commands_[cmCollapseAll], &QAction::triggered, view_, &QTreeView::collapseAll);
  connect(commands_[cmShowChart], &QAction::triggered, this, &TAlertGridForm::ShowChart);
  connect(commands_[cmHelp], &QAction::triggered, this, [] { LogDebug(QStringLiteral("Help context 11015")); });
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    UpdateCommands();
    popup_->popup(view_->viewport()->mapToGlobal(at));
  });
  connect(view_, &QAbstractItemView::doubleClicked, this, [this] { EditSelected(); });

  Rebuild();
  resize(720, 300);
  UpdateCaption();
  SetFormStateName(QStringLiteral("alertWindow"));
}

TAlertGridForm::~TAlertGridForm() = default;

QString TAlertGridForm::GroupKey(const TAlert& alert)
{
  if (alert.IsFullChart() && alert.Live())
    return alert.Symbol() + QStringLiteral(":") + alert.Interval();
  return alert.Symbol();
}

QAbstractItemModel* TAlertGridForm::ViewModel() const { return proxy_; }

void TAlertGridForm::FillAlertRow(QList<QStandardItem*>& row, TAlert& alert) const
{
  row[colComment]->setText(alert.Comment());
  row[colDescription]->setText(alert.UserFormula());
  row[colTriggered]->setText(alert.TriggerTimeText());
  row[colFormula]->setText(alert.Formula());
  const QColor color = !alert.TriggerTimeText().isEmpty() ? QColor(255, 0, 0)
                       : !alert.IsConnected()            ? QColor(192, 192, 192)
                                                         : QColor(0, 0, 0);
  for (QStandardItem* item : row) {
    item->setData(QVariant::fromValue<qulonglong>(alert.Serial()), kAlertSerialRole);
    item->setForeground(color);
  }
}

void TAlertGridForm::Rebuild()
{
  auto* model = new QStandardItemModel(this);
  model->setHorizontalHeaderLabels(
      {QStringLiteral("Symbol"), QStringLiteral("Comment"), QStringLiteral("Description"),
       QStringLiteral("Triggered"), QStringLiteral("Formula")});
  if (list_) {
    // Groups by key without case, apart for full-chart alerts and the others.
    QHash<QString, QStandardItem*> groups;
    QStandardItem* root = model->invisibleRootItem();
    for (int i = 0; i < list_->Count(); ++i) {
      TAlert& alert = *list_->Item(i);
      const QString key = GroupKey(alert);
      const QString lookup = key.toUpper() + (alert.IsFullChart() ? QStringLiteral("\nF") : QStringLiteral("\nO"));
      QStandardItem*& group = groups[lookup];
      if (!group) {
        QList<QStandardItem*> row;
        for (int c = 0; c < colCount; ++c)
          row << new QStandardItem;
        row[colSymbol]->setText(key);
        for (QStandardItem* item : row)
          PaintGroup(item, alert.IsFullChart() ? 1 : 0);
        root->appendRow(row);
        group = row[colSymbol];
      }
      QList<QStandardItem*> row;
      for (int c = 0; c < colCount; ++c)
        row << new QStandardItem;
      FillAlertRow(row, alert);
      group->appendRow(row);
    }
  }
  QAbstractItemModel* old = proxy_->sourceModel();
  proxy_->setSourceModel(model);
  delete old;
  model_ = model;
  proxy_->sort(colDescription, Qt::AscendingOrder);
  view_->header()->setSortIndicator(colDescription, Qt::AscendingOrder);
  if (!headerRestored_)
    RestoreHeader();
  view_->expandAll();
  MarkOpenCharts();
  UpdateCommands();
}

void TAlertGridForm::MarkOpenCharts()
{
  if (!model_ || !list_)
    return;
  for (int r = 0; r < model_->rowCount(); ++r) {
    QStandardItem* group = model_->item(r, colSymbol);
    const int mark = group->data(kGroupMarkRole).toInt();
    if (mark != 1 && mark != 2)
      continue;
    // The first row in the view's order decides.
    const QModelIndex groupAt = proxy_->mapFromSource(group->index());
    const TAlert* first = AlertAt(proxy_->index(0, colSymbol, groupAt));
    const bool open = first && first->IsChartOpen();
    for (int c = 0; c < colCount; ++c)
      PaintGroup(model_->item(r, c), open ? 1 : 2);
    if (!open)
      view_->collapse(groupAt);
  }
}

TAlert* TAlertGridForm::AlertAt(const QModelIndex& index) const
{
  if (!index.isValid() || !list_)
    return nullptr;
  const QVariant serial = index.data(kAlertSerialRole);
  return serial.isValid() ? list_->FindSerial(serial.toULongLong()) : nullptr;
}

bool TAlertGridForm::GroupSelected() const
{
  const QModelIndex at = view_->currentIndex();
  return at.isValid() && view_->selectionModel()->isSelected(at) && !at.parent().isValid();
}

TAlert* TAlertGridForm::SelectedAlert(bool groupTakesFirst) const
{
  QModelIndex at = view_->currentIndex();
  if (!at.isValid() || !view_->selectionModel()->isSelected(at))
    return nullptr;
  if (!at.parent().isValid()) {
    if (!groupTakesFirst)
      return nullptr;
    at = proxy_->index(0, 0, at.siblingAtColumn(0));
  }
  return AlertAt(at);
}

TAlert* TAlertGridForm::CopiedAlert() const
{
  // A copy whose alert left the list is forgotten.
  return copied_ && list_ ? list_->FindSerial(copied_) : nullptr;
}

void TAlertGridForm::UpdateCommands()
{
  TAlert* alert = SelectedAlert(false);
  TAlert* copied = CopiedAlert();
  if (!copied)
    copied_ = 0;
  const QString quoted = alert ? QStringLiteral(" \"") + alert->UserFormula() + QStringLiteral("\"") : QString();
  commands_[cmEdit]->setEnabled(alert);
  commands_[cmEdit]->setText(alert ? QStringLiteral("Edit") + quoted : QStringLiteral("Edit..."));
  commands_[cmDelete]->setEnabled(alert);
  commands_[cmDelete]->setText(alert ? QStringLiteral("Delete") + quoted : QStringLiteral("Delete..."));
  // Pasting an indicator alert would ask for an analysis it has not got.
  commands_[cmCopy]->setEnabled(alert && alert->AlertKind() != akIndicator);
  const bool rowSelected = alert || GroupSelected();
  commands_[cmPaste]->setEnabled(copied && rowSelected);
  commands_[cmPaste]->setText(copied ? QStringLiteral("Paste \"") + copied->UserFormula() + QStringLiteral("\"")
                                     : QStringLiteral("Paste Alert"));
  commands_[cmDeleteTriggered]->setEnabled(list_ && list_->HasTriggered());
  commands_[cmDeleteAll]->setEnabled(list_ && list_->Count() > 0);
  commands_[cmShowChart]->setEnabled(alert && alert->HasScenario() && alert->ScenarioOpen());
}

void TAlertGridForm::Refresh()
{
  if (!list_)
    return;
  Rebuild();
  Host().SetActiveChartBox(nullptr);
  Host().RefreshCommands();
  list_->Reconnect();
}

void TAlertGridForm::EditSelected()
{
  TAlert* alert = SelectedAlert(false);
  if (!alert || !list_) {
    LogDebug(QStringLiteral("bad node or alert"));
    return;
  }
  list_->EditAlert(alert);
  Rebuild();
}

void TAlertGridForm::DeleteSelected()
{
  TAlert* alert = SelectedAlert(false);
  if (alert && ConfirmDeleteQuoted(alert->UserFormula()))
    list_->DeleteAlert(alert);
  UpdateCommands();
}

void TAlertGridForm::CopySelected()
{
  TAlert* alert = SelectedAlert(false);
  if (alert && alert->AlertKind() != akIndicator)
    copied_ = alert->Serial();
  UpdateCommands();
}

void TAlertGridForm::PasteCopied()
{
  TAlert* copied = CopiedAlert();
  TAlert* target = SelectedAlert(true);
  if (!copied || !target || !list_)
    return;
  // Taken out first: adding rebuilds this grid.
  const int32_t kind = copied->AlertKind();
  const QString user = copied->UserFormula(), formula = copied->Formula(), markup = copied->SyntaxFormula();
  const QString symbol = target->Symbol(), comment = target->Comment(), scenario = target->Scenario();
  const QString interval = target->Interval();
  const bool live = target->Live();
  list_->AddAlert(kind, symbol, nullptr, false, true, comment, scenario, user, formula, markup, live, interval);
  UpdateCommands();
}

void TAlertGridForm::DeleteTriggered()
{
  if (list_ && ConfirmDelete(QStringLiteral("all triggered alerts")))
    list_->DeleteTriggered();
  UpdateCommands();
}

void TAlertGridForm::DeleteAll()
{
  if (list_ && ConfirmDelete(QStringLiteral("all alerts")))
    list_->DeleteAll();
  UpdateCommands();
}

void TAlertGridForm::ShowChart()
{
  if (TAlert* alert = SelectedAlert(false); alert && alert->ScenarioOpen())
    alert->ShowScenario();
}

void TAlertGridForm::FormActivate()
{
  TQvMDIBaseForm::FormActivate();
  Host().SetActiveChartBox(nullptr);
  Host().RefreshCommands();
}

void TAlertGridForm::FormDeactivate()
{
  TQvMDIBaseForm::FormDeactivate();
  Host().RefreshCommands();
}

void TAlertGridForm::closeEvent(QCloseEvent* event)
{
  SaveHeader();
  TQvMDIBaseForm::closeEvent(event);
}

void TAlertGridForm::SaveHeader() const
{
  GridSettings()->setValue(QStringLiteral("header"), view_->header()->saveState());
}

void TAlertGridForm::RestoreHeader()
{
  headerRestored_ = true;
  QHeaderView* header = view_->header();
  header->setSectionsMovable(true);
  header->setMinimumSectionSize(16);
  const QByteArray state = GridSettings()->value(QStringLiteral("header")).toByteArray();
  if (!state.isEmpty() && header->restoreState(state))
    return;
  header->resizeSection(colSymbol, 87);
  header->resizeSection(colComment, 160);
  header->resizeSection(colDescription, 208);
  header->resizeSection(colTriggered, 119);
  header->resizeSection(colFormula, 338);
  header->setSectionHidden(colFormula, true);
}
