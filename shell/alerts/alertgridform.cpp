/*
 * Shows the alerts of a list as a two-level tree and offers commands on them. Rebuild passes the
 * header's sort state to the model, which groups the alerts, sorts them and resets; the form then
 * colours the groups by whether their chart is open and expands or leaves them closed. Rows and
 * the copied alert are held as serial numbers and looked up in the list at each use, so a deleted
 * alert yields null instead of a stale pointer. The header layout is restored before the first
 * sort and saved when the form closes.
 */
#include "shell/alerts/alertgridform.h"

#include <QAction>
#include <QCloseEvent>
#include <QHash>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QAbstractItemModel>
#include <QFont>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/log/log.h"
#include "core/log/messages.h"
#include "feeds/alertlist.h"
#include "shell/mdi/mdihost.h"

namespace {

// The values are the model's logical column numbers. They also index the captions in headerData,
// so the two orders must match.
enum TColumn { colSymbol, colComment, colDescription, colTriggered, colFormula, colCount };

// Indexed by a group's mark: 0 navy for ordinary alerts, 1 green for a full-chart group whose
// chart is open, 2 red for one whose chart is not.
const QColor kMarkColors[] = {QColor(0, 0, 128), QColor(0, 128, 0), QColor(255, 0, 0)};

// The stand-in of the registry key "Software\\Qv\\AlertGrid".
std::unique_ptr<QSettings> GridSettings()
{
  // Each call makes a new object. The callers use it as a temporary, and its destructor writes
  // pending changes to the file.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Qv"),
                                     QStringLiteral("AlertGrid"));
}

}  // namespace

// The tree of the grid: group rows at the top, alert rows under them. Alert
// rows hold their alert's serial number and find the alert in the list when
// asked, so a row never follows an alert that left the list.
class TAlertGridModel : public QAbstractItemModel {
public:
  // One top-level row. Its place in groups_ is part of the index encoding, so the vector may
  // change only inside a model reset or a layout change.
  struct TGroup {
    // Spelled as in the first alert of the group; later alerts may differ in case.
    QString key;
    bool fullChart = false;
    // Stays 0 for ordinary groups. Full-chart groups start at 1 and are switched between 1 and 2
    // by MarkGroups.
    int mark = 0;
    // Serial numbers in display order; the position here is the row number under the group.
    std::vector<uint64_t> alerts;
  };

  explicit TAlertGridModel(QObject* parent) : QAbstractItemModel(parent)
  {
    bold_ = QFont();
    bold_.setBold(true);
  }

  void Fill(TAlertList* list)
  {
    // The reset makes the view drop its old indexes, along with its selection and expansion, so
    // the caller has to expand the groups again.
    beginResetModel();
    list_ = list;
    groups_.clear();
    if (list) {
      // Groups by key without case, apart for full-chart alerts and the others.
      QHash<QString, size_t> at;
      for (int i = 0; i < list->Count(); ++i) {
        const TAlert& alert = *list->Item(i);
        const QString key = TAlertGridForm::GroupKey(alert);
        // The lookup key ignores case and carries the kind behind a line break: "abc" and "ABC"
        // both give "ABC\nO" when ordinary, while a full-chart alert on ABC gives "ABC\nF" and
        // gets a group of its own.
        const QString lookup = key.toUpper() + (alert.IsFullChart() ? QStringLiteral("\nF") : QStringLiteral("\nO"));
        auto it = at.find(lookup);
        if (it == at.end()) {
          // The map stores a position, not a pointer, since adding groups can move the vector's
          // elements.
          it = at.insert(lookup, groups_.size());
          groups_.push_back({key, alert.IsFullChart(), alert.IsFullChart() ? 1 : 0, {}});
        }
        groups_[*it].alerts.push_back(alert.Serial());
      }
    }
    SortGroups();
    endResetModel();
  }

