#pragma once
// The built-in functions of the formula language: registration in their fixed
// order (it breaks longest-match ties), the direct functions and the series
// functions over the indicator computations and the day studies.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

class TVariables;
class TFormula;
struct TCachedSeries;

// Appends every built-in to the namespace, in registration order.
void RegisterBuiltIns(TVariables* ns);
// The registered names, in order.
QStringList BuiltInNames();
// The price code a routine reads at a bar (CL, OP, ...), or -1 for other routines.
int PriceReadCode(double (*routine)(TFormula&));
// True for a call of a series function's "(" form.
bool IsSeriesCall(const TFormula& call);
// True for a named series entry made by a "!(" definition, or a call of one.
bool IsSeriesEntry(const TFormula& f);

// The function object of a series function: its parameters, read from a call's
// arguments, and the series computed from them over the bound chart.
class TFuncClass {
public:
  explicit TFuncClass(int kind) : kind_(kind) {}
  int Kind() const { return kind_; }
  // Reads the parameters from the call's first `count` arguments (defaults for
  // missing ones); a changed parameter marks the series for recomputation.
  void Setup(TFormula& call, int count);
  // The value at the current bar, read `back` bars before it.
  double ValueAt(TFormula& call, int32_t back);
  const std::vector<double>& Params() const { return params_; }
  // The call whose arguments give the parameters of a named series.
  TFormula* SetupCall() const { return setupCall_; }
  void SetSetupCall(TFormula* call) { setupCall_ = call; }

  // True when the call's values at every bar follow from the series already
  // computed: a plain line, and arguments (args, the same at every bar) that
  // give the parameters it holds; back is its bar offset.
  bool ColumnReady(const TFormula& call, uint64_t generation, const std::vector<double>& args,
                   int32_t& back) const;
  // The same for a named series entry (N, or a call N(k)) reading this series.
  bool EntryColumnReady(const TFormula& entry, uint64_t generation, const std::vector<double>& args,
                        int32_t& back) const;
  // The call's values at bar indexes from .. from + count - 1, read `back` bars
  // before each, as ValueAt answers them; invalid[k] is set where the bar is.
  void Column(int32_t back, int32_t from, int32_t count, int32_t lastIndex, double* values,
              uint8_t* invalid) const;

private:
  void Ensure(TFormula& call);
  int kind_;
  TFormula* setupCall_ = nullptr;
  const TFormula* literalCall_ = nullptr;  // the call whose parameters are all numbers
  std::vector<double> params_;
  bool dirty_ = true;
  uint64_t generation_ = 0;
  std::shared_ptr<TCachedSeries> series_;
};
