/*
 * Places text blocks and short labels at a chart point and stores them together with their fonts.
 * Each text deals with two fonts: the stored one goes to XML, sets the row step and decides
 * whether characters turn into arrows, while the one from DisplayedFont is used for painting and
 * measuring. Draw leaves out objects beyond the loaded bars, then refreshes the drawn width and
 * passes on to DrawShape.
 */
#include "drawing/objects/textobjects.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/view/chartview.h"
#include "core/files/xmlattr.h"

namespace {

const QString kWingdings = QStringLiteral("Wingdings");

// The static initialiser runs once, on the first call, so MakeLabelFont can call this for each
// font it makes without registering the faces again.
void InstallSubstitutions()
{
  static const bool installed = [] {
    const QStringList sans{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                           QStringLiteral("Noto Sans")};
    for (const char* face : {"Arial", "Tahoma", "MS Sans Serif", "Wingdings"})
      QFont::insertSubstitutions(QString::fromLatin1(face), sans);
    return true;
  }();
  (void)installed;
}

// QFont::family gives the requested name, not the face that replaced it, so a Wingdings font is
// recognised even where that face is not installed.
bool IsWingdings(const QFont& font)
{
  return font.family().compare(kWingdings, Qt::CaseInsensitive) == 0;
}

}  // namespace

QFont MakeLabelFont(const QString& family, int size, bool bold, bool italic, bool underline,
                    bool strikeout)
{
  InstallSubstitutions();
  QFont font(family.isEmpty() ? QStringLiteral("Arial") : family);
  // Stored sizes come from files: negative ones are taken by magnitude and
  // absurd ones capped, so a damaged file cannot ask for a giant font.
  const int64_t magnitude = size < 0 ? -int64_t(size) : int64_t(size);
  // Size 0 becomes 12, -10 becomes 10 and 5000 becomes 400. The sign is dropped in 64 bits because
  // the lowest int has no positive counterpart.
  font.setPointSize(magnitude == 0 ? 12 : int(std::min<int64_t>(magnitude, kMaxLabelFontSize)));
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeout);
  return font;
}

// QFont reports a point size of -1 when the font was sized in pixels; 12 is then used, as for a
// stored size of 0.
int LabelFontSize(const QFont& font)
{
  const int size = font.pointSize();
  return size > 0 ? size : 12;
}

QString DisplayedCaption(const QString& text, const QFont& font)
{
  if (!IsWingdings(font))
    return text;
  // Wingdings 0xDF .. 0xE6: left, right, up, down, up-left, up-right, down-left, down-right.
  static const QChar arrows[] = {QChar(0x2190), QChar(0x2192), QChar(0x2191), QChar(0x2193),
                                 QChar(0x2196), QChar(0x2197), QChar(0x2199), QChar(0x2198)};
  QString out = text;
  for (QChar& c : out) {
    const ushort u = c.unicode();
    // The offset from 0xDF is the index into the table: 0xE1 gives index 2, the up arrow.
    if (u >= 0xDF && u <= 0xE6)
      c = arrows[u - 0xDF];
  }
  return out;
}

// Use this together with DisplayedCaption, but hand both the stored font. The font returned here
// is no longer Wingdings, so DisplayedCaption would leave the arrow characters unconverted.
QFont DisplayedFont(const QFont& font)
{
  if (!IsWingdings(font))
    return font;
  QFont plain = MakeLabelFont(QStringLiteral("DejaVu Sans"), LabelFontSize(font), font.bold(),
                              font.italic(), font.underline(), font.strikeOut());
  return plain;
}

int TextLineStep(const QFont& font, int pixelsPerInch)
{
  // At 96 pixels per inch a 12 point font gives 16 + 2 = 18, and a 10 point font 13.33, raised to
  // 14, + 2 = 16.
  return int(std::ceil(double(LabelFontSize(font)) * pixelsPerInch / 72.0)) + 2;
}

QStringList SplitTextLines(const QString& text)
{
  QString t = text;
  // Pairs are reduced to a lone LF first; otherwise each line would keep a CR at its end. An empty
  // text still yields one empty line.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t.split(QLatin1Char('\n'));
}

void WriteFontAttributes(pugi::xml_node& element, const QFont& font)
{
  XmlSetAttrStr(element, "fontName", font.family());
  XmlSetAttrInt(element, "fontSize", LabelFontSize(font));
  XmlSetAttrBool(element, "italic", font.italic());
  XmlSetAttrBool(element, "bold", font.bold());
  XmlSetAttrBool(element, "underline", font.underline());
  XmlSetAttrBool(element, "strikeout", font.strikeOut());
}

// Stored values pass through MakeLabelFont, so the size limits hold for files too. Without any
// attributes the font is plain Arial at 12 points.
QFont ReadFontAttributes(const pugi::xml_node& element)
{
  return MakeLabelFont(XmlAttrStr(element, "fontName", QStringLiteral("Arial")),
                       XmlAttrInt(element, "fontSize", 12), XmlAttrBool(element, "bold", false),
                       XmlAttrBool(element, "italic", false),
                       XmlAttrBool(element, "underline", false),
                       XmlAttrBool(element, "strikeout", false));
}

// ---- TText

TText::TText(TChartView* view) : TLine(view), font_(MakeLabelFont(QStringLiteral("Arial"), 12)) {}

