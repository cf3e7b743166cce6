/*
 * Checks the conversion of TColor integers, which hold red in the low byte and blue in the third,
 * to QColor and back, then the numbering of pen styles. The colour table is run in both
 * directions, so a red and blue swap made both ways still fails against the expected parts. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "core/text/colors.h"

TEST(Colors, NamedColoursConvert)
{
  struct Case { TColor color; int r, g, b; };
  const Case cases[] = {
      {clBlack, 0, 0, 0},         {clMaroon, 128, 0, 0},    {clGreen, 0, 128, 0},
      {clOlive, 128, 128, 0},     {clNavy, 0, 0, 128},      {clPurple, 128, 0, 128},
      {clTeal, 0, 128, 128},      {clGray, 128, 128, 128},  {clSilver, 192, 192, 192},
      {clRed, 255, 0, 0},         {clLime, 0, 255, 0},      {clYellow, 255, 255, 0},
      {clBlue, 0, 0, 255},        {clFuchsia, 255, 0, 255}, {clAqua, 0, 255, 255},
      {clWhite, 255, 255, 255},   {0x123456, 0x56, 0x34, 0x12},
  };
  for (const auto& c : cases) {
    const QColor q = ColorToQColor(c.color);
    EXPECT_EQ(q, QColor(c.r, c.g, c.b)) << std::hex << c.color;
    EXPECT_EQ(q.alpha(), 255);
    EXPECT_EQ(QColorToColor(q), c.color) << std::hex << c.color;
  }
  // Values as settings files hold them.
  EXPECT_EQ(clRed, 255);
  EXPECT_EQ(clGreen, 32768);
  EXPECT_EQ(clBlue, 16711680);
}

TEST(Colors, HighByteAndAlphaDropped)
{
  // From the high end the low three bytes are blue, green and red: FF, 80, 00 here.
  EXPECT_EQ(ColorToQColor(TColor(0x02FF8000)), QColor(0x00, 0x80, 0xFF));
  EXPECT_EQ(ColorToQColor(TColor(0x80000005)), QColor(5, 0, 0));
  EXPECT_EQ(QColorToColor(QColor(10, 20, 30, 40)), TColor(0x1E140A));
  EXPECT_EQ(QColorToColor(QColor::fromHsv(0, 255, 255)), clRed);
}

TEST(Colors, PenStyles)
{
  const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                 Qt::DashDotDotLine, Qt::NoPen};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(PenStyleToQt(i), styles[i]) << i;
  // Numbers outside 0 to 5 fall back to a solid line.
  EXPECT_EQ(PenStyleToQt(-1), Qt::SolidLine);
  EXPECT_EQ(PenStyleToQt(6), Qt::SolidLine);
}
