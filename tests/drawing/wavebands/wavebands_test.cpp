/*
 * Tests the bands that a chart box lays over its chart: the rectangles computed from the turning
 * points of the primary swings, the shape tests, the range flags, the XML form, the painting and
 * the options dialog. A test first opens a chart from a list of turns, which also hands the box a
 * swings manager, and the bands take their pivots from those swings. After a change to pivots or
 * flags the rectangles are computed again before a test looks at them. Bands and their ranges are
 * numbered from 0, pivots from 1.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>

#include "chart/box/chartbox.h"
#include "core/text/colors.h"
#include "drawing/drawingfixture.h"
#include "drawing/linetool.h"
#include "drawing/wavebands/wavebands.h"
#include "drawing/wavebands/wavebandoptionsform.h"

#include <QCheckBox>
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

namespace {

// A chart whose primary swings turn at the given bars and closes (highs and
// lows half a point around them), the last turn on the last bar.
class WaveBandTest : public TDrawingFixture {
protected:
  void SetUp() override { FreeCurrentLineTool(); }

  // Both lists need the same length, with rising bar numbers. Each leg stops at the bar before the
  // next turn, so no bar is made twice, and the final turn is added after the loop.
  void OpenTurns(const std::vector<int>& at, const std::vector<float>& price)
  {
    std::vector<THLC> turns;
    for (size_t k = 0; k + 1 < at.size(); ++k)
      for (int b = at[k]; b < at[k + 1]; ++b) {
        // A straight line between two turns: from 100 at bar 1 to 130 at bar 4, bar 2 closes at
        // 110 and gets the high 110.5 and the low 109.5.
        const float v = price[k] + (price[k + 1] - price[k]) * float(b - at[k]) / float(at[k + 1] - at[k]);
        turns.push_back({v + 0.5f, v - 0.5f, v});
      }
    turns.push_back({price.back() + 0.5f, price.back() - 0.5f, price.back()});
    Open(WeekdayBars(turns), 420, 300);
    view = box_->View();
    auto m = std::make_unique<TTestSwingsManager>(box_.get(), &box_->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
    // Taken before the move. The box owns the manager from then on, and this pointer serves the
    // tests that alter its swings.
    manager = m.get();
    box_->SetSwingsManager(std::move(m));
  }
  // The turns of the price tool tests: L 100, H 130, L 105, H 125, L 95, H 120.
  void OpenStandard() { OpenTurns({1, 4, 9, 11, 16, 20}, {100, 130, 105, 125, 95, 120}); }
  // X 100, A 200, B 150, C 170 (a Gartley and Butterfly shape) and a last low.
  void OpenGartley() { OpenTurns({1, 4, 9, 11, 16, 20}, {150, 100, 200, 150, 170, 130}); }

  TWaveBand& Band(int i) { return *box_->WaveBands()->Band(i); }
  TTestSwingsManager* manager = nullptr;
};

TEST_F(WaveBandTest, W2MeasuresFromTheSecondLastPivotOnEitherSide)
{
  OpenStandard();
  ASSERT_EQ(manager->LastPrimarySwingIndex(), 6);
  TWaveBand& w2 = Band(0);
  w2.ComputeRectangles();
  // From the low 94.5 (bar 16) by 47-67 % of the rise to 125.5 (31 points,
  // 5 bars): above the low.
  ASSERT_TRUE(w2.Rectangles()[0].Visible);
  EXPECT_NEAR(w2.Rectangles()[0].Low, 94.5 + 31 * 0.47, 1e-3);
  EXPECT_NEAR(w2.Rectangles()[0].High, 94.5 + 31 * 0.67, 1e-3);
  // The time range is 33 to 133 % of the 5 bars, which gives 1.65 and 6.65, rounded and counted
  // from the pivot's bar.
  EXPECT_EQ(w2.Rectangles()[0].FirstBar, 16 + 2);  // round(1.65)
  EXPECT_EQ(w2.Rectangles()[0].LastBar, 16 + 7);   // round(6.65)

  // Without the last pivot the band hangs below the high 125.5 (bar 11).
  TSwings& file = *manager->primary;
  // PivotCount() is also the number of the last pivot. With it gone the leg measured is the one
  // before: 104.5 at bar 9 to 125.5 at bar 11, which is 21 points.
  file.RemovePivot(file.Pivot(file.PivotCount()));
  w2.ComputeRectangles();
  ASSERT_TRUE(w2.Rectangles()[0].Visible);
  EXPECT_NEAR(w2.Rectangles()[0].High, 125.5 - 21 * 0.47, 1e-3);
  EXPECT_NEAR(w2.Rectangles()[0].Low, 125.5 - 21 * 0.67, 1e-3);
  EXPECT_EQ(w2.Rectangles()[0].FirstBar, 11 + 1);  // span 2 bars: round(0.66)
  EXPECT_EQ(w2.Rectangles()[0].LastBar, 11 + 3);   // round(2.66)

  // Two swings are too few: nothing, and no error.
  while (file.PivotCount() > 2)
    file.RemovePivot(file.Pivot(file.PivotCount()));
  w2.ComputeRectangles();
  EXPECT_FALSE(w2.Rectangles()[0].Visible);
}

TEST_F(WaveBandTest, PatternTestsDecideGartleyAndButterfly)
{
  OpenStandard();
  Band(5).ComputeRectangles();
  Band(6).ComputeRectangles();
  EXPECT_FALSE(Band(5).PatternApplies(0));
  EXPECT_FALSE(Band(6).PatternApplies(0));
  EXPECT_FALSE(Band(5).Rectangles()[0].Visible);

  OpenGartley();
  EXPECT_TRUE(Band(5).PatternApplies(0));
  EXPECT_TRUE(Band(6).PatternApplies(0));
  Band(5).ComputeRectangles();
  EXPECT_TRUE(Band(5).Rectangles()[0].Visible);

  manager->primary.reset();
  EXPECT_FALSE(Band(5).PatternApplies(0)) << "a missing swing is a false result";
  EXPECT_FALSE(Band(6).PatternApplies(0));
}

TEST_F(WaveBandTest, UntickingTypicalHidesOnlyTheSecondRectangle)
{
  OpenStandard();
  TWaveBands& bands = *box_->WaveBands();
  bands.SetRangeSelected(1, 1, false);
  Band(1).ComputeRectangles();
  const auto& r = Band(1).Rectangles();
  // A hidden range keeps its place in the list, so the indexes of the others do not shift.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_TRUE(r[0].Visible);
  EXPECT_FALSE(r[1].Visible);
  EXPECT_TRUE(r[2].Visible);
  EXPECT_EQ(r[2].Color, TColor(0xFF00FF));
}

TEST_F(WaveBandTest, XmlRoundTripKeepsTheIniColourOfAMissingAttribute)
{
  // The keys count differently from the code: w3color2 is the colour of range 1 in Band(1), and
  // W2PRange1Low belongs to range 0 in Band(0).
  root_.WriteFile("QV.INI", "[WaveBand]\nw3color2=4210752\nW2PRange1Low=50\n");
  OpenStandard();
  TWaveBands& bands = *box_->WaveBands();
  EXPECT_DOUBLE_EQ(Band(0).PriceRanges()[0].LowPercent, 50);
  bands.SetSelected(0, true);
  bands.SetRangeSelected(1, 2, false);
  Band(1).PriceRanges()[0].Color = 123;
  Band(1).PriceRanges()[1].Color = 456;
  pugi::xml_document doc;
  pugi::xml_node parent = doc.append_child("chartbox");
  bands.WriteXml(parent);
  pugi::xml_node band1 = parent.child("waveBands").child("band1");
  ASSERT_TRUE(band1);
  EXPECT_STREQ(band1.attribute("pSelected2").value(), "0");
  // color1 holds the colour of range 1, saved as 456. With it missing, the reader has to fall back
  // to 4210752.
  band1.remove_attribute("color1");

  TWaveBands read(box_.get());
  read.ReadXml(parent.child("waveBands"));
  EXPECT_TRUE(read.IsSelected(0));
  EXPECT_FALSE(read.IsSelected(1));
  EXPECT_FALSE(read.IsRangeSelected(1, 2));
  EXPECT_TRUE(read.IsRangeSelected(1, 1));
  EXPECT_EQ(read.Band(1)->PriceRanges()[0].Color, TColor(123));
  EXPECT_EQ(read.Band(1)->PriceRanges()[1].Color, TColor(4210752)) << "the QV.INI colour stays";
}

TEST_F(WaveBandTest, ASelectedBandIsPaintedInTheChartBox)
{
  // A colour number keeps red in its lowest byte, so 255 is pure red.
  root_.WriteFile("QV.INI", "[WaveBand]\nw2color1=255\n");
  OpenStandard();
  box_->WaveBands()->ToggleBand(0);
  box_->show();
  box_->Invalidate();
  const QImage image = box_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (const QByteArray out = qgetenv("TESS_WAVEBAND_PNG"); !out.isEmpty())
    image.save(QString::fromLocal8Bit(out));
  // Bar 19 at 112 lies inside the rectangle (bars 18 to 23, prices 109.07 to 115.27) but below
  // that bar's low of 113.25, so the pixel shows the band and not the price bar.
  const int x = view->BarToPixel(19);
  const int y = view->PriceToPixel(112.0f);
  EXPECT_EQ(image.pixelColor(x, y), QColor(255, 0, 0)) << "inside the W2 rectangle";
}

}  // namespace

namespace {

TEST_F(WaveBandTest, OptionsDialogWritesTheFlagsOnOkOnly)
{
  OpenStandard();
  TWaveBands& bands = *box_->WaveBands();
  bands.SetRangeSelected(3, 2, false);
  {
    TWaveBandOptionsForm form(&bands);
    ASSERT_NE(form.Box(3, 2), nullptr);
    EXPECT_FALSE(form.Box(3, 2)->isChecked());
    EXPECT_TRUE(form.Box(1, 1)->isChecked());
    EXPECT_EQ(form.Box(5, 1), nullptr) << "WG has one sub-band";
    form.Box(1, 1)->setChecked(false);
    form.reject();
  }
  EXPECT_TRUE(bands.IsRangeSelected(1, 1)) << "Cancel changes nothing";
  TWaveBandOptionsForm form(&bands);
  form.Box(1, 1)->setChecked(false);
  form.Box(3, 2)->setChecked(true);
  // Ok() copies the ticks into the bands; until then they live in the form alone.
  form.Ok();
  EXPECT_FALSE(bands.IsRangeSelected(1, 1));
  EXPECT_TRUE(bands.IsRangeSelected(3, 2));
}

}  // namespace
