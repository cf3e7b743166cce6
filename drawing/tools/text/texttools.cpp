/*
 * Turns chart clicks into annotations: text blocks, pivot labels and bar labels, and picks the bar
 * for the training cut-off. Each tool answers a click with the state to wait for next;
 * tsFirstPoint keeps it ready for another click, tsFinished ends it. Text and pivot labels go in
 * through AddToTarget, while bar labels collect in a TBarLabelSet that EnsureBarLabelSet finds or
 * makes. LabelSwingPivots fills the same kind of set from the visible primary swings, without
 * clicks.
 */
#include "drawing/tools/text/texttools.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "drawing/lineset.h"
#include "drawing/objects/labels.h"
#include "drawing/objects/textobjects.h"
#include "timing/swings/swingsmanager.h"

namespace {

// The box's own resolution comes first, then that of the primary screen; 96 is the last resort
// when there is neither.
int ScreenDpiY(const TChartView* view)
{
  if (view && view->Box())
    return view->Box()->logicalDpiY();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    return qRound(screen->logicalDotsPerInchY());
  return 96;
}

}  // namespace

// ---- TAddTextTool

TAddTextTool::TAddTextTool(TChartView* view, const QStringList& lines, const QFont& font,
                           TColor fontColor)
  : TLineTool(view), lines_(lines), font_(font), fontColor_(fontColor)
{
  SetCursorId(12);
  SetCursor();
  const QFont shown = DisplayedFont(font_);
  // The size is measured once, in the displayed font and with the displayed captions, because the
  // preview rectangle and the placed TText both use it. No lines give 0 x 0.
  const QFontMetrics metrics(shown);
  for (const QString& line : lines_)
    textWidth_ = std::max(textWidth_, int32_t(metrics.horizontalAdvance(DisplayedCaption(line, font_))));
  textHeight_ = TextLineStep(font_, ScreenDpiY(view)) * int32_t(lines_.size());
}

void TAddTextTool::TrackBeforeFirst(const TChartPoint& point)
{
  const QPoint at(point.X, point.Y);
  // A move within the same pixel needs no repaint. The previewShown_ test lets the first move
  // through even at (0, 0), where mouse_ starts.
  if (previewShown_ && at == mouse_)
    return;
  mouse_ = at;
  previewShown_ = true;
  RefreshOverlay();
}

void TAddTextTool::RedrawBeforeFirst(QPainter& painter)
{
  if (!previewShown_)
    return;
  painter.save();
  QPen pen(Qt::black);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(mouse_.x(), mouse_.y(), textWidth_, textHeight_);
  painter.restore();
}

uint8_t TAddTextTool::FirstPoint(const TChartPoint& point)
{
  previewShown_ = false;
  AddToTarget(std::make_unique<TText>(View(), point, textWidth_, textHeight_, lines_, font_,
                                      fontColor_));
  if (View())
    View()->Box()->Invalidate();
  return tsSecondPoint;
}

uint8_t TAddTextTool::SecondPoint(const TChartPoint&) { return tsFinished; }

// ---- pivot labels

const std::vector<TPivotButton>& PivotLabelButtons()
{
  // Built on first use and kept, so references into it stay valid. The order is the button
  // numbering: 25 digits, 20 letters and 3 double captions make 1 to 48, and the Wingdings signs,
  // the words and the question mark make 49 to 59. NextPivotButton relies on this split.
  static const std::vector<TPivotButton> buttons = [] {
    std::vector<TPivotButton> b;
    const QString tahoma = QStringLiteral("Tahoma"), sans = QStringLiteral("MS Sans Serif"),
                  wing = QStringLiteral("Wingdings");
    auto row = [&b](const QStringList& captions, const QString& face, int size, bool bold,
                    TColor color) {
      for (const QString& c : captions)
        b.push_back({c, MakeLabelFont(face, size, bold), color});
    };
    const QStringList digits{"1", "2", "3", "4", "5"};
    row(digits, tahoma, 9, false, clBlack);
    row(digits, tahoma, 9, true, clBlack);
    row(digits, tahoma, 11, false, clBlue);
    row(digits, tahoma, 13, true, clGreen);
    row({"(1)", "(2)", "(3)", "(4)", "(5)"}, tahoma, 13, true, clBlack);
    row({"a", "b", "c", "d", "e"}, sans, 11, false, clBlack);
    row({"a", "b", "c", "d", "e"}, sans, 11, true, clBlack);
    row({"A", "B", "C", "D", "E"}, tahoma, 13, true, clBlue);
    row({"(A)", "(B)", "(C)", "(D)", "(E)"}, tahoma, 13, true, clMaroon);
    row({"1 or A", "2 or B", "3 or C"}, tahoma, 11, true, clBlack);
    auto chars = [](std::initializer_list<ushort> codes) {
      QStringList out;
      for (ushort c : codes)
        out << QString(QChar(c));
      return out;
    };
    row(chars({0xDF, 0xE0, 0xE1, 0xE2}), wing, 13, true, clBlack);
    row({"Buy"}, tahoma, 13, true, clGreen);
    row(chars({0xE3, 0xE4, 0xE5, 0xE6}), wing, 13, true, clBlack);
    row({"Sell"}, tahoma, 13, true, clRed);
    row({"?"}, tahoma, 12, true, clBlack);
    return b;
  }();
  return buttons;
}

