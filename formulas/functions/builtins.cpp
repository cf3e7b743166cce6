/*
 * Computes the functions that formulas can call and registers them with a namespace. Direct
 * functions work from their arguments and the chart at the current bar. Series functions go
 * through TFuncClass: Setup turns arguments into parameters, Ensure fetches or computes whole
 * lines, ValueAt reads one bar. A "!(" call sets a series up and separate entries read it by bar
 * offset, while the "(" form takes parameters and offset in one call. The current bar, its offset
 * and the invalid flag live in the shared series manager, so code that moves them must put them
 * back.
 */
#include "formulas/functions/builtins.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "analysis/calc/calcatr.h"
#include "analysis/calc/indicatorcalcs.h"
#include "analysis/studies/daystudies.h"
#include "analysis/studies/studyaux.h"
#include "core/data/chart.h"
#include "core/data/pricearray.h"
#include "formulas/language/formula.h"

namespace {

// ---- argument helpers ----

TSeriesManager& SM(TFormula& f)
{
  TSeriesManager* sm = f.Namespace()->Series();
  if (!sm || !sm->Chart())
    throw EFormulaError(QStringLiteral("Chart Assignment needed first"));
  return *sm;
}

int32_t Trunc(double v)
{
  // The limit of 2e9 lies inside the int32 range of about 2.147e9, so the cast cannot overflow;
  // NaN and infinity are turned away as well. The cut is toward zero: 2.9 gives 2 and -2.9 gives
  // -2.
  if (!std::isfinite(v) || v > 2e9 || v < -2e9)
    throw EFormulaError(QStringLiteral("formula error: %1 is no usable count.").arg(v));
  return int32_t(std::trunc(v));
}

double ArgOr(TFormula& f, int k, double def) { return f.ArgCount() > k ? f.Arg(k) : def; }

double NeedArg(TFormula& f, int k, int required)
{
  // The required count only fills the error message. The test is on the one argument asked for, so
  // optional arguments after it can be missing.
  if (f.ArgCount() <= k)
    throw EParamsIncorrect(f.OwnerName(), required);
  return f.Arg(k);
}

void CheckCount(TFormula& f, int n)
{
  if (n > 0 && f.ArgCount() != n)
    throw EParamsIncorrect(f.OwnerName(), n);
}

// The 1-based bar `back` bars before the current one; outside the data the bar
// is invalid and the read raises.
int32_t BarBack(TFormula& f, int32_t back)
{
  TSeriesManager& sm = SM(f);
  // A count back becomes a negative offset: with the current bar at 50, a back of 3 reads bar 47.
  // The offset belongs to the shared manager, so it is set to 0 again on both ways out and does
  // not shift later reads.
  sm.SetOffset(-back);
  try {
    const int32_t b = sm.ReadBarNumber();
    sm.SetOffset(0);
    return b;
  } catch (...) {
    sm.SetOffset(0);
    throw;
  }
}

int32_t BackArg(TFormula& f, int k) { return f.ArgCount() > k ? Trunc(f.Arg(k)) : 0; }

[[noreturn]] void OutOfData(TFormula& f, const QString& text)
{
  // The flag is set before the raise so that TBarMover::At can tell a bar without enough data,
  // which it reports as having no value, from a real fault, which it passes on.
  SM(f).SetInvalid(true);
  throw EFormulaError(text);
}

// Evaluates x at index i of the chart, restoring the current bar after.
struct TBarMover {
  TSeriesManager& sm;
  int32_t saved;
  bool savedInvalid;
  // Index and invalid flag are saved here and put back by the destructor, so they are restored
  // even when the evaluated formula raises. The offset is not saved but set to 0, the value
  // BarBack leaves.
  explicit TBarMover(TSeriesManager& s) : sm(s), saved(s.CurrentIndex()), savedInvalid(s.Invalid()) {}
  ~TBarMover()
  {
    sm.SetCurrent(saved);
    sm.SetInvalid(savedInvalid);
    sm.SetOffset(0);
  }
  // Value of x at index, and whether that bar was valid.
  bool At(TFormula* x, int32_t index, double& v)
  {
    // The index is 0-based while bars count from 1, so callers pass bar - 1. Flag and offset are
    // reset for each bar, otherwise one invalid bar would mark the next one too.
    sm.SetCurrent(index);
    sm.SetInvalid(false);
    sm.SetOffset(0);
    try {
      v = x->GetValue();
    } catch (const EFormulaError&) {
      // An error with the flag set means that the bar lacks data and counts as no value; any other
      // error goes on to the caller.
      if (sm.Invalid())
        return false;
      throw;
    }
    return !sm.Invalid();
  }
};

// ---- direct functions ----

double FnSum(TFormula& f)
{
  const int32_t code = Trunc(NeedArg(f, 0, 2));
  const int32_t n = Trunc(NeedArg(f, 1, 2));
  const int32_t end = BarBack(f, BackArg(f, 2));
  TSeriesManager& sm = SM(f);
  // The window ends at the bar and includes it: end 10 and n 3 give bars 8, 9 and 10. With n of 0
  // or less start lies past end, the loop does not run and the sum is 0.
  const int32_t start = end - n + 1;
  if (n > 0 && start < 1)
    OutOfData(f, QStringLiteral("Offset out of range in Sum"));
  double s = 0;
  for (int32_t b = start; b <= end; ++b)
    s += sm.Price(code, b);
  return s;
}

double FnRange(TFormula& f)
{
  CheckCount(f, 3);
  // All three go to float first, so that a price held as float compares equal to a limit such as
  // 0.1 given as a double. Both limits belong to the range.
  const float x = float(f.Arg(0)), lo = float(f.Arg(1)), hi = float(f.Arg(2));
  return (lo <= x && x <= hi) ? 1.0 : 0.0;
}

double FnNot(TFormula& f)
{
  CheckCount(f, 1);
  return f.Arg(0) == 0.0 ? 1.0 : 0.0;
}

double FnAbs(TFormula& f)
{
  CheckCount(f, 1);
  return std::fabs(f.Arg(0));
}

double FnBar(TFormula& f)
{
  const int32_t code = Trunc(NeedArg(f, 0, 1));
  return SM(f).Price(code, BarBack(f, BackArg(f, 1)));
}

double FnBarNumber(TFormula& f)
{
  CheckCount(f, 1);
  return SM(f).Chart()->BarOfDate(f.Arg(0));
}

// The price code is a template argument, so each code has a routine of its own; PriceReadCode
// relies on that to tell from the address alone which price a call reads.
template <int Code>
double FnPrice(TFormula& f)
{
  return SM(f).Price(Code, BarBack(f, BackArg(f, 0)));
}

double FnIB(TFormula& f) { return IsInsideBar(*SM(f).Chart(), BarBack(f, BackArg(f, 0))) ? 1.0 : 0.0; }
double FnOB(TFormula& f) { return IsOutsideBar(*SM(f).Chart(), BarBack(f, BackArg(f, 0))) ? 1.0 : 0.0; }

double FnNR(TFormula& f)
{
  const int32_t n = Trunc(NeedArg(f, 0, 1));
  return IsNarrowestRange(*SM(f).Chart(), BarBack(f, BackArg(f, 1)), n) ? 1.0 : 0.0;
}

double FnWR(TFormula& f)
{
  const int32_t n = Trunc(NeedArg(f, 0, 1));
  return IsWidestRange(*SM(f).Chart(), BarBack(f, BackArg(f, 1)), n) ? 1.0 : 0.0;
}

template <int Which>
double FnExtreme(TFormula& f)
{
  const int32_t n = Trunc(NeedArg(f, 0, 1));
  const int32_t bar = BarBack(f, BackArg(f, 1));
  if (n < 1)
    return 0.0;
  const int32_t start = bar - n + 1;
  if (start < 1)
    OutOfData(f, QStringLiteral("Series Bar Number out of Range: %1").arg(start - 1));
  const TChart& c = *SM(f).Chart();
  int32_t at = 0;
  switch (Which) {
  case 0:
    return MaxHigh(c, start, n, at);
  case 1:
    return MinLow(c, start, n, at);
  case 2:
    return MaxClose(c, start, n, at);
  default:
    return MinClose(c, start, n, at);
  }
}

// Stands behind the bare names such as HH, which need a bar count: using one without brackets
// raises the parameter error.
double FnBareCount(TFormula& f) { throw EParamsIncorrect(f.OwnerName(), 1); }

template <bool High>
double FnBHBL(TFormula& f)
{
  const int32_t n = Trunc(NeedArg(f, 0, 1));
  int32_t bar = BarBack(f, BackArg(f, 1));
  const TChart& c = *SM(f).Chart();
  double v = High ? 0.0 : 1.7e308;
  int found = 0;
  // Inside bars are passed over and not counted, so the walk can reach further back than n bars:
  // with n 3 and one inside bar in between it covers 4 bars. If the data ends first, the bar is
  // marked invalid below, but the value found so far is still returned.
  for (; bar >= 1 && found < n; --bar) {
    if (IsInsideBar(c, bar))
      continue;
    v = High ? std::max(v, double(c.High(bar))) : std::min(v, double(c.Low(bar)));
    ++found;
  }
  if (found < n)
    SM(f).SetInvalid(true);
  return v;
}

double FnPctRange(TFormula& f)
{
  const int32_t code = Trunc(NeedArg(f, 0, 1));
  if (code != 0 && code != 3)
    throw EFormulaError(QStringLiteral("Open and Close are the only acceptable parameters for PctRange."));
  const int32_t bar = BarBack(f, BackArg(f, 1));
  const TBar& b = SM(f).Chart()->Bar(bar);
  const double range = double(b.High) - b.Low;
  if (range == 0.0)
    throw EFormulaError(QStringLiteral("Division by zero"));
  const double price = code == 0 ? b.Open : b.Close;
  // Tells where the price lies between low and high in percent: low 10, high 14 and close 13 give
  // 75. A bar whose high equals its low was refused above, as there is nothing to divide by.
  return (price - b.Low) / range * 100.0;
}

double FnHours(TFormula& f)
{
  CheckCount(f, 1);
  // Hours become a fraction of a day, so that they can be added to dates counted in days: 6 gives
  // 0.25. FnMinutes does the same with 1440, and 90 gives 0.0625.
  return f.Arg(0) / 24.0;
}

double FnMinutes(TFormula& f)
{
  CheckCount(f, 1);
  return f.Arg(0) / 1440.0;
}

template <bool Highest>
double FnHSTLST(TFormula& f)
{
  if (f.ArgCount() < 1)
    throw EParamsIncorrect(f.OwnerName(), 1);
  TSeriesManager& sm = SM(f);
  TFormula* x = f.ArgFormula(0);
  // The bar offset and the count are read before TBarMover starts to move the current bar, as both
  // belong to the bar the formula is evaluated at.
  const int32_t endBar = BarBack(f, BackArg(f, 2));
  const int32_t valid = endBar - std::max(sm.FirstValid(), 1) + 1;
  // Without a count the window is as long as the stretch from the first valid bar to the last: a
  // last index of 99 and a first valid bar of 15 give 99 + 2 - 15 = 86, the length of bars 15 to
  // 100.
  int32_t count = f.ArgCount() > 1 ? Trunc(f.Arg(1)) : sm.LastIndex() + 2 - std::max(sm.FirstValid(), 1);
  if (count < 0)
    OutOfData(f, QStringLiteral("Function HST: BarsBack parameter must be a positive number"));
  if (count > endBar || (f.ArgCount() > 1 && count > std::max(valid, 0) && count > endBar))
    OutOfData(f, QStringLiteral("Function HST: BarsBack parameter exceed valid bars in the file"));
  double best = Highest ? -DBL_MAX : 1.7e308;
  TBarMover mover(sm);
  // A count of 5 ending at bar 20 covers bars 16 to 20. Bars where x has no valid value are left
  // out; if none is valid, or the count is 0, the start value of best is returned.
  for (int32_t b = endBar - count + 1; b <= endBar; ++b) {
    double v = 0;
    if (!mover.At(x, b - 1, v))
      continue;
    best = Highest ? std::max(best, v) : std::min(best, v);
  }
  return best;
}

template <bool Up>
double FnTurn(TFormula& f)
{
  if (f.ArgCount() < 1)
    throw EParamsIncorrect(f.OwnerName(), 1);
  TSeriesManager& sm = SM(f);
  TFormula* x = f.ArgFormula(0);
  const int32_t bar = BarBack(f, BackArg(f, 1));
  // Three bars are needed, the bar itself and the two before it. With fewer, or with one of them
  // invalid, the result is 0 without an error.
  if (bar < 3)
    return 0.0;
  TBarMover mover(sm);
  double c = 0, d = 0, e = 0;
  if (!mover.At(x, bar - 1, c) || !mover.At(x, bar - 2, d) || !mover.At(x, bar - 3, e))
    return 0.0;
  // In time order, 12, 10, 11 is a turn up and 10, 12, 11 a turn down. Equal neighbours are no
  // turn, and comparing as float keeps differences below float precision from making one.
  const float fc = float(c), fd = float(d), fe = float(e);
  return (Up ? (fc > fd && fd < fe) : (fc < fd && fd > fe)) ? 1.0 : 0.0;
}

// ---- series functions ----

enum TParamType { ptInt, ptSingle };

// An entry's place in the Kinds list is its kind number, used in function ids and cache keys.
// Several entries can share one Compute and differ only in the line they read or in how they read
// it, as the upper and lower bands do.
struct TSeriesKind {
  const char* Name;  // without "!(" or "("
  // Setup insists on exactly this many arguments when the number is above zero. With a negative
  // number it does not check the count, and missing arguments take the defaults.
  int FirstCount;    // of the "!(" form
  int Params;        // parameters; the "(" form takes one more, the bar offset
  // One pair for each parameter. The length of this list sets the length of the parameter vector,
  // and the type decides whether a value is cut to a whole number or stored in float precision.
  std::vector<std::pair<TParamType, double>> Defaults;
  // Fills the series from the parameters; false on failure.
  std::function<bool(const TChart&, const std::vector<double>&, TCachedSeries&)> Compute;
  const char* Failure;
  // Which line is read and how; -1 for the day studies.
  int Line;
  int Displacement;  // parameter index of a displacement, or -1
  int Value;         // 0 the line's value, 1 DI up, 2 DI down, 3 VTF up, 4 VTF down, 5 crossover
  bool Exists = true;
};

int I(const std::vector<double>& p, int k) { return int(p[size_t(k)]); }
float F(const std::vector<double>& p, int k) { return float(p[size_t(k)]); }

std::vector<float> Items(const TPriceArray& a, int32_t count)
{
  // Items beyond the array read as 0.
  std::vector<float> v(static_cast<size_t>(std::max(count, 0)), 0.0f);
  // Price arrays count from 1 and the vector from 0, so the value of bar b ends up at index b - 1.
  // ReadLine and Column depend on that.
  const int32_t held = std::min(count, a.Count());
  if (held > 0)
    std::copy_n(a.ItemAddress(1), held, v.begin());
  return v;
}

void AddLine(TCachedSeries& s, const TPriceArray& a, int32_t count)
{
  // Values and first valid bar are appended together, so that one index serves both lists. The
  // order of the AddLine calls gives the line numbers that a kind's Line refers to.
  s.Lines.push_back(Items(a, count));
  s.FirstValid.push_back(a.FirstValid());
}

// Price codes 3, 6 and 7 become 0, 1 and 2, the numbering handed to the calculations. The message
// comes from the caller, so that the error names the indicator concerned.
int32_t PriceType(int code, const char* message)
{
  switch (code) {
  case 3:
    return 0;
  case 6:
    return 1;
  case 7:
    return 2;
  default:
    throw EFormulaError(QString::fromLatin1(message));
  }
}

const char* kBolPrice = "Close, HL and HLC are the only valid price types for the Bollinger indicator.";
const char* kMacdPrice = "Close, C, HL, and HLC are the only valid types for the MACDHisto indicator.";
const char* kMaoscPrice = "Close, C, HL, and HLC are the only valid types for the MAOsc indicator.";

bool MA(const TChart& c, TCachedSeries& s, int len, int price, int type)
{
  const int32_t n = c.BarCount();
  TPriceArray out(n);
  const bool ok = CalcMovingAverage(c, out, n, len, uint8_t(price), type);
  AddLine(s, out, n);
  return ok;
}

bool QvOsc(const TChart& c, TCachedSeries& s, int a, int b, int cc, int d)
{
  const int32_t n = c.BarCount();
  TPriceArray o(n), m1(n), m2(n);
  const bool ok = CalcQvOscillator(c, o, m1, m2, n, a, b, cc, d);
  AddLine(s, o, n);
  AddLine(s, m1, n);
  AddLine(s, m2, n);
  return ok;
}

using P = std::vector<double>;
const std::pair<TParamType, double> iz{ptInt, 0}, i1{ptInt, 1}, i3{ptInt, 3};

std::vector<TSeriesKind>& Kinds()
{
  static std::vector<TSeriesKind> kinds = [] {
    std::vector<TSeriesKind> k;
    // Day studies have no Compute and a Line of -1. ValueAt turns to MakeDayStudy for them before
    // it would reach Ensure, so the null function is not called.
    auto dayStudy = [&](const char* name) {
      k.push_back({name, -1, 1, {i1}, nullptr, "", -1, -1, 0});
    };
    dayStudy("RD");
    dayStudy("KRD");
    dayStudy("OSRD");
    dayStudy("OSKRD");
    dayStudy("SD");
    dayStudy("SBRD");
    dayStudy("RCD");
    // Only parameters 0 and 1, the length and the price code, reach the calculation. Parameter 2
    // is the displacement, applied later when ValueAt or Column reads the line.
    auto maKind = [](int type) {
      return [type](const TChart& c, const P& p, TCachedSeries& s) { return MA(c, s, I(p, 0), I(p, 1), type); };
    };
    k.push_back({"MA", -1, 3, {iz, i3, iz}, maKind(0), "Moving average failed", 0, 2, 0});
    k.push_back({"EMA", -1, 3, {iz, i3, iz}, maKind(1), "Moving average failed", 0, 2, 0});
    auto dbl = [](int type) {
      return [type](const TChart& c, const P& p, TCachedSeries& s) {
        const int32_t n = c.BarCount();
        TPriceArray out(n);
        const bool ok = CalcDoubleMA(c, out, n, I(p, 0), I(p, 1), uint8_t(I(p, 2)), type);
        AddLine(s, out, n);
        return ok;
      };
    };
    k.push_back({"DblMA", -2, 4, {iz, iz, i3, iz}, dbl(0), "Double Moving average failed", 0, 3, 0});
    k.push_back({"DblEMA", -2, 4, {iz, iz, i3, iz}, dbl(1), "Double Moving average failed", 0, 3, 0});
    k.push_back({"ADX", 1, 1, {iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray out(n);
                   const bool ok = CalcADX(c, out, n, I(p, 0), I(p, 0));
                   AddLine(s, out, n);
                   return ok;
                 },
                 "ADX failed", 0, -1, 0});
    // Both lines are kept, plus as 0 and minus as 1, because DIUp and DIDn compare the two when
    // they are read.
    auto di = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      TPriceArray plus(n), minus(n);
      const bool ok = CalcDI(c, plus, minus, n, I(p, 0));
      AddLine(s, plus, n);
      AddLine(s, minus, n);
      return ok;
    };
    k.push_back({"DIUp", 1, 1, {iz}, di, "DIUp or DIDown failed", 0, -1, 1});
    k.push_back({"DIDn", 1, 1, {iz}, di, "DIUp or DIDown failed", 0, -1, 2});
    auto vtf = [](bool fixedMin) {
      return [fixedMin](const TChart& c, const P& p, TCachedSeries& s) {
        const int32_t n = c.BarCount();
        TPriceArray avg(n), trend(n);
        const bool ok = CalcVTF(c, avg, trend, n, I(p, 0), fixedMin ? 2 : I(p, 2), F(p, 1));
        AddLine(s, avg, n);
        AddLine(s, trend, n);
        return ok;
      };
    };
    k.push_back({"VaMA", 2, 2, {iz, {ptSingle, 0.25}}, vtf(true), "VaMa, VTFUp or VTFDown failed", 1, -1, 0});
    k.push_back({"VTFUp", 3, 3, {iz, {ptSingle, 0.25}, i1}, vtf(false), "VaMa, VTFUp or VTFDown failed", 1, -1, 3});
    k.push_back({"VTFDn", 3, 3, {iz, {ptSingle, 0.25}, i1}, vtf(false), "VaMa, VTFUp or VTFDown failed", 1, -1, 4});
    auto kelt = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      TPriceArray mid(n), up(n), lo(n);
      const bool ok = CalcKeltnerBands(c, mid, up, lo, n, I(p, 0), I(p, 1), I(p, 2), F(p, 3), F(p, 3));
      AddLine(s, up, n);
      AddLine(s, lo, n);
      return ok;
    };
    k.push_back({"KELTU", -2, 4, {iz, iz, iz, {ptSingle, 2.0}}, kelt, "KATR failed", 0, -1, 0});
    k.push_back({"KELTL", -2, 4, {iz, iz, iz, {ptSingle, 2.0}}, kelt, "KATR failed", 1, -1, 0});
    auto bol = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      const int32_t pt = PriceType(I(p, 2), kBolPrice);
      TPriceArray up(n), mid(n), lo(n), pos(n), width(n);
      const bool ok = CalcBollingerBands(c, up, mid, lo, pos, width, n, I(p, 0), I(p, 0), pt, I(p, 3), F(p, 1),
                                         F(p, 1));
      AddLine(s, up, n);
      AddLine(s, lo, n);
      return ok;
    };
    k.push_back({"BOLL", -2, 4, {iz, {ptSingle, 0}, i3, iz}, bol, "Bollinger failed", 1, -1, 0});
    k.push_back({"BOLU", -2, 4, {iz, {ptSingle, 0}, i3, iz}, bol, "Bollinger failed", 0, -1, 0});
    auto mapct = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      TPriceArray mid(n), up(n), lo(n);
      // The percentage becomes a factor around 1: a parameter of 3 gives pct 0.03, hence 1.03 for
      // the upper band and 0.97 for the lower.
      const float pct = F(p, 1) / 100.0f;
      const bool ok = CalcMAPercentBands(c, mid, up, lo, n, I(p, 0), uint8_t(I(p, 2)), I(p, 3), 1.0f + pct,
                                         1.0f - pct, 0);
      AddLine(s, up, n);
      AddLine(s, lo, n);
      return ok;
    };
    k.push_back({"MAPCTU", -2, 4, {iz, {ptSingle, 0}, i3, iz}, mapct, "MaPctU or MaPctL failed", 0, -1, 0});
    k.push_back({"MAPCTL", -2, 4, {iz, {ptSingle, 0}, i3, iz}, mapct, "MaPctU or MaPctL failed", 1, -1, 0});
    k.push_back({"HVR", 2, 2, {iz, iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray out(n);
                   const bool ok = CalcHVR(c, out, n, I(p, 0), I(p, 1));
                   AddLine(s, out, n);
                   return ok;
                 },
                 "HVR failed", 0, -1, 0});
    k.push_back({"MACDHisto", -4, 5, {i3, i1, i1, i1, iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   const int32_t pt = PriceType(I(p, 0), kMacdPrice);
                   TPriceArray out(n);
                   const bool ok = CalcMACDHistogram(c, out, n, I(p, 4), pt, I(p, 1), I(p, 2), I(p, 3));
                   AddLine(s, out, n);
                   return ok;
                 },
                 "MACDHisto failed", 0, -1, 0});
    k.push_back({"MAOSC", 4, 4, {i3, iz, iz, iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   const int32_t pt = PriceType(I(p, 0), kMaoscPrice);
                   TPriceArray osc(n), sig(n);
                   const bool ok = CalcMAOscillator(c, osc, sig, n, I(p, 3), pt, I(p, 1), I(p, 2), I(p, 1));
                   AddLine(s, osc, n);
                   return ok;
                 },
                 "MAOSC failed", 0, -1, 0});
    k.push_back({"ATR", 1, 1, {iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray out(n);
                   const bool ok = CalcATR(c, out, n, I(p, 0));
                   AddLine(s, out, n);
                   return ok;
                 },
                 "ATR failed", 0, -1, 0});
    k.push_back({"RSI", 1, 1, {iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray out(n);
                   const bool ok = CalcRSI(c, out, n, I(p, 0));
                   AddLine(s, out, n);
                   return ok;
                 },
                 "RSI failed", 0, -1, 0});
    k.push_back({"RSIMA", 2, 2, {iz, iz},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray rsi(n), avg(n);
                   const bool ok = CalcRSIWithMA(c, rsi, avg, n, I(p, 0), I(p, 1));
                   AddLine(s, avg, n);
                   return ok;
                 },
                 "RSI failed", 0, -1, 0});
    auto stoch = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      TPriceArray kk(n), d(n);
      const bool ok = CalcStochasticK(c, kk, d, n, I(p, 0), I(p, 1), I(p, 2));
      AddLine(s, kk, n);
      AddLine(s, d, n);
      return ok;
    };
    k.push_back({"STOCHK", 3, 3, {iz, iz, iz}, stoch, "StochK failed", 0, -1, 0});
    k.push_back({"STOCHD", 3, 3, {iz, iz, iz}, stoch, "StochK failed", 1, -1, 0});
    auto qv = [](const TChart& c, const P& p, TCachedSeries& s) { return QvOsc(c, s, I(p, 0), I(p, 1), I(p, 2), I(p, 3)); };
    k.push_back({"QvOSC", 4, 4, {iz, iz, iz, iz}, qv, "QvOSC failed", 0, -1, 0});
    k.push_back({"QvOSCMA1", 4, 4, {iz, iz, iz, iz}, qv, "QvOSC failed", 1, -1, 0});
    k.push_back({"QvOSCMA2", 4, 4, {iz, iz, iz, iz}, qv, "QvOSC failed", 2, -1, 0});
    auto qvs = [](const TChart& c, const P& p, TCachedSeries& s) {
      const int32_t n = c.BarCount();
      TPriceArray kk(n), d(n);
      const bool ok = CalcQvStochastic(c, kk, d, n, I(p, 0), I(p, 1), I(p, 2), I(p, 3));
      AddLine(s, kk, n);
      AddLine(s, d, n);
      return ok;
    };
    k.push_back({"QvSTOCK", 4, 4, {iz, iz, iz, iz}, qvs, "QvSTOC(K or D) failed", 0, -1, 0});
    k.push_back({"QvSTOCD", 4, 4, {iz, iz, iz, iz}, qvs, "QvSTOC(K or D) failed", 1, -1, 0});
    // Crossovers: lines 0 and 1 are the two series; parameter 0 is the mode.
    auto maCross = [](int type) {
      return [type](const TChart& c, const P& p, TCachedSeries& s) {
        // Parameters 1 to 3 are length, price code and displacement of the first average, 4 to 6
        // those of the second. The displacements are left to CrossValue, which finds them at 3 and
        // 6 through CrossLayout. A failure raises here, so the kind's own failure text stays
        // empty.
        if (!MA(c, s, I(p, 1), I(p, 2), type))
          throw EFormulaError(QStringLiteral("Crossover: Short Moving average failed"));
        if (!MA(c, s, I(p, 4), I(p, 5), type))
          throw EFormulaError(QStringLiteral("Crossover: Long Moving average failed"));
        return true;
      };
    };
    k.push_back({"MACrossover", 7, 7, {iz, iz, i3, iz, iz, i3, iz}, maCross(0), "", 0, -1, 5});
    k.push_back({"EMACrossover", 7, 7, {iz, iz, i3, iz, iz, i3, iz}, maCross(1), "", 0, -1, 5});
    const std::pair<TParamType, double> sz{ptSingle, 0};
    k.push_back({"QvOSCCrossover2", -11, 14, {iz, i1, i1, iz, iz, iz, i1, i1, iz, iz, iz, sz, sz, i1},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   TCachedSeries a, b;
                   // Both numbers index lists of three lines further down, so they are checked
                   // before anything is calculated.
                   if (I(p, 5) < 0 || I(p, 5) > 2 || I(p, 10) < 0 || I(p, 10) > 2)
                     throw EFormulaError(QStringLiteral("ResultLine parameter must be: Raw, Avg1 or Avg2"));
                   if (!QvOsc(c, a, I(p, 1), I(p, 2), I(p, 3), I(p, 4)))
                     throw EFormulaError(QStringLiteral("QvOSCCrossover2: First Series failed"));
                   if (!QvOsc(c, b, I(p, 6), I(p, 7), I(p, 8), I(p, 9)))
                     throw EFormulaError(QStringLiteral("QvOSCCrossover2: Second Series failed"));
                   s.Lines = {a.Lines[size_t(I(p, 5))], b.Lines[size_t(I(p, 10))]};
                   s.FirstValid = {a.FirstValid[size_t(I(p, 5))], b.FirstValid[size_t(I(p, 10))]};
                   return true;
                 },
                 "", 0, -1, 5});
    k.push_back({"QvOSCCrossover1", -10, 10, {iz, i1, i1, iz, iz, iz, iz, sz, sz, i1},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   TCachedSeries a;
                   if (I(p, 5) < 0 || I(p, 5) > 2 || I(p, 6) < 0 || I(p, 6) > 2)
                     throw EFormulaError(QStringLiteral("ResultLine parameter must be: Raw, Avg1 or Avg2"));
                   if (!QvOsc(c, a, I(p, 1), I(p, 2), I(p, 3), I(p, 4)))
                     throw EFormulaError(QStringLiteral("QvOSCCrossover1 failed."));
                   s.Lines = {a.Lines[size_t(I(p, 5))], a.Lines[size_t(I(p, 6))]};
                   s.FirstValid = {a.FirstValid[size_t(I(p, 5))], a.FirstValid[size_t(I(p, 6))]};
                   return true;
                 },
                 "", 0, -1, 5});
    k.push_back({"StocKDCrossover", -4, 7, {iz, iz, iz, iz, sz, sz, i1},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray kk(n), d(n);
                   if (!CalcStochasticK(c, kk, d, n, I(p, 1), I(p, 2), I(p, 3)))
                     throw EFormulaError(QStringLiteral("StochKDCrossover failed"));
                   AddLine(s, kk, n);
                   AddLine(s, d, n);
                   return true;
                 },
                 "", 0, -1, 5});
    k.push_back({"QvStocKDCrossover", -5, 8, {iz, i1, iz, iz, iz, sz, sz, i1},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray kk(n), d(n);
                   if (!CalcQvStochastic(c, kk, d, n, I(p, 1), I(p, 2), I(p, 3), I(p, 4)))
                     throw EFormulaError(QStringLiteral("QvStocKDCrossover failed"));
                   AddLine(s, kk, n);
                   AddLine(s, d, n);
                   return true;
                 },
                 "", 0, -1, 5});
    k.push_back({"RSIMaCrossover", -2, 6, {iz, iz, iz, sz, sz, i1},
                 [](const TChart& c, const P& p, TCachedSeries& s) {
                   const int32_t n = c.BarCount();
                   TPriceArray rsi(n), avg(n);
                   if (!CalcRSIWithMA(c, rsi, avg, n, I(p, 1), I(p, 2)))
                     throw EFormulaError(QStringLiteral("RSIMa in Crossover failed"));
                   AddLine(s, rsi, n);
                   AddLine(s, avg, n);
                   return true;
                 },
                 "", 0, -1, 5});
    return k;
  }();
  return kinds;
}

