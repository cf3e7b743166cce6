#pragma once
// Free text blocks and pivot labels: text placed at a chart point in its own
// font, and the fonts they are stored with.

#include <QFont>
#include <QStringList>

#include "drawing/line.h"

// The largest size a stored font keeps, in points.
constexpr int kMaxLabelFontSize = 400;
// A font of a stored face name and size in points (the magnitude of a
// negative size); the usual Windows faces are substituted by installed ones.
QFont MakeLabelFont(const QString& family, int size, bool bold = false, bool italic = false,
                    bool underline = false, bool strikeout = false);
// The size the font was made with, in points.
int LabelFontSize(const QFont& font);
// What a caption shows: in a Wingdings font the arrow characters "ß" .. "æ"
// become the arrows they stand for; any other text is shown as it is.
QString DisplayedCaption(const QString& text, const QFont& font);
// The font to draw a caption with: a Wingdings font is replaced by the plain
// face at the same size and style, since the arrows are drawn as characters.
QFont DisplayedFont(const QFont& font);
// Row step of a text block: ceil(|size| x pixels per inch / 72) + 2.
int TextLineStep(const QFont& font, int pixelsPerInch);
// Lines of a stored text: split at CR LF or at a lone LF.
QStringList SplitTextLines(const QString& text);

class TText : public TLine {
public:
  // An empty text, for reading from XML.
  explicit TText(TChartView* view);
  // Both points at the point, a copy of the lines and font; colour = the font's
  // colour; solid pen. Width and height are the block's size in pixels.
  TText(TChartView* view, const TChartPoint& point, int32_t textWidth, int32_t textHeight,
        const QStringList& lines, const QFont& font, TColor fontColor);

  bool MayUseFutureBars() const override { return true; }
  void WriteAttributes(pugi::xml_node& element) const override;
  // The font colour becomes the object's colour; point 2 = point 1.
  void ReadAttributes(const pugi::xml_node& element) override;
  void DrawShape(QPainter& painter) override;
  void Draw(QPainter& painter) override;
  // Distance 1 inside the block from point 1's pixel, whatever was asked.
  TLine* HitTest(int x, int y, int& distance) override;
  bool CanMoveSelection() const override { return true; }
  QString TagName() const override { return QStringLiteral("text"); }

  const QFont& GetFont() const { return font_; }
  // The lines joined by CR LF.
  QString GetText() const;
  const QStringList& Lines() const { return lines_; }
  int32_t TextWidth() const { return textWidth_; }
  int32_t TextHeight() const { return textHeight_; }

private:
  QStringList lines_;
  QFont font_;
  int32_t textWidth_ = 10;
  int32_t textHeight_ = 10;
};

class TPivotLabel : public TLine {
public:
  static constexpr int MaxLength = 8;

  explicit TPivotLabel(TChartView* view);
  // Both points at the point; the text cut to 8 characters; colour = the
  // font's colour.
  TPivotLabel(TChartView* view, const TChartPoint& point, const QString& text, const QFont& font,
              TColor fontColor);

  bool MayUseFutureBars() const override { return true; }
  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  // The text centred on point 1's pixel.
  void DrawShape(QPainter& painter) override;
  void Draw(QPainter& painter) override;
  // distance = max(|x - column of point 1|, |y - row of point 1|).
  TLine* HitTest(int x, int y, int& distance) override;
  bool CanMoveSelection() const override { return true; }
  QString TagName() const override { return QStringLiteral("pivotLabel"); }

  const QFont& GetFont() const { return font_; }

private:
  QFont font_;
};

// Shared by both kinds: "fontName", "fontSize" and the four style switches.
void WriteFontAttributes(pugi::xml_node& element, const QFont& font);
QFont ReadFontAttributes(const pugi::xml_node& element);
