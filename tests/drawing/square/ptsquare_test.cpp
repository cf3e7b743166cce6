// Price-time squares: the object's XML, drawing rules and alerts, and the
// tool's boxes, ratio lines, reflections and repeat grid.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "core/data/chart.h"
#include "core/files/xmlattr.h"
#include "core/log/messages.h"
#include "core/time/dateutils.h"
#include "drawing/objects/ptsquare.h"
#include "drawing/objects/trend.h"
#include "drawing/tools/square/ptsquaretool.h"
#include "tests/drawing/drawingfixture.h"

namespace {

// Draws squares on the chart of the base fixture, either by setting up a TPTSqrLineSet directly or
// by passing clicks to a TPTSquareTool and looking at what it left in the main line set. Bars and
// prices are turned into points by At and into pixels by X and Y.
class PTSquareTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    // The base comes first, since it provides the chart box and view that the tests work on.
    TDrawingFixture::SetUp();
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_.push_back(r.text);
      return mrOk;
    });
  }
  void TearDown() override { SetMessageBoxResponder(previous_); }

  // Replaces the whole settings file. Call it before making a tool: the tool has its options as
  // soon as it is constructed.
  void Settings(const QByteArray& text) { root_.WriteFile("VuZezo.Ini", text); }
  // Picks the squares out of the main line set in their order there and passes over other kinds of
  // object. The pointers still belong to the line set, so they are no good after it is cleared.
  std::vector<TPTSqrLineSet*> Squares() const
  {
    std::vector<TPTSqrLineSet*> out;
    for (int i = 0; i < box_->MainLineSet()->Count(); ++i)
      if (auto* s = dynamic_cast<TPTSqrLineSet*>(box_->MainLineSet()->Item(i)))
        out.push_back(s);
    return out;
  }
  // Both clicks of a drawn box; the tool's result after the second.
  uint8_t Draw(TPTSquareTool& tool, const TChartPoint& a, const TChartPoint& b)
  {
    // The tool has to ask for a second point here, so this helper does not suit a square of given
    // size, which is finished by one click. The tracking call stands for the mouse move between
    // the clicks.
    EXPECT_EQ(tool.FirstPoint(a), tsSecondPoint);
    tool.TrackAfterFirst(b);
    return tool.SecondPoint(b);
  }

  TMessageBoxResponder previous_;
  std::vector<QString> messages_;
};

TEST_F(PTSquareTest, SquareXmlKeepsFlagsCornersOnceAndMembers)
{
  // The second argument is the ticks flag. Label and border start switched on, which matters for
  // the bare element at the end.
  TPTSqrLineSet square(view, true);
  EXPECT_TRUE(square.ShowLabel());
  EXPECT_TRUE(square.DrawBorder());
  square.SetPoint1(At(3, 12.5f));
  square.SetPoint2(At(8, 17.25f));
  square.SetShowLabel(false);
  square.SetColor(clGray);
  auto member = std::make_unique<TTrend>(view);
  member->SetPoint1(At(3, 14));
  member->SetPoint2(At(8, 14));
  member->SetExtension(0);
  // The square takes over the member; the local pointer is empty afterwards.
  square.Add(std::move(member));

  pugi::xml_document doc;
  pugi::xml_node parent = doc.append_child("lineSet");
  square.WriteElement(parent);
  const pugi::xml_node e = parent.child("PTsqr");
  ASSERT_TRUE(e);
  int corners = 0;
  // Walks through the attributes because a lookup by name would find just the first of two equal
  // ones. Each match adds 1, so one time1F and one price2 make 2.
  for (pugi::xml_attribute a : e.attributes())
    corners += QByteArray(a.name()) == "time1F" || QByteArray(a.name()) == "price2";
  EXPECT_EQ(corners, 2) << "each corner attribute is written once";
  EXPECT_STREQ(e.attribute("ticks").value(), "1");
  EXPECT_STREQ(e.attribute("showLabel").value(), "0");
  EXPECT_STREQ(e.attribute("drawBorder").value(), "1");
  // The text parses back as a well-formed document.
  pugi::xml_document again;
  // Goes through text, as a saved file would, so the square below is built from what was really
  // written and not from the tree in memory.
  ASSERT_TRUE(again.load_string(XmlDocumentText(doc).constData()));

  // The object is created from the element name alone, so the cast also checks that PTsqr leads to
  // a square.
  std::unique_ptr<TLine> back = CreateLineFromXml(view, again.child("lineSet").child("PTsqr"));
  auto* sq = dynamic_cast<TPTSqrLineSet*>(back.get());
  ASSERT_NE(sq, nullptr);
  EXPECT_TRUE(sq->Ticks());
  EXPECT_FALSE(sq->ShowLabel());
  EXPECT_TRUE(sq->DrawBorder());
  EXPECT_DOUBLE_EQ(sq->Date1(), square.Date1());
  EXPECT_FLOAT_EQ(sq->Point2().Price, 17.25f);
  EXPECT_EQ(sq->Color(), clGray);
  ASSERT_EQ(sq->Count(), 1);
  EXPECT_NE(dynamic_cast<TTrend*>(sq->Item(0)), nullptr);

  // Absent flags read as off.
  pugi::xml_document bare;
  // The constructor turns label and border on. Reading must therefore set each flag, even when its
  // attribute is absent, or old elements without them would show both.
  bare.load_string("<PTsqr time1F=\"45300\" price1=\"1\" time2F=\"45305\" price2=\"2\"/>");
  back = CreateLineFromXml(view, bare.child("PTsqr"));
  sq = dynamic_cast<TPTSqrLineSet*>(back.get());
  ASSERT_NE(sq, nullptr);
  EXPECT_FALSE(sq->Ticks() || sq->ShowLabel() || sq->DrawBorder());
}

