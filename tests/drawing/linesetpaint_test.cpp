// A set paints price levels together (culled, covered strokes left out, one
// call per pen); the picture must equal painting each member on its own.

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <functional>

#include "drawing/drawingfixture.h"
#include "drawing/objects/trend.h"

namespace {

class LineSetPaintTest : public TDrawingFixture {
protected:
  TPrice* AddLevel(TLineSet& set, int bar, float price, TColor color, int width = 1, uint8_t style = 0)
  {
    auto level = std::make_unique<TPrice>(view, At(bar, price));
    level->SetColor(color);
    level->SetWidth(width);
    level->SetPenStyle(style);
    TPrice* raw = level.get();
    set.Add(std::move(level));
    return raw;
  }

  // Levels as the counts tool makes them: many per row, several pens, from
  // below the chart to above it, some starting mid-chart, with other kinds
  // between them.
  void FillMixedSet(TLineSet& set)
  {
    const float top = view->PixelToPrice(0), bottom = view->PixelToPrice(box_->height());
    const float span = top - bottom;
    const TColor colors[] = {clRed, clBlue, clGreen, clBlack, clOlive};
    for (int k = 0; k < 240; ++k) {
      const float price = bottom - span / 4 + float(k % 120) * span * 1.5f / 120.0f;
      const int bar = k % 7 == 0 ? 8 : 1;  // mid-chart starts, and before the first visible bar
      const int width = k % 19 == 0 ? 0 : 1 + (k % 11 == 0) + (k % 13 == 0);
      AddLevel(set, bar, price, colors[(k / 3) % 5], width, uint8_t(k % 17 == 0 ? 1 : 0));
      if (k == 60) {  // another kind in the middle keeps its place in the order
        auto trend = std::make_unique<TTrend>(view, At(2, bottom));
        trend->SetPoint2(At(18, top));
        trend->SetColor(clFuchsia);
        trend->SetWidth(2);
        set.Add(std::move(trend));
      }
      if (k == 150) {
        auto nested = std::make_unique<TLineSet>(view);
        AddLevel(*nested, 3, price, clAqua, 3);
        auto dot = std::make_unique<TDot>(view, At(10, price));
        dot->SetColor(clNavy);
        nested->Add(std::move(dot));
        set.Add(std::move(nested));
      }
    }
    // Covering cases on one row: a wide stroke under a narrow one, a full
    // stroke under a shorter one, a solid under a dashed one, a highlighted one.
    const float row = bottom + span / 2 + span / 97;
    AddLevel(set, 1, row, clMaroon, 3);
    AddLevel(set, 1, row, clTeal, 1);
    AddLevel(set, 1, row - span / 50, clRed);
    AddLevel(set, 12, row - span / 50, clBlue);
    AddLevel(set, 1, row + span / 50, clGreen);
    AddLevel(set, 1, row + span / 50, clPurple, 1, 2);
    AddLevel(set, 4, row - span / 25, clNavy)->Highlight();
    // Past the last visible bar, and outside the loaded bars: nothing drawn.
    AddLevel(set, 20, row, clRed, 2);
    auto beyond = std::make_unique<TPrice>(view, AtDate(view->BarDate(view->TotalBarCount()) + 30, row));
    beyond->SetColor(clRed);
    set.Add(std::move(beyond));
  }

