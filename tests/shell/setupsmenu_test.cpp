#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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
      QMetaObject::invokeMethod(w, "reject");
    }
  });
  alerts->trigger();
  EXPECT_TRUE(asked);
  EXPECT_TRUE(box->Hits() == nullptr || box->Hits()->Count() == 0);
}

}  // namespace
