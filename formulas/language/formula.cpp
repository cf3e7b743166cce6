/*
 * Evaluates formulas held as postfix tokens and keeps the namespace that owns them. A definition
 * is split at its equal sign, parsed into a scratch formula and moved into its entry, and then
 * formulas and their users are linked in both directions through raw pointers. GetValue runs a
 * native routine or the compiled steps, recursing through the calls among them. Price reads share
 * the series manager's chart, current bar and offset, so SetChart and SetBarNumber come before
 * evaluation. Freeing a formula first repoints its users, because tokens and links do not own what
 * they name.
 */
#include "formulas/language/formula.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>

#include "analysis/hits.h"
#include "core/data/chart.h"
#include "core/log/log.h"
#include "formulas/functions/builtins.h"
#include "formulas/language/formulaops.h"
#include "formulas/language/parser.h"
#include "formulas/lists/formulafiles.h"

void ParseDefinition(TVariables* ns, const QString& definition, TFormula* target, TFormula* top,
                     std::vector<TFormula*>& refs, const std::vector<TFormula*>& (*referrersOf)(TFormula*));

// ParseInto passes this to the parser as a function pointer, which lets the parser look up a
// formula's users without access to the member itself.
const std::vector<TFormula*>& ReferrersOf(TFormula* f) { return f->referrers_; }

using namespace formulaops;

namespace {
// Nested evaluations also nest on the native stack, so this limit turns endless recursion into an
// error. The depth guard and ReadBar both test it and have to agree.
constexpr int kMaxEvaluationDepth = 1000;

void EraseAll(std::vector<TFormula*>& v, TFormula* f) { v.erase(std::remove(v.begin(), v.end(), f), v.end()); }

// Kept apart from Apply so that the inlined arithmetic path carries just a test and a call, not
// the building of messages.
[[noreturn]] void RaiseFault(TApplyFault fault)
{
  switch (fault) {
  case afDivision:
    throw EFormulaError(QStringLiteral("Division by zero"));
  case afMod:
    throw EFormulaError(QStringLiteral("formula error: Mod needs operands within 64-bit integers."));
  case afNotFinite:
    throw EFormulaError(QStringLiteral("formula error: the result is not a finite number."));
  default:
    throw EFormulaError(QStringLiteral("formula error: unknown operator."));
  }
}

inline double Apply(TOpCode op, double l, double r)
{
  double out = 0.0;
  const TApplyFault fault = TryApply(op, l, r, out);
  if (fault != afNone) [[unlikely]]
    RaiseFault(fault);
  return out;
}

[[noreturn]] void RaiseDeleted(TVariables* ns, int32_t dead)
{
  throw EFormulaError(
      QStringLiteral("The formula %1 was deleted; change the formulas that use it.").arg(ns->DeadName(dead)));
}

}  // namespace

// A higher number ranks higher. Raise shares level 4 with multiply and divide, and operators not
// listed here get 2, between the additive and the logical ones.
int OperatorPrecedence(TOpCode op)
{
  switch (op) {
  case opMultiply:
  case opDivide:
  case opRaise:
  case opMod:
    return 4;
  case opAdd:
  case opSubtract:
    return 3;
  case opAnd:
  case opOr:
  case opXOr:
    return 1;
  default:
    return 2;
  }
}

double ApplyOperator(TOpCode op, double l, double r) { return Apply(op, l, r); }

// ---- TFormula ----

TFormula::TFormula(TVariables* ns) : ns_(ns), owner_(this) {}

// Func may outlive this call and holds a plain pointer to it, so the pointer is cleared here. The
// formulas in refersTo_ must still be alive, since their referrer lists are edited.
TFormula::~TFormula()
{
  if (Func && Func->SetupCall() == this)
    Func->SetSetupCall(nullptr);
  for (TFormula* g : refersTo_)
    EraseAll(g->referrers_, this);
}

// Unlinks from the used formulas before forgetting them, and drops the compiled steps together
// with the owned arguments they point to. Native, Func, value_ and this formula's own referrers
// stay as they are.
void TFormula::ClearTokens()
{
  for (TFormula* g : refersTo_)
    EraseAll(g->referrers_, this);
  refersTo_.clear();
  tokens_.clear();
  owned_.clear();
  program_.clear();
  compiled_ = false;
}

QString TFormula::OwnerName() const { return ns_->NameOf(owner_); }

