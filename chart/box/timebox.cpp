/*
 * Draws the time axis and picks its labels by how many pixels a bar gets. AxisMarks divides the
 * strip's width by the visible bars, compares the result with sample texts measured in the canvas
 * font, and fills a list of marks by the rules of the chart's interval. PaintContent turns that
 * list into ticks and texts, using BarPixel for the columns. DrawDateTag paints a date tag
 * directly, while ShowDateMarker keeps one as an overlay.
 */
#include "chart/box/timebox.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <algorithm>
#include <exception>
#include <functional>

#include "chart/box/chartbox.h"
#include "chart/view/chartview.h"
#include "chart/box/paintcontext.h"
#include "chart/view/scalemath.h"
#include "core/data/chart.h"
#include "core/time/dateformat.h"
#include "core/log/log.h"
#include "core/settings/qvinifile.h"

namespace {

// The date of one bar as the label rules compare it.
struct TBarDay {
  int year = 0, month = 0, day = 0, hour = 0, weekday = 0;
  TDateTime date = 0;
  double dayNumber = 0;
};

TBarDay DecodeBar(TDateTime t)
{
  TBarDay b;
  b.date = t;
  DecodeDate(t, b.year, b.month, b.day);
  int n, s, ms;
  DecodeTime(t, b.hour, n, s, ms);
  b.weekday = DayOfTheWeek(t);
  // The date without its time, so two bars of the same day compare equal.
  b.dayNumber = DateOf(t);
  return b;
}

bool MonthChanged(const TBarDay& a, const TBarDay& b)
{
  // The year counts too: October of one year followed by October of the next is a change.
  return a.month != b.month || a.year != b.year;
}

}  // namespace

TQvTimeBox::TQvTimeBox(QWidget* owner) : TQvGraphBox(owner) {}

TQvTimeBox::~TQvTimeBox() = default;

TQvChartBox* TQvTimeBox::OwnerBox() const
{
  return dynamic_cast<TQvChartBox*>(ChartBox());
}

TChart* TQvTimeBox::Chart() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->Chart() : nullptr;
}

double TQvTimeBox::XOrigin() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->XOrigin() : 0.0;
}

double TQvTimeBox::XSpan() const
{
  const TQvChartBox* box = OwnerBox();
  return box ? box->XSpan() : 0.0;
}

int32_t TQvTimeBox::PriceToPixel(float y) const
{
  return PaintTop() + RoundToInt(y);
}

void TQvTimeBox::LoadFont()
{
  QFont f = font();
  int32_t color = FontColor();
  SetFontFromIni(f, color, QStringLiteral("time axis font"));
  setFont(f);
  SetFontColor(color);
}

int32_t TQvTimeBox::BarPixel(int32_t bar) const
{
  const TQvChartBox* box = OwnerBox();
  // The bar's position comes from the chart box's view and is then mapped by this strip, which
  // keeps ticks on the chart's bars.
  return box ? XToPixel(box->View()->BarX(bar)) : 0;
}

