// Charts of MetaStock folders and GenTick files: chart records open through the
// chart model, paint in a chart box, and tick charts get their future bars.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "core/data/chart.h"
#include "core/text/colors.h"
#include "support/chartfixtures.h"
#include "tools/pricegen/metastockwriter.h"

namespace {

TMsGenSecurity Security(int32_t fileNo, int64_t bars)
{
  TMsGenSecurity s;
  s.fileNo = fileNo;
  s.symbol = "SYM" + std::to_string(fileNo);
  s.name = "Security " + std::to_string(fileNo);
  s.prices.seed = static_cast<uint64_t>(fileNo);
  s.prices.bars = bars;
  return s;
}

int32_t AddRecord(const QString& dir, const QString& file, const QString& vendor, QChar type = QChar('D'))
{
  TChartRec r;
  r.SetName(vendor + " " + file);
  r.Type = type;
  r.Vendor = vendor;
  r.Dir = dir;
  r.File = file;
  r.Insert();
  return r.Key();
}

// Ticks one a minute from..to (minutes of the day, inclusive), priced 100 + i.
std::string MinuteTicks(const char* date, int from, int to)
{
  std::string text;
  for (int m = from; m <= to; ++m) {
    char line[64];
    std::snprintf(line, sizeof line, "%s,%02d:%02d,%d,1\n", date, m / 60, m % 60, 100 + m - from);
    text += line;
  }
  return text;
}

std::vector<QString> TemplateKeys(const TBarList& list)
{
  std::vector<QString> keys;
  const TVirBarTemplate* t = list.Template();
  for (int32_t i = 0; t && i < t->Count(); ++i)
    keys.push_back(t->Key(i));
  return keys;
}

TLoadRequest GenTickRequest(bool barsPerDay, int32_t bars, int32_t extendPct)
{
  TLoadRequest r;
  r.loadMode = 1;
  r.loadCount = 100000;
  r.genTick.isDay = true;
  r.genTick.isBarsPerDay = barsPerDay;
  r.genTick.bars = bars;
  r.genTick.extendPct = extendPct;
  return r;
}

class MktChartTest : public ::testing::Test {
protected:
  QString Folder(const QString& name)
  {
    const QString path = root_.FilePath(name) + "/";
    QDir().mkpath(path);
    return path;
  }