// The token at k must exist and be a formula reference. The literal shortcut skips GetValue, so
// such an argument costs no evaluation step and no depth; a deleted formula is excluded from it so
// that its error is still raised.
double TFormula::Arg(int k)
{
  TFormula* f = tokens_[size_t(k)].Ref;
  // Most arguments are a lone number or constant.
  if (!f->Native && f->tokens_.size() == 1 && f->tokens_[0].Kind == tkLiteral && f->DeadIndex < 0)
    return f->tokens_[0].Value;
  return f->GetValue();
}

// Evaluates on each call; needsRecompute_ is cleared here but not consulted. The first valid bar
// is reset just for the outermost call, at depth 1, so that nested calls add to one shared result.
// If evaluation throws, value_ is not returned and the recompute mark stays.
double TFormula::GetValue()
{
  TVariables::TDepthGuard guard(ns_);
  TSeriesManager* sm = ns_->Series();
  if (ns_->depth_ == 1 && sm)
    sm->ResetFirstValid();
  Evaluate();
  needsRecompute_ = false;
  return value_;
}

// A native routine takes precedence over tokens, which then serve as its arguments. With neither,
// the previous value_ stands.
void TFormula::Evaluate()
{
  if (DeadIndex >= 0)
    throw EFormulaError(QStringLiteral("The formula %1 was deleted; change the formulas that use it.")
                            .arg(ns_->DeadName(DeadIndex)));
  if (Native) {
    value_ = Native(*this);
  } else if (!tokens_.empty()) {
    EvaluatePostfix();
  }
  needsRecompute_ = false;
}

// Turns tokens into steps and finds the deepest stack they need. For the postfix a b c * + the
// depth runs 1, 2, 3, 2, 1, so maxStack_ becomes 3. The steps hold raw references, so whatever
// changes a token must clear compiled_, as Repoint and ParseInto do.
void TFormula::Compile()
{
  program_.clear();
  program_.reserve(tokens_.size());
  int32_t depth = 0;
  maxStack_ = 0;
  bool balanced = true;
  for (const TToken& t : tokens_) {
    TStep s;
    switch (t.Kind) {
    case tkLiteral:
      s.Code = stConst;
      s.Value = t.Value;
      break;
    case tkFormulaVar: {
      s.Code = stCall;
      s.Ref = t.Ref;
      // A price read of a bar with no argument or a number of bars back is
      // done in place; it keeps the steps and checks of a call.
      TFormula* c = t.Ref;
      // Deleted calls and named series entries keep the general call path, which raises their
      // errors or runs their routine.
      const int code = c->isInstance_ && c->DeadIndex < 0 && !c->SeriesEntry ? PriceReadCode(c->Native) : -1;
      if (code >= 0) {
        if (c->tokens_.empty()) {
          s.Code = stBar;
          s.PriceCode = int8_t(code);
        } else if (IsLiteralArg(c->tokens_[0].Ref)) {
          const double back = c->tokens_[0].Ref->tokens_[0].Value;
          // The bounds keep both the cast to 32 bits and the later negation in range. Fractions
          // are cut toward zero, so 2.7 reads 2 bars back. A value outside the bounds stays an
          // ordinary call.
          if (std::isfinite(back) && back <= 2e9 && back >= -2e9) {
            s.Code = stBar;
            s.PriceCode = int8_t(code);
            s.Back = int32_t(std::trunc(back));
          }
        }
      }
      break;
    }
    case tkOperator:
      s.Code = stOperator;
      s.Op = t.Op;
      break;
    case tkDeleted:
      s.Code = stDeleted;
      s.Dead = t.Dead;
      break;
    default:
      s.Code = stUnexpected;
      break;
    }
    if (balanced) {
      if (s.Code == stOperator) {
        if (depth < 2)
          balanced = false;  // raises there; nothing beyond is reached
        else
          --depth;
      } else if (s.Code != stDeleted && s.Code != stUnexpected) {
        maxStack_ = std::max(maxStack_, ++depth);
      }
    }
    program_.push_back(s);
  }
  compiled_ = true;
}