  // The picture of painting with the painter prepared by setup.
  QImage Paint(const std::function<void(QPainter&)>& setup, const std::function<void(QPainter&)>& draw)
  {
    QImage image(box_->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    setup(painter);
    draw(painter);
    painter.end();
    return image;
  }
};

TEST_F(LineSetPaintTest, SetPaintsWhatItsMembersPaintAlone)
{
  TLineSet set(view);
  FillMixedSet(set);
  const int w = box_->width(), h = box_->height();
  const struct {
    const char* name;
    std::function<void(QPainter&)> setup;
  } cases[] = {
    {"plain", [](QPainter&) {}},
    {"shifted", [](QPainter& p) { p.translate(7, -23); }},
    {"shifted by half a pixel", [](QPainter& p) { p.translate(0.5, 2.5); }},
    {"clipped", [&](QPainter& p) { p.setClipRect(QRect(w / 5, h / 3, w / 2, h / 4)); }},
    {"shifted and clipped",
     [&](QPainter& p) {
       p.translate(-11, 31);
       p.setClipRect(QRect(0, h / 2, w, h / 3));
     }},
    {"scaled", [](QPainter& p) { p.scale(1.5, 0.75); }},
    {"smoothed", [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); }},
    {"faded", [](QPainter& p) { p.setOpacity(0.6); }},
  };
  const QImage blank = Paint([](QPainter&) {}, [](QPainter&) {});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage alone = Paint(c.setup, [&](QPainter& p) {
      for (int i = 0; i < set.Count(); ++i)
        set.Item(i)->Draw(p);
    });
    const QImage together = Paint(c.setup, [&](QPainter& p) { set.Draw(p); });
    ASSERT_NE(alone, blank);
    int differing = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        differing += alone.pixel(x, y) != together.pixel(x, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(LineSetPaintTest, PainterStateAndDrawnWidthsAreAsAfterMemberDraws)
{
  TLineSet set(view);
  TPrice* level = AddLevel(set, 1, view->PixelToPrice(50), clRed, 2);
  level->SetWidth(4);  // the drawn width follows at the next paint
  QImage image(box_->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  const QPen pen(Qt::green, 5, Qt::DashLine);
  painter.setPen(pen);
  painter.setCompositionMode(QPainter::CompositionMode_Multiply);
  set.Draw(painter);
  EXPECT_EQ(painter.pen(), pen);
  EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Multiply);
  EXPECT_EQ(level->DrawnWidth(), 4);
  level->Highlight();
  set.Draw(painter);
  EXPECT_EQ(level->DrawnWidth(), 3);
}

TEST_F(LineSetPaintTest, PriceLabelsShowAsEachMemberDrawsThem)
{
  // A kind that draws its own label; in the second set, between plain ones.
  class TBoxedLevel : public TPrice {
  public:
    using TPrice::TPrice;
    void DrawPriceLabel(QPainter& painter, int left, int) override
    {
      painter.fillRect(left, View()->PriceToPixel(Price1()) - 3, 30, 6, Qt::green);
    }
  };
  TLineSet plain(view), mixed(view);
  const int h = box_->height();
  // Labels on the rows about both edges and beyond them, wide pens among them.
  for (int row = -40; row <= h + 40; row += 3) {
    for (TLineSet* set : {&plain, &mixed}) {
      TPrice* level = AddLevel(*set, 1, view->PixelToPrice(row), row % 2 ? clBlue : clRed, row % 9 == 0 ? 4 : 1);
      level->SetLabelType(row % 5 == 0 ? 2 : 1);
    }
    if (row % 31 == 0)
      mixed.Add(std::make_unique<TBoxedLevel>(view, At(1, view->PixelToPrice(row + 1))));
  }
  const struct {
    const char* name;
    std::function<void(QPainter&)> setup;
  } cases[] = {
    {"plain", [](QPainter&) {}},
    {"shifted", [](QPainter& p) { p.translate(3, 17); }},
    {"clipped", [&](QPainter& p) { p.setClipRect(QRect(0, h / 3, 120, h / 4)); }},
    {"scaled", [](QPainter& p) { p.scale(1, 0.5); }},
  };
  auto paint = [&](const std::function<void(QPainter&)>& setup, const std::function<void(QPainter&)>& draw) {
    QImage image(160, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    setup(painter);
    draw(painter);
    painter.end();
    return image;
  };
  const QImage blank = paint([](QPainter&) {}, [](QPainter&) {});
  for (const auto& c : cases) {
    for (TLineSet* set : {&plain, &mixed}) {
      SCOPED_TRACE(std::string(c.name) + (set == &plain ? " plain" : " mixed"));
      const QImage alone = paint(c.setup, [&](QPainter& p) {
        for (int i = 0; i < set->Count(); ++i)
          set->Item(i)->DrawPriceLabel(p, 2, 0);
      });
      const QImage together = paint(c.setup, [&](QPainter& p) { set->DrawPriceLabel(p, 2, 0); });
      ASSERT_NE(alone, blank);
      EXPECT_TRUE(alone == together);
    }
  }
}

// Enough labels for the strip to be painted in bands on several threads, in
// fonts, formats and painter states that must not change a pixel; a second
// paint takes the texts laid out by the first.
TEST_F(LineSetPaintTest, ManyPriceLabelsShowAsEachMemberDrawsThem)
{
  if (QThread::idealThreadCount() < 2)
    GTEST_SKIP() << "one processor: the labels are painted in turn";
  TLineSet set(view);
  auto nested = std::make_unique<TLineSet>(view);
  const int h = box_->height();
  const uint8_t types[] = {1, 2, 14, 15, 37};
  for (int row = -40; row <= h + 40; ++row) {
    TLineSet& into = row % 4 == 0 ? *nested : set;
    TPrice* level = AddLevel(into, 1, view->PixelToPrice(row), row % 2 ? clBlue : clRed, row % 9 == 0 ? 4 : 1);
    level->SetLabelType(types[size_t(row + 40) % 5]);
    level->SetValue(float(row) / 7);
    if (row % 2 == 0)  // the same text again in another pen
      AddLevel(set, 1, level->Price1(), clGreen, 2)->SetLabelType(level->LabelType());
  }
  set.Add(std::move(nested));
  QFont underlined(QStringLiteral("DejaVu Sans"), 9);
  underlined.setUnderline(true);
  const struct {
    const char* name;
    QImage::Format format;
    QFont font;
    std::function<void(QPainter&)> setup;
  } cases[] = {
    {"plain", QImage::Format_ARGB32_Premultiplied, QFont(QStringLiteral("DejaVu Sans"), 9), [](QPainter&) {}},
    {"shifted", QImage::Format_RGB32, QFont(QStringLiteral("DejaVu Sans"), 9), [](QPainter& p) { p.translate(3, 17); }},
    {"clipped", QImage::Format_ARGB32, QFont(QStringLiteral("DejaVu Sans"), 11),
     [&](QPainter& p) { p.setClipRect(QRect(0, h / 3, 120, h / 2)); }},
    {"underlined", QImage::Format_ARGB32_Premultiplied, underlined, [](QPainter&) {}},
    {"see-through", QImage::Format_ARGB32_Premultiplied, QFont(QStringLiteral("DejaVu Sans"), 9),
     [](QPainter& p) { p.setOpacity(0.5); }},
    {"smoothed lines, rough text", QImage::Format_ARGB32_Premultiplied, QFont(QStringLiteral("DejaVu Sans"), 9),
     [](QPainter& p) {
       p.setRenderHint(QPainter::Antialiasing, true);
       p.setRenderHint(QPainter::TextAntialiasing, false);
     }},
    {"opaque text", QImage::Format_ARGB32_Premultiplied, QFont(QStringLiteral("DejaVu Sans"), 9),
     [](QPainter& p) {
       p.setBackgroundMode(Qt::OpaqueMode);
       p.setBackground(Qt::yellow);
     }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto paint = [&](const std::function<void(QPainter&)>& draw) {
      QImage image(160, h, c.format);
      image.fill(Qt::white);
      QPainter painter(&image);
      painter.setFont(c.font);
      c.setup(painter);
      draw(painter);
      painter.end();
      return image;
    };
    std::function<void(TLineSet&, QPainter&)> eachAlone = [&](TLineSet& s, QPainter& p) {
      for (int i = 0; i < s.Count(); ++i) {
        if (auto* inner = dynamic_cast<TLineSet*>(s.Item(i)))
          eachAlone(*inner, p);
        else
          s.Item(i)->DrawPriceLabel(p, 2, 0);
      }
    };
    const QImage alone = paint([&](QPainter& p) { eachAlone(set, p); });
    ASSERT_NE(alone, paint([](QPainter&) {}));
    const QPen pen(Qt::green, 5, Qt::DashLine);
    for (int pass = 0; pass < 2; ++pass) {
      const QImage together = paint([&](QPainter& p) {
        p.setPen(pen);
        set.DrawPriceLabel(p, 2, 0);
        EXPECT_EQ(p.pen(), pen);
      });
      EXPECT_TRUE(alone == together) << "pass " << pass;
    }
  }
}

// A kind derived from a level that draws its own way is drawn by its own Draw.
TEST_F(LineSetPaintTest, DerivedLevelKindsDrawThemselves)
{
  class TMarkedLevel : public TPrice {
  public:
    using TPrice::TPrice;
    void DrawShape(QPainter& painter) override { painter.drawLine(0, 10, 0, 40); }
  };
  TLineSet set(view);
  auto marked = std::make_unique<TMarkedLevel>(view, At(1, view->PixelToPrice(100)));
  marked->SetColor(clBlue);
  TFlatStroke stroke;
  EXPECT_FALSE(marked->FlatStroke(stroke));
  set.Add(std::move(marked));
  const QImage image = Paint([](QPainter&) {}, [&](QPainter& p) { set.Draw(p); });
  EXPECT_EQ(QColor(image.pixel(0, 20)), QColor(Qt::blue));
  EXPECT_EQ(QColor(image.pixel(50, 100)), QColor(Qt::white));
}

}  // namespace
