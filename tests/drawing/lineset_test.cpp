#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/xmlattr.h"
#include "drawing/drawingfake.h"
#include "support/testsupport.h"

namespace {

class LineSetTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    InstallFakeViewCalls();
    RegisterLineKind(QStringLiteral("dot"), [](TChartView* v) { return std::make_unique<TDot>(v); });
  }
  void TearDown() override { RemoveFakeViewCalls(); }

  TDot* AddDot(TLineSet& set, int bar, float price)
  {
    auto dot = std::make_unique<TDot>(view, At(bar, price), &frees);
    TDot* raw = dot.get();
    set.Add(std::move(dot));
    return raw;
  }

  TFakeView fake;
  TChartView* view = AsView(fake);
  int frees = 0;
};

TEST_F(LineSetTest, NewSetIsSilverWidthOneAndEmptyMainElement)
{
  TLineSet set(view);
  EXPECT_EQ(set.Color(), clSilver);
  EXPECT_EQ(set.Width(), 1);
  EXPECT_EQ(set.Count(), 0);
  pugi::xml_document doc;
  pugi::xml_node box = doc.append_child("chartbox");
  set.WriteElement(box);
  const pugi::xml_node el = box.child("lineSet");
  ASSERT_TRUE(el);
  EXPECT_STREQ(el.attribute("color").value(), "12632256");
  EXPECT_STREQ(el.attribute("width").value(), "1");
  EXPECT_FALSE(el.first_child());
}

TEST_F(LineSetTest, RemoveFreesMemberAndEmptiedNestedSet)
{
  TLineSet main(view);
  TDot* a = AddDot(main, 1, 10);
  auto nested = std::make_unique<TLineSet>(view);
  TLineSet* group = nested.get();
  TDot* b = AddDot(*group, 2, 20);
  TDot* c = AddDot(*group, 3, 30);
  main.Add(std::move(nested));
  TDot* d = AddDot(main, 4, 40);

  EXPECT_EQ(main.FindOwnerSet(a), &main);
  EXPECT_EQ(main.FindOwnerSet(c), group);
  TDot stranger(view);
  EXPECT_EQ(main.FindOwnerSet(&stranger), nullptr);

  main.Remove(b);
  EXPECT_EQ(frees, 1);
  ASSERT_EQ(main.Count(), 3);
  EXPECT_EQ(group->Count(), 1);

  main.Remove(c);  // last member of the group: the group goes too
  EXPECT_EQ(frees, 2);
  ASSERT_EQ(main.Count(), 2);
  EXPECT_EQ(main.Item(0), a);
  EXPECT_EQ(main.Item(1), d);

  main.Remove(a);
  EXPECT_EQ(frees, 3);
  EXPECT_EQ(main.Item(0), d);
}

TEST_F(LineSetTest, RemoveAllExceptClearAndDestructorFreeMembers)
{
  {
    TLineSet set(view);
    AddDot(set, 1, 1);
    TDot* keep = AddDot(set, 2, 2);
    AddDot(set, 3, 3);
    set.RemoveAllExcept(keep);
    EXPECT_EQ(frees, 2);
    ASSERT_EQ(set.Count(), 1);
    EXPECT_EQ(set.Item(0), keep);
    AddDot(set, 4, 4);
    set.Clear();
    EXPECT_EQ(frees, 4);
    EXPECT_EQ(set.Count(), 0);
    AddDot(set, 5, 5);
  }
  EXPECT_EQ(frees, 5);
}

TEST_F(LineSetTest, HitTestFindsNearestWithinTolerance)
{
  // Dots at pixels (10, 900), (20, 900), (30, 900) and a nested one at (50, 900).
  TLineSet main(view);
  TDot* a = AddDot(main, 1, 10);
  TDot* b = AddDot(main, 2, 10);
  TDot* c3 = AddDot(main, 3, 10);
  auto nested = std::make_unique<TLineSet>(view);
  TDot* inner = AddDot(*nested, 5, 10);
  main.Add(std::move(nested));

  struct Case {
    int x, y;
    TLine* expected;
    int distance;
  };
  const Case cases[] = {
    {12, 900, a, 2},
    {15, 900, a, 5},  // tie between a and b: the earlier member
    {19, 901, b, 2},
    {53, 900, inner, 3},
    {40, 900, c3, 10},  // 10 from the last plain dot and from the nested one
  };
  for (const Case& c : cases) {
    int distance = 11;
    TLine* hit = main.HitTest(c.x, c.y, distance);
    EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
    EXPECT_EQ(distance, c.distance) << c.x << "," << c.y;
  }
  int distance = 11;
  EXPECT_EQ(main.HitTest(10, 870, distance), nullptr);  // 30 pixels away
  EXPECT_EQ(distance, 11);
}