// Mirrors GetValue and the depth guard without entering a new depth: the same step budget, the
// same depth limit and the same reset of the first valid bar. A change to the checks there has to
// be repeated here.
double TFormula::ReadBar(const TStep& step)
{
  // The checks of evaluating the call instance.
  TVariables* ns = ns_;
  if (ns->depth_ == 0)
    ns->steps_ = 0;
  if (++ns->steps_ > ns->budget_) [[unlikely]]
    throw EFormulaError(QStringLiteral("formula error: the formula takes too long to evaluate."));
  if (ns->depth_ + 1 > kMaxEvaluationDepth) [[unlikely]]
    throw EFormulaError(QStringLiteral("formula error: formulas are nested too deeply."));
  TSeriesManager* sm = ns->series_.get();
  if (ns->depth_ == 0 && sm)
    sm->ResetFirstValid();
  if (!sm || !sm->Chart()) [[unlikely]]
    throw EFormulaError(QStringLiteral("Chart Assignment needed first"));
  // Goes through SetOffset because it also marks the series invalid when the read falls before bar
  // index 0. The offset returns to 0 before the range test can throw, so the next read does not
  // inherit it.
  sm->SetOffset(-step.Back);
  const int64_t sum = int64_t(sm->CurrentIndex()) + sm->Offset();
  sm->SetOffset(0);
  if (sum < sm->FirstIndex() || sum > sm->LastIndex()) [[unlikely]] {
    sm->SetInvalid(true);
    throw EFormulaError(QStringLiteral("Series Bar Number out of Range: %1").arg(sum));
  }
  // Indexes count from 0 and bar numbers from 1. At current index 9 with 3 bars back, sum is 6 and
  // bar 7 is read.
  const double v = sm->Price(step.PriceCode, int32_t(sum) + 1);
  step.Ref->value_ = v;
  step.Ref->needsRecompute_ = false;
  return v;
}

// Runs the steps over a stack of doubles: values are pushed, and an operator replaces the top two
// with its result. For 7 3 - the lower slot is the left operand, giving 4. Exactly one value must
// remain at the end.
void TFormula::EvaluatePostfix()
{
  // A lone literal needs no stack.
  if (tokens_.size() == 1 && tokens_[0].Kind == tkLiteral) {
    value_ = tokens_[0].Value;
    return;
  }
  if (!compiled_)
    Compile();
  // Up to 32 values fit in the local array, which spares a heap allocation at each level of
  // recursion. Writes stay inside the chosen buffer because maxStack_ covers every push made
  // before a step that raises.
  constexpr int32_t kLocal = 32;
  double local[kLocal];
  std::vector<double> large;
  double* stack = local;
  if (maxStack_ > kLocal) {
    large.resize(size_t(maxStack_));
    stack = large.data();
  }
  int32_t sp = 0;
  for (const TStep& s : program_) {
    switch (s.Code) {
    case stConst:
      stack[sp++] = s.Value;
      break;
    case stBar:
      stack[sp++] = ReadBar(s);
      break;
    case stCall: {
      const double v = s.Ref->GetValue();
      stack[sp++] = v;
      break;
    }
    case stOperator:
      if (sp < 2) [[unlikely]]
        throw EFormulaError(QStringLiteral("formula error: an operator lacks an operand."));
      stack[sp - 2] = Apply(s.Op, stack[sp - 2], stack[sp - 1]);
      --sp;
      break;
    case stDeleted:
      RaiseDeleted(ns_, s.Dead);
    default:
      throw EFormulaError(QStringLiteral("formula error: unexpected token."));
    }
  }
  if (sp != 1)
    throw EFormulaError(QStringLiteral("formula error: Stack not empty."));
  value_ = stack[0];
  // Picks up the first valid bar gathered since the outermost call began, never below bar number
  // 1.
  if (TSeriesManager* sm = ns_->Series())
    firstValidBar_ = std::max(1, sm->FirstValid());
}

// Lists the named formulas used anywhere in this one, descending into the owned argument formulas.
// Call instances are skipped because they belong to their formula and need no link. The same
// formula can appear more than once; ParseInto removes the repeats.
void TFormula::CollectReferences(std::vector<TFormula*>& out) const
{
  for (const TToken& t : tokens_)
    if (t.Kind == tkFormulaVar && t.Ref && !t.Ref->isInstance_)
      out.push_back(t.Ref);
  for (const auto& o : owned_) {
    if (o->SeriesEntry)
      out.push_back(o->SeriesEntry);
    o->CollectReferences(out);
  }
}

// Replaces each use of one formula, in the owned calls too. With no replacement the tokens become
// deleted markers carrying the index of the dead name, so evaluation raises an error instead of
// following a freed pointer. The refersTo_ and referrers_ lists are left for the caller to update.
void TFormula::Repoint(TFormula* from, TFormula* to, int32_t deadIndex)
{
  compiled_ = false;
  for (TToken& t : tokens_)
    if (t.Kind == tkFormulaVar && t.Ref == from) {
      if (to)
        t.Ref = to;
      else {
        t.Kind = tkDeleted;
        t.Ref = nullptr;
        t.Dead = deadIndex;
      }
    }
  for (auto& o : owned_) {
    if (o->SeriesEntry == from) {
      o->SeriesEntry = to;
      if (!to) {
        o->DeadIndex = deadIndex;
        o->Series.reset();
      }
    }
    o->Repoint(from, to, deadIndex);
  }
}

