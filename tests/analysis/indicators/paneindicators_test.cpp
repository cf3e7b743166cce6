/*
 * Checks the analyses of the time-study pane: how they are created from XML elements and saved
 * again, which titles and value ranges they give, and where their lines and bars land as pixels.
 * Tests call OpenBars first, since the analyses are built on View() and pane_. Some are queried
 * directly; others are handed to pane_, which then owns them, and painted into an image by
 * RenderPane. Expected positions come from the pane's own XToPixel and PriceToPixel, so the pixel
 * checks follow its current scale. The histogram tests also fill store tables and item-model grids
 * as sources of scores.
 */
#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <memory>
#include <sstream>

#include "analysis/analysisregistry.h"
#include "analysis/histograms/histogramanalysis.h"
#include "analysis/indicators/paneindicators.h"
#include "core/data/pricearray.h"
#include "core/files/directories.h"
#include "core/files/xmlattr.h"
#include "core/store/recordstore.h"
#include "analysis/indicators/analysisfixture.h"
#include "platform/dataset.h"
#include "support/testsupport.h"

namespace {

// Wraps the saved element in a timeStudies root and prints it without indentation, so two saves
// can be compared as plain text. save() also writes an XML declaration, which pugixml drops on a
// default load; that is why first_child().first_child() on the reloaded text reaches the analysis
// element.
std::string Saved(const TQvAnalysis& a)
{
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child("timeStudies");
  a.SaveToXML(root);
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

// The node is a handle into doc, and load_string replaces what doc held. A result is therefore
// good only until the next call with the same doc, so the tests pass it straight to
// CreatePaneAnalysis.
pugi::xml_node Element(pugi::xml_document& doc, const char* xml)
{
  doc.load_string(xml);
  return doc.first_child();
}

// Every pane element restores with its defaults, is written back with all its
// attributes, and reads back to the same element.
TEST_F(IndicatorTest, EveryPaneElementRoundTrips)
{
  OpenBars(WaveBars(80));
  // A new pane element has to raise this count, and must stand before trz unless the next check
  // changes too.
  ASSERT_EQ(PaneElementNames().size(), 20);
  EXPECT_EQ(PaneElementNames().last(), QStringLiteral("trz"));
  for (const QString& name : PaneElementNames()) {
    SCOPED_TRACE(name.toStdString());
    // The rhythm zone element holds six dates and no alert (its own tests).
    const bool zone = name == QLatin1String("trz");
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child(name.toUtf8().constData());
    auto first = CreatePaneAnalysis(&View(), e, pane_.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ElementName(), name);
    EXPECT_FALSE(first->AlertActive());
    const std::string text = Saved(*first);
    // The attribute is matched as it is spelled in the saved text. The vtf element in the next
    // test is read with the same spelling, so changing it on one side would lose the flag.
    EXPECT_EQ(text.find("AltertActive=\"0\"") != std::string::npos, !zone);
    EXPECT_EQ(text.find("windowNumber=") != std::string::npos, !zone);
    pugi::xml_document again;
    again.load_string(text.c_str());
    auto second = CreatePaneAnalysis(&View(), again.first_child().first_child(), pane_.get());
    ASSERT_NE(second, nullptr);
    // The element started empty, so the texts compared here hold default values; values that
    // differ from the defaults are tried in the next test.
    EXPECT_EQ(Saved(*second), text);
  }
}

TEST_F(IndicatorTest, ElementsKeepTheirAttributesAndOldNames)
{
  OpenBars(WaveBars(80));
  pugi::xml_document doc;
  auto adx = CreatePaneAnalysis(&View(), Element(doc, "<adx/>"), pane_.get());
  const auto* a = dynamic_cast<TTIADXAnalysis*>(adx.get());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Params().length, 10);
  EXPECT_EQ(a->Params().reference, 10);
  EXPECT_EQ(adx->GetPropertiesCaption(), "ADX Properties...");
  EXPECT_EQ(adx->GetDetailsCaption(), "");

  // The name storchRsi is accepted, yet the object reports itself as qvOscillator. The given 9 and
  // 70 are taken, and the absent lower band falls back to 20.
  auto old = CreatePaneAnalysis(&View(), Element(doc, "<storchRsi rsiLength='9' upperBand='70'/>"),
                                pane_.get());
  const auto* osc = dynamic_cast<TTiStochRSIAnalysis*>(old.get());
  ASSERT_NE(osc, nullptr);
  EXPECT_EQ(osc->Params().rsiLength, 9);
  EXPECT_EQ(osc->Params().upperBand, 70);
  EXPECT_EQ(osc->Params().lowerBand, 20);
  EXPECT_EQ(osc->ElementName(), "qvOscillator");

  // Element names are matched by case: Adx gives no analysis where adx did.
  EXPECT_EQ(CreatePaneAnalysis(&View(), Element(doc, "<Adx/>"), pane_.get()), nullptr);
  EXPECT_EQ(CreatePaneAnalysis(&View(), Element(doc, "<trz/>"), pane_.get())->ElementName(), "trz");

  // Readable either way, unreadable to the default; the alert flag is kept.
  auto vtf = CreatePaneAnalysis(
      &View(), Element(doc, "<vtf length='x' scaler='2,5' AltertActive='1'/>"), pane_.get());
  const auto* v = dynamic_cast<TTiVTFAnalysis*>(vtf.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->Params().length, 10);
  EXPECT_FLOAT_EQ(v->Params().scaler, 2.5f);
  EXPECT_TRUE(vtf->AlertActive());
  EXPECT_FALSE(vtf->IsAlertTriggered());  // a pane indicator cannot alert
}

TEST_F(IndicatorTest, TitlesAsTheirParametersSay)
{
  OpenBars(WaveBars(80));
  TCCIParams cci;
  cci.length1 = 13;
  cci.emaLength = 5;
  cci.length2 = 8;
  cci.length3 = 5;
  // The first length carries the EMA length in brackets, then the other two follow: 13[5],8,5.
  // With the first line and its average off, that part goes together with its comma and 8,5 is
  // left.
  EXPECT_EQ(TTiCCIAnalysis(&View(), cci, pane_.get()).Title(), "CCI 13[5],8,5");
  cci.drawCCI1 = false;
  cci.drawEMA = false;
  EXPECT_EQ(TTiCCIAnalysis(&View(), cci, pane_.get()).Title(), "CCI 8,5");
  EXPECT_EQ(TTiVTFAnalysis(&View(), {10, 2, 1.5f}, pane_.get()).Title(), "VTF 10,2,1.50");
  EXPECT_EQ(TTiHVRAnalysis(&View(), {10, 20, 100, 50, true, true}, pane_.get()).Title(),
            "Hist Vol 50%, 10 20 100");
  EXPECT_EQ(TTiRSIAnalysis(&View(), {14, 5, 70, 30, true, true}, pane_.get()).Title(),
            "RSI 14,5 (70%-30%)");
  EXPECT_EQ(TTiSTOCHAnalysis(&View(), {14, 3, 3, 80, 20}, pane_.get()).Title(),
            "Stoch 14,3,3 (80%-20%)");
  EXPECT_EQ(TTiBollingerPositionAnalysis(&View(), {20, 2, 0, 0}, pane_.get()).Title(),
            "BollP 20,2.00");
  // The two calls differ in the last flag alone: the length 13 appears in the title when it is
  // true.
  EXPECT_EQ(TTIForceIndexAnalysis(&View(), {13, 1, false}, pane_.get()).Title(), "EFI");
  EXPECT_EQ(TTIForceIndexAnalysis(&View(), {13, 1, true}, pane_.get()).Title(), "EFI 13");
  TQvStochParams q;
  // With set A off the title lists set B's numbers. Just lengthB is given, so the three 1s after
  // the 9 are defaults. Once set B is off as well, the bands are all that remains.
  q.drawKA = q.drawDA = false;
  q.lengthB = 9;
  q.upperBand = 80;
  q.lowerBand = 20;
  EXPECT_EQ(TQvStochastic(&View(), q, pane_.get()).Title(), "QvStoch 9,1,1,1 (80%-20%)");
  q.drawKB = q.drawDB = false;
  EXPECT_EQ(TQvStochastic(&View(), q, pane_.get()).Title(), "QvStoch (80%-20%)");
}

// The CCI pane keeps its scale symmetric and at least 101 each way.
class TCCIProbe : public TTiCCIAnalysis {
public:
  // Overwrites the computed CCI from its first valid bar on, with low on odd bars and high on even
  // ones, so that a range test knows both extremes exactly. main_ here is the series of the
  // analysis, not the fixture's main window of the same name.
  TCCIProbe(TChartView* view, TQvTimeStudyBox* pane, float low, float high)
    : TTiCCIAnalysis(view, Only(), pane)
  {
    for (int32_t i = main_->FirstValid(); i <= main_->Count(); ++i)
      main_->SetItem(i, i % 2 ? low : high);
  }
  // Static because it supplies an argument of the base constructor, before the object exists. The
  // average and the other two CCIs are off so that their values cannot widen the range.
  static TCCIParams Only()
  {
    TCCIParams p;
    p.length1 = 5;
    p.drawEMA = p.drawCCI2 = p.drawCCI3 = false;
    return p;
  }
};

TEST_F(IndicatorTest, ValueRanges)
{
  OpenBars(WaveBars(80));
  struct Case { float low, high, wantLow, wantHigh; };
  for (const Case& c : {Case{-50, 50, -101, 101}, Case{-250, 120, -251, 251},
                        Case{-20, 180, -181, 181}}) {
    // The larger distance from zero plus 1 is used both ways, but not less than 101. So -50 and 50
    // give 51, raised to 101; -250 and 120 give 251; -20 and 180 give 181.
    TCCIProbe cci(&View(), pane_.get(), c.low, c.high);
    float high = 0, low = 0;
    cci.GetIndicatorValueRange(1, 80, high, low);
    EXPECT_FLOAT_EQ(high, c.wantHigh);
    EXPECT_FLOAT_EQ(low, c.wantLow);
  }
  float high = 0, low = 0;
  TTiVTFAnalysis(&View(), {10, 1, 1}, pane_.get()).GetIndicatorValueRange(1, 80, high, low);
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, -1);
  // ADX widened to the reference when it lies outside.
  TTIADXAnalysis adx(&View(), {5, 90}, pane_.get());
  ASSERT_TRUE(adx.IsValid());
  adx.GetIndicatorValueRange(1, 80, high, low);
  // The top is 90 + 1 = 91, so the reference sets it here and not the computed ADX.
  EXPECT_EQ(high, 91);
  // Not valid: 0 to 0.
  TTIATRAnalysis atr(&View(), {200}, pane_.get());
  EXPECT_FALSE(atr.IsValid());
  // Length 200 cannot be computed on 80 bars. high and low still hold the ADX results at this
  // point, so the zeros prove that the call writes both.
  atr.GetIndicatorValueRange(1, 80, high, low);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(low, 0);
  // RSI: widened by 1, then to the bands.
  TTiRSIAnalysis rsi(&View(), {14, 5, 99, 1, true, false}, pane_.get());
  rsi.GetIndicatorValueRange(1, 80, high, low);
  EXPECT_EQ(high, 100);
  EXPECT_EQ(low, 0);
}

