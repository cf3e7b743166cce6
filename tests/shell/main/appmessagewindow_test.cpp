// The keyboard map on the real main window: every shortcut runs its command
// once, whether the map takes the key or leaves it to its action.

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/settings/qvinifile.h"
#include "shell/main/commandstates.h"
#include "tests/shell/shellfixture.h"

namespace {

class AppMessageWindowTest : public ::testing::Test, public TShellFixture {
protected:
  void SetUp() override
  {
    // The live-data panel, with its symbol box, shows only with a live feed.
    WriteGlobalInt("Livedata", "FeedKind", 2);
    Main();
    ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
    Settle();
    box = Main().ActiveChartBox();
    ASSERT_NE(box, nullptr);
    box->UseAtrSwings();
    box->State().ShowSwings();
    Screen().SetFlipping();
    Main().UpdateCommandStates();
    // The +50 button of a live chart window.
    for (auto* b : Main().findChildren<QAbstractButton*>())
      if (b->text() == QLatin1String("+50"))
        b->parentWidget()->show();
    Main().activateWindow();
    QVERIFY_WINDOW_ACTIVE();
  }
  void QVERIFY_WINDOW_ACTIVE() { ASSERT_TRUE(QTest::qWaitForWindowActive(&Main())); }
  void TearDown() override
  {
    for (TChartChildWindow* c : Screen().ChartWindows())
      c->SetModified(false);
  }

  // Replaces what every action and button carrying `seq` does by a counter.
  void Count(const QKeySequence& seq)
  {
    runs = 0;
    for (QAction* a : Main().findChildren<QAction*>())
      if (a->shortcuts().contains(seq)) {
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QObject::connect(a, &QAction::triggered, [this] { ++runs; });
        a->setEnabled(true);
      }
    for (QAbstractButton* b : Main().findChildren<QAbstractButton*>())
      if (b->shortcut() == seq) {
        QObject::disconnect(b, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(b, &QAbstractButton::clicked, [this] { ++runs; });
      }
  }
  int Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods)
  {
    target->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), target);
    Count(QKeySequence(mods | key));
    QTest::keyClick(target, key, mods);
    QTest::qWait(250);  // a button's shortcut clicks after its animation
    return runs;
  }
  QWidget* SymbolBox() const
  {
    auto* panel = main->findChild<QWidget*>(QStringLiteral("LiveDataPanelPanel"));
    auto* combo = panel ? panel->findChild<QComboBox*>() : nullptr;
    return combo;
  }

  TQvChartBox* box = nullptr;
  int runs = 0;
};

struct TShortcut {
  Qt::Key Key;
  Qt::KeyboardModifiers Mods;
};

const TShortcut kLanded[] = {
    {Qt::Key_1, Qt::ControlModifier}, {Qt::Key_2, Qt::ControlModifier},
    {Qt::Key_3, Qt::ControlModifier}, {Qt::Key_4, Qt::ControlModifier},
    {Qt::Key_N, Qt::ControlModifier}, {Qt::Key_O, Qt::ControlModifier},
    {Qt::Key_W, Qt::ControlModifier}, {Qt::Key_H, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_PageUp, Qt::NoModifier},
    {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_F8, Qt::NoModifier},
    {Qt::Key_5, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_F1, Qt::NoModifier}, {Qt::Key_S, Qt::ControlModifier},
    {Qt::Key_I, Qt::ControlModifier}, {Qt::Key_F4, Qt::NoModifier},
    {Qt::Key_F5, Qt::NoModifier}, {Qt::Key_F9, Qt::NoModifier},
};

TEST_F(AppMessageWindowTest, EveryShortcutRunsOnceFromTheChartBox)
{
  for (const TShortcut& s : kLanded)
    EXPECT_EQ(Press(box, s.Key, s.Mods), 1) << QKeySequence(s.Mods | s.Key).toString().toStdString();
}

TEST_F(AppMessageWindowTest, EveryShortcutRunsOnceFromTheSymbolBox)
{
  QWidget* symbol = SymbolBox();
  ASSERT_NE(symbol, nullptr);
  for (const TShortcut& s : kLanded) {
    // The +50 button answers only inside its chart window; the edit box
    // keeps its own paste and undo keys.
    if (s.Key == Qt::Key_5 || s.Key == Qt::Key_V || s.Key == Qt::Key_Z)
      continue;
    EXPECT_EQ(Press(symbol, s.Key, s.Mods), 1) << QKeySequence(s.Mods | s.Key).toString().toStdString();
  }
}

// A palette open or a drawing tool current: PgUp and PgDn are eaten and flip
// nothing; the map's letters stay out of the symbol box.
TEST_F(AppMessageWindowTest, FlipKeysQuietWithAPaletteOpen)
{
  Main().BeginToolWindow();
  for (Qt::Key k : {Qt::Key_PageUp, Qt::Key_PageDown}) {
    box->setFocus();
    QApplication::processEvents();
    int flips = 0;
    for (QAction* a : Main().findChildren<QAction*>())
      if (a->shortcuts().contains(QKeySequence(k))) {
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        QObject::connect(a, &QAction::triggered, [&flips] { ++flips; });
      }
    QTest::keyClick(box, k);
    EXPECT_EQ(flips, 0) << int(k);
  }
  Main().EndToolWindow();
}

TEST_F(AppMessageWindowTest, LettersReachTheSymbolBoxAndNotTheChart)
{
  QWidget* symbol = SymbolBox();
  ASSERT_NE(symbol, nullptr);
  const bool grid = box->Grid();
  symbol->setFocus();
  QApplication::processEvents();
  QLineEdit* edit = static_cast<QComboBox*>(symbol)->lineEdit();
  edit->clear();
  QTest::keyClicks(symbol, QStringLiteral("G"));
  EXPECT_EQ(edit->text(), QStringLiteral("G"));
  EXPECT_EQ(box->Grid(), grid);
  box->setFocus();
  QApplication::processEvents();
  QTest::keyClick(box, Qt::Key_G);
  EXPECT_NE(box->Grid(), grid);
}

// The chart keys act on the focused chart box's visible range.
TEST_F(AppMessageWindowTest, RangeKeysChangeTheVisibleBars)
{
  box->setFocus();
  QApplication::processEvents();
  TChartView* view = box->View();
  view->SetRange(200, 260);
  struct TStep {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int32_t First;
    int32_t Last;
  };
  const TStep steps[] = {
      {Qt::Key_X, Qt::NoModifier, 140, 260},   // twice as many
      {Qt::Key_Left, Qt::NoModifier, 141, 261},
      {Qt::Key_Right, Qt::NoModifier, 140, 260},
  };
  for (const TStep& s : steps) {
    QTest::keyClick(box, s.Key, s.Mods);
    EXPECT_EQ(view->FirstVisibleBar(), s.First) << int(s.Key);
    EXPECT_EQ(view->LastVisibleBar(), s.Last) << int(s.Key);
  }
  const int32_t before = view->VisibleBarCount();
  QTest::keyClick(box, Qt::Key_X, Qt::ShiftModifier);
  EXPECT_LT(view->VisibleBarCount(), before);
  const std::pair<int32_t, int32_t> zoomed{view->FirstVisibleBar(), view->LastVisibleBar()};
  QTest::keyClick(box, Qt::Key_Z);  // the next visible range of the cycle
  EXPECT_NE((std::pair<int32_t, int32_t>{view->FirstVisibleBar(), view->LastVisibleBar()}), zoomed);
}

}  // namespace
