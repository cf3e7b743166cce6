// The Indicators, Tools and Help menus as a user opens them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "chart/box/chartbox.h"
#include "core/files/helptopic.h"
#include "core/settings/qvinifile.h"
#include "feeds/alertlist.h"
#include "shell/main/commandstates.h"
#include "shellfixture.h"

namespace {

// Takes the URLs the program asks the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
public:
  QList<QUrl> urls;
public slots:
  // Has to be a slot that takes a QUrl, because QDesktopServices calls it by its name "Open"
  // through the meta-object.
  void Open(const QUrl& url) { urls << url; }
};

class AnalysisMenusTest : public ::testing::Test, public TShellFixture {
protected:
  QMenu* Menu(const QString& caption)
  {
    for (QAction* m : Main().menuBar()->actions())
      if (m->text() == caption)
        return m->menu();
    return nullptr;
  }
  // Searches depth first: an action's own text is compared before its submenu is entered, and the
  // first match in menu order wins. Captions must match exactly, ampersands included. A null menu
  // gives null, so the result of Menu can be passed straight in.
  static QAction* Item(QMenu* menu, const QString& caption)
  {
    if (menu)
      for (QAction* a : menu->actions()) {
        if (a->text() == caption)
          return a;
        if (QAction* sub = a->menu() ? Item(a->menu(), caption) : nullptr)
          return sub;
      }
    return nullptr;
  }
  // Call this before the action that opens the dialog. A modal dialog runs its own event loop
  // inside trigger(), and the zero timer fires in that loop, reads the title and rejects, which
  // lets trigger() return. If no dialog is up, the string stays empty. It must live until the
  // timer has fired.
  static void Answer(QString* title)
  {
    QTimer::singleShot(0, [title] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        *title = d->windowTitle();
        d->reject();
      }
    });
  }
};

TEST_F(AnalysisMenusTest, HelpTopicsOpensTheInstalledPageOrSaysThereIsNone)
{
  QMenu* help = Menu("&Help");
  ASSERT_NE(help, nullptr);
  QAction* topics = Item(help, "Help Topics");
  ASSERT_NE(topics, nullptr);
  EXPECT_EQ(topics->shortcut(), QKeySequence(Qt::Key_F1));

  topics->trigger();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].startsWith("No help is installed")) << messages[0].toStdString();

  TUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
  root.WriteFile("Help/100.html", "<html>topics</html>");
  messages.clear();
  topics->trigger();
  ShowHelpTopic(QStringLiteral("../100"));  // never outside the help folder
  // Taken off ahead of the assertions, since a failing ASSERT leaves the test at once and would
  // skip this call.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(catcher.urls.size(), 1);
  EXPECT_EQ(catcher.urls[0].toLocalFile(), HelpTopicPath("100"));
  // The list was cleared before the two calls: the installed page adds a URL and no message, while
  // "../100" adds a message and no URL.
  EXPECT_EQ(messages.size(), 1) << "the climbing context is refused";

  // The web items wait for an address in the settings.
  emit help->aboutToShow();
  EXPECT_FALSE(Item(help, "Qv &Home Page")->isEnabled());
  EXPECT_FALSE(Item(help, "Tutorials - Getting Started Videos...")->isEnabled());
  WriteIniString(QvIniName(), "Help", "HomePage", "https://example.invalid/");
  // The items get their enabled state when the menu is about to show, so the signal is sent again
  // after the setting is written.
  emit help->aboutToShow();
  EXPECT_TRUE(Item(help, "Qv &Home Page")->isEnabled());
}