TEST_F(IndicatorTest, NotBuiltLogsAndLeavesNothingToDraw)
{
  OpenBars(WaveBars(30));
  // The capture has to be open before the RSI is built, since a length of 40 does not fit on 30
  // bars and the failed construction is what gets logged.
  TLogCapture log;
  TTiRSIAnalysis rsi(&View(), {40, 5, 70, 30, true, true}, pane_.get());
  EXPECT_FALSE(rsi.IsValid());
  bool logged = false;
  for (const auto& line : log.Lines())
    logged |= line.text ==
              "Did not construct data array. Possible cause: Moving average length too long.";
  EXPECT_TRUE(logged);

  // Both lines off: nothing computed, nothing drawn.
  TTiRSIAnalysis off(&View(), {14, 5, 70, 30, false, false}, pane_.get());
  EXPECT_EQ(off.MainSeries(), nullptr);
  // The pane painted without an analysis is the reference picture. The RSI with both lines off
  // must match it pixel for pixel, so not even a title may appear.
  const QImage before = RenderPane();
  pane_->SetAnalysis(std::make_unique<TTiRSIAnalysis>(&View(), TRSIParams{14, 5, 70, 30, false, false},
                                                      pane_.get()));
  EXPECT_EQ(RenderPane(), before);
}

// Series start where their computation lets them.
TEST_F(IndicatorTest, ValueLinesStartAtEachSeriesFirstValidBar)
{
  OpenBars(WaveBars(80));
  TTiMAOSCAnalysis maosc(&View(), {true, 3, 10, 4, 0, 0, false}, pane_.get());
  ASSERT_TRUE(maosc.IsValid());
  EXPECT_EQ(maosc.MainSeries()->FirstValid(), 13);
  // The second series begins 17 - 13 = 4 bars after the first, the same as the 4 passed as fourth
  // value.
  EXPECT_EQ(maosc.SecondSeries()->FirstValid(), 17);
  TTiMAOSCAnalysis lines(&View(), {true, 3, 10, 4, 0, 0, true}, pane_.get());
  EXPECT_LT(lines.MainSeries()->FirstValid(), lines.SecondSeries()->FirstValid());

  // Open interest: one item short, so the last bar has none.
  TTiOpIntAnalysis oi(&View(), {true, 3}, pane_.get());
  ASSERT_TRUE(oi.IsValid());
  EXPECT_EQ(oi.MainSeries()->Count(), 79);
  // Bars are numbered from 1 while WaveBars counts from 0, so bar 79 was made with i = 78 and
  // holds 200 + 234 = 434.
  EXPECT_FLOAT_EQ(oi.MainSeries()->Item(79), 200 + 3 * 78);
}

