/*
 * Brings a chart window to paper or into a picture by two separate routes. PrintChart computes a
 * page layout in printer dots and has the window's shown boxes paint themselves again into their
 * rectangles. CaptureChart and EmailChart instead grab the client area as pixels through
 * BuildWindowBitmap and hand that one picture to a file, a printer, an upload or an e-mail. The
 * first route depends on state kept in the boxes: a strip's print rectangle makes the chart box
 * paint that strip too, so those rectangles are emptied before the chart paints and again when
 * PrintChart ends.
 */
#include "window/chartprint.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "chart/box/chartbox.h"
#include "chart/box/hits.h"
#include "chart/box/paintcontext.h"
#include "chart/box/pricebox.h"
#include "chart/box/pricelabelbox.h"
#include "chart/box/pricestudybox.h"
#include "chart/box/timebox.h"
#include "chart/box/timestudybox.h"
#include "core/files/directories.h"
#include "core/files/filedialogs.h"
#include "core/files/gifwriter.h"
#include "core/log/log.h"
#include "core/log/messages.h"
#include "core/settings/qvinifile.h"
#include "feeds/capture/snapshotsetupform.h"
#include "timing/swings/swingsmanager.h"
#include "window/chartchildwindow.h"
#include "window/panes/panearea.h"
#include "window/panes/timestudymanager.h"

namespace {

const QString kProduct = QStringLiteral("Tessaline");

// Right and bottom are exclusive. Edges that cross give a size of 0 instead of a negative one, so
// a page too small for its strips ends in an empty chart rectangle, which PrintChart tests for.
QRect Edges(int left, int top, int right, int bottom)
{
  return QRect(QPoint(left, top), QSize(std::max(0, right - left), std::max(0, bottom - top)));
}

// Null both when the window has no pane area and when the area is of another type; PrintChart then
// prints without panes.
TTimeStudyManager* PanesOf(TChartChildWindow& window)
{
  auto* area = dynamic_cast<TTimeStudyPaneArea*>(window.PaneArea());
  return area ? &area->Manager() : nullptr;
}

// Tests isHidden() and not isVisible(), so a strip that is switched on still counts while the
// window around it is not on screen.
bool Shown(const QWidget* w) { return w && !w->isHidden(); }

// Paints a box into its printer rectangle, clipped to it.
void PrintBox(TQvGraphBox& box, QPainter& painter, int screenDpi, const QRect& rect)
{
  if (rect.isEmpty())
    return;
  // The far edges are passed as left + width and top + height; QRect::right() and bottom() would
  // be one dot short.
  box.SetPrintRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height());
  // The matching restore() drops the clip and whatever pen, font or transform the box leaves
  // behind, so the next box starts from the caller's painter state.
  painter.save();
  painter.setClipRect(rect);
  TPaintContext canvas(painter, screenDpi, rect);
  box.RenderTo(canvas);
  painter.restore();
}

QFont Tahoma(int points, bool bold = false)
{
  QFont f(QStringLiteral("Tahoma"), points);
  f.setBold(bold);
  return f;
}

}  // namespace