int KindIndex(const char* name)
{
  auto& k = Kinds();
  for (int i = 0; i < int(k.size()); ++i)
    if (qstrcmp(k[size_t(i)].Name, name) == 0)
      return i;
  return -1;
}

// Crossover layout: mode, then thresholds and include count by function.
struct TCrossLayout {
  // An index of -1 says that the function has no such parameter. CrossValue then works with 0,
  // which means no threshold, no displacement and a scan of one bar.
  int Up = -1, Down = -1, Include = -1, D1 = -1, D2 = -1;
  const char* Name;
};

TCrossLayout CrossLayout(const char* name)
{
  const QByteArray n(name);
  if (n == "MACrossover" || n == "EMACrossover")
    return {-1, -1, -1, 3, 6, "MaCrossover"};
  if (n == "QvOSCCrossover2")
    return {11, 12, 13, -1, -1, "QvOSCCrossover2"};
  if (n == "QvOSCCrossover1")
    return {7, 8, 9, -1, -1, "QvOSCCrossover1"};
  if (n == "StocKDCrossover")
    return {4, 5, 6, -1, -1, "StocKDCrossover"};
  if (n == "QvStocKDCrossover")
    return {5, 6, 7, -1, -1, "QvStocKDCrossover"};
  // RSIMaCrossover has no test of its own and takes whatever is left, so a new crossover kind
  // needs its own branch above.
  return {3, 4, 5, -1, -1, "RSIMaCrossover"};
}

