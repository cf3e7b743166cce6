/*
 * Runs the price-window indicators on synthetic wave bars: their XML round trip, the lines and
 * bands they compute, what they draw, the trailing stop's alert, and saving and loading the slots
 * of a chart box. The tests open bars before they build an analysis, because an analysis is
 * constructed on View() and computes its series there and then. Saved and CreateChartIndicator
 * form the two halves of the round trip: one writes an analysis as text, the other builds an
 * analysis and reports its slot from an element.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <memory>
#include <sstream>

#include "analysis/analysisregistry.h"
#include "analysis/indicators/priceindicators.h"
#include "analysis/tianalysis.h"
#include "core/data/pricearray.h"
#include "analysis/indicators/analysisfixture.h"
#include "support/testsupport.h"

namespace {

// The text carries an "indicators" root around the element, so a reader takes first_child() twice
// to reach the indicator. Raw format adds no indentation, which lets two saves be compared as
// plain strings.
std::string Saved(const TQvAnalysis& a)
{
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("indicators");
  a.SaveToXML(root);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// The capture has to exist before the analysis is constructed, since the message is logged during
// construction.
bool LoggedNotBuilt(const TLogCapture& log)
{
  return log.Contains(QStringLiteral("Did not construct data array."));
}

// Every price-window element round-trips; Bollinger bands without attributes
// have no visible line, the trailing ATR always has one.
TEST_F(IndicatorTest, PriceWindowElementsRoundTrip)
{
  OpenBars(WaveBars(80));
  const QStringList expected = {"ma", "trma", "vma", "maPercent", "monotonicATR", "bollinger"};
  EXPECT_EQ(ChartIndicatorElementNames(), expected);
  // Runs parallel to expected: entry k is the slot the factory must report for element k. An
  // element added to one list needs its entry in the other, or the loop reads past the end of this
  // array.
  const int kSlots[] = {ciMovingAverageLines, ciTrueRangeMovingAverage, ciVanticMovingAverage,
                       ciMovingAveragePercent, ciMonotonicATR, ciBollinger};
  for (int k = 0; k < expected.size(); ++k) {
    SCOPED_TRACE(expected[k].toStdString());
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child(expected[k].toUtf8().constData());
    int slot = -1;
    auto a = CreateChartIndicator(&View(), e, slot);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(slot, kSlots[k]);
    EXPECT_EQ(a->HasVisibleLines(), expected[k] != "bollinger");
    // Comparing the text of the copy with the text of the original covers each attribute that is
    // written, without naming them here.
    const std::string text = Saved(*a);
    pugi::xml_document again;
    again.load_string(text.c_str());
    auto b = CreateChartIndicator(&View(), again.first_child().first_child(), slot);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Saved(*b), text);
  }
  pugi::xml_document doc;
  // Attribute names count from 1 and the parameters from 0, so length3 lands in p[2] and color2 in
  // p[1]. There is no color1, so p[0] keeps its default colour.
  doc.load_string("<ma length3='12' upperFacter='2' color2='255'/>");
  int slot = -1;
  auto ma = CreateChartIndicator(&View(), doc.first_child(), slot);
  const auto& p = dynamic_cast<TTIMovingAverageLineAnalysis&>(*ma).Params();
  EXPECT_EQ(p[2].length, 12);
  EXPECT_EQ(p[1].color, 255);
  EXPECT_EQ(p[0].color, 16711935);
  // An element name the factory does not know gives a null pointer, so a caller has to test the
  // result before using it.
  doc.load_string("<keltner/>");
  EXPECT_EQ(CreateChartIndicator(&View(), doc.first_child(), slot), nullptr);
}

TEST_F(IndicatorTest, MovingAverageLineTooLongIsLeftOut)
{
  OpenBars(WaveBars(40));
  TTIMovingAverageLineAnalysis::TParams p;
  // Length 50 cannot be computed on 40 bars, while length 5 in the next entry can. That entry also
  // has an offset of 2 bars, which the pixel check below depends on.
  p[0] = {true, 50, 0, 3, 0, clRed, 0};
  p[1] = {true, 5, 2, 3, 1, clBlue, 0};
  p[2].drawLine = p[3].drawLine = false;
  TLogCapture log;
  TTIMovingAverageLineAnalysis ma(&View(), p);
  EXPECT_TRUE(LoggedNotBuilt(log));
  EXPECT_FALSE(ma.Computed(0));
  EXPECT_TRUE(ma.Computed(1));
  // A line that is not drawn gets no series at all, so its pointer must be tested before use.
  EXPECT_EQ(ma.Series(2), nullptr);

  // Rows: MA1 blanks, MA2 the value at the bar less its offset.
  QImage image(300, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  int y = 0;
  ma.DrawDataWindowValues(30, painter, y);
  EXPECT_GT(y, 0);
  // Two drawn lines should advance y by two rows of equal height, so y has to be even: 24 gives
  // rows of 12 and passes, 25 gives 12 and fails against 24.
  const int oneRow = y / 2;
  EXPECT_EQ(y, 2 * oneRow);

  // Drawn over the price bars, shifted right by the offset.
  QImage chart(box_->size(), QImage::Format_ARGB32_Premultiplied);
  chart.fill(Qt::white);
  {
    // The block ends the painter before the pixels of the image are read. The box is rendered
    // first, so that the line lies on top of the bars.
    QPainter p2(&chart);
    TPaintContext canvas(p2, chart.logicalDpiX());
    box_->RenderTo(canvas);
    ma.Paint(p2);
  }
  const float v = ma.Series(1)->Item(20);
  // The value computed at bar 20 is looked for at bar 22, because the offset of 2 moves the line
  // to the right without changing the series.
  const int x = View().BarToPixel(22);
  EXPECT_TRUE(InkNear(chart, x, View().PriceToPixel(v), QColor(0, 0, 255), 2));
}

TEST_F(IndicatorTest, BandsComputeBandByBand)
{
  OpenBars(WaveBars(40));
  TTITrueRangeMovingAverageAnalysis::TParams k;
  // Only band 0 is too long for the 40 bars. The bands of this analysis stand alone, so band 1 is
  // still computed.
  k[0].maLength = 60;
  k[1].maLength = 5;
  k[1].atrLength = 4;
  TTITrueRangeMovingAverageAnalysis keltner(&View(), k);
  EXPECT_FALSE(keltner.Band(0).computed);
  EXPECT_TRUE(keltner.Band(1).computed);

  TTIVanticMovingAverageAnalysis::TParams v;
  // Here a first band that is too long takes the whole analysis with it: band 1 stays uncomputed
  // although its length 5 would fit, and no value rows are drawn, so y stays 0.
  v[0].length = 60;
  v[1].length = 5;
  TTIVanticMovingAverageAnalysis vma(&View(), v);
  EXPECT_FALSE(vma.Computed());
  EXPECT_FALSE(vma.Band(1).computed);
  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  int y = 0;
  vma.DrawDataWindowValues(30, painter, y);
  EXPECT_EQ(y, 0);
  v[0].length = 5;
  v[0].upperPercent = 3;
  v[0].lowerPercent = 2;
  TTIVanticMovingAverageAnalysis vma2(&View(), v);
  ASSERT_TRUE(vma2.Computed());
  // The two percentages are separate distances from the middle: with a middle of 100, 3 up and 2
  // down give 103 and 98.
  const TBandSeries& b = vma2.Band(0);
  EXPECT_NEAR(b.upper->Item(30), b.middle->Item(30) * 1.03f, 1e-3);
  EXPECT_NEAR(b.lower->Item(30), b.middle->Item(30) * 0.98f, 1e-3);

  TTIMovingAveragePercentAnalysis::TParams m;
  // The two entries differ only in their last field, 1 for points and 0 for percent. With a middle
  // of 50 the same 3 and 2 give 53 and 48 in points, but 51.5 and 49 in percent.
  m[0] = {true, true, 5, 0, 3, 2, 3, 0, 1};
  m[1] = {true, true, 5, 0, 3, 2, 3, 0, 0};
  TTIMovingAveragePercentAnalysis percent(&View(), m);
  ASSERT_TRUE(percent.Computed());
  const TBandSeries& pts = percent.Band(0);
  const TBandSeries& pct = percent.Band(1);
  EXPECT_NEAR(pts.upper->Item(30), pts.middle->Item(30) + 3, 1e-4);
  EXPECT_NEAR(pts.lower->Item(30), pts.middle->Item(30) - 2, 1e-4);
  EXPECT_NEAR(pct.upper->Item(30), pct.middle->Item(30) * 1.03f, 1e-3);
  EXPECT_NEAR(pct.lower->Item(30), pct.middle->Item(30) * 0.98f, 1e-3);

  TTIBollingerAnalysis::TParams bp;
  // Default parameters draw nothing, so switching on a single middle line is what makes band 3
  // computed and the analysis visible, while band 0 remains uncomputed.
  bp[3].drawMiddle = true;
  bp[3].length = 10;
  TTIBollingerAnalysis boll(&View(), bp);
  EXPECT_TRUE(boll.Band(3).computed);
  EXPECT_FALSE(boll.Band(0).computed);
  EXPECT_TRUE(boll.HasVisibleLines());
}

// The trailing stop's alert: bound to the alert list while the analysis lives.
TEST_F(IndicatorTest, TrailingStopAlert)
{
  OpenBars(WaveBars(60));
  TTrailingATRParams p;
  p.length = 10;
  p.factor = 2.5;
  p.bull = true;
  auto atr = std::make_unique<TTIMonotonicATRAnalysis>(&View(), p);
  ASSERT_EQ(main_.alerts.Count(), 1);
  // Borrowed from the list. The analysis takes its alert out of the list when it is destroyed, so
  // the pointer is not used after the reset below.
  TAlert* alert = main_.alerts.Item(0);
  EXPECT_EQ(alert->AlertKind(), 5);
  EXPECT_EQ(atr->Alert(), alert);
  EXPECT_EQ(alert->UserFormula(), "Prev low - 2.50 * ATR(10) >= low");
  EXPECT_EQ(alert->Comment(), "ATR (Bull)");
  EXPECT_EQ(atr->GetAlertGroupName(), "Trailing ATR ");
  p.bull = false;
  // Changing the parameters rewrites the formula of the alert already in the list, which is why
  // the old pointer shows the new text.
  atr->SetParameters(p);
  EXPECT_EQ(alert->UserFormula(), "Prev high + 2.50 * ATR(10) <= high");
  // On a live chart the description compares the last price instead of the bar's high, and it
  // reflects the flag at the time of the call.
  chart_->live = true;
  EXPECT_EQ(atr->GetAlertDescription(), "Prev high + 2.50 * ATR(10) <= last");
  atr.reset();
  EXPECT_EQ(main_.alerts.Count(), 0);
}

// Touching and not, each side, live and not, against the stop of the bar before.
TEST_F(IndicatorTest, TrailingStopAlertCondition)
{
  std::vector<THLCBar> bars = WaveBars(40);
  // The prices are offsets from the stop: with a stop of 50, a low of -1 makes a last low of 49,
  // which touches a bull stop. Live cases go by the close alone, so a low of -3 with a close of
  // 0.5 is not met.
  struct Case { bool bull, live; float low, high, close; bool met; };
  // The stop at bar 39 is computed first; the last bar is then set around it.
  for (const Case& c : {Case{true, false, -1, 5, 2, true}, Case{true, false, 1, 5, 2, false},
                        Case{true, true, -3, 5, -0.5f, true}, Case{true, true, -3, 5, 0.5f, false},
                        Case{false, false, -5, 1, -2, true}, Case{false, false, -5, -1, -2, false},
                        Case{false, true, -5, 3, 0.5f, true}, Case{false, true, -5, 3, -0.5f, false}}) {
    SCOPED_TRACE(::testing::Message() << c.bull << c.live << c.low << c.high << c.close);
    OpenBars(bars);
    TTrailingATRParams p;
    p.length = 5;
    p.factor = 1;
    p.bull = c.bull;
    // Needed for IsAlertTriggered, which would otherwise stay false even where the condition is
    // met.
    p.alertActive = true;
    float stop = 0;
    {
      // The probe lives in its own block, so it is gone before OpenBars puts another chart in
      // place.
      TTIMonotonicATRAnalysis probe(&View(), p);
      ASSERT_TRUE(probe.Computed());
      stop = probe.Series()->Item(39);
    }
    std::vector<THLCBar> last = bars;
    last.back() = {stop, stop + c.high, stop + c.low, stop + c.close, 0, 0};
    OpenBars(last);
    chart_->live = c.live;
    TTIMonotonicATRAnalysis atr(&View(), p);
    // Replacing bar 40 must leave the stop at bar 39 unchanged. If it moved, the offsets of the
    // case would no longer describe the bar's position against the stop.
    ASSERT_FLOAT_EQ(atr.Series()->Item(39), stop);
    EXPECT_EQ(atr.AlertConditionMet(), c.met);
    EXPECT_EQ(atr.IsAlertTriggered(), c.met);
  }
  // Too few bars: never.
  OpenBars(WaveBars(8));
  TTrailingATRParams p;
  p.length = 10;
  TTIMonotonicATRAnalysis none(&View(), p);
  EXPECT_FALSE(none.Computed());
  EXPECT_FALSE(none.AlertConditionMet());
}

TEST_F(IndicatorTest, TrailingStopDateRoundTripsAndOlderTextReads)
{
  OpenBars(WaveBars(60));
  TTrailingATRParams p;
  p.startDate = 45020;
  TTIMonotonicATRAnalysis atr(&View(), p);
  const std::string text = Saved(atr);
  // Day 45020, counted from 1899-12-30, is 2023-04-04. The search text has no closing quote, so a
  // time may follow the date.
  EXPECT_NE(text.find("startBar=\"2023-04-04"), std::string::npos) << text;
  EXPECT_NE(text.find("isBull=\"1\""), std::string::npos);
  pugi::xml_document doc;
  doc.load_string(text.c_str());
  int slot = -1;
  auto back = CreateChartIndicator(&View(), doc.first_child().first_child(), slot);
  EXPECT_DOUBLE_EQ(dynamic_cast<TTIMonotonicATRAnalysis&>(*back).Params().startDate, 45020);
  // Without the attribute: the date 0, so the line starts at bar length + 1.
  doc.load_string("<monotonicATR/>");
  auto fresh = CreateChartIndicator(&View(), doc.first_child(), slot);
  auto& f = dynamic_cast<TTIMonotonicATRAnalysis&>(*fresh);
  EXPECT_EQ(f.Params().length, 10);
  ASSERT_TRUE(f.Computed());
  EXPECT_EQ(f.Series()->FirstValid(), 12);
}

}  // namespace

namespace {

// The chart box's indicators: those with a visible line are written and come
// back into their slots.
TEST_F(IndicatorTest, ChartBoxIndicatorsRoundTrip)
{
  OpenBars(WaveBars(60));
  TTIMovingAverageLineAnalysis::TParams ma;
  ma[0].length = 9;
  ma[1].drawLine = ma[2].drawLine = ma[3].drawLine = false;
  box_->SetIndicator(ciMovingAverageLines, std::make_unique<TTIMovingAverageLineAnalysis>(&View(), ma));
  // Held in its slot but expected to be missing from the saved names, because default Bollinger
  // parameters have no visible line.
  box_->SetIndicator(ciBollinger, std::make_unique<TTIBollingerAnalysis>(&View(), TTIBollingerAnalysis::TParams{}));
  TTrailingATRParams atr;
  box_->SetIndicator(ciMonotonicATR, std::make_unique<TTIMonotonicATRAnalysis>(&View(), atr));
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("chart");
  SaveChartIndicators(*box_, root);
  std::vector<std::string> names;
  for (pugi::xml_node c : root.child("indicators").children())
    names.push_back(c.name());
  EXPECT_EQ(names, (std::vector<std::string>{"ma", "monotonicATR"}));

  // Both slots are emptied first, so whatever is found in them afterwards must have come from the
  // XML.
  box_->SetIndicator(ciMovingAverageLines, nullptr);
  box_->SetIndicator(ciMonotonicATR, nullptr);
  LoadChartIndicators(*box_, root.child("indicators"));
  ASSERT_NE(box_->Indicator(ciMovingAverageLines), nullptr);
  ASSERT_NE(box_->Indicator(ciMonotonicATR), nullptr);
  const auto* back = dynamic_cast<TTIMovingAverageLineAnalysis*>(box_->Indicator(ciMovingAverageLines));
  EXPECT_EQ(back->Params()[0].length, 9);
  EXPECT_TRUE(back->Computed(0));
}

}  // namespace