// The fixed parts are measured first and the chart gets what is left. On a 4800 x 6000 page at 600
// dpi, scale 6, with a 60 pixel price axis, a 20 pixel label strip, the time axis and two panes,
// the strips take 360 + 120 across, the time axis 150 and the panes 2 x 450 down, which leaves a
// chart of 4320 x 4950.
TPrintLayout PrintLayoutFor(const TPrintLayoutInput& in)
{
  TPrintLayout out;
  const int L = in.page.left(), T = in.page.top();
  const int R = in.page.left() + in.page.width(), B = in.page.top() + in.page.height();
  const int priceW = int(std::lround(in.priceAxisWidth * in.screenToPrinter));
  const int labelW = int(std::lround(in.labelWidth * in.screenToPrinter));
  // The prz and cpp strips are a quarter of an inch wide whatever they measure on screen, unlike
  // the price axis and labels, which are scaled.
  const int stripW = int(std::lround(in.dpiX * 0.25));
  const int timeH = in.timeAxis ? int(std::lround(in.dpiY * 0.25)) : 0;
  out.paneHeight = int(std::lround(in.dpiY * 0.75));
  const int panes = std::max(0, in.panes);

  const int chartRight = R - (priceW + labelW + (in.prz ? stripW : 0) + (in.cpp ? stripW : 0));
  const int chartBottom = B - panes * out.paneHeight - timeH;
  out.chart = Edges(L, T, chartRight, chartBottom);
  // x walks right across the shown strips in the order label, prz, cpp, price axis. A hidden strip
  // takes no room and keeps its empty default rectangle, by which PrintChart knows to skip it.
  int x = chartRight;
  if (labelW > 0) {
    out.label = Edges(x, T, x + labelW, chartBottom);
    x += labelW;
  }
  if (in.prz) {
    out.prz = Edges(x, T, x + stripW, chartBottom);
    x += stripW;
  }
  if (in.cpp) {
    out.cpp = Edges(x, T, x + stripW, chartBottom);
    x += stripW;
  }
  // Taken before the price axis is placed, so the frame drawn by PrintChart stops where the axis
  // begins.
  out.stripsRight = x;
  if (priceW > 0)
    out.priceAxis = Edges(x, T, x + priceW, chartBottom);
  if (timeH > 0)
    out.timeAxis = Edges(L, chartBottom, chartRight, chartBottom + timeH);
  // Panes stack under the time axis, or directly under the chart when timeH is 0, and share the
  // chart's left and right edges.
  int y = chartBottom + timeH;
  for (int i = 0; i < panes; ++i, y += out.paneHeight)
    out.panes.push_back(Edges(L, y, chartRight, y + out.paneHeight));
  return out;
}

