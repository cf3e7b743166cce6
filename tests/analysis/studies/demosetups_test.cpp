/*
 * Runs the whole program on a generated demo installation and checks that two setups leave visible
 * markers in the rendered daily chart. The main form opens its charts, the daily window is
 * maximized, and each setup is run through RunSetupsItem before the box is rendered to an image.
 * Single pixels beside the marked bars are then compared with the marker colour. The test skips
 * itself if the price generator or the mkdemo tool is not available.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include "analysis/studies/studyaux.h"
#include "analysis/studies/studycatalogue.h"
#include "chart/box/chartbox.h"
#include "chart/box/paintcontext.h"
#include "chart/view/chartview.h"
#include "window/undomanager.h"
#include "window/chartchildwindow.h"
#include "core/data/chart.h"
#include "core/log/messagebox.h"
#include "core/text/colors.h"
#include "shell/main/mainform.h"
#include "shell/screen/chartwindowlink.h"
#include "shell/screen/screenmanager.h"
#include "support/testsupport.h"

namespace {

QRgb Rgb(TColor c) { return ColorToQColor(c).rgb(); }

// The Setups handler on the daily chart window of the demo installation: DHL
// and Hammer mark their bars in the rendered chart.
TEST(DemoSetupsTest, DHLAndHammerMarkTheDemoChart)
{
#ifndef TESS_PRICEGEN
  GTEST_SKIP() << "no price generator";
#else
  const QString mkdemo = QCoreApplication::applicationDirPath() + "/../tools/demo/mkdemo";
  if (!QFileInfo::exists(mkdemo))
    GTEST_SKIP() << "mkdemo is not built";
  TTempRoot root;
  ASSERT_EQ(QProcess::execute(mkdemo, {"--root", root.Path(), "--pricegen", TESS_PRICEGEN}), 0);
  SetUndoDir(root.FilePath("undo/"));
  TLogCapture log;
  // Answers any message box with No, since a box waiting for a click would stall the run. The
  // earlier responder is put back at the end.
  auto previous = SetMessageBoxResponder([](const TMessageRequest&) { return mrNo; });
  {
    TTessalineMainForm main;
    main.show();
    // Deferred deletions are sent explicitly, because processEvents does not deliver them by
    // itself outside a running event loop.
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(main.ScreenManager()->ChartWindows().empty());
    // The first start tiles the three charts; the daily one takes the frame,
    // so that its hits have room to show.
    TChartChildWindow* daily = main.ScreenManager()->ChartWindows().front();
    daily->showMaximized();
    QApplication::processEvents();
    TQvChartBox* box = ChartBoxOf(daily);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->IntervalLetter(), 'D');
    const TChart& chart = *box->Chart();

    // Sets the range to the whole chart each time, so that the view's bar and price positions
    // match the image just drawn. markerAt relies on this and has to be called after a render.
    const auto render = [&] {
      box->View()->SetRange(1, chart.BarCount());
      QImage image(box->size(), QImage::Format_RGB32);
      QPainter painter(&image);
      TPaintContext canvas(painter, image.logicalDpiX());
      box->RenderTo(canvas);
      return image;
    };
    // Samples 4 pixels beyond the bar's end, above the high or below the low, so that the bar
    // itself is not what gets read.
    const auto markerAt = [&](const QImage& image, int32_t bar, bool atHigh) {
      const int row = box->View()->PriceToPixel(atHigh ? chart.High(bar) : chart.Low(bar));
      return image.pixel(box->View()->BarToPixel(bar), atHigh ? row - 4 : row + 4);
    };

    ASSERT_TRUE(RunSetupsItem(*box, 21, QStringLiteral("Data File High and Low"), &main));
    // The two calls return the bar numbers through their last argument; those are the bars where
    // the two hits are expected.
    int32_t low = 0, high = 0;
    MinLow(chart, 1, chart.BarCount(), low);
    MaxHigh(chart, 1, chart.BarCount(), high);
    ASSERT_NE(box->Hits(), nullptr);
    EXPECT_EQ(box->Hits()->Count(), 2);
    QImage image = render();
    EXPECT_EQ(markerAt(image, low, false), Rgb(clFuchsia));
    EXPECT_EQ(markerAt(image, high, true), Rgb(clFuchsia));

    ASSERT_TRUE(RunSetupsItem(*box, 22, QStringLiteral("Hammer"), &main));
    EXPECT_EQ(box->StudyName(), QStringLiteral("Hammer"));
    ASSERT_NE(box->Hits(), nullptr);
    ASSERT_GT(box->Hits()->Count(), 0);
    image = render();
    // Counts the hits whose marker shows. At least half must: 4 of 7 pass, 3 of 7 do not.
    int marked = 0;
    for (int i = 0; i < box->Hits()->Count(); ++i) {
      const int32_t bar = box->Hits()->Item(i).Bar;
      EXPECT_EQ(box->Hits()->Item(i).Kind, 0);
      marked += markerAt(image, bar, true) == Rgb(clFuchsia);
    }
    // Markers of neighbouring hits may cover each other's sample row only when
    // bars share pixel columns; most of them show.
    EXPECT_GE(marked * 2, box->Hits()->Count());
  }
  // The main form is already destroyed here, so deletions it left pending are carried out while
  // the replaced message responder is still in place.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  SetMessageBoxResponder(previous);
  SetUndoDir(QString());
#endif
}

}  // namespace
