#include "platform/indicalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/widevectors.h"

namespace {

constexpr int32_t kOk = MktSuccess;
constexpr int32_t kBad = MktInvalidParam;

// Work buffers kept per thread and only ever grown, so repeated calls allocate
// nothing. Slot 0 holds copies of inputs that overlap their output.
float* Scratch(int slot, int32_t n)
{
  thread_local std::vector<float> buffers[4];
  std::vector<float>& b = buffers[slot];
  if (b.size() < size_t(n))
    b.resize(size_t(n));
  return b.data();
}

bool Overlap(const void* a, const void* b, int32_t n)
{
  const auto pa = reinterpret_cast<uintptr_t>(a);
  const auto pb = reinterpret_cast<uintptr_t>(b);
  const uintptr_t bytes = uintptr_t(n) * sizeof(float);
  return pa < pb + bytes && pb < pa + bytes;
}

const float* Unaliased(const float* in, const float* out, int32_t n)
{
  if (!Overlap(in, out, n))
    return in;
  float* copy = Scratch(0, n);
  std::memcpy(copy, in, size_t(n) * sizeof(float));
  return copy;
}

int32_t ValueAt(const int32_t* p) { return p ? *p : 0; }

// max(x, 0) without a branch: price changes go either way at random, and a
// mispredicted branch costs more than the arithmetic. Exact for finite x.
inline double PositivePart(double x) { return 0.5 * (x + std::fabs(x)); }

// Whether item s + span - 1 lies before n, in 64 bits so that no length wraps.
bool Reaches(int32_t n, int32_t s, int64_t span) { return int64_t(s) + span - 1 < n; }

bool ValidMaCode(int32_t code) { return code == MktMaExponential || code == MktMaSimple; }

// Common checks: count, start and the series addresses.
bool BadFrame(int32_t count, int32_t start, std::initializer_list<const void*> series)
{
  if (count < 0 || start < 0 || start > count)
    return true;
  for (const void* p : series)
    if (!p)
      return true;
  return false;
}

// Running state of one moving average over a series: fed one item at a time
// from its first item, it answers its value from item len - 1 on. The
// exponential one keeps its factors, so the recurrence needs one multiply and
// one fused step per item.
struct TAverage {
  TAverage(int32_t code, int32_t len)
    : simple(code == MktMaSimple), len(len), inv(1.0 / len), alpha(2.0 / (len + 1.0)),
      beta(1.0 - 2.0 / (len + 1.0))
  {
  }
  bool simple;
  int32_t len;
  double inv, alpha, beta;
  double sum = 0;
  double e = 0;

  // The seed: the sum of the first len items.
  void Seed(const float* in, int32_t first)
  {
    sum = 0;
    for (int32_t i = first - len + 1; i <= first; ++i)
      sum += in[i];
    e = sum * inv;
  }
  // Value at item i > seed item; in[i - len] is the item leaving a simple window.
  double Step(const float* in, int32_t i)
  {
    if (simple) {
      sum += double(in[i]) - double(in[i - len]);
      return sum * inv;
    }
    e = beta * e + alpha * double(in[i]);
    return e;
  }
  double Seeded() const { return simple ? sum * inv : e; }
};

// Moving average of in[s..n) into out from s + len - 1; in and out must not overlap.
void MovingAverage(int32_t code, const float* in, float* out, int32_t n, int32_t s, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
  const int32_t first = s + len - 1;
  TAverage a(code, len);
  a.Seed(in, first);
  out[first] = float(a.Seeded());
  if (a.simple) {
    double sum = a.sum;
    const double inv = a.inv;
    for (int32_t i = first + 1; i < n; ++i) {
      sum += double(in[i]) - double(in[i - len]);
      out[i] = float(sum * inv);
    }
  } else {
    double e = a.e;
    const double alpha = a.alpha, beta = a.beta;
    for (int32_t i = first + 1; i < n; ++i) {
      e = beta * e + alpha * double(in[i]);
      out[i] = float(e);
    }
  }
}

// Fast minus slow average of in[s..n) from s + max(fast, slow) - 1, in one pass;
// each average is the one MovingAverage gives, rounded to float before the
// difference. When signal is given, also the average (code, sigLen) of the
// oscillator from its first item and the oscillator less that average from
// the signal's first item.
void Oscillator(int32_t code, const float* in, float* osc, float* signal, float* hist,
                int32_t n, int32_t s, int32_t fast, int32_t slow, int32_t sigLen,
                int32_t sigStart)
{
  if (!Reaches(n, s, std::max(fast, slow)))
    return;
  const int32_t first = s + std::max(fast, slow) - 1;
  TAverage f(code, fast), w(code, slow);
  f.Seed(in, s + fast - 1);
  w.Seed(in, s + slow - 1);
  double fv = f.Seeded(), wv = w.Seeded();
  for (int32_t i = s + fast; i <= first; ++i)
    fv = f.Step(in, i);
  for (int32_t i = s + slow; i <= first; ++i)
    wv = w.Step(in, i);
  osc[first] = float(fv) - float(wv);
  if (!signal) {
    for (int32_t i = first + 1; i < n; ++i)
      osc[i] = float(f.Step(in, i)) - float(w.Step(in, i));
    return;
  }
  // The signal needs sigLen oscillator items for its seed.
  const int64_t sigFirst64 = int64_t(std::max(first, sigStart)) + sigLen - 1;
  const int32_t sigFirst = int32_t(std::min<int64_t>(sigFirst64, n));
  int32_t i = first + 1;
  for (; i < n && i <= sigFirst; ++i)
    osc[i] = float(f.Step(in, i)) - float(w.Step(in, i));
  if (sigFirst >= n)
    return;
  TAverage g(code, sigLen);
  g.Seed(osc, sigFirst);
  signal[sigFirst] = float(g.Seeded());
  hist[sigFirst] = osc[sigFirst] - signal[sigFirst];
  for (; i < n; ++i) {
    const float o = float(f.Step(in, i)) - float(w.Step(in, i));
    osc[i] = o;
    const float sv = float(g.Step(osc, i));
    signal[i] = sv;
    hist[i] = o - sv;
  }
}

// Buffers of the window extremes, apart from the slots the callers use.
float* ExtremeScratch(int slot, int32_t n)
{
  thread_local std::vector<float> buffers[4];
  std::vector<float>& b = buffers[slot];
  if (b.size() < size_t(n))
    b.resize(size_t(n));
  return b.data();
}

// Highest (or lowest) item of the windows of len items ending at each i, from
// s + len - 1 on, by blocks of len items: the running extreme from each block's
// start and the one to each block's end meet in every window, so each item
// costs three comparisons whatever the length. The result is the exact extreme.
template <typename TPick>
void WindowExtremes(const float* x, float* out, float* fromStart, float* toEnd, int32_t n,
                    int32_t s, int32_t len, TPick pick)
{
  for (int32_t b = s; b < n; b += len) {
    const int32_t e = int32_t(std::min<int64_t>(int64_t(b) + len, n));
    fromStart[b] = x[b];
    for (int32_t i = b + 1; i < e; ++i)
      fromStart[i] = pick(fromStart[i - 1], x[i]);
    toEnd[e - 1] = x[e - 1];
    for (int32_t i = e - 2; i >= b; --i)
      toEnd[i] = pick(toEnd[i + 1], x[i]);
  }
  for (int32_t i = s + len - 1; i < n; ++i)
    out[i] = pick(toEnd[i - len + 1], fromStart[i]);
}

// Stochastic position of x[i] within [lo, hi] windows of len items ending at i.
void RawStochastic(const float* hi, const float* lo, const float* x, float* out, int32_t n,
                   int32_t s, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
  float* highs = ExtremeScratch(0, n);
  float* lows = ExtremeScratch(1, n);
  float* a = ExtremeScratch(2, n);
  float* b = ExtremeScratch(3, n);
  WindowExtremes(hi, highs, a, b, n, s, len, [](float p, float q) { return std::max(p, q); });
  WindowExtremes(lo, lows, a, b, n, s, len, [](float p, float q) { return std::min(p, q); });
  for (int32_t i = s + len - 1; i < n; ++i) {
    const float h = highs[i], l = lows[i];
    const double range = double(h) - double(l);
    out[i] = range > 0 ? float(100.0 * (double(x[i]) - l) / range) : 50.0f;
  }
}

inline double TrueRange(const float* h, const float* l, const float* c, int32_t i)
{
  const float pc = c[i - 1];
  return double(std::max(h[i], pc)) - double(std::min(l[i], pc));
}

// TrueRange picked without branches where the processor has float vectors
// (the operands in the order of std::max and std::min): whether a bar gaps
// past the previous close is a coin toss, and the compiler may branch on it.
inline double TrueRangeSelected(const float* h, const float* l, const float* c, int32_t i)
{
#if defined(__SSE2__)
  const __m128 pc = _mm_load_ss(c + i - 1);
  const float hi = _mm_cvtss_f32(_mm_max_ss(pc, _mm_load_ss(h + i)));
  const float lo = _mm_cvtss_f32(_mm_min_ss(pc, _mm_load_ss(l + i)));
  return double(hi) - double(lo);
#else
  return TrueRange(h, l, c, i);
#endif
}

void AverageTrueRange(const float* h, const float* l, const float* c, float* out, int32_t n,
                      int32_t s, int32_t code, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
  if (len == 1) {
    // The true range itself, four items at a time where the processor has
    // float vectors: a float difference rounds as the double one stored as float.
    out[s] = float(double(h[s]) - double(l[s]));
    int32_t i = s + 1;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
      const __m128 pc = _mm_loadu_ps(c + i - 1);
      _mm_storeu_ps(out + i, _mm_sub_ps(_mm_max_ps(_mm_loadu_ps(h + i), pc),
                                        _mm_min_ps(_mm_loadu_ps(l + i), pc)));
    }
#endif
    for (; i < n; ++i)
      out[i] = std::max(h[i], c[i - 1]) - std::min(l[i], c[i - 1]);
    return;
  }
  const int32_t first = s + len - 1;
  double sum = double(h[s]) - double(l[s]);
  for (int32_t i = s + 1; i <= first; ++i)
    sum += TrueRange(h, l, c, i);
  const double inv = 1.0 / len;
  out[first] = float(sum * inv);
  if (first + 1 >= n)
    return;
  if (code == MktMaSimple) {
    // The first bar's range leaves the window here; after that every range has
    // a previous close, so the loop below needs no test.
    int32_t i = first + 1;
    sum += TrueRange(h, l, c, i) - (double(h[s]) - double(l[s]));
    out[i] = float(sum * inv);
    for (++i; i < n; ++i) {
      sum += TrueRange(h, l, c, i) - TrueRange(h, l, c, i - len);
      out[i] = float(sum * inv);
    }
  } else {
    const double alpha = 2.0 / (len + 1.0), beta = 1.0 - alpha;
    double e = sum * inv;
    for (int32_t i = first + 1; i < n; ++i) {
      e = beta * e + alpha * TrueRange(h, l, c, i);
      out[i] = float(e);
    }
  }
}