double ReadLine(TSeriesManager& sm, const TCachedSeries& s, int line, int32_t bar, bool& ok)
{
  const int32_t first = s.FirstValid[size_t(line)];
  // The first valid bar is reported whether or not the read succeeds. A bar before it, or past the
  // end of the line, is marked invalid and yields 0 instead of raising: with first 14, bar 13 is
  // invalid and bar 14 reads element 13.
  sm.NoteFirstValid(first);
  if (bar < first || bar < 1 || bar > int32_t(s.Lines[size_t(line)].size())) {
    sm.SetInvalid(true);
    ok = false;
    return 0.0;
  }
  ok = true;
  return s.Lines[size_t(line)][size_t(bar - 1)];
}

double CrossValue(TSeriesManager& sm, const TSeriesKind& kind, const std::vector<double>& p,
                  const TCachedSeries& s, int32_t bar)
{
  const TCrossLayout L = CrossLayout(kind.Name);
  const int mode = I(p, 0);
  const int include = L.Include >= 0 ? I(p, L.Include) : 0;
  const int d1 = L.D1 >= 0 ? I(p, L.D1) : 0, d2 = L.D2 >= 0 ? I(p, L.D2) : 0;
  const float up = L.Up >= 0 ? F(p, L.Up) : 0.0f, down = L.Down >= 0 ? F(p, L.Down) : 0.0f;
  // The series' start counts for the scan even when an earlier bar is read first.
  sm.NoteFirstValid(s.FirstValid[0] + d1 + std::max(include - 1, 0) + 1);
  // The oldest value the scan needs lies include bars back. For a series that starts at 14 with
  // include 3 and no displacement, the first usable bar is 14 + 0 + 2 + 1 = 17, whose scan begins
  // by comparing bar 14 with bar 15.
  sm.NoteFirstValid(s.FirstValid[1] + d2 + std::max(include - 1, 0) + 1);
  // n counts down, so the scan goes from the oldest bar to the current one and stops at the first
  // crossing. With include 3 and bar 20 it compares 17 with 18, then 18 with 19, then 19 with 20.
  int n = std::max(include - 1, 0);
  int crossing = 0;
  while (true) {
    bool ok1, ok2, ok3, ok4;
    const float s1 = float(ReadLine(sm, s, 0, bar - d1 - n, ok1));
    const float p1 = float(ReadLine(sm, s, 0, bar - d1 - n - 1, ok2));
    const float s2 = float(ReadLine(sm, s, 1, bar - d2 - n, ok3));
    const float p2 = float(ReadLine(sm, s, 1, bar - d2 - n - 1, ok4));
    if (!(ok1 && ok2 && ok3 && ok4)) {
      crossing = 0;
      break;
    }
    // An upward crossing starts below or level and must end strictly above, so lines that touch
    // and then part count: 5 against 5, then 6 against 5, gives 1. Lines that merely meet give 0.
    crossing = (s1 > s2 && p1 <= p2) ? 1 : (s1 < s2 && p1 >= p2) ? -1 : 0;
    // A threshold of 0 or less is off. With up at 20, an upward crossing counts only when both
    // earlier values were at most 20; the down threshold asks for earlier values of at least its
    // own.
    if (crossing == 1 && up > 0 && (p1 > up || p2 > up))
      crossing = 0;
    if (crossing == -1 && down > 0 && (p1 < down || p2 < down))
      crossing = 0;
    --n;
    if (n < 0 || crossing != 0)
      break;
  }
  // Mode 0 takes either direction, 1 only up, 2 only down, and 3 gives the sign, so a downward
  // crossing is -1. Setup has refused other modes.
  switch (mode) {
  case 0:
    return std::abs(crossing);
  case 1:
    return crossing == 1 ? 1 : 0;
  case 2:
    return crossing == -1 ? 1 : 0;
  default:
    return crossing;
  }
}