  // The order Fill sorts in.
  void SetSortState(int column, Qt::SortOrder order)
  {
    // A column outside the table is ignored and the previous sort stays in force.
    if (column >= 0 && column < colCount) {
      column_ = column;
      order_ = order;
    }
  }
  int GroupCount() const { return int(groups_.size()); }
  // The reference is good only until the next Fill or sort, which replace or reorder the groups.
  TGroup& Group(int i) { return groups_[size_t(i)]; }
  void GroupsRepainted()
  {
    // One signal covers the top-level rows in full width. With no groups the last row would be -1,
    // so nothing is sent.
    if (!groups_.empty())
      emit dataChanged(index(0, 0), index(int(groups_.size()) - 1, colCount - 1));
  }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override
  {
    // The internal id tells the levels apart: 0 is a group row, g + 1 an alert under group g. The
    // third alert of group 4 thus has row 2 and id 5, and parent turns the 5 back into row 4.
    if (column < 0 || column >= colCount || row < 0)
      return {};
    if (!parent.isValid())
      return row < int(groups_.size()) ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Alerts have no children, so an index below one is invalid.
    if (parent.internalId() != 0)
      return {};
    const size_t g = size_t(parent.row());
    if (g >= groups_.size() || row >= int(groups_[g].alerts.size()))
      return {};
    return createIndex(row, column, quintptr(g + 1));
  }
  QModelIndex parent(const QModelIndex& child) const override
  {
    if (!child.isValid() || child.internalId() == 0)
      return {};
    // The parent is given in column 0, the column that holds the children by Qt's convention.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
  }
  int rowCount(const QModelIndex& parent = QModelIndex()) const override
  {
    if (!parent.isValid())
      return int(groups_.size());
    // Children hang only on column 0 of a group; other columns and alert rows report none.
    if (parent.internalId() != 0 || parent.column() != 0)
      return 0;
    return int(groups_[size_t(parent.row())].alerts.size());
  }
  int columnCount(const QModelIndex& = QModelIndex()) const override { return colCount; }
  QVariant headerData(int section, Qt::Orientation o, int role) const override
  {
    static const char* captions[colCount] = {"Symbol", "Comment", "Description", "Triggered", "Formula"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < colCount)
      return QString::fromLatin1(captions[section]);
    return {};
  }

  TAlert* AlertOf(const QModelIndex& i) const
  {
    // Null for a group row, for an invalid index, without a list, or when the alert has left the
    // list. Callers must test the result.
    if (!i.isValid() || i.internalId() == 0 || !list_)
      return nullptr;
    const TGroup& g = groups_[size_t(i.internalId() - 1)];
    return list_->FindSerial(g.alerts[size_t(i.row())]);
  }

  QVariant data(const QModelIndex& i, int role) const override
  {
    if (!i.isValid())
      return {};
    // Answered before the levels are told apart, so group and alert rows are both bold.
    if (role == Qt::FontRole)
      return bold_;
    if (i.internalId() == 0) {
      const TGroup& g = groups_[size_t(i.row())];
      switch (role) {
      case Qt::DisplayRole: return i.column() == colSymbol ? g.key : QString();
      case Qt::BackgroundRole: return kMarkColors[g.mark];
      case Qt::ForegroundRole: return QColor(Qt::white);
      // Gives the mark itself to users of the model, who would otherwise have to infer it from the
      // colour.
      case kGroupMarkRole: return g.mark;
      default: return {};
      }
    }
    const TAlert* a = AlertOf(i);
    // The row of a removed alert stays in place but blank until the next Fill.
    if (!a)
      return {};
    switch (role) {
    case Qt::DisplayRole: return Text(*a, i.column());
    case Qt::ForegroundRole:
      // Being triggered outranks the connection: a triggered alert is red even when disconnected.
      // Of the rest, disconnected ones are grey and connected ones black.
      return !a->TriggerTimeText().isEmpty() ? QColor(255, 0, 0)
             : !a->IsConnected()             ? QColor(192, 192, 192)
                                             : QColor(0, 0, 0);
    case kAlertSerialRole: return QVariant::fromValue<qulonglong>(a->Serial());
    default: return {};
    }
  }

