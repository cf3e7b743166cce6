#include "platform/indicalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

// Moving average of in[s..n) into out from s + len - 1; in and out must not overlap.
void MovingAverage(int32_t code, const float* in, float* out, int32_t n, int32_t s, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
  const int32_t first = s + len - 1;
  double sum = 0;
  for (int32_t i = s; i <= first; ++i)
    sum += in[i];
  const double inv = 1.0 / len;
  if (code == MktMaSimple) {
    out[first] = float(sum * inv);
    for (int32_t i = first + 1; i < n; ++i) {
      sum += double(in[i]) - double(in[i - len]);
      out[i] = float(sum * inv);
    }
  } else {
    const double alpha = 2.0 / (len + 1.0);
    double e = sum * inv;
    out[first] = float(e);
    for (int32_t i = first + 1; i < n; ++i) {
      e += alpha * (double(in[i]) - e);
      out[i] = float(e);
    }
  }
}

// Stochastic position of x[i] within [lo, hi] windows of len items ending at i.
void RawStochastic(const float* hi, const float* lo, const float* x, float* out, int32_t n,
                   int32_t s, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
  for (int32_t i = s + len - 1; i < n; ++i) {
    float h = hi[i], l = lo[i];
    for (int32_t j = i - len + 1; j < i; ++j) {
      h = std::max(h, hi[j]);
      l = std::min(l, lo[j]);
    }
    const double range = double(h) - double(l);
    out[i] = range > 0 ? float(100.0 * (double(x[i]) - l) / range) : 50.0f;
  }
}

inline double TrueRange(const float* h, const float* l, const float* c, int32_t i)
{
  const float pc = c[i - 1];
  return double(std::max(h[i], pc)) - double(std::min(l[i], pc));
}

void AverageTrueRange(const float* h, const float* l, const float* c, float* out, int32_t n,
                      int32_t s, int32_t code, int32_t len)
{
  if (!Reaches(n, s, len))
    return;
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
    const double alpha = 2.0 / (len + 1.0);
    double e = sum * inv;
    for (int32_t i = first + 1; i < n; ++i) {
      e += alpha * (TrueRange(h, l, c, i) - e);
      out[i] = float(e);
    }
  }
}

// Wilder's directional indicators; writes +DI, -DI and (when adx is set) the ADX
// over adxLen.
void Directional(const float* h, const float* l, const float* c, float* plusDi, float* minusDi,
                 float* adx, int32_t n, int32_t s, int32_t len, int32_t adxLen)
{
  if (!Reaches(n, s, int64_t(len) + 1))
    return;
  const int32_t first = s + len;
  double sp = 0, sm = 0, st = 0, dxSum = 0, a = 0;
  for (int32_t i = s + 1; i < n; ++i) {
    const double up = double(h[i]) - double(h[i - 1]);
    const double dn = double(l[i - 1]) - double(l[i]);
    const double pdm = (up > dn && up > 0) ? up : 0.0;
    const double mdm = (dn > up && dn > 0) ? dn : 0.0;
    const double tr = TrueRange(h, l, c, i);
    if (i <= first) {
      sp += pdm;
      sm += mdm;
      st += tr;
    } else {
      sp += pdm - sp / len;
      sm += mdm - sm / len;
      st += tr - st / len;
    }
    if (i < first)
      continue;
    const double pdi = st > 0 ? 100.0 * sp / st : 0.0;
    const double mdi = st > 0 ? 100.0 * sm / st : 0.0;
    if (plusDi) {
      plusDi[i] = float(pdi);
      minusDi[i] = float(mdi);
    }
    if (!adx)
      continue;
    const double dx = pdi + mdi > 0 ? 100.0 * std::fabs(pdi - mdi) / (pdi + mdi) : 0.0;
    const int32_t k = i - first + 1;  // DX values so far
    if (k < adxLen) {
      dxSum += dx;
    } else if (k == adxLen) {
      a = (dxSum + dx) / adxLen;
      adx[i] = float(a);
    } else {
      a = (a * (adxLen - 1) + dx) / adxLen;
      adx[i] = float(a);
    }
  }
}

// Population standard deviation of log returns over windows of len returns.
void LogReturns(const float* c, float* r, int32_t n, int32_t s)
{
  for (int32_t i = s + 1; i < n; ++i)
    r[i] = (c[i] > 0 && c[i - 1] > 0) ? float(std::log(double(c[i]) / double(c[i - 1]))) : 0.0f;
}

double Deviation(double sum, double sumSq, int32_t k)
{
  const double mean = sum / k;
  return std::sqrt(std::max(0.0, sumSq / k - mean * mean));
}

}  // namespace

