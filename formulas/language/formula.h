#pragma once
// Formulas, their namespace and the per-chart series cache. A namespace holds
// the built-in functions first, then the user's formulas; it is bound to one
// chart and one bar at a time and evaluates formulas there.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "formulas/language/formulaerrors.h"
#include "formulas/language/nameindex.h"

class TChart;
class THits;
class TBar;
class TFormula;
class TVariables;
class TFuncClass;
class TFormulaEdit;

enum TTokenKind : uint8_t {
  tkOperator = 0,
  tkLiteral = 1,
  tkFormulaVar = 2,
  tkLeftParen = 3,
  tkRightParen = 4,
  tkNull = 5,
  tkEndParam = 6,
  tkDeleted = 7,  // a reference to a formula that was deleted
};

enum TOpCode : uint8_t {
  opNone,
  opMultiply,
  opDivide,
  opRaise,
  opMod,
  opAdd,
  opSubtract,
  opEqual,
  opNEQ,
  opGT,
  opGTEQ,
  opLT,
  opLTEQ,
  opAnd,
  opOr,
  opXOr,
};

struct TToken {
  TTokenKind Kind = tkNull;
  TOpCode Op = opNone;
  bool Constant = false;
  double Value = 0.0;
  TFormula* Ref = nullptr;  // tkFormulaVar: the formula evaluated
  int32_t Dead = -1;        // tkDeleted: index of the name in the namespace's dead names
};

// Precedence, tighter binding higher: * / ^ Mod 4; + - 3; comparisons 2; AND OR XOR 1.
int OperatorPrecedence(TOpCode op);
// Applies a binary operator; raises on division by zero, Mod beyond 64 bits and
// results that are not finite.
double ApplyOperator(TOpCode op, double left, double right);

// The routine of a built-in: computes the value of a call instance.
using TNativeRoutine = double (*)(TFormula& call);

class TFormula {
public:
  explicit TFormula(TVariables* ns);
  ~TFormula();
  TFormula(const TFormula&) = delete;
  TFormula& operator=(const TFormula&) = delete;

  // Evaluates at the namespace's current bar and answers the value.
  double GetValue();
  void Evaluate();
  // Unlinks from the formulas referred to and frees owned instances and arguments.
  void ClearTokens();

  TVariables* Namespace() const { return ns_; }
  const std::vector<TToken>& Tokens() const { return tokens_; }
  double Value() const { return value_; }
  bool NeedsRecompute() const { return needsRecompute_; }
  void SetNeedsRecompute(bool on) { needsRecompute_ = on; }
  int32_t FirstValidBar() const { return firstValidBar_; }
  // A definition was read into it (a failed first definition leaves it empty).
  bool Defined() const { return defined_; }

  // Call instances: arguments are the tokens, each referring to one argument formula.
  int ArgCount() const { return int(tokens_.size()); }
  double Arg(int k);  // the value of argument k at the current bar
  TFormula* ArgFormula(int k) const { return tokens_[size_t(k)].Ref; }
  bool IsInstance() const { return isInstance_; }
  // The named formula whose definition made this object (itself for a named one).
  TFormula* Owner() const { return owner_; }
  // The namespace entry name of the owner.
  QString OwnerName() const;

  // Registration data (copied into call instances).
  TNativeRoutine Native = nullptr;
  int32_t FirstCount = 0;
  int32_t SecondCount = 0;
  bool AlwaysRecompute = false;
  uint8_t KindMark = 0;
  int32_t FunctionId = -1;  // index of the built-in, -1 for none
  bool CreatesSeries = false;  // a "!(" registration or call
  // The series function behind a "!(" entry or its call instances.
  std::shared_ptr<TFuncClass> Series;
  // Scratch for natives: the function object of a "(" or "!(" call.
  std::shared_ptr<TFuncClass> Func;
  TFormula* SeriesEntry = nullptr;  // the "!(" entry formula an instance calls
  int32_t DeadIndex = -1;           // the entry it called was deleted

private:
  friend class TVariables;
  friend class TFormulaParser;
  friend class TColumnScan;
  friend const std::vector<TFormula*>& ReferrersOf(TFormula* f);