  void sort(int column, Qt::SortOrder order) override
  {
    if (column < 0 || column >= colCount)
      return;
    // Sorting on a header click is a layout change, not a reset, so selection, current row and
    // expanded groups survive. The old positions must be recorded after this signal and before
    // SortGroups moves the rows.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    std::vector<std::pair<int, uint64_t>> where;  // per persistent index: group and serial (0 for a group)
    for (const QModelIndex& p : before)
      where.push_back(p.internalId() == 0 ? std::pair{p.row(), uint64_t(0)}
                                          : std::pair{int(p.internalId() - 1), groups_[size_t(p.internalId() - 1)].alerts[size_t(p.row())]});
    // Groups are found again by key and kind, since their positions change. An ordinary group
    // "ABC" is remembered as "ABC0" and the full-chart one as "ABC1".
    std::vector<QString> oldKeys;
    for (const TGroup& g : groups_)
      oldKeys.push_back(g.key + QString::number(g.fullChart));
    column_ = column;
    order_ = order;
    SortGroups();
    // Persistent indexes follow their rows.
    QModelIndexList after;
    for (size_t k = 0; k < where.size(); ++k) {
      const QString oldKey = oldKeys[size_t(where[k].first)];
      int g = 0;
      while (g < int(groups_.size()) && groups_[size_t(g)].key + QString::number(groups_[size_t(g)].fullChart) != oldKey)
        ++g;
      // An index whose group cannot be found becomes invalid; an entry is still added because both
      // lists must match item by item.
      if (g >= int(groups_.size())) {
        after << QModelIndex();
        continue;
      }
      // Serial 0 was recorded for group rows, so this index moves to the group's new row and keeps
      // its column.
      if (where[k].second == 0) {
        after << createIndex(g, before[int(k)].column(), quintptr(0));
        continue;
      }
      const auto& list = groups_[size_t(g)].alerts;
      // Sorting only reorders the serials within their group, so the one recorded before is still
      // there to be found.
      const int row = int(std::find(list.begin(), list.end(), where[k].second) - list.begin());
      after << createIndex(row, before[int(k)].column(), quintptr(g + 1));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
  }

private:
  static QString Text(const TAlert& a, int column)
  {
    // The symbol column falls to the default and stays empty for alerts, as the group row above
    // them shows the key.
    switch (column) {
    case colComment: return a.Comment();
    case colDescription: return a.UserFormula();
    case colTriggered: return a.TriggerTimeText();
    case colFormula: return a.Formula();
    default: return QString();
    }
  }

  // Alerts within each group by the sort column, groups by their key when the
  // tree sorts on the symbol column; equal texts keep list order.
  void SortGroups()
  {
    // Without a list there are no groups, and the serials could not be looked up.
    if (!list_)
      return;
    const bool down = order_ == Qt::DescendingOrder;
    // Descending order reverses the comparison instead of the result. Equal texts then compare as
    // not less in both directions, which a stable sort needs to keep their order.
    auto less = [down](const QString& a, const QString& b) {
      const int c = QString::compare(a, b, Qt::CaseInsensitive);
      return down ? c > 0 : c < 0;
    };
    if (column_ == colSymbol)
      std::stable_sort(groups_.begin(), groups_.end(),
                       [&](const TGroup& a, const TGroup& b) { return less(a.key, b.key); });
    // Sorting on the symbol moves groups only; the alerts inside keep their present order. The
    // other columns do the opposite and leave the groups in place.
    if (column_ == colSymbol)
      return;
    for (TGroup& g : groups_) {
      // The text of each alert is fetched once and sorted along with its serial, so the
      // comparisons need no further lookups in the list.
      std::vector<std::pair<QString, uint64_t>> keyed;
      keyed.reserve(g.alerts.size());
      for (const uint64_t serial : g.alerts) {
        const TAlert* a = list_->FindSerial(serial);
        // An alert that has left the list counts as empty text, so it comes first in ascending
        // order.
        keyed.emplace_back(a ? Text(*a, column_) : QString(), serial);
      }
      std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) { return less(a.first, b.first); });
      for (size_t k = 0; k < keyed.size(); ++k)
        g.alerts[k] = keyed[k].second;
    }
  }

  TAlertList* list_ = nullptr;
  std::vector<TGroup> groups_;
  QFont bold_;
  // Matches the default that RestoreHeader sets when no header layout was saved.
  int column_ = colDescription;
  Qt::SortOrder order_ = Qt::AscendingOrder;
};