// Wilder's directional indicators; writes +DI, -DI and (when adx is set) the ADX
// over adxLen. The smoothing factors are computed once.
void Directional(const float* h, const float* l, const float* c, float* plusDi, float* minusDi,
                 float* adx, int32_t n, int32_t s, int32_t len, int32_t adxLen)
{
  if (!Reaches(n, s, int64_t(len) + 1))
    return;
  const int32_t first = s + len;
  const double keep = 1.0 - 1.0 / len;
  double sp = 0, sm = 0, st = 0;
  auto moves = [&](int32_t i, double& pdm, double& mdm) {
    const double up = double(h[i]) - double(h[i - 1]);
    const double dn = double(l[i - 1]) - double(l[i]);
    // Selected without branches: the moves of real prices are a coin toss.
    pdm = double(up > dn) * PositivePart(up);
    mdm = double(dn > up) * PositivePart(dn);
  };
  for (int32_t i = s + 1; i < first; ++i) {
    double pdm, mdm;
    moves(i, pdm, mdm);
    sp += pdm;
    sm += mdm;
    st += TrueRangeSelected(h, l, c, i);
  }
  const double adxKeep = adxLen > 0 ? 1.0 - 1.0 / adxLen : 0.0;
  const double adxInv = adxLen > 0 ? 1.0 / adxLen : 0.0;
  double dxSum = 0, a = 0;
  for (int32_t i = first; i < n; ++i) {
    double pdm, mdm;
    moves(i, pdm, mdm);
    const double tr = TrueRangeSelected(h, l, c, i);
    if (i == first) {
      sp += pdm;
      sm += mdm;
      st += tr;
    } else {
      sp = sp * keep + pdm;
      sm = sm * keep + mdm;
      st = st * keep + tr;
    }
    if (plusDi) {
      const double scale = st > 0 ? 100.0 / st : 0.0;
      plusDi[i] = float(sp * scale);
      minusDi[i] = float(sm * scale);
    }
    if (!adx)
      continue;
    const double dx = st > 0 && sp + sm > 0 ? 100.0 * std::fabs(sp - sm) / (sp + sm) : 0.0;
    const int32_t k = i - first + 1;  // DX values so far
    if (k < adxLen) {
      dxSum += dx;
    } else if (k == adxLen) {
      a = (dxSum + dx) * adxInv;
      adx[i] = float(a);
    } else {
      a = a * adxKeep + dx * adxInv;
      adx[i] = float(a);
    }
  }
}

// Log returns of c from item s + 1 on.
void LogReturns(const float* c, float* r, int32_t n, int32_t s)
{
  for (int32_t i = s + 1; i < n; ++i)
    r[i] = (c[i] > 0 && c[i - 1] > 0) ? float(std::log(double(c[i]) / double(c[i - 1]))) : 0.0f;
}

double Variance(double sum, double sumSq, double inv)
{
  const double mean = sum * inv;
  return std::max(0.0, sumSq * inv - mean * mean);
}

double Deviation(double sum, double sumSq, int32_t k) { return std::sqrt(Variance(sum, sumSq, 1.0 / k)); }

// Trend of a series: +1 once it rose on each of the last min items, -1 once it
// fell on each, otherwise the value before (0 at the start).
void TrendFilter(const float* in, float* out, int32_t n, int32_t s, int32_t min, float sign)
{
  float state = 0;
  int32_t rising = 0, falling = 0;
  for (int32_t i = s; i < n; ++i) {
    if (i > s) {
      rising = in[i] > in[i - 1] ? rising + 1 : 0;
      falling = in[i] < in[i - 1] ? falling + 1 : 0;
    }
    if (rising >= min)
      state = 1;
    else if (falling >= min)
      state = -1;
    out[i] = sign * state;
  }
}

