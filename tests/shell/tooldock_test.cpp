// The drawing-tool buttons of the left dock and the top bar's Fibonacci set
// buttons, pressed as a user presses them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "chart/box/chartbox.h"
#include "core/widgets/tooldockbutton.h"
#include "drawing/linetool.h"
#include "drawing/tools/price/pricetools.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/tooldialogregistry.h"
#include "shell/main/tooldock.h"
#include "shellfixture.h"

namespace {

// Finds dock buttons and actions by their object names and queues answers for the modal dialogs
// that presses open. The current line tool is global to the program, so the tests check it
// together with the arrow button's state.
class ToolDockTest : public ::testing::Test, public TShellFixture {
protected:
  // Gives null when the chart does not open, so callers assert the result before using it. The
  // command states are refreshed because the dock is used right afterwards.
  TQvChartBox* Open()
  {
    if (!Screen().OpenChartNumber(daily, QChar('D')))
      return nullptr;
    Settle();
    Main().UpdateCommandStates();
    return Main().ActiveChartBox();
  }
  QToolButton* Button(const char* name) { return Main().findChild<QToolButton*>(QString::fromLatin1(name)); }
  // Looks in the left dock alone, while Button searches the whole main window and so also finds
  // the Fibonacci set buttons of the top bar.
  QAction* RowAction(const char* name)
  {
    return Main().DocLeft()->findChild<QAction*>(QString::fromLatin1(name));
  }
  // The arrow is down when no drawing tool is active.
  bool ArrowDown() { return RowAction("xcmdArrow")->isChecked(); }
  // Answers the next modal dialog by its reject or accept.
  static void Answer(bool ok, QString* title = nullptr)
  {
    // Has to be called before the press, since the press does not return until the dialog closes.
    // Where title is given it must live until the timer fires; if no dialog is up it stays
    // unchanged, so a test comparing it notices.
    QTimer::singleShot(0, [ok, title] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        if (title)
          *title = d->windowTitle();
        ok ? d->accept() : d->reject();
      }
    });
  }
};

TEST_F(ToolDockTest, RowsAreTheDocksButtonsInOrderWithTheirHints)
{
  TTessalineMainForm& main = Main();
  QStringList names;
  // Actions without a widget are passed over; the other names must match the table in number and
  // in order.
  for (QAction* a : main.DocLeft()->actions())
    if (QWidget* w = main.DocLeft()->widgetForAction(a))
      names << w->objectName();
  QStringList rows;
  for (const TToolDockRow& r : ToolDockRows())
    rows << QString::fromLatin1(r.Name);
  EXPECT_EQ(names, rows);
  for (const TToolDockRow& r : ToolDockRows()) {
    QToolButton* b = Button(r.Name);
    ASSERT_NE(b, nullptr) << r.Name;
    // These three commands are exempt from the check for the dock's own button class; every other
    // row must pass it.
    if (r.Command != TDockCommand::FibPrice && r.Command != TDockCommand::PivotLabels &&
        r.Command != TDockCommand::AddText) {
      EXPECT_NE(qobject_cast<TToolDockButton*>(b), nullptr) << r.Name;
    }
    // A row that names a set section must have it on its button from the start, because the set
    // dialogs and the partner buttons work through that property.
    if (r.SetSection) {
      EXPECT_FALSE(b->property("SetSection").toString().isEmpty()) << r.Name;
    }
  }
  // These have their place in the dock's order but are not shown.
  for (const char* hidden : {"EraserFlyoutButton", "SpeedButton1", "SpeedButton2"})
    EXPECT_FALSE(RowAction(hidden)->isVisible()) << hidden;
  EXPECT_EQ(Button("xcmdTrendLine")->toolTip(), "Trend line*");
  EXPECT_EQ(Button("xcmdCrossHair")->toolTip(), "Cross hairs");
}