// The objects built on nullptr serve only to call CreateWithDegree and are gone at once; the
// caller owns the study returned. A name without a test of its own gives the study made through
// TRCDStudy.
std::unique_ptr<TDayStudy> MakeDayStudy(const char* name, int degree)
{
  const QByteArray n(name);
  if (n == "RD")
    return TRDStudy(nullptr).CreateWithDegree(degree);
  if (n == "KRD")
    return TKRDStudy(nullptr).CreateWithDegree(degree);
  if (n == "OSRD")
    return TOSRDStudy(nullptr).CreateWithDegree(degree);
  if (n == "OSKRD")
    return TOSKRDStudy(nullptr).CreateWithDegree(degree);
  if (n == "SD")
    return TSDStudy(nullptr).CreateWithDegree(degree);
  if (n == "SBRD")
    return TSBRDStudy(nullptr).CreateWithDegree(degree);
  return TRCDStudy(nullptr).CreateWithDegree(degree);
}

// The function id of a series built-in: kind index, plus 1000 for the "(" form.
constexpr int kOneOff = 1000;

double SeriesSetupRoutine(TFormula& call)
{
  // The call has no value of its own, hence the 0. Its effect is to store the arguments as
  // parameters for the entries that read the series.
  call.Func->Setup(call, call.FirstCount);
  return 0.0;
}

