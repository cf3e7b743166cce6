#pragma once
// The tools that place annotations: free text, pivot labels, bar date-price
// labels, and the pick of the training-mode cut-off bar; with the table of the
// pivot-label buttons and the automatic labelling of swing pivots.

#include <QFont>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <vector>

#include "drawing/linetool.h"

class TBarLabelSet;
class TSwingsManager;
class TQvChartBox;

class TAddTextTool : public TLineTool {
public:
  // Cursor 12. The block is as wide as the widest line in the font and
  // (ceil(size x pixels per inch / 72) + 2) x lines high, on the screen.
  TAddTextTool(TChartView* view, const QStringList& lines, const QFont& font, TColor fontColor);

  // The first click places the text (with an undo snapshot); the next ends the tool.
  uint8_t FirstPoint(const TChartPoint& point) override;
  uint8_t SecondPoint(const TChartPoint& point) override;
  // The preview rectangle follows the mouse until the text is placed.
  void TrackBeforeFirst(const TChartPoint& point) override;
  void RedrawBeforeFirst(QPainter& painter) override;

  int32_t TextWidth() const { return textWidth_; }
  int32_t TextHeight() const { return textHeight_; }
  bool PreviewShown() const { return previewShown_; }
  QPoint MousePosition() const { return mouse_; }

private:
  QStringList lines_;
  QFont font_;
  TColor fontColor_;
  int32_t textWidth_ = 0;
  int32_t textHeight_ = 0;
  QPoint mouse_;
  bool previewShown_ = false;
};

// One button of the pivot-label palette: caption and font.
struct TPivotButton {
  QString Caption;
  QFont Font;
  TColor Color = 0;
};

// The 59 buttons in palette order (index 0 is button 1).
const std::vector<TPivotButton>& PivotLabelButtons();
// The button pressed after a label of button n (1-based): buttons 1 to 48 walk
// on, 48 back to 1; from the others there is no advance (n itself).
int NextPivotButton(int button);

class TPivotLabelsTool : public TLineTool {
public:
  // Cursor 13; places the labels of the button (1-based).
  TPivotLabelsTool(TChartView* view, int button);

  // Places a label of the current button, then moves on to the next button
  // and tells the palette; stays for the next click.
  uint8_t FirstPoint(const TChartPoint& point) override;

  int Button() const { return button_; }
  void SetButton(int button) { button_ = button; }
  // Called with the new button after each advance.
  std::function<void(int)> OnAdvance;

private:
  int button_;
};

class TBarLabelsTool : public TLineTool {
public:
  // Cursor 31.
  explicit TBarLabelsTool(TChartView* view);
  // Adds a bar label to the user set's bar-label set (made when there is none),
  // without an undo snapshot; stays for the next click.
  uint8_t FirstPoint(const TChartPoint& point) override;
};

// The user set's first bar-label set, added to it when there is none.
TBarLabelSet* EnsureBarLabelSet(TLineSet& target, TChartView* view);
// Bar labels at the visible primary swing lows and/or highs of the box; false
// (nothing added) without primary swings or with neither kind asked.
bool LabelSwingPivots(TQvChartBox* box, bool lows, bool highs);
// The same into a given set, over the manager's visible primary swings.
bool LabelSwingPivots(const TSwingsManager& swings, TBarLabelSet& set, TChartView* view, bool lows,
                      bool highs);

class TTrainingModeCutoffTool : public TLineTool {
public:
  // Cursor 35.
  explicit TTrainingModeCutoffTool(TChartView* view);
  // Records the bar at the point's date, hands it to OnPicked and ends.
  uint8_t FirstPoint(const TChartPoint& point) override;

  int32_t PickedBar() const { return bar_; }
  // The chart window cuts the chart off at the bar.
  std::function<void(int32_t)> OnPicked;

private:
  int32_t bar_ = 0;
};
