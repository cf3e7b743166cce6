/*
 * Folds daily bars into one text row per week or month in a single pass. A running record is
 * restarted from the first bar of each interval, widened by the bars after it, and turned into a
 * row when the next interval starts or the loop ends. With useCloses the close stands in for open,
 * high and low.
 */
#include "formulas/scan/intervalhighlow.h"

#include <algorithm>

#include "core/data/chart.h"
#include "core/time/datetime.h"

QStringList IntervalHighLowHeader(bool useCloses)
{
  if (useCloses)
    return {QStringLiteral("First Date"), QStringLiteral("First"), QStringLiteral("High Date"),
            QStringLiteral("High"),       QStringLiteral("Low Date"), QStringLiteral("Low"),
            QStringLiteral("Last Date"),  QStringLiteral("Last")};
  return {QStringLiteral("Open Date"), QStringLiteral("Open"), QStringLiteral("High Date"),
          QStringLiteral("High"),      QStringLiteral("Low Date"), QStringLiteral("Low"),
          QStringLiteral("Close Date"), QStringLiteral("Close")};
}

std::vector<QStringList> IntervalHighLowRows(const TChart& chart, int32_t first, int32_t last, bool monthly,
                                             bool useCloses)
{
  std::vector<QStringList> rows;
  // Bars count from 1. If the range is empty after both cuts, the loop does not run and no row
  // comes out.
  first = std::max<int32_t>(first, 1);
  last = std::min(last, chart.BarCount());   // future bars are not visited
  struct {
    QString firstDate, highDate, lowDate, lastDate;
    float firstPrice = 0, high = 0, low = 0, lastPrice = 0;
  } cur;
  bool inProgress = false;
  auto flush = [&] {
    rows.push_back({cur.firstDate, chart.FormatPrice(false, false, cur.firstPrice), cur.highDate,
                    chart.FormatPrice(false, false, cur.high), cur.lowDate,
                    chart.FormatPrice(false, false, cur.low), cur.lastDate,
                    chart.FormatPrice(false, false, cur.lastPrice)});
  };
  TDateTime prevDate = 0;
  for (int32_t n = first; n <= last; ++n) {
    const TBar& bar = chart.Bar(n);
    bool starts = !inProgress;
    if (inProgress) {
      if (monthly) {
        int y0, m0, d0, y1, m1, d1;
        DecodeDate(prevDate, y0, m0, d0);
        DecodeDate(bar.Date, y1, m1, d1);
        starts = y0 != y1 || m0 != m1;
      } else {
        // Friday to Monday is a falling weekday. Monday to the Wednesday nine days later is a
        // rising one, so only the distance in days catches that gap.
        starts = DayOfTheWeek(bar.Date) < DayOfTheWeek(prevDate) ||
                 DateOf(bar.Date) - DateOf(prevDate) >= 7.0;
      }
    }
    // Updated on every bar, so the tests above compare neighbouring bars and not the interval's
    // first one.
    prevDate = bar.Date;
    const QString date = chart.BarLongDateText(n);
    const float hi = useCloses ? bar.Close : bar.High;
    const float lo = useCloses ? bar.Close : bar.Low;
    if (starts) {
      if (inProgress)
        flush();
      inProgress = true;
      cur.firstDate = cur.highDate = cur.lowDate = date;
      cur.firstPrice = useCloses ? bar.Close : bar.Open;
      cur.high = hi;
      cur.low = lo;
    }
    cur.lastDate = date;
    cur.lastPrice = bar.Close;
    // The strict comparisons here and for the high keep the earliest date when a later bar only
    // equals the extreme.
    if (lo < cur.low) {
      cur.low = lo;
      cur.lowDate = date;
    }
    if (hi > cur.high) {
      cur.high = hi;
      cur.highDate = date;
    }
  }
  // No later bar closes the last interval, so it is written here, even if the range ends in the
  // middle of it.
  if (inProgress)
    flush();
  return rows;
}