// Adaptive average: v = s k x + (1 - s k) v with k the absolute Chande momentum
// of the last len changes and s the scaler (at most 1); seeded at item s + len
// with the simple average of the len items ending there.
void AdaptiveAverage(const float* x, float* out, int32_t n, int32_t s, int32_t len, double scaler)
{
  if (!Reaches(n, s, int64_t(len) + 1))
    return;
  scaler = std::clamp(scaler, 0.0, 1.0);
  const int32_t first = s + len;
  double up = 0, dn = 0, sum = 0;
  for (int32_t i = s + 1; i <= first; ++i) {
    const double d = double(x[i]) - double(x[i - 1]);
    (d > 0 ? up : dn) += std::fabs(d);
    sum += x[i];
  }
  double v = sum / len;
  out[first] = float(v);
  for (int32_t i = first + 1; i < n; ++i) {
    const double d = double(x[i]) - double(x[i - 1]);
    const double o = double(x[i - len]) - double(x[i - len - 1]);
    // The changes entering and leaving the window, split without branches.
    up = PositivePart(up + PositivePart(d) - PositivePart(o));
    dn = PositivePart(dn + PositivePart(-d) - PositivePart(-o));
    const double total = up + dn;
    const double k = total > 0 ? std::fabs(up - dn) / total : 0.0;
    const double sk = scaler * k;
    v = sk * double(x[i]) + (1.0 - sk) * v;
    out[i] = float(v);
  }
}

// The sum of |w[j] - mean| over len items, in four independent partial sums
// (two pairs of doubles where the processor has them).
double MeanAbsoluteDeviation(const float* w, int32_t len, double mean)
{
  int32_t j = 0;
#if defined(__SSE2__)
  const __m128d m = _mm_set1_pd(mean);
  const __m128d sign = _mm_set1_pd(-0.0);
  __m128d a0 = _mm_setzero_pd(), a1 = _mm_setzero_pd();
  for (; j + 4 <= len; j += 4) {
    const __m128 f = _mm_loadu_ps(w + j);
    const __m128d lo = _mm_cvtps_pd(f), hi = _mm_cvtps_pd(_mm_movehl_ps(f, f));
    a0 = _mm_add_pd(a0, _mm_andnot_pd(sign, _mm_sub_pd(lo, m)));
    a1 = _mm_add_pd(a1, _mm_andnot_pd(sign, _mm_sub_pd(hi, m)));
  }
  const __m128d t = _mm_add_pd(a0, a1);
  double sum = _mm_cvtsd_f64(t) + _mm_cvtsd_f64(_mm_unpackhi_pd(t, t));
#else
  double d0 = 0, d1 = 0, d2 = 0, d3 = 0;
  for (; j + 4 <= len; j += 4) {
    d0 += std::fabs(w[j] - mean);
    d1 += std::fabs(w[j + 1] - mean);
    d2 += std::fabs(w[j + 2] - mean);
    d3 += std::fabs(w[j + 3] - mean);
  }
  double sum = (d0 + d2) + (d1 + d3);
#endif
  for (; j < len; ++j)
    sum += std::fabs(w[j] - mean);
  return sum;
}

// 100 (x - base) / base, or 100 x / base for the ratio, with base the item len
// before; 0 for a zero base. Two items per division where the processor has
// paired doubles; the same operations either way.
void RateOfChange(const float* in, float* out, int32_t from, int32_t n, int32_t len, bool ratio)
{
  int32_t i = from;
#if defined(__SSE2__)
  const __m128d hundred = _mm_set1_pd(100.0), zero = _mm_setzero_pd();
  auto load2 = [](const float* p) {
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
  };
  for (; i <= n - 2; i += 2) {  // from may be near the type's end
    const __m128d x = load2(in + i), b = load2(in + i - len);
    const __m128d num = _mm_mul_pd(hundred, ratio ? x : _mm_sub_pd(x, b));
    const __m128d q = _mm_and_pd(_mm_div_pd(num, b), _mm_cmpneq_pd(b, zero));
    _mm_storel_pi(reinterpret_cast<__m64*>(out + i), _mm_cvtpd_ps(q));
  }
#endif
  for (; i < n; ++i) {
    const double base = in[i - len];
    const double x = in[i];
    const double v = 100.0 * (ratio ? x : x - base) / base;
    out[i] = base != 0 ? float(v) : 0.0f;
  }
}

// Candle patterns: 1 at each bar i where the pattern completes, else 0, from
// the first bar whose trend look-back lies within the data. Prices stand for
// decimals that floats only approach: each float lies within half its spacing,
// at most m * 2^-24 for prices up to m in size, of its decimal. A comparison of
// sums of prices therefore allows that much for each unit of weight on its two
// sides, so sides equal in decimals compare equal; far less than any price step.
void Candles(const float* o, const float* h, const float* l, const float* c, float* out,
             int32_t n, int32_t s, int32_t pattern, double p2, double p3, int32_t look)
{
  const bool star = pattern >= 4;
  const int64_t first = int64_t(s) + look + (star ? 3 : 1);
  if (first >= n)
    return;
  constexpr double kHalfSpacing = 0x1p-24;
  auto top = [&](int32_t i) { return std::max(double(o[i]), double(c[i])); };
  auto bottom = [&](int32_t i) { return std::min(double(o[i]), double(c[i])); };
  auto body = [&](int32_t i) { return std::fabs(double(c[i]) - double(o[i])); };
  auto size = [&](int32_t i) {
    return std::max(std::max(std::fabs(double(o[i])), std::fabs(double(h[i]))),
                    std::max(std::fabs(double(l[i])), std::fabs(double(c[i]))));
  };
  // The trend of the closes before bar k: against the close look bars earlier.
  auto falling = [&](int32_t k) { return c[k - 1] < c[k - 1 - look]; };
  auto rising = [&](int32_t k) { return c[k - 1] > c[k - 1 - look]; };
  const double f2 = p2 / 100, f3 = p3 / 100, fs = (100 - p3) / 100;
  for (int32_t i = int32_t(first); i < n; ++i) {
    bool hit = false;
    if (!star) {
      const double range = double(h[i]) - double(l[i]);
      if (range > 0) {
        const double b = body(i), unit = 2 * kHalfSpacing * size(i);
        // Shadow against body: weights 1, 1 and f2, f2; body end against range: 1, 1, f3, f3.
        const double slack2 = (1 + std::fabs(f2)) * unit, slack3 = (1 + std::fabs(f3)) * unit;
        if (pattern <= 1) {
          hit = bottom(i) - l[i] >= f2 * b - slack2 && top(i) >= l[i] + f3 * range - slack3;
          hit = hit && (pattern == 0 ? falling(i) : rising(i));
        } else {
          hit = h[i] - top(i) >= f2 * b - slack2 && bottom(i) <= h[i] - f3 * range + slack3;
          hit = hit && (pattern == 2 ? falling(i) : rising(i));
        }
      }
    } else {
      const int32_t k = i - 2, m = i - 1;
      const double unit = 2 * kHalfSpacing * std::max(std::max(size(k), size(m)), size(i));
      const double bk = body(k), middle = (double(o[k]) + double(c[k])) / 2;
      const bool small = body(m) <= fs * bk + (1 + std::fabs(fs)) * unit;
      if (pattern == 5)
        hit = c[k] < o[k] && top(m) < c[k] && small && c[i] > o[i] && c[i] > middle + unit &&
              falling(k);
      else
        hit = c[k] > o[k] && bottom(m) > c[k] && small && c[i] < o[i] && c[i] < middle - unit &&
              rising(k);
    }
    out[i] = hit ? 1.0f : 0.0f;
  }
}