  // The postfix list compiled into steps with their operands resolved.
  enum TStepCode : uint8_t { stConst, stBar, stCall, stOperator, stDeleted, stUnexpected };
  struct TStep {
    TStepCode Code = stUnexpected;
    TOpCode Op = opNone;
    int8_t PriceCode = 0;   // stBar: the price read
    int32_t Back = 0;       // stBar: bars before the current one
    int32_t Dead = -1;      // stDeleted: the dead name
    double Value = 0.0;     // stConst
    TFormula* Ref = nullptr;  // stCall: the formula evaluated; stBar: the call instance
  };
  void Compile();
  double ReadBar(const TStep& step);
  void EvaluatePostfix();
  void CollectReferences(std::vector<TFormula*>& out) const;
  void Repoint(TFormula* from, TFormula* to, int32_t deadIndex);

  TVariables* ns_;
  std::vector<TToken> tokens_;
  std::vector<std::unique_ptr<TFormula>> owned_;  // instances and argument formulas
  std::vector<TFormula*> referrers_;              // named formulas referring to this one
  std::vector<TFormula*> refersTo_;               // named formulas this one refers to
  std::vector<TStep> program_;
  int32_t maxStack_ = 0;
  bool compiled_ = false;
  double value_ = 0.0;
  bool needsRecompute_ = true;
  bool isInstance_ = false;
  bool defined_ = false;
  int32_t firstValidBar_ = 1;
  TFormula* owner_ = nullptr;
};

// One computed series of a function, shared by the calls with the same parameters.
struct TCachedSeries {
  std::vector<std::vector<float>> Lines;
  std::vector<int32_t> FirstValid;  // 1-based bar number of each line's first valid item
};

class TSeriesManager {
public:
  TChart* Chart() const { return chart_; }
  void SetChart(TChart* chart);
  int32_t CurrentIndex() const { return current_; }
  int32_t FirstIndex() const { return first_; }
  int32_t LastIndex() const { return last_; }
  int32_t Offset() const { return offset_; }
  void SetOffset(int32_t offset);
  bool Invalid() const { return invalid_; }
  void SetInvalid(bool on) { invalid_ = on; }
  bool Moved() const { return moved_; }
  void SetMoved(bool on) { moved_ = on; }
  void SetCurrent(int32_t index) { current_ = index; }
  // Lowers or raises the first valid bar read (the highest read counts).
  void NoteFirstValid(int32_t bar)
  {
    if (bar > firstValid_)
      firstValid_ = bar;
  }
  int32_t FirstValid() const { return firstValid_; }
  void ResetFirstValid() { firstValid_ = 1; }
  // The 1-based bar number of current + offset; outside the data sets the
  // invalid flag and raises "Series Bar Number out of Range: %d".
  int32_t ReadBarNumber();
  // The price of a 1-based bar by price code.
  double Price(int32_t code, int32_t barNo) const;
  static double PriceOf(const TBar& b, int32_t code);

  // Series of "(" calls, by function and parameters, until the next binding or
  // change of the bars.
  std::shared_ptr<TCachedSeries> Cached(const std::vector<double>& key) const;
  void Store(const std::vector<double>& key, std::shared_ptr<TCachedSeries> series);
  uint64_t Generation() const { return generation_; }
  // Drops the cache when the chart's bars changed since it was filled.
  void CheckBars();

private:
  void Stamp();
  TChart* chart_ = nullptr;
  int32_t current_ = 0;
  int32_t offset_ = 0;
  int32_t first_ = 0;
  int32_t last_ = -1;
  bool invalid_ = false;
  bool moved_ = false;
  int32_t firstValid_ = 1;
  uint64_t generation_ = 1;
  std::map<std::vector<double>, std::shared_ptr<TCachedSeries>> cache_;
  // What the bars looked like when the cache was filled.
  int32_t stampCount_ = -1;
  double stampDate_ = 0;
  float stampClose_ = 0, stampHigh_ = 0, stampLow_ = 0, stampVolume_ = 0;
};

// A report of errors that a caller collects instead of showing them.
using TFormulaReport = std::function<void(const QString& message)>;

class TVariables {
public:
  TVariables();
  ~TVariables();
  TVariables(const TVariables&) = delete;
  TVariables& operator=(const TVariables&) = delete;

  void AddFunction(const QString& name, int32_t firstCount, int32_t secondCount, TNativeRoutine native,
                   int32_t functionId, bool createsSeries = false, const QString& upper = QString());
  // Defines or redefines; a failed redefinition keeps the old definition.
  TFormula* AddFormula(const QString& name, const QString& definition);
  TFormula* DefineFormula(const QString& line);
  TFormula* DefineFormulaInScope(const QString& line);
  TFormula* DefineLocalFormula(const QString& line, const QString& scopeName);
  void DeleteLocalFormulas(const QString& scopeName);
  void DeleteFormula(TFormula* formula);
  void ClearUserFormulas();