double SeriesEntryRoutine(TFormula& f)
{
  if (!f.Series)
    throw EFormulaError(QStringLiteral("formula error: the series of %1 is gone.").arg(f.OwnerName()));
  // Each kind has at least one parameter, so an empty list means that no setup has run yet. The
  // entry then runs the setup from the stored call, which lets it be evaluated ahead of the "!("
  // call.
  if (f.Series->Params().empty()) {
    TFormula* call = f.Series->SetupCall();
    if (!call)
      throw EFormulaError(QStringLiteral("formula error: the series of %1 is gone.").arg(f.OwnerName()));
    f.Series->Setup(*call, call->FirstCount);
  }
  if (f.SecondCount > 0)
    CheckCount(f, f.SecondCount);
  const int32_t back = f.ArgCount() > 0 ? Trunc(f.Arg(0)) : 0;
  return f.Series->ValueAt(f, back);
}

// Makes the function object of a "!(" call and the entries of its series.
void MakeSeries(TFormula& call)
{
  call.Func = std::make_shared<TFuncClass>(call.FunctionId);
  call.Func->SetSetupCall(&call);
  TFormula* owner = call.Owner();
  if (owner && !owner->IsInstance()) {
    if (TFormula* s = call.Namespace()->MakeSeriesEntries(owner, &call))
      s->Native = &SeriesEntryRoutine;
  }
  // From now on the call runs the setup alone, so its function object and entries are made once.
  call.Native = &SeriesSetupRoutine;
}

