/*
 * Checks the drawing objects themselves: hit tests, label and alert texts, XML round trips,
 * shifting and copying, snapping, and finally the pixels they leave on a rendered chart. Points
 * are given as bar and price through the fixture, and expected values follow from simple slopes or
 * from the view's own conversions. Snapping is a global switch, so the fixture turns it off before
 * each test and on again afterwards; the snapping test enables it for itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QImage>
#include <QPainter>

#include "chart/box/paintcontext.h"
#include "core/settings/qvinifile.h"
#include "drawing/drawingfixture.h"
#include "drawing/objects/pointtool.h"
#include "drawing/objects/timeline.h"
#include "formulas/clause/clausetext.h"

namespace {

class ObjectsTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    // With snapping on, points could be pulled to a bar's prices, and the exact prices the tests
    // expect would not hold.
    QvGlobals.UseSnap = false;
  }
  void TearDown() override { QvGlobals.UseSnap = true; }

  // A trend line between two pixel points, extension 0.
  std::unique_ptr<TTrend> TrendAt(int bar1, float price1, int bar2, float price2)
  {
    // The arguments are bar numbers and prices, not pixels; At turns them into chart points.
    auto t = std::make_unique<TTrend>(view, At(bar1, price1));
    t->SetPoint2(At(bar2, price2));
    t->SetExtension(0);
    return t;
  }

  // The chart window's rule: start at 11, take the object only at 10 or less.
  static TLine* Pick(TLine& object, int x, int y)
  {
    // HitTest gets the best distance so far and lowers it when the object is nearer. Starting at
    // 11 lets a miss by 11 pixels be told from a hit at 10.
    int distance = 11;
    TLine* hit = object.HitTest(x, y, distance);
    return hit && distance <= 10 ? hit : nullptr;
  }
};

TEST_F(ObjectsTest, HitTestTakesTenPixelsAndRefusesElevenForEveryDirection)
{
  struct TCase {
    const char* name;
    int bar1;
    float p1;
    int bar2;
    float p2;
  };
  // Flat, steep, steep right to left, and falling: each probed 10 and 11
  // pixels off the line across its shorter axis.
  const TCase cases[] = {{"flat", 3, 12, 15, 14}, {"steep", 6, 10, 7, 28}, {"steep leftwards", 7, 28, 6, 10},
                         {"falling", 4, 27, 5, 11}};
  for (const TCase& c : cases) {
    auto t = TrendAt(c.bar1, c.p1, c.bar2, c.p2);
    const int x1 = X(c.bar1), y1 = Y(c.p1), x2 = X(c.bar2), y2 = Y(c.p2);
    const int mx = (x1 + x2) / 2;
    const int my = (y1 + y2) / 2;
    // The probe moves sideways for a steep line and up or down for a flat one, so the offset is
    // measured across the line's shorter axis.
    const bool steep = std::abs(y2 - y1) > std::abs(x2 - x1);
    // The exact line point at the middle, then 10 and 11 pixels off.
    const double lineX = x1 + double(my - y1) * (x2 - x1) / (y2 - y1);
    const double lineY = y1 + double(mx - x1) * (y2 - y1) / (x2 - x1);
    auto probe = [&](int off) {
      return steep ? Pick(*t, int(std::lround(lineX)) + off, my) : Pick(*t, mx, int(std::lround(lineY)) + off);
    };
    EXPECT_EQ(probe(10), t.get()) << c.name;
    EXPECT_EQ(probe(-10), t.get()) << c.name;
    EXPECT_EQ(probe(11), nullptr) << c.name;
    EXPECT_EQ(probe(-11), nullptr) << c.name;
  }
}

TEST_F(ObjectsTest, TimeAndPriceHitsByColumnAndRow)
{
  TTime time(view, At(8, 12));
  // The line now runs from price 12 to price 20, so the row of price 15 lies on it and 12 pixels
  // above price 20 is past its end.
  time.SetPrice2(20);
  EXPECT_EQ(Pick(time, X(8) + 10, Y(15)), &time);
  EXPECT_EQ(Pick(time, X(8) - 11, Y(15)), nullptr);
  EXPECT_EQ(Pick(time, X(8), Y(20) - 12), nullptr) << "above the line's top";
  TPrice price(view, At(5, 16));
  EXPECT_EQ(Pick(price, X(12), Y(16) + 10), &price);
  EXPECT_EQ(Pick(price, X(12), Y(16) - 11), nullptr);
  // A level runs rightwards from its own bar, so one pixel to the left of bar 5 already misses.
  EXPECT_EQ(Pick(price, X(5) - 1, Y(16)), nullptr) << "left of the level's start";
  EXPECT_EQ(time.PixelOffset(At(9, 0)), X(9) - X(8));
}

TEST_F(ObjectsTest, VerticalTrendNeverDividesByZero)
{
  auto t = TrendAt(6, 10, 6, 20);
  // Both points stand on bar 6, so there is no slope; the offset is taken from the first price, 13
  // - 10 = 3.
  EXPECT_FLOAT_EQ(t->PriceOffset(At(9, 13)), 3.0f);
  EXPECT_FALSE(t->CanAlert());
  EXPECT_TRUE(t->AlertFormula().isEmpty());
  EXPECT_TRUE(t->IsAbove(At(9, 0)));
  auto sloped = TrendAt(2, 10, 12, 20);
  // The slope is 10 over 10 bars, or 1 per bar. At bar 7 the line stands at 15, and 16 lies 1
  // above it.
  EXPECT_FLOAT_EQ(sloped->PriceOffset(At(7, 16)), 1.0f);
  EXPECT_TRUE(sloped->CanAlert());
  const QString formula = sloped->AlertFormula();
  EXPECT_TRUE(formula.startsWith(MakeBarPriceClause("close")));
  // The formula counts from the second point: its price 20, plus the slope 1 times the bars since
  // that point.
  EXPECT_TRUE(formula.contains("(20.0000000+(1.0000000 * (BarNumber(dt()) - BarNumber("));
  EXPECT_TRUE(formula.contains(QChar(0x08) + QStringLiteral("trendline")));
}

TEST_F(ObjectsTest, PriceLabels)
{
  struct TCase {
    uint8_t label;
    float value;
    uint8_t wave;
    bool percent;
    const char* text;
  };
  // Type 14 drops trailing zeros, so 50 has no decimals and -0.04 becomes -0 with its sign kept.
  // Type 15 always has three decimals and a percent sign. Type 37 pads its number on the left:
  // 0.0005 rounds to 0.001 and gets a space, while 12345.678 fills the field. An unknown type such
  // as 99 gives blanks without the price.
  const TCase cases[] = {
    {1, 0, 0, false, " 16.25"},          {14, 50, 0, false, " 16.25,  50"},
    {14, 61.8f, 0, false, " 16.25,  61.8"}, {15, 12.5f, 0, false, " 16.25,  12.500%"},
    {21, 1.272f, 0, false, "16.25 EX Ret 1.272"}, {21, 0.618f, 1, true, "W1 16.25 Ret% 0.618"},
    {17, 1.0f, 6, false, "WC 16.25 App 1.000"}, {25, 0, 0, false, " C 16.25"},
    {30, 3.4f, 0, false, "3BH 16.25"},       {99, 0, 0, false, "   "},
    {14, -0.04f, 0, false, " 16.25,  -0"},   {15, -1.5f, 0, false, " 16.25,  -1.500%"},
    {37, 12345.678f, 0, false, "16.25 HHexp12345.678"}, {37, 0.0005f, 0, false, "16.25 HHexp 0.001"},
  };
  for (const TCase& c : cases) {
    TPrice p(view, At(4, 16.25f));
    p.SetLabelType(c.label);
    p.SetValue(c.value);
    p.SetEndOfWave(c.wave);
    p.SetUsePercent(c.percent);
    EXPECT_EQ(p.LabelText(), QString::fromLatin1(c.text)) << int(c.label);
  }
  TPrice auto30(view, At(4, 16));
  auto30.SetLabelType(30);
  // Label type 30 protects a level from erasing; the same level without that type can be erased.
  EXPECT_FALSE(auto30.CanErase());
  EXPECT_TRUE(TPrice(view, At(4, 16)).CanErase());
}

// The strip keeps each level's text between paints; any change to what the
// label shows gives the new text.
TEST_F(ObjectsTest, KeptLabelTextFollowsTheLevel)
{
  TPrice p(view, At(4, 16.25f));
  p.SetLabelType(2);
  // The changes add up on one level, so their order matters: the type becomes 37 before the value
  // changes, because that label shows the value.
  const std::pair<const char*, std::function<void()>> changes[] = {
    {"price", [&] { p.SetPrice1(17.5f); }},
    {"date", [&] { p.SetPoint1(At(6, p.Price1())); }},
    {"type", [&] { p.SetLabelType(37); }},
    {"value", [&] { p.SetValue(1.618f); }},
    {"wave", [&] { p.SetEndOfWave(3); }},
    {"percent", [&] { p.SetUsePercent(true); }},
    {"close", [&] { p.SetUseClose(true); }},
  };
  // This first call fills the kept text, so that each later change has something stale to replace.
  QString before = p.KeptLabelText();
  for (const auto& [name, change] : changes) {
    change();
    EXPECT_EQ(p.KeptLabelText(), p.LabelText()) << name;
    EXPECT_NE(p.KeptLabelText(), before) << name;
    before = p.KeptLabelText();
  }
}

TEST_F(ObjectsTest, MissingEndOfWaveReadsAsNoWave)
{
  pugi::xml_document doc;
  pugi::xml_node set = doc.append_child("lineSet");
  pugi::xml_node level = set.append_child("price");
  // Type 21 can show a wave prefix, as the W1 case in the label table does, so a wrongly assumed
  // wave number would appear in the text.
  level.append_attribute("labelType") = "21";
  level.append_attribute("value") = "0.618";
  level.append_attribute("price1") = "16";
  level.append_attribute("time1F") = std::to_string(view->BarDate(3)).c_str();
  TLineSet loaded(view);
  loaded.ReadElement(set);
  ASSERT_EQ(loaded.Count(), 1);
  auto* p = dynamic_cast<TPrice*>(loaded.Item(0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->EndOfWave(), 0);
  EXPECT_FALSE(p->LabelText().startsWith("W1"));
  EXPECT_TRUE(p->LabelText().contains(" Ret"));
}

TEST_F(ObjectsTest, EveryKindReadsBackAsItsOwnKind)
{
  TLineSet main(view);
  main.Add(TrendAt(2, 10, 5, 12));
  main.Add(std::make_unique<TPrice>(view, At(3, 14)));
  main.Add(std::make_unique<TLastDayProjectionPrice>(view, At(3, 14)));
  main.Add(std::make_unique<TPreviousDayLevelsPrice>(view, At(3, 14)));
  main.Add(std::make_unique<TRegression>(view, At(3, 14)));
  main.Add(std::make_unique<TTime>(view, At(6, 14)));
  // The main set ends up with twelve items: single objects at 0 to 5 and nested sets at 6 to 11 in
  // this order. Index 7 is thus the TFibLineSet and index 10 the TFibRetLineSet checked below.
  for (auto set : std::initializer_list<TLineSet*>{new TPriceLineSet(view), new TFibLineSet(view),
                                                    new TFibAppLineSet(view), new TFibExpLineSet(view),
                                                    new TFibRetLineSet(view), new TTimeLineSet(view)}) {
    set->Add(std::make_unique<TTime>(view, At(7, 15)));
    // Each raw pointer passes into a unique_ptr here, and the main set owns it from then on.
    main.Add(std::unique_ptr<TLineSet>(set));
  }
  pugi::xml_document doc;
  main.WriteElement(doc);
  TLineSet back(view);
  back.ReadElement(doc.child("lineSet"));
  ASSERT_EQ(back.Count(), main.Count());
  for (int i = 0; i < main.Count(); ++i)
    EXPECT_EQ(back.Item(i)->TagName(), main.Item(i)->TagName());
  EXPECT_TRUE(back.Item(10)->IsFibonacciSet());
  EXPECT_FALSE(back.Item(7)->IsFibonacciSet());
  // A fresh time line has the value 0 and writes it out, so reading it back must not fall into the
  // default for a missing attribute.
  EXPECT_FLOAT_EQ(static_cast<TTime*>(back.Item(5))->Value(), 0.0f);
  // A time line without "value" carries 1.
  doc.child("lineSet").find_child([](pugi::xml_node n) { return std::string(n.name()) == "time"; })
    .remove_attribute("value");
  // find_child looks at direct children only, so the attribute was removed from item 5 and not
  // from the time lines inside the nested sets.
  TLineSet older(view);
  older.ReadElement(doc.child("lineSet"));
  EXPECT_FLOAT_EQ(static_cast<TTime*>(older.Item(5))->Value(), 1.0f);
}

TEST_F(ObjectsTest, TimeTextsAndTheTimeSetsOutsideRule)
{
  TTime ratio(view, At(6, 12));
  ratio.SetLabelType(32);
  ratio.SetValue(0.618f);
  EXPECT_EQ(ratio.TextA(), "0.618");
  ratio.SetLabelType(13);
  ratio.SetValue(21);
  EXPECT_EQ(ratio.TextA(), " 21TB");
  EXPECT_EQ(ratio.AlertDescription().left(6), "time >");
  EXPECT_TRUE(ratio.AlertFormula().startsWith(MakeTimeKindClause(false)));

  TTimeLineSet set(view);
  auto pivot = std::make_unique<TTime>(view, At(4, 12));
  pivot->SetLabelType(5);
  set.Add(std::move(pivot));
  auto ahead = std::make_unique<TTime>(view, At(view->RealBarCount() + 3, 12));
  ahead->SetLabelType(32);
  set.Add(std::move(ahead));
  EXPECT_FALSE(set.OutsideLoadedBars()) << "ratio lines may stand in the future bars";
  // Only the dates change here. The pivot line now stands before bar 1, and its label type 5 still
  // makes that count as outside.
  set.Item(0)->SetDates(view->BarDate(1) - 30);
  EXPECT_TRUE(set.OutsideLoadedBars()) << "a pivot line before the first bar";
  // The dates stay out of range; clearing this one label type is enough to stop the set from being
  // reported.
  set.Item(0)->SetLabelType(0);
  EXPECT_FALSE(set.OutsideLoadedBars()) << "unlabelled sets are never dropped";
}

TEST_F(ObjectsTest, AnchoredCopiesShiftsAndSpans)
{
  auto ref = TrendAt(3, 10, 7, 14);  // 4 bars, +4
  // The copy keeps the reference's span of 4 bars and 4 points, so from bar 10 at 20 it ends at
  // bar 14 at 24.
  auto copy = TTrend::CreateAnchored(*ref, At(10, 20));
  EXPECT_EQ(view->DateToBar(copy->Point2().Date), 14);
  EXPECT_FLOAT_EQ(copy->Point2().Price, 24.0f);
  EXPECT_EQ(copy->Color(), clRed);
  EXPECT_EQ(copy->Extension(), 0);
  // Beyond the last slot: clamped, the end price taken along the reference.
  const int last = view->TotalBarCount();
  // Only two of the four bars fit before the last slot. At 1 point per bar the end price is 20 + 2
  // = 22, not 24, so the slope is kept.
  auto clamped = TTrend::CreateAnchored(*ref, At(last - 2, 20));
  EXPECT_EQ(view->DateToBar(clamped->Point2().Date), last);
  EXPECT_FLOAT_EQ(clamped->Point2().Price, 22.0f);

  // Moving the first point to bar 5 at 30 carries the second along to bar 9 at 34; the shift after
  // it works on this moved line.
  ref->MoveTo(At(5, 30));
  EXPECT_EQ(view->DateToBar(ref->Point2().Date), 9);
  EXPECT_FLOAT_EQ(ref->Point2().Price, 34.0f);
  ref->ShiftBars(2, -1);
  EXPECT_EQ(view->DateToBar(ref->Date1()), 7);
  EXPECT_FLOAT_EQ(ref->Price1(), 29.0f);
  // A shift far past the end stops with the second point on the last slot.
  ref->ShiftBars(1000, 0);
  EXPECT_EQ(view->DateToBar(ref->Point2().Date), last);
  EXPECT_EQ(TrendAt(3, 10, 7, 12.5f)->SpanText(false), "4, 2.50");
}

TEST_F(ObjectsTest, LevelsBelowAndAboveGoReferenceLinesStay)
{
  TLineSet set(view);
  for (float p : {10.0f, 12.0f, 14.0f, 16.0f}) {
    auto level = std::make_unique<TPrice>(view, At(3, p));
    // A value of 0 marks the level at 12 as a reference line, which neither removal may take.
    level->SetValue(p == 12.0f ? 0.0f : 0.5f);
    set.Add(std::move(level));
  }
  // Only 10 goes: 12 is also below 13 but is a reference line.
  set.RemoveLevelsBelow(13);
  ASSERT_EQ(set.Count(), 3);
  EXPECT_FLOAT_EQ(set.Item(0)->Price1(), 12.0f);
  // 16 goes, while 14 equals the limit and stays.
  set.RemoveLevelsAbove(14);
  ASSERT_EQ(set.Count(), 2);
  EXPECT_FLOAT_EQ(set.Item(1)->Price1(), 14.0f);
}

TEST_F(ObjectsTest, PointsFromTheMouseAndDisplacements)
{
  const TSPointTool p = TSPointTool::CreateFromMouse(view, X(6) + 3, Y(17), false);
  EXPECT_DOUBLE_EQ(p.Date(), view->BarDate(6));
  EXPECT_NEAR(p.Price(), 17.0f, 0.2f);
  TDisplacement d = TDisplacement::CreateBetween(box_->Chart(), At(2, 10), At(5, 16));
  EXPECT_EQ(d.BarDelta(), 3);
  EXPECT_FLOAT_EQ(d.PriceDelta(), 6.0f);
  // Scale changes the displacement itself as well as returning the bars: 3 bars become 5 and 6
  // points become 9. The move from bar 4 at 10 therefore ends at bar 9 at 19.
  EXPECT_EQ(d.Scale(1.5), 5);  // 4.5 rounds away from zero
  TSPointTool moved(box_->Chart(), At(4, 10));
  moved.Displace(d);
  EXPECT_DOUBLE_EQ(moved.Date(), view->BarDate(9));
  EXPECT_FLOAT_EQ(moved.Price(), 19.0f);
}

TEST_F(ObjectsTest, SnapToBarTakesTheExtremeOrTheCloseWithinTolerance)
{
  QvGlobals.UseSnap = true;
  const TBar& bar = box_->Chart()->Bar(6);  // high close + 1, low close - 1
  const float span = std::fabs(view->PixelToPrice(0) - view->PixelToPrice(box_->height()));
  // The 5 passed to SnapPointToBar is a percentage of the window's price height, so the tolerance
  // is worked out here in the same way.
  const float tol = span * 0.05f;
  struct TCase {
    float price, want;
  };
  // Half a tolerance beyond the high or low snaps to it, and one and a half leaves the price
  // alone. A price 0.1 above the close is nearer to the close than to the high 1 above it, so the
  // close wins.
  const TCase cases[] = {{bar.High, bar.High}, {bar.High + tol * 0.5f, bar.High}, {bar.High + tol * 1.5f, bar.High + tol * 1.5f},
                         {bar.Low - tol * 0.5f, bar.Low}, {bar.Close + 0.1f, bar.Close}};
  for (const TCase& c : cases)
    EXPECT_FLOAT_EQ(SnapPointToBar(view, At(6, c.price), 5).Price, c.want) << c.price;
  QvGlobals.UseSnap = false;
  EXPECT_FLOAT_EQ(SnapPointToBar(view, At(6, bar.High + 0.01f), 5).Price, bar.High + 0.01f);
}

}  // namespace

namespace {

TEST_F(ObjectsTest, DrawnObjectsShowOnTheChart)
{
  TLineSet* main = box_->MainLineSet();
  auto trend = TrendAt(2, 11, 12, 25);
  // Extension 1 carries the line on past its second point at bar 12, which the red check at bar 15
  // relies on.
  trend->SetExtension(1);
  main->Add(std::move(trend));
  auto level = std::make_unique<TPrice>(view, At(4, 14));
  main->Add(std::move(level));
  auto set = std::make_unique<TTimeLineSet>(view);
  for (int bar : {6, 9, 14}) {
    auto line = std::make_unique<TTime>(view, At(bar, 13));
    line->SetLabelType(bar == 6 ? 5 : 32);
    line->SetValue(0.618f);
    line->SetPrice2(24);
    set->Add(std::move(line));
  }
  main->Add(std::move(set));

  QImage image(box_->size(), QImage::Format_RGB32);
  {
    // The block ends the painter before the image is saved and its pixels are read.
    QPainter painter(&image);
    TPaintContext canvas(painter, image.logicalDpiX());
    box_->RenderTo(canvas);
  }
  if (qEnvironmentVariableIsSet("TESS_SAVE_PNG"))
    image.save(qEnvironmentVariable("TESS_SAVE_PNG"));
  auto is = [&](int x, int y, TColor c) { return image.pixel(x, y) == ColorToQColor(c).rgb(); };
  // The time line in blue between its prices, nothing of it below price 1.
  int blue = 0;
  for (int y = Y(24); y <= Y(13); ++y)
    blue += is(X(9), y, clBlue);
  // Half of the rows is enough, because other drawing, such as the trend line crossing this
  // column, may cover some of the blue.
  EXPECT_GT(blue, (Y(13) - Y(24)) / 2);
  EXPECT_FALSE(is(X(9), Y(13) + 6, clBlue));
  // The trend line extends in red past its second point.
  const int x = X(15);
  // Continues the line in pixels from bar 2 through bar 12 to bar 15; the loop below allows one
  // row either way for rounding.
  const double yAt = Y(11) + double(x - X(2)) * (Y(25) - Y(11)) / (X(12) - X(2));
  bool red = false;
  for (int dy = -1; dy <= 1; ++dy)
    red = red || is(x, int(std::lround(yAt)) + dy, clRed);
  EXPECT_TRUE(red);
  // The joining line lies silver at price 2 between the first and last line.
  EXPECT_TRUE(is((X(9) + X(14)) / 2, Y(24), clSilver));
}

}  // namespace