// Sum and sum of squares of a sliding window, measured from a base value (an
// item of the window when they were last summed afresh), with bounds on the
// rounding they have gathered since: size bounds the error of sum and sizeSq
// that of sumSq, both in units of half the double epsilon. When a window's
// variance may be off by more than a small fraction of itself (a large item
// has passed through, the values drifted far from the base, the window went
// flat), the sums are taken afresh over the window from its last item.
constexpr double kRoundoff = 0x1p-52;   // twice the unit roundoff of double
constexpr double kTolerance = 0x1p-26;  // relative error allowed in a variance

struct TMoments {
  double base = 0, sum = 0, sumSq = 0, size = 0, sizeSq = 0;

  // Two passes over the window of len items ending at i.
  void Rebuild(const float* x, int32_t i, int32_t len)
  {
    base = x[i];
    sum = sumSq = 0;
    double spread = 0;
    for (int32_t j = i - len + 1; j <= i; ++j) {
      const double a = double(x[j]) - base;
      sum += a;
      sumSq += a * a;
      spread += std::fabs(a);
    }
    size = (len + 2.0) * spread;
    sizeSq = (len + 3.0) * sumSq;
  }
  // Item x[i] enters the window and x[i - len] leaves it.
  void Slide(const float* x, int32_t i, int32_t len)
  {
    const double a = double(x[i]) - base, o = double(x[i - len]) - base;
    sum += a - o;
    sumSq += a * a - o * o;
    size += 2.0 * (std::fabs(a) + std::fabs(o)) + std::fabs(sum);
    sizeSq += 4.0 * (a * a + o * o) + std::fabs(sumSq);
  }
  // Mean (from the base) and population variance of the window.
  void Get(double inv, double& mean, double& var) const
  {
    mean = sum * inv;
    var = std::max(0.0, sumSq * inv - mean * mean);
  }
  // Whether the variance from Get is within the tolerance.
  bool VarianceHolds(double inv, double mean, double var) const
  {
    const double am = std::fabs(mean);
    const double err =
        (((sizeSq * inv + (2.0 * am) * (size * inv)) + 6.0 * (mean * mean)) + var) * kRoundoff;
    return !(err > kTolerance * var);
  }
  // Whether the mean is within the tolerance of the mean plus the deviation d.
  bool MeanHolds(double inv, double mean, double d) const
  {
    const double err = (size * inv + 2.0 * std::fabs(mean)) * kRoundoff;
    return !(err > kTolerance * (std::fabs(base + mean) + d));
  }
};

// The window of a Bollinger band: its sum and sum of squares measured from a
// base value (an item of the window when they were last summed afresh), the
// largest distance from the base of any item since then (top) and the item of
// that fresh sum. Every item that has left or entered the window since lies
// within top of the base, so the rounding the sums carry is bounded by top and
// the count of items since; both are exact, whatever order computes them.
struct TWindow {
  double base = 0, sum = 0, sumSq = 0, top = 0;
  int32_t rebuilt = 0;

  void Rebuild(const float* x, int32_t i, int32_t len)
  {
    base = x[i];
    sum = sumSq = top = 0;
    for (int32_t j = i - len + 1; j <= i; ++j) {
      const double a = double(x[j]) - base;
      sum += a;
      sumSq += a * a;
      top = std::max(top, std::fabs(a));
    }
    rebuilt = i;
  }
  void Slide(const float* x, int32_t i, int32_t len)
  {
    const double a = double(x[i]) - base, o = double(x[i - len]) - base;
    sum += a - o;
    sumSq += a * a - o * o;
    top = std::max(top, std::fabs(a));
  }
};

// Bollinger bands of a price series: the window, and from it the middle (the
// window's mean, or the given average), the deviation and the series derived
// from them.
struct TBands {
  const float* price;
  const float* avg;   // null: the middle is the window's mean
  float* upper;
  float* middle;
  float* lower;
  float* position;
  float* width;
  int32_t len;
  double inv, up, lo;
  float upf, lof, spanf;  // up, lo and up + lo
  // The check of the variance: top^2 (fixed + k perItem) at k items after the
  // fresh sums bounds its rounding, scaled to the tolerance.
  double fixed, perItem;
  TWindow run;        // at the last item done
};

// Items after the fresh sums at most; below it a variance within the tolerance
// also holds the mean within the tolerance of the deviation.
constexpr int32_t kMaxSince = 1 << 16;

TBands MakeBands(const float* price, const float* avg, float* upper, float* middle, float* lower,
                 float* position, float* width, int32_t len, double up, double lo)
{
  // In units of half the double epsilon: a fresh sum of len items from the
  // base errs by at most (len + 2) len top (squares: (len + 3) len top^2), each
  // item since adds (len + 5) top (squares: (len + 9) top^2); the variance takes
  // the squares' error over len, twice the mean's share, 6 mean^2 with
  // |mean| <= top, and its own rounding.
  const double n = len, scale = kRoundoff / (kTolerance - kRoundoff);
  return TBands{price,        avg,       upper,       middle,
                lower,        position,  width,       len,
                1.0 / n,      up,        lo,          float(up),
                float(lo),    float(up + lo),         ((3.0 * n + 7.0) + 6.0) * scale,
                ((3.0 * n + 19.0) / n) * scale,       {}};
}

// Whether the variance of the window at k items after its fresh sums may be
// off by more than the tolerance.
inline bool BandsDrifted(const TBands& b, int32_t k, double var)
{
  const double t = b.run.top;
  return k > kMaxSince || (t * t) * (b.fixed + double(k) * b.perItem) > var;
}

// The outputs of item i from the window's mean (from the base) and deviation.
// The bands, position and width are taken in float, the precision they are
// stored in; only the distance from the lower band needs the deviation in
// double, as the position near that band shows. The vector forms below take
// the same steps in the same order, so every item has the same bits either way.
inline void BandsItem(const TBands& b, int32_t i, double mean, double d)
{
  const double m = b.avg ? double(b.avg[i]) : b.run.base + mean;
  const float mf = float(m), df = float(d);
  const float num = float(100.0 * (double(b.price[i]) - (m - b.lo * d)));
  const float span = b.spanf * df;
  b.middle[i] = mf;
  b.upper[i] = mf + b.upf * df;
  b.lower[i] = mf - b.lof * df;
  b.position[i] = span > 0 ? num / span : 50.0f;
  b.width[i] = mf != 0 ? span / mf : 0.0f;
}

inline void BandsMoments(const TBands& b, double& mean, double& var, double& d)
{
  mean = b.run.sum * b.inv;
  var = std::max(b.run.sumSq * b.inv - mean * mean, 0.0);
  d = std::sqrt(var);
}

// Item i after item i - 1.
inline void BandsStep(TBands& b, int32_t i)
{
  b.run.Slide(b.price, i, b.len);
  double mean, var, d;
  BandsMoments(b, mean, var, d);
  if (BandsDrifted(b, i - b.run.rebuilt, var)) {
    b.run.Rebuild(b.price, i, b.len);
    BandsMoments(b, mean, var, d);
  }
  BandsItem(b, i, mean, d);
}

