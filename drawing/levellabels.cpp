#include "drawing/levellabels.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <QThreadPool>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <semaphore>

#include "drawing/line.h"

namespace {

// Fewer labels than this are painted straight on the painter.
constexpr size_t kBandedFrom = 128;
// Bands are at least this many device rows high, and at most this many.
constexpr int kMinBandRows = 32;
constexpr int kMaxBands = 8;

// The baseline's offset from the label's row in the painter's font.
int TextDrop(const QPainter& painter)
{
  const QFontMetrics metrics(painter.font());
  return metrics.ascent() - metrics.height() / 2;
}

void PaintLabelAt(QPainter& painter, int left, int drop, const TLevelLabel& label)
{
  painter.drawLine(left, label.Row, left + 4, label.Row);
  painter.drawText(left + 8, label.Row + drop, label.Text);
}

// Sets the label's pen unless the last label had the same.
class TLabelPen {
public:
  void Set(QPainter& painter, const TLevelLabel& label)
  {
    if (set_ && label.Color == color_ && label.Width == width_)
      return;
    set_ = true;
    color_ = label.Color;
    width_ = label.Width;
    QPen pen(ColorToQColor(color_));
    pen.setWidth(width_);
    painter.setPen(pen);
  }

private:
  bool set_ = false;
  TColor color_ = 0;
  int32_t width_ = 0;
};

// The image a painter paints straight into, when bands of it can be painted by
// other painters with the same result: a 32-bit raster image, moved at most by
// whole pixels, clipped at most to a whole-pixel rectangle, text without a
// filled background (glyph runs leave it out). device receives the painted rows
// (device coordinates).
QImage* BandableImage(const QPainter& painter, QRect& device)
{
  QPaintDevice* target = painter.device();
  if (!target || target->devType() != QInternal::Image || !painter.paintEngine() ||
      painter.paintEngine()->type() != QPaintEngine::Raster || painter.backgroundMode() == Qt::OpaqueMode)
    return nullptr;
  auto* image = static_cast<QImage*>(target);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  const QTransform toDevice = painter.deviceTransform();
  if (toDevice.type() > QTransform::TxTranslate || toDevice.dx() != std::floor(toDevice.dx()) ||
      toDevice.dy() != std::floor(toDevice.dy()))
    return nullptr;
  device = image->rect();
  if (painter.hasClipping()) {
    const QRectF clip = painter.clipBoundingRect();
    if (clip != QRectF(clip.toRect()) || painter.clipRegion().rectCount() > 1)
      return nullptr;
    device &= toDevice.mapRect(clip).toRect();
  }
  return image;
}

// A label text laid out as drawText lays it out. Plain: one run of glyphs of
// the font's own engine without lines through or under it, kept as glyphs
// and positions; any other text is drawn by drawText.
struct TShapedText {
  bool Plain = false;
  QList<quint32> Glyphs;
  QList<QPointF> Positions;
  QGlyphRun::GlyphRunFlags Flags;
  qreal Ascent = 0;  // the baseline below the positions' origin
  qreal Left = 1e9;  // where the first inked glyph begins, from the origin
};

using TShapedTexts = QHash<QString, TShapedText>;

// Texts laid out by earlier paints for one font on one resolution; changed
// only while no band is painted.
struct TShapeCache {
  QMutex Lock;  // held through a whole banded paint
  QString FontKey;
  TShapedTexts Texts;
};

TShapeCache& ShapeCache()
{
  static TShapeCache cache;
  return cache;
}

TShapedText Shape(const QString& text, const QPainter& painter, const QRawFont& own)
{
  QTextLayout layout(text, painter.font(), painter.device());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(painter.layoutDirection());
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid())
    line.setLineWidth(1e6);
  layout.endLayout();
  TShapedText shaped;
  if (!line.isValid())
    return shaped;
  const QList<QGlyphRun> runs = layout.glyphRuns();
  constexpr auto kLines = QGlyphRun::Overline | QGlyphRun::Underline | QGlyphRun::StrikeOut;
  if (runs.size() != 1 || runs[0].rawFont() != own || (runs[0].flags() & kLines))
    return shaped;
  shaped.Plain = true;
  shaped.Glyphs = runs[0].glyphIndexes();
  shaped.Positions = runs[0].positions();
  shaped.Flags = runs[0].flags();
  shaped.Ascent = line.ascent();
  for (qsizetype i = 0; i < shaped.Glyphs.size(); ++i) {
    const QRectF ink = own.boundingRect(shaped.Glyphs[i]);
    if (!ink.isEmpty())
      shaped.Left = std::min(shaped.Left, shaped.Positions[i].x() + ink.left());
  }
  return shaped;
}

