/*
 * Triggers items of the Setups menu on an open chart and checks which study, hits and status text
 * the chart box and main window are left with. Items that ask for options open a modal dialog
 * inside trigger(), so a timer armed beforehand presses OK or Cancel. The active chart box carries
 * the state from step to step: a confirmed item replaces its study, a cancelled one must leave it
 * alone, and the erase item clears it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include "analysis/studies/setupoptionforms.h"
#include "analysis/hits.h"
#include "analysis/study.h"
#include "chart/box/chartbox.h"
#include "shell/main/commandstates.h"
#include "shell/main/setupsmenu.h"
#include "shellfixture.h"

namespace {

class SetupsMenuTest : public ::testing::Test, public TShellFixture {
protected:
  // Finds an item by caption if one is given, ignoring the tag, and otherwise by tag. Returns null
  // if there is no menu or no match. Tag 0 alone would be ambiguous, since an action without data
  // also reads as 0, so such items are looked up by caption.
  QAction* Item(int tag, const QString& caption = QString())
  {
    QMenu* menu = Main().Command(cmd::Setups)->menu();
    if (!menu)
      return nullptr;
    for (QAction* a : menu->actions())
      if ((caption.isEmpty() && a->data().toInt() == tag) || (!caption.isEmpty() && a->text() == caption))
        return a;
    return nullptr;
  }
};

TEST_F(SetupsMenuTest, ItemsRunTheirStudyOnTheActiveChartAndEraseClearsIt)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = Main().ActiveChartBox();
  ASSERT_NE(box, nullptr);

  // Visible items and headings as the table has them.
  QMenu* menu = Main().Command(cmd::Setups)->menu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), qsizetype(SetupsItems().size()));
  // Actions and table entries are paired by position. The size check above has to stop the test
  // first, or the index could run past the menu.
  for (size_t i = 0; i < SetupsItems().size(); ++i) {
    const TSetupsItem& item = SetupsItems()[i];
    QAction* a = menu->actions()[qsizetype(i)];
    EXPECT_EQ(a->text(), QString::fromLatin1(item.Caption));
    EXPECT_EQ(a->isVisible(), item.Visible) << item.Caption;
  }
  EXPECT_FALSE(Item(0, "Trend Reversal Set-ups ")->isEnabled());

  // Tag 22 (Hammer) is a hidden item, still dispatched by its tag.
  QAction* hammer = Item(22);
  ASSERT_NE(hammer, nullptr);
  hammer->trigger();
  ASSERT_NE(box->Study(), nullptr);
  EXPECT_EQ(box->StudyName(), "Hammer");

  // WRR asks for its options first; OK runs it.
  QAction* wrr = Item(5);
  ASSERT_NE(wrr, nullptr);
  QString asked;
  // The trigger below returns only after the dialog has closed, so the timer has to be armed
  // first. If no options form comes up, the title stays empty and the check after it fails.
  QTimer::singleShot(0, [&asked] {
    if (auto* form = qobject_cast<TSetupOptionsForm*>(QApplication::activeModalWidget())) {
      asked = form->windowTitle();
      form->OkButton()->click();
    }
  });
  wrr->trigger();
  EXPECT_EQ(asked, "Wide Range Reversal Options");
  EXPECT_EQ(box->StudyName(), "WRR");

  Item(0, "Erase current item")->trigger();
  EXPECT_EQ(box->Study(), nullptr);
}

TEST_F(SetupsMenuTest, MyAlertsAsksForItsConditionAndCancelRunsNothing)
{
  ASSERT_TRUE(Screen().OpenChartNumber(daily, QChar('D')));
  Settle();
  TQvChartBox* box = Main().ActiveChartBox();
  ASSERT_NE(box, nullptr);
  QAction* alerts = Item(36);
  ASSERT_NE(alerts, nullptr);
  EXPECT_EQ(alerts->text(), "My Alerts...");

  bool asked = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* w = QApplication::activeModalWidget()) {
      asked = true;
      // The dialog is known here only as a QWidget, so its reject slot is invoked by name.
      QMetaObject::invokeMethod(w, "reject");
    }
  });
  alerts->trigger();
  EXPECT_TRUE(asked);
  // Both forms of "no result" are accepted: no hit list, or an empty one.
  EXPECT_TRUE(box->Hits() == nullptr || box->Hits()->Count() == 0);
}

// The options answered by a timer: OK or Cancel on the set-up's dialog.
void AnswerSetupOptions(bool ok, QString* title = nullptr)
{
  // Looks only once, so the form must already be the active modal widget when the timer fires. The
  // title pointer must stay valid until then.
  QTimer::singleShot(0, [ok, title] {
    if (auto* form = qobject_cast<TSetupOptionsForm*>(QApplication::activeModalWidget())) {
      if (title)
        *title = form->windowTitle();
      ok ? form->OkButton()->click() : form->reject();
    }
  });
}

TEST_F(SetupsMenuTest, CancelledOptionsKeepThePreviousStudyAndEraseClearsTheStatusToo)
{
  // A steady rise, then a pullback of three lower lows under no higher high:
  // a GP buy with the ADX trend still up.
  std::vector<TFixtureBar> bars;
  // 53 days: 50 for the rise and 3 for the pullback.
  const std::vector<TDateTime> days = Weekdays(EncodeDate(2024, 1, 2), 53);
  for (int i = 0; i < 50; ++i) {
    // Closes run from 10 to 59, so the last rising bar has a high of 59.5 and a low of 58.5.
    const float c = 10.0f + float(i);
    bars.push_back({days[size_t(i)], c - 0.3f, c + 0.5f, c - 0.5f, c, 100});
  }
  for (int i = 0; i < 3; ++i) {
    // The highs are 58.4, 58.3 and 58.2, all under 59.5; the lows are 58.3, 58.1 and 57.9, each
    // under the one before.
    const float h = 58.4f - 0.1f * float(i), l = 58.3f - 0.2f * float(i);
    bars.push_back({days[size_t(50 + i)], l + 0.5f, h, l, l + 0.5f, 100});
  }
  root.WriteFile("Pull.csv", PriceFileText(bars, false));
  const int32_t pullback = AddChart(QStringLiteral("Pullback"), QStringLiteral("Pull.csv"), QChar('D'));
  ASSERT_TRUE(Screen().OpenChartNumber(pullback, QChar('D')));
  Settle();
  TQvChartBox* box = Main().ActiveChartBox();
  ASSERT_NE(box, nullptr);
  QLabel* panel = Main().StatusPanel()->findChild<QLabel*>(QStringLiteral("panRefFileName"));
  ASSERT_NE(panel, nullptr);

  QString title;
  AnswerSetupOptions(true, &title);
  Item(13)->trigger();
  EXPECT_FALSE(title.isEmpty());
  ASSERT_NE(box->Study(), nullptr);
  ASSERT_NE(box->Hits(), nullptr);
  const int hits = box->Hits()->Count();
  EXPECT_GT(hits, 0);
  // The pointer is kept because the name could not tell this run from a second GP run.
  TStudy* gp = box->Study();
  EXPECT_EQ(box->StudyName(), "GP");
  EXPECT_EQ(panel->text(), "GP");
  EXPECT_TRUE(panel->styleSheet().contains("purple"));

  // Cancelling another set-up's options leaves GP as it ran, for each kind of dialog.
  for (int tag : {5, 14, 13}) {
    // Tag 13 is GP itself: cancelling its own dialog must not rerun or drop the study already
    // there.
    AnswerSetupOptions(false);
    Item(tag)->trigger();
    EXPECT_EQ(box->Study(), gp) << tag;
    EXPECT_EQ(box->StudyName(), "GP") << tag;
    ASSERT_NE(box->Hits(), nullptr) << tag;
    EXPECT_EQ(box->Hits()->Count(), hits) << tag;
  }
  // This dialog is rejected as a plain widget, since AnswerSetupOptions() answers only a
  // TSetupOptionsForm.
  QTimer::singleShot(0, [] {
    if (QWidget* w = QApplication::activeModalWidget())
      QMetaObject::invokeMethod(w, "reject");
  });
  Item(36)->trigger();  // the formula study's own dialog
  EXPECT_EQ(box->Study(), gp);
  EXPECT_EQ(box->StudyName(), "GP");

  Item(0, "Erase current item")->trigger();
  EXPECT_EQ(box->Study(), nullptr);
  EXPECT_EQ(box->Hits(), nullptr);
  EXPECT_TRUE(box->StudyName().isEmpty());
  // Only the study's name has to be gone; the label may show other text.
  EXPECT_NE(panel->text(), "GP");
}

}  // namespace
