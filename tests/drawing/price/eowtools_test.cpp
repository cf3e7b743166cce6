/*
 * Checks the end-of-wave price tools, which project levels from swing pivots using ratios read
 * from an ini file. A test writes the ini file, makes a tool for one wave and clicks twice; the
 * first click picks the pivot and the second finishes. The levels then land in a new set on the
 * chart, or as rows in a list when CppMode is on. Refused pivots, tick rounding, removal of passed
 * levels and the drawn pixels are checked as well.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "drawing/cpp/cpplist.h"
#include "drawing/price/pricefixture.h"
#include "drawing/tools/price/eowtools.h"

namespace {

// Every wave section with one App ratio (1.0) or one Ret ratio (0.5) selected.
const char kWaveSections[] =
  "[FibWave2RetW1]\nR2=1,0.500\n[FibWave3AppW1]\nR5=1,1.000\n[FibWave3RetW2]\nR2=1,0.500\n"
  "[FibWave4AppW2]\nR5=1,1.000\n[FibWave4RetW3]\nR2=1,0.500\n[FibWave4RetW1_3]\nR2=1,0.500\n"
  "[FibWave5AppW1]\nR5=1,1.000\n[FibWave5AppW1_3]\nR5=1,1.000\n[FibWave5RetW4]\nR2=1,0.500\n"
  "[FibWave3_5RetW2]\nR2=1,0.500\n[FibWaveCAppWA]\nR5=1,1.000\n[FibWaveCRetWB]\nR2=1,0.500\n"
  "[FibWaveGartleyAppWA]\nR5=1,1.000\n[FibWaveGartleyRetWB]\nR2=1,0.500\n"
  "[FibWaveGartleyRet]\nR2=1,0.500\n";

class EowToolTest : public PriceToolTest {
protected:
  // Maps the wave number used in the test tables to a tool, with 6 for C and the default for
  // Gartley. The tools share one options type and come back through the wave 2 base, so one loop
  // can drive them all.
  std::unique_ptr<TFibWave2Tool> Make(int wave, const TFibWave2Tool::TOptions& o)
  {
    switch (wave) {
    case 2: return std::make_unique<TFibWave2Tool>(view, o);
    case 3: return std::make_unique<TFibWave3Tool>(view, o);
    case 4: return std::make_unique<TFibWave4Tool>(view, o);
    case 5: return std::make_unique<TFibWave5Tool>(view, o);
    case 6: return std::make_unique<TFibWaveCTool>(view, o);
    default: return std::make_unique<TFibWaveGartleyTool>(view, o);
    }
  }
};

struct TWaveCase {
  const char* name;
  int wave;  // 6 = C, 7 = Gartley
  int bar;   // the clicked pivot's bar
  // The prices and the colors below run in parallel, in the order in which the levels stand in the
  // set.
  std::vector<float> levels;
  std::vector<TColor> colors;
};

TEST_F(EowToolTest, EachSectionProjectsFromItsPivots)
{
  root_.WriteFile("VuZezo.Ini", kWaveSections);
  const TColor ret = 0xFF0000, app = 0x8000;
  // W3 shows the arithmetic: pivot 2 is a high of 130.5 and pivot 3 a low of 104.5. The App level
  // adds wave 1's length of 31 to the low, giving 135.5; the Ret level adds half of the 26 points
  // of wave 2, giving 117.5.
  const TWaveCase cases[] = {
    {"W2", 2, 4, {115.0f}, {ret}},
    {"W3", 3, 9, {135.5f, 117.5f}, {app, ret}},
    {"W4", 4, 11, {99.5f, 115.0f, 112.5f}, {app, ret, ret}},
    {"W5", 5, 16, {125.5f, 120.5f, 110.0f, 117.5f}, {app, app, ret, ret}},
    {"WC", 6, 9, {135.5f, 117.5f}, {app, ret}},
    {"WG", 7, 16, {115.5f, 110.0f, 117.5f}, {app, ret, ret}},
  };
  for (const TWaveCase& c : cases) {
    TFibWave2Tool::TOptions o;
    o.RetColor = ret;
    o.AppColor = app;
    auto tool = Make(c.wave, o);
    ASSERT_EQ(Click(*tool, c.bar, 110), tsSecondPoint) << c.name;
    // The second click only finishes the tool; it lands on bar 3 in every case, whichever pivot
    // was chosen.
    ASSERT_EQ(Click(*tool, 3, 110), tsFinished) << c.name;
    TLineSet* set = LastSet();
    ASSERT_NE(set, nullptr) << c.name;
    EXPECT_EQ(LevelPrices(*set), c.levels) << c.name;
    for (int i = 0; i < set->Count() && i < int(c.colors.size()); ++i) {
      EXPECT_EQ(set->Item(i)->Color(), c.colors[size_t(i)]) << c.name << " level " << i;
      EXPECT_EQ(static_cast<TPrice*>(set->Item(i))->EndOfWave(), c.wave) << c.name;
      // App levels carry label type 17 and Ret levels type 21, so the expected color also tells
      // which label to expect.
      EXPECT_EQ(set->Item(i)->LabelType(), c.colors[size_t(i)] == app ? 17 : 21) << c.name;
    }
  }
  // The W5 wave 3-5 level starts at pivot 3 (bar 9), the others at the clicked pivot.
  TLineSet* w5 = dynamic_cast<TLineSet*>(box_->MainLineSet()->Item(3));
  ASSERT_NE(w5, nullptr);
  EXPECT_EQ(view->DateToBar(w5->Item(0)->Date1()), 16);
  EXPECT_EQ(view->DateToBar(w5->Item(3)->Date1()), 9);
}

TEST(EowTick, RoundsToTheTickWithHalvesToEven)
{
  // With a tick of 0.25, 101.125 is 404.5 ticks and goes to the even 404, or 101.00, while 101.375
  // is 405.5 ticks and goes to 406, or 101.50. The last case uses tick 0, which leaves the price
  // unrounded.
  const struct { double value; float expected; } cases[] = {
    {101.13, 101.25f}, {101.10, 101.00f}, {101.125, 101.00f}, {101.375, 101.5f}, {101.2, 101.2f}};
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(TFibWave2Tool::RoundToTick(c.value, c.expected == 101.2f ? 0.0f : 0.25f), c.expected)
      << c.value;
}

TEST_F(EowToolTest, RefusesPivotsBelowTheMinimumAndChartsWithoutSwings)
{
  root_.WriteFile("VuZezo.Ini", kWaveSections);
  {
    auto tool = Make(2, {});
    EXPECT_EQ(Click(*tool, 1, 100), tsFirstPoint);
    EXPECT_EQ(shown, QStringList{"Chosen pivot is too close \n\rto the beginning of Swing File."});
    // The refusal left the tool waiting for its first point, so the same tool can still take a
    // valid pivot.
    EXPECT_EQ(Click(*tool, 4, 130), tsSecondPoint) << "pivot 2 draws";
  }
  shown.clear();
  {
    auto tool = Make(7, {});
    EXPECT_EQ(Click(*tool, 11, 125), tsFirstPoint) << "the Gartley tool needs pivot 5";
  }
  shown.clear();
  // Without primary swings the tool has no pivots at all, so even a bar that worked before is
  // refused, with a different message.
  manager->primary.reset();
  auto tool = Make(3, {});
  EXPECT_EQ(Click(*tool, 9, 105), tsFirstPoint);
  EXPECT_EQ(shown,
            QStringList{"A swing file must be loaded to use\n\rEnd Of Wave price projections."});
}

TEST_F(EowToolTest, ClosesAndPassedLevels)
{
  root_.WriteFile("VuZezo.Ini", kWaveSections);
  TFibWave2Tool::TOptions o;
  o.UseCloses = true;
  {
    auto tool = Make(3, o);
    Click(*tool, 9, 105);
    Click(*tool, 9, 105);
    // Taken from closes, the App level is 135.0 instead of 135.5. The Ret level is 117.5 either
    // way, so only the first number shows the difference.
    EXPECT_EQ(LevelPrices(*LastSet()), (std::vector<float>{135.0f, 117.5f}));
  }
  // Resets the options, so that UseCloses does not affect the removal checks.
  o = {};
  o.RemovePassed = true;
  {
    // A low pivot: 117.5 lies below the last low (119.5) and goes.
    auto tool = Make(3, o);
    Click(*tool, 9, 105);
    Click(*tool, 9, 105);
    EXPECT_EQ(LevelPrices(*LastSet()), (std::vector<float>{135.5f}));
  }
  root_.WriteFile("VuZezo.Ini", "[FibWave2RetW1]\nR1=1,0.100\nR2=1,0.500\n");
  {
    // A high pivot: 127.4 lies above the last high (120.5) and goes.
    auto tool = Make(2, o);
    Click(*tool, 4, 130);
    Click(*tool, 4, 130);
    EXPECT_EQ(LevelPrices(*LastSet()), (std::vector<float>{115.0f}));
  }
}

TEST_F(EowToolTest, CppRowsCarryTheSwingFilePivots)
{
  root_.WriteFile("VuZezo.Ini", kWaveSections);
  // The tool gets a plain pointer to this list. Declared before the tool, the list is destroyed
  // after it.
  TCppList list;
  TFibWave2Tool::TOptions o;
  o.CppMode = true;
  o.Grid = &list;
  auto tool = Make(5, o);
  Click(*tool, 16, 95);
  Click(*tool, 16, 95);
  ASSERT_EQ(list.Rows().size(), 4u);
  // In CppMode the four levels become rows only, and nothing is added to the chart.
  EXPECT_EQ(box_->MainLineSet()->Count(), 0);
  // The wave 3-5 row (117.5): first pivot 2 (H 130.5), second and projection pivot 3 (L 104.5).
  const TCppRow* row = nullptr;
  for (const TCppRow& r : list.Rows())
    if (r.Price() == 117.5)
      row = &r;
  ASSERT_NE(row, nullptr);
  const TChart& chart = *box_->Chart();
  EXPECT_EQ(row->Cells[2], " Ret");
  EXPECT_EQ(row->Cells[6], chart.LongDateText(view->BarDate(4)));
  EXPECT_EQ(row->Cells[7], chart.FormatPrice(false, false, 130.5f));
  EXPECT_EQ(row->Cells[8], "H");
  EXPECT_EQ(row->Cells[9], chart.LongDateText(view->BarDate(9)));
  EXPECT_EQ(row->Cells[11], "L");
  // Cells 3 and 5 describe the pivot the level is projected from. For this row that is also the
  // second pivot, so they match cells 9 and 11.
  EXPECT_EQ(row->Cells[3], chart.LongDateText(view->BarDate(9)));
  EXPECT_EQ(row->Cells[5], "L");
}

}  // namespace

namespace {

// What the user sees: a Ret Dn set and a W3 projection on the chart.
TEST_F(EowToolTest, ProjectionsAreDrawnOnTheChart)
{
  // The extra section gives the retracement tool its ratio; both tools read the same file.
  root_.WriteFile("VuZezo.Ini", QByteArray(kWaveSections) + "[FibPriceRetRatios]\nR3=1,0.618\n");
  TFibRetDnTool ret(view, 255);
  Click(ret, 1, 100);
  Click(ret, 4, 131);
  TFibWave2Tool::TOptions o;
  o.AppColor = 0x8000;
  auto w3 = Make(3, o);
  Click(*w3, 9, 105);
  Click(*w3, 9, 105);
  box_->show();
  box_->Invalidate();
  const QImage image = box_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const QByteArray out = qgetenv("TESS_PRICETOOLS_PNG"); !out.isEmpty())
    image.save(QString::fromLocal8Bit(out));
  // The 0.618 retracement (111.34) runs in its row's colour (black) right of
  // bar 4; the W3 retracement of wave 2 (117.5) in the RET colour from bar 9.
  auto count = [&](float price, int from, int to, const QColor& c) {
    // Counts the pixels of one color in the row of a price, from the first bar's column up to but
    // not including the last one's.
    const int y = view->PriceToPixel(price);
    int n = 0;
    for (int x = view->BarToPixel(from); x < view->BarToPixel(to); ++x)
      n += image.pixelColor(x, y) == c;
    return n;
  };
  // The limits are well below the full width, since bars and other drawing may cover parts of a
  // level.
  EXPECT_GT(count(float(130.5 - 0.618 * 31), 5, 8, Qt::black), 30);
  EXPECT_GT(count(117.5f, 10, 14, QColor(0, 0, 255)), 40);
  EXPECT_EQ(count(117.5f, 5, 8, QColor(0, 0, 255)), 0) << "the W3 level starts at its pivot";
}

}  // namespace