// With "Shortcut Computations" on, the last bar has no values and lines end a
// bar earlier.
TEST_F(IndicatorTest, ShortcutLeavesTheLastBarOut)
{
  OpenBars(WaveBars(60));
  TTiRSIAnalysis rsi(&View(), {5, 3, 70, 30, true, true}, pane_.get());
  QImage image(100, 100, QImage::Format_ARGB32);
  QPainter painter(&image);
  // Drawing moves y down past what was written, so a y that stays at 7 means that no value was
  // drawn.
  int y = 7;
  rsi.DrawDataWindowValues(60, painter, y);
  EXPECT_GT(y, 7);
  int32_t first = 0, last = 0;
  ASSERT_TRUE(rsi.VisibleSpan(*rsi.MainSeries(), first, last));
  EXPECT_EQ(last, 60);

  // The RSI was built with the switch off and is not rebuilt, so the checks below show that the
  // queries themselves consult the switch.
  main_.shortcut = true;
  EXPECT_FALSE(rsi.IsBarInRange(60));
  y = 7;
  rsi.DrawDataWindowValues(60, painter, y);
  EXPECT_EQ(y, 7);
  ASSERT_TRUE(rsi.VisibleSpan(*rsi.MainSeries(), first, last));
  EXPECT_EQ(last, 59);
  EXPECT_TRUE(rsi.IsBarInRange(59));
}