// Returns false before drawing anything when there is no chart box, the painter is not active or
// no room is left for the chart. The header is drawn above the top of `page` and the footer below
// the last printed part, so the caller has to leave margins around it.
bool PrintChart(TChartChildWindow& window, QPainter& painter, const QRect& page)
{
  TQvChartBox* box = window.ChartBox();
  QPaintDevice* device = painter.device();
  if (!box || !device || !painter.isActive() || page.width() <= 0 || page.height() <= 0)
    return false;
  const int screenDpi = box->logicalDpiX();
  TTimeStudyManager* panes = PanesOf(window);

  TPrintLayoutInput in;
  in.page = page;
  in.dpiX = device->logicalDpiX();
  in.dpiY = device->logicalDpiY();
  in.screenToPrinter = TPaintContext(painter, screenDpi).Scale();
  in.priceAxisWidth = Shown(window.PriceBox()) ? window.PriceBox()->width() : 0;
  in.labelWidth = Shown(window.PriceLabelBox()) ? window.PriceLabelBox()->width() : 0;
  in.prz = Shown(window.PrzBox());
  in.cpp = Shown(window.CppBox());
  in.timeAxis = Shown(window.TimeBox());
  in.panes = panes ? panes->PrintCount() : 0;
  const TPrintLayout layout = PrintLayoutFor(in);
  if (layout.chart.isEmpty())
    return false;

  // The chart box paints a strip itself when the strip has a print rectangle;
  // here each strip paints in its turn, so they have none while the chart paints.
  struct TClearStrips {
    TChartChildWindow& w;
    void operator()() const
    {
      for (TQvGraphBox* strip : std::initializer_list<TQvGraphBox*>{w.PriceLabelBox(), w.PriceBox(), w.PrzBox(),
                                                                   w.CppBox(), w.TimeBox()})
        if (strip)
          strip->SetPrintRect(0, 0, 0, 0);
    }
    // Runs on a normal return and during unwinding after an exception, so rectangles that PrintBox
    // set on the strips do not outlive the print.
    ~TClearStrips() { (*this)(); }
  } clearStrips{window};
  clearStrips();
  PrintBox(*box, painter, screenDpi, layout.chart);
  if (!layout.label.isEmpty())
    PrintBox(*window.PriceLabelBox(), painter, screenDpi, layout.label);
  // The price strips print only their analysis.
  for (auto [strip, rect] : {std::pair{window.PrzBox(), layout.prz}, std::pair{window.CppBox(), layout.cpp}})
    if (!rect.isEmpty() && strip->AnalysisLayer())
      PrintBox(*strip, painter, screenDpi, rect);

  // QRect::bottom() is the last dot inside the rectangle; adding 1 gives the edge where the next
  // part starts.
  const int L = page.left(), T = page.top(), chartBottom = layout.chart.bottom() + 1;
  painter.setClipping(false);
  painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
  // The frame stays open on the right: it runs along the bottom, up the left side and back along
  // the top.
  painter.drawPolyline(QPolygon{QPoint(layout.stripsRight, chartBottom), QPoint(L, chartBottom), QPoint(L, T),
                                QPoint(layout.stripsRight, T)});

  if (!layout.priceAxis.isEmpty())
    PrintBox(*window.PriceBox(), painter, screenDpi, layout.priceAxis);
  if (!layout.timeAxis.isEmpty())
    PrintBox(*window.TimeBox(), painter, screenDpi, layout.timeAxis);
  int footerTop = layout.timeAxis.isEmpty() ? chartBottom : layout.timeAxis.bottom() + 1;
  if (panes && !layout.panes.empty()) {
    // The manager keeps a print position: BeginPrint sets it up, CurrentPrint reads it and
    // NextPrint moves it, so the calls must keep this order.
    panes->BeginPrint();
    for (const QRect& rect : layout.panes) {
      TQvTimeStudyBox* pane = panes->CurrentPrint();
      // Ends the loop when the manager offers fewer panes than the layout has rectangles;
      // footerTop then stays under the last pane that was painted.
      if (!pane)
        break;
      PrintBox(*pane, painter, screenDpi, rect);
      footerTop = rect.bottom() + 1;
      panes->NextPrint();
    }
  }

  // Header and footer lie outside the chart's rectangle, so no clip may be active for them.
  painter.setClipping(false);
  painter.setFont(Tahoma(8));
  painter.setPen(Qt::black);
  // Measured for the print device, because screen metrics would give row heights in the wrong
  // resolution.
  const QFontMetrics fm(painter.font(), device);
  const int headerTop = T - fm.height() - 5;
  // drawText at a point places the baseline there, hence the ascent added to the top of the row.
  painter.drawText(QPoint(L, headerTop + fm.ascent()), kProduct + QStringLiteral(" - ") + window.windowTitle());

  QString footer;
  const auto* swings = box->SwingsManager<TSwingsManager>();
  if (swings && swings->HasPrimary())
    footer = QStringLiteral("Swing file: ") + swings->PrimaryName();
  if (box->Hits() && box->Hits()->Count() > 0) {
    if (!footer.isEmpty())
      footer += QStringLiteral("  -  ");
    footer += QStringLiteral("Study: ") + box->StudyName();
  }
  if (!footer.isEmpty())
    painter.drawText(QPoint(L, footerTop + fm.ascent()), footer);

  if (window.TopPanelVisible())
    DrawLastBarFigures(window, painter, layout.chart.right() + 1, headerTop);
  return true;
}

