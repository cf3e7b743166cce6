#pragma once
// Operator arithmetic and bar prices shared by the evaluation of one bar and
// the scans by blocks of bars, so both give the same values.

#include <cmath>
#include <cstdint>

#include "core/data/bar.h"
#include "formulas/language/formula.h"

namespace formulaops {

enum TApplyFault : uint8_t { afNone, afDivision, afMod, afNotFinite, afUnknown };

inline bool Fits64(double v)
{
  const double t = std::trunc(v);
  return std::isfinite(t) && t < 9223372036854775807.0 && t >= -9223372036854775808.0;
}

// A binary operator's result, or the fault where the operator raises.
inline TApplyFault TryApply(TOpCode op, double l, double r, double& out)
{
  switch (op) {
  case opMultiply:
    out = l * r;
    break;
  case opDivide:
    if (r == 0.0)
      return afDivision;
    out = l / r;
    break;
  case opRaise:
    out = std::pow(l, r);
    break;
  case opMod: {
    if (!Fits64(l) || !Fits64(r))
      return afMod;
    const int64_t a = int64_t(std::trunc(l)), b = int64_t(std::trunc(r));
    if (b == 0)
      return afDivision;
    out = b == -1 ? 0.0 : double(a % b);
    return afNone;
  }
  case opAdd:
    out = l + r;
    break;
  case opSubtract:
    out = l - r;
    break;
  case opEqual:
    out = l == r ? 1.0 : 0.0;
    return afNone;
  case opNEQ:
    out = l != r ? 1.0 : 0.0;
    return afNone;
  case opGT:
    out = l > r ? 1.0 : 0.0;
    return afNone;
  case opGTEQ:
    out = l >= r ? 1.0 : 0.0;
    return afNone;
  case opLT:
    out = l < r ? 1.0 : 0.0;
    return afNone;
  case opLTEQ:
    out = l <= r ? 1.0 : 0.0;
    return afNone;
  case opAnd:
    out = (l != 0.0 && r != 0.0) ? 1.0 : 0.0;
    return afNone;
  case opOr:
    out = (l != 0.0 || r != 0.0) ? 1.0 : 0.0;
    return afNone;
  case opXOr:
    out = ((l != 0.0) != (r != 0.0)) ? 1.0 : 0.0;
    return afNone;
  default:
    return afUnknown;
  }
  return std::isfinite(out) ? afNone : afNotFinite;
}

inline double PriceAt(const TBar& b, int32_t code)
{
  switch (code) {
  case 0:
    return b.Open;
  case 1:
    return b.High;
  case 2:
    return b.Low;
  case 3:
    return b.Close;
  case 4:
    return b.OpenInterest;
  case 5:
    return b.Volume;
  case 6:
    return (double(b.High) + b.Low) / 2.0;
  case 7:
    return (double(b.High) + b.Low + b.Close) / 3.0;
  case 8:
    return b.Date;
  case 9:
    return b.Date - std::floor(b.Date);
  default:
    return 0.0;
  }
}

// True when f is a lone number that Arg reads without evaluating it.
inline bool IsLiteralArg(const TFormula* f)
{
  return !f->Native && f->DeadIndex < 0 && f->Tokens().size() == 1 && f->Tokens()[0].Kind == tkLiteral;
}

}  // namespace formulaops
