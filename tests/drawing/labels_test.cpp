/*
 * Checks bar labels, free texts and pivot labels: how a click chooses the kind and price of a
 * label, what figures and text it shows, where it draws and where it answers the mouse. Labels are
 * built on the fixture's chart, usually gathered in a TBarLabelSet, and their figures stay unset
 * for the neighbours until ComputeFigures runs after the adds. XML checks write an object, read it
 * back through CreateLineFromXml and compare the text of both elements. Drawing checks paint the
 * user set on a white image and look at pixels. The fixture's bar n has low n + 8, close n + 9 and
 * high n + 10, which gives the expected prices.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/files/xmlattr.h"
#include "core/settings/qvinifile.h"
#include "drawing/drawingfixture.h"
#include "drawing/objects/labels.h"
#include "drawing/objects/textobjects.h"

namespace {

// The arguments are positional and all bool, so their order must match the calls below.
// SwingRatios is not among them and keeps its default.
TBarLabelOptions Switches(bool date, bool price, bool change, bool percent, bool td, bool cd,
                          bool close, bool roc)
{
  TBarLabelOptions o;
  o.Date = date;
  o.Price = price;
  o.PriceChange = change;
  o.PercentChange = percent;
  o.DeltaTD = td;
  o.DeltaCD = cd;
  o.ShowClose = close;
  o.ROC = roc;
  return o;
}

// The element an object writes, as a document of its own.
std::unique_ptr<pugi::xml_document> Written(const TLine& object)
{
  auto doc = std::make_unique<pugi::xml_document>();
  object.WriteElement(*doc);
  return doc;
}

class LabelsTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    // A global switch, turned off so that the prices given to the tests are not pulled to a bar.
    // TearDown turns it on again for the tests that follow.
    QvGlobals.UseSnap = false;
  }
  void TearDown() override { QvGlobals.UseSnap = true; }

  // A high label (clicked above the bar) with the switches.
  std::unique_ptr<TBarLabel> HighLabel(int bar, const TBarLabelOptions& o)
  {
    // The price 40 lies above the bars used here and serves only to choose the kind. The label's
    // own price is the high of the bar, 11 for bar 1.
    return std::make_unique<TBarLabel>(view, At(bar, 40.0f), o);
  }

  // Paints the objects alone, without bars or scales, so a pixel that is not white comes from an
  // object. The box's font is set because the expected text edges are computed from its metrics.
  QImage Render()
  {
    QImage image(box_->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(box_->font());
    box_->MainLineSet()->Draw(p);
    return image;
  }

  static int CountNonWhite(const QImage& image, const QRect& area)
  {
    int n = 0;
    // The area is cut to the image, so callers may pass a rectangle that runs past the border.
    // QRect's bottom and right are inclusive, hence <=.
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y)
      for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x)
        n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
  }
};

TEST_F(LabelsTest, KindAndBarPriceFollowTheClickAndTheCloseSwitch)
{
  const TBarLabelOptions plain = Switches(true, true, false, false, false, false, false, false);
  const TBarLabelOptions closes = Switches(true, true, false, false, false, false, true, false);
  // Bar 5: low 13, high 15, close 14.
  TBarLabel above(view, At(5, 15.5f), plain), below(view, At(5, 14.9f), plain),
      onClose(view, At(5, 13.0f), closes);
  // 15.5 is above the high of 15 and gives a high label. 14.9 is still inside the bar, yet it
  // gives a low label priced at 13, because only a click above the high counts as high.
  EXPECT_EQ(above.LabelType(), TBarLabel::HighLabel);
  EXPECT_FLOAT_EQ(above.BarPrice(), 15.0f);
  EXPECT_EQ(below.LabelType(), TBarLabel::LowLabel);
  EXPECT_FLOAT_EQ(below.BarPrice(), 13.0f);
  EXPECT_FLOAT_EQ(onClose.BarPrice(), 14.0f);
  EXPECT_EQ(onClose.Lines().value(1), QStringLiteral("14.00C"));
  // Forced kinds keep the price their click chose.
  const auto forced = TBarLabel::CreateHigh(view, At(5, 13.0f));
  // A click at 13 would give a low label by the ordinary rule; CreateHigh overrides that choice.
  EXPECT_EQ(forced->LabelType(), TBarLabel::HighLabel);
}

TEST_F(LabelsTest, SetHoldsLabelsInDateOrderWithFiguresFromTheNeighbour)
{
  const TBarLabelOptions o = Switches(false, true, true, true, true, false, false, true);
  TBarLabelSet set(view);
  // Added out of order on purpose: the set must sort by date, so index i ends up on bar i + 1.
  for (int bar : {3, 1, 2})
    set.Add(HighLabel(bar, o));
  set.Add(std::make_unique<TTime>(view, At(4, 12.0f)));  // not a bar label: refused
  ASSERT_EQ(set.Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(view->DateToBar(set.Item(i)->Date1()), i + 1);
  // Figures depend on the previous label in the set, so they are computed after the last add. The
  // first label has no predecessor and shows zeros.
  set.ComputeFigures();
  const TBarLabel& first = *set.Label(0);
  EXPECT_EQ(first.PriceChange(), 0.0f);
  EXPECT_EQ(first.DeltaTD(), 0);
  EXPECT_EQ(first.Lines(), QStringList({"11.00, 0.00", "0.00%, 0.00", "0TB"}));
  // Highs 11, 12, 13: one point up, 1 bar.
  const TBarLabel& second = *set.Label(1);
  EXPECT_FLOAT_EQ(second.PriceChange(), 1.0f);
  // From 11 to 12 is 1 / 11, or 9.09 percent: the base is the earlier price.
  EXPECT_NEAR(second.PercentChange(), 100.0f / 11.0f, 1e-4);
  EXPECT_EQ(second.Lines(), QStringList({"12.00, 1.00", "9.09%, 1.00", "1TB"}));

  // A later label on an equal date goes after the one already there.
  auto again = HighLabel(2, o);
  // The raw pointer is kept before the move, as it is the only way to tell the new label from the
  // equal-dated one.
  const TBarLabel* added = again.get();
  set.Add(std::move(again));
  // The order is now bar 1, bar 2, the new bar 2, bar 3, so the new one sits at index 2.
  EXPECT_EQ(set.Item(2), added);
}

TEST_F(LabelsTest, DayLinesFollowTheChartInterval)
{
  const TBarLabelOptions o = Switches(false, false, false, false, true, true, false, false);
  struct TCase {
    QChar type;
    int from, to;
    const char* days;
  };
  // Daily: Tuesday 2 Jan to Monday 8 Jan is 4 bars and 6 days; weekly charts
  // show no calendar days.
  const TCase cases[] = {{'D', 2, 6, "4TB, 6CD"}, {'W', 1, 5, "4 Wk"}};
  // Sixty weekdays make twelve weeks, enough for the weekly case, which needs five bars.
  root_.WriteFile(QStringLiteral("long.csv"),
                  PriceFileText(DailyBars(Weekdays(45292.0, 60)), false));
  const int32_t chart = AddChartRecord(root_, QStringLiteral("Long"), QStringLiteral("long.csv"));
  for (const TCase& c : cases) {
    // A box of its own for each case, because the interval is fixed when the chart is opened.
    TQvChartBox box;
    box.resize(400, 200);
    ASSERT_EQ(box.OpenChart(false, chart, c.type), 0);
    TChartView* v = box.View();
    ASSERT_EQ(box.IntervalLetter(), c.type.toLatin1());
    TBarLabelSet set(v);
    // The points are made from this view's own bar dates, since bar 5 of a weekly chart is another
    // date than bar 5 of the fixture's chart.
    set.Add(std::make_unique<TBarLabel>(v, AtDate(v->BarDate(c.from), 99.0f), o));
    set.Add(std::make_unique<TBarLabel>(v, AtDate(v->BarDate(c.to), 99.0f), o));
    set.ComputeFigures();
    // Both day switches are on in both cases, so the missing CD part of the weekly text comes from
    // the interval, not from the options.
    EXPECT_EQ(set.Label(1)->Lines(), QStringList{QString::fromLatin1(c.days)}) << c.type.toLatin1();
  }
}

TEST_F(LabelsTest, PreviousBarPriceOfZeroKeepsTheEarlierPercentChange)
{
  const TBarLabelOptions o = Switches(false, false, false, true, false, false, false, false);
  TBarLabelSet set(view);
  set.Add(HighLabel(1, o));
  set.Add(HighLabel(2, o));
  set.ComputeFigures();
  const float before = set.Label(1)->PercentChange();
  ASSERT_GT(before, 0.0f);
  // A zero base would mean dividing by zero. The change is still worked out, 12 - 0 = 12, while
  // the percentage keeps the 9.09 of the first computation.
  set.Label(0)->SetBarPrice(0.0f);
  set.ComputeFigures();
  EXPECT_FLOAT_EQ(set.Label(1)->PriceChange(), 12.0f);
  EXPECT_FLOAT_EQ(set.Label(1)->PercentChange(), before);
}

TEST_F(LabelsTest, BarLabelXmlKeepsPriceAndSwitchesAndDefaultsMissingSwitchesOn)
{
  TBarLabelSet set(view);
  set.Add(HighLabel(4, Switches(true, false, true, false, true, false, true, false)));
  // 11 is below the high of bar 2, so this is a low label with price 10. It is added second but
  // has the earlier date, so it is read back as item 0.
  set.Add(std::make_unique<TBarLabel>(view, At(2, 11.0f),
                                      Switches(false, true, false, true, false, true, false, true)));
  const auto doc = Written(set);
  const auto back = CreateLineFromXml(view, doc->first_child());
  ASSERT_NE(dynamic_cast<TBarLabelSet*>(back.get()), nullptr);
  // Comparing the rewritten text covers the whole element at once, including switches not checked
  // singly below.
  EXPECT_EQ(XmlDocumentText(*Written(*back)), XmlDocumentText(*doc));
  const auto* low = dynamic_cast<TBarLabel*>(static_cast<TLineSet&>(*back).Item(0));
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->LabelType(), TBarLabel::LowLabel);
  EXPECT_FLOAT_EQ(low->BarPrice(), 10.0f);
  EXPECT_TRUE(low->Options().ROC);
  EXPECT_FALSE(low->Options().Date);

  pugi::xml_document bare;
  bare.load_string("<barLabel time1F=\"45295\" price1=\"12\" labelType=\"6\"/>");
  const auto read = CreateLineFromXml(view, bare.first_child());
  const auto* label = dynamic_cast<TBarLabel*>(read.get());
  ASSERT_NE(label, nullptr);
  // The bar price is not derived from price1: without an attribute of its own it stays 0, although
  // price1 is 12.
  EXPECT_EQ(label->BarPrice(), 0.0f);
  const TBarLabelOptions& o = label->Options();
  EXPECT_TRUE(o.Date && o.Price && o.PriceChange && o.PercentChange && o.DeltaTD && o.DeltaCD &&
              o.ShowClose && o.ROC);
  // The one switch that is off when its attribute is missing.
  EXPECT_FALSE(o.SwingRatios);
}

TEST_F(LabelsTest, BarLabelsDrawInTheMarginsAskForRoomAndAnswerAtTheirTextEdge)
{
  const TBarLabelOptions o = Switches(true, true, false, false, false, false, false, false);
  // The user set owns the new set from the next line on; the raw pointer stays usable while the
  // set remains a member.
  auto* set = new TBarLabelSet(view);
  box_->MainLineSet()->Add(std::unique_ptr<TLine>(set));
  set->Add(HighLabel(5, o));
  set->Add(std::make_unique<TBarLabel>(view, At(12, 5.0f), o));
  // Cleared just before drawing, so that the requests read below are those made by Render.
  view->ClearMarginRequests();
  const QImage image = Render();
  const TBarLabel& high = *set->Label(0);
  const TBarLabel& low = *set->Label(1);
  const int h = QFontMetrics(box_->font()).height();
  // Two lines, date and price, each stepping h - 1 pixels from a top margin of 3. With h = 15 the
  // edge facing the bars is at 31.
  EXPECT_EQ(high.TextEdge(), 3 + 2 * (h - 1));
  EXPECT_EQ(low.TextEdge(), box_->height() - h - 1 - (h - 1));
  // The text lies in its margin, the stem runs towards the bars.
  EXPECT_GT(CountNonWhite(image, QRect(X(5) - 16, 0, 40, high.TextEdge())), 10);
  EXPECT_GT(CountNonWhite(image, QRect(X(12) - 16, low.TextEdge(), 40, 200)), 10);
  EXPECT_NE(image.pixel(X(5), high.TextEdge() + 4), qRgb(255, 255, 255));
  EXPECT_NE(image.pixel(X(12), low.TextEdge() - 4), qRgb(255, 255, 255));
  // The room asked for reaches 11 pixels past the text edge. With h = 15 that is 42 at the top
  // and, by the next line, 41 at the bottom.
  EXPECT_EQ(view->TopMarginRequests(1), high.TextEdge() + 8 + 3);
  EXPECT_EQ(view->BottomMarginRequests(1), box_->height() - (low.TextEdge() - 8) + 3);

  // The distance goes in as the reach of the mouse and comes out as the distance found. The set
  // answers with the member that was hit, not with itself.
  int distance = 11;
  EXPECT_EQ(set->HitTest(X(5) + 4, high.TextEdge() - 2, distance), &high);
  EXPECT_EQ(distance, 4);
  distance = 11;
  // 11 pixels below the edge is already outside a reach of 11.
  EXPECT_EQ(set->HitTest(X(5), high.TextEdge() + 11, distance), nullptr);
  // Hints read top to bottom: a low label's lines reversed.
  EXPECT_TRUE(low.HintText().endsWith(low.Lines().first()));
}

TEST_F(LabelsTest, TextXmlDefaultsSplitsLinesAndTakesItsColour)
{
  struct TCase {
    const char* xml;
    const char* family;
    int size;
    QStringList lines;
  };
  // Line breaks stand as character references, because a raw break in an XML attribute is turned
  // into a space. The smallest int has no positive counterpart, so its magnitude needs care before
  // the cap applies. An empty attribute gives one empty line, not none.
  const TCase cases[] = {
    {"<text time1F=\"45295\" price1=\"20\" time2F=\"45300\" price2=\"5\" color=\"255\" "
     "textLines=\"one&#13;&#10;two\"/>", "Arial", 12, {"one", "two"}},
    {"<text time1F=\"45295\" price1=\"20\" color=\"255\" fontName=\"Tahoma\" fontSize=\"9\" "
     "bold=\"1\" textLines=\"a&#10;b&#13;&#10;c\"/>", "Tahoma", 9, {"a", "b", "c"}},
    // Sizes from a damaged file: by magnitude, capped.
    {"<text time1F=\"45295\" price1=\"20\" color=\"255\" fontSize=\"-2147483648\" "
     "textLines=\"x\"/>", "Arial", kMaxLabelFontSize, {"x"}},
    {"<text time1F=\"45295\" price1=\"20\" color=\"255\" fontSize=\"-9\" "
     "textLines=\"\"/>", "Arial", 9, {""}},
  };
  for (const TCase& c : cases) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(c.xml));
    const auto read = CreateLineFromXml(view, doc.first_child());
    const auto* text = dynamic_cast<TText*>(read.get());
    ASSERT_NE(text, nullptr) << c.xml;
    EXPECT_EQ(text->GetFont().family(), QString::fromLatin1(c.family));
    EXPECT_EQ(LabelFontSize(text->GetFont()), c.size);
    EXPECT_EQ(text->Lines(), c.lines);
    EXPECT_EQ(text->TextWidth(), 10);
    EXPECT_EQ(text->Color(), TColor(255));
    // The second point follows the first even in the first case, whose element names a different
    // time2F and price2.
    EXPECT_EQ(text->Point2().Date, text->Point1().Date);
    EXPECT_EQ(text->Point2().Price, text->Point1().Price);
  }

  // A written text reads back to the same element.
  TText text(view, At(3, 20.0f), 60, 30, {"first", "", "third"},
             MakeLabelFont(QStringLiteral("Tahoma"), 11, true, true, true, false), clBlue);
  const auto doc = Written(text);
  // The empty middle line must survive, and lines are joined with CR LF whatever the platform.
  EXPECT_STREQ(doc->first_child().attribute("textLines").value(), "first\r\n\r\nthird");
  const auto back = CreateLineFromXml(view, doc->first_child());
  EXPECT_EQ(XmlDocumentText(*Written(*back)), XmlDocumentText(*doc));
}

TEST_F(LabelsTest, TextDrawsItsLinesDownFromPointOneAndIsHitInsideItsBox)
{
  auto* text = new TText(view, At(4, 20.0f), 50, 40, {"Xx", "Xx"},
                         MakeLabelFont(QStringLiteral("Arial"), 10), clRed);
  box_->MainLineSet()->Add(std::unique_ptr<TLine>(text));
  const QImage image = Render();
  int red = 0;
  // Scans the whole image, so a glyph drawn left of or above point one would fail. The thresholds
  // pass over the pale pixels of smoothed edges.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 80) {
        ++red;
        EXPECT_GE(x, X(4));
        EXPECT_GE(y, Y(20.0f));
      }
  EXPECT_GT(red, 10);
  int distance = 11;
  // Offset 49, 39 is the last pixel of a 50 by 40 box.
  EXPECT_EQ(text->HitTest(X(4) + 49, Y(20.0f) + 39, distance), text);
  EXPECT_EQ(distance, 1);
  distance = 0;  // inside the box the caller's distance does not count
  EXPECT_EQ(text->HitTest(X(4) + 1, Y(20.0f) + 1, distance), text);
  distance = 11;
  // Two pixels outside is a miss although the reach is 11: a text has no tolerance around its box.
  EXPECT_EQ(text->HitTest(X(4) - 2, Y(20.0f) + 5, distance), nullptr);
}

TEST_F(LabelsTest, PivotLabelKeepsEightCharactersAndItsFontThroughXml)
{
  const QFont font = MakeLabelFont(QStringLiteral("Tahoma"), 13, true);
  TPivotLabel label(view, At(6, 15.0f), QStringLiteral("ABCDEFGHIJ"), font, clGreen);
  // Ten characters are cut to eight on construction; the bare element below shows the same cut on
  // reading.
  EXPECT_EQ(label.Text(), QStringLiteral("ABCDEFGH"));
  EXPECT_EQ(label.Color(), clGreen);
  const auto doc = Written(label);
  const auto back = CreateLineFromXml(view, doc->first_child());
  const auto* read = dynamic_cast<TPivotLabel*>(back.get());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetFont().family(), QStringLiteral("Tahoma"));
  EXPECT_TRUE(read->GetFont().bold());
  EXPECT_EQ(XmlDocumentText(*Written(*back)), XmlDocumentText(*doc));

  pugi::xml_document bare;
  bare.load_string("<pivotLabel time1F=\"45295\" price1=\"12\" text=\"0123456789\"/>");
  const auto plain = CreateLineFromXml(view, bare.first_child());
  EXPECT_EQ(plain->Text(), QStringLiteral("01234567"));
  EXPECT_EQ(static_cast<TPivotLabel&>(*plain).GetFont().family(), QStringLiteral("Arial"));
  EXPECT_EQ(LabelFontSize(static_cast<TPivotLabel&>(*plain).GetFont()), 12);

  int distance = 11;
  EXPECT_EQ(label.HitTest(X(6) + 3, Y(15.0f) - 6, distance), &label);
  EXPECT_EQ(distance, 6);
}

TEST(TextFontsTest, WingdingsArrowsShowAsArrowsAndOtherTextAsItIs)
{
  const QFont wing = MakeLabelFont(QStringLiteral("Wingdings"), 13, true);
  const QFont tahoma = MakeLabelFont(QStringLiteral("Tahoma"), 13, true);
  const QString arrows = QString::fromUtf8("\xc3\x9f\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa4\xc3\xa5\xc3\xa6");
  EXPECT_EQ(DisplayedCaption(arrows, wing), QString::fromUtf8("←→↑↓↖↗↙↘"));
  EXPECT_EQ(DisplayedCaption(arrows, tahoma), arrows);
  // No arrow characters in this text, so it stays as it is even in Wingdings.
  EXPECT_EQ(DisplayedCaption(QStringLiteral("Buy"), wing), QStringLiteral("Buy"));
  // The replaced characters are Unicode arrows, which call for a font other than Wingdings.
  EXPECT_NE(DisplayedFont(wing).family(), QStringLiteral("Wingdings"));
  EXPECT_EQ(DisplayedFont(tahoma), tahoma);
  // Line step at 96 and 192 pixels per inch.
  EXPECT_EQ(TextLineStep(MakeLabelFont(QStringLiteral("Arial"), 10), 96), 16);
  // Twice the resolution gives 29, not 32, so a step must be computed for its resolution and
  // cannot be scaled from another.
  EXPECT_EQ(TextLineStep(MakeLabelFont(QStringLiteral("Arial"), 10), 192), 29);
  EXPECT_EQ(SplitTextLines(QStringLiteral("a\r\nb\nc")), QStringList({"a", "b", "c"}));
}

}  // namespace
