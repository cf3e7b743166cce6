/*
 * Lets the user choose symbol, interval and bar count and opens a live chart from them. Changes in
 * the three boxes enable or disable one action, and that action's state is also the gate for the
 * Enter key. The feed kind set by UpdateLiveDataPanel decides which controls show, which intervals
 * are listed and which request is sent, so it has to be set before the lists are loaded. After a
 * request the symbol and interval lists are read again from the settings, where the histories are
 * kept.
 */
#include "shell/main/livepanel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QToolBar>
#include <QToolButton>
#include <QValidator>

#include "core/settings/inicontrols.h"
#include "core/settings/qvinifile.h"
#include "core/widgets/controlhelpers.h"
#include "shell/dialogs/editlistbaseform.h"
#include "shell/screen/screenmanager.h"

namespace {

// These names select the stored lists; the same symbol list is read, re-saved and shown under the
// first of them.
const QString kSymbols = QStringLiteral("Symbols");
const QString kIntervals = QStringLiteral("Intervals");

// The starting list of the interval box, and the base to which stored intervals are added for the
// feeds without a fixed list.
const QStringList& DesignIntervals()
{
  static const QStringList items{"1", "5", "10", "15", "30", "60", "Daily", "Weekly", "Monthly"};
  return items;
}

// Every character typed into the symbol box appears as its capital.
class TUpperCaseValidator : public QValidator {
public:
  using QValidator::QValidator;
  // The text is changed in place, which a Qt validator may do, and nothing is refused: "ibm"
  // becomes "IBM" as it is typed.
  State validate(QString& input, int&) const override
  {
    input = input.toUpper();
    return Acceptable;
  }
};

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

}  // namespace

// Some entries begin with a blank. IntervalText trims it off, and LoadSymbolLists compares trimmed
// texts for the same reason.
QStringList InteractiveBrokersIntervals()
{
  return {" 1 min", " 2 mins", " 3 mins", " 5 mins", "15 mins", "30 mins",
          " 1 hour", " 1 day", " 1 week", " 1 month", " 3 months"};
}

