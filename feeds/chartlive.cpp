/*
 * Stores the symbol, interval, session choice and feed number given at construction and returns
 * them unchanged to chart users.
 */
#include "feeds/chartlive.h"

TChartLive::TChartLive(const QString& symbol, const QString& interval, bool allSessions, int32_t feedKind)
    : symbol_(symbol), interval_(interval), allSessions_(allSessions), feedKind_(feedKind)
{
}

QString TChartLive::MakeChartName(const QString& symbol, QChar letter, const QString& interval)
{
  // Intraday names keep the whole interval, others only its first character; an empty interval
  // leaves "ES-".
  if (letter == 'I')
    return symbol + QStringLiteral("-") + interval + QStringLiteral(" min");
  return symbol + QStringLiteral("-") + interval.left(1);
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
