/*
 * Turns matrix cycle files into dated points and draws them over a chart box. The manager pairs a
 * market's cycle file with a template of anchor dates: the template is read into a temporary
 * layer, and the file's day offsets are added to the id-1 dates to make a layer's points. Painting
 * runs through the selected layers in a fixed order, the bands narrowing the area left for later
 * ones, and notes where the labels landed. Hit testing uses those notes, so it answers for the
 * last paint. Inversions are toggles on points; loading reads the files first and then replays the
 * saved inversions.
 */
#include "timing/matrix/matrixcycles.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QStaticText>
#include <QTextStream>
#include <algorithm>
#include <climits>
#include <unordered_map>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/log/log.h"
#include "core/time/dateformat.h"

namespace {

const char* const kLoadError = "Error loading Matrix Cycle data. ";

void LogLoadError(const QString& message)
{
  LogInfo(QString::fromLatin1(kLoadError) + message);
}

// Every line of a text file; false with a message when it cannot be read.
bool ReadLines(const QString& path, QStringList& lines, QString& message)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
    message = QStringLiteral("Cannot open file \"%1\". %2").arg(path, f.errorString());
    return false;
  }
  QTextStream in(&f);
  while (!in.atEnd())
    lines << in.readLine();
  // Running out of lines does not prove that the whole file was read, so the file's error state
  // decides; a partly read file counts as a failure, not as a short file.
  if (f.error() != QFileDevice::NoError) {
    message = QStringLiteral("Cannot read file \"%1\". %2").arg(path, f.errorString());
    return false;
  }
  return true;
}

// On failure the value is overwritten with 0 rather than left alone, so a caller that wants
// another fallback has to set it afterwards.
bool ToInt(const QString& text, int32_t& value)
{
  bool ok = false;
  value = text.trimmed().toInt(&ok);
  return ok;
}

// Saved point dates are whole day serials.
int32_t DaySerial(TDateTime date) { return int32_t(std::trunc(date)); }

// Where a point off the box "stands": no click comes near it.
constexpr int32_t kOffBox = INT_MIN / 4;
// The picture of one symbol with its 2-pixel pen: 12 pixels either side of
// the centre across, 10 up and down.
constexpr int32_t kStampHalfWidth = 12;
constexpr int32_t kStampHalfHeight = 10;

}  // namespace

// The point numbers of one paint: measured and laid out once each, drawn in
// the painter's pen colour.
class TMatrixLabels {
public:
  // Measures with the painter's device, so heights and widths fit a printer as well as the screen.
  // The font is taken here once; set it on the painter before building this object.
  explicit TMatrixLabels(QPainter& painter) : painter_(painter), metrics_(painter.font(), painter.device()) {}
  int Height() const { return metrics_.height(); }
  // Draws the id centred on x with its top at y and notes the label's anchor.
  void Draw(TMatrixDataPoint& p, int32_t x, int32_t y)
  {
    // Ids repeat from anchor to anchor, so the laid-out text is kept per id and only the first use
    // in a paint pays for the layout.
    auto it = labels_.find(p.Id);
    if (it == labels_.end()) {
      TLabel l;
      l.text.setText(QString::number(p.Id));
      l.text.setTextFormat(Qt::PlainText);
      l.text.prepare(painter_.transform(), painter_.font());
      l.width = metrics_.horizontalAdvance(l.text.text());
      it = labels_.emplace(p.Id, std::move(l)).first;
    }
    // The noted anchor is the left edge, not the centre: a label 8 pixels wide centred on x = 100
    // is drawn at 96, and 96 is what HitTest compares with.
    const int32_t left = x - it->second.width / 2;
    painter_.drawStaticText(QPoint(left, y), it->second.text);
    p.LabelX = left;
    p.LabelY = y + metrics_.height() / 2;
  }

private:
  struct TLabel {
    QStaticText text;
    int width = 0;
  };
  QPainter& painter_;
  QFontMetrics metrics_;
  std::unordered_map<int32_t, TLabel> labels_;
};

// ---------------------------------------------------------------------------

void TMatrixDataPoint::Invert()
{
  // Point 1 gets the static mark instead of Inverted, so it is also saved as a static inversion
  // and leaves later points alone when replayed.
  if (Id == 1) {
    StaticInvert();
    return;
  }
  // The point flips itself here because FlipAfter takes only strictly later dates. A second call
  // undoes the first, for this point and the later ones alike.
  Inverted = !Inverted;
  Flipped = !Flipped;
  if (owner_)
    owner_->FlipAfter(Date);
}