// The largest bound of a group of items from i to i + last, from the largest
// distance from the base in it: rounding only grows with the distance and the
// count, so a group whose variances all exceed it passes the checks of
// BandsDrifted item by item. Infinite when an item lies too far from the
// fresh sums.
inline double GroupBound(const TBands& b, int32_t i, int32_t last, double top)
{
  const int32_t k = i + last - b.run.rebuilt;
  if (k > kMaxSince)
    return HUGE_VAL;
  return (top * top) * (b.fixed + double(k) * b.perItem);
}

// Groups of items in vectors: each item's terms, then the sums item after
// item in one serial chain (sum and sum of squares side by side, as
// TWindow::Slide adds them), then the outputs. A group that may fail the
// checks goes through BandsStep instead.

#if defined(TESS_WIDE_VECTORS)
#include "platform/widevectors_begin.h"

inline __m512d LoadDoubles(const float* at) { return _mm512_cvtps_pd(_mm256_loadu_ps(at)); }

// Four pairs as the 128-bit lanes of one vector.
inline __m512d Lanes(__m128d p0, __m128d p1, __m128d p2, __m128d p3)
{
  const __m256d lo = _mm256_insertf128_pd(_mm256_castpd128_pd256(p0), p1, 1);
  const __m256d hi = _mm256_insertf128_pd(_mm256_castpd128_pd256(p2), p3, 1);
  return _mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1);
}

inline __m128d Lane(__m512d v, int j)
{
  const __m256d half = j < 2 ? _mm512_castpd512_pd256(v) : _mm512_extractf64x4_pd(v, 1);
  return (j & 1) ? _mm256_extractf128_pd(half, 1) : _mm256_castpd256_pd128(half);
}

// Items i .. i + 7 from the sums acc (sum, square) and the largest distance
// top before them, both updated; false (and nothing written or updated) when
// the group may fail the checks.
inline bool BandsEight(const TBands& b, int32_t i, __m128d& sums, double& largest)
{
  const __m512d base = _mm512_set1_pd(b.run.base);
  const __m512d x = LoadDoubles(b.price + i);
  const __m512d a = _mm512_sub_pd(x, base);
  const __m512d o = _mm512_sub_pd(LoadDoubles(b.price + i - b.len), base);
  const __m512d dv = _mm512_sub_pd(a, o);
  const __m512d dq = _mm512_sub_pd(_mm512_mul_pd(a, a), _mm512_mul_pd(o, o));
  // Terms of items 0, 2, 4, 6 and of 1, 3, 5, 7 as (sum, square) pairs.
  const __m512d even = _mm512_unpacklo_pd(dv, dq), odd = _mm512_unpackhi_pd(dv, dq);
  __m128d acc = sums;
  __m128d s[8];
  // Unrolled, so that the pairs stay in registers.
#pragma GCC unroll 4
  for (int j = 0; j < 4; ++j) {
    s[2 * j] = acc = _mm_add_pd(acc, Lane(even, j));
    s[2 * j + 1] = acc = _mm_add_pd(acc, Lane(odd, j));
  }
  const __m512d e = Lanes(s[0], s[2], s[4], s[6]), f = Lanes(s[1], s[3], s[5], s[7]);
  const __m512d inv = _mm512_set1_pd(b.inv);
  const __m512d mean = _mm512_mul_pd(_mm512_unpacklo_pd(e, f), inv);
  const __m512d var = _mm512_max_pd(
      _mm512_sub_pd(_mm512_mul_pd(_mm512_unpackhi_pd(e, f), inv), _mm512_mul_pd(mean, mean)),
      _mm512_setzero_pd());
  const double top = std::max(largest, _mm512_reduce_max_pd(_mm512_abs_pd(a)));
  if (_mm512_cmp_pd_mask(_mm512_set1_pd(GroupBound(b, i, 7, top)), var, _CMP_GT_OQ))
    return false;
  const __m512d d = _mm512_sqrt_pd(var);
  const __m512d m = b.avg ? LoadDoubles(b.avg + i) : _mm512_add_pd(base, mean);
  const __m512d l = _mm512_sub_pd(m, _mm512_mul_pd(_mm512_set1_pd(b.lo), d));
  const __m256 mf = _mm512_cvtpd_ps(m), df = _mm512_cvtpd_ps(d);
  const __m256 num = _mm512_cvtpd_ps(_mm512_mul_pd(_mm512_set1_pd(100.0), _mm512_sub_pd(x, l)));
  const __m256 span = _mm256_mul_ps(_mm256_set1_ps(b.spanf), df);
  const __m256 zf = _mm256_setzero_ps();
  const __m256 open = _mm256_cmp_ps(span, zf, _CMP_GT_OQ);
  const __m256 nonzero = _mm256_cmp_ps(mf, zf, _CMP_NEQ_UQ);
  _mm256_storeu_ps(b.middle + i, mf);
  _mm256_storeu_ps(b.upper + i, _mm256_add_ps(mf, _mm256_mul_ps(_mm256_set1_ps(b.upf), df)));
  _mm256_storeu_ps(b.lower + i, _mm256_sub_ps(mf, _mm256_mul_ps(_mm256_set1_ps(b.lof), df)));
  _mm256_storeu_ps(b.position + i,
                   _mm256_blendv_ps(_mm256_set1_ps(50.0f), _mm256_div_ps(num, span), open));
  _mm256_storeu_ps(b.width + i, _mm256_and_ps(nonzero, _mm256_div_ps(span, mf)));
  sums = acc;
  largest = top;
  return true;
}

// The running sums as a (sum, square) pair, and back.
inline __m128d SumsOf(const TWindow& w) { return _mm_set_pd(w.sumSq, w.sum); }

inline void StoreSums(TWindow& w, __m128d sums, double top)
{
  w.sum = _mm_cvtsd_f64(sums);
  w.sumSq = _mm_cvtsd_f64(_mm_unpackhi_pd(sums, sums));
  w.top = top;
}

int32_t BandsWide(TBands& b, int32_t i, int32_t end)
{
  __m128d sums = SumsOf(b.run);
  double top = b.run.top;
  for (; i + 8 <= end; i += 8) {
    if (BandsEight(b, i, sums, top))
      continue;
    StoreSums(b.run, sums, top);
    for (int32_t j = i; j < i + 8; ++j)
      BandsStep(b, j);
    sums = SumsOf(b.run);
    top = b.run.top;
  }
  StoreSums(b.run, sums, top);
  return i;
}

#include "platform/widevectors_end.h"

bool gNarrowVectors = false;

bool HasWideVectors() { return CpuHasWideVectors() && !gNarrowVectors; }
#endif

#if defined(__SSE2__)
// Two pairs of doubles as four floats.
inline __m128 Floats(__m128d lo, __m128d hi) { return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)); }

// The factors of the 128-bit path, held in memory so that the instructions
// read them as operands.
struct TPairFactors {
  __m128d base, inv, lo, hundred;
  __m128 upf, lof, spanf, fifty;
};

// The middles, deviations and the hundredfold distances from the lower band
// of a run of items, as floats, kept between the two steps.
constexpr int32_t kPairRun = 32;

struct TPairRun {
  alignas(16) float m[kPairRun], d[kPairRun], num[kPairRun];
};

