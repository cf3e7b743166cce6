/*
 * Checks matrix cycles from their text files through to pixels and workspace XML. The tests write
 * template and market files below a temporary root, load them by name, mostly through the box's
 * TMatrixCycleManager, and read back the points of its layers. A market's cycle file holds day
 * offsets, which are laid off from the id-1 dates of the templates MT1 to MT4, while the template
 * layer shows a template's own dates. Painting, hit testing and saving work on the loaded points,
 * so the files must be in place before LoadFiles or LoadFromXml runs.
 */
#include "timing/matrix/matrixcycles.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "chart/box/chartboxpaint.h"
#include "chart/box/paintcontext.h"
#include "core/time/dateformat.h"
#include "support/chartboxfixture.h"
#include "support/testsupport.h"

namespace {

class MatrixCyclesTest : public TChartBoxFixture {
protected:
  void SetUp() override { OpenDaily(120, 800, 400); }

  TMatrixCycleManager& Cycles() { return *box_->MatrixCycles(); }

  void WriteTemplate(const QString& name, const QByteArray& text)
  {
    root_.WriteFile(QStringLiteral("MatrixCycles/Templates/") + name, text);
  }
  // The number picks the layer that the file fills: 1 is ShortTerm, 2 MidTerm, 3 LongTerm and 4
  // Cycle4. The market is the folder name, the same string that is later passed to LoadFiles.
  void WriteCycle(const QString& market, int n, const QByteArray& text)
  {
    root_.WriteFile(QStringLiteral("MatrixCycles/Markets/%1/Cycle%2.mc").arg(market).arg(n), text);
  }

  // Anchors for all four cycles on 8 and 29 January 2024.
  void WriteAnchors()
  {
    // The id-2 date, 15 January, is no anchor. It is there so that a loader which took each date
    // as an anchor would give too many points.
    for (int n = 1; n <= 4; ++n)
      WriteTemplate(QStringLiteral("MT%1").arg(n), "mm/dd/yyyy\n1,01/08/2024\n2,01/15/2024\n1,01/29/2024\n");
  }

