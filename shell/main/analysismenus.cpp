// The Indicators, Tools and Help menus of the main window, and the Reports
// items of the rhythm zones.

#include <QAction>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>

#include "analysis/indicators/priceindicatordialogs.h"
#include "chart/box/chartbox.h"
#include "chart/box/boxlayers.h"
#include "core/files/helptopic.h"
#include "core/log/messages.h"
#include "core/settings/chartcolorsform.h"
#include "core/settings/qvinifile.h"
#include "core/text/colors.h"
#include "feeds/alertlist.h"
#include "shell/backup/backup.h"
#include "shell/dialogs/aboutform.h"
#include "shell/dialogs/keyshortcutsform.h"
#include "feeds/quotecom/retrysettings.h"
#include "shell/main/mainform.h"
#include "shell/main/quotecomstatus.h"
#include "shell/screen/screenmanager.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"

namespace {

// The key is used three ways: it is compared with a layer's element name, it selects the options
// dialog, and with "Item" added it is the object name by which Indicators1Click finds the menu
// item again.
struct TIndicatorItem {
  const char* Caption;
  const char* Key;  // the element name
};

// The price-window indicators, each with its options dialog.
const TIndicatorItem kChartIndicatorItems[] = {
    {"&Keltner Average True Range Bands...", "trma"},
    {"Moving Average Lines...", "ma"},
    {"Vantic Moving &Average...", "vma"},
    {"Moving Average P&ct Bands...", "maPercent"},
    {"Standard Deviation (&Bollinger) Bands...", "bollinger"},
};

// The chart box's layer of an element, or null.
TBoxAnalysis* LayerOfElement(const TQvChartBox& box, const QString& key)
{
  // A slot can be empty, so the pointer is tested before its name; the first match is returned.
  for (int slot = 0; slot < ciSlotCount; ++slot)
    if (TBoxAnalysis* a = box.IndicatorLayer(slot); a && a->ElementName() == key)
      return a;
  return nullptr;
}

}  // namespace

// The crosshair is ended before the checks, so that happens even without a chart. The window
// counts as modified only after OK, but the repaint follows a cancelled dialog too.
void TTessalineMainForm::ShowChartIndicatorOptions(const QString& key)
{
  EndCrosshair();
  TQvChartBox* box = ActiveChartBox();
  if (!box || !box->Chart())
    return;
  if (ShowPriceWindowIndicatorDialog(box, key, this) == mrOk)
    if (TChartChildWindow* w = ActiveChartWindow())
      w->SetModified(true);
  screen_->RepaintActiveChart();
}

void TTessalineMainForm::ShowPaneIndicatorOptions(const QString& key)
{
  TChartChildWindow* w = ActiveChartWindow();
  // Null when there is no chart window or its pane area is of another kind; the command then does
  // nothing.
  auto* panes = w ? dynamic_cast<TTimeStudyPaneArea*>(w->PaneArea()) : nullptr;
  if (!panes)
    return;
  panes->Manager().ShowIndicatorOptions(0, key);
}

// Runs each time the menu opens. A click flips a checkable item's tick whatever the dialog
// returned, so the ticks are worked out again here from the layers the active chart really has;
// without a chart box they are all cleared.
void TTessalineMainForm::Indicators1Click()
{
  UpdateCommandStates();
  TQvChartBox* box = ActiveChartBox();
  for (const TIndicatorItem& item : kChartIndicatorItems)
    if (QAction* a = findChild<QAction*>(QString::fromLatin1(item.Key) + QStringLiteral("Item")))
      a->setChecked(box && LayerOfElement(*box, QString::fromLatin1(item.Key)));
}