// ---- TSeriesManager ----

void TSeriesManager::SetChart(TChart* chart)
{
  chart_ = chart;
  offset_ = 0;
  first_ = 0;
  // The range is inclusive: 250 bars give 0 to 249. Without a chart it is 0 to -1, which is empty,
  // so ReadBarNumber refuses any index.
  last_ = chart ? chart->BarCount() - 1 : -1;
  current_ = last_;
  moved_ = false;
  invalid_ = false;
  cache_.clear();
  // Series objects compare generations to learn that what they computed belongs to earlier bars,
  // so clearing the cache alone would not be enough.
  ++generation_;
  Stamp();
}

void TSeriesManager::Stamp()
{
  // -1 stands for no chart and thus differs from the count of an empty chart, 0.
  stampCount_ = chart_ ? chart_->BarCount() : -1;
  if (chart_ && stampCount_ > 0) {
    const TBar& b = chart_->Bar(stampCount_);
    stampDate_ = b.Date;
    stampClose_ = b.Close;
    stampHigh_ = b.High;
    stampLow_ = b.Low;
    stampVolume_ = b.Volume;
  }
}

// Compares the bar count and the last bar with the stamp, which catches both an added bar and a
// live update of the last one. On a change the cached series are dropped, the generation rises and
// last_ follows the new count; current_ is not moved.
void TSeriesManager::CheckBars()
{
  if (!chart_)
    return;
  const int32_t n = chart_->BarCount();
  bool same = n == stampCount_;
  if (same && n > 0) {
    const TBar& b = chart_->Bar(n);
    same = b.Date == stampDate_ && b.Close == stampClose_ && b.High == stampHigh_ && b.Low == stampLow_ &&
           b.Volume == stampVolume_;
  }
  if (!same) {
    cache_.clear();
    ++generation_;
    last_ = n - 1;
    Stamp();
  }
}

void TSeriesManager::SetOffset(int32_t offset)
{
  // This can set the invalid mark but does not clear it. The upper end is left to the reads, which
  // test it against last_.
  offset_ = offset;
  if (current_ + offset < 0)
    invalid_ = true;
}

int32_t TSeriesManager::ReadBarNumber()
{
  // Summed in 64 bits so that a large offset cannot wrap into the valid range. Index 249 with
  // offset -5 gives 244, returned as bar number 245.
  const int64_t sum = int64_t(current_) + offset_;
  if (sum < first_ || sum > last_) {
    invalid_ = true;
    throw EFormulaError(QStringLiteral("Series Bar Number out of Range: %1").arg(sum));
  }
  return int32_t(sum) + 1;
}

double TSeriesManager::Price(int32_t code, int32_t barNo) const { return PriceOf(chart_->Bar(barNo), code); }

double TSeriesManager::PriceOf(const TBar& b, int32_t code) { return PriceAt(b, code); }

// Returns null when nothing is stored under the key. Ownership is shared, so a series still held
// by a caller survives the clearing of the cache.
std::shared_ptr<TCachedSeries> TSeriesManager::Cached(const std::vector<double>& key) const
{
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : it->second;
}

void TSeriesManager::Store(const std::vector<double>& key, std::shared_ptr<TCachedSeries> series)
{
  cache_[key] = std::move(series);
}

// ---- TVariables ----

TVariables::TDepthGuard::TDepthGuard(TVariables* ns) : ns_(ns)
{
  // The step count covers one whole outermost evaluation, including everything it calls, so the
  // budget limits total work and not just depth.
  if (ns->depth_ == 0)
    ns->steps_ = 0;
  if (++ns->steps_ > ns->budget_)
    throw EFormulaError(QStringLiteral("formula error: the formula takes too long to evaluate."));
  if (++ns->depth_ > kMaxEvaluationDepth) {
    // The destructor does not run for a constructor that throws, so the increment has to be undone
    // here or the depth would stay too high for good.
    --ns->depth_;
    throw EFormulaError(QStringLiteral("formula error: formulas are nested too deeply."));
  }
}