  void SetChart(TChart* chart);
  TChart* GetChart() const { return series_ ? series_->Chart() : nullptr; }
  void SetBarNumber(int32_t index);
  TSeriesManager* Series() const { return series_.get(); }
  // Loads the folder's formula files; raises "Chart Assignment needed first"
  // before any binding. Load errors go to the report (logged without one).
  void LoadFormulaFiles(const QString& folder, const TFormulaReport& report = {});
  TFormulaEdit* FormulaEdit() const { return edit_.get(); }

  int Count() const { return int(entries_.size()); }
  int BuiltInCount() const { return builtIns_; }
  QString Name(int index) const { return entries_[size_t(index)].Name; }
  TFormula* At(int index) const { return entries_[size_t(index)].Formula.get(); }
  int IndexOfName(const QString& name) const;
  TFormula* Find(const QString& name) const;
  QString NameOf(const TFormula* f) const;
  QString ScopePrefix() const { return scope_; }
  void SetScopePrefix(const QString& s) { scope_ = s; }
  const QStringList& ConstantNames() const { return constantNames_; }
  double ConstantValue(int index) const { return constantValues_[size_t(index)]; }
  QString DeadName(int32_t index) const { return deadNames_.value(index); }
  // The entry names upper-cased, in order, followed by the constant names.
  const QStringList& UpperNames() const;
  // The same names by position; constant j sits at kConstantBase + j, after
  // every entry.
  static constexpr int32_t kConstantBase = 1 << 30;
  const TNameIndex& NameIndex() const;

  // Formula evaluations allowed within one top-level evaluation; beyond it the
  // evaluation raises (nested look-backs grow with the power of their depth).
  void SetEvaluationBudget(int64_t steps) { budget_ = steps; }
  // Nesting of evaluations (formulas calling formulas), guarded against runaway depth.
  struct TDepthGuard {
    explicit TDepthGuard(TVariables* ns);
    ~TDepthGuard() { --ns_->depth_; }
    TVariables* ns_;
  };

  // Turns "!(" calls into named series when a definition is made.
  using TSeriesMaker = void (*)(TFormula& call);
  void SetSeriesMaker(TSeriesMaker maker) { seriesMaker_ = maker; }
  // Parses the definition into the formula; on failure the old definition stays.
  void ParseInto(TFormula* f, const QString& definition);
  // Turns the entry owning a "!(" call into N#, with N( and N for the series.
  TFormula* MakeSeriesEntries(TFormula* owner, TFormula* call);

private:
  friend class TFormula;
  friend class TColumnScan;
  struct TEntry {
    QString Name;
    std::shared_ptr<TFormula> Formula;
    mutable QString Upper;  // Name upper-cased, filled when first needed
  };
  void MarkForRecompute(TFormula* f);
  void MarkForRecompute(TFormula* f, std::unordered_set<TFormula*>& seen);
  void FreeEntryFormula(int index);
  void RemoveEntry(int index);

  std::vector<TEntry> entries_;
  // An entry was removed or renamed: the names list and index are rebuilt on use.
  void NamesChanged()
  {
    upperStale_ = true;
    indexStale_ = true;
  }
  mutable QStringList upperNames_;
  mutable bool upperStale_ = true;
  mutable TNameIndex index_;
  mutable bool indexStale_ = true;
  int builtIns_ = 0;
  QStringList constantNames_;
  std::vector<double> constantValues_;
  QString scope_;
  std::unique_ptr<TSeriesManager> series_;
  std::unique_ptr<TFormulaEdit> edit_;
  QStringList deadNames_;
  int depth_ = 0;
  int64_t budget_ = 50'000'000;
  int64_t steps_ = 0;
  TSeriesMaker seriesMaker_ = nullptr;
};

// Outcome of a scan: the first error's text and how many bars raised errors.
struct TScanReport {
  QString FirstError;
  int ErrorCount = 0;
  bool Quit = false;
  // "n more bars raised errors" when errors followed the first, else empty.
  QString Summary() const;
};

// Scans the formula over the bound chart from the first valid bar on, adding a
// hit of kind 1 at every valid bar where it is not 0. The first evaluation error
// on a valid bar is handed to askQuit (true ends the scan); without askQuit it
// is logged. Later errors are only counted. A formula whose definition failed
// is not scanned.
bool ScanFormula(TFormula* formula, THits& hits, TScanReport* report = nullptr,
                 const std::function<bool(const QString&)>& askQuit = {});