TEST_F(PTSquareTest, PlainBoxAlertsAndErasesADividedOneIsAGroup)
{
  TPTSqrLineSet square(view, false);
  square.SetPoint1(At(2, 12));
  square.SetPoint2(At(6, 16));
  EXPECT_TRUE(square.CanAlert());
  EXPECT_TRUE(square.CanChangeColor());
  EXPECT_TRUE(square.CanErase());
  EXPECT_FALSE(square.IsGroup());
  EXPECT_EQ(square.AlertName(), "Price-Time");
  const TChart* chart = box_->Chart();
  // For this box the text has the form "(12<P<16)  (date<T< date)", with two blanks between the
  // parts and one after the last sign. Prices are trimmed so that padding does not get into it.
  const QString expected = "(" + chart->FormatPrice(false, false, 12).trimmed() + "<P<" +
                           chart->FormatPrice(false, false, 16).trimmed() + ")  (" +
                           chart->DateText(view->BarDate(2)) + "<T< " + chart->DateText(view->BarDate(6)) + ")";
  EXPECT_EQ(square.AlertDescription(), expected);
  EXPECT_FALSE(square.AlertFormula().isEmpty());

  // A single member is enough to turn the box into a group: it can no longer alert, be recoloured
  // or be erased as one line, but it can still be thickened.
  square.Add(std::make_unique<TTrend>(view));
  EXPECT_FALSE(square.CanAlert());
  EXPECT_FALSE(square.CanChangeColor());
  EXPECT_FALSE(square.CanErase());
  EXPECT_TRUE(square.IsGroup());
  EXPECT_TRUE(square.CanThicken());
}

