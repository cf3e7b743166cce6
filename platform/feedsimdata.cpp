/*
 * Supplies the simulated feed's trades from two sources behind one query, and folds trades into
 * bars. The generated source computes each requested minute anew from hashes of seed, symbol and
 * minute, so it holds no state beyond the seed and overlapping queries agree. The replay source
 * must first be filled by Load or Parse, which sort the lines by symbol into time-ordered lists
 * that its queries then search. Both append to the caller's vector without clearing it, and
 * FoldTrades relies on the time order they deliver.
 */
#include "platform/feedsimdata.h"

#include <QFile>
#include <QList>
#include <algorithm>
#include <cmath>

namespace {

// A bijective 64-bit mixer: nearby inputs such as sym + 1 and sym + 2 give unrelated outputs, so
// one hash can yield several independent-looking draws.
uint64_t Mix(uint64_t x)
{
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint64_t HashText(const std::string& s)
{
  uint64_t h = 1469598103934665603ull;
  // Bytes are taken as unsigned, so characters above 127 hash alike whether or not plain char is
  // signed.
  for (unsigned char c : s)
    h = (h ^ c) * 1099511628211ull;
  return h;
}

double Unit(uint64_t h)
{
  // The top 53 bits fit a double exactly, so the result lies in [0, 1) and cannot round up to 1.
  return double(h >> 11) / double(1ull << 53);
}

double Round2(double v)
{
  return std::round(v * 4.0) / 4.0;   // quarter ticks
}

}  // namespace

void TGeneratedFeed::MinuteTrades(const std::string& symbol, int64_t minute, std::vector<TSimTrade>& out) const
{
  // Division rounded down, since C++ truncates toward zero: minute -1 gives (-1 - 1439) / 1440 =
  // -1, the day before the epoch.
  const int64_t day = minute >= 0 ? minute / 1440 : (minute - 1439) / 1440;
  const int weekday = int(((day % 7) + 7 + 4) % 7);   // 0 Sunday; 1970-01-01 was a Thursday
  if (weekday == 0 || weekday == 6)
    return;
  const uint64_t sym = Mix(HashText(symbol) ^ seed_);
  const double base = 50.0 + double(sym % 4000);
  const double p1 = Unit(Mix(sym + 1)) * 6.283, p2 = Unit(Mix(sym + 2)) * 6.283;
  const auto level = [&](double m) {
    return base * (1.0 + 0.04 * std::sin(m / 1583.0 + p1) + 0.01 * std::sin(m / 97.0 + p2) +
                   0.002 * std::sin(m / 7.0));
  };
  const uint64_t h = Mix(sym ^ uint64_t(minute) * 0x2545f4914f6cdd1dull);
  const double open = Round2(level(double(minute)));
  // The level at the next minute's start, so this close equals the next minute's open when that
  // minute trades.
  const double close = Round2(level(double(minute) + 1.0));
  const double spread = base * 0.0004;
  const double high = std::max(open, close) + Round2(spread * Unit(Mix(h + 1)));
  const double low = std::min(open, close) - Round2(spread * Unit(Mix(h + 2)));
  const bool highFirst = (h & 1) != 0;
  const double t0 = double(minute) * 60.0;
  // The ranges 0-3, 15-22, 32-39 and 50-57 do not overlap, which keeps the four trades in time
  // order and inside their minute.
  const double seconds[4] = {double(h >> 8 & 3), 15.0 + double(h >> 12 & 7), 32.0 + double(h >> 16 & 7),
                             50.0 + double(h >> 20 & 7)};
  const double prices[4] = {open, highFirst ? high : low, highFirst ? low : high, close};
  for (int i = 0; i < 4; ++i)
    out.push_back({t0 + seconds[i], prices[i], float(1 + (Mix(h + 3 + i) % 20))});
}

void TGeneratedFeed::Trades(const std::string& symbol, double from, double to, std::vector<TSimTrade>& out) const
{
  if (!(to > from))
    return;
  const int64_t first = int64_t(std::floor(from / 60.0));
  const int64_t last = int64_t(std::floor(to / 60.0));
  std::vector<TSimTrade> minute;
  // The first and last minute may be covered only partly, hence the time test below. It excludes
  // from and includes to, so a caller that passes the last to as the next from gets each trade
  // once.
  for (int64_t m = first; m <= last; ++m) {
    minute.clear();
    MinuteTrades(symbol, m, minute);
    for (const TSimTrade& t : minute)
      if (t.time > from && t.time <= to)
        out.push_back(t);
  }
}

namespace {

// "yyyy-mm-dd hh:mm:ss" with ' ' or 'T', an optional 'Z'; Unix seconds.
bool ParseUtc(const QByteArray& s, double& unix)
{
  QByteArray t = s.trimmed();
  if (t.endsWith('Z'))
    t.chop(1);
  if (t.size() != 19 || t[4] != '-' || t[7] != '-' || (t[10] != ' ' && t[10] != 'T') || t[13] != ':' ||
      t[16] != ':')
    return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
    if (t[i] < '0' || t[i] > '9')
      return false;
  const auto num = [&](int at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
      v = v * 10 + (t[at + i] - '0');
    return v;
  };
  int y = num(0, 4), mo = num(5, 2), d = num(8, 2), hh = num(11, 2), mi = num(14, 2), ss = num(17, 2);
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || hh > 23 || mi > 59 || ss > 59 || y < 1970)
    return false;
  static const int mdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > mdays[mo - 1] + (mo == 2 && leap ? 1 : 0))
    return false;
  // Days from 1970-01-01.
  const int yy = mo <= 2 ? y - 1 : y;
  // Years are counted from March, which puts the leap day last. For 1970-01-01: yy 1969, era 4,
  // yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t(era) * 146097 + doe - 719468;
  unix = double(days * 86400 + hh * 3600 + mi * 60 + ss);
  return true;
}

}  // namespace