// First step of items i .. i + 3 (at slot t of the run): the sums, the middle,
// the deviation and the distance from the lower band; also the least variance
// (lowest) and the highest and lowest price (by lane) of the run so far, for
// its checks.
inline void BandsFourSums(const TBands& b, const TPairFactors& k, int32_t i, int t,
                          TPairRun& run, __m128d& acc, __m128& high, __m128& low,
                          __m128d& lowest)
{
  const __m128 xf = _mm_loadu_ps(b.price + i), of = _mm_loadu_ps(b.price + i - b.len);
  const __m128d x[2] = {_mm_cvtps_pd(xf), _mm_cvtps_pd(_mm_movehl_ps(xf, xf))};
  const __m128d old[2] = {_mm_cvtps_pd(of), _mm_cvtps_pd(_mm_movehl_ps(of, of))};
  __m128d m[2], d[2], num[2];
#pragma GCC unroll 2
  for (int h = 0; h < 2; ++h) {
    const __m128d a = _mm_sub_pd(x[h], k.base);
    const __m128d o = _mm_sub_pd(old[h], k.base);
    const __m128d dv = _mm_sub_pd(a, o);
    const __m128d dq = _mm_sub_pd(_mm_mul_pd(a, a), _mm_mul_pd(o, o));
    const __m128d s0 = _mm_add_pd(acc, _mm_unpacklo_pd(dv, dq));
    acc = _mm_add_pd(s0, _mm_unpackhi_pd(dv, dq));
    const __m128d mean = _mm_mul_pd(_mm_unpacklo_pd(s0, acc), k.inv);
    // Unclamped: a variance below 0 fails the run's check, whose items then
    // take BandsStep's clamped one.
    const __m128d var =
        _mm_sub_pd(_mm_mul_pd(_mm_unpackhi_pd(s0, acc), k.inv), _mm_mul_pd(mean, mean));
    lowest = _mm_min_pd(lowest, var);
    d[h] = _mm_sqrt_pd(var);
    m[h] = b.avg ? _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(
                       reinterpret_cast<const __m128i*>(b.avg + i + 2 * h))))
                 : _mm_add_pd(k.base, mean);
    num[h] = _mm_mul_pd(k.hundred, _mm_sub_pd(x[h], _mm_sub_pd(m[h], _mm_mul_pd(k.lo, d[h]))));
  }
  _mm_store_ps(run.m + t, Floats(m[0], m[1]));
  _mm_store_ps(run.d + t, Floats(d[0], d[1]));
  _mm_store_ps(run.num + t, Floats(num[0], num[1]));
  // Entering items only widen the largest and least price since the fresh sums.
  high = _mm_max_ps(high, xf);
  low = _mm_min_ps(low, xf);
}

// Second step: the outputs of items i .. i + 3, as BandsEight.
inline void BandsFourOutputs(const TBands& b, const TPairFactors& k, int32_t i, int t,
                             const TPairRun& run)
{
  const __m128 mf = _mm_load_ps(run.m + t), df = _mm_load_ps(run.d + t), zf = _mm_setzero_ps();
  const __m128 span = _mm_mul_ps(k.spanf, df);
  const __m128 open = _mm_cmpgt_ps(span, zf), nonzero = _mm_cmpneq_ps(mf, zf);
  const __m128 pos = _mm_div_ps(_mm_load_ps(run.num + t), span);
  _mm_storeu_ps(b.middle + i, mf);
  _mm_storeu_ps(b.upper + i, _mm_add_ps(mf, _mm_mul_ps(k.upf, df)));
  _mm_storeu_ps(b.lower + i, _mm_sub_ps(mf, _mm_mul_ps(k.lof, df)));
  _mm_storeu_ps(b.position + i, _mm_or_ps(_mm_and_ps(open, pos), _mm_andnot_ps(open, k.fifty)));
  _mm_storeu_ps(b.width + i, _mm_and_ps(nonzero, _mm_div_ps(span, mf)));
}

inline double Least(__m128d v) { return std::min(_mm_cvtsd_f64(v), _mm_cvtsd_f64(_mm_unpackhi_pd(v, v))); }

// The largest and least of four floats.
inline float Highest(__m128 v)
{
  v = _mm_max_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_max_ss(v, _mm_shuffle_ps(v, v, 1)));
}

inline float Lowest(__m128 v)
{
  v = _mm_min_ps(v, _mm_movehl_ps(v, v));
  return _mm_cvtss_f32(_mm_min_ss(v, _mm_shuffle_ps(v, v, 1)));
}

// Runs of items in groups of four, in two steps: the sums and deviations
// of the run, then its checks, then its outputs; a run that may fail the
// checks goes through BandsStep instead. The second step finds the first's
// results ready, so the processor keeps more items under way.
int32_t BandsPaired(TBands& b, int32_t i, int32_t end)
{
  constexpr int32_t kRun = kPairRun;
  TPairFactors k{_mm_set1_pd(b.run.base), _mm_set1_pd(b.inv), _mm_set1_pd(b.lo),
                 _mm_set1_pd(100.0), _mm_set1_ps(b.upf), _mm_set1_ps(b.lof),
                 _mm_set1_ps(b.spanf), _mm_set1_ps(50.0f)};
  __m128d acc = _mm_set_pd(b.run.sumSq, b.run.sum);
  TPairRun run;
  for (; i + kRun <= end; i += kRun) {
    const __m128d accBefore = acc;
    __m128 high = _mm_set1_ps(b.price[i]), low = high;
    __m128d lowest = _mm_set1_pd(HUGE_VAL);
    for (int t = 0; t < kRun; t += 4)
      BandsFourSums(b, k, i + t, t, run, acc, high, low, lowest);
    // The distance from the base of the items entered, as TWindow::Slide takes
    // it: the rounding of a difference never reverses an order.
    const double base = b.run.base;
    const double top = std::max(b.run.top, std::max(double(Highest(high)) - base,
                                                    base - double(Lowest(low))));
    if (!(GroupBound(b, i, kRun - 1, top) > Least(lowest))) {
      b.run.top = top;
      for (int t = 0; t < kRun; t += 4)
        BandsFourOutputs(b, k, i + t, t, run);
      continue;
    }
    b.run.sum = _mm_cvtsd_f64(accBefore);
    b.run.sumSq = _mm_cvtsd_f64(_mm_unpackhi_pd(accBefore, accBefore));
    for (int32_t j = i; j < i + kRun; ++j)
      BandsStep(b, j);
    k.base = _mm_set1_pd(b.run.base);
    acc = _mm_set_pd(b.run.sumSq, b.run.sum);
  }
  b.run.sum = _mm_cvtsd_f64(acc);
  b.run.sumSq = _mm_cvtsd_f64(_mm_unpackhi_pd(acc, acc));
  return i;
}
#endif

// The bands of p from item first on; the window of len items ends at each item.
void Bands(TBands& b, int32_t first, int32_t n)
{
  b.run.Rebuild(b.price, first, b.len);
  double mean, var, d;
  BandsMoments(b, mean, var, d);
  BandsItem(b, first, mean, d);
  int32_t i = first + 1;
#if defined(TESS_WIDE_VECTORS)
  if (HasWideVectors())
    i = BandsWide(b, i, n);
#endif
#if defined(__SSE2__)
  i = BandsPaired(b, i, n);
#endif
  for (; i < n; ++i)
    BandsStep(b, i);
}
}  // namespace

void MktUseNarrowVectors(bool narrow)
{
#if defined(TESS_WIDE_VECTORS)
  gNarrowVectors = narrow;
#else
  (void)narrow;
#endif
}