std::vector<TTimeMark> TQvTimeBox::AxisMarks(TPaintContext& canvas) const
{
  std::vector<TTimeMark> marks;
  const TQvChartBox* box = OwnerBox();
  const TChart* chart = Chart();
  if (!box || !chart || chart->BarCount() == 0)
    return marks;
  const TChartView* view = box->View();
  int32_t first = view->FirstVisibleBar();
  int32_t last = view->LastVisibleBar();
  // One more than the number of visible bars. Bars 101 to 200 give 101, so a strip 808 pixels wide
  // has 8 pixels per bar.
  const int32_t n = last - first + 2;
  if (n <= 0)
    return marks;
  // The rules compare a bar with the one before it, and bar 1 has none.
  if (first == 1)
    first = 2;
  // The weekly rule for daily charts also reads bar v + 1, which the view's last bar does not
  // have.
  if (last == view->TotalBarCount())
    --last;
  const double ppb = double(PaintWidth()) / n;

  // Widths are measured in the canvas font, so the same rules adapt to a printer or to another
  // font size.
  auto W = [&canvas](const char* s) { return double(canvas.TextWidth(QString::fromLatin1(s))); };
  auto at = [view](int32_t v) { return DecodeBar(view->BarDate(v)); };
  auto fmt = [](const char* pattern, const TBarDay& b) {
    return FormatDateTime(QString::fromLatin1(pattern), b.date);
  };
  auto initial = [&fmt](const TBarDay& b) { return fmt("ddd", b).left(1).toLower(); };
  auto letter = [&fmt](const TBarDay& b) { return fmt("mmm", b).left(1); };
  auto mark = [&marks](int32_t v, const QString& label, int32_t width = 1) {
    marks.push_back({v, label, width});
  };
  // Each bar v of first..last with the bar before it.
  auto each = [&](const std::function<void(int32_t, const TBarDay&, const TBarDay&)>& fn) {
    for (int32_t v = first; v <= last; ++v)
      fn(v, at(v - 1), at(v));
  };
  auto monthChanges = [&]() {
    each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
      // January is labelled with its year instead of its name, so a run reads Nov, Dec, 98, Feb.
      if (MonthChanged(p, b))
        mark(v, b.month == 1 ? fmt("yy", b) : fmt("mmm", b));
    });
  };
  auto yearChanges = [&](int32_t width) {
    each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
      if (p.year != b.year)
        mark(v, fmt("yy", b), width);
    });
  };
  auto decadeChanges = [&](int32_t width) {
    each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
      // Integer division groups the years: 1999 gives 199 and 2000 gives 200, so the mark falls on
      // the first bar of 2000.
      if (p.year / 10 != b.year / 10)
        mark(v, fmt("yy", b), width);
    });
  };
  // Month text of a month's first bar by the room of one bar.
  auto monthStart = [&](const TBarDay& b) {
    // Falls back from month with year to month, then to a single letter, as the room for one bar
    // shrinks.
    if (W("Oct97 ") < ppb)
      return fmt("mmmyy", b);
    if (W("Oct ") <= ppb)
      return fmt("mmm", b);
    return letter(b);
  };

  // Within an interval the tests run from the roomiest layout to the tightest, and the first that
  // fits is used. An interval without a case, or one with too little room for its last test,
  // leaves the list empty.
  switch (QChar::fromLatin1(chart->Interval()).toUpper().toLatin1()) {
  case 'D':
    if (W("00m ") < ppb) {
      each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
        mark(v, MonthChanged(p, b) ? monthStart(b) : fmt("d", b) + initial(b));
      });
    } else if (5 * ppb > W("00m ")) {
      // Marks the last bar of a week, which is where the weekday number drops at the next bar, as
      // from Friday to Monday.
      each([&](int32_t v, const TBarDay&, const TBarDay& b) {
        if (at(v + 1).weekday >= b.weekday)
          return;
        // A mark in the first seven days names the month, later ones give the day: Fridays on the
        // 4th, 11th, 18th and 25th of October read Oct, 11, 18, 25.
        if (b.day > 7)
          mark(v, fmt("d", b));
        else
          mark(v, W("Oct ") > 5 * ppb ? letter(b) : fmt("mmm", b));
      });
    } else if (20 * ppb > W("Oct ")) {
      monthChanges();
    } else if (200 * ppb > W("97 ")) {
      yearChanges(1);
    } else {
      decadeChanges(1);
    }
    break;

  case 'I': {
    // Bars of the first whole day that starts at bar 3 or later.
    int32_t d = 1;
    const int32_t count = chart->BarCount();
    // Looks for the first change of day and counts that day's bars. If bar 5 starts a day and bar
    // 83 the next, e stops at 82 and d is 78. Without any change d stays 1.
    for (int32_t s = 3; s <= count - 1; ++s) {
      if (at(s).dayNumber == at(s - 1).dayNumber)
        continue;
      const double day = at(s).dayNumber;
      int32_t e = s;
      while (e + 1 <= count - 1 && at(e + 1).dayNumber == day)
        ++e;
      d = e - s + 1;
      break;
    }
    bool isNumber = false;
    const int minutes = chart->IntervalDescription().toInt(&isNumber);
    // Bars per hour: a description of "5" gives 12. Text that is not a positive whole number
    // counts as one bar per hour.
    const double h = isNumber && minutes > 0 ? 60.0 / minutes : 1.0;
    // Pixels a whole day takes: 78 bars at 0.5 pixels give 39.
    const double dppb = RoundToInt(d * ppb);
    int32_t longest = 5;
    // Bars of room assumed for one label, equal to four days of the starting length of 5. It picks
    // the layout below, and is recomputed once day changes have been seen.
    int32_t r = 20;
    int32_t prevChange = 0;
    // Bars of the day that ends at bar v; the longest day so far.
    auto dayChange = [&](int32_t v) {
      // The first change seen only sets the starting point, because the day before it may be cut
      // off by the left edge.
      if (prevChange > 0)
        longest = std::max(longest, v - prevChange);
      prevChange = v;
    };

    if (W("Mar14t ") < ppb) {
      each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
        if (p.weekday == b.weekday)
          mark(v, fmt("h:mm", b));
        else if (W("8:45Mar14t ") < ppb)
          mark(v, fmt("h:nnmmmd", b) + initial(b));
        else
          mark(v, fmt("mmmd", b) + initial(b));
      });
    } else if (W("h:mm ") < RoundToInt(h * ppb)) {
      // Starts far to the left so that the first change of hour gets its label.
      double roomEnd = -1e9;
      each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
        if (p.hour == b.hour && p.dayNumber == b.dayNumber)
          return;
        const QString label = fmt("h:mm", b);
        const int32_t start = BarPixel(v) + 2;
        if (start > roomEnd) {
          mark(v, label);
          // Reserves twice the label's width. A 25-pixel label starting at 100 blocks the room up
          // to 152, so an hour starting at 130 gets a bare tick and one at 160 a label again.
          roomEnd = start + 2.0 * canvas.TextWidth(label) + 2;
        } else {
          mark(v, QString());
        }
      });
    } else if (W("23m ") < dppb) {
      each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
        if (p.dayNumber == b.dayNumber)
          return;
        // Has to run before the width test below, which reads the longest day it updates.
        dayChange(v);
        // A rising weekday number means the same week goes on, so the day is enough. When it does
        // not rise a new week has begun, and the month is shown.
        if (b.weekday > p.weekday)
          mark(v, fmt("d", b) + initial(b));
        else if (longest * ppb > W("Feb20f "))
          mark(v, fmt("mmmd", b) + initial(b));
        else
          mark(v, fmt("mmm", b));
      });
    } else if (r * ppb > W("27 ")) {
      each([&](int32_t v, const TBarDay& p, const TBarDay& b) {
        if (p.dayNumber == b.dayNumber)
          return;
        dayChange(v);
        // From here on r follows the data: with a longest day of 78 bars it is 312. The layout
        // itself was chosen with the starting value.
        r = 4 * longest;
        if (b.weekday != 6)
          return;
        if (b.day >= 8)
          mark(v, fmt("d", b));
        else if (r * ppb > W("Oct20 "))
          mark(v, fmt("mmmd", b));
        else if (r * ppb > W("Oct "))
          mark(v, fmt("mmm", b));
        else
          mark(v, letter(b));
      });
    } else if (20 * d * ppb > W("Oct ")) {
      // Here and in the test below, d turns a number of days into a number of bars.
      monthChanges();
    } else if (200 * d * ppb > W("97 ")) {
      yearChanges(1);
    }
    break;
  }

  case 'W':
    if (W("30 ") < ppb) {
      each([&](int32_t v, const TBarDay&, const TBarDay& b) {
        // A weekly bar dated 1 to 7 is the first of its month, so it carries the month text and
        // the others their day.
        mark(v, b.day > 7 ? fmt("d", b) : monthStart(b));
      });
    } else if (4 * ppb > W("Oct ")) {
      monthChanges();
    } else if (52 * ppb > W("97 ")) {
      yearChanges(1);
    } else if (520 * ppb > W("97 ")) {
      decadeChanges(1);
    }
    break;

  case 'M':
    // One bar is one month here, so the tests below use 12 bars for a year and 120 for a decade.
    if (W("Oct ") < ppb) {
      each([&](int32_t v, const TBarDay&, const TBarDay& b) {
        if (b.month == 1)
          mark(v, W("Oct97 ") < ppb ? fmt("mmmyy", b) : fmt("yy", b));
        else
          mark(v, fmt("mmm", b));
      });
    } else if (W("97 ") < ppb) {
      each([&](int32_t v, const TBarDay&, const TBarDay& b) {
        mark(v, b.month == 1 ? fmt("yy", b) : letter(b));
      });
    } else if (12 * ppb > W("97 ")) {
      yearChanges(1);
    } else if (120 * ppb > W("97 ")) {
      // The tick's pen width is scaled, so it keeps its weight on a device finer than the screen.
      decadeChanges(canvas.ScaleToCanvas(1, chart->GetName()));
    }
    break;

  default:
    break;
  }
  return marks;
}