// An RSI drawn into the pane lies where its values say.
TEST_F(IndicatorTest, LineIsDrawnWhereItsValuesSay)
{
  OpenBars(WaveBars(60));
  pane_->SetAnalysis(
      std::make_unique<TTiRSIAnalysis>(&View(), TRSIParams{5, 3, 95, 5, true, false}, pane_.get()));
  // The pane owns the analysis, so this is a borrowed pointer that must not be used after another
  // SetAnalysis.
  const auto* rsi = dynamic_cast<TTiRSIAnalysis*>(pane_->Analysis());
  const QImage image = RenderPane();
  const QColor fuchsia(255, 0, 255);
  for (int32_t bar : {20, 35, 50}) {
    SCOPED_TRACE(bar);
    const int x = pane_->XToPixel(View().BarX(bar));
    const int y = pane_->PriceToPixel(rsi->MainSeries()->Item(bar));
    EXPECT_TRUE(InkNear(image, x, y, fuchsia));
    // The pane is 120 pixels high, so 30 up from the lower half or 30 down from the upper half
    // stays inside the image. InkNear skips points outside it, and the check would then pass
    // without testing anything.
    EXPECT_FALSE(InkNear(image, x, y > 60 ? y - 30 : y + 30, fuchsia, 0));
  }
  // Scrolled before every computed bar: no line (below the value tags), but
  // the title.
  View().SetRange(1, 4);
  const QImage scrolled = RenderPane();
  int fuchsiaPixels = 0, dark = 0;
  for (int yy = 0; yy < scrolled.height(); ++yy)
    for (int xx = 0; xx < scrolled.width(); ++xx) {
      fuchsiaPixels += yy >= 30 && scrolled.pixelColor(xx, yy) == fuchsia;
      // Smoothed text has edges in several shades, so title ink is counted by darkness and not by
      // one exact colour.
      dark += yy < 14 && xx < 200 && scrolled.pixelColor(xx, yy).lightness() < 100;
    }
  EXPECT_EQ(fuchsiaPixels, 0);
  EXPECT_GT(dark, 10);
}

