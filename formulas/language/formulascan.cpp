// Scanning a formula over the bars of the bound chart.

#include <algorithm>
#include <vector>

#include "analysis/hits.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "formulas/functions/builtins.h"
#include "formulas/language/formula.h"
#include "formulas/language/formulaops.h"

using namespace formulaops;

QString TScanReport::Summary() const
{
  if (ErrorCount <= 1)
    return QString();
  return QStringLiteral("%1 more bars raised errors while the formula was scanned.").arg(ErrorCount - 1);
}

// Scans a block of bars at a time for formulas made only of numbers, bar
// reads, operators, series reads ("(" calls and named series whose arguments
// are the same at every bar) and named formulas made of these: each step runs
// over the whole block. A bar where an operator would raise is left to the
// evaluation of that bar alone, so its error reads as it always does.
class TColumnScan {
public:
  static constexpr int32_t kBlock = 256;

  bool Prepare(TFormula* f, TSeriesManager* sm)
  {
    TVariables* ns = f->Namespace();
    if (ns->depth_ != 0 || f->Native || f->DeadIndex >= 0 || f->tokens_.empty())
      return false;
    const TChart* chart = sm->Chart();
    const int32_t n = chart ? chart->BarCount() : 0;
    if (n <= 0 || sm->LastIndex() != n - 1 || sm->FirstIndex() != 0 || chart->TotalBarCount() < n)
      return false;
    sm_ = sm;
    if (!Expand(f, 0, 0) || evaluations_ > ns->budget_)
      return false;
    columns_.assign(size_t(top_) * kBlock, 0.0);
    bars_ = &chart->Bar(1);
    last_ = sm->LastIndex();
    return true;
  }

  // Evaluates bar indexes from .. from + count - 1 (count up to kBlock).
  void Run(int32_t from, int32_t count)
  {
    std::fill(invalid_, invalid_ + count, uint8_t(0));
    std::fill(fault_, fault_ + count, uint8_t(0));
    int32_t sp = 0;
    for (const TStepColumn& s : steps_) {
      double* out = columns_.data() + size_t(sp) * kBlock;
      switch (s.Code) {
      case TFormula::stConst:
        std::fill(out, out + count, s.Value);
        ++sp;
        break;
      case TFormula::stBar:
        ReadBars(s.PriceCode, s.Back, from, count, out);
        ++sp;
        break;
      case TFormula::stCall:
        s.Func->Column(s.Back, from, count, last_, out, invalid_);
        ++sp;
        break;
      default:
        Operate(s.Op, columns_.data() + size_t(sp - 2) * kBlock, columns_.data() + size_t(sp - 1) * kBlock,
                count);
        --sp;
        break;
      }
    }
  }

  const double* Values() const { return columns_.data(); }
  const uint8_t* Invalid() const { return invalid_; }
  const uint8_t* Fault() const { return fault_; }

private:
  struct TStepColumn {
    TFormula::TStepCode Code = TFormula::stUnexpected;
    TOpCode Op = opNone;
    int8_t PriceCode = 0;
    int32_t Back = 0;
    double Value = 0.0;
    const TFuncClass* Func = nullptr;
  };

  template <int Code>
  void ReadCode(int32_t back, int32_t from, int32_t count, double* out)
  {
    // Bars before the first or after the last read as invalid.
    const int64_t first = int64_t(from) - back;
    const int32_t lo = int32_t(std::clamp<int64_t>(-first, 0, count));
    const int32_t hi = int32_t(std::clamp<int64_t>(int64_t(last_) - first + 1, lo, count));
    for (int32_t k = 0; k < lo; ++k) {
      invalid_[k] = 1;
      out[k] = 0.0;
    }
    if (lo < hi) {
      const TBar* b = bars_ + (first + lo);
      for (int32_t k = lo; k < hi; ++k)
        out[k] = PriceAt(b[k - lo], Code);
    }
    for (int32_t k = hi; k < count; ++k) {
      invalid_[k] = 1;
      out[k] = 0.0;
    }
  }

  void ReadBars(int code, int32_t back, int32_t from, int32_t count, double* out)
  {
    switch (code) {
    case 0:
      return ReadCode<0>(back, from, count, out);
    case 1:
      return ReadCode<1>(back, from, count, out);
    case 2:
      return ReadCode<2>(back, from, count, out);
    case 3:
      return ReadCode<3>(back, from, count, out);
    case 4:
      return ReadCode<4>(back, from, count, out);
    case 5:
      return ReadCode<5>(back, from, count, out);
    case 6:
      return ReadCode<6>(back, from, count, out);
    case 7:
      return ReadCode<7>(back, from, count, out);
    case 8:
      return ReadCode<8>(back, from, count, out);
    case 9:
      return ReadCode<9>(back, from, count, out);
    default:
      return ReadCode<-1>(back, from, count, out);
    }
  }