int32_t MktIndicatorA(const float* input, float* output, int32_t count, uint8_t kind,
                      int32_t param1, const int32_t* param2, const int32_t* extra,
                      int32_t start)
{
  if (BadFrame(count, start, {input, output}))
    return kBad;
  const int32_t n = count, s = start;
  switch (kind) {
  case 6: case 10: case 11: case 12: case 15:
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
  case 6:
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
  case 9: {
    const int32_t fast = *param2, slow = *extra;
    if (!Reaches(n, s, std::max(fast, slow)))
      break;
    const int32_t first = s + std::max(fast, slow) - 1;
    float* f = Scratch(1, n);
    float* w = Scratch(2, n);
    MovingAverage(param1, in, f, n, s, fast);
    MovingAverage(param1, in, w, n, s, slow);
    for (int32_t i = first; i < n; ++i)
      output[i] = f[i] - w[i];
    break;
  }
  case 10:
  case 11:
    for (int32_t i = std::max(s, param1); i < n; ++i) {
      const double base = in[i - param1];
      const double x = in[i];
      double v = kind == 10 ? 100.0 * (x - base) / base : x / base;
      output[i] = base != 0 ? float(v) : 0.0f;
    }
    break;
  case 12: {
    if (!Reaches(n, s, int64_t(param1) + 1))
      break;
    const int32_t first = s + param1;
    double gain = 0, loss = 0;
    for (int32_t i = s + 1; i < n; ++i) {
      const double d = double(in[i]) - double(in[i - 1]);
      const double g = d > 0 ? d : 0.0, l = d < 0 ? -d : 0.0;
      if (i <= first) {
        gain += g / param1;
        loss += l / param1;
      } else {
        gain = (gain * (param1 - 1) + g) / param1;
        loss = (loss * (param1 - 1) + l) / param1;
      }
      if (i >= first)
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
  if (kind != 4)
    return kBad;
  const float* c = Unaliased(series1, series3, count);
  for (int32_t i = start + 1; i < count; ++i)
    series3[i] = float((double(c[i]) - double(c[i - 1])) * double(series2[i]));
  return kOk;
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
    for (int32_t i = s + len - 1; i < n; ++i) {
      double mean = 0;
      for (int32_t j = i - len + 1; j <= i; ++j)
        mean += tp[j];
      mean /= len;
      double dev = 0;
      for (int32_t j = i - len + 1; j <= i; ++j)
        dev += std::fabs(tp[j] - mean);
      dev /= len;
      output[i] = dev > 0 ? float((tp[i] - mean) / (0.015 * dev)) : 0.0f;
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
  double ss = 0, ssq = 0, ls = 0, lsq = 0;
  for (int32_t i = s + 1; i < n; ++i) {
    const double x = r[i];
    ss += x;
    ssq += x * x;
    ls += x;
    lsq += x * x;
    if (i - sl > s) {
      const double o = r[i - sl];
      ss -= o;
      ssq -= o * o;
    }
    if (i - ll > s) {
      const double o = r[i - ll];
      ls -= o;
      lsq -= o * o;
    }
    if (i >= first) {
      const double lv = Deviation(ls, lsq, ll);
      output[i] = lv > 0 ? float(Deviation(ss, ssq, sl) / lv) : 0.0f;
    }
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
  float* p = Scratch(1, n);
  float* avg = Scratch(2, n);
  for (int32_t i = s; i < n; ++i) {
    if (priceType == 0)
      p[i] = closes[i];
    else if (priceType == 1)
      p[i] = float((double(highs[i]) + lows[i]) / 2.0);
    else
      p[i] = float((double(highs[i]) + lows[i] + closes[i]) / 3.0);
  }
  MovingAverage(maCode, p, avg, n, s, length);
  double sum = 0, sumSq = 0;
  for (int32_t i = s; i < n; ++i) {
    sum += p[i];
    sumSq += double(p[i]) * p[i];
    if (i - devLength >= s) {
      const double o = p[i - devLength];
      sum -= o;
      sumSq -= o * o;
    }
    if (i < first)
      continue;
    const double m = avg[i];
    const double d = Deviation(sum, sumSq, devLength);
    const double u = m + upDev * d, l = m - loDev * d;
    middle[i] = float(m);
    upper[i] = float(u);
    lower[i] = float(l);
    position[i] = u > l ? float((p[i] - l) / (u - l)) : 0.5f;
    width[i] = m != 0 ? float((u - l) / m) : 0.0f;
  }
  return kOk;
}

int32_t MktRegression(const float* prices, int32_t count, int32_t start, float* slope,
                      float* intercept, float* deviation)
{
  if (BadFrame(count, start, {prices, slope, intercept, deviation}) || count - start < 2)
    return kBad;
  const int32_t m = count - start;
  const float* y = prices + start;
  double sy = 0, sxy = 0;
  for (int32_t i = 0; i < m; ++i) {
    sy += y[i];
    sxy += double(i) * y[i];
  }
  const double mx = (m - 1) / 2.0, my = sy / m;
  const double sxx = double(m) * (double(m) * m - 1) / 12.0;
  const double b = (sxy - m * mx * my) / sxx;
  const double a = my - b * mx;
  double sse = 0;
  for (int32_t i = 0; i < m; ++i) {
    const double e = y[i] - (a + b * i);
    sse += e * e;
  }
  *slope = float(b);
  *intercept = float(a);
  *deviation = float(std::sqrt(sse / m));
  return kOk;
}