void TMatrixDataPoint::StaticInvert()
{
  StaticInversion = !StaticInversion;
  Flipped = !Flipped;
}

// ---------------------------------------------------------------------------

namespace {
// The date pattern and separator of the template being read.
struct TTemplateFormat {
  QString Pattern;
  QChar Separator;
};
// Hands the date format of the running LoadFromFile to the virtual ParseLine, whose parameters do
// not carry it. It points to a local of that call, so it has meaning only while template lines are
// being parsed.
thread_local const TTemplateFormat* currentFormat = nullptr;
}  // namespace

TMatrixCycle::TMatrixCycle(TQvChartBox* box, TColor color) : Color(color), box_(box) {}

TMatrixCycle::~TMatrixCycle() = default;

// Frees the points, so pointers obtained from HitTest or Points() end here. Dropping the file name
// as well makes LoadFiles read the same file again next time.
void TMatrixCycle::Clear()
{
  points_.clear();
  fileName_.clear();
}

// Layers filled by LoadOffsets have no use for template lines; a kind that is to be read by
// LoadFromFile must override this, or it ends up without points.
std::unique_ptr<TMatrixDataPoint> TMatrixCycle::ParseLine(const QStringList& fields)
{
  (void)fields;
  return nullptr;
}

bool TMatrixCycle::LoadFromFile(const QString& path)
{
  // Clearing comes before the checks, so a failed load leaves an empty layer rather than the
  // points of the former file.
  Clear();
  if (path.isEmpty())
    return false;
  QStringList lines;
  QString message;
  if (!ReadLines(path, lines, message)) {
    LogLoadError(message);
    return false;
  }
  TTemplateFormat format;
  // An empty file gives an empty pattern and no lines to parse; the load then succeeds with no
  // points.
  format.Pattern = lines.isEmpty() ? QString() : lines.first().trimmed();
  format.Separator = ShortDateSeparator(format.Pattern);
  const TTemplateFormat* before = currentFormat;
  currentFormat = &format;
  for (int i = 1; i < lines.size(); ++i) {
    if (lines.at(i).contains(QLatin1Char(';')))
      continue;
    if (std::unique_ptr<TMatrixDataPoint> p = ParseLine(lines.at(i).split(QLatin1Char(','))))
      points_.push_back(std::move(p));
  }
  currentFormat = before;
  fileName_ = path;
  return true;
}

bool TMatrixCycle::LoadOffsets(const QString& path, const TMatrixCycle& anchors)
{
  points_.clear();
  if (path.isEmpty())
    return false;
  fileName_.clear();
  QStringList lines;
  QString message;
  if (!ReadLines(path, lines, message)) {
    LogLoadError(message);
    return false;
  }
  std::vector<TDataOffsetsPoint> offsets;
  for (const QString& line : lines) {
    if (line.contains(QLatin1Char(';')) || line.trimmed().isEmpty())
      continue;
    const QStringList f = line.split(QLatin1Char(','));
    if (f.size() < 2)
      continue;
    TDataOffsetsPoint o;
    // An unreadable id does not cost the line: the point is kept under id -1. An unreadable
    // offset, in contrast, drops the line.
    if (!ToInt(f.at(0), o.Id))
      o.Id = -1;
    if (!ToInt(f.at(1), o.Offset1))
      continue;
    // The window fields are optional; a line that ends early keeps 0 for the offsets it lacks.
    if (f.size() >= 3 && !ToInt(f.at(2), o.Offset2))
      continue;
    if (f.size() >= 4 && !ToInt(f.at(3), o.Offset3))
      continue;
    offsets.push_back(o);
  }
  // Set once before both loops and not reset per anchor. With three offset lines the first anchor
  // gives high, low, high, and the second one starts with low.
  bool high = true;
  for (const auto& anchor : anchors.Points()) {
    if (anchor->Id != 1)
      continue;
    for (const TDataOffsetsPoint& o : offsets) {
      auto p = std::make_unique<TMatrixDataPoint>(this);
      // All three offsets count from the anchor, not from the point: an anchor on day 40000 with
      // the line "2,14,12,16" gives point 2 on day 40014 with a window from 40012 to 40016.
      p->Date = anchor->Date + o.Offset1;
      p->WindowStart = anchor->Date + o.Offset2;
      p->WindowEnd = anchor->Date + o.Offset3;
      p->High = high;
      p->Id = o.Id;
      points_.push_back(std::move(p));
      high = !high;
    }
  }
  fileName_ = path;
  return true;
}

