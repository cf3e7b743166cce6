/*
 * Checks that a line set owns its members, finds them by pixel, draws them, and keeps their order
 * and attributes through XML. The tests fill sets with small dot objects placed at known bars and
 * prices of the fixture's chart, then compare counts, pointers, pixels or written attributes. Each
 * dot made with the shared counter reports its destruction there, which is how ownership is
 * observed. Reading dots back from XML depends on their kind having been registered in the setup.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "core/files/xmlattr.h"
#include "drawing/drawingfixture.h"
#include "support/testsupport.h"

namespace {

class LineSetTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    // ReadElement has to turn a "dot" element back into a TDot. The name must therefore be known
    // before a test loads XML, or the element would be skipped as unknown.
    RegisterLineKind(QStringLiteral("dot"), [](TChartView* v) { return std::make_unique<TDot>(v); });
  }

  // Hands the dot over to the set and returns a plain pointer for later comparisons. The pointer
  // is valid only while the set keeps the dot, so after a removal tests look at the counter or at
  // other members, not at the removed dot.
  TDot* AddDot(TLineSet& set, int bar, float price)
  {
    auto dot = std::make_unique<TDot>(view, At(bar, price), &frees);
    TDot* raw = dot.get();
    set.Add(std::move(dot));
    return raw;
  }

  // Goes up by one for each destroyed dot that was given its address. As a fixture member it
  // outlives the sets local to a test body, so dots freed when those sets go out of scope can
  // still write to it.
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
  // Colours are written as decimal numbers: silver is 0xC0C0C0, which is 12632256.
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
  // The main set now holds a, the group and d once the next line has run. That is three members,
  // because a nested set counts as one however many dots it has.
  main.Add(std::move(nested));
  TDot* d = AddDot(main, 4, 40);

  EXPECT_EQ(main.FindOwnerSet(a), &main);
  EXPECT_EQ(main.FindOwnerSet(c), group);
  TDot stranger(view);
  EXPECT_EQ(main.FindOwnerSet(&stranger), nullptr);

  // Remove is called on the outer set although b belongs to the group, so it has to search nested
  // sets. The outer count stays at 3 and only the group shrinks.
  main.Remove(b);
  EXPECT_EQ(frees, 1);
  ASSERT_EQ(main.Count(), 3);
  EXPECT_EQ(group->Count(), 1);

  main.Remove(c);  // last member of the group: the group goes too
  // The counter sees dots only, so it rises by one here. The loss of the group itself shows in the
  // outer count falling from 3 to 2, and the group pointer must not be used from here on.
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
    // The counter adds up over the whole test: 2 dots go here, Clear frees the kept one and the
    // fourth to make 4, and the fifth is left for the destructor at the end of the block.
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
  // Dots on bars 1, 2, 3 and a nested one on bar 5, all at price 20.
  TLineSet main(view);
  TDot* a = AddDot(main, 1, 20);
  TDot* b = AddDot(main, 2, 20);
  TDot* c3 = AddDot(main, 3, 20);
  auto nested = std::make_unique<TLineSet>(view);
  TDot* inner = AddDot(*nested, 5, 20);
  main.Add(std::move(nested));

  const int y = Y(20);
  const int step = X(2) - X(1);
  ASSERT_EQ(step % 2, 0);  // the ties below need a whole midpoint
  ASSERT_EQ(X(3) - X(2), step);
  ASSERT_EQ(X(5) - X(3), 2 * step);
  // One pixel more than a bar step, so that a dot exactly one step away is still within reach, as
  // the last case needs.
  const int tolerance = step + 1;

  struct Case {
    int x, y;
    TLine* expected;
    int distance;
  };
  const Case cases[] = {
    {X(1) + 2, y, a, 2},
    {X(1) + step / 2, y, a, step / 2},  // tie between a and b: the earlier member
    {X(2) - 1, y + 1, b, 2},
    {X(5) + 3, y, inner, 3},
    {X(4), y, c3, step},  // as far from the last plain dot as from the nested one
  };
  for (const Case& c : cases) {
    // The distance is passed in as the limit and comes back as the distance of the hit, so it must
    // be set again for each case.
    int distance = tolerance;
    TLine* hit = main.HitTest(c.x, c.y, distance);
    EXPECT_EQ(hit, c.expected) << c.x << "," << c.y;
    EXPECT_EQ(distance, c.distance) << c.x << "," << c.y;
  }
  int distance = tolerance;
  // The point lies exactly the tolerance above the dot. A hit must be strictly nearer than the
  // limit, so nothing is found and the distance keeps its value.
  EXPECT_EQ(main.HitTest(X(1), y - tolerance, distance), nullptr);  // just not nearer
  EXPECT_EQ(distance, tolerance);
}

TEST_F(LineSetTest, MemberOrderSurvivesEverySaveAndLoad)
{
  TLineSet main(view);
  AddDot(main, 1, 10)->SetText(QStringLiteral("A"));
  AddDot(main, 2, 20)->SetText(QStringLiteral("B"));
  auto nested = std::make_unique<TLineSet>(view);
  AddDot(*nested, 3, 30)->SetText(QStringLiteral("C"));
  AddDot(*nested, 4, 40)->SetText(QStringLiteral("D"));
  main.Add(std::move(nested));

  // Lists the members in order, with "set" standing for a nested set, so that one string list
  // comparison checks both order and kind.
  auto texts = [](const TLineSet& set) {
    QStringList out;
    for (int i = 0; i < set.Count(); ++i)
      out << (set.Item(i)->TagName() == QLatin1String("lineSet") ? QStringLiteral("set")
                                                                  : set.Item(i)->Text());
    return out;
  };

  pugi::xml_document doc;
  pugi::xml_node box = doc.append_child("chartbox");
  main.WriteElement(box);
  QStringList names;
  for (pugi::xml_node child : box.child("lineSet").children())
    names << QString::fromUtf8(child.name());
  EXPECT_EQ(names, QStringList({"dot", "dot", "lineSet"}));

  // Two rounds through the workspace form, then one through the member form
  // that undo snapshots use: the order never changes.
  std::unique_ptr<TLineSet> current = std::make_unique<TLineSet>(view);
  current->ReadElement(box.child("lineSet"));
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(texts(*current), QStringList({"A", "B", "set"})) << "round " << round;
    auto* group = dynamic_cast<TLineSet*>(current->Item(2));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(texts(*group), QStringList({"C", "D"}));
    EXPECT_FLOAT_EQ(current->Item(0)->Price1(), 10.0f);
    EXPECT_DOUBLE_EQ(current->Item(0)->Date1(), view->BarDate(1));
    pugi::xml_document again;
    pugi::xml_node b = again.append_child("chartbox");
    current->WriteElement(b);
    // The old set can be replaced because its content is already in the document above. Round 0
    // checks the first load and round 1 the second, and the set left after the loop is the third.
    current = std::make_unique<TLineSet>(view);
    current->ReadElement(b.child("lineSet"));
  }

  pugi::xml_document snapshot;
  pugi::xml_node members = snapshot.append_child("undo");
  // Writes the members straight under the given node with no "lineSet" element around them, which
  // is why the node itself is passed to ReadElement below.
  current->WriteMembers(members);
  QStringList written;
  for (pugi::xml_node child : members.children())
    written << QString::fromUtf8(child.attribute("text").value());
  // The third entry is the nested set, which has no text of its own; pugixml also gives an empty
  // string for a missing attribute.
  EXPECT_EQ(written, QStringList({"A", "B", ""}));
  TLineSet restored(view);
  restored.ReadElement(members);
  EXPECT_EQ(texts(restored), QStringList({"A", "B", "set"}));
}

TEST_F(LineSetTest, UnknownElementsAndNonElementsAreSkipped)
{
  pugi::xml_document doc;
  // With its default options pugixml drops the comment while parsing, so the bare text is the
  // non-element node that ReadElement meets.
  ASSERT_TRUE(doc.load_string(
    "<lineSet><dot text='1' time1F='45002' price1='5'/><!-- note -->text"
    "<foo text='x'/><line text='2' time1='2023-03-04'/></lineSet>"));
  // Must exist before the read, since the message about the unknown element is logged during it.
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
  // The element carries none of these attributes, so this and the next three checks give the
  // values used when they are absent.
  EXPECT_EQ(line.Width(), 1);
  EXPECT_EQ(line.Extension(), 1);
  EXPECT_EQ(line.LabelType(), 1);
  EXPECT_EQ(line.Color(), 0);
}

TEST_F(LineSetTest, AttributesRoundTrip)
{
  TDot dot(view, At(3, 12.25f));
  // Width, extension and the other values differ from what a reader assumes for missing
  // attributes, so one that is not written or not read shows up. The prices 12.25 and 0.5 are
  // exact in binary, and the text has characters that XML must escape.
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
  EXPECT_DOUBLE_EQ(back.Point1().Date, view->BarDate(3));
  EXPECT_FLOAT_EQ(back.Point1().Price, 12.25f);
  EXPECT_DOUBLE_EQ(back.Point2().Date, view->BarDate(7));
  EXPECT_FLOAT_EQ(back.Point2().Price, 0.5f);
}

TEST_F(LineSetTest, DropOutsideLoadedBarsRemovesMembersBeyondTheBars)
{
  const int32_t real = view->RealBarCount();
  ASSERT_EQ(real, 20);
  // Bars real + 1 and real + 2 are both used below, so at least two future bars are needed.
  ASSERT_GT(view->TotalBarCount(), real + 1);
  TLineSet main(view);
  TDot* inside = AddDot(main, 5, 1);
  TDot* last = AddDot(main, real, 1);
  AddDot(main, real + 1, 1);  // the first future bar, after the last real bar
  main.Add(std::make_unique<TDot>(view, AtDate(view->BarDate(1) - 1, 1), &frees));
  auto group = std::make_unique<TLineSet>(view);
  // The group's only dot lies outside, so the whole group has to go and not stay behind empty.
  group->Add(std::make_unique<TDot>(view, AtDate(view->BarDate(real) + 30, 1), &frees));
  main.Add(std::move(group));
  main.DropOutsideLoadedBars();
  ASSERT_EQ(main.Count(), 2);
  EXPECT_EQ(main.Item(0), inside);
  EXPECT_EQ(main.Item(1), last);
  // The three are the dot on the first future bar, the one a day before the first bar and the one
  // in the group.
  EXPECT_EQ(frees, 3);

  TLineSet gone(view);
  AddDot(gone, real + 2, 1);
  EXPECT_TRUE(gone.OutsideLoadedBars());
  gone.DropOutsideLoadedBars();
  EXPECT_EQ(gone.Count(), 0);
  EXPECT_TRUE(TLineSet(view).OutsideLoadedBars());  // an empty set counts as outside
}

TEST_F(LineSetTest, BarAndPixelQueriesFollowTheView)
{
  const TChart& chart = *box_->Chart();
  TLine line(view, At(7, 15));
  EXPECT_EQ(line.BarOf(chart.Bar(7).Date), 7);
  // A date a fifth of a day after the bar matches no bar exactly, yet the nearest one is still bar
  // 7.
  EXPECT_EQ(line.BarNear(chart.Bar(7).Date + 0.2), 7);
  EXPECT_EQ(line.XPixel(chart.Bar(7).Date), view->BarToPixel(7));
  EXPECT_DOUBLE_EQ(line.FirstBarDate(), chart.Bar(1).Date);
  EXPECT_DOUBLE_EQ(line.LastBarDate(), chart.Bar(chart.BarCount()).Date);
  EXPECT_DOUBLE_EQ(line.LastSlotDate(), chart.LastSlotDate());
  EXPECT_GT(line.LastSlotDate(), line.LastBarDate());

  // Without a view every query answers 0.
  TLine loose(nullptr, At(7, 15));
  EXPECT_EQ(loose.BarOf(chart.Bar(7).Date), 0);
  EXPECT_EQ(loose.XPixel(chart.Bar(7).Date), 0);
  EXPECT_DOUBLE_EQ(loose.LastSlotDate(), 0.0);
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
  // The group takes the colour as a direct member but does not pass it on, so its inner dot keeps
  // the colour 0 and width 0 it was created with.
  EXPECT_EQ(group->Color(), clRed);
  EXPECT_EQ(inner->Color(), 0);
  EXPECT_EQ(a->Width(), 3);
  EXPECT_EQ(inner->Width(), 0);
}

TEST_F(LineSetTest, DrawPaintsMembersInTheirColourAndHighlightWidensThePen)
{
  TLineSet main(view);
  TDot* dot = AddDot(main, 5, 20);
  dot->SetColor(clBlue);  // 0xFF0000: blue in the high byte
  dot->SetWidth(1);
  const int x = X(5);
  const int y = Y(20);
  QImage image(box_->size(), QImage::Format_RGB32);
  // Starts from white each time, so a picture shows only the latest draw. The painter ends with
  // the lambda, before any pixel is read.
  auto draw = [&] {
    image.fill(Qt::white);
    QPainter painter(&image);
    main.Draw(painter);
  };
  draw();
  EXPECT_EQ(QColor(image.pixel(x, y)), QColor(Qt::blue));
  EXPECT_EQ(QColor(image.pixel(x, y + 2)), QColor(Qt::white));

  // Highlighting repaints the chart box: its cached picture is drawn anew.
  box_->show();
  box_->grab();
  const qint64 picture = box_->Picture().cacheKey();
  // A second grab with nothing changed must reuse the cached picture. Without this check, a new
  // key after Highlight would not prove that highlighting caused it.
  box_->grab();
  ASSERT_EQ(box_->Picture().cacheKey(), picture);
  dot->Highlight();
  EXPECT_TRUE(dot->Highlighted());
  box_->grab();
  EXPECT_NE(box_->Picture().cacheKey(), picture);
  draw();
  EXPECT_EQ(dot->DrawnWidth(), 3);
  // A pen 3 wide centred on y also covers y + 1, which the pen of width 1 need not reach.
  EXPECT_EQ(QColor(image.pixel(x, y + 1)), QColor(Qt::blue));
  dot->Unhighlight();
  EXPECT_FALSE(dot->Highlighted());

  // Outside the loaded bars nothing is drawn.
  dot->SetPoint1(AtDate(view->BarDate(view->TotalBarCount()) + 10, 20));
  draw();
  EXPECT_EQ(QColor(image.pixel(x, y)), QColor(Qt::white));
}

TEST_F(LineSetTest, MoveByStepsOfFivePixels)
{
  box_->State().SetDayAxis(qsCalendarDays);  // dates between bars have columns of their own
  View().SetRange(1, 20);
  TDot dot(view, At(5, 20));
  const double x0 = view->DateToPixelF(dot.Date1());
  const double y0 = view->PriceToPixelF(dot.Price1());
  dot.MoveBy(2, 1);
  EXPECT_NEAR(view->DateToPixelF(dot.Point1().Date) - x0, 10.0, 0.5);
  EXPECT_DOUBLE_EQ(dot.Point2().Date, dot.Point1().Date);
  // Pixel rows grow downwards, so a positive vertical step raises the price: one step takes y from
  // y0 to y0 - 5.
  EXPECT_NEAR(y0 - view->PriceToPixelF(dot.Point1().Price), 5.0, 0.5);
  EXPECT_FLOAT_EQ(dot.Point2().Price, dot.Point1().Price);
  const TDateTime date = dot.Date1();
  dot.MoveBy(0, -3);
  EXPECT_DOUBLE_EQ(dot.Point1().Date, date);
  // Three steps down are 15 pixels, from y0 - 5 to y0 + 10. The tolerance is wider here because
  // the offsets of two moves add up.
  EXPECT_NEAR(view->PriceToPixelF(dot.Point2().Price) - y0, 10.0, 1.0);

  TDot loose(nullptr, At(5, 20));  // without a view nothing moves
  loose.MoveBy(2, 1);
  EXPECT_DOUBLE_EQ(loose.Date1(), view->BarDate(5));
  EXPECT_FLOAT_EQ(loose.Price1(), 20.0f);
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
  // The kind is 1 although the line cannot alert, so it does not by itself tell whether alerts are
  // possible.
  EXPECT_EQ(line.AlertKind(), 1);
  EXPECT_TRUE(line.HintText().isEmpty());
  EXPECT_EQ(line.TagName(), QStringLiteral("line"));
  EXPECT_EQ(line.Width(), 0);  // Create leaves width 0; CreateEmpty gives 1
  EXPECT_EQ(TLine(view).Width(), 1);
}

}  // namespace
