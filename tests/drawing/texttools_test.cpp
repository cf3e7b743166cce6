/*
 * Clicks the text, pivot label, bar label and cutoff tools on a chart box and checks what they
 * leave in its main line set. The palettes work without a main window: hooks built in SetUp give
 * them the fixture's box and a counted default mouse mode. A palette button or the test itself
 * puts a tool in the global current-tool slot, and the Click helper feeds whatever tool is there.
 * Options come from the settings file, so a test writes it before the tool or form that reads it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/settings/qvinifile.h"
#include "drawing/drawingfixture.h"
#include "drawing/objects/labels.h"
#include "drawing/objects/textobjects.h"
#include "drawing/tools/text/barlabeloptionsform.h"
#include "drawing/tools/text/textpalettes.h"
#include "drawing/tools/text/texttools.h"
#include "timing/swings/swingsmanager.h"

namespace {

class TextToolsTest : public TDrawingFixture {
protected:
  void SetUp() override
  {
    TDrawingFixture::SetUp();
    // The snap setting is a global that outlives the test, so it is switched off here and TearDown
    // sets it to true again.
    QvGlobals.UseSnap = false;
    // The hooks read the fixture when they are called, not now, so a palette holding a copy of
    // them must not outlive the test.
    hooks.ActiveBox = [this] { return box_.get(); };
    hooks.DefaultMouseMode = [this] {
      ++defaultModes;
      FreeCurrentLineTool();
    };
  }
  void TearDown() override
  {
    // The current tool may hold the fixture's view, so it is freed here, before the fixture and
    // its box are destroyed.
    FreeCurrentLineTool();
    QvGlobals.UseSnap = true;
  }

  // A click of the current tool on a bar at a price.
  uint8_t Click(int bar, float price)
  {
    // Without a current tool the click does nothing and gives 0. The false turns off snapping to
    // pivots, so the bar passed in is the bar used.
    TLineTool* tool = CurrentLineTool();
    return tool ? tool->MouseClick(X(bar), Y(price), false) : 0;
  }
  const TLineSet& Main() const { return *box_->MainLineSet(); }

  TTextPaletteHooks hooks;
  int defaultModes = 0;
};

TEST_F(TextToolsTest, PivotButtonsWalkOnThroughFortyEightAndStopFromTheOthers)
{
  // List indexes run one behind button numbers: buttons[47] is button 48, "3 or C", and
  // buttons[52] is button 53, "Buy".
  const auto& buttons = PivotLabelButtons();
  ASSERT_EQ(buttons.size(), 59u);
  EXPECT_EQ(buttons[47].Caption, QStringLiteral("3 or C"));
  EXPECT_EQ(buttons[52].Caption, QStringLiteral("Buy"));
  EXPECT_EQ(buttons[52].Color, clGreen);
  EXPECT_EQ(buttons[48].Font.family(), QStringLiteral("Wingdings"));
  EXPECT_EQ(buttons[5].Caption, QStringLiteral("1"));
  EXPECT_TRUE(buttons[5].Font.bold());
  // The pairs sit on both sides of the limit: 47 still steps on to 48, 48 goes back to 1, and from
  // 49 up to the last button, 59, a button is followed by itself.
  const std::pair<int, int> steps[] = {{1, 2}, {5, 6}, {47, 48}, {48, 1}, {49, 49}, {53, 53}, {59, 59}};
  for (const auto& [from, to] : steps)
    EXPECT_EQ(NextPivotButton(from), to) << from;
}

TEST_F(TextToolsTest, PivotPalettePlacesOneToFiveAndWrapsAfterThreeOrC)
{
  TfrmPivotLabels palette;
  palette.Hooks = hooks;
  palette.Button(1)->click();
  ASSERT_NE(dynamic_cast<TPivotLabelsTool*>(CurrentLineTool()), nullptr);
  EXPECT_EQ(box_->State().MouseMode(), mmDrawingTool);
  // The state is back at the first point after each label, so one tool places all five without
  // being started again.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Click(3 + i, 15.0f), tsFirstPoint);
  ASSERT_EQ(Main().Count(), 5);
  for (int i = 0; i < 5; ++i) {
    const auto* label = dynamic_cast<const TPivotLabel*>(Main().Item(i));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), QString::number(i + 1));
    // Button 6 also has the caption "1" but in bold, so the plain font shows that the walk began
    // at button 1.
    EXPECT_FALSE(label->GetFont().bold());
  }
  // Five labels moved the down button from 1 to 6, one step for each click.
  EXPECT_EQ(palette.DownButton(), 6);
  EXPECT_TRUE(palette.Button(6)->isChecked());
  EXPECT_FALSE(palette.Button(1)->isChecked());

  // "3 or C" is followed by the plain "1"; "Buy" stays down.
  palette.Button(48)->click();
  Click(10, 12.0f);
  EXPECT_EQ(palette.DownButton(), 1);
  palette.Button(53)->click();
  Click(11, 12.0f);
  Click(12, 12.0f);
  EXPECT_EQ(palette.DownButton(), 53);
  EXPECT_EQ(Main().Item(Main().Count() - 1)->Text(), QStringLiteral("Buy"));
  EXPECT_EQ(Main().Item(Main().Count() - 1)->Color(), clGreen);

  // Raising the down button starts nothing; "Close" raises all and ends the tool.
  palette.Button(53)->click();
  // The default mode hook frees the tool, so a tool still present shows that raising the button
  // did not call it.
  EXPECT_NE(CurrentLineTool(), nullptr);
  palette.CloseClicked();
  EXPECT_EQ(palette.DownButton(), 0);
  EXPECT_EQ(CurrentLineTool(), nullptr);
  EXPECT_EQ(defaultModes, 1);
}

TEST_F(TextToolsTest, HotPivotsButtonMirrorsTheChartAndRestartsTheDownButtonsTool)
{
  TfrmPivotLabels palette;
  palette.Hooks = hooks;
  // This hook frees the current tool as well as switching the mode, so a tool found after the
  // click must be a new one started by the palette.
  palette.Hooks.HotPivots = [this] {
    box_->SetHotPivots(!box_->HotPivots());
    FreeCurrentLineTool();
  };
  // Qt reports a child widget as visible only while its window is shown, so the palette has to be
  // shown before the button is checked.
  palette.show();
  ASSERT_TRUE(box_->HasPrimarySwings());
  EXPECT_TRUE(palette.HotPivotsButton()->isVisible());
  EXPECT_FALSE(palette.HotPivotsButton()->isChecked());
  palette.Button(53)->click();
  palette.HotPivotsButton()->click();
  EXPECT_TRUE(box_->HotPivots());
  EXPECT_TRUE(palette.HotPivotsButton()->isChecked());
  const auto* tool = dynamic_cast<TPivotLabelsTool*>(CurrentLineTool());
  ASSERT_NE(tool, nullptr) << "the tool of the down button starts again";
  EXPECT_EQ(tool->Button(), 53);
  palette.hide();
}

TEST_F(TextToolsTest, BarLabelToolMakesOneSetAndKeepsItsLabelsInDateOrder)
{
  root_.WriteFile("VuZezo.Ini", "[BarLabelOptions]\nPrice=Yes\nDate=No\n");
  SetCurrentLineTool(std::make_unique<TBarLabelsTool>(view));
  EXPECT_EQ(CurrentLineTool()->CursorId(), 31);
  // The clicks come as bars 9, 4, 6 and the set must hold them as 4, 6, 9, inside a single member
  // of the main line set.
  for (int bar : {9, 4, 6})
    EXPECT_EQ(Click(bar, 40.0f), tsFirstPoint);
  ASSERT_EQ(Main().Count(), 1);
  const auto* set = dynamic_cast<const TBarLabelSet*>(Main().Item(0));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), 3);
  EXPECT_EQ(view->DateToBar(set->Item(0)->Date1()), 4);
  EXPECT_EQ(view->DateToBar(set->Item(2)->Date1()), 9);
  EXPECT_TRUE(set->Label(0)->Options().Price);
  EXPECT_FALSE(set->Label(0)->Options().Date);
  // Price is the one option switched on, so the label has a single line.
  EXPECT_EQ(set->Label(0)->Lines().size(), 1);
}

TEST_F(TextToolsTest, AddTextToolSizesItsBlockPreviewsItAndPlacesOneText)
{
  const QFont font = MakeLabelFont(QStringLiteral("Arial"), 10);
  const QStringList lines{"short", "a longer line"};
  SetCurrentLineTool(std::make_unique<TAddTextTool>(view, lines, font, clBlue));
  // The current-tool slot owns the tool. This plain pointer is good only while that tool stays
  // current, so it is not used after the click that finishes it.
  auto* tool = static_cast<TAddTextTool*>(CurrentLineTool());
  EXPECT_EQ(tool->CursorId(), 12);
  // The block is as wide as its widest line, here the second, and as high as one line step for
  // each of its two lines.
  EXPECT_EQ(tool->TextWidth(), QFontMetrics(font).horizontalAdvance(lines[1]));
  EXPECT_EQ(tool->TextHeight(), TextLineStep(font, box_->logicalDpiY()) * 2);
  tool->MouseMove(100, 50, false);
  EXPECT_TRUE(tool->PreviewShown());
  EXPECT_EQ(tool->MousePosition(), QPoint(100, 50));

  EXPECT_EQ(Click(5, 20.0f), tsSecondPoint);
  EXPECT_FALSE(tool->PreviewShown());
  ASSERT_EQ(Main().Count(), 1);
  const auto* text = dynamic_cast<const TText*>(Main().Item(0));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Lines(), lines);
  EXPECT_EQ(text->Color(), clBlue);
  EXPECT_EQ(text->TextHeight(), tool->TextHeight());
  // The first click placed the text; this one just ends the tool, so the count stays at one.
  EXPECT_EQ(Click(8, 20.0f), tsFinished);
  EXPECT_EQ(Main().Count(), 1);
}

TEST_F(TextToolsTest, AddTextPaletteStartsTheToolQueuedOnlyWithTextAndClampsTheFont)
{
  TfrmAddText palette;
  palette.Hooks = hooks;
  palette.ContinueClicked();
  EXPECT_EQ(defaultModes, 1) << "an empty memo runs the default mouse mode";
  // Running the pending events shows that the empty memo did not queue a tool start either.
  QApplication::processEvents();
  EXPECT_EQ(CurrentLineTool(), nullptr);

  // Sizes are held between 8 and 14: 20 becomes 14, 6 becomes 8 and 11 stays. The last pass leaves
  // Tahoma 11, which the checks further down rely on.
  for (const auto& [asked, given] : {std::pair{20, 14}, std::pair{6, 8}, std::pair{11, 11}}) {
    palette.FontChooser = [asked = asked](QFont& f) {
      f = MakeLabelFont(QStringLiteral("Tahoma"), asked);
      return true;
    };
    palette.FontClicked();
    EXPECT_EQ(LabelFontSize(palette.TextFont()), given);
  }
  // The chooser changes the font it is handed and still returns false, so the palette has to
  // discard that change.
  palette.FontChooser = [](QFont& f) {
    f = MakeLabelFont(QStringLiteral("Courier"), 9);
    return false;
  };
  palette.FontClicked();
  EXPECT_EQ(palette.TextFont().family(), QStringLiteral("Tahoma")) << "Cancel keeps the font";

  palette.Memo()->setPlainText(QStringLiteral("Top\nBottom"));
  palette.ContinueClicked();
  EXPECT_EQ(CurrentLineTool(), nullptr) << "the tool starts after pending events";
  QApplication::processEvents();
  ASSERT_NE(dynamic_cast<TAddTextTool*>(CurrentLineTool()), nullptr);
  Click(6, 18.0f);
  const auto* text = dynamic_cast<const TText*>(Main().Item(0));
  ASSERT_NE(text, nullptr);
  // The memo's plain line break comes back from the text object as a carriage return and line
  // feed.
  EXPECT_EQ(text->GetText(), QStringLiteral("Top\r\nBottom"));
  EXPECT_EQ(LabelFontSize(text->GetFont()), 11);

  palette.WordWrap()->setChecked(true);
  EXPECT_EQ(palette.Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(TextToolsTest, CutoffToolReportsTheBarOfItsOneClick)
{
  // The tool is called directly and not made current; it reports its bar both through the callback
  // and through PickedBar, and adds nothing to the chart.
  auto tool = std::make_unique<TTrainingModeCutoffTool>(view);
  int32_t picked = 0;
  tool->OnPicked = [&picked](int32_t bar) { picked = bar; };
  EXPECT_EQ(tool->CursorId(), 35);
  EXPECT_EQ(tool->MouseClick(X(7), Y(15.0f), false), tsFinished);
  EXPECT_EQ(tool->PickedBar(), 7);
  EXPECT_EQ(picked, 7);
  EXPECT_EQ(Main().Count(), 0);
}

TEST_F(TextToolsTest, BarLabelOptionsWriteOnOkOnlyAndFollowTheChart)
{
  root_.WriteFile("VuZezo.Ini", "[BarLabelOptions]\nDeltaCD=Yes\nPrice=Yes\n");
  {
    TfrmBarLabelOptions weekly('W', false);
    // DeltaCD is stored as Yes, yet the form for a weekly chart shows it unchecked and locked: the
    // interval outweighs the stored value.
    EXPECT_FALSE(weekly.Item(QStringLiteral("DeltaCD"))->isChecked());
    EXPECT_FALSE(weekly.Item(QStringLiteral("DeltaCD"))->isEnabled());
    EXPECT_FALSE(weekly.AutoButton()->isEnabled());
    EXPECT_FALSE(weekly.HighsBox()->isEnabled());
  }
  {
    TfrmBarLabelOptions daily('D', true);
    EXPECT_TRUE(daily.Item(QStringLiteral("DeltaCD"))->isChecked());
    EXPECT_TRUE(daily.AutoButton()->isEnabled());
    daily.Item(QStringLiteral("Date"))->setChecked(true);
    daily.reject();
  }
  EXPECT_FALSE(TBarLabelOptions::Create().Date) << "Cancel writes nothing";
  TfrmBarLabelOptions daily('D', true);
  daily.Item(QStringLiteral("Date"))->setChecked(true);
  daily.Item(QStringLiteral("Price"))->setChecked(false);
  daily.LowsBox()->setChecked(true);
  // The automatic button stores the options as it closes the form, with a result of its own.
  // DeltaCD was not touched and keeps its stored Yes.
  daily.AutoClicked();
  EXPECT_EQ(daily.result(), TfrmBarLabelOptions::AutoResult);
  EXPECT_TRUE(daily.LabelLows());
  EXPECT_FALSE(daily.LabelHighs());
  const TBarLabelOptions stored = TBarLabelOptions::Create();
  EXPECT_TRUE(stored.Date);
  EXPECT_FALSE(stored.Price);
  EXPECT_TRUE(stored.DeltaCD);
}

TEST_F(TextToolsTest, AutomaticLabellingMarksTheVisibleSwingsOfTheKindAsked)
{
  ASSERT_TRUE(box_->HasPrimarySwings());
  // With neither lows nor highs asked for, the call returns false and leaves no empty set behind.
  EXPECT_FALSE(LabelSwingPivots(box_.get(), false, false));
  EXPECT_EQ(Main().Count(), 0);

  const TSwingsManager& swings = *box_->SwingsManager();
  int32_t first = 0, last = 0;
  // The expected dates are gathered from the swings themselves; the range includes both first and
  // last.
  ASSERT_TRUE(swings.VisibleSwingRange(swings.PrimarySeries(), false, first, last));
  std::vector<double> lowDates;
  for (int32_t i = first; i <= last; ++i) {
    TSwingPoint s;
    if (swings.PrimarySwing(i, s) && s.Exists() && s.IsLow())
      lowDates.push_back(s.Bar->Date);
  }
  ASSERT_FALSE(lowDates.empty());
  box_->LabelSwings(true, false);
  ASSERT_EQ(Main().Count(), 1);
  const auto* set = dynamic_cast<const TBarLabelSet*>(Main().Item(0));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->Count(), int(lowDates.size()));
  for (int i = 0; i < set->Count(); ++i) {
    EXPECT_EQ(set->Label(i)->LabelType(), TBarLabel::LowLabel);
    EXPECT_DOUBLE_EQ(set->Label(i)->Date1(), lowDates[size_t(i)]);
  }

  // The manager labels into any set; the highs get high labels.
  TBarLabelSet highs(box_->View());
  ASSERT_TRUE(swings.AddSwingLabels(false, true, highs, box_->View()));
  ASSERT_GT(highs.Count(), 0);
  for (int i = 0; i < highs.Count(); ++i) {
    EXPECT_EQ(highs.Label(i)->LabelType(), TBarLabel::HighLabel);
    // Going back from the label's date to its nearest swing is not proof enough, so the last check
    // also wants that swing to lie on the very same date.
    const TBar& bar = box_->Chart()->Bar(box_->Chart()->BarOfDate(highs.Label(i)->Date1()));
    TSwingPoint s;
    ASSERT_TRUE(swings.PrimarySwing(swings.NearestPrimarySwing(bar), s));
    EXPECT_TRUE(s.IsHigh());
    EXPECT_DOUBLE_EQ(s.Bar->Date, highs.Label(i)->Date1());
  }
}

}  // namespace