TEST_F(AnalysisMenusTest, IndicatorItemsEndCrosshairAndOpenTheirDialogs)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TTessalineMainForm& main = Main();
  QMenu* indicators = Menu(cmd::IndicatorsMenu);
  ASSERT_NE(indicators, nullptr);
  emit indicators->aboutToShow();

  struct Case {
    const char* caption;
    bool pane;
  };
  const Case cases[] = {
      {"&Keltner Average True Range Bands...", false}, {"Moving Average Lines...", false},
      {"Vantic Moving &Average...", false},            {"Moving Average P&ct Bands...", false},
      {"Standard Deviation (&Bollinger) Bands...", false},
      {"AD&X...", true},                               {"&RSI...", true},
      {"Elder Force Index...", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    QAction* item = Item(indicators, c.caption);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled());
    // The item before this one ended crosshair mode, so it is switched on again for each case.
    // Otherwise the check after the trigger would pass without proving anything.
    if (!main.CrosshairOn())
      main.ToggleCrosshair();
    QString title;
    Answer(&title);
    item->trigger();
    EXPECT_FALSE(title.isEmpty()) << "a dialog opened";
    EXPECT_FALSE(main.CrosshairOn());
  }
  // Both "Show last values" switch and store their option.
  const QList<QAction*> values = [&] {
    // Item would return just the first of two equal captions, so both are gathered here. Their
    // order in the menu has to match the order of the options table below.
    QList<QAction*> l;
    for (QAction* a : indicators->actions())
      if (a->text() == "Show last values")
        l << a;
    return l;
  }();
  ASSERT_EQ(values.size(), 2);
  const struct {
    const char* key;
    bool* flag;
  } options[] = {{"ShowChartIndicatorValues", &QvGlobals.ShowChartIndicatorValues},
                 {"ShowIndicatorValues", &QvGlobals.ShowIndicatorValues}};
  for (int i = 0; i < 2; ++i) {
    const bool before = *options[i].flag;
    values[i]->trigger();
    EXPECT_EQ(*options[i].flag, !before);
    // The old value goes in as the fallback, so a key that was not written reads as unchanged and
    // fails the check.
    EXPECT_EQ(ReadGlobalBool("options", options[i].key, before), !before);
    emit indicators->aboutToShow();
    EXPECT_EQ(values[i]->isChecked(), !before);
    values[i]->trigger();
  }
  EXPECT_FALSE(log.ContainsLevel(llError));
}

TEST_F(AnalysisMenusTest, ChooseFontStoresTheSectionAndKeepsItOnCancel)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  QMenu* tools = Menu(cmd::ToolsMenu);
  QAction* chartFont = Item(tools, "Set Chart Font");
  ASSERT_NE(chartFont, nullptr);
  QFont chosen(QStringLiteral("DejaVu Sans"));
  chosen.setPointSize(13);
  chosen.setBold(true);
  // The lambda may hold chosen by reference because it runs inside trigger() below, while the font
  // is still in scope.
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
      d->setCurrentFont(chosen);
      d->accept();
    }
  });
  chartFont->trigger();
  EXPECT_EQ(ReadIniString(QvIniName(), "chart font", "fontSize", ""), "13");
  // The name is checked just for being there, since the font system may put another family in
  // place of the one asked for.
  EXPECT_FALSE(ReadIniString(QvIniName(), "chart font", "fontName", "").isEmpty());
  EXPECT_EQ(ReadIniString(QvIniName(), "chart font", "bold", ""), "1");
  EXPECT_EQ(ReadIniString(QvIniName(), "chart font", "italic", ""), "0");

  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget())) {
      QFont other(QStringLiteral("DejaVu Sans"));
      // A size other than 13, so that a cancelled dialog which stored its font anyway would show
      // in the last check.
      other.setPointSize(21);
      d->setCurrentFont(other);
      d->reject();
    }
  });
  chartFont->trigger();
  EXPECT_EQ(ReadIniString(QvIniName(), "chart font", "fontSize", ""), "13");
}

}  // namespace

#include "analysismenus_test.moc"

namespace {

TEST_F(AnalysisMenusTest, AlertPopupInvertsTheStoredOptionAndTheListFollows)
{
  QMenu* tools = Menu(cmd::ToolsMenu);
  QAction* popUp = Item(tools, "Alert Popup");
  ASSERT_NE(popUp, nullptr);
  ASSERT_TRUE(popUp->isEnabled());
  // The first trigger must turn the option off, so the test relies on it being on at the start,
  // and the second trigger puts it back on.
  for (const bool expected : {false, true}) {
    popUp->trigger();
    EXPECT_EQ(ReadGlobalBool("Alerts", "popUp", !expected), expected);
    if (TAlertList* list = Main().AlertList()) {
      EXPECT_EQ(list->PopUp(), expected);
    }
    // Sends the signal by name, which makes the menu bring its check mark up to date with the
    // stored option.
    QMetaObject::invokeMethod(tools, "aboutToShow");
    EXPECT_EQ(popUp->isChecked(), expected);
  }
}

}  // namespace