TEST_F(IndicatorTest, VtfBarsReachHalfTheScale)
{
  OpenBars(WaveBars(60));
  pane_->SetAnalysis(std::make_unique<TTiVTFAnalysis>(&View(), TVTFParams{5, 1, 1}, pane_.get()));
  const auto* vtf = dynamic_cast<TTiVTFAnalysis*>(pane_->Analysis());
  ASSERT_TRUE(vtf->IsValid());
  const QImage image = RenderPane();
  for (int32_t bar = 20; bar <= 60; bar += 10) {
    // A bar is expected to end halfway between zero and t. With t = 1 the probe at 0.45 must find
    // green and the one at 0.75 none; with t = -1 the same holds below zero in red. A t of 0
    // leaves no bar to probe.
    const float t = vtf->SecondSeries()->Item(bar);
    if (t == 0)
      continue;
    const int x = pane_->XToPixel(View().BarX(bar));
    const QColor want = t > 0 ? QColor(0, 128, 0) : QColor(255, 0, 0);
    EXPECT_TRUE(InkNear(image, x, pane_->PriceToPixel(0.45f * t), want, 1)) << bar;
    EXPECT_FALSE(InkNear(image, x, pane_->PriceToPixel(0.75f * t), want, 0)) << bar;
  }
}

TEST_F(IndicatorTest, BarsCompareWithTheBarBefore)
{
  OpenBars(WaveBars(60));
  // This analysis stays with the test to be read, while the pane gets a second one built from the
  // same parameters and bars.
  TTiMAOSCAnalysis maosc(&View(), {false, 3, 8, 3, 0, 0, false}, pane_.get());
  ASSERT_TRUE(maosc.IsValid());
  pane_->SetAnalysis(std::make_unique<TTiMAOSCAnalysis>(&View(), maosc.Params(), pane_.get()));
  const QImage image = RenderPane();
  const TPriceArray& m = *maosc.MainSeries();
  const int32_t first = m.FirstValid();
  for (int32_t bar = first; bar <= 60; bar += 7) {
    // The first valid bar has no valid bar before it, so it is compared with 0. The probe at half
    // the value lands inside a bar drawn from zero, whichever way it points.
    const float before = bar == first ? 0.0f : m.Item(bar - 1);
    const QColor want = m.Item(bar) >= before ? QColor(0, 128, 0) : QColor(255, 0, 0);
    const int x = pane_->XToPixel(View().BarX(bar));
    EXPECT_TRUE(InkNear(image, x, pane_->PriceToPixel(m.Item(bar) / 2), want, 1)) << bar;
  }
}

// ---- the report histogram