bool TReplayFeed::Parse(const QByteArray& text, QString& error)
{
  trades_.clear();
  double lastTime = -1e300;
  int lineNo = 0;
  bool first = true;
  for (const QByteArray& raw : text.split('\n')) {
    ++lineNo;
    QByteArray line = raw;
    if (line.endsWith('\r'))
      line.chop(1);
    if (line.trimmed().isEmpty())
      continue;
    const QList<QByteArray> f = line.split(',');
    if (first) {
      first = false;
      // Only the first non-blank line can be a header, and only if its first field starts with a
      // non-digit; an empty first field falls through and is rejected as a trade.
      if (!f.isEmpty() && !f[0].trimmed().isEmpty() && (f[0].trimmed()[0] < '0' || f[0].trimmed()[0] > '9'))
        continue;   // header
    }
    double t = 0;
    bool okPrice = false, okSize = true;
    const double price = f.size() >= 3 ? f[2].trimmed().toDouble(&okPrice) : 0.0;
    const float size = f.size() >= 4 ? f[3].trimmed().toFloat(&okSize) : 0.0f;
    // Symbols are stored in upper case, and Trades looks them up exactly as given.
    const std::string symbol = f.size() >= 2 ? f[1].trimmed().toUpper().toStdString() : std::string();
    if (f.size() < 3 || !ParseUtc(f[0], t) || symbol.empty() || !okPrice || !okSize || !std::isfinite(price) ||
        price <= 0 || !std::isfinite(size) || size < 0) {
      error = QStringLiteral("line %1: not a trade").arg(lineNo);
      return false;
    }
    // Order is checked across all symbols, equal times being allowed; this keeps each symbol's
    // list sorted, as the binary search in Trades needs.
    if (t < lastTime) {
      error = QStringLiteral("line %1: earlier than the line before").arg(lineNo);
      return false;
    }
    lastTime = t;
    trades_[symbol].push_back({t, price, size});
  }
  return true;
}

bool TReplayFeed::Load(const QString& path, QString& error)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("cannot open %1").arg(path);
    return false;
  }
  return Parse(f.readAll(), error);
}

void TReplayFeed::Trades(const std::string& symbol, double from, double to, std::vector<TSimTrade>& out) const
{
  auto it = trades_.find(symbol);
  if (it == trades_.end())
    return;
  const auto& v = it->second;
  // The first trade strictly later than from, so one stamped exactly from is left out.
  auto lo = std::upper_bound(v.begin(), v.end(), from, [](double x, const TSimTrade& t) { return x < t.time; });
  for (; lo != v.end() && lo->time <= to; ++lo)
    out.push_back(*lo);
}

size_t TReplayFeed::TradeCount() const
{
  size_t n = 0;
  for (const auto& [s, v] : trades_)
    n += v.size();
  return n;
}

std::vector<TSimBar> FoldTrades(const std::vector<TSimTrade>& trades, int64_t periodSeconds)
{
  std::vector<TSimBar> bars;
  for (const TSimTrade& t : trades) {
    // With a period of 60, a trade at 125 s belongs to the bar starting at 120. Only the newest
    // bar is compared, so unordered trades would split a period into several bars.
    const int64_t start = int64_t(std::floor(t.time / double(periodSeconds))) * periodSeconds;
    if (bars.empty() || bars.back().start != start) {
      bars.push_back({start, t.price, t.price, t.price, t.price, 0});
    }
    TSimBar& b = bars.back();
    b.high = std::max(b.high, t.price);
    b.low = std::min(b.low, t.price);
    b.close = t.price;
    b.volume += t.size;
  }
  return bars;
}
