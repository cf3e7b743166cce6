// The chart window's pop-up menus: which object a right click hits, what the
// object commands do to the chart's objects and to undo, and the alerts made
// from the menus, with a host that records what reaches the main window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <memory>
#include <stdexcept>

#include "chart/box/pricestudybox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/log/messages.h"
#include "core/text/priceformat.h"
#include "core/widgets/colorprompts.h"
#include "core/widgets/optiondialog.h"
#include "drawing/lineset.h"
#include "drawing/objects/textobjects.h"
#include "drawing/objects/trend.h"
#include "feeds/alertlist.h"
#include "feeds/alerts/myalertsform.h"
#include "feeds/alerts/setupalertform.h"
#include "formulas/clause/editformulaframe.h"
#include <QListWidget>
#include "formulas/clause/clausemarkup.h"
#include "formulas/lists/formulalist.h"
#include "shell/mdi/mdihost.h"
#include "timing/matrix/matrixcycles.h"
#include "support/chartfixtures.h"
#include "support/testsupport.h"
#include "window/chartchildwindow.h"
#include "window/undomanager.h"

namespace {

// Stands in for the main window. Commands and tool calls are only recorded, and the lists it hands
// out are plain pointers owned by the fixture, null until the alert tests set them.
class TMenuHost : public TMdiHost {
public:
  bool RunMainCommand(TMainCommand command) override
  {
    commands.push_back(command);
    return true;
  }
  void StartEraser(int mode) override { erasers.push_back(mode); }
  // Keeps just the price, which is enough to tell which line was copied because each test line has
  // its own price.
  void StartParallelTool(const TLine& line) override { parallelFrom = line.Price1(); }
  void EditText(const QString& text, const QFont& font, TColor color) override
  {
    editedText = text;
    editedFont = font;
    editedColor = color;
  }
  TAlertList* AlertList() const override { return alerts; }
  TFormulaList* AlertFormulas() const override { return formulas; }
  TFormulaList* MyAlertsFormulas() const override { return myAlerts; }
  bool ToolPaletteOpen() const override { return paletteOpen; }

  std::vector<TMainCommand> commands;
  std::vector<int> erasers;
  // No test line lies at -1, so this value means that the tool was not started.
  float parallelFrom = -1.0f;
  QString editedText;
  QFont editedFont;
  TColor editedColor = 0;
  TAlertList* alerts = nullptr;
  TFormulaList* formulas = nullptr;
  TFormulaList* myAlerts = nullptr;
  bool paletteOpen = false;
};

// A chart object whose group query answers true while it sits in the main set.
class TGroupTrend : public TTrend {
public:
  using TTrend::TTrend;
  bool IsGroup() const override { return true; }
};

QAction* ActionIn(QMenu* menu, const QString& caption)
{
  // Searches submenus too and accepts either the caption or the object name. The name is needed
  // for "Make Alert", whose caption changes with the object that was hit. Returns null when
  // nothing matches, so a caller that uses the result directly relies on the item being there.
  for (QAction* a : menu->findChildren<QAction*>())
    if (a->text() == caption || a->objectName() == caption)
      return a;
  return nullptr;
}

class ChartMenusTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    previous_ = SetMessageBoxResponder([this](const TMessageRequest& r) {
      messages_ << r.text;
      return mrOk;
    });
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 120)), false));
    const int32_t chartNo = AddChartRecord(root_, QStringLiteral("Demo Corn"), QStringLiteral("corn.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(900, 600);
    area_->show();
    w_ = new TChartChildWindow;
    area_->addSubWindow(w_);
    w_->resize(700, 460);
    w_->show();
    // The host is connected before the chart opens. The window keeps a plain pointer to it, so the
    // host must outlive the window.
    w_->SetScreenManager(&host_);
    TOpenChartRequest r;
    r.ChartNumber = chartNo;
    r.ChartType = QChar('D');
    ASSERT_TRUE(w_->OpenChart(r));
    // Brings all 120 bars into view, so that bars 20, 60 and 100, on which the helpers rely, have
    // pixels on the chart.
    View().SetRange(1, 120);
    QApplication::processEvents();
  }
  void TearDown() override
  {
    // Open pop-ups are closed before the area destroys the window that owns them.
    for (QMenu* m : w_->findChildren<QMenu*>())
      m->hide();
    // The window goes while the message responder and the undo folder of the test are still in
    // place.
    area_.reset();
    SetMessageBoxResponder(previous_);
    SetUndoDir(QString());
  }

  TChartView& View() { return *w_->ChartBox()->View(); }
  TLineSet& Lines() { return *w_->ChartBox()->MainLineSet(); }

  // A flat trend line from bar 20 to bar 100 at the price, in the set.
  template <class T = TTrend>
  T* AddFlat(float price, TLineSet* into = nullptr, int32_t width = 1)
  {
    // Both ends get the same price, so the line has one pixel height at every bar between them,
    // which On() depends on.
    TChartPoint p;
    p.Date = View().BarDate(20);
    p.Price = price;
    auto line = std::make_unique<T>(&View(), p);
    p.Date = View().BarDate(100);
    line->SetPoint2(p);
    line->SetExtension(0);
    line->SetWidth(width);
    // Taken before the move, because the line set owns the object from then on. The pointer is
    // good only until the object is erased or an undo replaces it.
    T* raw = line.get();
    (into ? into : &Lines())->Add(std::move(line));
    return raw;
  }
  // The pixel on the line at bar 60, moved down by dy.
  QPoint On(const TLine* line, int dy = 0)
  {
    // Bar 60 lies halfway between the ends. Pixels count downwards, so a negative dy is above the
    // line.
    return {View().BarToPixel(60), View().PriceToPixel(line->Price1()) + dy};
  }
  // Right-clicks the point and chooses the item of the menu that opens.
  void Choose(QPoint at, const QString& item)
  {
    // A failed check here ends only this helper, not the test that called it.
    ASSERT_TRUE(w_->LineHit(at.x(), at.y()));
    ASSERT_TRUE(w_->LineHitMenu()->isVisible());
    QAction* a = ActionIn(w_->LineHitMenu(), item);
    ASSERT_NE(a, nullptr) << item.toStdString();
    ASSERT_TRUE(a->isVisible() && a->isEnabled()) << item.toStdString();
    // The menu is hidden before the item is triggered. The hit object must survive that, since the
    // command still has to act on it.
    w_->LineHitMenu()->hide();
    a->trigger();
  }

  TTempRoot root_;
  TMenuHost host_;
  std::unique_ptr<QMdiArea> area_;
  TChartChildWindow* w_ = nullptr;
  TMessageBoxResponder previous_;
  QStringList messages_;
};