// What the band painters take from the painter the labels are for, read once
// on its thread.
struct TBandSetup {
  explicit TBandSetup(const QPainter& painter, QImage& image, int left)
      : ToDevice(painter.deviceTransform()), Clipped(painter.hasClipping()),
        Clip(Clipped ? painter.clipBoundingRect().toRect() : QRect()), Hints(painter.renderHints()),
        Composition(painter.compositionMode()), Opacity(painter.opacity()), Brush(painter.brush()), Direction(painter.layoutDirection()), Font(painter.font()),
        Bits(const_cast<uchar*>(image.constBits())), Width(image.width()),
        BytesPerLine(image.bytesPerLine()), Format(image.format()),
        DotsX(image.dotsPerMeterX()), DotsY(image.dotsPerMeterY()), Left(left),
        Drop(TextDrop(painter)), TextReach(2 * QFontMetrics(painter.font()).height())
  {
  }

  QTransform ToDevice;
  bool Clipped;
  QRect Clip;  // painter coordinates
  QPainter::RenderHints Hints;
  QPainter::CompositionMode Composition;
  qreal Opacity;
  QBrush Brush;
  Qt::LayoutDirection Direction;
  QFont Font;
  uchar* Bits;  // the rows the painter paints into
  int Width;
  qsizetype BytesPerLine;
  QImage::Format Format;
  int DotsX, DotsY;
  int Left, Drop, TextReach;
};