// The screen manager is fetched through a function at each use, because the panel is built before
// it exists and may outlive it. Controls are created first, then the filters and signals are
// connected, and the panel puts itself on the bar last.
TLiveDataPanel::TLiveDataPanel(QToolBar* bar, std::function<TScreenManager*()> screen)
    : QWidget(bar), screen_(std::move(screen))
{
  setObjectName(QStringLiteral("LiveDataPanelPanel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(2);

  symbol_ = new QComboBox(this);
  symbol_->setObjectName(QStringLiteral("SymbolComboBox"));
  symbol_->setEditable(true);
  symbol_->setMaxVisibleItems(20);
  symbol_->setToolTip(QStringLiteral("Symbol"));
  symbol_->setValidator(new TUpperCaseValidator(symbol_));
  symbol_->setFixedWidth(91);

  allSessions_ = new QCheckBox(this);
  allSessions_->setObjectName(QStringLiteral("AllSessionsCheckBox"));
  allSessions_->setToolTip(QStringLiteral("All Sessions"));
  allSessionsLabel_ = new QLabel(QStringLiteral("All"), this);
  allSessionsLabel_->setObjectName(QStringLiteral("AllSessionsLabel"));
  allSessionsLabel_->setToolTip(QStringLiteral("All Sessions"));

  interval_ = new QComboBox(this);
  interval_->setObjectName(QStringLiteral("IntervalComboBox"));
  interval_->setEditable(true);
  interval_->setMaxVisibleItems(20);
  interval_->setToolTip(QStringLiteral("Interval"));
  interval_->setMinimumWidth(70);
  interval_->addItems(DesignIntervals());
  // The starting texts stand only until LoadSymbolLists replaces them with the stored values.
  interval_->setEditText(QStringLiteral("1"));

  bars_ = new QLineEdit(QStringLiteral("500"), this);
  bars_->setObjectName(QStringLiteral("BarsToGetEdit"));
  // Up to seven digits are accepted, so the largest entry, 9999999, fits a 32-bit number. An empty
  // box is also valid and is caught by the action's enabled state.
  bars_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,7}")), bars_));
  bars_->setFixedWidth(48);
  bars_->setToolTip(QStringLiteral("Number of Bars"));

  daysOrBars_ = new QComboBox(this);
  daysOrBars_->setObjectName(QStringLiteral("RequestDaysOrBarsComboBox"));
  daysOrBars_->addItems({QStringLiteral("Bars"), QStringLiteral("Days")});
  barsLabel_ = new QLabel(QStringLiteral("Bars"), this);
  barsLabel_->setObjectName(QStringLiteral("BarsLabel"));

  newLiveChart_ = new QAction(QStringLiteral("New"), this);
  newLiveChart_->setObjectName(QStringLiteral("NewLiveChartAction"));
  newLiveChart_->setToolTip(QStringLiteral("New Live Chart"));
  connect(newLiveChart_, &QAction::triggered, this, &TLiveDataPanel::StartLiveChart);
  auto* open = new QToolButton(this);
  open->setObjectName(QStringLiteral("NewLiveChartButton"));
  open->setDefaultAction(newLiveChart_);

  quoteButton_ = new QToolButton(this);
  quoteButton_->setObjectName(QStringLiteral("QuoteGridMenuButton"));
  quoteButton_->setText(QStringLiteral("Q"));
  quoteButton_->setToolTip(QStringLiteral("Quote List, Ctrl Q"));
  connect(quoteButton_, &QToolButton::clicked, this, &TLiveDataPanel::ToggleQuoteList);

  statusButton_ = new QToolButton(this);
  statusButton_->setObjectName(QStringLiteral("statusButton"));
  statusButton_->setText(QString(QChar(0x2022)));
  statusButton_->setCheckable(true);
  statusButton_->setToolTip(QStringLiteral("Connection status: Not Connected. Click for status window"));
  // The button is checkable so that its checked look can be used, but a click must not leave it
  // down. The signal goes out only if the client could be had.
  connect(statusButton_, &QToolButton::clicked, this, [this] {
    statusButton_->setChecked(false);  // the button is released at once
    if (ConnectQuoteCom())
      emit StatusWindowWanted();
  });

  for (QWidget* w : std::initializer_list<QWidget*>{symbol_, allSessions_, allSessionsLabel_, interval_, bars_,
                                                     daysOrBars_, barsLabel_, open, quoteButton_, statusButton_})
    row->addWidget(w);

  // The symbol box's own menu.
  symbolMenu_ = new QMenu(this);
  symbolMenu_->setObjectName(QStringLiteral("ManageSymbolsPopupMenu"));
  sortSymbols_ = symbolMenu_->addAction(QStringLiteral("Sorted"));
  sortSymbols_->setObjectName(QStringLiteral("SortSymbolsAction"));
  sortSymbols_->setCheckable(true);
  connect(sortSymbols_, &QAction::triggered, this, &TLiveDataPanel::ToggleSortedSymbols);
  editHistory_ = symbolMenu_->addAction(QStringLiteral("Edit Symbol History"));
  editHistory_->setObjectName(QStringLiteral("EditSymbolHistoryAction"));
  connect(editHistory_, &QAction::triggered, this, &TLiveDataPanel::EditSymbolHistory);
  // The check mark is taken from the box when the menu opens, since the sorting can change
  // elsewhere.
  connect(symbolMenu_, &QMenu::aboutToShow, this, [this] { sortSymbols_->setChecked(SymbolsSorted()); });
  QLineEdit* symbolEdit = symbol_->lineEdit();
  symbolEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(symbolEdit, &QWidget::customContextMenuRequested, this,
          [this, symbolEdit](const QPoint& at) { symbolMenu_->popup(symbolEdit->mapToGlobal(at)); });

  // An editable combo box hands typing to its inner line edit, so both objects are watched; a
  // filter on the box alone could miss keys.
  for (QObject* o : std::initializer_list<QObject*>{symbol_, symbolEdit, interval_, interval_->lineEdit(), bars_})
    o->installEventFilter(this);
  connect(symbol_, &QComboBox::editTextChanged, this, &TLiveDataPanel::UpdateNewLiveChartAction);
  connect(interval_, &QComboBox::editTextChanged, this, &TLiveDataPanel::UpdateNewLiveChartAction);
  connect(bars_, &QLineEdit::textChanged, this, &TLiveDataPanel::UpdateNewLiveChartAction);
  // The texts set above came before the signals were connected, so the first enabled state has to
  // be computed by hand.
  UpdateNewLiveChartAction();

  // Visibility is switched through this action: a widget on a tool bar is shown and hidden by its
  // action, not directly.
  panelAction_ = bar->addWidget(this);
}

// The items belong to the menus; only pointers are kept, and a null one is skipped when the
// visibility is updated.
void TLiveDataPanel::SetFeedMenuItems(QAction* defaultTemplate, QAction* editHistory, QAction* quoteComBuilder)
{
  defaultTemplateItem_ = defaultTemplate;
  editHistoryItem_ = editHistory;
  quoteComBuilderItem_ = quoteComBuilder;
}

// Stores the kind for later calls and adjusts what is visible, but does not refill the interval
// list. LoadSymbolLists or ReloadSymbolLists does that with the new kind.
void TLiveDataPanel::UpdateLiveDataPanel(FeedKind kind)
{
  kind_ = kind;
  const bool live = kind != FeedKind::None;
  panelAction_->setVisible(live);
  quoteButton_->setVisible(live);
  editHistory_->setVisible(live);
  for (QAction* item : {defaultTemplateItem_, editHistoryItem_})
    if (item)
      item->setVisible(live);
  const bool quoteCom = kind == FeedKind::QuoteCom;
  statusButton_->setVisible(quoteCom);
  allSessions_->setVisible(quoteCom);
  allSessionsLabel_->setVisible(quoteCom);
  if (quoteComBuilderItem_)
    quoteComBuilderItem_->setVisible(quoteCom);
  // The combo for bars or days takes the place of the plain "Bars" label, so one of the two shows
  // at a time. The stored choice is put back each time this feed is set.
  const bool eSignal = kind == FeedKind::ESignal;
  if (eSignal) {
    bars_->setToolTip(QStringLiteral("Number of Bars or Days"));
    symbol_->setFixedWidth(105);
    const bool byDays = ReadGlobalBool(QStringLiteral("options"), QStringLiteral("RequestByDays"), false);
    daysOrBars_->setCurrentIndex(byDays ? 1 : 0);
  } else {
    bars_->setToolTip(QStringLiteral("Number of Bars"));
    symbol_->setFixedWidth(91);
  }
  daysOrBars_->setVisible(eSignal);
  barsLabel_->setVisible(!eSignal);
}

// Clearing the box loses its text, so it is saved first. With keepText a listed text is selected
// by its index and an unlisted one, such as "7", is put back as typed text.
void TLiveDataPanel::FillIntervals(bool keepText)
{
  const QString text = interval_->currentText();
  interval_->clear();
  // The fixed list takes no stored intervals, as this feed accepts just its own wordings.
  if (kind_ == FeedKind::InteractiveBrokers) {
    interval_->addItems(InteractiveBrokersIntervals());
  } else {
    interval_->addItems(DesignIntervals());
    AppendComboFromIni(kIntervals, interval_);
    SortIntervalCombo(interval_);
  }
  if (keepText) {
    const int at = interval_->findText(text);
    if (at >= 0)
      interval_->setCurrentIndex(at);
    else
      interval_->setEditText(text);
  }
}

// Used at start-up: it selects the first symbol and the last used interval, overwriting what the
// boxes show. ReloadSymbolLists is the variant for a running panel.
void TLiveDataPanel::LoadSymbolLists()
{
  LoadComboFromIni(kSymbols, symbol_);
  if (symbol_->count() > 0)
    symbol_->setCurrentIndex(0);
  FillIntervals(false);
  const QString last =
    ReadIniString(QvIniName(), QStringLiteral("intervals"), QStringLiteral("last"), QStringLiteral("15"));
  // The settings file keeps no leading blanks: " 5 mins" comes back as "5 mins".
  int at = -1;
  for (int i = 0; i < interval_->count() && at < 0; ++i)
    if (interval_->itemText(i).trimmed() == last.trimmed())
      at = i;
  // An unlisted interval is kept as typed text, except with the fixed list, where the first entry
  // is taken so that the box holds a valid wording.
  if (at >= 0)
    interval_->setCurrentIndex(at);
  else if (kind_ == FeedKind::InteractiveBrokers)
    interval_->setCurrentIndex(0);
  else
    interval_->setEditText(last);
  bars_->setText(QString::number(ReadGlobalInt(QStringLiteral("Livedata"), QStringLiteral("BarCount"), 100)));
}

void TLiveDataPanel::ReloadSymbolLists()
{
  LoadComboFromIni(kSymbols, symbol_);
  FillIntervals(true);
}

bool TLiveDataPanel::RequestByDaysChosen() const { return daysOrBars_->currentText() == QLatin1String("Days"); }

// An empty box cannot be converted and gives 1. "250" gives 250.
int32_t TLiveDataPanel::BarsToGet() const
{
  bool ok = false;
  const int32_t n = bars_->text().trimmed().toInt(&ok);
  return ok ? n : 1;
}

QString TLiveDataPanel::SymbolText() const { return symbol_->currentText().trimmed(); }
QString TLiveDataPanel::IntervalText() const { return interval_->currentText().trimmed(); }
bool TLiveDataPanel::AllSessions() const { return allSessions_->isChecked(); }

void TLiveDataPanel::SetSymbolText(const QString& symbol) { symbol_->setEditText(symbol); }

// Blanks count as empty for all three texts, so a symbol of spaces leaves the action disabled.
void TLiveDataPanel::UpdateNewLiveChartAction()
{
  newLiveChart_->setEnabled(!IntervalText().isEmpty() && !SymbolText().isEmpty() &&
                            !bars_->text().trimmed().isEmpty());
}

void TLiveDataPanel::StartLiveChart()
{
  // Enter calls this directly and not through the action, so the disabled state has to be tested
  // here as well.
  if (!newLiveChart_->isEnabled())
    return;
  switch (kind_) {
  case FeedKind::InteractiveBrokers:
    OpenLiveChartFromPanel(3, false, 0);
    break;
  case FeedKind::QuoteCom:
    OpenLiveChartFromPanel(1, false, 0);
    break;
  // The choice of days or bars is stored after the request, ready for the next
  // UpdateLiveDataPanel. The other feeds pass false and 0 and use the bar count set in
  // OpenLiveChartFromPanel.
  case FeedKind::ESignal: {
    const bool byDays = RequestByDaysChosen();
    OpenLiveChartFromPanel(2, byDays, BarsToGet());
    WriteGlobalBool(QStringLiteral("options"), QStringLiteral("RequestByDays"), byDays);
    break;
  }
  case FeedKind::None:
    break;
  }
}

bool TLiveDataPanel::OpenLiveChartFromPanel(int32_t kind, bool requestByDays, int32_t count)
{
  bool ok = false;
  const int32_t bars = bars_->text().trimmed().toInt(&ok);
  // The shared bar count is set before the screen manager is asked, so the new chart can use it. A
  // text that is no number gives 500.
  SetLiveBarCount(ok ? bars : 500);
  TScreenManager* screen = screen_ ? screen_() : nullptr;
  // A missing screen manager gives false, and the lists are still refreshed below.
  const bool opened = screen && screen->NewLiveChart(kind, requestByDays, count);
  // The histories put the symbol and interval first.
  LoadComboFromIni(kSymbols, symbol_);
  if (kind_ != FeedKind::InteractiveBrokers)
    FillIntervals(true);
  // The interval is stored after the refill, so the text written is the one the box shows now,
  // whether or not a chart opened.
  WriteIniString(QvIniName(), QStringLiteral("intervals"), QStringLiteral("last"), interval_->currentText());
  return opened;
}

// There is no separate flag: the sort state is read from the combo box's insert policy, so code
// that fills the box has to keep the policy in step with the stored flag.
bool TLiveDataPanel::SymbolsSorted() const { return symbol_->insertPolicy() == QComboBox::InsertAlphabetically; }

void TLiveDataPanel::ToggleSortedSymbols()
{
  // The box shows the history sorted while the flag is on; what is stored
  // keeps the order in which the symbols were used.
  QStringList stored;
  // The list is loaded and saved back unchanged with the opposite flag. Reading the entries from
  // the box would store them in their sorted order.
  LoadIniList(kSymbols, stored);
  SaveIniList(kSymbols, stored, !SymbolsSorted());
  // The screen manager is preferred, as it may have other symbol lists to refresh; without one the
  // panel refreshes itself.
  if (TScreenManager* screen = screen_ ? screen_() : nullptr)
    screen->ReloadSymbolLists();
  else
    ReloadSymbolLists();
  sortSymbols_->setChecked(SymbolsSorted());
}

void TLiveDataPanel::EditSymbolHistory()
{
  TEditListBaseForm form(window());
  form.exec();
  // The lists are read again even after a cancelled dialog; the texts in the interval box survive
  // that.
  ReloadSymbolLists();
}

void TLiveDataPanel::ToggleQuoteList()
{
  if (TScreenManager* screen = screen_ ? screen_() : nullptr)
    screen->ShowQuoteList();
}

// Returning true swallows a key and false lets it through. Key presses alone are examined.
bool TLiveDataPanel::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::KeyPress)
    return false;
  const auto* e = static_cast<const QKeyEvent*>(event);
  if (watched == symbol_ || watched == symbol_->lineEdit() || watched == bars_) {
    if (!IsEnter(e))
      return false;
    // Enter is swallowed even when the chart cannot be opened, so the combo box does not also
    // handle it by adding the text to its list.
    StartLiveChart();
    return true;
  }
  if (watched == interval_ || watched == interval_->lineEdit()) {
    // Digits and Backspace only; named intervals come from the list.
    const QString t = e->text();
    // Keys without a printable character, such as the arrows or Ctrl+C, pass so that moving,
    // copying and shortcuts still work.
    if (e->key() == Qt::Key_Backspace || t.isEmpty() || !t.at(0).isPrint())
      return false;
    // "5" passes and "D" is swallowed. The empty and unprintable texts were let through above, so
    // t has a first character here.
    return !(t.size() == 1 && t.at(0) >= QLatin1Char('0') && t.at(0) <= QLatin1Char('9'));
  }
  return false;
}