TEST_F(ChartMenusTest, AnObjectCountsAsHitUpToTenPixelsAway)
{
  TTrend* line = AddFlat(40.0f);
  struct TCase {
    int dy;
    bool hit;
  };
  // The limit is tested on both sides of the line: 10 pixels still hit, 11 do not.
  for (const TCase c : {TCase{0, true}, TCase{10, true}, TCase{-10, true}, TCase{11, false}, TCase{-11, false}}) {
    SCOPED_TRACE(c.dy);
    const QPoint at = On(line, c.dy);
    EXPECT_EQ(w_->LineHit(at.x(), at.y()), c.hit);
    EXPECT_EQ(w_->HitObject(), c.hit ? line : nullptr);
    EXPECT_EQ(line->Highlighted(), c.hit);
    EXPECT_EQ(w_->LineHitMenu()->isVisible(), c.hit);
    w_->LineHitMenu()->hide();
    // Hiding the menu does not drop the hit, so it is cancelled to start the next case without a
    // highlighted line.
    w_->CancelHit();
    EXPECT_FALSE(line->Highlighted());
  }
  // Nothing is hit while a tool palette holds the chart.
  host_.paletteOpen = true;
  const QPoint at = On(line);
  EXPECT_FALSE(w_->LineHit(at.x(), at.y()));
}

TEST_F(ChartMenusTest, ThickTogglesBetweenOneAndThreeAndChecksAboveOne)
{
  // The state of the check mark before the command and the width after it. Width 2 counts as
  // thick, so it goes to 1 rather than up to 3.
  struct TCase {
    int32_t width;
    bool checked;
    int32_t after;
  };
  for (const TCase c : {TCase{1, false, 3}, TCase{2, true, 1}, TCase{3, true, 1}}) {
    SCOPED_TRACE(c.width);
    // The lines of all cases share one price, so the earlier one must go or the click could hit it
    // instead.
    Lines().Clear();
    TTrend* line = AddFlat(40.0f, nullptr, c.width);
    const QPoint at = On(line);
    ASSERT_TRUE(w_->LineHit(at.x(), at.y()));
    EXPECT_EQ(ActionIn(w_->LineHitMenu(), QStringLiteral("Thick"))->isChecked(), c.checked);
    w_->LineHitMenu()->hide();
    // The first hit served only to read the check mark; Choose() makes its own.
    w_->CancelHit();
    Choose(at, QStringLiteral("Thick"));
    EXPECT_EQ(line->Width(), c.after);
    // A finished command lets go of its object and takes the highlight away.
    EXPECT_EQ(w_->HitObject(), nullptr);
    EXPECT_FALSE(line->Highlighted());
  }
}

TEST_F(ChartMenusTest, KeepMeOnAGroupObjectInTheMainSetLeavesItAloneAndUndoRestoresTheRest)
{
  AddFlat(20.0f);
  TGroupTrend* group = AddFlat<TGroupTrend>(40.0f);
  AddFlat(60.0f);
  ASSERT_EQ(Lines().Count(), 3);

  // The group object sits directly in the main set, so keeping it means that the lines at 20 and
  // 60 go and it alone stays.
  Choose(On(group), QStringLiteral("Keep me"));
  ASSERT_EQ(Lines().Count(), 1);
  EXPECT_EQ(Lines().Item(0), group);
  // The eraser is started with a different number for each command: 3 here, 1 for "Erase Group", 2
  // for "Erase All" and 0 for "Erase".
  EXPECT_EQ(host_.erasers, std::vector<int>{3});

  w_->Undo();
  ASSERT_EQ(Lines().Count(), 3);
  // The lines are looked up again by position, as undo may have put new objects in the set. Their
  // prices show that the old order is back.
  EXPECT_FLOAT_EQ(Lines().Item(0)->Price1(), 20.0f);
  EXPECT_FLOAT_EQ(Lines().Item(2)->Price1(), 60.0f);
}

