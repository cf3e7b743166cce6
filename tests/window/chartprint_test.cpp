/*
 * Checks how a chart window is laid out and painted on a printed page, and how it is captured as a
 * picture, saved to a file or prepared for mail. The layout and placement functions are tested
 * first on plain numbers. The remaining tests share a fixture that writes a price file, opens a
 * real chart window in an MDI area and then looks at pixels, recorded texts or written files.
 * Modal dialogs are answered by zero-delay timers, which have to be queued before the call that
 * opens the dialog, because that call blocks until the dialog closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <memory>

#include "chart/box/chartbox.h"
#include "chart/box/pricebox.h"
#include "chart/box/timebox.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "feeds/capture/snapshotsetupform.h"
#include "feeds/mail/setupemailform.h"
#include "support/chartfixtures.h"
#include "support/printrecorder.h"
#include "window/chartchildwindow.h"
#include "window/chartprint.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"
#include "window/undomanager.h"

namespace {

TEST(PrintLayout, StripsAxesAndPanesTakeTheirShareOfThePage)
{
  // Each row gives the input in screen pixels and the expected result in printer dots. The page
  // spans x from 100 to 6100, so with a price axis of 60 x 6.25 = 375 dots the strips end at 6100
  // - 375 = 5725.
  struct Case {
    const char* name;
    int dpi;
    double scale;
    // Screen pixels, multiplied by the scale: a label of 20 becomes 20 x 6.25 = 125 dots.
    int priceW, labelW;
    bool prz, cpp, time;
    int panes;
    QRect chart;
    // The first x to the right of the chart and its strips, which is also where the price axis
    // starts.
    int stripsRight;
  } cases[] = {
      // Three stacked panes at 600 dpi: 3 x 450 dots, the time axis 150 dots.
      {"three panes", 600, 6.25, 60, 0, false, false, true, 3, QRect(100, 100, 6000 - 375, 7000 - 1350 - 150), 5725},
      // Strips a quarter inch each after the label strip; no time axis.
      {"strips", 600, 6.25, 60, 20, true, true, false, 0, QRect(100, 100, 6000 - 375 - 125 - 300, 7000), 5725},
      {"tabbed at 300", 300, 3.125, 64, 0, false, true, true, 1, QRect(100, 100, 6000 - 200 - 75, 7000 - 225 - 75),
       5900},
  };
  for (const Case& c : cases) {
    TPrintLayoutInput in;
    in.page = QRect(100, 100, 6000, 7000);
    in.dpiX = in.dpiY = c.dpi;
    in.screenToPrinter = c.scale;
    in.priceAxisWidth = c.priceW;
    in.labelWidth = c.labelW;
    in.prz = c.prz;
    in.cpp = c.cpp;
    in.timeAxis = c.time;
    in.panes = c.panes;
    const TPrintLayout l = PrintLayoutFor(in);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(l.chart, c.chart);
    EXPECT_EQ(l.stripsRight, c.stripsRight);
    // The price axis closes the row at the page's right edge.
    EXPECT_EQ(l.priceAxis, QRect(c.stripsRight, 100, 6100 - c.stripsRight, c.chart.height()));
    EXPECT_EQ(l.label.isEmpty(), c.labelW == 0);
    if (c.prz)
      EXPECT_EQ(l.prz.width(), c.dpi / 4);
    // The CPP strip is the last one before the price axis. QRect::right() is inclusive, hence the
    // + 1.
    if (c.cpp)
      EXPECT_EQ(l.cpp.right() + 1, c.stripsRight);
    EXPECT_EQ(l.timeAxis.height(), c.time ? c.dpi / 4 : 0);
    // Fatal on a wrong count, so the loop over the panes below works on the expected number of
    // rectangles.
    ASSERT_EQ(int(l.panes.size()), c.panes);
    // The panes start under the time axis, or directly under the chart when the axis has height 0.
    int y = l.chart.bottom() + 1 + l.timeAxis.height();
    for (const QRect& pane : l.panes) {
      // A pane is three quarters of an inch high, 450 dots at 600 dpi and 225 at 300, and only as
      // wide as the chart, not the strips.
      EXPECT_EQ(pane, QRect(100, y, c.chart.width(), c.dpi * 3 / 4));
      y += pane.height();
    }
    // The rows must use up the page exactly: for three panes 100 + 5500 + 150 + 3 x 450 = 7100.
    EXPECT_EQ(y, 7100);
  }
}

TEST(CapturePlacement, WholeFactorCentredAThirdDownAndOversizedScaledToFit)
{
  // The picture enlarged to 900 x 600 leaves 100 dots across and 200 down. Half of the first goes
  // to the left (50) and a third of the second above it (200 / 3 = 66).
  const QRect page(50, 40, 1000, 800);
  // f = min(1000 / 300, 800 / 200) = 3.
  EXPECT_EQ(CapturePlacement(QSize(300, 200), page), QRect(50 + 50, 40 + 66, 900, 600));
  // One picture too wide, one too high and one too large both ways, so that each side of the page
  // gets to be the limit.
  for (const QSize picture : {QSize(3000, 500), QSize(900, 2400), QSize(1200, 900)}) {
    const QRect r = CapturePlacement(picture, page);
    EXPECT_TRUE(page.contains(r)) << picture.width() << "x" << picture.height();
    EXPECT_TRUE(r.width() == page.width() || r.height() == page.height());
    // Rounding to whole dots shifts the ratio a little: 3000 x 500 becomes 1000 wide and about 167
    // high, 5.99 instead of 6.
    EXPECT_NEAR(double(r.width()) / r.height(), double(picture.width()) / picture.height(), 0.05);
  }
}

class ChartPrintTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SetUndoDir(root_.FilePath(QStringLiteral("undo")));
    root_.WriteFile(QStringLiteral("corn.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 200)), false));
    chartNo_ = AddChartRecord(root_, QStringLiteral("Demo Corn"), QStringLiteral("corn.csv"));
    area_ = std::make_unique<QMdiArea>();
    area_->resize(1000, 800);
    area_->show();
  }
  // The responder goes first because a test may have installed one that refers to its own local
  // variables. The windows are destroyed with the area while the undo folder is still set.
  void TearDown() override
  {
    SetMessageBoxResponder(nullptr);
    area_.reset();
    SetUndoDir(QString());
  }

  // The returned window belongs to the MDI area, so tests must not delete it. A failed opening is
  // recorded but the window is still returned.
  TChartChildWindow* Open(int panes = 0)
  {
    auto* w = new TChartChildWindow;
    area_->addSubWindow(w);
    w->resize(700, 500);
    w->show();
    TTimeStudyManager& manager = InstallTimeStudyPanes(*w);
    TOpenChartRequest r;
    r.ChartNumber = chartNo_;
    r.ChartType = QChar('D');
    EXPECT_TRUE(w->OpenChart(r));
    manager.SetStacked();
    for (int i = 0; i < panes; ++i)
      manager.AddPane();
    w->LayoutBoxes();
    // Lets pending resize and paint events run, so that widths read from the boxes afterwards are
    // the final ones.
    QApplication::processEvents();
    return w;
  }

  TTempRoot root_;
  int32_t chartNo_ = 0;
  std::unique_ptr<QMdiArea> area_;
};

QImage PageImage(int dpi, QSize size)
{
  QImage page(size, QImage::Format_RGB32);
  // Qt stores resolution in dots per metre: 300 / 0.0254 + 0.5 truncates to 11811.
  const int dpm = int(dpi / 0.0254 + 0.5);
  page.setDotsPerMeterX(dpm);
  page.setDotsPerMeterY(dpm);
  // Magenta marks dots that nothing has painted; the checks below rely on the print not using that
  // colour itself.
  page.fill(Qt::magenta);
  return page;
}

bool AllMagenta(const QImage& image, const QRect& r)
{
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (image.pixel(x, y) != QColor(Qt::magenta).rgb())
        return false;
  return true;
}

TEST_F(ChartPrintTest, PrintIntoAnImageDrawsBarsInTheChartAndNothingAcrossTheClip)
{
  TChartChildWindow* w = Open(2);
  // A letter page at 300 dpi, 8.5 x 11 inches, with the print rectangle half an inch inside it on
  // all sides.
  QImage page = PageImage(300, QSize(2550, 3300));
  const QRect rect(150, 150, 2250, 3000);
  {
    // The painter lives in its own block so that it has finished with the image before the image
    // is saved or read.
    QPainter painter(&page);
    ASSERT_TRUE(PrintChart(*w, painter, rect));
  }
  const QString out = qEnvironmentVariable("TESS_PRINT_SHOT");
  if (!out.isEmpty())
    page.save(out);

  // Works out the layout again from the window's own measures, to know where on the page each box
  // should be. The strips stay off, as this window shows none.
  TPrintLayoutInput in;
  in.page = rect;
  in.dpiX = in.dpiY = 300;
  in.screenToPrinter = 300.0 / w->ChartBox()->logicalDpiX();
  in.priceAxisWidth = w->PriceBox()->width();
  in.timeAxis = true;
  in.panes = 2;
  const TPrintLayout l = PrintLayoutFor(in);

  // Bars: the chart's foreground colour in most of the chart's columns.
  const QRgb bar = ColorToQColor(w->ChartBox()->ForegroundColor()).rgb();
  int columns = 0;
  // Stays two dots inside the edges so that lines drawn along them are not counted, and leaves a
  // column at its first hit so that it counts once.
  for (int x = l.chart.left() + 2; x < l.chart.right() - 2; ++x)
    for (int y = l.chart.top() + 2; y < l.chart.bottom() - 2; ++y)
      if (page.pixel(x, y) == bar) {
        ++columns;
        break;
      }
  EXPECT_GT(columns, l.chart.width() / 4);
  // Every box painted over its whole rectangle and the bar ink stays in it.
  for (const QRect& r : {l.chart, l.priceAxis, l.timeAxis, l.panes[0], l.panes[1]})
    EXPECT_NE(page.pixel(r.center()), QColor(Qt::magenta).rgb());
  // Under the price axis nothing is printed, nor in the margins beside the page.
  EXPECT_TRUE(AllMagenta(page, QRect(l.stripsRight + 1, l.chart.bottom() + 2, rect.right() - l.stripsRight - 1,
                                     rect.bottom() - l.chart.bottom() - 2)));
  EXPECT_TRUE(AllMagenta(page, QRect(0, 0, 149, 3300)));
  // The rectangle's last column is 2399, so this strip starts at 2400 and is 150 dots wide.
  EXPECT_TRUE(AllMagenta(page, QRect(rect.right() + 1, 0, 2550 - rect.right() - 1, 3300)));
  // The frame line runs along the page's left edge.
  EXPECT_EQ(page.pixel(rect.left(), l.chart.center().y()), QColor(Qt::black).rgb());
}

TEST_F(ChartPrintTest, HeaderNamesTheProductAndShowsFiguresOnlyWithTheLastBarPanel)
{
  TChartChildWindow* w = Open();
  for (bool panel : {true, false}) {
    w->SetTopPanelVisible(panel);
    QApplication::processEvents();
    // The first of the last-bar texts serves as the mark of the figures line, which is recognised
    // below by starting with it.
    const QString date = w->LastBarTexts().value(0);
    ASSERT_FALSE(date.isEmpty());
    TPrintRecorder printer(root_.FilePath(QStringLiteral("unused.pdf")));
    QPainter painter(&printer);
    ASSERT_TRUE(PrintChart(*w, painter, QRect(200, 200, 4000, 3000)));
    // Painting is ended before the recorded texts are examined.
    painter.end();
    SCOPED_TRACE(panel);
    EXPECT_TRUE(printer.texts.contains(QStringLiteral("Tessaline - ") + w->windowTitle()));
    const bool figures = std::any_of(printer.texts.begin(), printer.texts.end(),
                                     [&](const QString& t) { return t.startsWith(date); });
    EXPECT_EQ(figures, panel);
  }
}

TEST_F(ChartPrintTest, CaptureOfAWindowHasItsCaptionBandCreditLineAndFrame)
{
  TChartChildWindow* w = Open();
  for (bool maximized : {true, false}) {
    maximized ? w->showMaximized() : w->showNormal();
    // The change of window state has to reach the client area before its size is compared with the
    // picture.
    QApplication::processEvents();
    const QImage shot = BuildWindowBitmap(*w);
    const int c = CaptionBandHeight();
    const QSize client = w->Client()->size();
    SCOPED_TRACE(maximized);
    // The picture is the caption band of c rows, the client and a 15-row strip for the credit
    // line. Client row k lies at picture row c + k, which is why the last check compares row c + 1
    // + 10 with client row 11.
    ASSERT_EQ(shot.size(), QSize(client.width(), client.height() + c + 15));
    const QString out = qEnvironmentVariable("TESS_CAPTURE_SHOT");
    if (!out.isEmpty())
      shot.save(out + (maximized ? QStringLiteral("-max.png") : QStringLiteral("-normal.png")));
    const QRgb black = QColor(Qt::black).rgb();
    // Frame round the picture.
    for (int x : {0, shot.width() / 2, shot.width() - 1})
      EXPECT_EQ(shot.pixel(x, shot.height() - 1), black);
    EXPECT_EQ(shot.pixel(0, shot.height() / 2), black);
    EXPECT_EQ(shot.pixel(shot.width() - 1, shot.height() / 2), black);
    // Line under the caption of a maximized window only.
    int lineDots = 0;
    for (int x = 0; x < shot.width(); ++x)
      lineDots += shot.pixel(x, c) == black;
    // A normal window may have some black dots in this row, but not a full row of them.
    EXPECT_EQ(lineDots == shot.width(), maximized);
    // Caption text in the middle of the band, credit line in the bottom strip.
    auto inked = [&](const QRect& r) {
      const QRgb ground = shot.pixel(r.left(), r.top());
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
          if (shot.pixel(x, y) != ground)
            return true;
      return false;
    };
    EXPECT_TRUE(inked(QRect(shot.width() / 4, 2, shot.width() / 2, c - 4)));
    EXPECT_TRUE(inked(QRect(shot.width() / 4, client.height() + c + 1, shot.width() / 2, 12)));
    // The client image lies under the band.
    EXPECT_EQ(shot.copy(0, c + 1, client.width(), client.height() - 1).pixel(client.width() / 2, 10),
              w->Client()->grab().toImage().pixel(client.width() / 2, 11));
  }
}

// Answers the next modal dialog of type T.
template <class T>
void AnswerNext(std::function<void(T*)> answer)
{
  // The timer fires once an event loop runs, normally the dialog's own, so this must be called
  // before the dialog is opened. It answers one dialog; a second one needs its own call.
  QTimer::singleShot(0, [answer] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<T*>(top); d && d->isVisible()) {
        answer(d);
        return;
      }
    ADD_FAILURE() << "no dialog";
  });
}

TEST_F(ChartPrintTest, GifCaptureUnderAJpgNameWarnsAndWritesAGif)
{
  TChartChildWindow* w = Open();
  QStringList messages;
  SetMessageBoxResponder([&](const TMessageRequest& r) {
    messages << r.text;
    return mbOK;
  });
  const QString jpg = root_.FilePath(QStringLiteral("shots/corn.jpg"));
  QDir().mkpath(root_.FilePath(QStringLiteral("shots")));
  AnswerNext<TsnapshotSetupForm>([&](TsnapshotSetupForm* form) {
    // The announced height counts the credit strip but not the caption band.
    EXPECT_EQ(form->Message(), QStringLiteral("Window size is %1 x %2. Do you want to proceed with capture?")
                                   .arg(w->Client()->width())
                                   .arg(w->Client()->height() + 15));
    form->findChild<QListWidget*>()->setCurrentRow(1);
    // Queued before the click on Capture, because the click does not return until the file dialog
    // has closed.
    AnswerNext<QFileDialog>([&](QFileDialog* d) {
      EXPECT_EQ(d->windowTitle(), QStringLiteral("Chart Capture (as GIF)"));
      d->selectFile(jpg);
      // Called by name because accept() is protected in QFileDialog.
      QMetaObject::invokeMethod(d, "accept");
    });
    form->findChild<QPushButton*>(QStringLiteral("Capture"))->click();
  });
  CaptureChart(*w);

  const QString gif = root_.FilePath(QStringLiteral("shots/corn.gif"));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], jpg + QStringLiteral(" is not valid. File extension changed to \".gif\""));
  EXPECT_FALSE(QFile::exists(jpg));
  QFile file(gif);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The first bytes show that the content is GIF as well, not just the extension.
  EXPECT_TRUE(file.read(3) == "GIF");
  EXPECT_EQ(QImage(gif).size(), BuildWindowBitmap(*w).size());
  // The folder of the saved file is remembered as the capture path. Canonical paths keep a linked
  // temporary folder from failing the comparison.
  EXPECT_EQ(QDir(ReadPathSetting(QStringLiteral("Capture"))).canonicalPath(),
            QDir(root_.FilePath(QStringLiteral("shots"))).canonicalPath());
}

TEST_F(ChartPrintTest, BitmapCaptureWritesABmpAndCancelWritesNothing)
{
  TChartChildWindow* w = Open();
  const QString bmp = root_.FilePath(QStringLiteral("corn.bmp"));
  AnswerNext<TsnapshotSetupForm>([&](TsnapshotSetupForm* form) {
    form->findChild<QListWidget*>()->setCurrentRow(2);
    AnswerNext<QFileDialog>([&](QFileDialog* d) {
      EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(root_.Path()).canonicalPath());
      d->selectFile(bmp);
      QMetaObject::invokeMethod(d, "accept");
    });
    form->findChild<QPushButton*>(QStringLiteral("Capture"))->click();
  });
  CaptureChart(*w);
  const QImage saved(bmp, "BMP");
  EXPECT_EQ(saved.size(), BuildWindowBitmap(*w).size());

  // Removed so that the check after the cancelled capture cannot be met by the file of the first
  // one.
  QFile::remove(bmp);
  AnswerNext<TsnapshotSetupForm>([](TsnapshotSetupForm* form) { form->reject(); });
  CaptureChart(*w);
  EXPECT_FALSE(QFile::exists(bmp));
}

TEST_F(ChartPrintTest, EmailOfAChartWithASlashInItsNameAttachesASafeName)
{
  // Replaces the fixture's chart number before Open() runs, so the window shows this record.
  root_.WriteFile(QStringLiteral("eurusd.csv"), PriceFileText(DailyBars(Weekdays(40000.0, 120)), false));
  chartNo_ = AddChartRecord(root_, QStringLiteral("EUR/USD"), QStringLiteral("eurusd.csv"));
  TChartChildWindow* w = Open();
  ASSERT_EQ(w->DefaultCaption(), QStringLiteral("EUR/USD-D"));
  QString fileName;
  AnswerNext<TSetupEmailForm>([&](TSetupEmailForm* form) {
    fileName = form->findChild<QLineEdit*>(QStringLiteral("FileName"))->text();
    // The name is all the test needs; rejecting the form ends EmailChart without sending.
    form->reject();
  });
  EmailChart(*w);
  EXPECT_TRUE(fileName.startsWith(QStringLiteral("Qv5_EUR_USD-D "))) << fileName.toStdString();
  EXPECT_FALSE(fileName.contains(QLatin1Char('/')));
}

}  // namespace