  QImage Paint()
  {
    QImage image(box_->width(), box_->height(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the white ground must be laid before painting if
    // colours are to be compared afterwards.
    image.fill(Qt::white);
    QPainter p(&image);
    TPaintContext canvas(p, 96);
    PaintChartBox(*box_, canvas);
    return image;
  }
};

TEST_F(MatrixCyclesTest, OffsetsRunFromEveryFirstAnchorWithKindsAlternating)
{
  WriteAnchors();
  // A full line reads id, offset, window start, window end, all counted in days from the anchor.
  // "1,10,-4,24" on 8 January gives the date 18 January with a window from 4 January to 1
  // February.
  WriteCycle(QStringLiteral("ES"), 2, "; a comment line\n1,10,-4,24\n2,20\n3,30,16;x\n4,abc\n5,40,26,54\n");
  Cycles().LoadFiles(QString(), QStringLiteral("ES"));
  const auto& points = Cycles().MidTerm()->Points();
  // Two id-1 anchors times the two readable lines with offsets; "3,30,16;x" is a
  // comment, "4,abc" does not convert.
  ASSERT_EQ(points.size(), 6u);
  // The rows follow the anchors and not the calendar: id 5 of the first anchor falls on 17
  // February and stands before id 1 of the second on 8 February. High and low alternate through
  // the whole list without starting over, so id 1 is a high at the first anchor and a low at the
  // second. A line without window fields has both window ends on the anchor itself.
  const TDateTime a1 = EncodeDate(2024, 1, 8), a2 = EncodeDate(2024, 1, 29);
  const struct {
    TDateTime date, start, end;
    int32_t id;
    bool high;
  } want[] = {{a1 + 10, a1 - 4, a1 + 24, 1, true}, {a1 + 20, a1, a1, 2, false},
              {a1 + 40, a1 + 26, a1 + 54, 5, true}, {a2 + 10, a2 - 4, a2 + 24, 1, false},
              {a2 + 20, a2, a2, 2, true},           {a2 + 40, a2 + 26, a2 + 54, 5, false}};
  for (size_t i = 0; i < points.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_DOUBLE_EQ(points[i]->Date, want[i].date);
    EXPECT_DOUBLE_EQ(points[i]->WindowStart, want[i].start);
    EXPECT_DOUBLE_EQ(points[i]->WindowEnd, want[i].end);
    EXPECT_EQ(points[i]->Id, want[i].id);
    EXPECT_EQ(points[i]->IsHigh(), want[i].high);
  }
  // No cycle file for the others: empty layers.
  EXPECT_TRUE(Cycles().ShortTerm()->Points().empty());
  EXPECT_TRUE(Cycles().Cycle4()->FileName().isEmpty());
}

TEST_F(MatrixCyclesTest, TemplateDatesFollowTheFirstLinesPattern)
{
  // The same digits 03/04/2005 give 3 April or 4 March depending on the first line. The third case
  // has blanks round the date and a spare field, which are ignored. In the fourth, the semicolon
  // line is skipped and month 13 does not convert, so one point is left.
  const struct {
    const char* text;
    TDateTime date;
  } cases[] = {
      {"dd/mm/yyyy\n1,03/04/2005\n", EncodeDate(2005, 4, 3)},
      {"mm/dd/yyyy\n1,03/04/2005\n", EncodeDate(2005, 3, 4)},
      {"yyyy-mm-dd\n2, 2005-04-03 ,extra\n", EncodeDate(2005, 4, 3)},
      {"d.m.yyyy\n; 1,1.1.2000\n3,31.12.1999\n4,31.13.1999\n", EncodeDate(1999, 12, 31)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WriteTemplate(QStringLiteral("moon"), c.text);
    // A fresh layer for each case keeps points of the case before out of the count. It loads by
    // path alone, without a manager.
    TTemplateCycle layer(nullptr);
    ASSERT_TRUE(layer.LoadFromFile(root_.FilePath(QStringLiteral("MatrixCycles/Templates/moon"))));
    ASSERT_EQ(layer.Points().size(), 1u);
    EXPECT_DOUBLE_EQ(layer.Points()[0]->Date, c.date);
  }
  // Reading a template leaves the program's date format alone.
  EXPECT_EQ(DefaultFormatSettings().ShortDateFormat, QStringLiteral("m/d/yyyy"));
  EXPECT_EQ(DefaultFormatSettings().DateSeparator, QLatin1Char('/'));
}

TEST_F(MatrixCyclesTest, FilesAreFoundWithoutCaseAndReloadedOnlyWhenTheyChange)
{
  // Folders and files spelled otherwise than the program spells them.
  for (int n = 1; n <= 4; ++n)
    root_.WriteFile(QStringLiteral("MatrixCycles/TEMPLATES/mt%1").arg(n), "mm/dd/yyyy\n1,01/08/2024\n");
  // With a single id-1 anchor in each template, the number of points equals the number of lines in
  // the cycle file: two for this one, one for cycle2.mc.
  root_.WriteFile(QStringLiteral("MatrixCycles/markets/Gold/CYCLE1.MC"), "1,5\n2,9\n");
  root_.WriteFile(QStringLiteral("MatrixCycles/markets/Gold/cycle2.mc"), "1,7\n");
  root_.WriteFile(QStringLiteral("MatrixCycles/markets/Corn/Cycle1.mc"), "1,3\n");
  Cycles().LoadFiles(QString(), QStringLiteral("gold"));
  EXPECT_EQ(Cycles().ShortTerm()->Points().size(), 2u);
  EXPECT_EQ(Cycles().MidTerm()->Points().size(), 1u);

  // A market without a mid-term file empties that layer...
  Cycles().LoadFiles(QString(), QStringLiteral("Corn"));
  EXPECT_EQ(Cycles().ShortTerm()->Points().size(), 1u);
  EXPECT_TRUE(Cycles().MidTerm()->Points().empty());
  // ...and the first market's file is read again on the way back.
  Cycles().LoadFiles(QString(), QStringLiteral("Gold"));
  EXPECT_EQ(Cycles().MidTerm()->Points().size(), 1u);

  // An unchanged path is not read again: inversions stay.
  Cycles().ShortTerm()->Points()[0]->StaticInvert();
  Cycles().LoadFiles(QString(), QStringLiteral("Gold"));
  EXPECT_TRUE(Cycles().ShortTerm()->Points()[0]->StaticInversion);
}

TEST_F(MatrixCyclesTest, InversionFlipsLaterPointsAndPointOneAlone)
{
  WriteAnchors();
  WriteCycle(QStringLiteral("ES"), 3, "1,5\n2,9\n3,14\n");
  Cycles().LoadFiles(QString(), QStringLiteral("ES"));
  // This is a reference to the layer's live list and nothing is reloaded below, so the lambda sees
  // each inversion as it is made.
  const auto& pts = Cycles().LongTerm()->Points();
  ASSERT_EQ(pts.size(), 6u);
  auto kinds = [&] {
    QString s;
    for (const auto& p : pts)
      s += p->IsHigh() ? 'H' : 'L';
    return s;
  };
  EXPECT_EQ(kinds(), QStringLiteral("HLHLHL"));
  pts[1]->Invert();  // id 2: itself and every later point
  EXPECT_EQ(kinds(), QStringLiteral("HHLHLH"));
  pts[1]->Invert();
  EXPECT_EQ(kinds(), QStringLiteral("HLHLHL"));
  // The fourth point is id 1 of the second anchor. Inverting it turns HLHLHL into HLHHHL, where
  // the points after it keep their kinds, unlike the inversion of id 2 above.
  pts[3]->Invert();  // id 1: alone
  EXPECT_EQ(kinds(), QStringLiteral("HLHHHL"));
  EXPECT_TRUE(pts[3]->StaticInversion);
  Cycles().ClearAllInversions();
  EXPECT_EQ(kinds(), QStringLiteral("HLHLHL"));
}

TEST_F(MatrixCyclesTest, BandsRequestTheirMarginsAndLabelsOfPointsOneAndTwoAreHit)
{
  // Nothing shown, nothing asked.
  Paint();
  EXPECT_EQ(View().TopMarginRequests(2) - View().TopMarginRequests(1), 0);

  WriteAnchors();
  for (int n = 1; n <= 4; ++n)
    WriteCycle(QStringLiteral("ES"), n, "1,10\n2,20\n3,30\n");
  Cycles().LoadFiles(QStringLiteral("MT1"), QStringLiteral("ES"));
  Cycles().SetCycle4(true, 0x800080);
  Cycles().SetLongTerm(true, 0);
  Cycles().SetMidTerm(true, 0x0000FF);
  Paint();
  // Three bands are shown here and together they add 66 at the top and the same at the bottom.
  // ShortTerm and the template layer are loaded too, but they are not switched on and add nothing.
  EXPECT_EQ(View().TopMarginRequests(2) - View().TopMarginRequests(1), 66);
  EXPECT_EQ(View().BottomMarginRequests(2) - View().BottomMarginRequests(1), 66);

  // The outermost band is cycle 4's; its first point is a high, labelled at the top.
  const TMatrixDataPoint& p1 = *Cycles().Cycle4()->Points()[0];
  // The label answers up to and including 5 pixels to the right of its centre, so 5 hits and 6
  // misses.
  EXPECT_EQ(Cycles().HitTest(p1.LabelX + 5, p1.LabelY), &p1);
  EXPECT_EQ(Cycles().HitTest(p1.LabelX + 6, p1.LabelY), nullptr);
  const TMatrixDataPoint& p3 = *Cycles().Cycle4()->Points()[2];
  ASSERT_EQ(p3.Id, 3);
  EXPECT_EQ(Cycles().HitTest(p3.LabelX, p3.LabelY), nullptr);
  // A layer not shown is not hit.
  Cycles().SetCycle4(false, 0x800080);
  // No paint comes between hiding the layer and this test, so HitTest has to look at the layer's
  // present state and not at what was last drawn.
  EXPECT_EQ(Cycles().HitTest(p1.LabelX, p1.LabelY), nullptr);

  Cycles().SetLongTerm(false, 0);
  Cycles().SetMidTerm(false, 0);
  Cycles().SetTemplateLayer(true, 0x0000FF, 0xFF0000, 0x00FFFF, 0x008000);
  Cycles().SetShortTerm(true, 0xFF0000);
  // Drops the requests of the earlier paint, so that the difference below belongs to the template
  // and short-term layers alone.
  View().ClearMarginRequests();
  const QImage image = Paint();
  EXPECT_EQ(View().TopMarginRequests(2) - View().TopMarginRequests(1), 3);
  // The template's id-1 line is red from top to bottom at its date.
  const int x = View().DateToPixel(EncodeDate(2024, 1, 8));
  // A TColor keeps red in its low byte, so the 0x0000FF given first to SetTemplateLayer is red.
  // The sample is taken at half height, away from the labels at the edges.
  EXPECT_EQ(image.pixelColor(x, box_->height() / 2), QColor(Qt::red));
}

TEST_F(MatrixCyclesTest, WorkspaceElementKeepsChoicesAndInversions)
{
  WriteAnchors();
  WriteCycle(QStringLiteral("ES"), 2, "1,10\n2,20\n3,30\n");
  WriteTemplate(QStringLiteral("Moon"), "dd/mm/yyyy\n1,10/01/2024\n2,17/01/2024\n");
  Cycles().LoadFiles(QStringLiteral("Moon"), QStringLiteral("ES"));
  Cycles().SetMidTerm(true, 0x123456);
  Cycles().SetTemplateLayer(true, 1, 2, 3, 4);
  // This flips the second point and all after it, HLHLHL to HHLHLH, and the next line then flips
  // the fourth alone, giving HHLLLH. Both sorts of inversion must survive the round trip together.
  Cycles().MidTerm()->Points()[1]->Invert();
  Cycles().MidTerm()->Points()[3]->Invert();  // id 1 of the second anchor

  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("chartbox");
  // SaveToXml takes the parent and appends its own MatrixCycles element, whereas LoadFromXml
  // further down is given that element itself.
  Cycles().SaveToXml(root);
  const pugi::xml_node e = root.child("MatrixCycles");
  EXPECT_STREQ(e.attribute("dataPath").value(), "ES");
  EXPECT_STREQ(e.attribute("template").value(), "Moon");
  EXPECT_STREQ(e.child("midTerm").attribute("selected").value(), "1");
  EXPECT_STREQ(e.child("midTerm").first_child().name(), "Inversion");
  EXPECT_STREQ(e.child("lunar").attribute("Color3").value(), "3");

  // A second manager on the same box starts without points or choices, so what it shows afterwards
  // comes from the element and the files it names.
  TMatrixCycleManager other(box_.get());
  other.LoadFromXml(e);
  ASSERT_EQ(other.MidTerm()->Points().size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(other.MidTerm()->Points()[i]->IsHigh(), Cycles().MidTerm()->Points()[i]->IsHigh()) << i;
    EXPECT_EQ(other.MidTerm()->Points()[i]->StaticInversion,
              Cycles().MidTerm()->Points()[i]->StaticInversion);
  }
  EXPECT_TRUE(other.MidTerm()->Selected);
  EXPECT_EQ(other.MidTerm()->Color, TColor(0x123456));
  EXPECT_EQ(other.TemplateLayer()->Color3, TColor(3));
  EXPECT_EQ(other.TemplateLayer()->Points().size(), 2u);

  // An inversion on a date the files no longer give inverts nothing.
  pugi::xml_document stale;
  // ES still has its cycle 2 file, so the layer does get points to check. None of them lies on the
  // date numbered 1.
  ASSERT_TRUE(stale.load_string(
      "<MatrixCycles dataPath=\"ES\"><midTerm selected=\"1\"><Inversion Date=\"1\"/></midTerm></MatrixCycles>"));
  TMatrixCycleManager third(box_.get());
  third.LoadFromXml(stale.first_child());
  for (const auto& p : third.MidTerm()->Points())
    EXPECT_FALSE(p->Flipped);
}

TEST_F(MatrixCyclesTest, NamesFromAWorkspaceStayInsideTheirFolders)
{
  WriteAnchors();
  WriteCycle(QStringLiteral("ES"), 1, "1,10\n");
  // Both bait files hold readable content at the very places the first case points to:
  // "../outside" from Markets and "../../secret" from Templates. Empty layers therefore mean that
  // the name was refused, not that nothing was found.
  root_.WriteFile(QStringLiteral("MatrixCycles/outside/Cycle1.mc"), "1,10\n");
  root_.WriteFile(QStringLiteral("secret"), "mm/dd/yyyy\n1,01/08/2024\n");
  Cycles().LoadFiles(QString(), QStringLiteral("ES"));
  // Points must be there beforehand, so that the first refused load is seen to empty the layers
  // and not just to leave them alone.
  ASSERT_EQ(Cycles().ShortTerm()->Points().size(), 2u);

  TLogCapture log;
  for (const char* xml : {"<MatrixCycles dataPath=\"../outside\" template=\"../../secret\"/>",
                          "<MatrixCycles dataPath=\"..\" template=\"a/b\"/>",
                          "<MatrixCycles dataPath=\"x\\\\..\\\\..\"/>"}) {
    SCOPED_TRACE(xml);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml));
    // Each case has to write its own refusal, so the messages of the case before are dropped.
    log.Clear();
    Cycles().LoadFromXml(doc.first_child());
    for (int i = 0; i < Cycles().LayerCount(); ++i)
      EXPECT_TRUE(Cycles().Layer(i)->Points().empty()) << i;
    EXPECT_TRUE(log.Contains(QStringLiteral("refused")));
  }
}

}  // namespace