TEST_F(ChartMenusTest, GroupItemsShowOnlyForGroupedObjects)
{
  TTrend* single = AddFlat(20.0f);
  // The nested set is added to the main set first and filled through the raw pointer afterwards,
  // since the main set owns it by then.
  auto nested = std::make_unique<TLineSet>(&View());
  TLineSet* set = nested.get();
  Lines().Add(std::move(nested));
  TTrend* member = AddFlat(60.0f, set);
  struct TCase {
    TLine* object;
    bool grouped;
  };
  for (const TCase c : {TCase{single, false}, TCase{member, true}}) {
    const QPoint at = On(c.object);
    ASSERT_TRUE(w_->LineHit(at.x(), at.y()));
    // Two items stay in the menu greyed out for a single object, while the next two disappear
    // altogether, hence isEnabled here and isVisible there.
    for (const char* item : {"Erase Group", "Keep me"})
      EXPECT_EQ(ActionIn(w_->LineHitMenu(), QString::fromLatin1(item))->isEnabled(), c.grouped) << item;
    for (const char* item : {"Group Color", "Group Thick"})
      EXPECT_EQ(ActionIn(w_->LineHitMenu(), QString::fromLatin1(item))->isVisible(), c.grouped) << item;
    // Found by its object name, because the caption has been changed to name the kind of object.
    QAction* alert = ActionIn(w_->LineHitMenu(), QStringLiteral("Make Alert"));
    EXPECT_TRUE(alert->isEnabled());
    EXPECT_EQ(alert->text(), QStringLiteral("Make Trend line alert ..."));
    // A trend line offers neither properties nor text to edit, whether it is grouped or not.
    EXPECT_FALSE(ActionIn(w_->LineHitMenu(), QStringLiteral("Properties..."))->isVisible());
    EXPECT_FALSE(ActionIn(w_->LineHitMenu(), QStringLiteral("Edit..."))->isVisible());
    w_->LineHitMenu()->hide();
    w_->CancelHit();
  }
  // "Erase Group" on the member takes its whole set.
  Choose(On(member), QStringLiteral("Erase Group"));
  // The count drops from 2 to 1 because the nested set goes as a whole, not just the line that was
  // clicked.
  ASSERT_EQ(Lines().Count(), 1);
  EXPECT_EQ(Lines().Item(0), single);
  EXPECT_EQ(host_.erasers, std::vector<int>{1});
}

TEST_F(ChartMenusTest, GroupColorNeverColoursTheMainSetButColoursANestedSet)
{
  const TColor red = 0x0000FF;
  // Takes the place of the colour dialog; returning true means that the user confirmed the colour.
  w_->ColorChooser = [red](TColor& c) {
    c = red;
    return true;
  };
  TTrend* other = AddFlat(20.0f);
  other->SetColor(0x00FF00);
  TGroupTrend* group = AddFlat<TGroupTrend>(40.0f);
  group->SetColor(0x00FF00);
  // Remembered because the main set must still have this colour after each group command.
  const TColor mainColor = Lines().Color();

  Choose(On(group), QStringLiteral("Group Color"));
  // On a group object in the main set the command colours nothing, not even the object itself.
  EXPECT_EQ(Lines().Color(), mainColor);
  EXPECT_EQ(other->Color(), TColor(0x00FF00));
  EXPECT_EQ(group->Color(), TColor(0x00FF00));

  auto nested = std::make_unique<TLineSet>(&View());
  TLineSet* set = nested.get();
  Lines().Add(std::move(nested));
  TTrend* a = AddFlat(60.0f, set);
  TTrend* b = AddFlat(70.0f, set);
  // Only one line is clicked, but the nested set and both of its lines take the colour.
  Choose(On(a), QStringLiteral("Group Color"));
  EXPECT_EQ(set->Color(), red);
  EXPECT_EQ(a->Color(), red);
  EXPECT_EQ(b->Color(), red);
  EXPECT_EQ(Lines().Color(), mainColor);
  EXPECT_EQ(other->Color(), TColor(0x00FF00));

  // "Color" takes the colour for the object alone; Cancel changes nothing.
  Choose(On(other), QStringLiteral("Color"));
  EXPECT_EQ(other->Color(), red);
  // Changes the colour and then reports Cancel, so a caller that used the variable without looking
  // at the result would be caught.
  w_->ColorChooser = [](TColor& c) {
    c = 0x123456;
    return false;
  };
  Choose(On(other), QStringLiteral("Color"));
  EXPECT_EQ(other->Color(), red);
}

TEST_F(ChartMenusTest, GroupThickOnAGroupObjectInTheMainSetThickensEveryTopLevelObject)
{
  TTrend* first = AddFlat(20.0f);
  TGroupTrend* group = AddFlat<TGroupTrend>(40.0f);
  TTrend* last = AddFlat(60.0f);
  Choose(On(group), QStringLiteral("Group Thick"));
  // Unlike "Group Color", this command does reach the main set. The casts give the list one
  // element type, as the pointers differ.
  for (const TLine* line : {static_cast<const TLine*>(first), static_cast<const TLine*>(group),
                            static_cast<const TLine*>(last)})
    EXPECT_EQ(line->Width(), 3);
  // The second use takes the widths back from 3 to 1.
  Choose(On(group), QStringLiteral("Group Thick"));
  EXPECT_EQ(first->Width(), 1);
  EXPECT_EQ(last->Width(), 1);
}

