#include "feeds/chartlive.h"

TChartLive::TChartLive(const QString& symbol, const QString& interval, bool allSessions, int32_t feedKind)
    : symbol_(symbol), interval_(interval), allSessions_(allSessions), feedKind_(feedKind)
{
}

bool TChartLive::IsLive() const
{
  return true;
}

QString TChartLive::SymbolText() const
{
  return symbol_;
}

QString TChartLive::IntervalText() const
{
  return interval_;
}

bool TChartLive::AllSessions() const
{
  return allSessions_;
}

int32_t TChartLive::FeedKind() const
{
  return feedKind_;
}
