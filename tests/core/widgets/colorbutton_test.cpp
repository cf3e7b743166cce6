// The colour picker button and its drop-down box.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "core/widgets/colorbutton.h"

namespace {

// A palette colour selects its own cell, navy being cell 8. Any other colour gets an additional
// cell with index 20, which must also answer to a hit test.
TEST(ColorButtonTest, BoxSelectsThePaletteCellOrShowsTheOwnColour)
{
  TWin95ColorButton button;
  EXPECT_EQ(button.Color(), clWhite);
  EXPECT_EQ(button.ButtonCaption(), "&More...");
  button.SetColor(clNavy);
  auto* box = static_cast<TPopUpColorBox*>(button.OpenBox());
  EXPECT_EQ(box->objectName(), "PopUpColorBox");
  EXPECT_EQ(box->SelectedCell(), 8);
  EXPECT_FALSE(box->HasOwnCell());
  box->close();

  // The lowest byte is red: 0x0080FF means red 255, green 128, blue 0.
  const TColor orange = 0x0080FF;
  button.SetColor(orange);
  // The box is taken afresh from OpenBox, since its cells depend on the colour the button has when
  // it opens.
  box = static_cast<TPopUpColorBox*>(button.OpenBox());
  EXPECT_EQ(box->SelectedCell(), 20);
  EXPECT_TRUE(box->HasOwnCell());
  EXPECT_EQ(box->CellAt(TPopUpColorBox::CellRect(20).center()), 20);
  box->close();
}

TEST(ColorButtonTest, PressAndReleaseOnOneCellPicksIt)
{
  TWin95ColorButton button;
  QSignalSpy changed(&button, &TWin95ColorButton::ColorChanged);
  auto* box = static_cast<TPopUpColorBox*>(button.OpenBox());
  const QPoint red = TPopUpColorBox::CellRect(1).center();
  const QPoint lime = TPopUpColorBox::CellRect(2).center();
  // The press only marks a cell; the colour changes when the release falls on the same one. The
  // failed attempt leaves the box usable, so the second press works on it without opening it
  // again.
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, red);
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, lime);
  EXPECT_EQ(button.Color(), clWhite) << "pressed on one cell, released on another";
  QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, red);
  QTest::mouseRelease(box, Qt::LeftButton, Qt::NoModifier, red);
  EXPECT_EQ(button.Color(), clRed);
  EXPECT_EQ(changed.count(), 1);
  button.SetColor(clRed);
  EXPECT_EQ(changed.count(), 1) << "the same colour again raises nothing";
}

TEST(ColorButtonTest, MoreAsksForAnyColour)
{
  TWin95ColorButton button;
  // Replaces the colour dialog: the answer goes into the reference, and true means accepted.
  button.AskColor = [](TColor& c) {
    c = 0x123456;
    return true;
  };
  auto* box = static_cast<TPopUpColorBox*>(button.OpenBox());
  box->MoreButton()->click();
  EXPECT_EQ(button.Color(), 0x123456);
}

TEST(ColorButtonTest, BoxStaysOnTheScreen)
{
  const QRect screen(0, 0, 1000, 800);
  const QSize box(78, 128);
  // The normal place is left-aligned right under the button: y = 100 + 24 = 124. The screen is a
  // parameter, so the results do not depend on the display the test runs on.
  EXPECT_EQ(TPopUpColorBox::Placement(QRect(100, 100, 46, 24), box, screen), QPoint(100, 124));
  // At the bottom right corner: above the button and moved left.
  EXPECT_EQ(TPopUpColorBox::Placement(QRect(960, 770, 46, 24), box, screen), QPoint(1000 - 78, 770 - 128));
  EXPECT_EQ(TPopUpColorBox::Placement(QRect(-30, 100, 46, 24), box, screen), QPoint(0, 124));
}

}  // namespace