namespace {
// The named constants of the language, the same for every namespace.
struct TConstantTable {
  // Parallel lists: position j in each describes the same constant, and NameIndex files it under
  // kConstantBase + j.
  QStringList Names, Upper;
  std::vector<double> Values;
};

const TConstantTable& Constants()
{
  static const TConstantTable table = [] {
    static const struct {
      const char* Name;
      double Value;
    } kConstants[] = {
        {"Open", 0},        {"High", 1},        {"Low", 2},     {"Close", 3},       {"Volume", 5},
        {"OpenInterest", 4}, {"O", 0},          {"H", 1},       {"L", 2},           {"C", 3},
        {"V", 5},           {"OPI", 4},         {"HL", 6},      {"HLC", 7},         {"HLAvg", 6},
        {"HLCAvg", 7},      {"Date", 8},        {"Time", 9},    {"Today", 0},       {"Yesterday", -1},
        {"Tomorrow", 1},    {"Simple", 0},      {"Exponential", 1}, {"SI", 0},      {"EX", 1},
        {"Either", 0},      {"Up", 1},          {"Dn", 2},      {"Signed", 3},      {"Raw", 0},
        {"Avg1", 1},        {"Avg2", 2},
    };
    TConstantTable t;
    for (const auto& c : kConstants) {
      t.Names << QString::fromLatin1(c.Name);
      t.Upper << t.Names.back().toUpper();
      t.Values.push_back(c.Value);
    }
    return t;
  }();
  return table;
}
}  // namespace

TVariables::TVariables()
{
  constantNames_ = Constants().Names;
  constantValues_ = Constants().Values;
  entries_.reserve(160);
  // The built-ins fill the front of entries_. Other methods tell user formulas from them by
  // comparing an index with builtIns_, so nothing may be added earlier.
  RegisterBuiltIns(this);
  edit_ = std::make_unique<TFormulaEdit>(this);
}

TVariables::~TVariables()
{
  // Clearing tokens edits the referrer lists of other formulas, so all of them are unlinked while
  // every one is still alive. The entries are destroyed after that, when no formula points to
  // another.
  for (TEntry& e : entries_)
    if (e.Formula)
      e.Formula->ClearTokens();
  for (TEntry& e : entries_)
    if (e.Formula)
      e.Formula->referrers_.clear();
  entries_.clear();
  NamesChanged();
}

void TVariables::AddFunction(const QString& name, int32_t firstCount, int32_t secondCount, TNativeRoutine native,
                             int32_t functionId, bool createsSeries, const QString& upper)
{
  auto f = std::make_shared<TFormula>(this);
  f->Native = native;
  f->FirstCount = firstCount;
  f->SecondCount = secondCount;
  f->FunctionId = functionId;
  f->CreatesSeries = createsSeries;
  f->KindMark = 0;
  entries_.push_back({name, std::move(f), upper});
  NamesChanged();
  // Takes in every entry so far, so a function must not be added after user formulas exist: they
  // would then count as built-in.
  builtIns_ = int(entries_.size());
}

int TVariables::IndexOfName(const QString& name) const
{
  const int32_t i = NameIndex().Exact(name.toUpper());
  // Constants share the name index from kConstantBase upward but have no entry, so a constant's
  // name counts as not found here.
  return i < 0 || i >= kConstantBase ? -1 : i;
}

const TNameIndex& TVariables::NameIndex() const
{
  // Rebuilt on the first lookup after names change, which lets a run of additions or removals pay
  // for one rebuild. The missing upper-case names are filled in on the way.
  if (indexStale_) {
    index_.Clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const TEntry& e = entries_[i];
      if (e.Upper.isEmpty())
        e.Upper = e.Name.toUpper();
      index_.Add(e.Upper, int32_t(i));
    }
    const QStringList& constants = Constants().Upper;
    for (int j = 0; j < constants.size(); ++j)
      index_.Add(constants[j], kConstantBase + j);
    indexStale_ = false;
  }
  return index_;
}

TFormula* TVariables::Find(const QString& name) const
{
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : entries_[size_t(i)].Formula.get();
}

// The first match wins when a formula has several entries. A named series held under both N( and N
// is therefore reported as N(. An unknown formula gives an empty string.
QString TVariables::NameOf(const TFormula* f) const
{
  for (const TEntry& e : entries_)
    if (e.Formula.get() == f)
      return e.Name;
  return QString();
}

void TVariables::MarkForRecompute(TFormula* f)
{
  std::unordered_set<TFormula*> seen;
  MarkForRecompute(f, seen);
}

// Walks from a formula to all its direct and indirect users with a work list instead of recursion,
// so long chains use no native stack. The seen set ends cycles, and sharing it across calls avoids
// walking the same users again.
void TVariables::MarkForRecompute(TFormula* f, std::unordered_set<TFormula*>& seen)
{
  std::vector<TFormula*> work{f};
  while (!work.empty()) {
    TFormula* g = work.back();
    work.pop_back();
    if (!seen.insert(g).second)
      continue;
    g->needsRecompute_ = true;
    for (TFormula* r : g->referrers_)
      work.push_back(r);
  }
}