void TQvTimeBox::PaintContent(TPaintContext& canvas)
{
  const TChart* chart = Chart();
  if (!chart || chart->BarCount() == 0)
    return;
  try {
    QPainter& p = canvas.Painter();
    const int32_t top = PaintTop();
    const int32_t left = PaintLeft();
    p.drawLine(left, top, left + PaintWidth(), top);
    const QPaintDevice* device = canvas.Device();
    // Ticks are 4 pixels long on screen and a sixteenth of an inch in print: 600 dpi gives 37.
    const int32_t a = canvas.Printing() && device ? device->logicalDpiY() / 16 : 4;
    const QPen pen = p.pen();
    for (const TTimeMark& m : AxisMarks(canvas)) {
      const int32_t x = BarPixel(m.bar);
      // Starts from the saved pen each time, so one mark's width does not carry over to the next.
      QPen tick = pen;
      tick.setWidth(m.penWidth);
      p.setPen(tick);
      p.drawLine(x, top, x, top + a);
      if (!m.label.isEmpty())
        canvas.TextOut(x + 2, top + a, m.label);
    }
    p.setPen(pen);
  } catch (const std::exception& e) {
    // A failure while choosing or drawing marks is logged and ends the axis there; the base line
    // has already been drawn.
    LogDebug(QStringLiteral("Error in time axis: ") + QString::fromUtf8(e.what()));
  }
}