TEST_F(LineSetTest, MembersAreWrittenLastFirstAndReadBackInDocumentOrder)
{
  TLineSet main(view);
  AddDot(main, 1, 10)->SetText(QStringLiteral("A"));
  AddDot(main, 2, 20)->SetText(QStringLiteral("B"));
  auto nested = std::make_unique<TLineSet>(view);
  AddDot(*nested, 3, 30)->SetText(QStringLiteral("C"));
  main.Add(std::move(nested));

  pugi::xml_document doc;
  pugi::xml_node box = doc.append_child("chartbox");
  main.WriteElement(box);
  const pugi::xml_node el = box.child("lineSet");
  QStringList names;
  for (pugi::xml_node child : el.children())
    names << QString::fromUtf8(child.name());
  EXPECT_EQ(names, QStringList({"lineSet", "dot", "dot"}));
  EXPECT_STREQ(el.first_child().next_sibling().attribute("text").value(), "B");

  TLineSet loaded(view);
  loaded.ReadElement(el);
  ASSERT_EQ(loaded.Count(), 3);
  ASSERT_EQ(loaded.Item(0)->TagName(), QStringLiteral("lineSet"));
  auto* group = dynamic_cast<TLineSet*>(loaded.Item(0));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->Count(), 1);
  EXPECT_EQ(group->Item(0)->Text(), QStringLiteral("C"));
  EXPECT_EQ(loaded.Item(1)->Text(), QStringLiteral("B"));
  EXPECT_EQ(loaded.Item(2)->Text(), QStringLiteral("A"));
  EXPECT_FLOAT_EQ(loaded.Item(2)->Price1(), 10.0f);
  EXPECT_DOUBLE_EQ(loaded.Item(2)->Date1(), 45001.0);

  pugi::xml_node members = doc.append_child("members");
  loaded.WriteMembers(members);
  QStringList texts;
  for (pugi::xml_node child : members.children())
    texts << QString::fromUtf8(child.attribute("text").value());
  EXPECT_EQ(texts, QStringList({"A", "B", ""}));
}

TEST_F(LineSetTest, UnknownElementsAndNonElementsAreSkipped)
{
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(
    "<lineSet><dot text='1' time1F='45002' price1='5'/><!-- note -->text"
    "<foo text='x'/><line text='2' time1='2023-03-04'/></lineSet>"));
  TLogCapture log;
  TLineSet set(view);
  set.ReadElement(doc.child("lineSet"));
  ASSERT_EQ(set.Count(), 2);
  EXPECT_EQ(set.Item(0)->TagName(), QStringLiteral("dot"));
  EXPECT_EQ(set.Item(1)->TagName(), QStringLiteral("line"));
  EXPECT_TRUE(log.Contains(QStringLiteral("foo")));

  const TLine& line = *set.Item(1);
  EXPECT_DOUBLE_EQ(line.Date1(), EncodeDate(2023, 3, 4));  // older text attribute
  EXPECT_DOUBLE_EQ(line.Point2().Date, TodayDate());        // neither attribute
  EXPECT_EQ(line.Width(), 1);
  EXPECT_EQ(line.Extension(), 1);
  EXPECT_EQ(line.LabelType(), 1);
  EXPECT_EQ(line.Color(), 0);
}

TEST_F(LineSetTest, AttributesRoundTrip)
{
  TDot dot(view, At(3, 12.25f));
  dot.SetPoint2(At(7, 0.5f));
  dot.SetColor(0x00336699);
  dot.SetPenStyle(3);
  dot.SetExtension(2);
  dot.SetLabelType(26);
  dot.SetWidth(3);
  dot.SetText(QStringLiteral("a <b> & c"));
  pugi::xml_document doc;
  dot.WriteElement(doc);
  TDot back(view);
  back.ReadElement(doc.child("dot"));
  EXPECT_EQ(back.Color(), 0x00336699);
  EXPECT_EQ(back.PenStyle(), 3);
  EXPECT_EQ(back.Extension(), 2);
  EXPECT_EQ(back.LabelType(), 26);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Text(), QStringLiteral("a <b> & c"));
  EXPECT_DOUBLE_EQ(back.Point1().Date, 45003.0);
  EXPECT_FLOAT_EQ(back.Point1().Price, 12.25f);
  EXPECT_DOUBLE_EQ(back.Point2().Date, 45007.0);
  EXPECT_FLOAT_EQ(back.Point2().Price, 0.5f);
}