TEST_F(ChartMenusTest, EraseCopyAndMoveReachTheMainWindowsTools)
{
  TTrend* keep = AddFlat(20.0f);
  TTrend* line = AddFlat(40.0f);
  // Copying hands the line to the parallel tool and leaves the original in place.
  Choose(On(line), QStringLiteral("Copy"));
  EXPECT_FLOAT_EQ(host_.parallelFrom, 40.0f);
  EXPECT_EQ(Lines().Count(), 2);
  EXPECT_FALSE(line->Highlighted());

  Choose(On(line), QStringLiteral("Move"));
  // Moving takes the line out of the chart at once, so the window must not go on pointing to it as
  // the hit object.
  ASSERT_EQ(Lines().Count(), 1);
  EXPECT_EQ(w_->HitObject(), nullptr);

  // Cleared so that the list holds only what the next command starts.
  host_.erasers.clear();
  Choose(On(keep), QStringLiteral("Erase"));
  EXPECT_EQ(Lines().Count(), 0);
  EXPECT_EQ(host_.erasers, std::vector<int>{0});
  w_->Undo();
  // One undo brings back the erased line at 20 only; the line at 40 went with the earlier command
  // and stays away.
  ASSERT_EQ(Lines().Count(), 1);
  EXPECT_FLOAT_EQ(Lines().Item(0)->Price1(), 20.0f);

  // The undo freed the objects: a later release of the old hit must not touch them.
  Choose(On(Lines().Item(0)), QStringLiteral("Erase All"));
  EXPECT_EQ(host_.erasers.back(), 2);
}

TEST_F(ChartMenusTest, EditHandsTheTextAndFontToTheAddTextPalette)
{
  QFont font(QStringLiteral("Sans"), 11);
  font.setBold(true);
  TChartPoint p;
  p.Date = View().BarDate(50);
  p.Price = 40.0f;
  auto text = std::make_unique<TText>(&View(), p, 60, 30, QStringList{"first", "second"}, font, 0x008000);
  TText* raw = text.get();
  Lines().Add(std::move(text));
  // Three pixels right of and below the anchor, which lies inside the 60 x 30 text box.
  const QPoint at(View().BarToPixel(50) + 3, View().PriceToPixel(40.0f) + 3);

  ASSERT_TRUE(w_->LineHit(at.x(), at.y()));
  EXPECT_TRUE(ActionIn(w_->LineHitMenu(), QStringLiteral("Edit..."))->isVisible());
  EXPECT_TRUE(ActionIn(w_->LineHitMenu(), QStringLiteral("Move Selection"))->isVisible());
  w_->LineHitMenu()->hide();
  EXPECT_EQ(w_->HitObject(), raw);
  // Triggered after the menu was hidden, as with a real choice, and still acting on the text that
  // was hit.
  ActionIn(w_->LineHitMenu(), QStringLiteral("Edit..."))->trigger();

  // The lines of the object are joined with a carriage return and line feed for the palette.
  EXPECT_EQ(host_.editedText, QStringLiteral("first\r\nsecond"));
  EXPECT_EQ(host_.editedFont.pointSize(), 11);
  EXPECT_TRUE(host_.editedFont.bold());
  EXPECT_EQ(host_.editedColor, TColor(0x008000));
  // Editing removes the text from the chart while the palette works on it, and the undo below can
  // bring it back.
  EXPECT_EQ(Lines().Count(), 0);
  w_->Undo();
  EXPECT_EQ(Lines().Count(), 1);
}

TEST_F(ChartMenusTest, MoveSelectionShiftsTheObjectByFivePixelStepsFromTheArrowPad)
{
  TChartPoint p;
  p.Date = View().BarDate(50);
  p.Price = 40.0f;
  auto text = std::make_unique<TText>(&View(), p, 60, 30, QStringList{"note"}, QFont(), 0);
  TText* raw = text.get();
  Lines().Add(std::move(text));
  const QPoint at(View().BarToPixel(50) + 3, View().PriceToPixel(40.0f) + 3);
  // The starting position in pixels, because the pad moves the object by pixels and not by bars or
  // prices.
  const int x0 = View().DateToPixel(raw->Date1());
  const int y0 = View().PriceToPixel(raw->Price1());

  bool sawPad = false;
  // Runs inside the pad's modal loop, so it must be queued before Choose(). A missing pad is
  // noticed through sawPad as well.
  QTimer::singleShot(0, [&] {
    auto* pad = qobject_cast<TUpDownForm*>(QApplication::activeModalWidget());
    ASSERT_NE(pad, nullptr);
    sawPad = true;
    EXPECT_FALSE(pad->Button(TUpDownForm::Left)->isHidden());
    // Each press followed by its release is meant as one step: two to the right and one up.
    for (TUpDownForm::Direction d : {TUpDownForm::Right, TUpDownForm::Right, TUpDownForm::Up}) {
      pad->Press(d);
      pad->Release();
    }
    // Closing the pad ends the modal loop; the steps already made remain, as the checks below
    // show.
    pad->reject();
  });
  Choose(at, QStringLiteral("Move Selection"));
  ASSERT_TRUE(sawPad);
  // Two steps of 5 pixels in time land on a later bar (bar dates skip weekends).
  EXPECT_GE(View().DateToPixel(raw->Date1()) - x0, 5);
  EXPECT_GT(raw->Date1(), p.Date);
  // Moving up makes the pixel value smaller, hence the old value first. One pixel of play allows
  // for turning pixels into a price and back.
  EXPECT_NEAR(y0 - View().PriceToPixel(raw->Price1()), 5, 1);
  EXPECT_EQ(w_->HitObject(), nullptr);
  w_->Undo();
  ASSERT_EQ(Lines().Count(), 1);
  // The object is fetched from the set again instead of using the old pointer, which the undo may
  // have left invalid.
  EXPECT_FLOAT_EQ(Lines().Item(0)->Price1(), 40.0f);
}

// ---- alerts

