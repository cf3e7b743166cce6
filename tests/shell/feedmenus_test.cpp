// The Tools menu's "eSignal" submenu on a small installation: shown only for
// the eSignal feed, each item opening its dialog.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/settings/qvinifile.h"
#include "feeds/esignal/esignal.h"
#include "shell/main/commandstates.h"
#include "shell/main/feedmenus.h"
#include "tests/shell/shellfixture.h"

namespace {

QMenu* ESignalMenu(TTessalineMainForm& main)
{
  QMenu* tools = main.Command(cmd::ToolsMenu)->menu();
  return tools ? tools->findChild<QMenu*>("ESignalMenu") : nullptr;
}

QAction* Item(QMenu* menu, const QString& name)
{
  for (QAction* a : menu->actions())
    if (a->objectName() == name)
      return a;
  return nullptr;
}

// Triggers the item and answers the modal dialog it opens with its title and
// whether it shows the text; the dialog is then closed.
struct TOpened {
  QString title;
  bool showsText = false;
};
TOpened TriggerAndClose(QAction* item, const QString& text)
{
  TOpened opened;
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [&opened, poll, text] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      opened.title = d->windowTitle();
      for (const QLabel* l : d->findChildren<QLabel*>())
        opened.showsText = opened.showsText || (!text.isEmpty() && l->text() == text && l->isVisibleTo(d));
      d->reject();
    }
  });
  poll->start();
  item->trigger();
  return opened;
}

}  // namespace

TEST(FeedMenus, TheESignalSubmenuIsShownOnlyForTheESignalFeed)
{
  struct Case {
    int feedKind;
    bool shown;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, false}}) {
    TShellFixture f;
    WriteGlobalInt("Livedata", "FeedKind", c.feedKind);
    QMenu* menu = ESignalMenu(f.Main());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuAction()->isVisible(), c.shown) << c.feedKind;
    EXPECT_EQ(menu->menuAction()->text(), "eSignal");
  }
}

TEST(FeedMenus, EachESignalItemOpensItsDialog)
{
  TShellFixture f;
  WriteGlobalInt("Livedata", "FeedKind", 2);
  f.answer = mrNo;   // "Connect to eSignal?" at the start
  TTessalineMainForm& main = f.Main();
  TShellFixture::Settle();
  ASSERT_EQ(ESignal(), nullptr);
  EXPECT_TRUE(f.messages.contains("Connect to eSignal?"));
  QMenu* menu = ESignalMenu(main);
  ASSERT_NE(menu, nullptr);
  emit menu->aboutToShow();
  EXPECT_EQ(Item(menu, "ConnectESignal")->text(), "eSignal Not connected");
  // Symbol Details needs the symbol manager of a connected feed (the walk on
  // the simulated feed opens it).
  EXPECT_FALSE(Item(menu, "SymbolDetails")->isEnabled());

  struct Case {
    const char* item;
    const char* title;
    const char* text;   // a label the dialog shows
  };
  const Case cases[] = {
      {"ESignalSettings", "eSignal", ""},
      {"SymbolDefaults", "Symbol Settings", "Enter list of symbols for these settings"},
      {"Exchanges", "Exchanges", ""},
      {"DaylightSavingsCrossovers", "Daylight Savings Crossovers", ""},
  };
  for (const Case& c : cases) {
    QAction* item = Item(menu, c.item);
    ASSERT_NE(item, nullptr) << c.item;
    const TOpened opened = TriggerAndClose(item, c.text);
    EXPECT_EQ(opened.title, c.title) << c.item;
    if (*c.text) {
      EXPECT_TRUE(opened.showsText) << c.item;
    }
  }
  // Symbol Defaults asks for nothing and connects nothing.
  EXPECT_EQ(ESignal(), nullptr);
}