// Toggles instead of setting, so the effects of several inversions add up: a point dated after two
// inverted points is flipped twice and stands on its original side again.
void TMatrixCycle::FlipAfter(TDateTime date)
{
  for (const auto& p : points_) {
    if (p->Date > date)
      p->Flipped = !p->Flipped;
  }
}

void TMatrixCycle::WriteAttributes(pugi::xml_node& element) const
{
  XmlSetAttrBool(element, "selected", Selected);
  XmlSetAttrInt(element, "Color", int64_t(Color));
}

void TMatrixCycle::ReadAttributes(const pugi::xml_node& element)
{
  // A missing attribute does not keep the present value here: the layer becomes unselected and its
  // colour 0, whatever colour the constructor gave it.
  Selected = XmlAttrBool(element, "selected", false);
  Color = TColor(XmlAttrInt(element, "Color", 0));
}

void TMatrixCycle::SaveToXml(pugi::xml_node& parent) const
{
  const QByteArray name = KindName().toLatin1();
  pugi::xml_node e = parent.append_child(name.constData());
  WriteAttributes(e);
  for (const auto& p : points_) {
    // Points that are merely flipped by an earlier inversion carry neither mark and are not
    // written; replaying that inversion flips them again.
    const char* kind = p->Inverted ? "Inversion" : p->StaticInversion ? "StaticInversion" : nullptr;
    if (!kind)
      continue;
    pugi::xml_node c = e.append_child(kind);
    XmlSetAttrInt(c, "Date", DaySerial(p->Date));
  }
}

// The points must already be loaded, since the saved days are looked up among them. As inverting
// toggles, the saved state comes back only on points that are not inverted yet.
void TMatrixCycle::LoadFromXml(const pugi::xml_node& element)
{
  ReadAttributes(element);
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    const int32_t date = XmlAttrInt(c, "Date", 0);
    // Any element name other than "Inversion" is taken as a static one.
    const bool full = std::string_view(c.name()) == "Inversion";
    // Invert() flips later points, so collect the matches first.
    std::vector<TMatrixDataPoint*> hits;
    for (const auto& p : points_) {
      // Both sides are whole days, so a point with a time of day still matches the day it was
      // saved under.
      if (DaySerial(p->Date) == date)
        hits.push_back(p.get());
    }
    for (TMatrixDataPoint* p : hits) {
      if (full)
        p->Invert();
      else
        p->StaticInvert();
    }
  }
}

// Needs a box, so a layer made without one must not be painted. The 12 pixels are slack on both
// sides: in a box 800 wide a line at x = 812 is still drawn, and one at 813 is skipped.
bool TMatrixCycle::OffBox(int32_t left, int32_t right) const
{
  // A symbol is 22 pixels wide; a label of three digits stays inside that.
  return right < -12 || left > box_->width() + 12;
}

int32_t TMatrixCycle::DateX(TDateTime date, bool calendarAware) const
{
  const TChartView* view = box_->View();
  // Template and short term layers ask for calendar positions; the banded ones do not and stay
  // placed by bars even on a calendar-day chart.
  if (calendarAware && box_->State().CalendarDays())
    return view->XToPixel(float(date));
  return view->DateToPixel(date);
}


// ---------------------------------------------------------------------------

TTemplateCycle::TTemplateCycle(TQvChartBox* box) : TMatrixCycle(box, 0) {}

TColor TTemplateCycle::ColorOfId(int32_t id) const
{
  switch (id) {
  case 1:
    return Color1;
  case 2:
    return Color2;
  case 3:
    return Color3;
  case 4:
    return Color4;
  default:
    return Color;
  }
}

// Works only during LoadFromFile, which sets the current format. Fields after the id and the date
// are ignored, and the window dates and High keep their defaults, which this layer's Paint does
// not read.
std::unique_ptr<TMatrixDataPoint> TTemplateCycle::ParseLine(const QStringList& fields)
{
  if (fields.size() < 2 || !currentFormat)
    return nullptr;
  int32_t id = 0;
  if (!ToInt(fields.at(0), id))
    return nullptr;
  const std::optional<TDateTime> date =
      ParseShortDate(fields.at(1).trimmed(), currentFormat->Pattern, currentFormat->Separator);
  if (!date)
    return nullptr;
  auto p = std::make_unique<TMatrixDataPoint>(this);
  p->Id = id;
  p->Date = *date;
  return p;
}