TEST_F(PTSquareTest, HitTestsTheEdgesWithinTheirSpanAndDrawsTheBorder)
{
  TPTSqrLineSet square(view, false);
  square.SetPoint1(At(5, 13));
  square.SetPoint2(At(10, 18));
  // Without a label the border is all that can colour the image below.
  square.SetShowLabel(false);
  square.SetColor(clBlue);
  const int midY = (Y(13) + Y(18)) / 2;
  // The distance goes in as the tolerance and comes back as the distance found. A hit lowers it,
  // here from 5 to 2, so it is set again before each call.
  int d = 5;
  EXPECT_EQ(square.HitTest(X(5) + 2, midY, d), &square);
  EXPECT_EQ(d, 2);
  d = 5;
  // One pixel off the edge at the higher price, halfway along it.
  EXPECT_EQ(square.HitTest((X(5) + X(10)) / 2, Y(18) - 1, d), &square);
  d = 5;
  // Two pixels from the line of the left edge, but 30 above where that edge ends. Measuring to the
  // endless line would wrongly report a hit.
  EXPECT_EQ(square.HitTest(X(5) + 2, Y(18) - 30, d), nullptr) << "beyond the edge's span";
  d = 5;
  EXPECT_EQ(square.HitTest((X(5) + X(10)) / 2, midY, d), nullptr) << "inside, away from the edges";

  // The image is as large as the chart box, so X and Y give its pixels directly.
  QImage image(box_->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  square.Draw(painter);
  // Painting has to be finished before the pixels are read.
  painter.end();
  EXPECT_EQ(image.pixelColor(X(5), midY), ColorToQColor(clBlue));
  EXPECT_EQ(image.pixelColor((X(5) + X(10)) / 2, midY), QColor(Qt::white));
  // A box reaching past the future bars is not drawn.
  square.SetPoint2(AtDate(view->BarDate(view->TotalBarCount()) + 30, 18));
  EXPECT_TRUE(square.OutsideLoadedBars());
}

TEST_F(PTSquareTest, SizedSquareIsDrawnByOneClick)
{
  Settings("[PTSquareOptions]\nDefine1x1=Spec\nPrice=100\nTime=5\nUnits=Tics\nDrawDirection=Up\n"
           "Reflect=1\n[PTSquareHorizontalRatios]\nR1=1,0.5\n");
  // With a tick of 0.25, the 100 tics of the settings are 25 points: 12 + 25 = 37. The time of 5
  // takes the square from bar 4 to bar 9.
  box_->Chart()->Bars()->SetIntervalAndFormat('D', -2);  // quarters: tick 0.25
  TPTSquareTool tool(view, false);
  EXPECT_TRUE(tool.Options().DefineBySize);
  // The size is known, so the first click already finishes the square.
  EXPECT_EQ(tool.FirstPoint(At(4, 12)), tsFinished);
  const auto squares = Squares();
  ASSERT_EQ(squares.size(), 1u) << "no reflection for a square of a given size";
  EXPECT_FLOAT_EQ(squares[0]->Point1().Price, 12.0f);
  EXPECT_FLOAT_EQ(squares[0]->Point2().Price, 37.0f);
  EXPECT_EQ(view->DateToBar(squares[0]->Point2().Date), 9);
  ASSERT_EQ(squares[0]->Count(), 1);
  // Half of the 25 points above 12 gives 24.5.
  EXPECT_FLOAT_EQ(squares[0]->Item(0)->Point1().Price, 24.5f);
  EXPECT_EQ(squares[0]->Item(0)->Extension(), 0);
}

TEST_F(PTSquareTest, BoxModeDrawsOneRedPlainBox)
{
  // Reflection, repeat, labels and ratios are all switched on to show that box mode takes no
  // notice of them.
  Settings("[PTSquareOptions]\nReflect=1\nRepeat=1\nShowLabels=1\n[PTSquareHorizontalRatios]\nR1=1,0.5\n"
           "[PTSquareAngleRatios]\nR1=1,1\n");
  TPTSquareTool tool(view, true);
  EXPECT_EQ(tool.CursorId(), 36);
  EXPECT_TRUE(tool.UsesCrosshair());
  // Drawn from the higher price to the lower, so the corners have to be put in order.
  EXPECT_EQ(Draw(tool, At(3, 16), At(7, 12)), tsFinished);
  const auto squares = Squares();
  ASSERT_EQ(squares.size(), 1u);
  EXPECT_EQ(squares[0]->Color(), clRed);
  EXPECT_EQ(squares[0]->Count(), 0);
  EXPECT_FALSE(squares[0]->ShowLabel());
  // Corners: the first date with the lower price, the second with the higher.
  EXPECT_DOUBLE_EQ(squares[0]->Date1(), view->BarDate(3));
  EXPECT_FLOAT_EQ(squares[0]->Point1().Price, 12.0f);
  EXPECT_FLOAT_EQ(squares[0]->Point2().Price, 16.0f);
}

TEST_F(PTSquareTest, RatioLinesAndTheReflectionOfADrawnBox)
{
  // The second angle row is ticked but has the ratio 0, to check that it yields no line.
  Settings("[PTSquareOptions]\nReflect=1\nBoxColor=8421504\n"
           "[PTSquareHorizontalRatios]\nR1=1,0.25\nColor1=255\nWidth1=3\n"
           "[PTSquareVerticalRatios]\nR1=1,0.5\n[PTSquareAngleRatios]\nR1=1,0.5\nR2=1,0\n");
  TPTSquareTool tool(view, false);
  EXPECT_EQ(tool.CursorId(), 3);
  Draw(tool, At(2, 10), At(6, 18));
  const auto squares = Squares();
  ASSERT_EQ(squares.size(), 2u);
  const TPTSqrLineSet& box = *squares[0];
  // One horizontal, one vertical and four angle lines, in that order; the indexes below depend on
  // it. The four come from the single 0.5 row, two from each corner.
  ASSERT_EQ(box.Count(), 1 + 1 + 4) << "a zero angle row draws nothing";
  const TLine& h = *box.Item(0);
  // A quarter of the way from 10 to 18 is 12.
  EXPECT_FLOAT_EQ(h.Point1().Price, 12.0f);
  EXPECT_EQ(h.Color(), clRed);
  EXPECT_EQ(h.Width(), 3);
  // On a daily chart the vertical line is placed by date, halfway between the two dates.
  EXPECT_DOUBLE_EQ(box.Item(1)->Date1(), view->BarDate(2) + 0.5 * (view->BarDate(6) - view->BarDate(2)));
  // Angles: two red from P, two green from the upper corner at the first date.
  EXPECT_EQ(box.Item(2)->Color(), clRed);
  EXPECT_FLOAT_EQ(box.Item(2)->Point1().Price, 10.0f);
  // Half of the height of 8 is 4, so the line climbs from 10 to 14.
  EXPECT_FLOAT_EQ(box.Item(2)->Point2().Price, 14.0f);
  EXPECT_EQ(box.Item(4)->Color(), clGreen);
  EXPECT_FLOAT_EQ(box.Item(4)->Point1().Price, 18.0f);
  // The reflection lies beyond Q, mirrored: from Q down to P's price.
  const TPTSqrLineSet& mirror = *squares[1];
  EXPECT_DOUBLE_EQ(mirror.Date1(), view->BarDate(6));
  EXPECT_FLOAT_EQ(mirror.Point1().Price, 18.0f);
  // The drawn box is 4 bars wide, so its reflection runs from bar 6 to bar 10.
  EXPECT_DOUBLE_EQ(mirror.Point2().Date, view->BarDate(10));
  EXPECT_FLOAT_EQ(mirror.Point2().Price, 10.0f);
}

TEST_F(PTSquareTest, VerticalHalfKeepsDayFractionsOnDailyAndWholeBarsIntraday)
{
  Settings("[PTSquareVerticalRatios]\nR1=1,0.5\n");
  {
    // The inner scope ends this tool before the chart box it draws on is replaced further down.
    TPTSquareTool tool(view, false);
    // Monday 1 January to Monday 8 January: 7 days.
    Draw(tool, At(1, 10), At(6, 15));
    // Five bars but seven days, because of the weekend. Half of that is 3.5 days, a date that
    // falls between two bars and is kept like that.
    ASSERT_EQ(view->BarDate(6) - view->BarDate(1), 7.0);
    EXPECT_DOUBLE_EQ(Squares().back()->Item(0)->Date1(), view->BarDate(1) + 3.5);
  }
  std::vector<TFixtureBar> bars;
  for (int i = 0; i < 40; ++i) {
    const float c = 50.0f + float(i % 5);
    // Closes go 50 to 54 and start over, one bar every 15 minutes.
    bars.push_back({EncodeDate(2024, 3, 4) + EncodeTime(9, 30) + i * 15 / 1440.0, c, c + 0.5f, c - 0.5f, c, 1.0f});
  }
  root_.WriteFile("i.csv", PriceFileText(bars, true));
  const int32_t chart = AddChartRecord(root_, QStringLiteral("Intra"), QStringLiteral("i.csv"), QChar('I'));
  box_ = std::make_unique<TQvChartBox>();
  box_->resize(840, 200);
  ASSERT_EQ(box_->OpenChart(false, chart, QChar(' ')), 0);
  // The old view went away with the old chart box, so the pointer has to be taken again.
  view = box_->View();
  View().SetRange(1, box_->Chart()->BarCount());
  TPTSquareTool tool(view, false);
  Draw(tool, At(3, 50), At(8, 54));
  const TDateTime d = Squares().back()->Item(0)->Date1();
  // 3 + 2.5 = 5.5, which goes up to bar 6.
  EXPECT_DOUBLE_EQ(d, view->BarDate(6)) << "bar 3 + 0.5 x 5 bars rounds to a whole bar";
}

TEST_F(PTSquareTest, RepeatGridSkipsUntradedBoxesAndStartsAnglesAtTheUpperCorner)
{
  Settings("[PTSquareOptions]\nRepeat=1\n[PTSquareAngleRatios]\nR1=1,1\n");
  // Bars trade from 9 (bar 1 low) to 30 (bar 20 high).
  TPTSquareTool tool(view, false);
  // This box of 4 bars by 4 points sets the size of each cell in the grid.
  Draw(tool, At(1, 10), At(5, 14));
  const auto squares = Squares();
  ASSERT_FALSE(squares.empty());
  for (const TPTSqrLineSet* sq : squares) {
    const float hi = std::max(sq->Point1().Price, sq->Point2().Price);
    const float lo = std::min(sq->Point1().Price, sq->Point2().Price);
    EXPECT_TRUE(box_->Chart()->PriceTradedBetween(hi, sq->Date1(), lo, sq->Point2().Date));
    EXPECT_GT(sq->Point1().Price, sq->Point2().Price) << "grid boxes run from the upper corner";
    EXPECT_EQ(sq->Item(0)->Color(), clRed);
    EXPECT_FLOAT_EQ(sq->Item(0)->Point1().Price, sq->Point1().Price);
  }
  // Rows from 30 (10 + 5 x 4, the first step at or above the high of 30) down
  // past the low of 9; columns every 4 bars from bar 1 while before bar 20.
  // The rising bars leave the top-left and bottom-right boxes untraded.
  bool tradedCorner = false, untraded = false;
  // The upper sides are 30, 26, 22, 18, 14 and 10, and the last cell reaches 6, below the low of
  // 9. Columns start at bars 1, 5, 9, 13 and 17; the next would start at 21, past bar 20.
  for (int row = 0; row < 6; ++row)
    for (int col = 0; col < 5; ++col) {
      const float upper = 30.0f - 4.0f * row;
      const TDateTime d1 = view->BarDate(1 + 4 * col), d2 = view->BarDate(5 + 4 * col);
      const bool traded = box_->Chart()->PriceTradedBetween(upper, d1, upper - 4, d2);
      const bool drawn = std::any_of(squares.begin(), squares.end(), [&](const TPTSqrLineSet* s) {
        // Exact comparison works here: the prices are small whole numbers and the dates come from
        // the same BarDate.
        return s->Date1() == d1 && s->Point1().Price == upper;
      });
      EXPECT_EQ(drawn, traded) << row << "," << col;
      tradedCorner |= traded;
      untraded |= !traded;
    }
  // Both kinds of cell must occur, otherwise the comparison above would say nothing about
  // skipping.
  EXPECT_TRUE(tradedCorner && untraded);
}

TEST_F(PTSquareTest, RepeatFallsBackToTheDrawnBoxWhenTheGridCannotBeMade)
{
  Settings("[PTSquareOptions]\nRepeat=1\n");
  {
    TPTSquareTool tool(view, false);
    Draw(tool, At(3, 12), At(3, 15));  // one bar: no width
    ASSERT_EQ(Squares().size(), 1u);
    EXPECT_EQ(tool.AddedBoxes(), 1);
  }
  // Clears the box of the previous part, so the next count starts from zero.
  box_->MainLineSet()->Clear();
  {
    TPTSquareTool tool(view, false);
    Draw(tool, At(3, 12), At(6, 12));  // one price: no height
    EXPECT_EQ(Squares().size(), 1u);
  }
  box_->MainLineSet()->Clear();
  {
    // One bar by one tick on 20 bars over 9 .. 30: about 2,100 rows x 20 columns.
    TPTSquareTool tool(view, false);
    // A height of 0.01 over a range of 21 points gives the 2,100 rows. The tool refuses the grid,
    // says so in one message and still draws the plain box.
    Draw(tool, At(3, 12), At(4, 12.01f));
    EXPECT_TRUE(tool.GridRefused());
    EXPECT_EQ(Squares().size(), 1u);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains("2000"));
  }
}