TText::TText(TChartView* view, const TChartPoint& point, int32_t textWidth, int32_t textHeight,
             const QStringList& lines, const QFont& font, TColor fontColor)
  : TLine(view, point), lines_(lines), font_(font), textWidth_(textWidth), textHeight_(textHeight)
{
  SetColor(fontColor);
  SetPenStyle(0);
}

// CR LF is what SplitTextLines takes apart again on reading, so the lines survive being written
// and read.
QString TText::GetText() const { return lines_.join(QStringLiteral("\r\n")); }

void TText::WriteAttributes(pugi::xml_node& element) const
{
  TLine::WriteAttributes(element);
  XmlSetAttrInt(element, "textWidth", textWidth_);
  XmlSetAttrInt(element, "textHeight", textHeight_);
  WriteFontAttributes(element, font_);
  XmlSetAttrStr(element, "textLines", GetText());
}

void TText::ReadAttributes(const pugi::xml_node& element)
{
  TLine::ReadAttributes(element);
  // A text box no larger than the largest window.
  textWidth_ = XmlAttrIntIn(element, "textWidth", 10, 0, 7680);
  textHeight_ = XmlAttrIntIn(element, "textHeight", 10, 0, 4320);
  font_ = ReadFontAttributes(element);
  lines_ = SplitTextLines(XmlAttrStr(element, "textLines", QString()));
  // A text has a single anchor, so the second point is put back on the first whatever the common
  // attributes held.
  SetPoint2(Point1());
}

void TText::DrawShape(QPainter& painter)
{
  const TChartView* view = View();
  if (!view)
    return;
  painter.save();
  const QFont shown = DisplayedFont(font_);
  painter.setFont(shown);
  painter.setPen(ColorToQColor(Color()));
  const QFontMetrics metrics(shown, painter.device());
  // A painter without a device has no resolution to ask for, so 96 is assumed.
  const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
  const int step = TextLineStep(font_, dpi);
  const int x = XPixel(Date1());
  const int y = view->PriceToPixel(Price1());
  // The anchor is the top left of the block and the ascent leads from a row's top to its baseline.
  // With a step of 18, the third line starts 36 pixels below the anchor.
  for (int i = 0; i < lines_.size(); ++i)
    painter.drawText(x, y + i * step + metrics.ascent(), DisplayedCaption(lines_[i], font_));
  painter.restore();
}

void TText::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  UpdateDrawnWidth();
  DrawShape(painter);
}

TLine* TText::HitTest(int x, int y, int& distance)
{
  const TChartView* view = View();
  if (!view)
    return nullptr;
  const int left = XPixel(Date1());
  const int top = view->PriceToPixel(Price1());
  // The block is the stored width and height, not a measurement of the lines. Both borders count:
  // left 100 and width 50 accept columns 100 to 150. The sums are made in 64 bits so that an
  // anchor far off screen cannot overflow.
  if (x < left || int64_t(x) > int64_t(left) + textWidth_ || y < top ||
      int64_t(y) > int64_t(top) + textHeight_)
    return nullptr;
  distance = 1;
  return this;
}

// ---- TPivotLabel

TPivotLabel::TPivotLabel(TChartView* view)
  : TLine(view), font_(MakeLabelFont(QStringLiteral("Arial"), 12))
{
}

TPivotLabel::TPivotLabel(TChartView* view, const TChartPoint& point, const QString& text,
                         const QFont& font, TColor fontColor)
  : TLine(view, point), font_(font)
{
  SetColor(fontColor);
  SetText(text.left(MaxLength));
}

void TPivotLabel::WriteAttributes(pugi::xml_node& element) const
{
  TLine::WriteAttributes(element);
  WriteFontAttributes(element, font_);
}

void TPivotLabel::ReadAttributes(const pugi::xml_node& element)
{
  TLine::ReadAttributes(element);
  // The constructor's length limit is applied again here, since a file may hold a longer text.
  SetText(Text().left(MaxLength));
  font_ = ReadFontAttributes(element);
  SetPoint2(Point1());
}

void TPivotLabel::DrawShape(QPainter& painter)
{
  const TChartView* view = View();
  if (!view)
    return;
  painter.save();
  const QFont shown = DisplayedFont(font_);
  painter.setFont(shown);
  painter.setPen(ColorToQColor(Color()));
  const QFontMetrics metrics(shown, painter.device());
  const QString text = DisplayedCaption(Text(), font_);
  // The width is measured on the converted text in the displayed font, so the centring fits what
  // is painted: a width of 40 starts 20 pixels left of the anchor.
  const int w = metrics.horizontalAdvance(text);
  const int h = metrics.height();
  const int x = XPixel(Date1()) - w / 2;
  const int top = view->PriceToPixel(Price1()) - h / 2;
  painter.drawText(x, top + metrics.ascent(), text);
  painter.restore();
}

void TPivotLabel::Draw(QPainter& painter)
{
  if (OutsideLoadedBars())
    return;
  UpdateDrawnWidth();
  DrawShape(painter);
}

TLine* TPivotLabel::HitTest(int x, int y, int& distance)
{
  const TChartView* view = View();
  if (!view)
    return nullptr;
  // The reach is a square around the anchor, whatever the text's length. With a limit of 5, a
  // cursor 3 columns and 4 rows away is a hit at distance 4; one 5 away is not.
  const int d = std::max(std::abs(x - XPixel(Date1())), std::abs(y - view->PriceToPixel(Price1())));
  if (d >= distance)
    return nullptr;
  distance = d;
  return this;
}