double SeriesCreateRoutine(TFormula& call)
{
  MakeSeries(call);
  return SeriesSetupRoutine(call);
}

double OneOffRoutine(TFormula& call)
{
  // MA is kind 7, so its "!(" form has id 7 and its "(" form id 1007.
  const int kind = call.FunctionId - kOneOff;
  const TSeriesKind& k = Kinds()[size_t(kind)];
  // The bar offset comes last, after the parameters: MA(20, 3, 0, 1) has length 20, price code 3
  // and displacement 0, and reads one bar back.
  CheckCount(call, k.Params + 1);
  if (!call.Func)
    call.Func = std::make_shared<TFuncClass>(kind);
  // The count of 0 skips the check in Setup, which would not allow for the extra offset argument.
  // The object stays with the call, so later evaluations can reuse its series.
  call.Func->Setup(call, 0);
  return call.Func->ValueAt(call, Trunc(call.Arg(k.Params)));
}

struct TDirect {
  const char* Name;
  int First, Second;
  TNativeRoutine Routine;
};

}  // namespace

// ---- TFuncClass ----

void TFuncClass::Setup(TFormula& call, int count)
{
  // Arguments that are all numbers give the same parameters every time.
  if (&call == literalCall_)
    return;
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  if (count > 0 && call.ArgCount() != count)
    throw EParamsIncorrect(call.OwnerName(), count);
  const size_t n = k.Defaults.size();
  if (params_.size() != n) {
    params_.assign(n, 0.0);
    dirty_ = true;
  }
  for (size_t i = 0; i < n; ++i) {
    double v = k.Defaults[i].second;
    if (int(i) < call.ArgCount() && int(i) < k.Params) {
      v = call.Arg(int(i));
      // Parameters are stored in the precision the calculations take: 14.7 becomes 14 for a whole
      // number, and 0.1 its float value. Equal inputs then compare equal and find the same cached
      // series.
      v = k.Defaults[i].first == ptInt ? double(Trunc(v)) : double(float(v));
    }
    // dirty_ is set only on a real change, so repeated setups with the same values keep the
    // series.
    if (v != params_[i]) {
      params_[i] = v;
      dirty_ = true;
    }
  }
  if (k.Value == 5) {
    const int mode = int(params_[0]);
    // Checked here because the switch in CrossValue would return the signed value for an unknown
    // mode.
    if (mode < 0 || mode > 3)
      throw EFormulaError(QStringLiteral("%1 result must be Either, Up, Dn or Signed").arg(QString::fromLatin1(CrossLayout(k.Name).Name)));
  }
  bool literal = true;
  for (int i = 0; i < call.ArgCount() && i < k.Params; ++i) {
    const TFormula* a = call.ArgFormula(i);
    if (a->Native || a->Tokens().size() != 1 || a->Tokens()[0].Kind != tkLiteral)
      literal = false;
  }
  // Set last, after the checks, so a call that raised is checked again next time. The offset
  // argument of the "(" form plays no part in this, since Setup does not read it.
  literalCall_ = literal ? &call : nullptr;
}