// Paints the labels reaching device rows [top, bottom) with a painter of its
// own over those rows of the image. Texts not in known are laid out here and
// added to found.
void PaintBand(const TBandSetup& setup, int top, int bottom, const std::vector<TLevelLabel>& labels,
               const TShapedTexts& known, TShapedTexts& found)
{
  QImage rows(setup.Bits + qsizetype(top) * setup.BytesPerLine, setup.Width, bottom - top,
              setup.BytesPerLine, setup.Format);
  rows.setDotsPerMeterX(setup.DotsX);
  rows.setDotsPerMeterY(setup.DotsY);
  QPainter painter(&rows);
  painter.setRenderHints(painter.renderHints(), false);
  painter.setRenderHints(setup.Hints, true);
  painter.setCompositionMode(setup.Composition);
  painter.setOpacity(setup.Opacity);
  painter.setBrush(setup.Brush);
  painter.setLayoutDirection(setup.Direction);
  // A font of this thread's own: one shared with the other threads (as the
  // application's font is) has its engine looked up again for every text.
  QFont font = setup.Font;
  const QFont::StyleStrategy strategy = font.styleStrategy();
  font.setStyleStrategy(QFont::StyleStrategy(strategy ^ QFont::PreferAntialias));
  font.setStyleStrategy(strategy);
  painter.setFont(font);
  painter.setWorldTransform(setup.ToDevice * QTransform::fromTranslate(0, -top));
  if (setup.Clipped)
    painter.setClipRect(setup.Clip);
  // Glyphs go straight to this thread's engine of the font: drawText would
  // look the engine up under a lock all threads share.
  const QRawFont own = QRawFont::fromFont(painter.font());
  const int dy = int(setup.ToDevice.dy());
  std::vector<const TLevelLabel*> mine;
  for (const TLevelLabel& label : labels) {
    const int row = label.Row + dy, reach = setup.TextReach + label.Width;
    if (row + reach < top || row - reach >= bottom)
      continue;
    mine.push_back(&label);
    if (!known.contains(label.Text) && !found.contains(label.Text))
      found.insert(label.Text, Shape(label.Text, painter, own));
  }
  // Found no longer grows: its entries stay put.
  std::vector<const TShapedText*> shapes(mine.size());
  bool plain = true, apart = true;
  for (size_t i = 0; i < mine.size(); ++i) {
    auto k = known.constFind(mine[i]->Text);
    shapes[i] = k != known.cend() ? &*k : &*found.constFind(mine[i]->Text);
    plain = plain && shapes[i]->Plain && shapes[i]->Flags == shapes[0]->Flags;
    // The tick's last column (square cap, a pixel of smoothing) before the
    // text's first (a pixel of smoothing and of glyph placement).
    const int tickEnd = 4 + (mine[i]->Width + 1) / 2 + 1;
    apart = apart && tickEnd < int(std::floor(8 + shapes[i]->Left)) - 1;
  }
  TLabelPen pen;
  QGlyphRun run;
  run.setRawFont(own);
  const int x = setup.Left + 8;
  if (!plain || !apart) {
    for (size_t i = 0; i < mine.size(); ++i) {
      const TLevelLabel& label = *mine[i];
      pen.Set(painter, label);
      painter.drawLine(setup.Left, label.Row, setup.Left + 4, label.Row);
      const int y = label.Row + setup.Drop;
      if (!shapes[i]->Plain) {
        painter.drawText(x, y, label.Text);
        continue;
      }
      run.setGlyphIndexes(shapes[i]->Glyphs);
      run.setPositions(shapes[i]->Positions);
      run.setFlags(shapes[i]->Flags);
      painter.drawGlyphRun(QPointF(x, y - shapes[i]->Ascent), run);
    }
    return;
  }
  // No tick touches a text's pixels: the ticks go first in their order, then
  // the texts in theirs, neighbours of one colour in one run of glyphs.
  for (const TLevelLabel* label : mine) {
    pen.Set(painter, *label);
    painter.drawLine(setup.Left, label->Row, setup.Left + 4, label->Row);
  }
  run.setFlags(shapes.empty() ? QGlyphRun::GlyphRunFlags() : shapes[0]->Flags);
  QList<quint32> glyphs;
  QList<QPointF> positions;
  auto flush = [&](size_t i) {
    if (glyphs.isEmpty())
      return;
    pen.Set(painter, *mine[i]);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.drawGlyphRun(QPointF(), run);
    glyphs.clear();
    positions.clear();
  };
  for (size_t i = 0; i < mine.size(); ++i) {
    if (i > 0 && mine[i]->Color != mine[i - 1]->Color)
      flush(i - 1);
    const QPointF origin(x, mine[i]->Row + setup.Drop - shapes[i]->Ascent);
    glyphs.append(shapes[i]->Glyphs);
    for (const QPointF& at : shapes[i]->Positions)
      positions.append(origin + at);
  }
  if (!mine.empty())
    flush(mine.size() - 1);
}

}  // namespace

bool ReachableArea(const QPainter& painter, QRect& area)
{
  const QPaintDevice* device = painter.device();
  const QTransform toDevice = painter.deviceTransform();
  if (!device || toDevice.type() > QTransform::TxTranslate)
    return false;
  area = QRect(0, 0, device->width(), device->height());
  area.translate(-int(std::floor(toDevice.dx())), -int(std::floor(toDevice.dy())));
  area.adjust(-1, -1, 1, 1);
  if (painter.hasClipping())
    area &= painter.clipBoundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
  return true;
}

TLevelLabelArea::TLevelLabelArea(const QPainter& painter)
    : painter_(painter), cull_(ReachableArea(painter, area_)),
      textReach_(2 * QFontMetrics(painter.font()).height())
{
}

