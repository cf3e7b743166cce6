#pragma once
// The weekly or monthly table of a daily chart: per interval its first and
// last price with their dates, and its high and low with the dates they were
// first made.

#include <QStringList>
#include <cstdint>
#include <vector>

class TChart;

// Header captions of the eight columns.
QStringList IntervalHighLowHeader(bool useCloses);
// Rows for the real bars first..last (last cut to the chart's real bars). A
// week starts when the weekday falls or seven or more days lie between two
// bars; a month when the year or month differs. High and low start from the
// interval's first bar.
std::vector<QStringList> IntervalHighLowRows(const TChart& chart, int32_t first, int32_t last, bool monthly,
                                             bool useCloses);
