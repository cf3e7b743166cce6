/*
 * Simulates price bars from a seed and hands them one at a time to a callback, so that text files
 * and other formats can share the same series. GenerateBars draws its numbers from one TRandom and
 * walks a TDay from bar day to bar day; the Append helpers turn the results into text. Because
 * every draw comes from the same sequence, adding, removing or reordering one changes the values
 * after it for a given seed.
 */
#pragma once
// Seeded price-data generator: daily, weekly, monthly and intraday bars with
// trends, swings of several sizes, gaps, volume and open interest, written as
// text price files (header line, then date[,time],open,high,low,close,volume,oi).
// The same options always give the same text.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

struct TPriceGenOptions {
  uint64_t seed = 1;
  char interval = 'D';      // 'D', 'W', 'M' or 'I'
  int minutes = 5;          // intraday bar length, a divisor of the 390-minute session
  int64_t bars = 1000;
  int year = 2000;          // first date (moved on to the first bar day)
  int month = 1;
  int day = 3;
  int decimals = 2;         // 0..7
  double startPrice = 100.0;
  char separator = ',';     // ',', '\t' or ' '
  int dateStyle = 0;        // 0 yyyy-mm-dd, 1 mm/dd/yyyy, 2 yyyymmdd
};

namespace pricegen {

class TRandom {
public:
  explicit TRandom(uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed odd step and only a copy is mixed, so a seed of 0 works and
  // neighbouring seeds give unlike numbers. The unsigned arithmetic is meant to wrap.
  uint64_t Next()
  {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and divides by 2 to the 53rd. The
  // result can be 0 but never 1, so scaled values stay below their upper end.
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Between(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Box-Muller: two uniform draws give two independent normal values. The second is kept for the
  // next call, so only every other call moves the generator on.
  double Normal()
  {
    if (haveSpare_) {
      haveSpare_ = false;
      return spare_;
    }
    double u = Uniform();
    // The logarithm of 0 is infinite, so a draw at or next to 0 is repeated.
    while (u <= 1e-300)
      u = Uniform();
    const double v = Uniform();
    const double r = std::sqrt(-2.0 * std::log(u));
    spare_ = r * std::sin(6.283185307179586 * v);
    haveSpare_ = true;
    return r * std::cos(6.283185307179586 * v);
  }

private:
  uint64_t state_;
  double spare_ = 0.0;
  bool haveSpare_ = false;
};

// A calendar day walked forward one day at a time.
struct TDay {
  int y, m, d;
  int wd;   // 0 = Sunday

  // The month must be 1 to 12, as it indexes the table. 2000 is a leap year because 400 divides
  // it; 1900 is not.
  static int DaysInMonth(int y, int m)
  {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))
      return 29;
    return kDays[m - 1];
  }
  // January and February count with the year before, which puts the leap day at the end of the
  // counted year. For 2000-01-03: 1999 + 499 - 19 + 4 + 0 + 3 = 2486, and 2486 % 7 = 1, a Monday.
  static TDay Make(int y, int m, int d)
  {
    static constexpr int kOffsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    const int yy = m < 3 ? y - 1 : y;
    const int wd = (yy + yy / 4 - yy / 100 + yy / 400 + kOffsets[m - 1] + d) % 7;
    return {y, m, d, wd};
  }
  void Step()
  {
    wd = (wd + 1) % 7;
    if (++d > DaysInMonth(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  bool Weekday() const { return wd >= 1 && wd <= 5; }
  // Next bar day of the interval at or after this day.
  void SettleOn(char interval)
  {
    // Weekly bars fall on Fridays. Step keeps wd and the date together, so the loop needs at most
    // six steps.
    if (interval == 'W') {
      while (wd != 5)
        Step();
    } else if (interval == 'M') {
      // last weekday of the month
      const int dim = DaysInMonth(y, m);
      // Starts from the month's last day and goes back over a weekend. A date past the last
      // weekday moves back to it: Sunday 2000-04-30 settles on Friday the 28th.
      TDay t = Make(y, m, dim);
      while (!t.Weekday())
        t = Make(y, m, --t.d);
      *this = t;
    } else {
      while (!Weekday())
        Step();
    }
  }
  // Expects a day that SettleOn has already placed: seven steps from a Friday give the next
  // Friday.
  void Advance(char interval)
  {
    if (interval == 'W') {
      for (int i = 0; i < 7; ++i)
        Step();
    } else if (interval == 'M') {
      // Jumps to the month's end so that one Step reaches the next month; the weekday is worked
      // out anew because the jump skipped days. Friday 2000-04-28 goes to April 30, then May 1,
      // and settles on May 31.
      d = DaysInMonth(y, m);
      wd = Make(y, m, d).wd;
      Step();
      SettleOn('M');
    } else {
      Step();
      SettleOn('D');
    }
  }
};

// Pads with leading zeros up to width and never cuts: 5 with width 2 gives 05. The zeros go before
// a minus sign, so a width suits values from 0 up.
inline void AppendInt(std::string& out, long long v, int width = 0)
{
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  for (long n = r.ptr - buf; n < width; ++n)
    out.push_back('0');
  out.append(buf, r.ptr);
}

inline void AppendFixed(std::string& out, double v, int decimals)
{
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  out.append(buf, r.ptr);
}

inline void AppendDate(std::string& out, const TDay& day, int style)
{
  if (style == 1) {
    AppendInt(out, day.m, 2);
    out.push_back('/');
    AppendInt(out, day.d, 2);
    out.push_back('/');
    AppendInt(out, day.y, 4);
  } else if (style == 2) {
    AppendInt(out, day.y, 4);
    AppendInt(out, day.m, 2);
    AppendInt(out, day.d, 2);
  } else {
    AppendInt(out, day.y, 4);
    out.push_back('-');
    AppendInt(out, day.m, 2);
    out.push_back('-');
    AppendInt(out, day.d, 2);
  }
}

}  // namespace pricegen

// One generated bar.
struct TGenBar {
  pricegen::TDay day;
  int minute;              // minute of the day (intraday), else 0
  double open, high, low, close;
  long long volume, openInterest;
};

// Calls f(const TGenBar&) for each bar of the options, in time order.
template <class F>
inline void GenerateBars(const TPriceGenOptions& opt, F&& f)
{
  using namespace pricegen;
  TRandom rnd(opt.seed);
  const char iv = opt.interval;
  const bool intraday = iv == 'I';
  const int minutes = std::clamp(opt.minutes, 1, 390);
  // Rounds down, so a day holds whole bars only: 5 minutes give 78 bars, 7 minutes give 55.
  const int barsPerDay = std::max(1, 390 / minutes);
  const int decimals = std::clamp(opt.decimals, 0, 7);
  const double tick = std::pow(10.0, -decimals);

  // Volatility of one bar in log price.
  double sigma = 0.012;
  if (iv == 'W')
    sigma *= 2.2;
  else if (iv == 'M')
    sigma *= 4.5;
  else if (intraday)
    sigma *= std::sqrt(1.0 / barsPerDay);

  // Swings of three sizes.
  const double periods[3] = {rnd.Between(12, 30), rnd.Between(60, 130), rnd.Between(250, 520)};
  // Braced lists are evaluated from left to right, which fixes the order of these draws.
  const double amps[3] = {rnd.Between(0.01, 0.03), rnd.Between(0.03, 0.07),
                          rnd.Between(0.06, 0.14)};
  const double phases[3] = {rnd.Between(0, 6.283), rnd.Between(0, 6.283), rnd.Between(0, 6.283)};
  const double cycleScale = intraday ? 0.35 : 1.0;
  // The swing at bar i as an offset in log price. Periods are counted in bars, not days.
  auto cycles = [&](int64_t i) {
    double c = 0.0;
    for (int k = 0; k < 3; ++k)
      c += amps[k] * cycleScale * std::sin(6.283185307179586 * i / periods[k] + phases[k]);
    return c;
  };
  // Taken off every later value, so the first bar starts with no swing and stays near the start
  // price.
  const double cycleStart = cycles(0);

  // Prices are walked as logarithms. The start is raised to at least 100 ticks: with 2 decimals,
  // 0.50 becomes 1.00.
  double base = std::log(std::max(opt.startPrice, tick * 100));
  const double home = base;   // long runs drift back towards the start price
  double drift = 0.0;
  int regimeLeft = 0;
  double prevClose = std::exp(base);
  double oi = std::round(rnd.Between(20000, 80000));

  // The month is clamped before DaysInMonth uses it as an index, and the day is then limited to
  // that month's length.
  TDay day = TDay::Make(opt.year, std::clamp(opt.month, 1, 12),
                        std::clamp(opt.day, 1, TDay::DaysInMonth(opt.year, std::clamp(opt.month, 1, 12))));
  day.SettleOn(intraday ? 'D' : iv);
  int slot = 0;

  auto roundTick = [&](double p) { return std::max(tick, std::round(p / tick) * tick); };

  for (int64_t i = 0; i < opt.bars; ++i) {
    // Every 20 to 199 bars a new trend is drawn, up or down and small against the noise of one
    // bar.
    if (regimeLeft <= 0) {
      regimeLeft = static_cast<int>(rnd.Between(20, 200));
      drift = rnd.Normal() * sigma * 0.08;
    }
    --regimeLeft;
    // Trend, noise and a pull of 0.2 percent of the log distance back to the start price.
    base += drift + rnd.Normal() * sigma - 0.002 * (base - home);
    // Keeps the walk at 50 ticks or more, where rounding to a tick does not swamp the moves.
    if (base < std::log(tick * 50))
      base = std::log(tick * 50) + std::fabs(drift);
    // The swing is added to the close only, not to base, so it does not build up in the walk.
    const double cyc = cycles(i) - cycleStart;

    double open = prevClose;
    const bool dayStart = intraday && slot == 0;
    // The root undoes the scaling of sigma to one bar, so the overnight gap is 0.4 of a daily move
    // however long the bars are.
    if (dayStart)
      open *= std::exp(rnd.Normal() * sigma * std::sqrt(static_cast<double>(barsPerDay)) * 0.4);
    else if (rnd.Uniform() < 0.02)
      open *= std::exp(rnd.Normal() * sigma * 3.0);   // a gap
    const double close = std::exp(base + cyc);
    const double o = roundTick(open);
    const double c = roundTick(close);
    const double h = roundTick(std::max(open, close) * std::exp(std::fabs(rnd.Normal()) * sigma * 0.5));
    const double l = roundTick(std::min(open, close) * std::exp(-std::fabs(rnd.Normal()) * sigma * 0.5));
    // The unrounded close carries on, so rounding errors do not feed into the next open.
    prevClose = close;

    const double move = std::fabs(std::log(close / std::max(open, tick)));
    double vol = 100000.0 * std::exp(rnd.Normal() * 0.3) * (1.0 + 20.0 * move);
    if (intraday) {
      // x runs from about -0.5 to 0.5, so the factor is near 1.6 at the open and the close and 0.6
      // at midday.
      const double x = (slot + 0.5) / barsPerDay - 0.5;   // U-shaped day
      vol = vol / barsPerDay * (0.6 + 4.0 * x * x);
    } else if (iv == 'W') {
      vol *= 5;
    } else if (iv == 'M') {
      vol *= 21;
    }
    oi = std::max(0.0, oi + std::round(rnd.Normal() * 500.0));

    // Intraday bars carry their starting time: slot 3 of 5-minute bars is 570 + 15 = 585, or 9:45.
    // The outer max and min make sure that high and low enclose the rounded open and close.
    f(TGenBar{day, intraday ? 9 * 60 + 30 + slot * minutes : 0, o, std::max({h, o, c}),
              std::min({l, o, c}), c, std::llround(vol), std::llround(oi)});

    if (intraday) {
      if (++slot >= barsPerDay) {
        slot = 0;
        day.Advance('D');
      }
    } else {
      day.Advance(iv);
    }
  }
}

// Appends the text of a price file for the options to out.
inline void GeneratePriceText(const TPriceGenOptions& opt, std::string& out)
{
  using namespace pricegen;
  const bool intraday = opt.interval == 'I';
  const int decimals = std::clamp(opt.decimals, 0, 7);
  const char sep = opt.separator;
  // Room for about 64 bytes a line, to spare repeated growth. A negative bar count reserves for
  // none and gives only the header line.
  out.reserve(out.size() + static_cast<size_t>(std::max<int64_t>(opt.bars, 0)) * 64 + 64);
  out += "Date";
  out.push_back(sep);
  if (intraday) {
    out += "Time";
    out.push_back(sep);
  }
  out += "Open";
  out.push_back(sep);
  out += "High";
  out.push_back(sep);
  out += "Low";
  out.push_back(sep);
  out += "Close";
  out.push_back(sep);
  out += "Volume";
  out.push_back(sep);
  out += "OpenInterest\n";

  GenerateBars(opt, [&](const TGenBar& b) {
    AppendDate(out, b.day, opt.dateStyle);
    out.push_back(sep);
    // Has to match the header above, which names a Time column under the same condition.
    if (intraday) {
      AppendInt(out, b.minute / 60, 2);
      out.push_back(':');
      AppendInt(out, b.minute % 60, 2);
      out.push_back(sep);
    }
    AppendFixed(out, b.open, decimals);
    out.push_back(sep);
    AppendFixed(out, b.high, decimals);
    out.push_back(sep);
    AppendFixed(out, b.low, decimals);
    out.push_back(sep);
    AppendFixed(out, b.close, decimals);
    out.push_back(sep);
    AppendInt(out, b.volume);
    out.push_back(sep);
    AppendInt(out, b.openInterest);
    out.push_back('\n');
  });
}

// Writes a price file; false when it cannot be written.
inline bool WritePriceFile(const TPriceGenOptions& opt, const std::string& path)
{
  std::string text;
  GeneratePriceText(opt, text);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // Closing comes first so that it happens after a short write too, and a failed flush counts as a
  // failed write.
  return std::fclose(f) == 0 && ok;
}