void TFuncClass::Ensure(TFormula& call)
{
  TSeriesManager& sm = SM(call);
  // Nothing is done while parameters and generation are unchanged, which keeps a formula that runs
  // over many bars from looking up its lines at each one.
  if (!dirty_ && series_ && generation_ == sm.Generation())
    return;
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  std::vector<double> key;
  key.reserve(params_.size() + 1);
  // The kind leads the key, so that kinds with equal parameters do not share lines. MA with length
  // 20, price code 3 and no displacement has the key 7, 20, 3, 0.
  key.push_back(kind_);
  key.insert(key.end(), params_.begin(), params_.end());
  series_ = sm.Cached(key);
  if (!series_) {
    auto s = std::make_shared<TCachedSeries>();
    // When this fails nothing is stored and no series is held, so the next evaluation tries again.
    if (!k.Compute(*sm.Chart(), params_, *s))
      throw EFormulaError(QString::fromLatin1(k.Failure));
    series_ = s;
    sm.Store(key, s);
  }
  generation_ = sm.Generation();
  dirty_ = false;
}

double TFuncClass::ValueAt(TFormula& call, int32_t back)
{
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  TSeriesManager& sm = SM(call);
  const int32_t bar = BarBack(call, back);
  // Day studies have no stored lines and skip Ensure; a new study object is made for each bar
  // read.
  if (k.Line < 0) {
    auto study = MakeDayStudy(k.Name, int(params_[0]));
    return study->Evaluate(sm.Chart(), bar) ? 1.0 : 0.0;
  }
  Ensure(call);
  if (k.Value == 5)
    return CrossValue(sm, k, params_, *series_, bar);
  const int d = k.Displacement >= 0 ? int(params_[size_t(k.Displacement)]) : 0;
  // A positive displacement moves the line to later bars: with d 3, bar 50 shows the value
  // calculated for bar 47, and the first valid bar moves up by 3 as well.
  const int32_t at = bar - d;
  sm.NoteFirstValid(series_->FirstValid[size_t(k.Line)] + std::max(d, 0));
  bool ok = false;
  const double v = ReadLine(sm, *series_, k.Line, at, ok);
  if (!ok)
    return 0.0;
  switch (k.Value) {
  case 1:
  case 2: {
    bool ok2 = false;
    const double minus = ReadLine(sm, *series_, 1, at, ok2);
    const double diff = v - minus;
    return (k.Value == 1 ? diff > 0 : diff < 0) ? 1.0 : 0.0;
  }
  case 3:
    return v == 1.0 ? 1.0 : 0.0;
  case 4:
    return v == -1.0 ? 1.0 : 0.0;
  default:
    return v;
  }
}

bool TFuncClass::ColumnReady(const TFormula& call, uint64_t generation, const std::vector<double>& args,
                             int32_t& back) const
{
  // The method only asks and builds nothing: true means that Column can give this call's values
  // for a run of bars from the series already held. The call must be of the "(" form and of this
  // kind.
  if (call.Native != &OneOffRoutine || call.FunctionId - kOneOff != kind_)
    return false;
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  // Day studies have no line, and crossovers need several reads per bar, so neither can be copied
  // out as a column.
  if (k.Line < 0 || k.Value == 5 || call.ArgCount() != k.Params + 1 || int(args.size()) != call.ArgCount())
    return false;
  // The series must stem from an earlier Ensure with the current parameters and the same
  // generation, as it is not computed here.
  if (dirty_ || !series_ || generation_ != generation || params_.size() != k.Defaults.size())
    return false;
  // These are the limits of Trunc, but a value outside them gives false here instead of an error.
  auto usable = [](double v) { return std::isfinite(v) && v <= 2e9 && v >= -2e9; };
  // The parameters a setup would read from these arguments.
  for (size_t i = 0; i < k.Defaults.size(); ++i) {
    double v = k.Defaults[i].second;
    if (int(i) < k.Params) {
      v = args[i];
      if (k.Defaults[i].first == ptInt) {
        if (!usable(v))
          return false;
        v = std::trunc(v);
      } else {
        v = double(float(v));
      }
    }
    // The arguments can differ from those of the last setup. If length 20 is asked for while the
    // series was built with 14, its column would hold the wrong values.
    if (v != params_[i])
      return false;
  }
  const double b = args[size_t(k.Params)];
  if (!usable(b))
    return false;
  back = int32_t(std::trunc(b));
  return true;
}

bool TFuncClass::EntryColumnReady(const TFormula& entry, uint64_t generation, const std::vector<double>& args,
                                  int32_t& back) const
{
  // An entry carries no series parameters, so there are none to compare. It must read this very
  // object, and a setup must have run, which a filled params_ shows.
  if (entry.Native != &SeriesEntryRoutine || entry.Series.get() != this || params_.empty())
    return false;
  if (int(args.size()) != entry.ArgCount() || (entry.SecondCount > 0 && entry.ArgCount() != entry.SecondCount))
    return false;
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  if (k.Line < 0 || k.Value == 5 || dirty_ || !series_ || generation_ != generation)
    return false;
  back = 0;
  if (!args.empty()) {
    if (!std::isfinite(args[0]) || args[0] > 2e9 || args[0] < -2e9)
      return false;
    back = int32_t(std::trunc(args[0]));
  }
  return true;
}

void TFuncClass::Column(int32_t back, int32_t from, int32_t count, int32_t lastIndex, double* values,
                        uint8_t* invalid) const
{
  const TSeriesKind& k = Kinds()[size_t(kind_)];
  // ColumnReady or EntryColumnReady must have answered true first: series_ is used without a test,
  // and back is the offset they worked out.
  const TCachedSeries& s = *series_;
  const int d = k.Displacement >= 0 ? int(params_[size_t(k.Displacement)]) : 0;
  const std::vector<float>& line = s.Lines[size_t(k.Line)];
  const int32_t first = s.FirstValid[size_t(k.Line)];
  const int32_t size = int32_t(line.size());
  const std::vector<float>* minus = (k.Value == 1 || k.Value == 2) ? &s.Lines[1] : nullptr;
  const int32_t minusFirst = minus ? s.FirstValid[1] : 0;
  const int32_t minusSize = minus ? int32_t(minus->size()) : 0;
  for (int32_t j = 0; j < count; ++j) {
    // from and lastIndex are 0-based chart indexes, while at is a 1-based bar. With from 100, back
    // 1 and d 2, the first value has index 99 and comes from bar 98, element 97. The sum is done
    // in 64 bits because back can be near 2e9 in either direction.
    const int64_t index = int64_t(from) + j - back;
    const int64_t at = index + 1 - d;
    if (index < 0 || index > lastIndex || at < first || at < 1 || at > size) {
      // Flags are raised here but not cleared, so the caller has to pass an array already set to
      // 0.
      invalid[j] = 1;
      values[j] = 0.0;
      continue;
    }
    const double v = line[size_t(at - 1)];
    switch (k.Value) {
    case 1:
    case 2: {
      double m = 0.0;
      // A missing minus value flags the bar, yet the comparison still runs against 0, which gives
      // the same number as ValueAt.
      if (at < minusFirst || at > minusSize)
        invalid[j] = 1;
      else
        m = (*minus)[size_t(at - 1)];
      const double diff = v - m;
      values[j] = (k.Value == 1 ? diff > 0 : diff < 0) ? 1.0 : 0.0;
      break;
    }
    case 3:
      values[j] = v == 1.0 ? 1.0 : 0.0;
      break;
    case 4:
      values[j] = v == -1.0 ? 1.0 : 0.0;
      break;
    default:
      values[j] = v;
    }
  }
}