int NextPivotButton(int button)
{
  if (button >= 1 && button < 48)
    return button + 1;
  if (button == 48)
    return 1;
  // Buttons 49 to 59 stay on themselves, and so does a number outside the table.
  return button;
}

TPivotLabelsTool::TPivotLabelsTool(TChartView* view, int button) : TLineTool(view), button_(button)
{
  SetCursorId(13);
  SetCursor();
}

uint8_t TPivotLabelsTool::FirstPoint(const TChartPoint& point)
{
  const auto& buttons = PivotLabelButtons();
  if (button_ < 1 || button_ > int(buttons.size()))
    return tsFirstPoint;
  const TPivotButton& b = buttons[size_t(button_ - 1)];
  AddToTarget(std::make_unique<TPivotLabel>(View(), point, b.Caption, b.Font, b.Color));
  if (View())
    View()->Box()->Invalidate();
  const int next = NextPivotButton(button_);
  // button_ moves before the callback, so Button() already gives the new number inside OnAdvance.
  // After button 48 that is 1; after 53 nothing changes and OnAdvance is not called.
  if (next != button_) {
    button_ = next;
    if (OnAdvance)
      OnAdvance(button_);
  }
  return tsFirstPoint;
}

// ---- bar labels

TBarLabelSet* EnsureBarLabelSet(TLineSet& target, TChartView* view)
{
  if (auto* set = dynamic_cast<TBarLabelSet*>(target.FindBarLabelSet()))
    return set;
  auto made = std::make_unique<TBarLabelSet>(view);
  // The raw pointer is taken before the move, since the target owns the set afterwards.
  TBarLabelSet* set = made.get();
  target.Add(std::move(made));
  return set;
}

TBarLabelsTool::TBarLabelsTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(31);
  SetCursor();
}

uint8_t TBarLabelsTool::FirstPoint(const TChartPoint& point)
{
  if (!TargetSet() || !View() || !View()->Chart())
    return tsFirstPoint;
  TBarLabelSet* set = EnsureBarLabelSet(*TargetSet(), View());
  set->Add(std::make_unique<TBarLabel>(View(), point));
  // The labels lie in the box's top and bottom margins.
  View()->Box()->Invalidate();
  return tsFirstPoint;
}

bool LabelSwingPivots(const TSwingsManager& swings, TBarLabelSet& set, TChartView* view, bool lows,
                      bool highs)
{
  if (!swings.HasPrimary() || (!lows && !highs))
    return false;
  int32_t first = 0, last = 0;
  if (!swings.VisibleSwingRange(swings.PrimarySeries(), false, first, last))
    return false;
  bool added = false;
  for (int32_t i = first; i <= last; ++i) {
    TSwingPoint s;
    // s.Bar is read below, so a swing that does not exist has to be skipped first.
    if (!swings.PrimarySwing(i, s) || !s.Exists())
      continue;
    if ((s.IsLow() && !lows) || (s.IsHigh() && !highs))
      continue;
    TChartPoint p;
    p.Date = s.Bar->Date;
    p.Price = s.Price;
    set.Add(s.IsHigh() ? TBarLabel::CreateHigh(view, p) : TBarLabel::CreateLow(view, p));
    added = true;
  }
  return added;
}

bool LabelSwingPivots(TQvChartBox* box, bool lows, bool highs)
{
  if (!box || !box->HasPrimarySwings() || (!lows && !highs))
    return false;
  TSwingsManager* swings = box->SwingsManager();
  int32_t first = 0, last = 0;
  // Checked before EnsureBarLabelSet, so a box without visible swings does not gain an empty set.
  if (!swings->VisibleSwingRange(swings->PrimarySeries(), false, first, last))
    return false;
  TBarLabelSet* set = EnsureBarLabelSet(*box->MainLineSet(), box->View());
  const bool added = swings->AddSwingLabels(lows, highs, *set, box->View());
  box->Invalidate();
  return added;
}

// ---- training cut-off

TTrainingModeCutoffTool::TTrainingModeCutoffTool(TChartView* view) : TLineTool(view)
{
  SetCursorId(35);
  SetCursor();
}

uint8_t TTrainingModeCutoffTool::FirstPoint(const TChartPoint& point)
{
  // Stored before the callback, so PickedBar() agrees with the bar handed to OnPicked.
  bar_ = DateToBar(point.Date);
  if (OnPicked)
    OnPicked(bar_);
  return tsFinished;
}