// Draws nothing when a label is missing, their panel is hidden or all texts are blank. The labels
// are found by object name, so the names listed here must match those of the panel exactly,
// capitals included.
void DrawLastBarFigures(TChartChildWindow& window, QPainter& painter, int right, int y)
{
  static const char* const names[6] = {"lastDate", "lastOpen", "lastHIgh", "lastLow", "lastClose", "lastChange"};
  QLabel* labels[6];
  for (int i = 0; i < 6; ++i) {
    labels[i] = window.findChild<QLabel*>(QLatin1String(names[i]));
    if (!labels[i])
      return;
  }
  const QWidget* panel = labels[0]->parentWidget();
  if (!panel || panel->isHidden())
    return;
  QStringList texts;
  for (QLabel* l : labels)
    texts << l->text();
  const QString joined = texts.join(QStringLiteral("   "));
  if (joined.trimmed().isEmpty())
    return;
  QPaintDevice* device = painter.device();
  int x = right - QFontMetrics(labels[0]->font(), device).horizontalAdvance(joined);
  for (int i = 0; i < 6; ++i) {
    const QString text = i < 5 ? texts[i] + QStringLiteral("  ") : texts[i];
    painter.setFont(labels[i]->font());
    painter.setPen(labels[i]->palette().color(QPalette::WindowText));
    const QFontMetrics fm(labels[i]->font(), device);
    painter.drawText(QPoint(x, y + fm.ascent()), text);
    x += fm.horizontalAdvance(text);
  }
}

int CaptionBandHeight()
{
  const int h = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return h > 0 ? h : 20;
}

