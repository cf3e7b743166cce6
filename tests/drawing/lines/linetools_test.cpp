/*
 * Drives the line tools directly, without a window: mouse moves and clicks go in as pixels, and
 * the lines left in the box's user set are measured in bars and prices. A test writes the options
 * file first and builds the tool afterwards, so that the tool sees those options. MouseClick
 * returns the tool's next state, which tells whether it waits for another point, starts over or
 * has finished. Finished sets are taken from the end of the user set and compared with geometry
 * worked out from the clicked points. The range angle tests add a chart with known swings and
 * catch the message boxes.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "chart/box/chartbox.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "drawing/drawingfixture.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/lines/linegeometry.h"
#include "drawing/tools/lines/linetools.h"
#include "timing/swingsfixture.h"

namespace {

// Shares one chart box among the helpers. The tools are mostly local objects that write into the
// box's user set, so a test with several cases clears that set before each.
class LineToolsTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    QvGlobals.UseSnap = false;
    // The current tool is global, so one left by an earlier test is dropped before this one
    // starts.
    FreeCurrentLineTool();
  }
  void TearDown() override { QvGlobals.UseSnap = true; }

  // Moves to the point before clicking, as a real mouse does, and returns the state after the
  // click. Prices pass through whole pixels, so a stored price can differ slightly from the one
  // given here.
  uint8_t Click(TLineTool& tool, int bar, float price)
  {
    tool.MouseMove(X(bar), Y(price), false);
    return tool.MouseClick(X(bar), Y(price), false);
  }

  TLineSet* Main() const { return box_->MainLineSet(); }
  TLine* Last() const { return Main()->Count() ? Main()->Item(Main()->Count() - 1) : nullptr; }
  // Null both for an empty user set and for a last member that is not a set.
  TLineSet* LastSet() const { return dynamic_cast<TLineSet*>(Last()); }
  int Bar(TDateTime date) const { return view->DateToBar(date); }

  // A line's price at a bar, along its bars.
  double PriceAt(const TLine& line, int bar) const
  {
    // Works in bar numbers, not dates, so weekends do not bend the line. Bars beyond the ends are
    // extrapolated: from bar 2 at 12 to bar 6 at 16, bar 10 gives 12 + 4 * 8 / 4 = 20.
    const int b1 = Bar(line.Date1()), b2 = Bar(line.Point2().Date);
    // Both points on one bar have no slope, and the formula below would divide by zero.
    if (b1 == b2)
      return line.Price1();
    return line.Price1() + double(line.PriceSpan()) * (bar - b1) / (b2 - b1);
  }
};

TEST_F(LineToolsTest, TrendLineTakesItsExtensionFromTheOptionText)
{
  struct TCase {
    const char* text;
    uint8_t stored, whileDrawing;
  };
  // The option text is matched with its case: "both" falls back to 0, as an unknown word does.
  // Both and Right take effect only once the line is stored, while Arrow already shows during
  // drawing.
  for (const TCase& c : {TCase{"Both", 2, 0}, TCase{"Right", 1, 0}, TCase{"Arrow", 5, 5},
                         TCase{"None", 0, 0}, TCase{"both", 0, 0}, TCase{"Sideways", 0, 0}}) {
    SCOPED_TRACE(c.text);
    root_.WriteFile("VuZezo.Ini", QByteArray("[TrendOptions]\nExtension=") + c.text + "\nLine Color=4660\n");
    Main()->Clear();
    TTrendTool tool(view);
    tool.MouseMove(X(3), Y(12), false);
    EXPECT_FALSE(tool.LabelText1().isEmpty()) << "the mouse price shows before the first point";
    ASSERT_EQ(tool.MouseClick(X(3), Y(12), false), tsSecondPoint);
    tool.MouseMove(X(9), Y(16), false);
    ASSERT_NE(tool.Element(), nullptr);
    // Read before the second click, while the element is still following the mouse.
    EXPECT_EQ(tool.Element()->Extension(), c.whileDrawing);
    EXPECT_EQ(tool.MouseClick(X(9), Y(16), false), tsFirstPoint) << "the tool stays for the next line";
    ASSERT_EQ(Main()->Count(), 1);
    auto* trend = dynamic_cast<TTrend*>(Main()->Item(0));
    ASSERT_NE(trend, nullptr);
    EXPECT_EQ(trend->Extension(), c.stored);
    EXPECT_EQ(trend->Color(), 4660u);
    EXPECT_EQ(Bar(trend->Date1()), 3);
    EXPECT_EQ(Bar(trend->Point2().Date), 9);
  }
}

// A named set for the eraser layouts.
std::unique_ptr<TLineSet> Named(TChartView* view, const char* name)
{
  auto set = std::make_unique<TLineSet>(view);
  set->SetText(QString::fromLatin1(name));
  return set;
}

// Writes the tree as text, a nested set as its name with the members in brackets, so that a whole
// layout can be compared in one string such as "A S(B T(D) C)".
QString Layout(const TLineSet& set)
{
  QStringList parts;
  for (int i = 0; i < set.Count(); ++i) {
    const TLine* m = set.Item(i);
    const auto* nested = dynamic_cast<const TLineSet*>(m);
    parts << (nested ? m->Text() + QStringLiteral("(") + Layout(*nested) + QStringLiteral(")") : m->Text());
  }
  return parts.join(QLatin1Char(' '));
}

TEST_F(LineToolsTest, EraserModesOnNestedSets)
{
  struct TCase {
    int mode;
    const char* target;  // the dot clicked, or "" for a click away from all
    const char* after;
  };
  // Mode 0 erases the clicked object, mode 1 the set that directly holds it, and mode 3 the other
  // members of that set. Clicking D in mode 1 therefore removes T but not S. An object directly in
  // the user set is erased alone in mode 1.
  const TCase cases[] = {
    {0, "D", "A S(B C)"},  // the emptied inner set goes with its last member
    {0, "B", "A S(T(D) C)"},
    {1, "D", "A S(B C)"},
    {1, "B", "A"},
    {1, "A", "S(B T(D) C)"},
    {3, "B", "A S(B)"},
    {3, "A", "A S(B T(D) C)"},  // directly in the user set: nothing to keep it from
    {0, "", "A S(B T(D) C)"},
  };
  struct TDotAt {
    const char* name;
    int bar;
    float price;
  };
  // Listed in the order the tree is filled, so index 2 is D, the only member of T.
  const TDotAt dots[] = {{"A", 2, 12}, {"B", 6, 14}, {"D", 10, 18}, {"C", 14, 20}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.target);
    Main()->Clear();
    auto dot = [&](int k) {
      auto d = std::make_unique<TDot>(view, At(dots[k].bar, dots[k].price));
      d->SetText(QString::fromLatin1(dots[k].name));
      return d;
    };
    Main()->Add(dot(0));
    auto s = Named(view, "S");
    s->Add(dot(1));
    auto t = Named(view, "T");
    t->Add(dot(2));
    s->Add(std::move(t));
    s->Add(dot(3));
    Main()->Add(std::move(s));
    ASSERT_EQ(Layout(*Main()), QStringLiteral("A S(B T(D) C)"));

    TEraseTool tool(view, c.mode);
    // The default point is away from the dots and stands for the case with an empty target.
    int x = X(17), y = Y(11);
    // The QByteArray makes this a comparison of contents; two char pointers would compare
    // addresses. The click lands 2 and 1 pixels off the dot, so the hit needs the eraser's
    // tolerance.
    for (const TDotAt& d : dots)
      if (QByteArray(d.name) == c.target)
        x = X(d.bar) + 2, y = Y(d.price) + 1;
    // The eraser waits for the next click whether or not it hit something.
    EXPECT_EQ(tool.MouseClick(x, y, false), tsFirstPoint);
    EXPECT_EQ(Layout(*Main()), QString::fromLatin1(c.after));
  }
  // Erase all frees everything at once.
  TEraseTool all(view, 2);
  // Mode 2 needs no click; the call itself empties the user set.
  all.EraseAll();
  EXPECT_EQ(Main()->Count(), 0);
}

// On a linear scale the parallel repeats the price change, 12 to 24 and so 18 to 30. On a log
// scale it repeats the ratio, 18 to 36, as equal ratios are what looks parallel there.
TEST_F(LineToolsTest, ParallelKeepsTheSpanAndTheChangeOrRatioOfPrices)
{
  for (const bool log : {false, true}) {
    SCOPED_TRACE(log ? "log scale" : "linear");
    box_->SetLogScale(log);
    View().SetRange(1, 20);
    Main()->Clear();
    TParallelTool tool(view);
    ASSERT_EQ(Click(tool, 3, 12), tsSecondPoint);
    ASSERT_EQ(Click(tool, 9, 24), tsThirdPoint);
    ASSERT_EQ(Click(tool, 5, 18), tsFinished);
    ASSERT_EQ(Main()->Count(), 2);
    const TLine& first = *Main()->Item(0);
    const TLine& parallel = *Main()->Item(1);
    EXPECT_EQ(Bar(parallel.Date1()), 5);
    // The bars of the first line, 9 - 3 = 6, are kept, so the parallel ends at bar 11.
    EXPECT_EQ(Bar(parallel.Point2().Date) - Bar(parallel.Date1()), 6);
    EXPECT_EQ(first.Extension(), 1);
    EXPECT_EQ(parallel.Extension(), 1);
    if (log)
      EXPECT_NEAR(parallel.Point2().Price / parallel.Price1(), first.Point2().Price / first.Price1(), 1e-4);
    else
      EXPECT_NEAR(parallel.PriceSpan(), first.PriceSpan(), 1e-4);
  }
  // Back to linear, since the part below expects an equal price change.
  box_->SetLogScale(false);

  // Started from an object: its copy joins at once and the click places it.
  Main()->Clear();
  auto line = std::make_unique<TTrend>(view, At(2, 12));
  line->SetPoint2(At(6, 16));
  // Taken before the move: the object keeps its address when the set becomes its owner.
  const TLine& original = *line;
  Main()->Add(std::move(line));
  TParallelTool from(view, original);
  // Two points are known from the object, so the tool begins at the third.
  EXPECT_EQ(from.State(), tsThirdPoint);
  EXPECT_EQ(from.CursorId(), 49);
  ASSERT_EQ(Main()->Count(), 2);
  // The copy spans four bars like its original, so a click at bar 10 puts its end at 14.
  EXPECT_EQ(Click(from, 10, 20), tsFinished);
  const TLine& copy = *Main()->Item(1);
  EXPECT_EQ(Bar(copy.Date1()), 10);
  EXPECT_EQ(Bar(copy.Point2().Date), 14);
  EXPECT_NEAR(copy.PriceSpan(), 4.0f, 1e-4);
  EXPECT_EQ(Bar(original.Date1()), 2) << "the reference stays where it was";

  // The copy erased while the tool still moves it: the tool lets go of it.
  TParallelTool again(view, original);
  // Takes away the original as well as the copy, so the reference to it must not be used from here
  // on.
  Main()->Clear();
  again.MouseMove(X(8), Y(18), false);
  // The tool still finishes in the normal way but adds nothing in place of the erased copy.
  EXPECT_EQ(again.MouseClick(X(8), Y(18), false), tsFinished);
  EXPECT_EQ(Main()->Count(), 0);
}

// The count is base and parallel, plus the extra channels, plus one dotted line per gap if a ratio
// is selected. For 2 lower and 1 upper that is 2 + 3 = 5 channel lines with 4 gaps, 9 in all.
TEST_F(LineToolsTest, BabsonChannelsRunBottomToTopWithTheBaseLineFirst)
{
  struct TCase {
    int lower, upper;
    bool row;            // one selected division ratio 0.5
    float third;         // price of the third click (the base runs 12 .. 15)
    int count, dotted;
  };
  for (const TCase& c : {TCase{0, 0, false, 17, 2, 0}, TCase{2, 1, true, 17, 9, 4},
                         TCase{1, 0, true, 8, 5, 2}}) {
    SCOPED_TRACE(testing::Message() << c.lower << "/" << c.upper << " third " << c.third);
    root_.WriteFile("VuZezo.Ini", QStringLiteral("[BabsonOptions]\nLowerLineCnt=%1\nUpperLineCnt=%2\n%3")
                                    .arg(c.lower)
                                    .arg(c.upper)
                                    .arg(c.row ? "R1=1,0.5\n" : "")
                                    .toUtf8());
    Main()->Clear();
    TBabsonTool tool(view);
    ASSERT_EQ(Click(tool, 3, 12), tsSecondPoint);
    ASSERT_EQ(Click(tool, 9, 15), tsThirdPoint);
    // Sets the channel width. The base is at 12.5 on bar 4, so a click at 17 gives a width of 4.5
    // above, and one at 8 the same width below.
    ASSERT_EQ(Click(tool, 4, c.third), tsFinished);
    TLineSet* set = LastSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), c.count);
    EXPECT_EQ(Bar(set->Item(0)->Date1()), 3) << "the base line leads";
    EXPECT_EQ(Bar(set->Item(0)->Point2().Date), 9);
    int dotted = 0;
    // Starts with the base, so index 0 is the one entry allowed to be out of order. Prices are
    // compared at bar 6, where the base is at 13.5.
    std::vector<double> channel{PriceAt(*set->Item(0), 6)};
    for (int i = 1; i < set->Count(); ++i) {
      if (set->Item(i)->PenStyle() == 2)
        ++dotted;
      else
        channel.push_back(PriceAt(*set->Item(i), 6));
    }
    EXPECT_EQ(dotted, c.dotted);
    // Without the base, the channel lines rise; the base sits in its place.
    std::vector<double> sorted = channel;
    std::sort(sorted.begin(), sorted.end());
    // Skips the base. With 2 lower and 1 upper the rest reads about 4.5, 9, 18 and 22.5, and the
    // base fills the gap at 13.5.
    std::vector<double> rest(channel.begin() + 1, channel.end());
    EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
    // Equal steps: every channel line one width from its neighbour.
    for (size_t i = 2; i < sorted.size(); ++i)
      EXPECT_NEAR(sorted[i] - sorted[i - 1], sorted[1] - sorted[0], 0.05);
  }
}

TEST(LineGeometryTest, ForkMidpointAndProngOrder)
{
  const TBarPrice handle{0, 100};
  // Even sum: the plain midpoint.
  const TBarPrice even = ForkMidpoint(handle, {10, 110}, {14, 120});
  EXPECT_DOUBLE_EQ(even.Bar, 12);
  EXPECT_DOUBLE_EQ(even.Price, 115);
  // Odd sum: the earlier bar, still on the line through the exact midpoint (11.5, 115).
  const TBarPrice odd = ForkMidpoint(handle, {10, 110}, {13, 120});
  EXPECT_DOUBLE_EQ(odd.Bar, 11);
  // At bar 11 the price is about 114.35, not 115: moving the point back half a bar without
  // correcting its price would tilt the median.
  EXPECT_NEAR(odd.Price, 100 + 15 * 11 / 11.5, 1e-9);

  // In order means that the first prong lies below the second, as seen along the fork.
  EXPECT_TRUE(ProngsInOrder(handle, {10, 90}, {10, 110}));
  EXPECT_FALSE(ProngsInOrder(handle, {10, 110}, {10, 90}));

  // A point along a segment, rounded to its bar, stays on a line of the slope.
  const TBarPrice q = PointAlongOnSlope({10, 100}, {13, 130}, 0.5, 2.0);
  // The exact point is bar 11.5 at 115. It is rounded up to 12, and half a bar at a slope of 2
  // adds 1, giving 116.
  EXPECT_DOUBLE_EQ(q.Bar, 12);
  EXPECT_DOUBLE_EQ(q.Price, 115 + 2.0 * 0.5);
}

TEST_F(LineToolsTest, PitchforkMedianProngsAndRatioLines)
{
  root_.WriteFile("VuZezo.Ini", "[AndrewsOptions]\nR1=1,0.5\nR2=1,0.25\nUpperLineCnt=2\n");
  // Both click orders must give the same arrangement: the prongs are sorted by position, so the
  // warning lines fall beyond the same side.
  for (const bool secondAbove : {true, false}) {
    SCOPED_TRACE(secondAbove ? "P2 above P3" : "P2 below P3");
    Main()->Clear();
    TAndrewsTool tool(view);
    EXPECT_EQ(tool.SnapPercent(), 500);
    const float p2 = secondAbove ? 22 : 12, p3 = secondAbove ? 12 : 22;
    ASSERT_EQ(Click(tool, 2, 16), tsSecondPoint);
    ASSERT_EQ(Click(tool, 8, p2), tsThirdPoint);
    ASSERT_EQ(Click(tool, 11, p3), tsFinished);
    TLineSet* set = LastSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->OutsideRule(), 1);
    // Median, two prongs, base, two ratio lines, then warning band 1 (its mid-line
    // and two ratio lines) and the outer line of band 1.
    ASSERT_EQ(set->Count(), 10);
    const TLine& median = *set->Item(0);
    EXPECT_EQ(Bar(median.Date1()), 2);
    EXPECT_EQ(Bar(median.Point2().Date), 9) << "8 + 11 is odd: the earlier bar";
    // Each prong starts at its clicked point, so the mean of their start prices is the price of
    // the exact midpoint, about 17.
    const double midPrice = (set->Item(1)->Price1() + set->Item(2)->Price1()) / 2.0;
    // The median passes the exact midpoint (bar 9.5).
    const double at95 = median.Price1() + (PriceAt(median, 9) - median.Price1()) * 7.5 / 7.0;
    // The stored median ends at bar 9, 7 bars from its handle, so it is carried on to 7.5 bars
    // before comparing.
    EXPECT_NEAR(at95, midPrice, 1e-3);

    const TLine& first = *set->Item(1);
    const TLine& second = *set->Item(2);
    EXPECT_TRUE(ProngsInOrder({median.Date1(), median.Price1()}, {first.Date1(), first.Price1()},
                              {second.Date1(), second.Price1()}));
    const TLine& base = *set->Item(3);
    // Unlike the prongs, the base keeps the click order, running from the third point back to the
    // second.
    EXPECT_EQ(Bar(base.Date1()), 11);
    EXPECT_EQ(Bar(base.Point2().Date), 8);
    // The 0.5 ratio line is the median again; the 0.25 one a quarter of the way.
    const TLine& half = *set->Item(4);
    const TLine& quarter = *set->Item(5);
    EXPECT_EQ(half.PenStyle(), 2);
    // Agreement at two bars proves both position and slope.
    for (int bar : {12, 15}) {
      EXPECT_NEAR(PriceAt(half, bar), PriceAt(median, bar), 1e-3);
      EXPECT_NEAR(PriceAt(quarter, bar), PriceAt(first, bar) + 0.25 * (PriceAt(second, bar) - PriceAt(first, bar)),
                  1e-3);
    }
    // Warning lines beyond the second prong: the band's mid-line one width
    // away, then its outer prong line.
    const double width = PriceAt(second, 14) - PriceAt(first, 14);
    // With P2 above P3, the prongs at bar 14 are near 12.4 and 22.8, so the width is 10.4. The
    // band's mid-line is then at 17.6 + 10.4 = 28, and its outer line at 33.2.
    EXPECT_NEAR(PriceAt(*set->Item(6), 14), PriceAt(median, 14) + width, 1e-3);
    EXPECT_EQ(set->Item(6)->PenStyle(), 0);
    EXPECT_NEAR(PriceAt(*set->Item(9), 14), PriceAt(second, 14) + width, 1e-3);
  }
}

TEST_F(LineToolsTest, GannFanInTicksFollowsOnlyTheMouseColumn)
{
  const float tick = box_->Chart()->TickSize();
  ASSERT_GT(tick, 0);
  struct TCase {
    const char* dir;
    QByteArray rows;
    std::vector<float> stored;  // ratios of the stored lines
  };
  // In a row such as 2x1 the first number is divided by the second to give the ratio. The last
  // case has its 1x1 row unselected, so that line must not be stored although the other ratios are
  // measured against it.
  const TCase cases[] = {
    {"Up", "R1=1,2x1\nR2=1,1x1\nR3=1,1x2\n", {2, 1, 0.5}},
    {"Down", "R1=1,2x1\nR2=1,1x1\n", {2, 1}},
    {"Up", "R1=1,2x1\nR3=1,1x2\nR5=0,1x1\n", {2, 0.5}},  // no 1x1 row: no 1x1 line
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir << " " << c.rows.constData());
    root_.WriteFile("VuZezo.Ini", "[GannOptions]\nDefine1x1=UseTics\nTicsPerBar=10\nDrawDir=" +
                                    QByteArray(c.dir) + "\n" + c.rows);
    Main()->Clear();
    TGannAnglesTool tool(view);
    ASSERT_EQ(Click(tool, 3, 15), tsSecondPoint);
    // Read from the element rather than assumed to be 15, because the click was rounded to a
    // pixel. It must be read before the click that finishes the tool.
    const float pivot = tool.Element()->Price1();
    // The move goes above the pivot and the click below it, yet the result must be the same:
    // direction comes from DrawDir and length from the clicked bar.
    tool.MouseMove(X(12), Y(28), false);
    ASSERT_EQ(tool.MouseClick(X(8), Y(11), false), tsFinished);
    TLineSet* set = LastSet();
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), int(c.stored.size()));
    // The 1x1 line moves 10 ticks a bar over the 5 bars from 3 to 8, that is 50 ticks, up or down.
    // The 2x1 line then moves 100.
    const float oneByOne = (QByteArray(c.dir) == "Up" ? 1 : -1) * tick * 10 * 5;
    for (int i = 0; i < set->Count(); ++i) {
      auto* angle = dynamic_cast<TTrend*>(set->Item(i));
      ASSERT_NE(angle, nullptr);
      EXPECT_FLOAT_EQ(angle->Value(), c.stored[size_t(i)]);
      EXPECT_EQ(Bar(angle->Date1()), 3);
      EXPECT_EQ(Bar(angle->Point2().Date), 8);
      EXPECT_NEAR(angle->Point2().Price, pivot + angle->Value() * oneByOne, 1e-3);
    }
  }
}

// A chart with primary swings at bars 1 (L), 4 (H), 9 (L), 11 (H), 16 (L) and 20 (H).
class RangeAngleTest : public LineToolsTest {
protected:
  // Does not call the parent's SetUp, because it opens a chart of its own; the two global resets
  // are therefore repeated here. The inherited TearDown still applies.
  void SetUp() override
  {
    QvGlobals.UseSnap = false;
    FreeCurrentLineTool();
    const std::vector<THLC> turns = Turns();
    Open(WeekdayBars(turns), 420, 300);
    view = box_->View();
  }

  // The manager type is a parameter so that a test can swap in one with other pivots while the
  // loaded swings stay the same.
  template <typename TManager>
  void LoadSwings()
  {
    auto m = std::make_unique<TManager>(box_.get(), &box_->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    // Filled in before the manager is handed over, as the box becomes its owner on the next line.
    m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
    box_->SetSwingsManager(std::move(m));
  }
};

// Swings whose pivots all lie off the chart: none is near any bar.
class TFarSwingsManager : public TTestSwingsManager {
public:
  using TTestSwingsManager::TTestSwingsManager;
  TSwingPoint GetSwing(int32_t, int32_t) const override { return TSwingPoint(); }
};

TEST_F(RangeAngleTest, AutomaticAnglesNeedThreeSwingsFromANearPivot)
{
  root_.WriteFile("VuZezo.Ini", "[RetAngleRatios]\nAutomatic=1\nR5=1,0.500\nR6=1,0.618\n");
  QStringList shown;
  // Stands in for the message box: it records the text and answers at once, so no dialog waits. It
  // refers to the local list and must be taken out before that list goes, which the last line
  // does.
  auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return mrOk;
  });
  // Without a swings manager the click is refused with a message and the tool stays at its first
  // point.
  box_->SetSwingsManager(nullptr);
  {
    TRetAnglesTool tool(view);
    EXPECT_EQ(Click(tool, 9, 100), tsFirstPoint);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Load a Swing File and try again.")});
  }
  LoadSwings<TTestSwingsManager>();
  struct TCase {
    int bar;
    bool drawn;
  };
  // After bar 16 there is one more swing, after 11 there are two, and after 9 three, which is
  // enough. The drawn case must stay last, because the user set is cleared in each round and the
  // checks below read its result.
  for (const TCase& c : {TCase{16, false}, TCase{11, false}, TCase{9, true}}) {
    SCOPED_TRACE(c.bar);
    shown.clear();
    Main()->Clear();
    TRetAnglesTool tool(view);
    EXPECT_EQ(Click(tool, c.bar, 100), tsFirstPoint);
    EXPECT_EQ(Main()->Count(), c.drawn ? 1 : 0);
    EXPECT_EQ(shown.size(), c.drawn ? 0 : 1);
    if (!c.drawn) {
      EXPECT_EQ(shown.value(0), QStringLiteral("Chosen pivot is too close to end of Swing File."));
    }
  }
  // From the low at 9 (94.5 .. 104.5 wide bars: low 104.5) to the ratio points of
  // the high at 11 (125.5) and the low at 16 (94.5).
  TLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 2);
  EXPECT_EQ(Bar(set->Item(0)->Date1()), 9);
  // The start is the pivot's own price, not the 100 that was clicked.
  EXPECT_FLOAT_EQ(set->Item(0)->Price1(), 104.5f);
  EXPECT_EQ(Bar(set->Item(0)->Point2().Date), 14);  // 11 + 0.5 * 5, rounded
  // The high at 125.5 and the low at 94.5 are 31 apart, so half way down is 110.
  EXPECT_FLOAT_EQ(set->Item(0)->Point2().Price, 110.0f);
  EXPECT_EQ(Bar(set->Item(1)->Point2().Date), 14);  // 11 + 0.618 * 5
  // The bar is rounded from 14.09 to 14, but the price keeps the exact ratio: 125.5 - 19.158 =
  // 106.342.
  EXPECT_NEAR(set->Item(1)->Point2().Price, 125.5 - 0.618 * 31, 1e-3);

  // No pivot near the click: refused without reading a swing.
  LoadSwings<TFarSwingsManager>();
  Main()->Clear();
  shown.clear();
  TRetAnglesTool tool(view);
  EXPECT_EQ(Click(tool, 9, 100), tsFirstPoint);
  EXPECT_EQ(Main()->Count(), 0);
  // A click without a near pivot passes without a message, unlike a pivot too close to the end.
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_FALSE(tool.LabelText1().isEmpty());
  SetMessageBoxResponder(previous);
}

TEST_F(LineToolsTest, ManualRangeAnglesStayActiveAfterEachSet)
{
  // Without the Automatic entry the tool takes three clicks and needs no swings.
  root_.WriteFile("VuZezo.Ini", "[RetAngleRatios]\nR5=1,0.500\nUse Closes=1\n");
  TRetAnglesTool tool(view);
  for (int round = 1; round <= 2; ++round) {
    ASSERT_EQ(Click(tool, 2, 30), tsSecondPoint);
    ASSERT_EQ(Click(tool, 6, 14), tsThirdPoint);
    ASSERT_EQ(Click(tool, 12, 22), tsFirstPoint);
    // One set is added per round, so the second does not replace the first.
    ASSERT_EQ(Main()->Count(), round);
  }
  const TLine& angle = *LastSet()->Item(0);
  // With Use Closes the clicked 30 gives way to the close of the clicked bar.
  EXPECT_FLOAT_EQ(angle.Price1(), 11.0f) << "A takes the close of bar 2";
  EXPECT_EQ(Bar(angle.Point2().Date), 9);
  // Half way from bar 6 to 12 is bar 9, and half way from 14 to 22 is 18. The tolerance covers
  // pixel rounding.
  EXPECT_NEAR(angle.Point2().Price, 18.0, 0.3);
}

}  // namespace
