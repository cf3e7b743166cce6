/*
 * Checks the tools that put time lines on a chart: projections from two or three points, cycles,
 * counts, dates from a file, and lines drawn from the latest pivots. A test writes the settings,
 * creates the tool, feeds it pixel positions made from bars and prices, and reads the resulting
 * set back from the box's main line set. Dates are mostly turned into bar numbers for comparison,
 * and label types tell the kinds of line apart. Report tools differ: their drawing goes to a
 * scratch line set and a hook decides whether it stays.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/box/chartbox.h"
#include "core/log/messagebox.h"
#include "drawing/drawingfixture.h"
#include "drawing/tools/timetools.h"
#include "support/testsupport.h"
#include "timing/swingsfixture.h"

namespace {

// The tools here are local objects that the tests call directly; they are not put in the
// current-tool slot, which SetUp empties.
class TimeToolTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    FreeCurrentLineTool();
  }

  void UseCalendarDays()
  {
    box_->State().SetDayAxis(12);
    // The range is set again after the change of axis so that the view spans the chart from its
    // first bar to its last.
    View().SetRange(1, box_->Chart()->BarCount());
  }

  // Clicks at the bar's column (and the price's row) through the tool's road.
  uint8_t Click(TLineTool& tool, int bar, float price = 15.0f)
  {
    // The move comes first, as with a real mouse, because a tool may place its line where the
    // mouse last was. Tests that need the two to differ call MouseClick themselves.
    tool.MouseMove(X(bar), Y(price), false);
    return tool.MouseClick(X(bar), Y(price), false);
  }

  TTimeLineSet* LastSet() const
  {
    TLineSet* main = box_->MainLineSet();
    // Gives null when the main set is empty and also when its last member is not a time line set,
    // so callers check it before use.
    return main->Count() ? dynamic_cast<TTimeLineSet*>(main->Item(main->Count() - 1)) : nullptr;
  }

  // Member dates by label type.
  static std::vector<TDateTime> DatesOf(const TLineSet& set, uint8_t label)
  {
    // Member order is kept, so comparing with an expected list also checks the order in which the
    // tool added its lines.
    std::vector<TDateTime> out;
    for (int i = 0; i < set.Count(); ++i)
      if (set.Item(i)->LabelType() == label)
        out.push_back(set.Item(i)->Date1());
    return out;
  }
};

// The two dates are seven days apart but only five bars, as the weekend has no bars. That gap is
// what makes the bar and calendar cases give different results.
constexpr TDateTime kJan3 = 45294.0;  // bar 3, a Wednesday
constexpr TDateTime kJan10 = 45301.0; // bar 8

struct TProjectionCase {
  const char* name;
  bool calendar;
  int first, second;          // clicked bars
  std::vector<double> ratio;  // expected ratio-line dates (bars, or dates on calendar charts)
  std::vector<double> internal;
  // 9 is the start line's type and 5 the end line's; the end line comes first when it lies before
  // the start.
  uint8_t firstMember;        // label type of the set's first member
};

class FibTime2Test : public TimeToolTest, public ::testing::WithParamInterface<TProjectionCase> {};

TEST_P(FibTime2Test, ProjectsTheTableRatiosBetweenTwoPivots)
{
  const TProjectionCase& c = GetParam();
  // The leading 0 or 1 switches a row on or off, so 0.500 in R2 gives no line. R13 gives the
  // internal line through UseInternal. Color4 and Width4 belong to the fourth row, ratio 1.000.
  root_.WriteFile("VuZezo.Ini", "[Time2Ratios]\nR1=1,0.382\nR2=0,0.500\nR3=1,0.618\nR4=1,1.000\n"
                                "R5=1,1.618\nR13=1,0.5\nUseInternal=True\nColor4=255\nWidth4=3\n");
  if (c.calendar)
    UseCalendarDays();
  TFibTime2Tool tool(view);
  ASSERT_EQ(Click(tool, c.first, 14), tsSecondPoint);
  ASSERT_EQ(Click(tool, c.second, 18), tsFinished);
  TTimeLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  // Start, end, four ratio lines and one internal line make seven.
  ASSERT_EQ(set->Count(), 7);
  EXPECT_EQ(set->Item(0)->LabelType(), c.firstMember);

  std::vector<double> ratio, internal;
  // Type 32 marks ratio lines and 11 internal ones. Calendar cases compare dates, as a line may
  // fall on a day without a bar, such as Saturday 13 January.
  for (TDateTime d : DatesOf(*set, 32))
    ratio.push_back(c.calendar ? d : double(view->DateToBar(d)));
  for (TDateTime d : DatesOf(*set, 11))
    internal.push_back(c.calendar ? d : double(view->DateToBar(d)));
  EXPECT_EQ(ratio, c.ratio);
  EXPECT_EQ(internal, c.internal);

  for (int i = 0; i < set->Count(); ++i) {
    EXPECT_EQ(set->Item(i)->Extension(), 3) << "no long lines: ticks at the joining line";
    EXPECT_FLOAT_EQ(set->Item(i)->Point2().Price, 18.0f) << "joining line at the second click";
  }
  // Start and end take the first two places and the rows for 0.382 and 0.618 the next two, so
  // index 4 is ratio 1.000.
  const auto* ratioOne = static_cast<TTime*>(set->Item(4));
  EXPECT_FLOAT_EQ(ratioOne->Value(), 1.0f);
  EXPECT_EQ(ratioOne->Color(), 255);
  EXPECT_EQ(ratioOne->Width(), 3);
}

INSTANTIATE_TEST_SUITE_P(
  Cases, FibTime2Test,
  ::testing::Values(
    // Bars: span 5 bars, ratio lines from the end (bar 8 + round(r x 5)), the
    // internal 0.5 from the start (2.5 rounds to 2).
    TProjectionCase{"BarsForward", false, 3, 8, {10, 11, 13, 16}, {5}, 9},
    // Bars, second point first: the span is absolute and measured from the second point.
    TProjectionCase{"BarsBackward", false, 8, 3, {5, 6, 8, 11}, {10}, 5},
    // Calendar days: span 7 days from 3 to 10 January.
    TProjectionCase{"CalendarForward", true, 3, 8,
                    {kJan10 + 3, kJan10 + 4, kJan10 + 7, kJan10 + 11}, {kJan3 + 4}, 9},
    // Calendar days backward: measured from the first point.
    TProjectionCase{"CalendarBackward", true, 8, 3,
                    {kJan10 + 3, kJan10 + 4, kJan10 + 7, kJan10 + 11}, {kJan10 + 7 + 4}, 5}),
  [](const auto& info) { return std::string(info.param.name); });

// Fifteen-minute bars, 26 a session over two sessions: bar counts run across the night.
TEST_F(TimeToolTest, IntradayProjectionCountsBarsAcrossSessions)
{
  std::vector<TFixtureBar> bars;
  for (int i = 0; i < 52; ++i) {
    // The integer division adds a whole day from the 27th bar on, and the remainder restarts the
    // clock at 9:30, so bars 1 to 26 are 4 March and 27 to 52 are 5 March.
    const TDateTime day = EncodeDate(2024, 3, 4) + i / 26;
    const float c = 50.0f + float(i % 7);
    bars.push_back({day + EncodeTime(9, 30) + (i % 26) * 15 / 1440.0, c, c + 0.5f, c - 0.5f, c, 10.0f});
  }
  root_.WriteFile("i.csv", PriceFileText(bars, true));
  const int32_t chart = AddChartRecord(root_, QStringLiteral("Intra"), QStringLiteral("i.csv"), QChar('I'));
  // Replacing the box destroys the fixture's first one, so the view pointer has to be taken anew
  // before any tool is made.
  box_ = std::make_unique<TQvChartBox>();
  box_->resize(840, 200);
  ASSERT_EQ(box_->OpenChart(false, chart, QChar(' ')), 0);
  ASSERT_EQ(box_->IntervalLetter(), 'I');
  view = box_->View();
  View().SetRange(1, box_->Chart()->BarCount());
  root_.WriteFile("VuZezo.Ini", "[Time2Ratios]\nR1=1,0.382\nR3=1,0.618\nR4=1,1.000\nR5=1,1.618\n"
                                "R13=1,0.5\nUseInternal=True\n");
  TFibTime2Tool tool(view);
  ASSERT_EQ(Click(tool, 20, 52), tsSecondPoint);
  ASSERT_EQ(Click(tool, 25, 54), tsFinished);
  TTimeLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  std::vector<int> ratio, internal;
  for (TDateTime d : DatesOf(*set, 32))
    ratio.push_back(view->DateToBar(d));
  for (TDateTime d : DatesOf(*set, 11))
    internal.push_back(view->DateToBar(d));
  // The span is 25 - 20 = 5 bars, giving 25 + 2, 3, 5 and 8; the internal line is 20 + 2. Bar 27
  // is the first of the second session, hence the date at 9:30 checked below.
  EXPECT_EQ(ratio, (std::vector<int>{27, 28, 30, 33}));
  EXPECT_EQ(internal, (std::vector<int>{22}));
  EXPECT_DOUBLE_EQ(DatesOf(*set, 32)[0], EncodeDate(2024, 3, 5) + EncodeTime(9, 30));
}

TEST_F(TimeToolTest, TwoPointProjectionRefusesPointsAfterTheLastBarAndShowsOnlyTheStartNearIt)
{
  TFibTime2Tool tool(view);
  // Two slots past the last real bar; the assertion makes sure the axis really has that slot, or
  // the click would test nothing.
  const int future = view->RealBarCount() + 2;
  ASSERT_GT(view->TotalBarCount(), future);
  // A refused click leaves the state as it was: still waiting for the first point here, and for
  // the second point at the end of the test.
  EXPECT_EQ(Click(tool, future), tsFirstPoint);
  EXPECT_EQ(Click(tool, 5), tsSecondPoint);
  // Each drawing goes onto a fresh white image of the box's size, so two of them can be compared
  // pixel by pixel.
  auto render = [&](const std::function<void(QPainter&)>& paint) {
    QImage image(box_->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
  };
  auto band = [&](QPainter& p) { tool.RepaintRubberBand(p); };
  // The scratch set's first member is the start line, which serves as the picture to compare with.
  auto startOnly = [&](QPainter& p) { tool.ScratchSet()->Item(0)->Draw(p); };
  tool.MouseMove(X(9), Y(18), false);
  EXPECT_NE(render(band), render(startOnly)) << "the projection shows away from the start line";
  // Three pixels beside the start line, against four whole bars in the move before.
  tool.MouseMove(X(5) + 3, Y(18), false);
  EXPECT_EQ(render(band), render(startOnly)) << "only the start line while the mouse is near it";
  EXPECT_EQ(Click(tool, future), tsSecondPoint);
  EXPECT_EQ(box_->MainLineSet()->Count(), 0);
}

TEST_F(TimeToolTest, SetWrittenToTheWorkspaceReadsBackEqual)
{
  root_.WriteFile("VuZezo.Ini", "[Time2Ratios]\nR1=1,0.382\nR3=1,0.618\nShowLabels=True\n");
  TFibTime2Tool tool(view);
  Click(tool, 4, 13);
  Click(tool, 9, 19);
  TTimeLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  // Index 2 is the first ratio line. A text of its own shows that the text is written and read for
  // a single member.
  set->Item(2)->SetText(QStringLiteral("note"));

  pugi::xml_document doc;
  pugi::xml_node chartbox = doc.append_child("chartbox");
  box_->MainLineSet()->WriteElement(chartbox);
  TLineSet loaded(view);
  // The time line set is nested: it is the one member of the line set written, so it has to be
  // read back as a set inside a set.
  loaded.ReadElement(chartbox.child("lineSet"));
  ASSERT_EQ(loaded.Count(), 1);
  auto* back = dynamic_cast<TTimeLineSet*>(loaded.Item(0));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Count(), set->Count());
  for (int i = 0; i < set->Count(); ++i) {
    const auto* a = static_cast<TTime*>(set->Item(i));
    // The checked cast shows that the reader made a time line again and not just some other line
    // with the same values.
    const auto* b = dynamic_cast<TTime*>(back->Item(i));
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->Date1(), a->Date1()) << i;
    EXPECT_FLOAT_EQ(b->Point1().Price, a->Point1().Price);
    EXPECT_FLOAT_EQ(b->Point2().Price, a->Point2().Price);
    EXPECT_EQ(b->LabelType(), a->LabelType());
    EXPECT_EQ(b->Extension(), a->Extension());
    EXPECT_EQ(b->Color(), a->Color());
    EXPECT_FLOAT_EQ(b->Value(), a->Value());
    EXPECT_EQ(b->Text(), a->Text());
  }
}

TEST_F(TimeToolTest, SingleTimeLineStaysActiveAndGoesSilver)
{
  TTimeLineTool tool(view);
  EXPECT_EQ(tool.CursorId(), 30);
  // The first click leaves the line hanging on the mouse. The second drops it and returns to the
  // first point, ready for another line.
  EXPECT_EQ(Click(tool, 6), tsSecondPoint);
  tool.MouseMove(X(7), Y(12), false);
  EXPECT_EQ(tool.MouseClick(X(7), Y(12), false), tsFirstPoint);
  ASSERT_EQ(box_->MainLineSet()->Count(), 1);
  const TLine* line = box_->MainLineSet()->Item(0);
  // A single time line goes into the main set by itself, not wrapped in a time line set.
  EXPECT_EQ(line->TagName(), QStringLiteral("time"));
  EXPECT_DOUBLE_EQ(line->Date1(), view->BarDate(7)) << "where the mouse left it";
  EXPECT_EQ(line->Color(), clSilver);
  EXPECT_EQ(line->LabelType(), 33);
}

TEST_F(TimeToolTest, ThreePointProjectionFromTheThirdPoint)
{
  root_.WriteFile("VuZezo.Ini", "[Time3Ratios]\nR3=1,0.618\nR4=1,1.000\nUseLongLines=True\n");
  TFibTime3Tool tool(view);
  EXPECT_EQ(Click(tool, 2), tsSecondPoint);
  EXPECT_EQ(Click(tool, 7), tsThirdPoint);
  EXPECT_EQ(Click(tool, 10, 17), tsFinished);
  TTimeLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  std::vector<int> bars;
  for (TDateTime d : DatesOf(*set, 32))
    bars.push_back(view->DateToBar(d));
  EXPECT_EQ(bars, (std::vector<int>{13, 15}));  // 10 + round(0.618 x 5), 10 + 5
  EXPECT_EQ(view->DateToBar(DatesOf(*set, 8).front()), 10);
  // UseLongLines gives extension 1, where the two-point projection without long lines gives 3.
  EXPECT_EQ(set->Item(0)->Extension(), 1);
}

TEST_F(TimeToolTest, CycleAccordionRepeatsWholeBarsAndNothingForAZeroCycle)
{
  // LineCount is 2 but ToEndOfScreen takes precedence, so six lines follow the start below instead
  // of two.
  root_.WriteFile("VuZezo.Ini", "[CycleAccordion]\nLineCount=2\nToEndOfScreen=1\nLong Lines=0\n");
  TCycleAccordionTool tool(view);
  ASSERT_EQ(Click(tool, 3), tsSecondPoint);
  // Beyond 5 pixels but still on the start bar: a cycle of no length.
  tool.MouseMove(X(3) + 8, Y(15), false);
  ASSERT_NE(tool.ScratchSet(), nullptr);
  // A cycle of zero bars has nowhere to repeat to, so the start line stands alone.
  EXPECT_EQ(tool.ScratchSet()->Count(), 1);
  // Three bars on: lines every three bars to the screen's end.
  tool.MouseMove(X(6), Y(15), false);
  std::vector<int> bars;
  // The start line and its repeats share label type 0, so the start is checked and taken off
  // before the repeats are compared.
  for (TDateTime d : DatesOf(*tool.ScratchSet(), 0))
    bars.push_back(view->DateToBar(d));
  EXPECT_EQ(bars.front(), 3);
  bars.erase(bars.begin());
  EXPECT_EQ(bars, (std::vector<int>{6, 9, 12, 15, 18, 21}));
  EXPECT_EQ(tool.MouseClick(X(6), Y(15), false), tsFinished);
  ASSERT_NE(LastSet(), nullptr);
  EXPECT_EQ(LastSet()->Item(0)->Color(), 128);
  EXPECT_EQ(LastSet()->Item(1)->Extension(), 3);
}

// A line count from a damaged settings file draws no more lines than the
// end-of-screen mode does: each way at most kMaxAccordionLines.
TEST_F(TimeToolTest, CycleAccordionLineCountFromTheSettingsIsBounded)
{
  root_.WriteFile("VuZezo.Ini", "[CycleAccordion]\nLineCount=1000000\nToEndOfScreen=0\n");
  // The limit is applied when the options are read, so the tool already receives the reduced
  // count.
  EXPECT_EQ(TCycleAccordionOptions::Create().LineCount, kMaxAccordionLines);
  TCycleAccordionTool tool(view);
  ASSERT_EQ(Click(tool, 3), tsSecondPoint);
  tool.MouseMove(X(6), Y(15), false);
  ASSERT_NE(tool.ScratchSet(), nullptr);
  // The start line comes on top of the limit.
  EXPECT_EQ(tool.ScratchSet()->Count(), 1 + kMaxAccordionLines);
}

TEST_F(TimeToolTest, CountsFromAPointWithAndWithoutRepeat)
{
  // Of the three rows switched on just the first gives a line: 2 + 5 = bar 7. A count of 0 gives
  // none, and neither does one that runs off the axis.
  root_.WriteFile("VuZezo.Ini", "[TDTimeCounts]\nR1=1,5\nR2=1,600\nR3=1,0\nRepeatEnabled=False\n");
  {
    TTimeCountsTool tool(view);
    ASSERT_EQ(Click(tool, 2), tsSecondPoint);
    ASSERT_EQ(Click(tool, 4, 12), tsFinished);
  }
  TTimeLineSet* once = LastSet();
  ASSERT_NE(once, nullptr);
  ASSERT_EQ(once->Count(), 2);  // the start and one line; 600 bars reach past the last slot
  EXPECT_EQ(view->DateToBar(once->Item(1)->Date1()), 7);
  EXPECT_FLOAT_EQ(once->Item(1)->Point2().Price, 12.0f);

  root_.WriteFile("VuZezo.Ini", "[TDTimeCounts]\nR1=1,5\nRepeatEnabled=True\n");
  TTimeCountsTool tool(view);
  Click(tool, 2);
  // A second click on the start bar is accepted; it ends the tool and has no effect on the
  // counting.
  Click(tool, 2);
  std::vector<int> bars;
  for (TDateTime d : DatesOf(*LastSet(), 13))
    bars.push_back(view->DateToBar(d));
  std::vector<int> want;
  // Repeats run 7, 12, 17 and on while the bar is below the total count, which takes in the blank
  // slots after the last real bar.
  for (int b = 7; b < view->TotalBarCount(); b += 5)
    want.push_back(b);
  EXPECT_EQ(bars, want);
}

TEST_F(TimeToolTest, ReportToolsHandTheirDrawingToTheCustomTimeReport)
{
  struct TAsked {
    int a, b, kind, c;
    TLine* drawing;
  };
  std::vector<TAsked> asked;
  bool keep = true;
  // The hook's answer stands for the user's Yes or No on keeping the drawing. It refers to local
  // variables, so it has to be removed before the test returns.
  SetCustomTimeReportHook([&](int32_t a, int32_t b, int kind, TLine* d, int32_t c) {
    asked.push_back({a, b, kind, c, d});
    return keep;
  });
  root_.WriteFile("VuZezo.Ini", "[CT2Ratios]\nR1=1,0.618\nR13=1,0.5\nUseInternal=False\n");
  {
    TTime2ForCustomPriceReportTool tool(view);
    EXPECT_EQ(Click(tool, 9), tsSecondPoint);
    EXPECT_EQ(Click(tool, 4), tsFinished);
  }
  ASSERT_EQ(asked.size(), 1u);
  // The bars arrive in the order clicked, 9 then 4, and are not sorted by date.
  EXPECT_EQ(asked[0].a, 9);
  EXPECT_EQ(asked[0].b, 4);
  EXPECT_EQ(asked[0].kind, 6);
  // The accepted drawing lies in scratch line set 0, and the main line set stays empty.
  TLineSet* custom = box_->ScratchLineSet(0);
  ASSERT_NE(custom, nullptr);
  ASSERT_EQ(custom->Count(), 1);
  auto* set = dynamic_cast<TLineSet*>(custom->Item(0));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Count(), 3) << "start, end and one ratio line; no internal lines without UseInternal";
  EXPECT_EQ(set->Item(0)->LabelType(), 5) << "the end line first when it lies before the start";
  EXPECT_EQ(set->Item(0)->Color(), clRed);
  EXPECT_EQ(box_->MainLineSet()->Count(), 0);

  // The second click ends the projection at its own bar, not where the mouse last moved.
  keep = false;
  {
    TTime2ForCustomPriceReportTool tool(view);
    Click(tool, 3);
    tool.MouseMove(X(12), Y(15.0f), false);
    EXPECT_EQ(tool.MouseClick(X(7), Y(15.0f), false), tsFinished);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].a, 3);
  EXPECT_EQ(asked[1].b, 7);
  // Dropping this entry lets the next request be found at index 1 again.
  asked.pop_back();

  {
    TTimeLineForCustomPriceReportTool tool(view, 9);
    Click(tool, 6);
    EXPECT_EQ(Click(tool, 7), tsFinished);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].kind, 9);
  // The line is reported at bar 7, that of the second click, while the first was at bar 6. The
  // kind is the 9 given to the constructor.
  EXPECT_EQ(asked[1].a, 7);
  // The one member left is the drawing accepted at the start; both refused ones are gone.
  EXPECT_EQ(custom->Count(), 1) << "a No removes the drawing again";
  SetCustomTimeReportHook(nullptr);
}

TEST(DateFileText, FormatLineCommentsAndBadLines)
{
  // The apostrophe line and the blank line are skipped and dd/mm/yyyy sets the order of day and
  // month. 31 February and the line without a date are dropped, which leaves three entries.
  const QString text = "' my dates\n\ndd/mm/yyyy\n05/03/2001,Turn,Red,3\n06032001\tBare\n"
                       "31/02/2001,Impossible\nnot a date\n07/03/2001,Plain,NoSuchColour,x\n";
  // The second argument is the colour for entries that name none or one that is not known. A width
  // that is not a number becomes 1.
  const std::vector<TDateFileEntry> e = ParseDateFileText(text, 0xFF00FF);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_DOUBLE_EQ(e[0].Date, EncodeDate(2001, 3, 5));
  EXPECT_EQ(e[0].Text, "Turn");
  EXPECT_EQ(e[0].Color, 255);
  EXPECT_EQ(e[0].Width, 3);
  EXPECT_DOUBLE_EQ(e[1].Date, EncodeDate(2001, 3, 6));  // digit by digit in the same format
  EXPECT_EQ(e[1].Color, 0xFF00FF);
  EXPECT_EQ(e[2].Color, 0xFF00FF);
  EXPECT_EQ(e[2].Width, 1);
}

TEST_F(TimeToolTest, DateFileThatCannotBeReadKeepsTheToolWaiting)
{
  root_.WriteFile("VuZezo.Ini", ("[DateFileOptions]\nDatafilename=" + root_.FilePath("none.txt") + "\n").toUtf8());
  TLogCapture log;
  // The responder answers the message box at once, so that no dialog waits for a user. It is a
  // global setting and is cleared at the end.
  SetMessageBoxResponder([](const TMessageRequest&) { return 1; });
  TDateFileTool tool(view);
  // The unreadable file is reported to the log and the tool stays at its first point.
  EXPECT_EQ(Click(tool, 3), tsFirstPoint);
  EXPECT_TRUE(log.Contains("Cannot open date file"));

  root_.WriteFile("dates.txt", "2024-01-05,Five\n2024-01-17,Seventeen\n2030-01-01,Far\n");
  root_.WriteFile("VuZezo.Ini", ("[DateFileOptions]\nDatafilename=" + root_.FilePath("dates.txt") +
                                  "\nShowLabels=1\n").toUtf8());
  TDateFileTool reading(view);
  EXPECT_EQ(Click(reading, 3), tsSecondPoint);
  EXPECT_EQ(Click(reading, 3), tsFinished);
  ASSERT_NE(LastSet(), nullptr);
  // The 2030 date lies beyond the chart and gets no line, so two of the three remain, in file
  // order.
  ASSERT_EQ(LastSet()->Count(), 2);
  EXPECT_EQ(LastSet()->Item(1)->Text(), "Seventeen");
  EXPECT_EQ(LastSet()->Item(1)->LabelType(), 38);
  SetMessageBoxResponder(nullptr);
}

// Dates that carry a time are read in every form the reader takes: the
// locale's m/d/yyyy with a 12-hour time, yyyy-mm-dd, and a format line's
// separated or digit-by-digit dates.
TEST_F(TimeToolTest, DateFileDatesWithTimesDrawAtThatTime)
{
  // Times are fractions of a day: 10:30 is 10.5 / 24 and 2:15 PM is 14.25 / 24, while 12:05:09 am
  // is five minutes past midnight. Hour 25 and the one-digit minute make their whole lines drop
  // out, so seven lines give five dates.
  struct {
    const char* name;
    const char* text;
    std::vector<TDateTime> dates;
  } cases[] = {
    {"locale", "1/17/2024 10:30:00 AM,Full moon,Red,2\n1/18/2024 2:15 PM,b\n1/19/2024 12:05:09 am,c\n"
               "2024-01-22 09:45,d\n1/23/2024,e\n1/24/2024 25:00,bad hour\n1/25/2024 10:3,bad minute\n",
     {kJan10 + 7 + 10.5 / 24, kJan10 + 8 + 14.25 / 24, kJan10 + 9 + EncodeTime(0, 5, 9), kJan10 + 12 + 9.75 / 24,
      kJan10 + 13}},
    {"format line", "dd.mm.yyyy\n17.01.2024 10:30,Full moon,Red,2\n18012024 14:15:30,b\n19.01.2024,c\n",
     {kJan10 + 7 + 10.5 / 24, kJan10 + 8 + EncodeTime(14, 15, 30), kJan10 + 9}},
  };
  SetMessageBoxResponder([](const TMessageRequest&) { return 1; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    root_.WriteFile("dates.txt", c.text);
    root_.WriteFile("VuZezo.Ini", ("[DateFileOptions]\nDatafilename=" + root_.FilePath("dates.txt") +
                                    "\nShowLabels=1\n").toUtf8());
    TDateFileTool tool(view);
    ASSERT_EQ(Click(tool, 3), tsSecondPoint);
    ASSERT_EQ(Click(tool, 3), tsFinished);
    // Sets from an earlier case stay in the main line set, so the last one is taken.
    ASSERT_NE(LastSet(), nullptr);
    const std::vector<TDateTime> got = DatesOf(*LastSet(), 38);
    ASSERT_EQ(got.size(), c.dates.size());
    // The tolerance is under a hundredth of a second, so a time wrong by one second would still
    // fail.
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.dates[i], 1e-7) << i;
    EXPECT_EQ(LastSet()->Item(0)->Text(), "Full moon");
    EXPECT_EQ(LastSet()->Item(0)->Color(), 255);
    EXPECT_EQ(LastSet()->Item(0)->Width(), 2);
  }
  SetMessageBoxResponder(nullptr);
}

// A chart with primary swings at bars 1, 4, 9, 11, 16 and 20.
class PivotToolTest : public TimeToolTest {
protected:
  // Opens a chart of its own in place of the base class's setup. The chart must be open before the
  // swings are worked out from it, and hot pivots are switched on so that the box snaps clicks to
  // pivots.
  void SetUp() override
  {
    FreeCurrentLineTool();
    const std::vector<THLC> turns = Turns();
    Open(WeekdayBars(turns), 420, 300);
    view = box_->View();
    auto m = std::make_unique<TTestSwingsManager>(box_.get(), &box_->State());
    TSwingParams p;
    p.SwingPct = 5;
    p.MinBars = 1;
    m->primary = TSwings::CreateFromDefinition(box_->Chart(), chartNo_, QChar('D'), p);
    // The box takes over the manager in the next step, so this pointer is kept for the tests and
    // is valid only as long as the box holds that manager.
    manager = m.get();
    box_->SetSwingsManager(std::move(m));
    box_->SetHotPivots(true);
  }

  TTestSwingsManager* manager = nullptr;
};

TEST_F(PivotToolTest, FastFibTimeNeedsMoreThanFourPivots)
{
  root_.WriteFile("VuZezo.Ini", "[FibTimeAutoAPPRatios]\nR4=1,1.000\n");
  QStringList shown;
  // Collects the message texts, and keeps the earlier responder so that it can be put back at the
  // end.
  auto previous = SetMessageBoxResponder([&](const TMessageRequest& r) {
    shown << r.text;
    return 1;
  });
  TSwings& file = *manager->primary;
  // Six pivots become five, which is still enough to draw. The second removal leaves four, and the
  // tool then shows the message instead.
  file.RemovePivot(file.Pivot(file.PivotCount()));
  ASSERT_EQ(manager->LastPrimarySwingIndex(), 5);
  {
    TAutoFibTimeTool tool(view);
    EXPECT_EQ(tool.MouseClick(X(10), Y(110), false), tsFinished);
  }
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_EQ(box_->MainLineSet()->Count(), 1);
  file.RemovePivot(file.Pivot(file.PivotCount()));
  {
    TAutoFibTimeTool tool(view);
    // The tool finishes in both cases, so the message and the unchanged line count are what show
    // that nothing was drawn.
    EXPECT_EQ(tool.MouseClick(X(10), Y(110), false), tsFinished);
  }
  EXPECT_EQ(shown, QStringList{"Not enough pivots for Fast Fib Time"});
  EXPECT_EQ(box_->MainLineSet()->Count(), 1);
  SetMessageBoxResponder(previous);
}

TEST_F(PivotToolTest, ClicksSnapToTheNearestPrimaryPivotAndKeepTheMousePrice)
{
  ASSERT_TRUE(box_->SnapsToPivots());
  TFibTime2Tool tool(view);
  // Snapping moves the date to the pivot but leaves the price at the mouse's row, so the expected
  // price is taken from that row.
  const float price = view->PixelToPrice(Y(110));
  // Bar 7 lies nearer to the pivot at 9 than to the one at 4; bar 13 nearer to 11.
  EXPECT_EQ(tool.MouseClick(X(7), Y(110), box_->SnapsToPivots()), tsSecondPoint);
  EXPECT_EQ(tool.MouseClick(X(13), Y(110), box_->SnapsToPivots()), tsFinished);
  TTimeLineSet* set = LastSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(view->DateToBar(set->Item(0)->Date1()), 9);
  EXPECT_EQ(view->DateToBar(set->Item(1)->Date1()), 11);
  EXPECT_FLOAT_EQ(set->Item(1)->Point2().Price, price);
  // Without the flag the bar under the mouse stands.
  const TChartPoint plain = tool.PointFromMouse(X(7), Y(110), false);
  EXPECT_EQ(view->DateToBar(plain.Date), 7);
}

TEST_F(PivotToolTest, FastFibTimeDrawsFromTheLastPivots)
{
  // Two of the ratio lists have one row selected, and each such list gives a set of its own.
  root_.WriteFile("VuZezo.Ini", "[FibTimeAutoAPPRatios]\nR4=1,1.000\n[FibTimeAutoHHLLRatios]\nR4=1,1.000\n");
  TAutoFibTimeTool tool(view);
  EXPECT_EQ(tool.MouseClick(X(20), Y(110), false), tsFinished);
  ASSERT_EQ(box_->MainLineSet()->Count(), 2);  // the retracement list has no selected row
  const auto* app = dynamic_cast<TTimeLineSet*>(box_->MainLineSet()->Item(0));
  ASSERT_NE(app, nullptr);
  // Pivots 3, 4, 5 (bars 9, 11, 16): 16 + |11 - 9| bars.
  std::vector<int> bars;
  for (int i = 0; i < app->Count(); ++i)
    bars.push_back(view->DateToBar(app->Item(i)->Date1()));
  // The three pivots come first and then the projected line, 16 + 2 = 18. The clicked bar, 20,
  // plays no part.
  EXPECT_EQ(bars, (std::vector<int>{9, 11, 16, 18}));
  EXPECT_EQ(app->Item(3)->LabelType(), 32);
  EXPECT_EQ(app->Item(0)->Extension(), 3);
}

}  // namespace

namespace {

// The fast Fibonacci time dialog stores "Labels on" as 1/0; older files hold True/False.
TEST_F(PivotToolTest, FastFibTimeReadsLabelsOnInBothForms)
{
  // The setting is stored under the HHLL section, yet it also governs the labels of the APP set
  // checked here: type 32 when on, 0 when off.
  const struct {
    const char* stored;
    int label;
  } cases[] = {{"1", 32}, {"0", 0}, {"True", 32}, {"False", 0}};
  for (const auto& c : cases) {
    root_.WriteFile("VuZezo.Ini", QByteArray("[FibTimeAutoAPPRatios]\nR4=1,1.000\n[FibTimeAutoHHLLRatios]\nLabelsOn=") +
                                    c.stored + "\n");
    // Clearing the main set makes index 0 the set of the current case and not one left by the case
    // before.
    box_->MainLineSet()->Clear();
    TAutoFibTimeTool tool(view);
    ASSERT_EQ(tool.MouseClick(X(20), Y(110), false), tsFinished) << c.stored;
    const auto* app = dynamic_cast<TTimeLineSet*>(box_->MainLineSet()->Item(0));
    ASSERT_NE(app, nullptr);
    // Three pivots and one ratio line, so index 3 is the line whose label type depends on the
    // setting.
    ASSERT_EQ(app->Count(), 4);
    EXPECT_EQ(app->Item(3)->LabelType(), c.label) << c.stored;
  }
}

}  // namespace