int32_t MktIndicatorA(const float* input, float* output, int32_t count, uint8_t kind,
                      int32_t param1, const int32_t* param2, const int32_t* extra,
                      int32_t start)
{
  if (BadFrame(count, start, {input, output}))
    return kBad;
  const int32_t n = count, s = start;
  switch (kind) {
  case 4: case 5: case 6: case 10: case 11: case 12: case 13: case 15:
    if (param1 < 1)
      return kBad;
    break;
  case 7:
    if (param1 < 2 || n - s < param1)
      return kBad;
    break;
  case 8:
    if (!ValidMaCode(param1) || ValueAt(param2) < 1)
      return kBad;
    break;
  case 9:
    if (!ValidMaCode(param1) || ValueAt(param2) < 1 || ValueAt(extra) < 1)
      return kBad;
    break;
  default:
    return kBad;
  }
  const float* in = Unaliased(input, output, n);
  switch (kind) {
  case 4:
  case 5:
    TrendFilter(in, output, n, s, param1, kind == 4 ? 1.0f : -1.0f);
    break;
  case 6:
  case 13:
    MovingAverage(MktMaSimple, in, output, n, s, param1);
    break;
  case 7: {
    double sum = 0, sumSq = 0;
    for (int32_t i = n - param1 + 1; i < n; ++i) {
      const double r = (in[i] > 0 && in[i - 1] > 0) ? std::log(double(in[i]) / in[i - 1]) : 0.0;
      sum += r;
      sumSq += r * r;
    }
    output[0] = float(Deviation(sum, sumSq, param1 - 1));
    break;
  }
  case 8:
    MovingAverage(param1, in, output, n, s, *param2);
    break;
  case 9:
    Oscillator(param1, in, output, nullptr, nullptr, n, s, *param2, *extra, 0, 0);
    break;
  case 10:
  case 11:
    RateOfChange(in, output, std::max(s, param1), n, param1, kind == 11);
    break;
  case 12: {
    if (!Reaches(n, s, int64_t(param1) + 1))
      break;
    const int32_t first = s + param1;
    // Wilder's smoothing with its two factors computed once.
    const double inv = 1.0 / param1, keep = (param1 - 1) * inv;
    double gain = 0, loss = 0;
    for (int32_t i = s + 1; i <= first; ++i) {
      const double d = double(in[i]) - double(in[i - 1]);
      gain += PositivePart(d) * inv;
      loss += PositivePart(-d) * inv;
    }
    output[first] = gain + loss > 0 ? float(100.0 * gain / (gain + loss)) : 50.0f;
    for (int32_t i = first + 1; i < n; ++i) {
      const double d = double(in[i]) - double(in[i - 1]);
      gain = gain * keep + PositivePart(d) * inv;
      loss = loss * keep + PositivePart(-d) * inv;
      output[i] = gain + loss > 0 ? float(100.0 * gain / (gain + loss)) : 50.0f;
    }
    break;
  }
  case 15:
    RawStochastic(in, in, in, output, n, s, param1);
    break;
  }
  return kOk;
}

int32_t MktIndicatorB(const float* series1, float* series2, float* series3, int32_t count,
                      uint8_t kind, const int32_t* param1, int32_t param2, int32_t param3,
                      int32_t param4, int32_t start)
{
  if (BadFrame(count, start, {series1, series2, series3}))
    return kBad;
  switch (kind) {
  case 0: {
    const int32_t len = ValueAt(param1);
    if (len < 1)
      return kBad;
    const double scaler = *series3;
    const float* x = Unaliased(series1, series2, count);
    AdaptiveAverage(x, series2, count, start, len, scaler);
    return kOk;
  }
  case 4: {
    const float* c = Unaliased(series1, series3, count);
    for (int32_t i = start + 1; i < count; ++i)
      series3[i] = float((double(c[i]) - double(c[i - 1])) * double(series2[i]));
    return kOk;
  }
  default:
    return kBad;
  }
}

int32_t MktIndicatorC(const float* highs, const float* lows, const float* closes,
                      float* output, int32_t count, uint8_t kind, int32_t param1,
                      int32_t param2, const int32_t* extra, int32_t start)
{
  if (BadFrame(count, start, {highs, lows, closes, output}))
    return kBad;
  const int32_t n = count, s = start;
  switch (kind) {
  case 0:
    if (param1 < 1 || param2 < 1)
      return kBad;
    Directional(highs, lows, closes, nullptr, nullptr, output, n, s, param1, param2);
    return kOk;
  case 1:
    if (!ValidMaCode(param1) || param2 < 1)
      return kBad;
    AverageTrueRange(highs, lows, closes, output, n, s, param1, param2);
    return kOk;
  case 2: {
    if (param1 < 1)
      return kBad;
    const int32_t len = param1;
    if (!Reaches(n, s, len))
      return kOk;
    float* tp = Scratch(1, n);
    for (int32_t i = s; i < n; ++i)
      tp[i] = float((double(highs[i]) + lows[i] + closes[i]) / 3.0);
    const double inv = 1.0 / len;
    double sum = 0;
    for (int32_t j = s; j < s + len - 1; ++j)
      sum += tp[j];
    for (int32_t i = s + len - 1; i < n; ++i) {
      sum += tp[i];
      const double mean = sum * inv;
      // Four partial sums keep the additions independent of one another.
      const float* w = tp + (i - len + 1);
      const double dev = MeanAbsoluteDeviation(w, len, mean) * inv;
      output[i] = dev > 0 ? float((tp[i] - mean) / (0.015 * dev)) : 0.0f;
      sum -= w[0];
    }
    return kOk;
  }
  case 3: {
    const int32_t s1 = param2, s2 = ValueAt(extra);
    if (param1 < 1 || s1 < 1 || s2 < 1)
      return kBad;
    if (!Reaches(n, s, int64_t(param1) + s1 + s2 - 2))
      return kOk;
    const int32_t first = s + param1 + s1 + s2 - 3;
    float* raw = Scratch(1, n);
    float* k1 = Scratch(2, n);
    float* k2 = Scratch(3, n);
    RawStochastic(highs, lows, closes, raw, n, s, param1);
    MovingAverage(MktMaSimple, raw, k1, n, s + param1 - 1, s1);
    MovingAverage(MktMaSimple, k1, k2, n, s + param1 + s1 - 2, s2);
    std::copy(k2 + first, k2 + n, output + first);
    return kOk;
  }
  default:
    return kBad;
  }
}

int32_t MktIndicatorD(const float* series1, float* series2, float* series3, float* series4,
                      float* series5, int32_t count, uint8_t kind, int32_t param1,
                      int32_t param2, int32_t param3, int32_t param4, int32_t start)
{
  if (BadFrame(count, start, {series1, series2, series3, series4, series5}))
    return kBad;
  const int32_t n = count, s = start;
  switch (kind) {
  case 0: {
    const double up = *series4, lo = *series5;
    for (int32_t i = s; i < n; ++i) {
      const double m = series1[i];
      series2[i] = float(m * up);
      series3[i] = float(m * lo);
    }
    return kOk;
  }
  case 1:
    if (param1 < 0 || param1 > 5 || param4 < 1)
      return kBad;
    Candles(series1, series2, series3, series4, series5, n, s, param1, param2, param3, param4);
    return kOk;
  case 2:
    if (param1 < 1)
      return kBad;
    Directional(series1, series2, series3, series4, series5, nullptr, n, s, param1, 0);
    return kOk;
  case 4: {
    if (param1 < 1 || param2 < 1 || param3 < 1)
      return kBad;
    if (!Reaches(n, s, int64_t(param1) + param2 - 1))
      return kOk;
    const int32_t kFirst = s + param1 + param2 - 2;
    float* raw = Scratch(1, n);
    RawStochastic(series1, series2, series3, raw, n, s, param1);
    MovingAverage(MktMaSimple, raw, series5, n, s + param1 - 1, param2);
    MovingAverage(MktMaSimple, series5, series4, n, kFirst, param3);
    return kOk;
  }
  default:
    return kBad;
  }
}