TAlertGridForm::TAlertGridForm(QWidget* parent) : TQvMDIBaseForm(parent)
{
  view_ = new QTreeView(this);
  model_ = new TAlertGridModel(this);
  view_->setModel(model_);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setUniformRowHeights(true);
  // The proxy sorts once per rebuild; a header click sorts on that column.
  view_->header()->setSortIndicatorShown(true);
  view_->header()->setSectionsClickable(true);
  // The new order goes straight to the model, which keeps the view's state; Rebuild is not needed
  // for a header click.
  connect(view_->header(), &QHeaderView::sortIndicatorChanged, model_,
          [this](int column, Qt::SortOrder order) { model_->sort(column, order); });
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  QFont bold = view_->font();
  bold.setBold(true);
  view_->setFont(bold);
  setWidget(view_);

  popup_ = new QMenu(this);
  // In the order of the command constants, which index both this array and commands_.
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
    // The menu texts quote the selected alert, so they are brought up to date before the menu
    // opens.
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
  // Live full-chart alerts are grouped per interval: symbol ABC with interval 5 gives "ABC:5".
  // Other alerts use the symbol alone, so their intervals share a group.
  if (alert.IsFullChart() && alert.Live())
    return alert.Symbol() + QStringLiteral(":") + alert.Interval();
  return alert.Symbol();
}

QAbstractItemModel* TAlertGridForm::ViewModel() const { return model_; }

void TAlertGridForm::Rebuild()
{
  // The saved layout includes the sort column, so it must be in place before the sort state is
  // read below.
  if (!headerRestored_)
    RestoreHeader();
  const QHeaderView* header = view_->header();
  model_->SetSortState(header->sortIndicatorSection(), header->sortIndicatorOrder());
  // Painting is held back until the groups are marked and expanded, so the half-built tree is not
  // drawn.
  view_->setUpdatesEnabled(false);
  model_->Fill(list_);
  // Right after the reset the view only notes what is expanded; expanding
  // all and collapsing some would lay the tree out again for every group.
  MarkGroups();
  // Groups marked 2, whose chart is not open, stay collapsed; the reset in Fill left the groups
  // closed.
  for (int r = 0; r < model_->GroupCount(); ++r)
    if (model_->Group(r).mark != 2)
      view_->expand(model_->index(r, 0));
  view_->setUpdatesEnabled(true);
  UpdateCommands();
}

void TAlertGridForm::MarkOpenCharts()
{
  MarkGroups();
  // Unlike Rebuild, this keeps the rows and only closes groups whose chart is not open. It expands
  // nothing, so a group the user closed stays closed.
  for (int r = 0; r < model_->GroupCount(); ++r)
    if (const QModelIndex at = model_->index(r, 0); model_->Group(r).mark == 2 && view_->isExpanded(at))
      view_->collapse(at);
}

void TAlertGridForm::MarkGroups()
{
  if (!list_)
    return;
  bool changed = false;
  for (int r = 0; r < model_->GroupCount(); ++r) {
    TAlertGridModel::TGroup& group = model_->Group(r);
    // Ordinary groups have mark 0 and no chart state to follow.
    if (group.mark != 1 && group.mark != 2)
      continue;
    // The first row in the view's order decides.
    const QModelIndex groupAt = model_->index(r, 0);
    const TAlert* first = AlertAt(model_->index(0, 0, groupAt));
    // If the first alert has left the list, the group counts as not open.
    const bool open = first && first->IsChartOpen();
    // Changes are gathered over the whole loop so that at most one repaint signal is sent.
    changed = changed || group.mark != (open ? 1 : 2);
    group.mark = open ? 1 : 2;
  }
  if (changed)
    model_->GroupsRepainted();
}

TAlert* TAlertGridForm::AlertAt(const QModelIndex& index) const { return model_->AlertOf(index); }

bool TAlertGridForm::GroupSelected() const
{
  const QModelIndex at = view_->currentIndex();
  // The current row can be unselected, for instance after a Ctrl click, so both conditions are
  // tested. A row without a parent is a group.
  return at.isValid() && view_->selectionModel()->isSelected(at) && !at.parent().isValid();
}