void TTemplateCycle::WriteAttributes(pugi::xml_node& element) const
{
  TMatrixCycle::WriteAttributes(element);
  XmlSetAttrInt(element, "Color1", int64_t(Color1));
  XmlSetAttrInt(element, "Color2", int64_t(Color2));
  XmlSetAttrInt(element, "Color3", int64_t(Color3));
  XmlSetAttrInt(element, "Color4", int64_t(Color4));
}

void TTemplateCycle::ReadAttributes(const pugi::xml_node& element)
{
  TMatrixCycle::ReadAttributes(element);
  // Here the present colour is the fallback, so a file without these attributes leaves the four
  // line colours unchanged.
  Color1 = TColor(XmlAttrInt(element, "Color1", int32_t(Color1)));
  Color2 = TColor(XmlAttrInt(element, "Color2", int32_t(Color2)));
  Color3 = TColor(XmlAttrInt(element, "Color3", int32_t(Color3)));
  Color4 = TColor(XmlAttrInt(element, "Color4", int32_t(Color4)));
}

// The lines span the area the manager passes in, which the bands of layers painted earlier have
// already narrowed.
void TTemplateCycle::Paint(TPaintContext& canvas, int32_t top, int32_t bottom)
{
  QPainter& p = canvas.Painter();
  for (const auto& point : Points()) {
    const int32_t x = DateX(point->Date, true);
    if (OffBox(x, x))
      continue;
    p.setPen(QPen(ColorToQColor(ColorOfId(point->Id)), 1));
    p.drawLine(x, top, x, bottom);
  }
}

// ---------------------------------------------------------------------------

void TBandedMatrixCycle::DrawSymbol(QPainter& p, int32_t x, int32_t yc) const
{
  switch (symbol_) {
  case TSymbol::Square:
    p.drawRect(QRect(QPoint(x - 9, yc - 9), QPoint(x + 9, yc + 9)));
    break;
  case TSymbol::Circle:
    p.drawEllipse(QRect(QPoint(x - 9, yc - 9), QPoint(x + 9, yc + 9)));
    break;
  case TSymbol::Diamond: {
    // The diamond reaches 11 pixels to either side but only 9 up and down; the span tested in
    // Paint uses that 11 for all symbols.
    const QPoint diamond[4] = {QPoint(x - 11, yc), QPoint(x, yc - 9), QPoint(x + 11, yc), QPoint(x, yc + 9)};
    p.drawPolygon(diamond, 4);
    break;
  }
  }
}

void TBandedMatrixCycle::Paint(TPaintContext& canvas, int32_t top, int32_t bottom)
{
  QPainter& p = canvas.Painter();
  p.setPen(QPen(ColorToQColor(Color), 2));
  p.setBrush(Qt::NoBrush);
  canvas.SetFontColor(Color);
  TMatrixLabels labels(p);
  const int h = labels.Height();
  // On screen every symbol of the layer is one picture, drawn once per paint.
  QPixmap stamp;
  // When printing, the picture stays null and the symbols are drawn as shapes, so they are not
  // tied to screen pixels.
  if (!canvas.Printing()) {
    // The odd size, 25 by 21, gives the picture a true centre pixel at (12, 10), which is where
    // the symbol is drawn and what the blit below subtracts.
    stamp = QPixmap(2 * kStampHalfWidth + 1, 2 * kStampHalfHeight + 1);
    stamp.fill(Qt::transparent);
    QPainter sp(&stamp);
    // A new painter starts with default hints and pen; copying both makes the picture look like a
    // symbol drawn directly.
    sp.setRenderHints(p.renderHints());
    sp.setPen(p.pen());
    DrawSymbol(sp, kStampHalfWidth, kStampHalfHeight);
  }
  for (const auto& point : Points()) {
    const int32_t x = DateX(point->Date, false);
    const int32_t xs = DateX(point->WindowStart, false);
    const int32_t xe = DateX(point->WindowEnd, false);
    // Tests symbol and window together, so a point whose symbol lies beside the box is still drawn
    // while part of its bracket can show.
    if (OffBox(std::min({x - 11, xs, xe}), std::max({x + 11, xs, xe}))) {
      // Overwrites the position of an earlier paint, which would otherwise still answer clicks
      // after scrolling. The value is a fraction of INT_MIN so that HitTest's subtraction cannot
      // overflow for ordinary mouse positions.
      point->LabelX = point->LabelY = kOffBox;
      continue;
    }
    int32_t yc, tick;
    if (point->IsHigh()) {
      labels.Draw(*point, x, top);
      // The symbol is centred on the middle of the label's row, so the number stands inside it.
      // The ticks turn towards the bars: down from the top band, up from the bottom band.
      yc = top + h / 2;
      tick = 9;
    } else {
      labels.Draw(*point, x, bottom - h);
      yc = bottom - h / 2;
      tick = -9;
    }
    if (stamp.isNull())
      DrawSymbol(p, x, yc);
    else
      p.drawPixmap(x - kStampHalfWidth, yc - kStampHalfHeight, stamp);
    // With x = 100, xs = 80, xe = 130, yc = 40 and a high point, arms run from 91 to 80 and from
    // 109 to 130, and ticks drop from 40 to 49 at both ends.
    const QLine bracket[4] = {QLine(x - 9, yc, xs, yc), QLine(xs, yc, xs, yc + tick), QLine(x + 9, yc, xe, yc),
                              QLine(xe, yc, xe, yc + tick)};
    p.drawLines(bracket, 4);
  }
}