TEST_F(IndicatorTest, HistogramFromTheTablesAndFromAGrid)
{
  OpenBars(WaveBars(40));
  {
    TLogCapture log;
    pugi::xml_document doc;
    auto none = CreatePaneAnalysis(&View(), Element(doc, "<histogram/>"), pane_.get());
    auto* h = dynamic_cast<THistogramAnalysis*>(none.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->HistogramNumber(), -1);
    EXPECT_EQ(h->Title(), "VTP : ");
    EXPECT_EQ(h->GetPropertiesCaption(), "");
    // Both start at 5 so that the zeros below show that the call wrote them.
    float high = 5, low = 5;
    h->GetIndicatorValueRange(1, 40, high, low);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(low, 0);
    bool logged = false;
    for (const auto& line : log.Lines())
      logged |= line.text == "No histogram data for -1";
    EXPECT_TRUE(logged);
  }
  {
    // The block ends the data sets and the session before the histogram is built from number 7, so
    // its name and scores have to come from the store.
    TDbSession s(GetDbDir());
    OpenStoreTable(s, kHistogramsTable);
    OpenStoreTable(s, kHistogramScoresTable);
    TDataSet h(s, kHistogramsTable);
    h.Open();
    h.Append();
    h.SetFieldValue("HistogramNumber", 7);
    h.SetFieldValue("Name", "Spring");
    h.SetFieldValue("ReportType", 1);
    h.Post();
    TDataSet sc(s, kHistogramScoresTable);
    sc.Open();
    for (int k = 0; k < 3; ++k) {
      sc.Append();
      // The record with k = 1 goes to histogram 8, which leaves histogram 7 the scores 4 and 6:
      // two entries with a maximum of 6. A load that ignored the number would find three.
      sc.SetFieldValue("HistogramNumber", k == 1 ? 8 : 7);
      sc.SetFieldValue("Date", 45010.0 + k);
      sc.SetFieldValue("Score", 4 + k);
      sc.Post();
    }
  }
  THistogramAnalysis saved(&View(), 7, pane_.get());
  EXPECT_EQ(saved.Title(), "FTB : Spring");
  ASSERT_EQ(saved.Scores().Entries().size(), 2u);
  EXPECT_EQ(saved.Scores().MaxValue(), 6);
  EXPECT_TRUE(saved.IsHistogram(7));

  QStandardItemModel grid(2, 3);
  // Column 1 holds the date and column 2 the score. The date may be a QDateTime or a plain day
  // number: 20 March 2023 is day 45005, counted from 30 December 1899.
  grid.setData(grid.index(0, 1), QDateTime(QDate(2023, 3, 20), QTime(0, 0)));
  grid.setData(grid.index(0, 2), 9);
  grid.setData(grid.index(1, 1), 45020.0);
  grid.setData(grid.index(1, 2), 3);
  auto fromGrid = THistogramAnalysis::CreateFromDataGrid(&View(), -1, 2, grid, pane_.get());
  EXPECT_EQ(fromGrid->Title(), "CTP");
  ASSERT_EQ(fromGrid->Scores().Entries().size(), 2u);
  EXPECT_FLOAT_EQ(fromGrid->Scores().Entries()[0].date, 45005.0f);
  EXPECT_EQ(fromGrid->Scores().Entries()[0].score, 9);
  fromGrid->SetHistogramName("Mine");
  EXPECT_EQ(fromGrid->Title(), "CTP : Mine");
  QStandardItemModel empty(0, 3);
  // An update replaces the entries instead of adding to them, so an empty grid clears them, and it
  // takes over the new number as well.
  fromGrid->UpdateFromDataGrid(empty, 12);
  EXPECT_TRUE(fromGrid->Scores().Entries().empty());
  EXPECT_TRUE(fromGrid->IsHistogram(12));
}

TEST_F(IndicatorTest, HistogramBarsStandAtTheirDates)
{
  OpenBars(WaveBars(40));
  QStandardItemModel grid(1, 3);
  grid.setData(grid.index(0, 1), 45020.0);  // bar 21
  grid.setData(grid.index(0, 2), 10);
  pane_->SetAnalysis(THistogramAnalysis::CreateFromDataGrid(&View(), -1, 0, grid, pane_.get()));
  const QColor fuchsia(255, 0, 255);
  // Taken before the axis is switched, so the last check looks at the same pixel column. With a
  // score of 10, the value 5 lies in the middle of the bar.
  const int x = pane_->XToPixel(View().DateToX(45020.0));
  EXPECT_TRUE(InkNear(RenderPane(), x, pane_->PriceToPixel(5), fuchsia, 1));
  // A daily chart on a bar axis shows the title only.
  box_->State().SetDayAxis(13);
  chart_->Bars()->SetIntervalAndFormat('D', chart_->PriceFormat());
  EXPECT_FALSE(InkNear(RenderPane(), x, pane_->PriceToPixel(5), fuchsia, 1));
}

}  // namespace

namespace {

// Only set B drawn: the levels lie over set B's span.
TEST_F(IndicatorTest, QvStochasticSetBAloneDrawsItsLevels)
{
  OpenBars(WaveBars(60));
  TQvStochParams q;
  q.drawKA = q.drawDA = false;
  q.lengthB = 5;
  q.upperBand = 80;
  q.lowerBand = 20;
  pane_->SetAnalysis(std::make_unique<TQvStochastic>(&View(), q, pane_.get()));
  const auto* s = dynamic_cast<TQvStochastic*>(pane_->Analysis());
  ASSERT_TRUE(s->IsValid());
  // With set A off there is no main series to give the levels their horizontal extent. Bar 40 is
  // probed because it lies well inside set B's span at a length of 5.
  EXPECT_EQ(s->MainSeries(), nullptr);
  const QImage image = RenderPane();
  const int x = pane_->XToPixel(View().BarX(40));
  EXPECT_TRUE(InkNear(image, x, pane_->PriceToPixel(80), QColor(192, 192, 192), 1));
  EXPECT_TRUE(InkNear(image, x, pane_->PriceToPixel(20), QColor(192, 192, 192), 1));
}

}  // namespace