bool TLevelLabelArea::Reaches(int32_t row, int32_t width) const
{
  if (!cull_)
    return true;
  const int reach = textReach_ + width;
  return !area_.isEmpty() && row + reach >= area_.top() && row - reach <= area_.bottom();
}

int32_t TLevelLabelArea::ScaledWidth(int32_t width)
{
  if (width != lastWidth_) {
    lastWidth_ = width;
    lastScaled_ = TLine::ScaleToDevice(width, painter_);
  }
  return lastScaled_;
}

void PaintLevelLabel(QPainter& painter, int left, const TLevelLabel& label)
{
  TLabelPen().Set(painter, label);
  PaintLabelAt(painter, left, TextDrop(painter), label);
}

namespace {

void PaintLevelLabelsInTurn(QPainter& painter, int left, const std::vector<TLevelLabel>& labels)
{
  const int drop = TextDrop(painter);
  painter.save();
  TLabelPen pen;
  for (const TLevelLabel& label : labels) {
    pen.Set(painter, label);
    PaintLabelAt(painter, left, drop, label);
  }
  painter.restore();
}

}  // namespace

void PaintLevelLabels(QPainter& painter, int left, const std::vector<TLevelLabel>& labels)
{
  if (labels.empty())
    return;
  QRect device;
  QImage* image = labels.size() >= kBandedFrom ? BandableImage(painter, device) : nullptr;
  const int bands = image ? std::min({kMaxBands, QThread::idealThreadCount(), device.height() / kMinBandRows}) : 1;
  if (bands < 2) {
    PaintLevelLabelsInTurn(painter, left, labels);
    return;
  }
  TShapeCache& cache = ShapeCache();
  std::unique_lock<QMutex> lock(cache.Lock, std::try_to_lock);
  if (!lock.owns_lock()) {
    PaintLevelLabelsInTurn(painter, left, labels);
    return;
  }
  // All that lays a text out: the font (its key leaves out hinting, kerning
  // and the fallback families), the resolution and the direction.
  const QPaintDevice* target = painter.device();
  const QFont& font = painter.font();
  const QString fontKey = QStringList{font.key(), font.families().join(QLatin1Char('|')),
                                      QString::number(font.hintingPreference()), QString::number(font.kerning()),
                                      QString::number(target->logicalDpiX()), QString::number(target->logicalDpiY()),
                                      QString::number(painter.layoutDirection())}
                              .join(QLatin1Char(';'));
  // Texts of levels gone or changed pile up: start over past a bound.
  if (cache.FontKey != fontKey || size_t(cache.Texts.size()) > 4 * labels.size() + 4096) {
    cache.Texts.clear();
    cache.FontKey = fontKey;
  }

  // The rows go to threads, the first band to this one; a band no thread is
  // free for is painted here too.
  const TBandSetup setup(painter, *image, left);
  auto bandTop = [&](int b) { return device.top() + int(int64_t(device.height()) * b / bands); };
  std::vector<std::exception_ptr> failures(static_cast<size_t>(bands));
  std::vector<TShapedTexts> found(static_cast<size_t>(bands));
  const TShapedTexts& known = cache.Texts;
  auto paint = [&](int b) {
    try {
      PaintBand(setup, bandTop(b), bandTop(b + 1), labels, known, found[size_t(b)]);
    } catch (...) {
      failures[size_t(b)] = std::current_exception();
    }
  };
  std::vector<int> here{0};
  std::counting_semaphore<kMaxBands> finished(0);
  int started = 0;
  for (int b = 1; b < bands; ++b) {
    const bool run = QThreadPool::globalInstance()->tryStart([&, b] {
      paint(b);
      finished.release();
    });
    if (run)
      ++started;
    else
      here.push_back(b);
  }
  for (const int b : here)
    paint(b);
  for (int b = 0; b < started; ++b)
    finished.acquire();
  for (TShapedTexts& texts : found)
    cache.Texts.insert(texts);
  for (const std::exception_ptr& failure : failures)
    if (failure)
      std::rethrow_exception(failure);
}
