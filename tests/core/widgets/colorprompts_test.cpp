// The "Color" prompt and the arrow pad.

#include "core/widgets/colorprompts.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "core/widgets/colorbutton.h"

namespace {

// Runs the pad's repeat timer on a fake clock from the press at 0 ms to endMs;
// answers the times at which the up method ran.
std::vector<int> HoldUp(TUpDownForm& pad, int endMs)
{
  std::vector<int> fired;
  int now = 0;
  // The function holds references to locals of this call, so OnUp has to be set anew before the
  // pad is used after the return. HoldUp does that on entry.
  pad.OnUp = [&] { fired.push_back(now); };
  // The press itself runs the up method once, which records the 0 at the head of the result.
  QTest::mousePress(pad.Button(TUpDownForm::Up), Qt::LeftButton);
  EXPECT_TRUE(pad.RepeatTimer()->isActive());
  EXPECT_EQ(pad.RepeatDirection(), TUpDownForm::Up);
  // The interval is read again on each round because the first firing shortens it from 500 to 90
  // ms.
  for (int due = now + pad.RepeatTimer()->interval(); due <= endMs;
       due = now + pad.RepeatTimer()->interval()) {
    now = due;
    // Calls the handler directly after moving the fake clock, so nothing waits for real time.
    pad.TimerFired();
  }
  QTest::mouseRelease(pad.Button(TUpDownForm::Up), Qt::LeftButton);
  return fired;
}

TEST(UpDownFormTest, HoldingUpRepeatsAfterHalfASecondThenEvery90Ms)
{
  TUpDownForm pad;
  pad.show();
  EXPECT_EQ(pad.size(), QSize(104, 52));
  // 500 is followed by steps of 90 up to 950; the next would be due at 1040, past the end at 1000.
  EXPECT_EQ(HoldUp(pad, 1000), (std::vector<int>{0, 500, 590, 680, 770, 860, 950}));
  EXPECT_FALSE(pad.RepeatTimer()->isActive());
  EXPECT_EQ(pad.RepeatDirection(), TUpDownForm::None);
  // Also shows that the long delay is back after a release: at 499 ms a repeat at 90 ms would
  // already have fired several times.
  EXPECT_EQ(HoldUp(pad, 499), (std::vector<int>{0})) << "a short press fires once";
}

TEST(UpDownFormTest, HorizontalPadAndKeysFireOnlySetMethods)
{
  TUpDownForm pad;
  pad.ShowVertical(false);
  pad.ShowHorizontal(true);
  // The pad must be shown first, since a child of a hidden window never counts as visible and the
  // check on Left would fail.
  pad.show();
  EXPECT_FALSE(pad.Button(TUpDownForm::Up)->isVisible());
  EXPECT_FALSE(pad.Button(TUpDownForm::Down)->isVisible());
  EXPECT_TRUE(pad.Button(TUpDownForm::Left)->isVisible());
  int left = 0, right = 0, up = 0;
  pad.OnLeft = [&] { ++left; };
  pad.OnRight = [&] { ++right; };
  QTest::keyClick(&pad, Qt::Key_Up);  // no up method: nothing happens
  QTest::keyClick(&pad, Qt::Key_Left);
  QTest::keyClick(&pad, Qt::Key_Right);
  QTest::keyClick(&pad, Qt::Key_Right);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 2);
  EXPECT_FALSE(pad.RepeatTimer()->isActive()) << "keys repeat through the keyboard";
  // The method may be set while the pad is open; the next key press finds it.
  pad.OnUp = [&] { ++up; };
  QTest::keyClick(&pad, Qt::Key_Up);
  EXPECT_EQ(up, 1);
  QTest::keyClick(&pad, Qt::Key_Escape);
  EXPECT_FALSE(pad.isVisible());
}

TEST(GetColorFormTest, StartsWithTheGivenColourAndAnswersThePicked)
{
  TGetColorForm form;
  EXPECT_EQ(form.windowTitle(), "Color");
  form.SetColor(clTeal);
  EXPECT_EQ(form.ColorButton()->Color(), clTeal);
  // Stands for the user's pick: GetColor answers what the button inside the form holds at that
  // moment.
  form.ColorButton()->SetColor(clMaroon);
  EXPECT_EQ(form.GetColor(), clMaroon);
}

}  // namespace