  TTempRoot root_;
  THolidayScope holidays_{QByteArray()};
};

TEST_F(MktChartTest, MetaStockRecordsOpenAndPaint)
{
  const QString dir = Folder("ms");
  const std::vector<TMsGenSecurity> list = {Security(1, 120), Security(2, 60), Security(300, 90)};
  ASSERT_TRUE(WriteMetaStockFolder(dir.toStdString(), list));
  const struct {
    const char* vendor;
    const char* file;
    size_t security;
  } cases[] = {{"MS", "F1.DAT", 0}, {"CT", "F2.DAT", 1}, {"MSFLS", "F300.MWD", 2}, {"MSA", "SYM300", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    const TMsGenSecurity& s = list[c.security];
    std::vector<TGenBar> want;
    GenerateBars(s.prices, [&](const TGenBar& b) { want.push_back(b); });
    const int32_t no = AddRecord(dir, c.file, c.vendor);
    bool ok = false;
    std::unique_ptr<TChart> chart = TChart::CreateFromRecord(no, ok, LastBars(100000));
    ASSERT_TRUE(ok);
    ASSERT_EQ(chart->BarCount(), int32_t(want.size()));
    EXPECT_EQ(chart->Interval(), 'D');
    EXPECT_EQ(chart->PriceFormat(), 2);
    for (int32_t i : {1, int32_t(want.size() / 2), int32_t(want.size())}) {
      const TGenBar& w = want[size_t(i - 1)];
      EXPECT_EQ(chart->Bar(i).Date, EncodeDate(w.day.y, w.day.m, w.day.d)) << i;
      EXPECT_EQ(chart->Open(i), float(w.open)) << i;
      EXPECT_EQ(chart->High(i), float(w.high)) << i;
      EXPECT_EQ(chart->Low(i), float(w.low)) << i;
      EXPECT_EQ(chart->Close(i), float(w.close)) << i;
      EXPECT_EQ(chart->Bar(i).Volume, float(w.volume)) << i;
      EXPECT_EQ(chart->Bar(i).OpenInterest, float(w.openInterest)) << i;
    }

    // The chart box opens the same record and paints its bars where the view
    // puts their prices.
    TQvChartBox box;
    box.resize(500, 300);
    ASSERT_EQ(box.OpenChart(false, no, QChar(' ')), 0);
    box.State().SetBarType(2);
    box.View()->SetRange(1, box.Chart()->BarCount());
    QImage image(box.size(), QImage::Format_RGB32);
    image.fill(Qt::green);
    {
      QPainter painter(&image);
      TPaintContext canvas(painter, image.logicalDpiX());
      box.RenderTo(canvas);
    }
    const QRgb fg = ColorToQColor(box.Colors().Foreground).rgb();
    const TChartView& v = *box.View();
    for (int32_t i : {5, int32_t(want.size() / 2)}) {
      const TBar& b = box.Chart()->Bar(i);
      EXPECT_EQ(image.pixel(v.BarToPixel(i), v.PriceToPixel(b.High)), fg) << i;
      EXPECT_EQ(image.pixel(v.BarToPixel(i), v.PriceToPixel(b.Low)), fg) << i;
    }
  }
}

TEST_F(MktChartTest, GenTickChartGetsItsBarsFromTheRequest)
{
  const QString dir = Folder("gt");
  root_.WriteFile("gt/ticks.csv", QByteArray::fromStdString("Date,Time,Price,Volume\nsession,09:30,10:02\n" +
                                                              MinuteTicks("2024-01-02", 570, 602) +
                                                              MinuteTicks("2024-01-03", 570, 602)));
  const int32_t no = AddRecord(dir, "ticks.csv", "GT", QChar('I'));
  // Five-minute bars; the 2-minute last bar of each day joins the one before at 90 %.
  bool ok = false;
  std::unique_ptr<TChart> chart = TChart::CreateFromRecord(no, ok, GenTickRequest(false, 5, 90));
  ASSERT_TRUE(ok);
  ASSERT_EQ(chart->BarCount(), 12);
  EXPECT_EQ(chart->Interval(), 'I');
  EXPECT_TRUE(chart->Bars()->IsGenTick());
  EXPECT_EQ(chart->Bar(1).Date, EncodeDateTime(2024, 1, 2, 9, 35));
  EXPECT_EQ(chart->Bar(6).Date, EncodeDateTime(2024, 1, 2, 10, 2));
  EXPECT_EQ(chart->Open(6), 125.0f);
  EXPECT_EQ(chart->Close(6), 132.0f);
  EXPECT_EQ(chart->Bar(6).Volume, 8.0f);
  EXPECT_EQ(chart->Bar(12).Date, EncodeDateTime(2024, 1, 3, 10, 2));
  // At 10 % it stays a bar of its own.
  chart = TChart::CreateFromRecord(no, ok, GenTickRequest(false, 5, 10));
  ASSERT_TRUE(ok);
  EXPECT_EQ(chart->BarCount(), 14);
  EXPECT_EQ(chart->Bar(6).Date, EncodeDateTime(2024, 1, 2, 10, 0));
  EXPECT_EQ(chart->Bar(7).Date, EncodeDateTime(2024, 1, 2, 10, 2));
  // No bars asked: the chart does not open.
  chart = TChart::CreateFromRecord(no, ok, GenTickRequest(false, 0, 10));
  EXPECT_FALSE(ok);

  // A chart box hands its GenTick settings to the load, and paints the bars.
  TQvChartBox box;
  box.resize(400, 240);
  box.Settings().GenTickIsBarsPerDay = false;
  box.Settings().GenTickBars = 5;
  box.Settings().GenTickExtendPct = 90;
  ASSERT_EQ(box.OpenChart(false, no, QChar(' ')), 0);
  ASSERT_EQ(box.Chart()->BarCount(), 12);
  EXPECT_TRUE(box.IsGenTick());
  box.State().SetBarType(2);
  box.View()->SetRange(1, 12);
  QImage image(box.size(), QImage::Format_RGB32);
  image.fill(Qt::green);
  {
    QPainter painter(&image);
    TPaintContext canvas(painter, image.logicalDpiX());
    box.RenderTo(canvas);
  }
  const QRgb fg = ColorToQColor(box.Colors().Foreground).rgb();
  const TChartView& v = *box.View();
  for (int32_t i : {2, 6, 9}) {
    const TBar& b = box.Chart()->Bar(i);
    EXPECT_EQ(image.pixel(v.BarToPixel(i), v.PriceToPixel(b.High)), fg) << i;
    EXPECT_EQ(image.pixel(v.BarToPixel(i), v.PriceToPixel(b.Low)), fg) << i;
  }
}

// The future-bar template of a GenTick chart stops where its bars do: by
// minutes, no slot within one step of the day's last bar; by bars per day, at
// that many slots. The same bars from a price file show what the rules change.
TEST_F(MktChartTest, GenTickTemplateStopRules)
{
  const QString dir = Folder("gt");
  struct TCase {
    const char* what;
    std::string ticks;
    bool barsPerDay;
    int32_t bars, extendPct;
    std::vector<QString> tickKeys, fileKeys;
  };
  const std::vector<TCase> cases = {
      {"minutes per bar",
       "session,09:30,10:02\n" + MinuteTicks("2024-01-02", 570, 602) + MinuteTicks("2024-01-03", 570, 602),
       false, 5, 90,
       {"09:35", "09:40", "09:45", "09:50", "09:55", "10:02"},
       {"09:35", "09:40", "09:45", "09:50", "09:55", "10:00", "10:02"}},
      // 97.5-minute slots: the bars fall on 11:08, 12:45, 14:23 and 16:00.
      {"bars per day",
       "session,09:30,16:00\n" + MinuteTicks("2024-01-02", 570, 960) + MinuteTicks("2024-01-03", 570, 960),
       true, 4, 0,
       {"11:08", "12:45", "14:22", "16:00"},
       {"11:08", "12:45", "14:22", "15:59", "16:00"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    root_.WriteFile("gt/ticks.csv", QByteArray::fromStdString(c.ticks));
    bool ok = false;
    std::unique_ptr<TChart> ticks =
        TChart::CreateFromRecord(AddRecord(dir, "ticks.csv", "GT", QChar('I')), ok,
                                 GenTickRequest(c.barsPerDay, c.bars, c.extendPct));
    ASSERT_TRUE(ok);
    EXPECT_EQ(TemplateKeys(*ticks->Bars()), c.tickKeys);

    std::vector<TFixtureBar> bars;
    for (int32_t i = 1; i <= ticks->BarCount(); ++i) {
      const TBar& b = ticks->Bar(i);
      bars.push_back({b.Date, b.Open, b.High, b.Low, b.Close, b.Volume});
    }
    root_.WriteFile("gt/bars.csv", PriceFileText(bars, true));
    std::unique_ptr<TChart> file =
        TChart::CreateFromRecord(AddRecord(dir, "bars.csv", "QVI", QChar('I')), ok, LastBars(100000));
    ASSERT_TRUE(ok);
    ASSERT_EQ(file->BarCount(), ticks->BarCount());
    EXPECT_EQ(TemplateKeys(*file->Bars()), c.fileKeys);

    // The first future bar opens the next day at the template's first slot.
    ASSERT_GT(ticks->TotalBarCount(), ticks->BarCount());
    const TBar& future = ticks->Bars()->Bar(ticks->BarCount() + 1);
    EXPECT_NEAR(future.Date, EncodeDate(2024, 1, 4) + ticks->Bars()->Template()->SlotTime(0), 1e-6);
  }
}

}  // namespace