// ---------------------------------------------------------------------------

void TShortTermMatrixCycle::Paint(TPaintContext& canvas, int32_t top, int32_t bottom)
{
  QPainter& p = canvas.Painter();
  p.setPen(QPen(ColorToQColor(Color), 1, Qt::DotLine));
  canvas.SetFontColor(Color);
  TMatrixLabels labels(p);
  const int lh = labels.Height();
  const TChartView* view = box_->View();
  const TChart* chart = box_->Chart();
  // A sixth of the area's height serves both as the distance kept from the bar and as the line's
  // length where there is no bar to aim at.
  const int32_t gap = (bottom - top) / 6;
  const int32_t realBars = chart ? chart->BarCount() : 0;
  const TDateTime lastDate = realBars > 0 ? chart->Bar(realBars).Date : 0;
  const TDateTime firstShown = view->FirstVisibleDate();
  for (const auto& point : Points()) {
    const int32_t x = DateX(point->Date, true);
    if (OffBox(x, x)) {
      point->LabelX = point->LabelY = kOffBox;
      continue;
    }
    // Dates after the last bar or before the first visible one have no shown bar to point to and
    // get the fixed length.
    const bool onBars = realBars > 0 && point->Date <= lastDate && point->Date >= firstShown;
    int32_t s, e;
    if (point->IsHigh()) {
      labels.Draw(*point, x, top);
      s = top + lh;
      e = onBars ? view->PriceToPixel(view->BarAtDate(point->Date).High) - gap : s + gap;
      // Keeps the line from running back up through its label. With s = 34 and gap = 100, a high
      // at pixel 300 ends the line at 200; a high at 90 would give -10 and is held at 34, leaving
      // just a dot.
      e = std::max(e, s);
    } else {
      const int32_t labelRow = bottom - lh;
      labels.Draw(*point, x, labelRow);
      s = labelRow - lh;
      e = onBars ? view->PriceToPixel(view->BarAtDate(point->Date).Low) + gap : s - gap;
      e = std::min(e, s);
    }
    p.drawLine(x, s, x, e);
  }
}

// ---------------------------------------------------------------------------

TMatrixCycleManager::TMatrixCycleManager(TQvChartBox* box) : box_(box)
{
  // The order is fixed: the accessors below cast by index without a check, and painting, hit
  // testing and saving follow it. A layer moved here must be moved in its accessor too.
  layers_.push_back(std::make_unique<TMatrixCycle4>(box));
  layers_.push_back(std::make_unique<TLongTermMatrixCycle>(box));
  layers_.push_back(std::make_unique<TMidTermMatrixCycle>(box));
  layers_.push_back(std::make_unique<TTemplateCycle>(box));
  layers_.push_back(std::make_unique<TShortTermMatrixCycle>(box));
}

TMatrixCycleManager::~TMatrixCycleManager() = default;