  template <typename TCompare>
  static void Compare(double* l, const double* r, int32_t count, TCompare compare)
  {
    for (int32_t k = 0; k < count; ++k)
      l[k] = compare(l[k], r[k]) ? 1.0 : 0.0;
  }

  void Operate(TOpCode op, double* l, const double* r, int32_t count)
  {
    switch (op) {
    case opGT:
      return Compare(l, r, count, [](double a, double b) { return a > b; });
    case opGTEQ:
      return Compare(l, r, count, [](double a, double b) { return a >= b; });
    case opLT:
      return Compare(l, r, count, [](double a, double b) { return a < b; });
    case opLTEQ:
      return Compare(l, r, count, [](double a, double b) { return a <= b; });
    case opEqual:
      return Compare(l, r, count, [](double a, double b) { return a == b; });
    case opNEQ:
      return Compare(l, r, count, [](double a, double b) { return a != b; });
    case opAnd:
      return Compare(l, r, count, [](double a, double b) { return a != 0.0 && b != 0.0; });
    case opOr:
      return Compare(l, r, count, [](double a, double b) { return a != 0.0 || b != 0.0; });
    default:
      for (int32_t k = 0; k < count; ++k) {
        double v = 0.0;
        if (TryApply(op, l[k], r[k], v) != afNone)
          fault_[k] = 1;
        l[k] = v;
      }
    }
  }

  // Appends the steps of f, whose values go on the stack above base; a named
  // formula it refers to is taken in place. False where a step would not
  // evaluate as it does alone: its own stack short or left over, a call that
  // is not a series read with number arguments, too deep or too many steps.
  bool Expand(TFormula* f, int32_t base, int level)
  {
    if (level > kMaxLevels || f->Native || f->DeadIndex >= 0 || f->tokens_.empty())
      return false;
    ++evaluations_;
    if (!f->compiled_)
      f->Compile();
    int32_t depth = 0;
    for (const TFormula::TStep& s : f->program_) {
      if (steps_.size() > kMaxSteps)
        return false;
      TStepColumn c;
      c.Code = s.Code;
      c.Op = s.Op;
      c.PriceCode = s.PriceCode;
      c.Back = s.Back;
      c.Value = s.Value;
      switch (s.Code) {
      case TFormula::stConst:
        break;
      case TFormula::stBar:
        ++evaluations_;
        break;
      case TFormula::stCall:
        if (IsSeriesEntry(*s.Ref)) {
          if (!SeriesReady(*s.Ref, level, c.Back))
            return false;
          c.Func = s.Ref->Series.get();
          ++evaluations_;
          break;
        }
        if (!s.Ref->isInstance_) {
          if (!Expand(s.Ref, base + depth, level + 1))
            return false;
          top_ = std::max(top_, base + ++depth);
          continue;
        }
        if (!IsSeriesCall(*s.Ref) || !s.Ref->Func || !SeriesReady(*s.Ref, level, c.Back))
          return false;
        c.Func = s.Ref->Func.get();
        ++evaluations_;
        break;
      case TFormula::stOperator:
        if (depth < 2)
          return false;
        --depth;
        steps_.push_back(c);
        continue;
      default:
        return false;
      }
      top_ = std::max(top_, base + ++depth);
      steps_.push_back(c);
    }
    return depth == 1;
  }

  // A series call whose arguments are the same at every bar: numbers, or
  // formulas of numbers and operators, evaluated here once.
  bool SeriesReady(TFormula& call, int level, int32_t& back)
  {
    if (level > kMaxLevels || call.DeadIndex >= 0)
      return false;
    std::vector<double> args;
    for (int i = 0; i < call.ArgCount(); ++i) {
      TFormula* a = call.ArgFormula(i);
      double v = 0.0;
      if (IsLiteralArg(a))
        v = a->tokens_[0].Value;
      else if (!Constant(a, level + 2, v))
        return false;
      args.push_back(v);
    }
    if (IsSeriesEntry(call))
      return call.Series && call.Series->EntryColumnReady(call, sm_->Generation(), args, back);
    return call.Func->ColumnReady(call, sm_->Generation(), args, back);
  }