void TTessalineMainForm::BuildIndicatorsMenu(QMenuBar* bar)
{
  QMenu* menu = bar->addMenu(cmd::IndicatorsMenu);
  Command(cmd::IndicatorsMenu)->setMenu(menu);
  for (const TIndicatorItem& item : kChartIndicatorItems) {
    QAction* a = menu->addAction(QString::fromLatin1(item.Caption));
    a->setObjectName(QString::fromLatin1(item.Key) + QStringLiteral("Item"));
    a->setCheckable(true);
    // The handler holds its own copy of the key, so it does not depend on the table entry.
    const QString key = QString::fromLatin1(item.Key);
    connect(a, &QAction::triggered, this, [this, key] { ShowChartIndicatorOptions(key); });
  }
  // The value tags of the price-window indicators, then of the panes.
  auto valuesItem = [this, menu](const char* name, std::function<bool()> get, std::function<void(bool)> set) {
    // The option behind get and set is the real state and the tick just mirrors it. A click
    // inverts what get returns, not the tick, and the tick is read again at each opening, so a
    // change made elsewhere shows up.
    QAction* a = menu->addAction(QStringLiteral("Show last values"));
    a->setObjectName(QString::fromLatin1(name));
    a->setCheckable(true);
    a->setChecked(get());
    connect(a, &QAction::triggered, this, [this, get, set] {
      set(!get());
      if (TQvChartBox* box = ActiveChartBox())
        box->Invalidate();
      screen_->RepaintAllCharts();
    });
    connect(menu, &QMenu::aboutToShow, a, [a, get] { a->setChecked(get()); });
  };
  // This item and the later one for the panes have the same caption; their object names, their
  // options and their places in the menu tell them apart.
  valuesItem("ShowChartIndicatorValuesAction", [] { return QvGlobals.ShowChartIndicatorValues; },
             [](bool on) { SetShowChartIndicatorValues(on); });
  menu->addSeparator();
  // The pane indicators (the panes' own table), forwarded to the active chart window's panes.
  for (const TPaneIndicatorMenuItem& item : PaneIndicatorMenuItems()) {
    QAction* a = menu->addAction(item.Caption);
    a->setObjectName(item.Key + QStringLiteral("PaneItem"));
    const QString key = item.Key;
    connect(a, &QAction::triggered, this, [this, key] { ShowPaneIndicatorOptions(key); });
  }
  // The global changes inside the setter, before the handler repaints the charts, so the new value
  // is already in use; it is also stored at once.
  valuesItem("ShowIndicatorValueAction", [] { return QvGlobals.ShowIndicatorValues; }, [](bool on) {
    QvGlobals.ShowIndicatorValues = on;
    WriteGlobalBool(QStringLiteral("options"), QStringLiteral("ShowIndicatorValues"), on);
  });
  menu->addSeparator();
  // Slots run in the order they were connected, so the command states and ticks are brought up to
  // date before the pane items are enabled or disabled below.
  connect(menu, &QMenu::aboutToShow, this, &TTessalineMainForm::Indicators1Click);
  // The pane items need a chart window as the active child.
  connect(menu, &QMenu::aboutToShow, this, [this, menu] {
    const bool chartWindow = ActiveChartWindow() != nullptr;
    // The items are picked by the end of their object name. The chart indicators end in "Item"
    // without "Pane", so they and the separators are left alone.
    for (QAction* a : menu->actions())
      if (a->objectName().endsWith(QLatin1String("PaneItem")))
        a->setEnabled(chartWindow);
  });
}

// The same section is read to start the dialog and written after it, and a cancelled dialog writes
// nothing. The font dialog offers no colour, so the colour read at the start is written back as it
// was.
void TTessalineMainForm::ChooseFont(const QString& section)
{
  QFont font;
  int32_t colour = 0;
  SetFontFromIni(font, colour, section);
  QFontDialog dialog(font, this);
  dialog.setObjectName(QStringLiteral("ChooseFontDialog"));
  dialog.setOption(QFontDialog::ScalableFonts, true);
  if (dialog.exec() != QDialog::Accepted)
    return;
  const QFont chosen = dialog.selectedFont();
  WriteIniString(QvIniName(), section, QStringLiteral("fontName"), chosen.family());
  WriteIniString(QvIniName(), section, QStringLiteral("fontSize"), QString::number(chosen.pointSize()));
  WriteIniString(QvIniName(), section, QStringLiteral("fontColor"), QString::number(colour));
  WriteIniString(QvIniName(), section, QStringLiteral("italic"), chosen.italic() ? QStringLiteral("1") : QStringLiteral("0"));
  WriteIniString(QvIniName(), section, QStringLiteral("bold"), chosen.bold() ? QStringLiteral("1") : QStringLiteral("0"));
  // Comes after all five values are written, so that the charts are not given a half-stored font.
  screen_->ApplyFontsToAllCharts();
}