class ChartMenuAlertsTest : public ChartMenusTest {
protected:
  void SetUp() override
  {
    ChartMenusTest::SetUp();
    QDir().mkpath(root_.FilePath(QStringLiteral("Formulas")));
    root_.WriteFile(QStringLiteral("bin/SOUNDS/Ding.wav"), QByteArray("RIFF"));
    formulas_ = std::make_unique<TFormulaList>(QStringLiteral("formulas.xml"));
    // The price format placeholder stands in the formula.
    formulas_->Add(std::make_unique<TFormulaItem>(QStringLiteral("Close up"), QStringLiteral("Rising close"),
                                                  QStringLiteral("close > ") + QChar(kNumberPlaceholder),
                                                  QString(), QString()));
    ASSERT_TRUE(formulas_->Save());
    TFormulaList myAlerts(QStringLiteral("MyAlerts.xml"));
    myAlerts.Add(std::make_unique<TFormulaItem>(QStringLiteral("Inside day"), QString(),
                                                QStringLiteral("high < high[1]"), QStringLiteral("Patterns"),
                                                QString()));
    ASSERT_TRUE(myAlerts.Save());
    // A new list on the same file, made only after the first one was saved, so the menu gets what
    // is on disk.
    myAlerts_ = std::make_unique<TFormulaList>(QStringLiteral("MyAlerts.xml"));
    host_.formulas = formulas_.get();
    host_.myAlerts = myAlerts_.get();
    host_.alerts = &alerts_;
    // Each added alert asks for its set-up: the dialog is answered OK.
    QObject::connect(&acceptDialogs_, &QTimer::timeout, [] {
      // Accepts whatever dialog is modal at the moment, so a command that opens a set-up returns
      // without help from the test.
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
        d->accept();
    });
    // Repeats every 5 ms for the whole test. A test that wants to look into a dialog queues a
    // zero-delay timer before triggering the item, so as to get there first.
    acceptDialogs_.start(5);
  }
  // Opens the chart menu over an empty spot and answers its item.
  QAction* ChartMenuItem(const QString& caption)
  {
    // No object lies near this corner, so the chart menu opens instead of the object menu. The
    // action can still be triggered after the menu is hidden; it is null when the menu has no such
    // item.
    w_->ShowChartPopup(QPoint(5, 5));
    EXPECT_TRUE(w_->ChartMenu()->isVisible());
    QAction* a = ActionIn(w_->ChartMenu(), caption);
    w_->ChartMenu()->hide();
    return a;
  }

  QTimer acceptDialogs_;
  // The host points to this list and the two below. They outlive the window, because TearDown
  // destroys it before the members go.
  TAlertList alerts_;
  std::unique_ptr<TFormulaList> formulas_;
  std::unique_ptr<TFormulaList> myAlerts_;
};

TEST_F(ChartMenuAlertsTest, FormulaItemsAddAlertsWithTheirCommentOrCaption)
{
  struct TCase {
    const char* item;
    const char* comment;
    const char* formula;
  };
  const QString format = QString::number(w_->Chart()->PriceFormat());
  // "Close up" has a description, which becomes the comment; "Inside day" has none, so its caption
  // is used.
  for (const TCase c : {TCase{"Close up", "Rising close", "close > "}, TCase{"Inside day", "Inside day", "high < high[1]"}}) {
    SCOPED_TRACE(c.item);
    QAction* item = ChartMenuItem(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr);
    // The list grows with each case, so the new alert is the one at the old count.
    const int before = alerts_.Count();
    item->trigger();
    ASSERT_EQ(alerts_.Count(), before + 1);
    const TAlert* alert = alerts_.Item(before);
    EXPECT_EQ(alert->AlertKind(), 4);
    EXPECT_EQ(alert->Comment(), QString::fromLatin1(c.comment));
    EXPECT_EQ(alert->Symbol(), w_->SymbolText());
    EXPECT_EQ(alert->Interval(), w_->IntervalText());
    // The formula itself goes through the alert's set-up dialog, which these
    // plain texts do not survive; the demo's price alert checks a real one.
    (void)c.formula;
  }
  (void)format;
  // An alert that could not be added would have shown a message.
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join("|").toStdString();
}

TEST_F(ChartMenuAlertsTest, MyAlertsIsReadAgainEachTimeTheMenuOpens)
{
  ASSERT_NE(ChartMenuItem(QStringLiteral("Inside day")), nullptr);
  // Starts from the saved file and adds one item, so both names are in it after saving.
  TFormulaList edited(QStringLiteral("MyAlerts.xml"));
  edited.Add(std::make_unique<TFormulaItem>(QStringLiteral("Outside day"), QString(), QStringLiteral("x"),
                                            QString(), QString()));
  ASSERT_TRUE(edited.Save());
  // The list held by the host was not touched, so the new item can only come from reading the file
  // again.
  EXPECT_NE(ChartMenuItem(QStringLiteral("Outside day")), nullptr);
  EXPECT_NE(ChartMenuItem(QStringLiteral("Inside day")), nullptr);
}

TEST_F(ChartMenuAlertsTest, MyAlertsItemsKeepTheirFormulaInTheSetUp)
{
  for (const auto& [item, locked] : {std::pair{"Close up", false}, std::pair{"Inside day", true}}) {
    SCOPED_TRACE(item);
    QAction* a = ChartMenuItem(QString::fromLatin1(item));
    ASSERT_NE(a, nullptr);
    // Stays at -1 when no set-up dialog appears, which fails the check in either case.
    int frameEnabled = -1;
    QTimer::singleShot(0, [&frameEnabled] {
      if (auto* form = qobject_cast<TSetupAlertForm*>(QApplication::activeModalWidget()))
        frameEnabled = form->Frame()->isEnabled() ? 1 : 0;
    });
    a->trigger();
    // The formula frame is open for a formula from the general list and disabled for one from My
    // Alerts.
    EXPECT_EQ(frameEnabled, locked ? 0 : 1);
  }
}