// Parses into a scratch formula first, so a definition that fails leaves f with its old tokens and
// links.
void TVariables::ParseInto(TFormula* f, const QString& definition)
{
  TFormula fresh(this);
  std::vector<TFormula*> refs;
  try {
    ParseDefinition(this, definition, &fresh, f, refs, &ReferrersOf);
  } catch (const EParseError&) {
    throw;
  } catch (const EFormulaError& e) {
    // Faults beside the parse errors name the definition too.
    throw EFormulaError(e.Message() + QStringLiteral("\r\n") + definition.trimmed());
  }
  // The parse succeeded: the new definition replaces the old one.
  f->ClearTokens();
  // MakeSeriesEntries gives named series entries the mark 2. On redefinition the routine has to
  // go, because Evaluate would prefer it to the new tokens.
  if (f->KindMark == 2 && !f->isInstance_) {
    f->Native = nullptr;
    f->Series.reset();
    f->KindMark = 0;
  }
  f->tokens_ = std::move(fresh.tokens_);
  f->owned_ = std::move(fresh.owned_);
  f->compiled_ = false;
  std::vector<TFormula*> all;
  f->CollectReferences(all);
  std::unordered_set<TFormula*> linked;
  // Links each used formula once in each direction, however often it occurs: A + A gives a single
  // link to A.
  for (TFormula* g : all)
    if (linked.insert(g).second) {
      f->refersTo_.push_back(g);
      g->referrers_.push_back(f);
    }
  f->DeadIndex = -1;
  f->defined_ = true;
  MarkForRecompute(f);
  // A named series exists from its definition on, so the order of definitions
  // does not matter to its users.
  if (seriesMaker_ && !f->isInstance_)
    for (size_t i = 0; i < f->owned_.size(); ++i) {
      // Makes the series for the first owned call that creates one and has no function object yet,
      // then stops.
      TFormula* call = f->owned_[i].get();
      if (call->CreatesSeries && !call->Func) {
        seriesMaker_(*call);
        break;
      }
    }
}

TFormula* TVariables::AddFormula(const QString& name, const QString& definition)
{
  const QString eq = QStringLiteral("an equal sign");
  if (name.isEmpty() || definition.trimmed().isEmpty()) {
    if (!definition.isEmpty())
      throw EFormulaError(QStringLiteral("This formula lacks %1 or a name").arg(eq));
    throw EFormulaError(QStringLiteral("This formula lacks %1 or a definition").arg(eq));
  }
  int index = IndexOfName(name);
  // A new name gets its entry before the definition is parsed, so the entry is there even if the
  // parse throws.
  if (index < 0) {
    auto f = std::make_shared<TFormula>(this);
    entries_.push_back({name, f, name.toUpper()});
    upperStale_ = true;
    index = int(entries_.size()) - 1;
    // A current index is extended in place, which avoids a full rebuild for each formula added.
    if (!indexStale_)
      index_.Add(entries_.back().Upper, index);
  }
  TFormula* f = entries_[size_t(index)].Formula.get();
  if (!f || index < builtIns_)
    throw EFormulaError(QStringLiteral("%1 is the name of a built-in function").arg(name));
  ParseInto(f, definition);
  return f;
}

namespace {
// Splits at the first equal sign and strips all white space from the name: "My Avg = C >= 3" gives
// MyAvg and " C >= 3". A line without the sign yields an empty definition, which AddFormula
// refuses.
void SplitLine(const QString& line, QString& name, QString& definition)
{
  const int eq = int(line.indexOf(QLatin1Char('=')));
  const QString left = eq < 0 ? line : line.left(eq);
  definition = eq < 0 ? QString() : line.mid(eq + 1);
  name.clear();
  for (QChar c : left)
    if (!c.isSpace())
      name += c;
}
}  // namespace

TFormula* TVariables::DefineFormula(const QString& line)
{
  // Ends the scope left by an earlier local definition; DefineFormulaInScope keeps it.
  scope_.clear();
  return DefineFormulaInScope(line);
}

TFormula* TVariables::DefineFormulaInScope(const QString& line)
{
  QString name, definition;
  SplitLine(line, name, definition);
  return AddFormula(name, definition);
}

TFormula* TVariables::DefineLocalFormula(const QString& line, const QString& scopeName)
{
  QString scope;
  for (QChar c : scopeName)
    if (!c.isSpace())
      scope += c;
  // The leading character sets local names apart from ordinary ones. The scope stays in force
  // after this call, for definitions made through DefineFormulaInScope.
  scope_ = QChar(0xFF) + scope;
  QString name, definition;
  SplitLine(line, name, definition);
  // An empty name is passed on without the prefix; with it the name would no longer be empty and
  // AddFormula would not refuse it.
  if (name.isEmpty())
    return AddFormula(name, definition);
  return AddFormula(scope_ + name, definition);
}