TAlert* TAlertGridForm::SelectedAlert(bool groupTakesFirst) const
{
  QModelIndex at = view_->currentIndex();
  if (!at.isValid() || !view_->selectionModel()->isSelected(at))
    return nullptr;
  if (!at.parent().isValid()) {
    // With a group selected the answer is null, unless the caller accepts the group's first alert
    // in its place. Pasting does; editing and deleting do not.
    if (!groupTakesFirst)
      return nullptr;
    at = model_->index(0, 0, at.siblingAtColumn(0));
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
  // Forgetting the serial here saves looking for a vanished alert again each time.
  if (!copied)
    copied_ = 0;
  const QString quoted = alert ? QStringLiteral(" \"") + alert->UserFormula() + QStringLiteral("\"") : QString();
  commands_[cmEdit]->setEnabled(alert);
  commands_[cmEdit]->setText(alert ? QStringLiteral("Edit") + quoted : QStringLiteral("Edit..."));
  commands_[cmDelete]->setEnabled(alert);
  commands_[cmDelete]->setText(alert ? QStringLiteral("Delete") + quoted : QStringLiteral("Delete..."));
  // Pasting an indicator alert would ask for an analysis it has not got.
  commands_[cmCopy]->setEnabled(alert && alert->AlertKind() != akIndicator);
  // A group is enough as a target for pasting, because PasteCopied then takes its first alert.
  const bool rowSelected = alert || GroupSelected();
  commands_[cmPaste]->setEnabled(copied && rowSelected);
  commands_[cmPaste]->setText(copied ? QStringLiteral("Paste \"") + copied->UserFormula() + QStringLiteral("\"")
                                     : QStringLiteral("Paste Alert"));
  commands_[cmDeleteTriggered]->setEnabled(list_ && list_->HasTriggered());
  commands_[cmDeleteAll]->setEnabled(list_ && list_->Count() > 0);
  // Tests the scenario's state now, and ShowChart tests it again when the command runs.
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
  // An edit can change the texts the rows are sorted by, so the tree is built anew.
  Rebuild();
}

void TAlertGridForm::DeleteSelected()
{
  TAlert* alert = SelectedAlert(false);
  // The question quotes the formula as the user wrote it, and nothing is deleted unless it is
  // confirmed.
  if (alert && ConfirmDeleteQuoted(alert->UserFormula()))
    list_->DeleteAlert(alert);
  UpdateCommands();
}

void TAlertGridForm::CopySelected()
{
  TAlert* alert = SelectedAlert(false);
  // The serial is kept instead of the pointer, so deleting the alert later makes CopiedAlert
  // return null.
  if (alert && alert->AlertKind() != akIndicator)
    copied_ = alert->Serial();
  UpdateCommands();
}

void TAlertGridForm::PasteCopied()
{
  TAlert* copied = CopiedAlert();
  // A selected group stands for its first alert, which supplies the symbol and the other details
  // of the place.
  TAlert* target = SelectedAlert(true);
  if (!copied || !target || !list_)
    return;
  // Taken out first: adding rebuilds this grid.
  const int32_t kind = copied->AlertKind();
  // The condition comes from the copied alert, while symbol, comment, scenario, interval and live
  // state come from the target. A formula copied from ABC and pasted on a row of XYZ therefore
  // watches XYZ.
  const QString user = copied->UserFormula(), formula = copied->Formula(), markup = copied->SyntaxFormula();
  const QString symbol = target->Symbol(), comment = target->Comment(), scenario = target->Scenario();
  const QString interval = target->Interval();
  const bool live = target->Live();
  list_->AddAlert(kind, symbol, nullptr, false, true, comment, scenario, user, formula, markup, live, interval);
  UpdateCommands();
}

void TAlertGridForm::DeleteTriggered()
{
  // The list is tested first, so without one the user is not asked.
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
  // The layout is written each time the form gets a close event, before the base class handles it.
  SaveHeader();
  TQvMDIBaseForm::closeEvent(event);
}

void TAlertGridForm::SaveHeader() const
{
  GridSettings()->setValue(QStringLiteral("header"), view_->header()->saveState());
}

void TAlertGridForm::RestoreHeader()
{
  // Set at the start, so the restore runs once and later rebuilds keep the changes the user made
  // to the header.
  headerRestored_ = true;
  QHeaderView* header = view_->header();
  header->setSectionsMovable(true);
  header->setMinimumSectionSize(16);
  const QByteArray state = GridSettings()->value(QStringLiteral("header")).toByteArray();
  // A missing state, or one that restoreState rejects, leads to the default widths and sort order
  // below.
  if (!state.isEmpty() && header->restoreState(state))
    return;
  header->resizeSection(colSymbol, 87);
  header->resizeSection(colComment, 160);
  header->resizeSection(colDescription, 208);
  header->resizeSection(colTriggered, 119);
  header->resizeSection(colFormula, 338);
  // The formula column starts hidden, but it has its width already for when it is shown.
  header->setSectionHidden(colFormula, true);
  // Rebuild reads this indicator right after the restore, so the first filling is sorted by
  // description.
  header->setSortIndicator(colDescription, Qt::AscendingOrder);
}