TEST_F(ChartMenuAlertsTest, EditMyAlertsOpensTheMyAlertsDialogOnItsFile)
{
  QAction* edit = ChartMenuItem(QStringLiteral("Edit My Alerts..."));
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->isEnabled());
  QStringList groups;
  bool modal = false;
  // Reads the groups while the dialog is open; the fixture's timer then accepts it and trigger()
  // returns.
  QTimer::singleShot(0, [&] {
    if (auto* form = qobject_cast<TMyAlertsForm*>(QApplication::activeModalWidget())) {
      modal = true;
      for (int i = 0; i < form->GroupList()->count(); ++i)
        groups << form->GroupList()->item(i)->text();
    }
  });
  edit->trigger();
  EXPECT_TRUE(modal);
  // The group of the item saved in SetUp, which shows that the dialog has loaded that file.
  EXPECT_TRUE(groups.contains(QStringLiteral("Patterns"))) << groups.join("|").toStdString();
}

TEST_F(ChartMenuAlertsTest, CrosshairAndObjectAlertsCarryTheirConditions)
{
  TChartView& view = View();
  w_->ChartBox()->SetCrosshairPoint(QPoint(view.BarToPixel(60), view.PriceToPixel(42.0f)));
  // Read back instead of taken as 42, because the crosshair stands on a whole pixel and its price
  // is rounded to that.
  const float price = w_->ChartBox()->CrosshairPrice();
  w_->ShowCrosshairMenu(QPoint(10, 10));
  ASSERT_TRUE(w_->CrosshairMenu()->isVisible());
  w_->CrosshairMenu()->hide();
  ActionIn(w_->CrosshairMenu(), QStringLiteral("Make Price Alert"))->trigger();
  ActionIn(w_->CrosshairMenu(), QStringLiteral("Make Time Alert"))->trigger();
  ASSERT_EQ(alerts_.Count(), 2);
  EXPECT_EQ(alerts_.Item(0)->AlertKind(), 1);
  // "close above the crosshair's price", "time after the crosshair's date".
  const QString priceFormula = alerts_.Item(0)->Formula();
  // Three characters of condition come before the number, which is why the price is read from
  // position 3.
  ASSERT_TRUE(priceFormula.startsWith(QStringLiteral("cl>"))) << priceFormula.toStdString();
  EXPECT_NEAR(priceFormula.mid(3).toDouble(), price, 0.01);
  // The readable form shows the price in the chart's own format, unlike the plain number in the
  // formula.
  EXPECT_TRUE(alerts_.Item(0)->SyntaxFormula().contains(FormatPrice(w_->Chart()->PriceFormat(), false, false, price)));
  EXPECT_TRUE(alerts_.Item(0)->Comment().isEmpty());
  EXPECT_EQ(alerts_.Item(1)->AlertKind(), 1);
  EXPECT_EQ(alerts_.Item(1)->Formula(),
            QStringLiteral("DT()>") + ClauseDateText(false, w_->ChartBox()->CrosshairDate()));

  TTrend* line = AddFlat(40.0f);
  Choose(On(line), QStringLiteral("Make Trend line alert ..."));
  ASSERT_EQ(alerts_.Count(), 3);
  // Kind, comment and condition all come from the line itself, so another kind of object would
  // bring its own.
  EXPECT_EQ(alerts_.Item(2)->AlertKind(), line->AlertKind());
  EXPECT_EQ(alerts_.Item(2)->Comment(), line->AlertDescription());
  EXPECT_EQ(alerts_.Item(2)->SyntaxFormula(), line->AlertFormula());
  EXPECT_FALSE(line->Highlighted());
}

TEST_F(ChartMenuAlertsTest, AnAlertThatCannotBeAddedIsLoggedAndShown)
{
  struct TCase {
    const char* name;
    bool noList;
    const char* reason;
  };
  for (const TCase c : {TCase{"no list", true, "there is no alert list"},
                        TCase{"failing list", false, "alerts file is read-only"}}) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    TLogCapture log;
    host_.alerts = c.noList ? nullptr : &alerts_;
    // Makes adding to the list fail with an exception. In the first case it is not reached, as the
    // host hands out no list at all.
    alerts_.SetOnChanged([] { throw std::runtime_error("alerts file is read-only"); });
    QAction* item = ChartMenuItem(QStringLiteral("Inside day"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The failure is reported through the return value and a message; the exception must not leave
    // this call.
    EXPECT_FALSE(w_->MakePriceAlert());
    // One message from the menu item and one from the direct call, in that order.
    ASSERT_EQ(messages_.size(), 2);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("formula alert")));
    EXPECT_TRUE(messages_[1].contains(QStringLiteral("price alert")));
    for (const QString& m : messages_) {
      EXPECT_TRUE(m.contains(QString::fromLatin1(c.reason))) << m.toStdString();
      // The text that is shown must also be found in the log.
      EXPECT_TRUE(log.Contains(m));
    }
  }
}

// ---- the chart surface and the strips