QString TQvTimeBox::DateTagText(int32_t bar) const
{
  const TChart* chart = Chart();
  return QStringLiteral(" ") + (chart ? chart->BarLongDateText(bar) : QString()) +
         QStringLiteral(" ");
}

void TQvTimeBox::DrawDateTag(TPaintContext& canvas, int32_t bar, TColor backColor)
{
  QPainter& p = canvas.Painter();
  const QString text = DateTagText(bar);
  const int w = canvas.TextWidth(text);
  const int th = canvas.TextHeight(text);
  // Centres the tag on the bar: a text 60 pixels wide starts 30 pixels to the left of it.
  const int x = BarPixel(bar) - w / 2;
  const int y = PaintTop() + 2;
  // The painter's pen and brush and the canvas font colour are shared with whatever is drawn next,
  // so all three are saved here and put back below.
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  const TColor fontColor = canvas.FontColor();
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(QBrush(ColorToQColor(backColor)));
  p.drawRect(x, y, w, th);
  canvas.SetFontColor(clWhite);
  canvas.TextOut(x, y, text);
  canvas.SetFontColor(fontColor);
  p.setBrush(brush);
  p.setPen(pen);
}

void TQvTimeBox::ShowDateMarker(int32_t bar)
{
  const QFontMetrics fm(font(), this);
  const QString text = DateTagText(bar);
  // Four pixels wider and two higher than the text, measured in the widget's font because there is
  // no canvas here.
  const QSizeF size(fm.horizontalAdvance(text) + 4, fm.height() + 2);
  const QPointF corner(BarPixel(bar) - size.width() / 2, 2);
  // Outlined navy box, then the white text over it.
  SetOverlay(TOverlayItem::Rect(olDateTag, corner, corner + QPointF(size.width(), size.height()),
                                clBlack, 0, clNavy));
  ToggleOverlay(TOverlayItem::Tag(olDateTag, corner, text, clWhite, -1));
}