TMatrixCycle4* TMatrixCycleManager::Cycle4() const
{
  return static_cast<TMatrixCycle4*>(layers_[0].get());
}
TLongTermMatrixCycle* TMatrixCycleManager::LongTerm() const
{
  return static_cast<TLongTermMatrixCycle*>(layers_[1].get());
}
TMidTermMatrixCycle* TMatrixCycleManager::MidTerm() const
{
  return static_cast<TMidTermMatrixCycle*>(layers_[2].get());
}
TTemplateCycle* TMatrixCycleManager::TemplateLayer() const
{
  return static_cast<TTemplateCycle*>(layers_[3].get());
}
TShortTermMatrixCycle* TMatrixCycleManager::ShortTerm() const
{
  return static_cast<TShortTermMatrixCycle*>(layers_[4].get());
}

QString MatrixTemplatesDir()
{
  const QString root = GetMatrixCyclesDir();
  return root.isEmpty() ? QString() : ResolveNoCase(root, QStringLiteral("templates"));
}

QString MatrixMarketsDir()
{
  const QString root = GetMatrixCyclesDir();
  return root.isEmpty() ? QString() : ResolveNoCase(root, QStringLiteral("markets"));
}

bool IsSafeMarketName(const QString& name)
{
  // Only the test uses the trimmed copy, so " .. " is refused like "..", while callers go on with
  // the name as given. LoadFiles applies the same test to template names.
  const QString n = name.trimmed();
  return !n.isEmpty() && n != QStringLiteral(".") && n != QStringLiteral("..") &&
         !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\')) &&
         !n.contains(QChar(0));
}

void TMatrixCycleManager::LoadFiles(const QString& templateName, const QString& market)
{
  // Both names are kept before any check, so SaveToXml writes what was asked for even when it was
  // refused or its file is absent.
  template_ = templateName;
  dataPath_ = market;
  const QString t = MatrixTemplatesDir();
  TTemplateCycle* tl = TemplateLayer();
  if (!templateName.isEmpty() && !IsSafeMarketName(templateName)) {
    LogWarning(QStringLiteral("Matrix cycle template \"%1\" refused: not a file of the templates folder")
                   .arg(templateName));
    tl->Clear();
  } else if (!templateName.isEmpty() && !t.isEmpty()) {
    const QString p = ResolveNoCase(t, templateName);
    if (p != tl->FileName() && QFileInfo(p).isFile())
      tl->LoadFromFile(p);
  }

  // Slot 0 is a filler so that the index equals the number in the file names: 1 short term, 2 mid
  // term, 3 long term, 4 cycle 4.
  TMatrixCycle* byNumber[5] = {nullptr, ShortTerm(), MidTerm(), LongTerm(), Cycle4()};
  if (!market.isEmpty() && !IsSafeMarketName(market)) {
    LogWarning(QStringLiteral("Matrix cycle market \"%1\" refused: not a folder of the markets folder")
                   .arg(market));
    for (int n = 1; n <= 4; ++n)
      byNumber[n]->Clear();
    return;
  }
  const QString markets = MatrixMarketsDir();
  const QString folder = market.isEmpty() || markets.isEmpty() ? QString()
                                                               : ResolveNoCase(markets, market);
  // Only a carrier of dates, hence no box. One object serves all passes, because LoadFromFile
  // clears it first and LoadOffsets copies the dates it needs.
  TTemplateCycle anchors(nullptr);
  for (int n = 4; n >= 1; --n) {
    TMatrixCycle* layer = byNumber[n];
    const QString p =
        folder.isEmpty() ? QString() : ResolveNoCase(folder, QStringLiteral("Cycle%1.mc").arg(n));
    // Reading again would replace the points and lose the user's inversions, so an unchanged path
    // is left alone.
    if (p == layer->FileName() && !p.isEmpty())
      continue;
    if (p.isEmpty() || !QFileInfo(p).isFile()) {
      layer->Clear();
      continue;
    }
    if (t.isEmpty())
      continue;
    if (anchors.LoadFromFile(ResolveNoCase(t, QStringLiteral("MT%1").arg(n))))
      layer->LoadOffsets(p, anchors);
  }
}

// Leaves the layer's own Color as it is, which ids outside 1 to 4 are drawn in. Like the setters
// below, it only stores values; they show at the next paint.
void TMatrixCycleManager::SetTemplateLayer(bool selected, TColor c1, TColor c2, TColor c3,
                                           TColor c4)
{
  TTemplateCycle* t = TemplateLayer();
  t->Selected = selected;
  t->Color1 = c1;
  t->Color2 = c2;
  t->Color3 = c3;
  t->Color4 = c4;
}