TEST_F(LineSetTest, DropOutsideLoadedBarsRemovesMembersBeyondTheBars)
{
  // Real bars 1..20, slots to 25.
  TLineSet main(view);
  TDot* inside = AddDot(main, 5, 1);
  AddDot(main, 21, 1);  // one bar after the last real bar
  AddDot(main, 0, 1);   // before bar 1
  auto group = std::make_unique<TLineSet>(view);
  AddDot(*group, 30, 1);
  main.Add(std::move(group));
  main.DropOutsideLoadedBars();
  ASSERT_EQ(main.Count(), 1);
  EXPECT_EQ(main.Item(0), inside);
  EXPECT_EQ(frees, 3);

  TLineSet gone(view);
  AddDot(gone, 22, 1);
  EXPECT_TRUE(gone.OutsideLoadedBars());
  gone.DropOutsideLoadedBars();
  EXPECT_EQ(gone.Count(), 0);
  EXPECT_TRUE(TLineSet(view).OutsideLoadedBars());  // an empty set counts as outside
}

TEST_F(LineSetTest, SetColorAndWidthReachDirectMembersOnly)
{
  TLineSet main(view);
  TDot* a = AddDot(main, 1, 1);
  auto nested = std::make_unique<TLineSet>(view);
  TDot* inner = AddDot(*nested, 2, 2);
  TLineSet* group = nested.get();
  main.Add(std::move(nested));
  main.SetColor(clRed);
  main.SetWidth(3);
  EXPECT_EQ(main.Color(), clRed);
  EXPECT_EQ(a->Color(), clRed);
  EXPECT_EQ(group->Color(), clRed);
  EXPECT_EQ(inner->Color(), 0);
  EXPECT_EQ(a->Width(), 3);
  EXPECT_EQ(inner->Width(), 0);
}

TEST_F(LineSetTest, DrawPaintsMembersInTheirColourAndHighlightWidensThePen)
{
  TLineSet main(view);
  TDot* dot = AddDot(main, 5, 95);  // pixel (50, 50)
  dot->SetColor(clBlue);            // 0xFF0000: blue in the high byte
  dot->SetWidth(1);
  QImage image(100, 100, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    main.Draw(painter);
  }
  EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::blue));
  EXPECT_EQ(QColor(image.pixel(50, 52)), QColor(Qt::white));

  dot->Highlight();
  EXPECT_TRUE(dot->Highlighted());
  EXPECT_GT(fake.repaints, 0);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    main.Draw(painter);
  }
  EXPECT_EQ(dot->DrawnWidth(), 3);
  EXPECT_EQ(QColor(image.pixel(50, 51)), QColor(Qt::blue));
  dot->Unhighlight();
  EXPECT_FALSE(dot->Highlighted());

  // Outside the loaded bars nothing is drawn.
  dot->SetPoint1(At(40, 95));
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    main.Draw(painter);
  }
  EXPECT_EQ(QColor(image.pixel(50, 50)), QColor(Qt::white));
}

TEST_F(LineSetTest, MoveByStepsOfFivePixels)
{
  TDot dot(view, At(5, 50));
  dot.MoveBy(2, 1);  // 5 pixels: half a day, half a price unit
  EXPECT_DOUBLE_EQ(dot.Point1().Date, 45006.0);
  EXPECT_DOUBLE_EQ(dot.Point2().Date, 45006.0);
  EXPECT_FLOAT_EQ(dot.Point1().Price, 50.5f);
  dot.MoveBy(0, -3);
  EXPECT_FLOAT_EQ(dot.Point2().Price, 49.0f);
}

TEST_F(LineSetTest, BaseQueriesOfTheObjectMenu)
{
  TLine line(view, At(1, 1));
  EXPECT_FALSE(line.HasPriceLabel());
  EXPECT_FALSE(line.CanCopyOrMove());
  EXPECT_TRUE(line.CanChangeColor());
  EXPECT_TRUE(line.CanErase());
  EXPECT_FALSE(line.IsGroup());
  EXPECT_FALSE(line.CanThicken());
  EXPECT_FALSE(line.CanMoveSelection());
  EXPECT_FALSE(line.CanMoveGroupVertically());
  EXPECT_FALSE(line.CanAlert());
  EXPECT_EQ(line.AlertKind(), 1);
  EXPECT_TRUE(line.HintText().isEmpty());
  EXPECT_EQ(line.TagName(), QStringLiteral("line"));
  EXPECT_EQ(line.Width(), 0);  // Create leaves width 0; CreateEmpty gives 1
  EXPECT_EQ(TLine(view).Width(), 1);
}

}  // namespace
