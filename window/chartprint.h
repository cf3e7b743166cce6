#pragma once
// Printing and capture of a chart window: the chart's boxes painted again onto
// a print page, and the window's picture with its caption band and credit line,
// printed, saved as GIF or bitmap, uploaded or e-mailed.

#include <QImage>
#include <QRect>
#include <vector>

class QPainter;
class QString;
class TChartChildWindow;

// What the page layout depends on. Widths of the price axis and the label
// strip are screen pixels, 0 when the strip is hidden.
struct TPrintLayoutInput {
  QRect page;  // printer dots
  int dpiX = 0;
  int dpiY = 0;
  double screenToPrinter = 1;
  int priceAxisWidth = 0;
  int labelWidth = 0;
  bool prz = false;
  bool cpp = false;
  bool timeAxis = false;
  int panes = 0;  // printed panes
};

struct TPrintLayout {
  QRect chart;
  QRect label;  // empty when hidden, as every strip
  QRect prz;
  QRect cpp;
  QRect priceAxis;
  QRect timeAxis;
  std::vector<QRect> panes;  // top to bottom
  int stripsRight = 0;       // right edge of the chart and its strips
  int paneHeight = 0;
};

TPrintLayout PrintLayoutFor(const TPrintLayoutInput& in);

// The window's chart, strips, axes and printed panes, with header and footer,
// onto the painter's page rectangle. False when nothing could be printed.
bool PrintChart(TChartChildWindow& window, QPainter& painter, const QRect& page);

// The last-bar figures of the header, right-aligned to `right` on row `y`.
void DrawLastBarFigures(TChartChildWindow& window, QPainter& painter, int right, int y);

// The client area's picture with the caption band on top and the credit line
// under it, framed in black.
QImage BuildWindowBitmap(TChartChildWindow& window);
// Caption band height of the capture.
int CaptionBandHeight();

// Where a picture prints on a page: the largest whole enlargement that fits,
// centred across and a third of the free height from the top; a picture larger
// than the page is scaled down to fit.
QRect CapturePlacement(const QSize& picture, const QRect& page);

// The "Capture or Print" command and the e-mail of the chart picture.
void CaptureChart(TChartChildWindow& window);
void EmailChart(TChartChildWindow& window);

// File name of a capture: the default extension replaces another one, with a
// warning. Empty when the user cancelled.
QString CaptureFileName(TChartChildWindow& window, int kind);