void TTessalineMainForm::AddToolsMenuItems(QMenu* tools)
{
  tools->addSeparator();
  auto* keys = tools->addAction(QStringLiteral("Show &Keyboard Shortcuts..."));
  connect(keys, &QAction::triggered, this, [this] {
    // The form is a local with this window as parent: it is destroyed when the handler ends and
    // leaves the parent's child list, so it is not deleted twice.
    TfrmKeyShortcuts form(this);
    form.exec();
  });
  QMenu* fonts = tools->addMenu(QStringLiteral("Fonts"));
  // The second text of each pair is the ini section that ChooseFont reads and writes. It is part
  // of the stored settings, so renaming it would leave the user's saved font behind.
  for (const auto& [caption, section] :
       {std::pair{"Set Chart Font", "chart font"}, std::pair{"Set Price Label Font", "price labels font"},
        std::pair{"Set Price Axis Font", "price axis font"}, std::pair{"Set Time Axis Font", "time axis font"},
        std::pair{"Set Bar Date Font", "Bar date font"}}) {
    const QString s = QString::fromLatin1(section);
    connect(fonts->addAction(QString::fromLatin1(caption)), &QAction::triggered, this, [this, s] { ChooseFont(s); });
  }
  connect(tools->addAction(QStringLiteral("Colors")), &QAction::triggered, this, [this] {
    RunChartColorsForm(this);
    // The form's result is not looked at, so the charts are recomputed however it was closed.
    screen_->RecomputeAllCharts();
  });
  // Wraps one global option in a reader and a writer, so the loop below can treat them all alike:
  // a click sets the opposite of Get, and opening the menu copies Get to the tick.
  struct TSwitch {
    const char* Caption;
    const char* Name;
    std::function<bool()> Get;
    std::function<void(bool)> Set;
  };
  const TSwitch switches[] = {
      {"Show Auto-timer", "UpdateTimerVisibleAction", [] { return QvGlobals.TimerVisible; },
       [](bool on) { SetTimerVisible(on); }},
      {"Show line values as hints", "LineLabelsWantedAction", [] { return QvGlobals.LineLabelsWanted; },
       [](bool on) {
         QvGlobals.LineLabelsWanted = on;
         SaveLineLabelsWanted();
       }},
  };
  for (const TSwitch& sw : switches) {
    QAction* a = tools->addAction(QString::fromLatin1(sw.Caption));
    a->setObjectName(QString::fromLatin1(sw.Name));
    a->setCheckable(true);
    // Copied out because the array is local to this method, while the handlers live as long as the
    // menu items.
    const auto get = sw.Get;
    const auto set = sw.Set;
    connect(a, &QAction::triggered, this, [get, set] { set(!get()); });
    connect(tools, &QMenu::aboutToShow, a, [a, get] { a->setChecked(get()); });
  }
  // The QuoteCom feed's submenu, for that feed only: its status window and retry settings.
  QMenu* quoteCom = tools->addMenu(QStringLiteral("QuoteCom"));
  quoteCom->setObjectName(QStringLiteral("QuoteComMenu"));
  // Decided once, while the menu is built, unlike the ticks, which are read again at each opening.
  quoteCom->menuAction()->setVisible(StoredFeedKind() == FeedKind::QuoteCom);
  connect(quoteCom->addAction(QStringLiteral("Status...")), &QAction::triggered, this,
          [this] { OpenQuoteComStatusWindow(this); });
  connect(quoteCom->addAction(QStringLiteral("Settings...")), &QAction::triggered, this,
          [this] { ShowQuoteComSettings(this); });
  // The alert pop-up option, inverted and written at once.
  QAction* popUp = tools->addAction(QStringLiteral("Alert Popup"));
  popUp->setObjectName(QStringLiteral("AlertPopUpAction"));
  popUp->setCheckable(true);
  connect(popUp, &QAction::triggered, this, [this] {
    // The stored setting is inverted, not the tick. It counts as on when missing, so the first
    // click without a stored value writes false. An alert list that already exists is told as
    // well, since it would not learn of the change from the write here.
    const bool on = !ReadGlobalBool(QStringLiteral("Alerts"), QStringLiteral("popUp"), true);
    WriteGlobalBool(QStringLiteral("Alerts"), QStringLiteral("popUp"), on);
    if (TAlertList* list = AlertList())
      list->SetPopUp(on);
  });
  connect(tools, &QMenu::aboutToShow, popUp, [popUp] {
    popUp->setChecked(ReadGlobalBool(QStringLiteral("Alerts"), QStringLiteral("popUp"), true));
  });
  QAction* backup = tools->addAction(QStringLiteral("Backup"));
  backup->setObjectName(QStringLiteral("BackupAction"));
  connect(backup, &QAction::triggered, this, [this] { BackupCommand(this, ScreenManager()); });
}

void TTessalineMainForm::BuildHelpMenu(QMenuBar* bar)
{
  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  // The web pages come from the settings; without an address the item waits.
  for (const auto& [caption, key] : {std::pair{"Qv &Home Page", "HomePage"},
                                     std::pair{"Tutorials - Getting Started Videos...", "Tutorials"}}) {
    QAction* a = help->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(key));
    const QString k = QString::fromLatin1(key);
    // The address is read at the click and not kept from when the menu was built, so a setting
    // changed in between is used.
    connect(a, &QAction::triggered, this, [k] {
      LaunchBrowser(ReadIniString(QvIniName(), QStringLiteral("Help"), k, QString()));
    });
    connect(help, &QMenu::aboutToShow, a, [a, k] {
      a->setEnabled(!ReadIniString(QvIniName(), QStringLiteral("Help"), k, QString()).trimmed().isEmpty());
    });
    // Sets the state now as well, so that it is right before the menu has ever been opened. An
    // address of nothing but spaces counts as none.
    a->setEnabled(!ReadIniString(QvIniName(), QStringLiteral("Help"), k, QString()).trimmed().isEmpty());
  }
  QAction* topics = help->addAction(QStringLiteral("Help Topics"));
  topics->setObjectName(QStringLiteral("HelpTopics"));
  topics->setShortcut(QKeySequence(Qt::Key_F1));
  // With the action on the window too, F1 keeps working while the menu bar is hidden.
  addAction(topics);
  connect(topics, &QAction::triggered, this, [] { ShowHelpTopic(100); });
  auto* keys = help->addAction(QStringLiteral("Show &Keyboard Shortcuts..."));
  connect(keys, &QAction::triggered, this, [this] {
    TfrmKeyShortcuts form(this);
    form.exec();
  });
  auto* about = help->addAction(QStringLiteral("&About Qv..."));
  connect(about, &QAction::triggered, this, [this] {
    TAboutQv box(this);
    box.exec();
  });
}