TEST_F(ToolDockTest, RightPressRunsTheRegisteredDialogFirst)
{
  TQvChartBox* box = Open();
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();

  // Cancel: no tool, the default mouse mode, and no tool bar menu.
  QToolButton* trend = Button("xcmdTrendLine");
  QString title;
  Answer(false, &title);
  QTest::mousePress(trend, Qt::RightButton, Qt::NoModifier, trend->rect().center());
  EXPECT_EQ(title, "Type of Trend Line");
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_TRUE(ArrowDown());
  // The context menu event that goes with a right press is sent by hand. The button has to swallow
  // it, or the tool bar's own menu would pop up after the dialog.
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, trend->rect().center(),
                              trend->mapToGlobal(trend->rect().center()));
  QApplication::sendEvent(trend, &menuEvent);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  // OK starts the row's tool, and its button shows it.
  Answer(true);
  // The same press as before, now answered with OK: the tool starts, its button goes down and the
  // arrow comes up.
  QTest::mousePress(trend, Qt::RightButton, Qt::NoModifier, trend->rect().center());
  EXPECT_NE(CurrentLineTool(), nullptr);
  EXPECT_TRUE(RowAction("xcmdTrendLine")->isChecked());
  EXPECT_FALSE(ArrowDown());
  main.xcmdArrowClick();
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_TRUE(ArrowDown());

  // A key with no dialog: nothing at all, not even a cancel.
  RegisterToolButtonDialog(QStringLiteral("TCycleAccordionForm"), nullptr);
  // A tool is started first so that an unwanted cancel would show: after the press on the button
  // without a dialog it must still be there.
  main.DocLeft()->findChild<QAction*>(QStringLiteral("xcmdTrendLine"))->trigger();
  ASSERT_NE(CurrentLineTool(), nullptr);
  QToolButton* accordion = Button("CycleAccordionToolButton");
  QTest::mousePress(accordion, Qt::RightButton, Qt::NoModifier, accordion->rect().center());
  EXPECT_NE(CurrentLineTool(), nullptr);

  // A dialog registered for the key is the one that runs; Cancel ends the tool.
  int asked = 0;
  // The function counts its calls in a local variable, so it is unregistered before the test ends.
  // Returning Cancel has to end the trend line tool still active from the step before.
  RegisterToolButtonDialog(QStringLiteral("TCycleAccordionForm"), [&asked](const TToolDialogCall& call) {
    ++asked;
    EXPECT_NE(call.Box, nullptr);
    return TToolDialogResult::Cancel;
  });
  QTest::mousePress(accordion, Qt::RightButton, Qt::NoModifier, accordion->rect().center());
  RegisterToolButtonDialog(QStringLiteral("TCycleAccordionForm"), nullptr);
  RegisterLandedToolDialogs();  // the real dialog again
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_TRUE(ArrowDown());

  // "Date counts": a click asks for the file too; Cancel starts nothing.
  Answer(false, &title);
  // The title still holds the trend line dialog's text, so the comparison fails unless a new
  // dialog came up.
  QTest::mouseClick(Button("cmdDateFileCounts"), Qt::LeftButton);
  EXPECT_EQ(title, "Date Counts");
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_TRUE(ArrowDown());
}

TEST_F(ToolDockTest, PriceLineFlyoutChangesItsGlyphAndStartsTheChosenKind)
{
  TQvChartBox* box = Open();
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();
  QToolButton* flyout = Button("PriceLineFlyoutButton");
  ASSERT_NE(flyout, nullptr);
  // The button starts with kind 4. Choosing the close line changes it to 3, and the picture and
  // the tool started must change with it.
  EXPECT_EQ(main.PriceLineKind(), 4);

  QTest::mousePress(flyout, Qt::RightButton, Qt::NoModifier, flyout->rect().center());
  QMenu* menu = main.PriceLinesPopUpMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(CurrentLineTool(), nullptr) << "a right press only opens the menu";
  // The picture is copied before the choice, as the icon is replaced by it.
  const QImage before = flyout->icon().pixmap(22, 22).toImage();
  ASSERT_FALSE(before.isNull());
  QAction* close = menu->findChild<QAction*>(QStringLiteral("CloseLineItem"));
  ASSERT_NE(close, nullptr);
  close->trigger();
  // Triggering an item from code does not close the menu, so it is hidden before the button is
  // pressed again.
  menu->hide();
  EXPECT_EQ(main.PriceLineKind(), 3);
  EXPECT_NE(flyout->icon().pixmap(22, 22).toImage(), before);
  EXPECT_NE(dynamic_cast<TCloseLineTool*>(CurrentLineTool()), nullptr);

  // The tool is cancelled so that the left press has to start one itself. It starts a close line
  // without the menu, which shows that the chosen kind is remembered.
  main.CancelTool();
  ASSERT_EQ(CurrentLineTool(), nullptr);
  QTest::mousePress(flyout, Qt::LeftButton, Qt::NoModifier, flyout->rect().center());
  EXPECT_NE(dynamic_cast<TCloseLineTool*>(CurrentLineTool()), nullptr);
  // The tool starts on the press already; the release that completes the click must not end it.
  QTest::mouseRelease(flyout, Qt::LeftButton, Qt::NoModifier, flyout->rect().center());
  EXPECT_NE(dynamic_cast<TCloseLineTool*>(CurrentLineTool()), nullptr) << "the click keeps the tool";
}