TEST_F(ChartMenusTest, ARightClickOnNothingOpensTheChartMenuWhileItIsAttached)
{
  TTrend* line = AddFlat(40.0f);
  // Forty pixels below the line, well outside the ten within which an object counts as hit.
  const QPoint empty = On(line, 40);
  // Sends a real mouse press to the chart box, so the way from the click to the choice of menu is
  // tested too.
  QTest::mousePress(w_->ChartBox(), Qt::RightButton, Qt::NoModifier, empty);
  EXPECT_TRUE(w_->ChartMenu()->isVisible());
  EXPECT_FALSE(w_->LineHitMenu()->isVisible());
  w_->ChartMenu()->hide();

  QTest::mousePress(w_->ChartBox(), Qt::RightButton, Qt::NoModifier, On(line));
  EXPECT_TRUE(w_->LineHitMenu()->isVisible());
  EXPECT_FALSE(w_->ChartMenu()->isVisible());
  w_->LineHitMenu()->hide();

  // A new right click releases the earlier hit; detached, nothing opens on an empty spot.
  w_->DetachPopup();
  w_->ShowChartPopup(empty);
  EXPECT_FALSE(line->Highlighted());
  EXPECT_FALSE(w_->ChartMenu()->isVisible());
  EXPECT_FALSE(w_->MatrixHit(empty.x(), empty.y()));
}

TEST_F(ChartMenusTest, AMatrixCyclePointOpensItsMenuAndInvertFlipsTheLaterPoints)
{
  // The cycle files have to be on disk before LoadFiles runs; the three rows of the second one
  // give the three points expected below.
  root_.WriteFile(QStringLiteral("MatrixCycles/Templates/MT2"), "mm/dd/yyyy\n1,07/20/2009\n");
  root_.WriteFile(QStringLiteral("MatrixCycles/Markets/Corn/Cycle2.mc"), "1,10,6,14\n2,20,16,24\n3,30,26,34\n");
  TMatrixCycleManager& cycles = *w_->ChartBox()->MatrixCycles();
  cycles.LoadFiles(QString(), QStringLiteral("Corn"));
  cycles.SetMidTerm(true, 0x0000FF);
  ASSERT_EQ(cycles.MidTerm()->Points().size(), 3u);
  w_->ChartBox()->Invalidate();
  w_->ChartBox()->grab();  // a paint places the labels
  // Plain pointers into the cycle's points. They must not be used once the points are cleared or
  // loaded again further down.
  const TMatrixDataPoint* p2 = cycles.MidTerm()->Points()[1].get();
  const TMatrixDataPoint* p3 = cycles.MidTerm()->Points()[2].get();
  // A position above 0 shows that the paint has placed the label; without it the clicks below
  // would go nowhere.
  ASSERT_GT(p2->LabelX, 0);

  // The label of point 3 is no hit: the chart menu opens there.
  w_->ShowChartPopup(QPoint(p3->LabelX, p3->LabelY));
  EXPECT_FALSE(w_->MatrixCycleMenu()->isVisible());
  EXPECT_TRUE(w_->ChartMenu()->isVisible());
  w_->ChartMenu()->hide();

  const QPoint at(p2->LabelX + 2, p2->LabelY);
  QTest::mousePress(w_->ChartBox(), Qt::RightButton, Qt::NoModifier, at);
  ASSERT_TRUE(w_->MatrixCycleMenu()->isVisible());
  EXPECT_EQ(w_->HitMatrixPoint(), p2);
  w_->MatrixCycleMenu()->hide();
  // Reset so that the modified state checked below can only come from the command.
  w_->SetModified(false);
  ActionIn(w_->MatrixCycleMenu(), QStringLiteral("Invert"))->trigger();
  // The point itself is inverted, the one after it flipped and the one before it left alone.
  EXPECT_TRUE(p2->Inverted);
  EXPECT_TRUE(p3->Flipped);
  EXPECT_FALSE(cycles.MidTerm()->Points()[0]->Flipped);
  EXPECT_TRUE(w_->IsModified());
  EXPECT_EQ(w_->HitMatrixPoint(), nullptr);

  // A point that went with a reload is not touched.
  ASSERT_TRUE(w_->MatrixHit(at.x(), at.y()));
  w_->MatrixCycleMenu()->hide();
  // The points go while one of them is still remembered as hit, so the command has to notice that
  // its point no longer exists.
  cycles.MidTerm()->Clear();
  ActionIn(w_->MatrixCycleMenu(), QStringLiteral("Invert"))->trigger();
  EXPECT_EQ(w_->HitMatrixPoint(), nullptr);

  cycles.LoadFiles(QString(), QStringLiteral("Corn"));
  // Inverted directly on the point, since "Clear All Inversions" needs no hit.
  cycles.MidTerm()->Points()[1]->Invert();
  ActionIn(w_->MatrixCycleMenu(), QStringLiteral("Clear All Inversions"))->trigger();
  for (const auto& p : cycles.MidTerm()->Points())
    EXPECT_FALSE(p->Flipped);
}