void TVariables::DeleteLocalFormulas(const QString& scopeName)
{
  QString scope;
  for (QChar c : scopeName)
    if (!c.isSpace())
      scope += c;
  const QString prefix = QChar(0xFF) + scope;
  // The prefix is upper-cased as the entry names were, which changes the leading marker character
  // too.
  if (!NameIndex().HasPrefix(prefix.toUpper()))
    return;
  // Runs from the back so that removing an entry does not shift those still to be visited.
  for (int i = int(entries_.size()) - 1; i >= builtIns_; --i)
    if (i < int(entries_.size()) && entries_[size_t(i)].Name.startsWith(prefix, Qt::CaseInsensitive)) {
      FreeEntryFormula(i);
      RemoveEntry(i);
    }
}

void TVariables::FreeEntryFormula(int index)
{
  // This copy keeps the formula alive until its users are repointed and every entry sharing it is
  // emptied. The entries themselves remain, and removing them is up to the caller.
  std::shared_ptr<TFormula> f = entries_[size_t(index)].Formula;
  if (!f)
    return;
  // Formulas that use it raise an error naming it from now on.
  const int32_t dead = int32_t(deadNames_.size());
  deadNames_ << entries_[size_t(index)].Name;
  const std::vector<TFormula*> users = f->referrers_;
  for (TFormula* r : users) {
    r->Repoint(f.get(), nullptr, dead);
    EraseAll(r->refersTo_, f.get());
  }
  f->referrers_.clear();
  f->ClearTokens();
  for (TEntry& e : entries_)
    if (e.Formula == f)
      e.Formula.reset();
}

// Shifts the indexes of all later entries, so an index found before this call must be looked up
// again. builtIns_ is not adjusted, hence the callers pass user entries.
void TVariables::RemoveEntry(int index)
{
  entries_.erase(entries_.begin() + index);
  NamesChanged();
}

// Entries come first and constants after them, so a position below the entry count is also an
// index into entries_.
const QStringList& TVariables::UpperNames() const
{
  if (upperStale_) {
    const QStringList& constants = Constants().Upper;
    QStringList names;
    names.reserve(qsizetype(entries_.size()) + constants.size());
    for (const TEntry& e : entries_) {
      if (e.Upper.isEmpty())
        e.Upper = e.Name.toUpper();
      names << e.Upper;
    }
    names << constants;
    upperNames_ = names;
    upperStale_ = false;
  }
  return upperNames_;
}

void TVariables::DeleteFormula(TFormula* formula)
{
  int index = -1;
  for (int i = 0; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula.get() == formula) {
      index = i;
      break;
    }
  if (index < 0 || index < builtIns_)
    throw EFormulaError(QStringLiteral("TVariables.DeleteFormula: index not found for deletion."));
  QString base = entries_[size_t(index)].Name;
  if (base.endsWith(QLatin1Char('(')) || base.endsWith(QLatin1Char('#')))
    base.chop(1);
  // A named series N can occupy N, N( and N#, and deleting one form deletes them all. N and N(
  // share a formula, so freeing it under N empties N( as well; the round for N( then finds no
  // formula and just removes the entry.
  for (const QString& name : {base, base + QLatin1Char('('), base + QLatin1Char('#')}) {
    const int i = IndexOfName(name);
    if (i < builtIns_)
      continue;
    if (entries_[size_t(i)].Formula) {
      FreeEntryFormula(i);
      DeleteLocalFormulas(name);
    }
    // Deleting the local formulas may have moved this entry, so its index is looked up again.
    const int j = IndexOfName(name);
    if (j >= builtIns_)
      RemoveEntry(j);
  }
}

void TVariables::ClearUserFormulas()
{
  // Same order as in the destructor: unlink everything while it is alive, then erase. The
  // built-ins stay, with their referrers and tokens cleared.
  for (int i = builtIns_; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula)
      entries_[size_t(i)].Formula->ClearTokens();
  for (int i = builtIns_; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula)
      entries_[size_t(i)].Formula->referrers_.clear();
  entries_.erase(entries_.begin() + builtIns_, entries_.end());
  NamesChanged();
  for (int i = 0; i < builtIns_; ++i) {
    entries_[size_t(i)].Formula->referrers_.clear();
    entries_[size_t(i)].Formula->ClearTokens();
  }
  scope_.clear();
}