  // The value of f when it reads no bar and calls nothing, counting its evaluations.
  bool Constant(TFormula* f, int level, double& value)
  {
    if (level > kMaxLevels || f->Native || f->DeadIndex >= 0 || f->tokens_.empty())
      return false;
    ++evaluations_;
    if (f->tokens_.size() == 1 && f->tokens_[0].Kind == tkLiteral) {
      value = f->tokens_[0].Value;
      return true;
    }
    if (!f->compiled_)
      f->Compile();
    std::vector<double> stack;
    for (const TFormula::TStep& s : f->program_) {
      if (++constantSteps_ > kMaxSteps)
        return false;
      double v = 0.0;
      switch (s.Code) {
      case TFormula::stConst:
        stack.push_back(s.Value);
        break;
      case TFormula::stCall:
        if (s.Ref->isInstance_ || !Constant(s.Ref, level + 1, v))
          return false;
        stack.push_back(v);
        break;
      case TFormula::stOperator:
        if (stack.size() < 2 || TryApply(s.Op, stack[stack.size() - 2], stack.back(), v) != afNone)
          return false;
        stack.pop_back();
        stack.back() = v;
        break;
      default:
        return false;
      }
    }
    if (stack.size() != 1)
      return false;
    value = stack[0];
    return true;
  }

  static constexpr int kMaxLevels = 50;
  size_t constantSteps_ = 0;
  static constexpr size_t kMaxSteps = 4096;
  TSeriesManager* sm_ = nullptr;
  int32_t top_ = 0;
  int64_t evaluations_ = 0;
  std::vector<TStepColumn> steps_;
  std::vector<double> columns_;
  const TBar* bars_ = nullptr;
  int32_t last_ = -1;
  uint8_t invalid_[kBlock];
  uint8_t fault_[kBlock];
};

bool ScanFormula(TFormula* formula, THits& hits, TScanReport* report,
                 const std::function<bool(const QString&)>& askQuit)
{
  // A formula whose definition failed holds nothing to scan.
  if (!formula || (!formula->Defined() && !formula->Native))
    return false;
  TVariables* ns = formula->Namespace();
  TSeriesManager* sm = ns->Series();
  if (!sm || !sm->Chart())
    return false;
  TScanReport local;
  TScanReport& r = report ? *report : local;
  const int32_t n = sm->Chart()->BarCount();
  if (n <= 0)
    return false;
  // The first valid bar of everything the formula reads decides the start.
  ns->SetBarNumber(n - 1);
  try {
    formula->GetValue();
  } catch (const std::exception&) {
  }
  const int32_t start = std::max(sm->FirstValid(), 1) - 1;
  bool any = false;
  bool asked = false;
  // Evaluates bar i alone; false when the scan is to end.
  auto scanBar = [&](int32_t i) {
    ns->SetBarNumber(i);
    try {
      const double v = formula->GetValue();
      if (v != 0.0 && !sm->Invalid()) {
        AddHit(hits, i + 1, 1);
        any = true;
      }
    } catch (const std::exception& e) {
      if (sm->Invalid())
        return true;
      ++r.ErrorCount;
      if (r.ErrorCount == 1) {
        const auto* fe = dynamic_cast<const EFormulaError*>(&e);
        r.FirstError = fe ? fe->Message() : QString::fromLocal8Bit(e.what());
        if (askQuit) {
          asked = true;
          if (askQuit(r.FirstError)) {
            r.Quit = true;
            return false;
          }
        } else {
          LogError(r.FirstError);
        }
      }
    }
    return true;
  };
  int32_t i = start;
  bool going = true;
  // All bars but the last go by blocks where the formula allows it; the last
  // is evaluated alone, so the state after the scan is that of its evaluation.
  // After a question the answerer may have changed anything: bars go one by one.
  TColumnScan columns;
  if (i < n - 1 && columns.Prepare(formula, sm)) {
    while (going && !asked && i < n - 1) {
      const int32_t count = std::min(TColumnScan::kBlock, n - 1 - i);
      columns.Run(i, count);
      const double* values = columns.Values();
      const uint8_t* invalid = columns.Invalid();
      const uint8_t* fault = columns.Fault();
      bool faults = false;
      for (int32_t k = 0; k < count; ++k)
        faults |= fault[k] != 0;
      if (!faults) {
        // The hits of the block first, without a branch per bar.
        int32_t at[TColumnScan::kBlock];
        int32_t m = 0;
        for (int32_t k = 0; k < count; ++k) {
          at[m] = k;
          m += (values[k] != 0.0) & (invalid[k] == 0);
        }
        for (int32_t h = 0; h < m; ++h)
          AddHit(hits, i + at[h] + 1, 1);
        any = any || m > 0;
        i += count;
        continue;
      }
      int32_t k = 0;
      for (; k < count && going && !asked; ++k) {
        if (fault[k]) {
          going = scanBar(i + k);
        } else if (!invalid[k] && values[k] != 0.0) {
          AddHit(hits, i + k + 1, 1);
          any = true;
        }
      }
      i += k;
    }
  }
  for (; going && i < n; ++i)
    going = scanBar(i);
  if (!report && r.ErrorCount > 1)
    LogError(r.Summary());
  sm->SetMoved(false);
  sm->SetInvalid(false);
  return any;
}