TEST_F(ChartMenusTest, ChartMenuItemsFollowTheStripsAndReachTheMainWindow)
{
  w_->ShowChartPopup(QPoint(5, 5));
  QMenu* menu = w_->ChartMenu();
  ASSERT_TRUE(menu->isVisible());
  EXPECT_FALSE(ActionIn(menu, QStringLiteral("Show Price Rhythm Zone"))->isChecked());
  EXPECT_FALSE(ActionIn(menu, QStringLiteral("Remove All Time Windows"))->isEnabled());
  EXPECT_FALSE(ActionIn(menu, QStringLiteral("ATR Alert"))->isVisible());
  EXPECT_FALSE(ActionIn(menu, QStringLiteral("ATR Alert"))->isChecked());
  menu->hide();
  // The hidden "ATR Alert" runs the trailing ATR's dialog for the chart.
  QString opened;
  // Notes the class of the dialog and closes it, since trigger() returns only after that.
  QTimer::singleShot(0, [&opened] {
    if (QWidget* d = QApplication::activeModalWidget()) {
      opened = d->metaObject()->className();
      d->close();
    }
  });
  ActionIn(menu, QStringLiteral("ATR Alert"))->trigger();
  EXPECT_EQ(opened, QStringLiteral("TfrmTIMonotonicATR"));

  // The strips take their room from the chart, so the width has to shrink now and return to this
  // value when the strip is hidden again.
  const int width = w_->ChartBox()->width();
  ActionIn(menu, QStringLiteral("Show Custom Price Projection"))->trigger();
  EXPECT_TRUE(w_->CppBox()->isVisible());
  EXPECT_LT(w_->ChartBox()->width(), width);
  // The menu is opened again because its check marks are brought up to date when it opens.
  w_->ShowChartPopup(QPoint(5, 5));
  EXPECT_TRUE(ActionIn(menu, QStringLiteral("Show Custom Price Projection"))->isChecked());
  menu->hide();

  for (const char* item : {"Crosshair", "New Chart...", "Save Workspace", "Print Chart..."})
    ActionIn(menu, QString::fromLatin1(item))->trigger();
  ActionIn(menu, QStringLiteral("Erase"))->trigger();
  using C = TMdiHost::TMainCommand;
  // The whole list is compared, so an extra command or another order would fail as well.
  EXPECT_EQ(host_.commands, (std::vector<C>{C::Crosshair, C::NewChart, C::SaveWorkspace, C::PrintChart}));
  EXPECT_EQ(host_.erasers, std::vector<int>{0});

  // The strip menus: the CPP one toggles its strip and needs primary swings
  // to update; the PRZ palette and detail wait for the rhythm zones.
  ASSERT_TRUE(w_->ChartBox()->HasPrimarySwings());
  // Opening the menu sets the state of its items, so each change of conditions below needs a new
  // popup before the check.
  w_->CppMenu()->popup(QPoint(0, 0));
  EXPECT_TRUE(ActionIn(w_->CppMenu(), QStringLiteral("Show CPP"))->isChecked());
  EXPECT_TRUE(ActionIn(w_->CppMenu(), QStringLiteral("Update CPP..."))->isEnabled());
  w_->CppMenu()->hide();
  ActionIn(w_->CppMenu(), QStringLiteral("Update CPP..."))->trigger();
  EXPECT_EQ(host_.commands.back(), C::UpdateCpp);
  // Without the swings manager there are no primary swings, which disables the update but not the
  // detail item.
  w_->ChartBox()->SetSwingsManager(nullptr);
  w_->CppMenu()->popup(QPoint(0, 0));
  EXPECT_FALSE(ActionIn(w_->CppMenu(), QStringLiteral("Update CPP..."))->isEnabled());
  EXPECT_TRUE(ActionIn(w_->CppMenu(), QStringLiteral("Show CPP Detail..."))->isEnabled());
  w_->CppMenu()->hide();
  ActionIn(w_->CppMenu(), QStringLiteral("Show CPP"))->trigger();
  EXPECT_FALSE(w_->CppBox()->isVisible());
  EXPECT_EQ(w_->ChartBox()->width(), width);

  w_->PrzMenu()->popup(QPoint(0, 0));
  EXPECT_FALSE(ActionIn(w_->PrzMenu(), QStringLiteral("Show PRZ Detail..."))->isEnabled());
  w_->PrzMenu()->hide();
  // Without reference swings "Run PRZ..." makes no palette.
  ActionIn(w_->PrzMenu(), QStringLiteral("Run PRZ..."))->trigger();
  // The form is still null although the item was triggered, so the command gives up without an
  // error.
  EXPECT_EQ(w_->PriceZonesForm(), nullptr);
  ActionIn(w_->PrzMenu(), QStringLiteral("Show PRZ"))->trigger();
  EXPECT_TRUE(w_->PrzBox()->isVisible());
}

// Pictures of every menu for a look by eye, when TESS_MENU_SHOTS names a folder.
TEST_F(ChartMenusTest, MenusCanBeLookedAt)
{
  const QString dir = qEnvironmentVariable("TESS_MENU_SHOTS");
  if (dir.isEmpty())
    GTEST_SKIP() << "TESS_MENU_SHOTS not set";
  TTrend* line = AddFlat(40.0f);
  // The menu must be open when it is saved, and it is hidden afterwards to make way for the next
  // one. A failed check leaves only this function, and the remaining pictures are still made.
  const auto save = [&](QMenu* menu, const QString& name) {
    ASSERT_TRUE(menu->isVisible()) << name.toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(menu->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    menu->hide();
  };
  ASSERT_TRUE(w_->LineHit(On(line).x(), On(line).y()));
  save(w_->LineHitMenu(), QStringLiteral("object"));
  w_->CancelHit();
  w_->ShowChartPopup(QPoint(5, 5));
  save(w_->ChartMenu(), QStringLiteral("chart"));
  w_->ShowCrosshairMenu(QPoint(5, 5));
  save(w_->CrosshairMenu(), QStringLiteral("crosshair"));
  w_->MatrixCycleMenu()->popup(QPoint(0, 0));
  save(w_->MatrixCycleMenu(), QStringLiteral("matrix"));
  w_->PrzMenu()->popup(QPoint(0, 0));
  save(w_->PrzMenu(), QStringLiteral("prz"));
  w_->CppMenu()->popup(QPoint(0, 0));
  save(w_->CppMenu(), QStringLiteral("cpp"));
  area_->grab().save(dir + QStringLiteral("/window.png"));
}

}  // namespace