void TMatrixCycleManager::SetShortTerm(bool selected, TColor color)
{
  ShortTerm()->Selected = selected;
  ShortTerm()->Color = color;
}

void TMatrixCycleManager::SetMidTerm(bool selected, TColor color)
{
  MidTerm()->Selected = selected;
  MidTerm()->Color = color;
}

void TMatrixCycleManager::SetLongTerm(bool selected, TColor color)
{
  LongTerm()->Selected = selected;
  LongTerm()->Color = color;
}

void TMatrixCycleManager::SetCycle4(bool selected, TColor color)
{
  Cycle4()->Selected = selected;
  Cycle4()->Color = color;
}

void TMatrixCycleManager::Paint(TPaintContext& canvas)
{
  if (!box_ || !box_->View())
    return;
  QPainter& p = canvas.Painter();
  p.save();
  // The font colour belongs to the canvas and is put back separately from the painter's saved
  // state, on the normal and the exception path alike.
  const TColor fontColor = canvas.FontColor();
  TChartView* view = box_->View();
  int32_t top = view->TopMarginRequests(1) + box_->PaintTop() + 3;
  int32_t bottom = box_->PaintTop() + box_->PaintHeight() - view->BottomMarginRequests(1) - 3;
  int32_t bands = 0;
  bool any = false;
  try {
    for (const auto& layer : layers_) {
      if (!layer->Selected)
        continue;
      any = true;
      layer->Paint(canvas, top, bottom);
      // Banded layers take 21 pixels at both edges, the others none. With all three banded layers
      // selected, later layers start 63 pixels further in, and the margin requested below is 3 +
      // 63 = 66 on either side.
      top += layer->StripHeight();
      bottom -= layer->StripHeight();
      bands += layer->StripHeight();
    }
  } catch (...) {
    canvas.SetFontColor(fontColor);
    p.restore();
    throw;
  }
  canvas.SetFontColor(fontColor);
  p.restore();
  // Charts without cycles shown keep their margins as they were.
  if (any)
    view->RequestMargins(1, 3 + bands, 3 + bands);
}

TMatrixDataPoint* TMatrixCycleManager::HitTest(int32_t x, int32_t y) const
{
  for (const auto& layer : layers_) {
    // Unselected layers are not painted, so their noted label positions may be out of date.
    if (!layer->Selected || !layer->HasLabels())
      continue;
    for (const auto& p : layer->Points()) {
      // Hits lie at most 5 pixels from the label's left edge and from its middle height. Where
      // labels overlap, the layer painted first wins.
      if (std::abs(x - p->LabelX) < 6 && std::abs(y - p->LabelY) < 6 && p->Id < 3)
        return p.get();
    }
  }
  return nullptr;
}

void TMatrixCycleManager::ClearAllInversions()
{
  // Resets the marks directly, in hidden layers too; going through Invert would toggle later
  // points again. Afterwards IsHigh equals High for these points.
  for (const auto& layer : layers_) {
    for (const auto& p : layer->Points()) {
      p->Flipped = false;
      p->Inverted = false;
      p->StaticInversion = false;
    }
  }
}

void TMatrixCycleManager::SaveToXml(pugi::xml_node& parent) const
{
  pugi::xml_node e = parent.append_child("MatrixCycles");
  XmlSetAttrStr(e, "dataPath", dataPath_);
  XmlSetAttrStr(e, "template", template_);
  for (const auto& layer : layers_)
    layer->SaveToXml(e);
}

void TMatrixCycleManager::LoadFromXml(const pugi::xml_node& element)
{
  if (!element)
    return;
  // Must come before the layer elements, whose inversions are matched against the loaded points.
  LoadFiles(XmlAttrStr(element, "template", QString()), XmlAttrStr(element, "dataPath", QString()));
  for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element)
      continue;
    const QString name = QString::fromUtf8(c.name());
    for (const auto& layer : layers_) {
      // Elements are matched by kind name, so their order in the file does not matter and unknown
      // names are ignored. Renaming a kind cuts it off from settings already saved.
      if (layer->KindName() == name) {
        layer->LoadFromXml(c);
        break;
      }
    }
  }
}