int32_t MktOperatorA(const float* input1, const float* input2, float* output, int32_t count,
                     uint8_t kind, int32_t start)
{
  if (BadFrame(count, start, {input1, input2, output}))
    return kBad;
  switch (kind) {
  case 0:
    for (int32_t i = start; i < count; ++i)
      output[i] = input1[i] + input2[i];
    return kOk;
  case 3:
    for (int32_t i = start; i < count; ++i)
      output[i] = input1[i] - input2[i];
    return kOk;
  default:
    return kBad;
  }
}

int32_t MktMACD(const float* input, float* oscillator, float* signal, float* histogram,
                int32_t count, int32_t maCode, int32_t fast, int32_t slow, int32_t signalLength,
                int32_t signalStart, int32_t start)
{
  if (BadFrame(count, start, {input, oscillator, signal, histogram}))
    return kBad;
  if (!ValidMaCode(maCode) || fast < 1 || slow < 1 || signalLength < 1)
    return kBad;
  if (!Reaches(count, start, std::max(fast, slow)))
    return kOk;
  const float* in = input;
  if (Overlap(input, oscillator, count) || Overlap(input, signal, count) ||
      Overlap(input, histogram, count))
    in = Unaliased(input, input, count);
  Oscillator(maCode, in, oscillator, signal, histogram, count, start, fast, slow,
             signalLength, std::max(signalStart, 0));
  return kOk;
}

int32_t MktHVR(const float* closes, float* output, int32_t count, const int32_t* shortLength,
               const int32_t* longLength, int32_t start)
{
  if (BadFrame(count, start, {closes, output}))
    return kBad;
  const int32_t sl = ValueAt(shortLength), ll = ValueAt(longLength);
  if (sl < 1 || ll < 1)
    return kBad;
  const int32_t n = count, s = start;
  if (!Reaches(n, s, int64_t(std::max(sl, ll)) + 1))
    return kOk;
  const int32_t first = s + std::max(sl, ll);
  float* r = Scratch(1, n);
  LogReturns(closes, r, n, s);
  const double si = 1.0 / sl, li = 1.0 / ll;
  TMoments shortRun, longRun;
  shortRun.Rebuild(r, first, sl);
  longRun.Rebuild(r, first, ll);
  // The variance of one window, its sums taken afresh when they may be off.
  auto variance = [&](TMoments& run, int32_t i, int32_t len, double inv) {
    double mean, var;
    run.Get(inv, mean, var);
    if (!run.VarianceHolds(inv, mean, var)) {
      run.Rebuild(r, i, len);
      run.Get(inv, mean, var);
    }
    return var;
  };
  for (int32_t i = first; i < n; ++i) {
    if (i > first) {
      shortRun.Slide(r, i, sl);
      longRun.Slide(r, i, ll);
    }
    const double sv = variance(shortRun, i, sl, si), lv = variance(longRun, i, ll, li);
    output[i] = lv > 0 ? float(100.0 * std::sqrt(sv / lv)) : 0.0f;
  }
  return kOk;
}

int32_t MktBollinger(const float* highs, const float* lows, const float* closes, float* upper,
                     float* middle, float* lower, float* position, float* width, int32_t count,
                     int32_t priceType, int32_t maCode, int32_t length, float upDev,
                     float loDev, int32_t devLength, int32_t start)
{
  if (BadFrame(count, start, {highs, lows, closes, upper, middle, lower, position, width}))
    return kBad;
  if (priceType < 0 || priceType > 2 || !ValidMaCode(maCode) || length < 1 || devLength < 1)
    return kBad;
  const int32_t n = count, s = start;
  if (!Reaches(n, s, std::max(length, devLength)))
    return kOk;
  const int32_t first = s + std::max(length, devLength) - 1;
  const float* p = closes;
  if (priceType != 0) {
    float* prices = Scratch(1, n);
    if (priceType == 1) {
      for (int32_t i = s; i < n; ++i)
        prices[i] = float((double(highs[i]) + lows[i]) / 2.0);
    } else {
      for (int32_t i = s; i < n; ++i)
        prices[i] = float((double(highs[i]) + lows[i] + closes[i]) / 3.0);
    }
    p = prices;
  } else {
    // The window reads closes that lie behind the items already written, so
    // closes given as an output are copied first.
    for (const float* out : {upper, middle, lower, position, width})
      if (Overlap(closes, out, n)) {
        float* copy = Scratch(1, n);
        std::memcpy(copy + s, closes + s, size_t(n - s) * sizeof(float));
        p = copy;
        break;
      }
  }
  // The average shares the deviation's window sums when it has that window;
  // any other average is computed beforehand.
  const float* avg = nullptr;
  if (maCode != MktMaSimple || length != devLength) {
    float* a = Scratch(2, n);
    MovingAverage(maCode, p, a, n, s, length);
    avg = a;
  }
  TBands bands = MakeBands(p, avg, upper, middle, lower, position, width, devLength, upDev, loDev);
  Bands(bands, first, n);
  return kOk;
}

int32_t MktRegression(const float* prices, int32_t count, int32_t start, float* slope,
                      float* intercept, float* deviation)
{
  if (BadFrame(count, start, {prices, slope, intercept, deviation}) || count - start < 2)
    return kBad;
  const int32_t m = count - start;
  const float* y = prices + start;
  // One pass over the items measured from the first one, which keeps the sums
  // of squares small; two accumulators per sum keep the additions apart.
  const double y0 = y[0];
  double sy[2] = {0, 0}, sxy[2] = {0, 0}, syy[2] = {0, 0};
  int32_t i = 0;
  for (; i + 2 <= m; i += 2) {
    const double a = double(y[i]) - y0, b = double(y[i + 1]) - y0;
    sy[0] += a;
    sy[1] += b;
    sxy[0] += double(i) * a;
    sxy[1] += double(i + 1) * b;
    syy[0] += a * a;
    syy[1] += b * b;
  }
  if (i < m) {
    const double a = double(y[i]) - y0;
    sy[0] += a;
    sxy[0] += double(i) * a;
    syy[0] += a * a;
  }
  const double Sy = sy[0] + sy[1], Sxy = sxy[0] + sxy[1], Syy = syy[0] + syy[1];
  const double mx = (m - 1) / 2.0, my = Sy / m;
  const double sxx = double(m) * (double(m) * m - 1) / 12.0;
  const double sxyc = Sxy - m * mx * my;
  const double b = sxyc / sxx;
  const double a = my - b * mx;
  const double sse = std::max(0.0, (Syy - m * my * my) - b * sxyc);
  *slope = float(b);
  *intercept = float(a + y0);
  *deviation = float(std::sqrt(sse / m));
  return kOk;
}