// ---- registration ----

namespace {
// The opening bracket is part of the name, so "HI(" and "HI" are separate entries that share a
// routine; the bare one reads the current bar.
const TDirect kDirect[] = {
    {"Sum(", -2, 0, FnSum},
    {"Range(", 3, 0, FnRange},
    {"Not(", 1, 0, FnNot},
    {"Abs(", 1, 0, FnAbs},
    {"Bar(", -1, 0, FnBar},
    {"BARNUMBER(", 1, 0, FnBarNumber},
    {"OP(", 0, 0, FnPrice<0>},
    {"HI(", 0, 0, FnPrice<1>},
    {"LO(", 0, 0, FnPrice<2>},
    {"CL(", 0, 0, FnPrice<3>},
    {"VO(", 0, 0, FnPrice<5>},
    {"OI(", 0, 0, FnPrice<4>},
    {"DT(", 0, 0, FnPrice<8>},
    {"TI(", 0, 0, FnPrice<9>},
    {"OP", 0, 0, FnPrice<0>},
    {"HI", 0, 0, FnPrice<1>},
    {"LO", 0, 0, FnPrice<2>},
    {"CL", 0, 0, FnPrice<3>},
    {"VO", 0, 0, FnPrice<5>},
    {"OI", 0, 0, FnPrice<4>},
    {"DT", 0, 0, FnPrice<8>},
    {"TI", 0, 0, FnPrice<9>},
    {"IB", 0, 0, FnIB},
    {"OB", 0, 0, FnOB},
    {"IB(", 0, 0, FnIB},
    {"OB(", 0, 0, FnOB},
    {"NR(", -1, 0, FnNR},
    {"WR(", -1, 0, FnWR},
    {"HH(", -1, 0, FnExtreme<0>},
    {"LL(", -1, 0, FnExtreme<1>},
    {"HC(", -1, 0, FnExtreme<2>},
    {"LC(", -1, 0, FnExtreme<3>},
    {"BH(", -1, -1, FnBHBL<true>},
    {"BL(", -1, -1, FnBHBL<false>},
    {"NR", 0, 0, FnBareCount},
    {"WR", 0, 0, FnBareCount},
    {"HH", 0, 0, FnBareCount},
    {"LL", 0, 0, FnBareCount},
    {"HC", 0, 0, FnBareCount},
    {"LC", 0, 0, FnBareCount},
    {"PCTRange(", -1, 0, FnPctRange},
    {"Hours(", 1, 0, FnHours},
    {"Minutes(", 1, 0, FnMinutes},
    {"LST(", -1, -1, FnHSTLST<false>},
    {"HST(", -1, -1, FnHSTLST<true>},
    {"TurnUp(", -1, -1, FnTurn<true>},
    {"TurnDn(", -1, -1, FnTurn<false>},
};

// Gives the order in which the series functions are registered, independent of their order in
// Kinds(). Each name must also stand there, spelled alike, because the index found for it is used
// unchecked.
const char* const kSeriesOrder[] = {"RD", "KRD", "OSRD", "OSKRD", "SD", "SBRD", "RCD", "MA", "EMA", "DblMA",
                                    "DblEMA", "ADX", "DIUp", "DIDn", "VaMA", "VTFUp", "VTFDn", "KELTU", "KELTL",
                                    "BOLL", "BOLU", "MAPCTU", "MAPCTL", "HVR", "MACDHisto", "MAOSC", "ATR",
                                    "RSI", "RSIMA", "STOCHK", "STOCHD", "QvOSC", "QvOSCMA1", "QvOSCMA2",
                                    "QvSTOCK", "QvSTOCD", "MACrossover", "EMACrossover", "QvOSCCrossover2",
                                    "QvOSCCrossover1", "StocKDCrossover", "QvStocKDCrossover", "RSIMaCrossover"};

struct TRegistration {
  QString Name;
  QString Upper;
  int First, Second;
  TNativeRoutine Routine;
  int Id;
  bool Always;
};

// The registration list, built once.
const std::vector<TRegistration>& Registrations()
{
  static const std::vector<TRegistration> list = [] {
    std::vector<TRegistration> v;
    for (const TDirect& d : kDirect)
      v.push_back({QString::fromLatin1(d.Name), QString(), d.First, d.Second, d.Routine, -1, false});
    for (const char* name : kSeriesOrder) {
      const int kind = KindIndex(name);
      v.push_back({QString::fromLatin1(name) + QStringLiteral("!("), QString(), Kinds()[size_t(kind)].FirstCount, 0,
                   &SeriesCreateRoutine, kind, false});
    }
    for (const char* name : kSeriesOrder) {
      if (qstrcmp(name, "MAOSC") == 0)
        continue;  // no "(" form
      const int kind = KindIndex(name);
      // Both counts are 0 because OneOffRoutine checks the number of arguments itself.
      v.push_back({QString::fromLatin1(name) + QStringLiteral("("), QString(), 0, 0, &OneOffRoutine, kind + kOneOff, true});
    }
    for (TRegistration& r : v)
      r.Upper = r.Name.toUpper();
    return v;
  }();
  return list;
}

template <typename TAdd>
void ForEachBuiltIn(TAdd add)
{
  for (const TRegistration& r : Registrations())
    add(r.Name, r.First, r.Second, r.Routine, r.Id, r.Always);
}
}  // namespace

void RegisterBuiltIns(TVariables* ns)
{
  ns->SetSeriesMaker(&MakeSeries);
  for (const TRegistration& r : Registrations()) {
    ns->AddFunction(r.Name, r.First, r.Second, r.Routine, r.Id, r.Routine == &SeriesCreateRoutine, r.Upper);
    // Relies on AddFunction having put the new entry at the end of the namespace.
    ns->At(ns->Count() - 1)->AlwaysRecompute = r.Always;
  }
}

int PriceReadCode(TNativeRoutine routine)
{
  // FnBar is not listed, since its price code is an argument known only when the formula runs; it
  // gives -1, like every other routine outside this table.
  static const std::pair<TNativeRoutine, int> kReads[] = {
      {&FnPrice<0>, 0}, {&FnPrice<1>, 1}, {&FnPrice<2>, 2}, {&FnPrice<3>, 3},
      {&FnPrice<4>, 4}, {&FnPrice<5>, 5}, {&FnPrice<8>, 8}, {&FnPrice<9>, 9},
  };
  for (const auto& r : kReads)
    if (r.first == routine)
      return r.second;
  return -1;
}

bool IsSeriesCall(const TFormula& call) { return call.Native == &OneOffRoutine; }

bool IsSeriesEntry(const TFormula& f) { return f.Native == &SeriesEntryRoutine; }

QStringList BuiltInNames()
{
  // Names come in registration order with their brackets, so a series function can appear twice,
  // as "MA!(" and "MA(".
  QStringList names;
  ForEachBuiltIn([&names](const QString& name, int, int, TNativeRoutine, int, bool) { names << name; });
  return names;
}