// From top to bottom the picture holds the caption band, the client shot and a 15 pixel credit
// row: a shot 400 high with a band of 24 gives 439 rows. A client that is absent or has no area
// gives a null image, which callers must test for.
QImage BuildWindowBitmap(TChartChildWindow& window)
{
  QWidget* client = window.Client();
  if (!client || client->width() <= 0 || client->height() <= 0)
    return QImage();
  const int c = CaptionBandHeight();
  const QImage shot = client->grab().toImage();
  const int W = shot.width(), H = shot.height();
  QImage bitmap(W, H + c + 15, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QPainter p(&bitmap);
  p.drawImage(0, c, shot);

  // The caption band is ours: a title bar look when the window has its own,
  // the bare caption over a line when it is maximized.
  const bool maximized = window.isMaximized();
  QFont captionFont = QApplication::font("QMdiSubWindowTitleBar");
  captionFont.setBold(true);
  if (!maximized)
    p.fillRect(0, 0, W, c, window.palette().color(QPalette::Highlight));
  p.setFont(captionFont);
  p.setPen(maximized ? QColor(Qt::black) : window.palette().color(QPalette::HighlightedText));
  p.drawText(QRect(0, 2, W, c - 2), Qt::AlignHCenter | Qt::AlignTop, window.windowTitle());
  if (maximized) {
    p.setPen(Qt::black);
    p.drawLine(0, c, W - 1, c);
  }

  p.setFont(Tahoma(8));
  p.setPen(Qt::black);
  p.drawText(QRect(0, H + c, W, 15), Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("Charted with ") + kProduct);
  p.setBrush(Qt::NoBrush);
  // An outlined rectangle covers one pixel more than the width and height passed, so the 1 is
  // taken off to keep the right and bottom lines inside the picture.
  p.drawRect(0, 0, W - 1, bitmap.height() - 1);
  return bitmap;
}

// Integer division yields the whole enlargement. A picture of 800 x 600 on a page of 4800 x 6600
// gives f = min(6, 11) = 6, a size of 4800 x 3600, x = 0 and y = 3000 / 3 = 1000.
QRect CapturePlacement(const QSize& picture, const QRect& page)
{
  if (picture.isEmpty() || page.isEmpty())
    return QRect();
  const int f = std::min(page.width() / picture.width(), page.height() / picture.height());
  QSize size = picture * f;
  // f is 0 as soon as one side of the picture exceeds the page: 1000 x 500 on 800 x 800 is scaled
  // to 800 x 400.
  if (f == 0)
    size = picture.scaled(page.size(), Qt::KeepAspectRatio);
  const int x = page.left() + (page.width() - size.width()) / 2;
  const int y = page.top() + (page.height() - size.height()) / 3;
  return QRect(QPoint(x, y), size);
}

// Kind 2 asks for a bitmap name, other kinds for a GIF name. The dialog opens in the folder of the
// last accepted capture, or in the root directory when none is stored.
QString CaptureFileName(TChartChildWindow& window, int kind)
{
  const bool gif = kind != 2;
  const QString ext = gif ? QStringLiteral("gif") : QStringLiteral("bmp");
  QString dir = ReadPathSetting(QStringLiteral("Capture"));
  if (dir.isEmpty())
    dir = GetRootDir();
  QFileDialog dialog(&window);
  SetUpFileDialog(dialog, true, dir, gif ? QStringLiteral("GIF Files|*.gif") : QStringLiteral("BMP Files|*.bmp"),
                  QString(), ext);
  dialog.setWindowTitle(gif ? QStringLiteral("Chart Capture (as GIF)") : QStringLiteral("Chart Capture (as Bitmap)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  QString name = dialog.selectedFiles().constFirst();
  if (name.isEmpty())
    return QString();
  const QFileInfo info(name);
  // Case is ignored, so chart.GIF passes. Only the last suffix is replaced: a.b.png becomes
  // a.b.gif.
  if (info.suffix().compare(ext, Qt::CaseInsensitive) != 0) {
    ShowMessageBox(QStringLiteral("%1 is not valid. File extension changed to ").arg(name) + QLatin1Char('"') +
                   QLatin1Char('.') + ext + QLatin1Char('"'));
    name = info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + ext);
  }
  WritePathSetting(QStringLiteral("Capture"), QFileInfo(name).absolutePath());
  return name;
}

// Kind 0 prints, 1 saves a GIF and 2 a bitmap. Cancelling the form or the file dialog returns
// before the picture is built.
void CaptureChart(TChartChildWindow& window)
{
  QWidget* client = window.Client();
  if (!client)
    return;
  TsnapshotSetupForm form(&window);
  form.SetMessage(QStringLiteral("Window size is %1 x %2. Do you want to proceed with capture?")
                      .arg(client->width())
                      .arg(client->height() + 15));
  if (form.exec() != QDialog::Accepted)
    return;
  const int kind = form.Kind();
  // Uploading takes the place of saving for kinds 1 and 2, and then no file name is asked for;
  // printing ignores the FTP choice.
  const bool upload = form.IsFTP() && kind != 0;
  QString fileName;
  if (kind != 0 && !upload) {
    fileName = CaptureFileName(window, kind);
    if (fileName.isEmpty())
      return;
  }
  const QImage bitmap = BuildWindowBitmap(window);
  if (bitmap.isNull())
    return;
  if (upload) {
    UploadChartPicture(bitmap, kind, window.DefaultCaption(), &window);
  } else if (kind == 1) {
    if (!SaveBitmapAsGif(bitmap, fileName))
      ShowMessageBox(QStringLiteral("An error occurred saving: ") + fileName);
  } else if (kind == 2) {
    if (!bitmap.save(fileName, "BMP"))
      ShowMessageBox(QStringLiteral("An error occurred saving: ") + fileName);
  } else {
    QPrinter printer;
    QPrintDialog dialog(&printer, &window);
    if (dialog.exec() != QDialog::Accepted)
      return;
    QPainter painter;
    if (painter.begin(&printer)) {
      const QRect page(0, 0, printer.width(), printer.height());
      painter.drawImage(CapturePlacement(bitmap.size(), page), bitmap);
      painter.end();
    } else {
      ShowMessageBox(QStringLiteral("Unable to print the chart."));
    }
    window.RepaintChart();
  }
}

void EmailChart(TChartChildWindow& window)
{
  const QImage bitmap = BuildWindowBitmap(window);
  if (bitmap.isNull()) {
    LogError(QStringLiteral("The chart picture could not be made; nothing was sent."));
    return;
  }
  EmailChartPicture(bitmap, window.DefaultCaption(), &window);
}
