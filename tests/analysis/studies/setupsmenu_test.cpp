/*
 * Runs studies the way the Setups menu does and checks the result both as a hit list and as pixels
 * of the painted chart. RunSetupsItem puts a study and its hits on the chart box, Render paints
 * the box into an image, and MarkerAt picks the pixel where a hit's marker should be. Expected
 * hits are worked out separately from the chart or by a direct scan. A last test checks the study
 * catalogue itself, without a chart.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "analysis/studies/dayform.h"
#include "analysis/studies/daystudies.h"
#include "analysis/studies/studycatalogue.h"
#include "analysis/studies/studyaux.h"
#include "chart/box/paintcontext.h"
#include "core/settings/qvinifile.h"
#include "core/text/colors.h"
#include "studyfixtures.h"
#include "support/chartboxfixture.h"

namespace {

using THitList = std::vector<std::pair<int32_t, int>>;

class TSetupsMenuTest : public TChartBoxFixture {
protected:
  // Weekday bars of a random walk.
  void OpenWalk(int count)
  {
    const std::vector<TOHLC> walk = WalkBars(count, 9);
    const std::vector<TDateTime> days = Weekdays(45292.0, count);
    std::vector<TFixtureBar> bars;
    for (int i = 0; i < count; ++i) {
      const TOHLC& b = walk[size_t(i)];
      bars.push_back({days[size_t(i)], b.o, b.h, b.l, b.c, 100});
    }
    Open(bars, 600, 300);
  }

  QImage Render()
  {
    // The image has the size of the box, so the pixel positions that the view returns can be used
    // in it unchanged.
    QImage image(box_->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    TPaintContext canvas(painter, image.logicalDpiX());
    box_->RenderTo(canvas);
    return image;
  }

  // The colour a marker of the kind shows at its sample row.
  QRgb MarkerAt(const QImage& image, int32_t bar, uint8_t kind)
  {
    const TChart& chart = *box_->Chart();
    // Even kinds are drawn above the bar's high and odd kinds below its low.
    const bool atHigh = kind == 0 || kind == 2 || kind == 4;
    const int row = View().PriceToPixel(atHigh ? chart.High(bar) : chart.Low(bar));
    // Rows grow downwards, so a marker at the high lies at a smaller row. Kind 2 with its high at
    // row 100 is sampled at row 96, kind 3 with its low at row 100 at row 102.
    const int dy = kind <= 2 ? 4 : 2;
    return image.pixel(View().BarToPixel(bar), atHigh ? row - dy : row + dy);
  }

  // A box without a study has no hits object; it is treated as an empty list.
  THitList BoxHits() const { return box_->Hits() ? HitList(*box_->Hits()) : THitList(); }
};

QRgb Rgb(TColor c) { return ColorToQColor(c).rgb(); }

TEST_F(TSetupsMenuTest, DHLRunsAndItsMarkersAppearAtTheExtremes)
{
  OpenWalk(60);
  ASSERT_TRUE(RunSetupsItem(*box_, 21, QStringLiteral("&Data File High and Low - DHL"), nullptr));
  EXPECT_EQ(box_->StudyName(), QStringLiteral("Data File High and Low"));
  const TChart& chart = *box_->Chart();
  int32_t low = 0, high = 0;
  // Both calls return the bar number of the extreme through their last argument, here over the
  // whole chart.
  MinLow(chart, 1, chart.BarCount(), low);
  MaxHigh(chart, 1, chart.BarCount(), high);
  EXPECT_EQ(BoxHits(), (THitList{{low, 1}, {high, 2}}));
  const QImage image = Render();
  EXPECT_EQ(MarkerAt(image, low, 1), Rgb(clFuchsia));
  EXPECT_EQ(MarkerAt(image, high, 2), Rgb(clFuchsia));
  // A bar without a marker is needed as a counter-check; 31 replaces 30 when 30 is itself an
  // extreme.
  const int32_t other = low == 30 || high == 30 ? 31 : 30;
  EXPECT_NE(MarkerAt(image, other, 1), Rgb(clFuchsia));
}

TEST_F(TSetupsMenuTest, SoupMarksItsEarlierLowInTheSecondColour)
{
  OpenWalk(400);
  ASSERT_TRUE(RunSetupsItem(*box_, 9, QStringLiteral("Turtle Soup Plus One"), nullptr));
  const THitList hits = BoxHits();
  // One find of this study makes two entries, the new extreme and the earlier one it broke.
  ASSERT_GE(hits.size(), 2u);
  const QImage image = Render();
  for (const auto& [bar, kind] : hits) {
    uint8_t first = 0;
    // A bar may carry more than one hit, so the expected colour follows the kind that FindHit
    // reports for it. Kinds up to 2 use the first colour, 3 and 4 the second.
    box_->Hits()->FindHit(bar, first);
    EXPECT_EQ(MarkerAt(image, bar, first), Rgb(first <= 2 ? clFuchsia : clBlue)) << bar;
  }
}

TEST_F(TSetupsMenuTest, DayStudyRunsAfterTheDialogsOkOnTheChartsPivots)
{
  OpenWalk(120);
  THandSwings swings(box_->Chart());
  // Pivots alternate between high and low at every fourth bar from 4 to 116. They go into series
  // 2, the one that the direct scan below selects with SetSwingDegree(2).
  bool high = true;
  for (int32_t b = 4; b <= 116; b += 4, high = !high)
    swings.series[2].push_back({b, high});
  TRDStudy expected(nullptr);
  expected.SetSwingDegree(2);
  THits want;
  expected.Scan(box_->Chart(), 1, want, box_->Chart()->BarCount());
  // Without this check two empty hit lists would count as agreement.
  ASSERT_GT(want.Count(), 0);

  // Cancel: nothing runs and the box keeps what it had, no study at all.
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TfrmDay*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->CancelButton()->click();
  });
  EXPECT_FALSE(RunSetupsItem(*box_, 38, QStringLiteral("Reversal Day"), nullptr));
  EXPECT_EQ(box_->Hits(), nullptr);
  EXPECT_EQ(box_->Study(), nullptr);

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TfrmDay*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    // This choice has to lead to the same swings as degree 2 of the direct scan, or the hit lists
    // differ.
    form->Item(1)->setChecked(true);
    form->OkButton()->click();
  });
  ASSERT_TRUE(RunSetupsItem(*box_, 38, QStringLiteral("Reversal Day"), nullptr));
  EXPECT_EQ(BoxHits(), HitList(want));
  const QImage image = Render();
  for (const auto& [bar, kind] : BoxHits())
    EXPECT_EQ(MarkerAt(image, bar, uint8_t(kind)), Rgb(clFuchsia)) << bar;
  // The swings object is local and dies with this test, while the chart belongs to the fixture and
  // lives on; it must not keep the pointer.
  box_->Chart()->SetSwingsManager(nullptr);
}

TEST_F(TSetupsMenuTest, ATagWithoutAStudyLeavesTheBoxWithout)
{
  OpenWalk(30);
  // Puts a study in the box first, so the unknown tag has something to clear.
  ASSERT_TRUE(RunSetupsItem(*box_, 21, QStringLiteral("DHL"), nullptr));
  EXPECT_FALSE(RunSetupsItem(*box_, 99, QStringLiteral("Nothing"), nullptr));
  EXPECT_EQ(box_->Study(), nullptr);
  EXPECT_EQ(box_->Hits(), nullptr);
}

TEST(StudyCatalogueTest, EveryTagMakesItsStudy)
{
  std::vector<int> tags;
  for (const TStudyCatalogueEntry& e : StudyCatalogue()) {
    SCOPED_TRACE(e.Tag);
    auto study = CreateStudyByTag(e.Tag, nullptr);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->Name(), QLatin1String(e.Descriptor.Name));
    EXPECT_EQ(study->Description(), QLatin1String(e.Descriptor.Description));
    // Counted before the tag is added, so a tag that occurs twice in the catalogue fails at its
    // second entry.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), e.Tag), 0);
    tags.push_back(e.Tag);
  }
  EXPECT_EQ(tags.size(), 35u);
  EXPECT_EQ(CreateStudyByTag(36, nullptr), nullptr);  // the formula study lives elsewhere
  // The leading blank, the ampersand and the short name after the dash are removed; a caption with
  // none of these stays as it is.
  EXPECT_EQ(StudyLabelOfCaption(QStringLiteral(" &Narrow Range - NR")), QStringLiteral("Narrow Range"));
  EXPECT_EQ(StudyLabelOfCaption(QStringLiteral("80/20s")), QStringLiteral("80/20s"));
}

}  // namespace