void TVariables::SetChart(TChart* chart)
{
  if (!series_)
    series_ = std::make_unique<TSeriesManager>();
  series_->SetChart(chart);
  // One seen set serves all the formulas, so users shared by several of them are walked once.
  std::unordered_set<TFormula*> seen;
  for (int i = builtIns_; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula)
      MarkForRecompute(entries_[size_t(i)].Formula.get(), seen);
}

void TVariables::SetBarNumber(int32_t index)
{
  if (!series_)
    return;
  // A live bar changes the last bar or adds one.
  if (index >= series_->LastIndex())
    series_->CheckBars();
  // A negative index leaves the current bar where it was and marks the series invalid.
  if (index < 0) {
    series_->SetInvalid(true);
  } else {
    series_->SetCurrent(index);
    series_->SetInvalid(false);
  }
  series_->SetOffset(0);
  series_->SetMoved(true);
}

void TVariables::LoadFormulaFiles(const QString& folder, const TFormulaReport& report)
{
  // Tests for the series manager, which SetChart creates on its first call.
  if (!series_)
    throw EFormulaError(QStringLiteral("Chart Assignment needed first"));
  edit_->LoadFolder(folder, report);
}

// Turns the definition of N into a named series: the owner is kept under N#, while a new entry
// formula answers to N( and, when it has no second count, to N. Returns the new formula, which the
// entries own, or null if the owner has no user entry.
TFormula* TVariables::MakeSeriesEntries(TFormula* owner, TFormula* call)
{
  int index = -1;
  // The owner may be listed under several names; a plain one ends the search, otherwise the last
  // suffixed one is used.
  for (int i = builtIns_; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula.get() == owner) {
      index = i;
      if (!entries_[size_t(i)].Name.endsWith(QLatin1Char('(')) && !entries_[size_t(i)].Name.endsWith(QLatin1Char('#')))
        break;
    }
  if (index < 0)
    return nullptr;
  QString base = entries_[size_t(index)].Name;
  if (base.endsWith(QLatin1Char('(')) || base.endsWith(QLatin1Char('#')))
    base.chop(1);
  auto s = std::make_shared<TFormula>(this);
  // Entries left from an earlier definition of the same series give way; their
  // users reach the new series.
  auto moveUsers = [&](TFormula* from) {
    // Copied because the loop removes users from the original list.
    const std::vector<TFormula*> users = from->referrers_;
    for (TFormula* r : users) {
      if (r == owner)
        continue;
      r->Repoint(from, s.get(), -1);
      EraseAll(r->refersTo_, from);
      EraseAll(from->referrers_, r);
      // A user may have reached the new series already through another of the old entries, and it
      // must not be linked twice.
      if (std::find(r->refersTo_.begin(), r->refersTo_.end(), s.get()) == r->refersTo_.end()) {
        r->refersTo_.push_back(s.get());
        s->referrers_.push_back(r);
      }
    }
  };
  for (const QString& name : {base, base + QLatin1Char('#'), base + QLatin1Char('(')}) {
    for (int i = IndexOfName(name); i >= builtIns_; i = -1) {
      std::shared_ptr<TFormula> old = entries_[size_t(i)].Formula;
      if (old && old.get() != owner) {
        moveUsers(old.get());
        old->ClearTokens();
        for (TEntry& e : entries_)
          if (e.Formula == old)
            e.Formula.reset();
      }
      // Keeps just the owner's entry under the plain name, to be renamed below. When N is defined
      // again as a series, the owner sits under both N( and N: N stays, while N( and the old N#
      // are removed.
      if (old.get() != owner || name != base)
        RemoveEntry(i);
    }
  }
  // Formulas that used the owner by its plain name now read the series; the owner itself becomes
  // the definition behind it.
  moveUsers(owner);
  // The removals above shifted the entries, so the earlier index no longer holds.
  index = -1;
  for (int i = builtIns_; i < int(entries_.size()); ++i)
    if (entries_[size_t(i)].Formula.get() == owner)
      index = i;
  if (index < 0) {
    entries_.push_back({base + QLatin1Char('#'), nullptr, {}});
  } else {
    entries_[size_t(index)].Name = base + QLatin1Char('#');
    // Emptied so that the next index rebuild derives it from the new name.
    entries_[size_t(index)].Upper.clear();
  }
  s->Native = call->Native;  // replaced by the caller
  s->FirstCount = call->FirstCount;
  s->SecondCount = call->SecondCount;
  s->AlwaysRecompute = true;
  s->KindMark = 2;
  s->Series = call->Func;
  entries_.push_back({base + QLatin1Char('('), s, {}});
  if (s->SecondCount <= 0)
    entries_.push_back({base, s, {}});
  NamesChanged();
  return s.get();
}