TEST_F(PTSquareTest, PricePerBarForcesTheCornerAndLabelsShowTheSpan)
{
  Settings("[PTSquareOptions]\nDefine1x1=PricePerBar\nPricePerTick=2\nUnits=Whole\nDrawDirection=Down\n");
  TPTSquareTool tool(view, false);
  // The steps are called one by one instead of through Draw, because label and element are checked
  // between the clicks.
  tool.TrackBeforeFirst(At(2, 20));
  EXPECT_EQ(tool.LabelText1(), box_->Chart()->FormatPrice(false, false, 20).trimmed());
  tool.FirstPoint(At(2, 20));
  tool.TrackAfterFirst(At(5, 100));
  // The price of 100 under the mouse is ignored; only the bar is used. 20 - 3 x 2 = 14.
  EXPECT_FLOAT_EQ(tool.Element()->Point2().Price, 14.0f) << "3 bars x 2 down";
  // The second label begins with the width in bars.
  EXPECT_TRUE(tool.LabelText2().startsWith("3, "));
  tool.SecondPoint(At(5, 100));
  ASSERT_EQ(Squares().size(), 1u);
  // Drawn downwards from 20, but stored with the lower price first.
  EXPECT_FLOAT_EQ(Squares()[0]->Point1().Price, 14.0f);
  EXPECT_FLOAT_EQ(Squares()[0]->Point2().Price, 20.0f);
  EXPECT_EQ(tool.Element(), nullptr) << "the diagonal is not kept";
}

}  // namespace