TEST_F(ToolDockTest, FibonacciSetButtonsFollowTheAutoBoxAndTheirPartners)
{
  TQvChartBox* box = Open();
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();
  // Reads the property anew on each call, so the same helper serves before and after a press.
  auto section = [this](const char* name) { return Button(name)->property("SetSection").toString(); };
  struct Case {
    bool autoOn;
    const char* ret;
    const char* app;
  };
  // Auto on comes first and off last. The checks below depend on that order, since they expect the
  // sets without the Auto prefix.
  for (const Case& c : {Case{true, "AutoFibPriceRETRatios", "AutoFibPriceAPPRatios"},
                        Case{false, "FibPriceRETRatios", "FibPriceAPPRatios"}}) {
    main.AutoFibCheckBox()->setChecked(c.autoOn);
    for (const char* b : {"cmdRETup", "cmdRETdn"})
      EXPECT_EQ(section(b), c.ret) << b << c.autoOn;
    for (const char* b : {"cmdAPPup", "cmdAPPdn"})
      EXPECT_EQ(section(b), c.app) << b << c.autoOn;
  }
  // A right press on the expansion button: its dialog, both keep their sets.
  QString title;
  Answer(false, &title);
  // The pressed button is the upper one of the pair, yet the section is checked on both, because a
  // press also writes to the partner.
  QTest::mousePress(Button("cmdEXPup"), Qt::RightButton);
  EXPECT_EQ(title, "Price Expansion Ratios - EXP");
  EXPECT_EQ(section("cmdEXPup"), "FibPriceExpRatios");
  EXPECT_EQ(section("cmdEXPdn"), "FibPriceExpRatios");

  // A pressed button hands its sets to its partner.
  Button("cmdRETdn")->setProperty("SetSection", QStringLiteral("MyRet"));
  Answer(false);
  // The section passes from cmdRETdn to cmdRETup even though the dialog is cancelled. The
  // hand-over stays within the pair: cmdAPPup keeps its own section.
  QTest::mousePress(Button("cmdRETdn"), Qt::RightButton);
  EXPECT_EQ(section("cmdRETup"), "MyRet");
  EXPECT_EQ(section("cmdAPPup"), "FibPriceAPPRatios");
}

TEST_F(ToolDockTest, EraseAllAsksAndEndsInTheDefaultMouseMode)
{
  TQvChartBox* box = Open();
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();
  RowAction("xcmdTrendLine")->trigger();
  ASSERT_NE(CurrentLineTool(), nullptr);
  // The tool is started once, before the loop, so the No pass is the one that proves it is ended:
  // even a refused erase returns to the default mouse mode. The Yes pass starts with no tool and
  // must end in the same state.
  for (int a : {mrNo, mrYes}) {
    answer = a;
    // Cleared in each pass, so exactly one question is expected per call.
    messages.clear();
    main.EraseAll();
    EXPECT_EQ(messages, QStringList{"Do you want to erase ALL lines, labels and text now?"});
    EXPECT_EQ(CurrentLineTool(), nullptr);
    EXPECT_TRUE(ArrowDown());
    EXPECT_EQ(box->State().MouseMode(), mmDefault);
  }
}

TEST_F(ToolDockTest, EditTextFillsTheAddTextPaletteAndShowsIt)
{
  TQvChartBox* box = Open();
  ASSERT_NE(box, nullptr);
  TTessalineMainForm& main = Main();
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(14);
  main.EditText(QStringLiteral("Wave 3"), font);
  // Lets the palette's pending show and layout events run before its visibility is checked.
  Settle();
  TfrmAddText* palette = main.AddTextPalette();
  ASSERT_NE(palette, nullptr);
  EXPECT_TRUE(palette->isVisible());
  EXPECT_EQ(palette->Memo()->toPlainText(), "Wave 3");
  // QFont keeps the family that was asked for, so this holds on a machine without that font too.
  EXPECT_EQ(palette->TextFont().family(), font.family());
}

}  // namespace
