/*
 * Turns formula text into tokens in postfix order, and writes dates, times and numbers as formula
 * text. ParseDefinition starts TFormulaParser on the entire text: ParseRange collects infix
 * tokens, trying a name, then a literal, then a key word, and ToPostfix reorders them into the
 * target. A call's arguments go through ParseRange again, each into a formula of its own. Named
 * formulas met on the way gather in references, which ParseDefinition checks for a circle before
 * it hands them back.
 */
#include "formulas/language/parser.h"

#include <QDate>
#include <algorithm>
#include <charconv>
#include <unordered_set>
#include <cmath>

#include "core/time/datetime.h"
#include "formulas/language/formula.h"

namespace {

// Counts argument depth plus open parentheses. Each argument level is a recursive ParseRange call,
// so the limit also bounds the stack.
constexpr int kMaxNesting = 100;

// A row's number in the table is also its index in UpperKeyWords(), so a LongestMatch result picks
// the row directly; the two must keep the same order.
struct TKeyWord {
  const char* Text;
  TTokenKind Kind;
  TOpCode Op;
};

// Sorted without regard to case.
const TKeyWord kKeyWords[] = {
    {"(", tkLeftParen, opNone},   {")", tkRightParen, opNone}, {"*", tkOperator, opMultiply},
    {"+", tkOperator, opAdd},     {",", tkEndParam, opNone},   {"-", tkOperator, opSubtract},
    {"/", tkOperator, opDivide},  {"<", tkOperator, opLT},     {"<=", tkOperator, opLTEQ},
    {"<>", tkOperator, opNEQ},    {"=", tkOperator, opEqual},  {">", tkOperator, opGT},
    {">=", tkOperator, opGTEQ},   {"AND", tkOperator, opAnd},  {"EQ", tkOperator, opEqual},
    {"GT", tkOperator, opGT},     {"GTEQ", tkOperator, opGTEQ}, {"LT", tkOperator, opLT},
    {"LTEQ", tkOperator, opLTEQ}, {"MOD", tkOperator, opMod},  {"NEQ", tkOperator, opNEQ},
    {"OR", tkOperator, opOr},     {"XOR", tkOperator, opXOr},  {"^", tkOperator, opRaise},
    {"~", tkNull, opNone},
};

const QStringList& UpperKeyWords()
{
  static const QStringList list = [] {
    QStringList l;
    for (const TKeyWord& k : kKeyWords)
      l << QString::fromLatin1(k.Text);
    return l;
  }();
  return list;
}

bool StartsWithAt(QStringView text, const QString& prefix, int length)
{
  // text and prefix agree over their first length characters (both upper-cased).
  return text.left(length) == QStringView(prefix).left(length);
}

int ExactIndex(const QStringList& names, QStringView text)
{
  for (int i = 0; i < names.size(); ++i)
    if (names[i].size() == text.size() && names[i] == text)
      return i;
  return -1;
}

// In 2024 the window is 1974 to 2073: 73 gives 2073, while 74 first gives 2074 and is moved back
// to 1974. In 2060, 05 gives 2005, below 2010, and becomes 2105.
int TwoDigitYear(int yy)
{
  const int current = QDate::currentDate().year();
  int year = current - current % 100 + yy;
  if (year < current - 50)
    year += 100;
  else if (year > current + 49)
    year -= 100;
  return year;
}

bool AllDigits(QStringView s)
{
  if (s.isEmpty())
    return false;
  for (QChar c : s)
    if (!c.isDigit())
      return false;
  return true;
}

// Postfix of infix tokens by precedence (shunting-yard); parentheses group.
struct TInfix {
  TToken Tok;
};

}  // namespace

const QStringList& KeyWords() { return UpperKeyWords(); }

// The first agreeing entry sets the starting length; the prefix then grows a character at a time
// and match remembers the last name hit exactly. For GTEQ5 in the key words, GT comes first, GTE
// is no name but begins GTEQ, GTEQ is hit at k = 4, and GTEQ5 finds nothing, so GTEQ is returned.
int LongestMatch(const QStringList& names, QStringView text)
{
  const int n = int(text.size());
  if (n == 0)
    return -1;
  // Every probe below needs the first character to agree; checking it first
  // spares most comparisons.
  const QChar head = text.front();
  auto sameHead = [head](const QString& name) { return !name.isEmpty() && name.front() == head; };
  // First probe: the first entry agreeing with the text over the shorter length.
  int first = -1;
  for (int i = 0; i < names.size(); ++i) {
    if (!sameHead(names[i]))
      continue;
    const int len = std::min(int(names[i].size()), n);
    if (len > 0 && StartsWithAt(text, names[i], len)) {
      first = i;
      break;
    }
  }
  if (first < 0)
    return -1;
  if (names[first].size() >= n)
    return ExactIndex(names, text);
  int match = first;
  for (int k = int(names[first].size()) + 1;; ++k) {
    const QStringView prefix = text.left(k);
    int found = -1;
    for (int i = 0; i < names.size(); ++i)
      if (sameHead(names[i]) && QStringView(names[i]).startsWith(prefix)) {
        found = i;
        break;
      }
    if (found < 0)
      return match;
    if (names[found].size() == k)
      match = found;
    // The text has run out while a name still fits it, so only a name equal to all of it counts:
    // with C and CLOSE listed, CL gives -1, not C.
    if (k >= n)
      return ExactIndex(names, text);
  }
}

// The shape decides between a date and divisions: 10/5/20 is October 5, while 10/5/2 lacks a
// two-digit year, answers false and is left to be read as numbers.
bool ReadDateLiteral(const QString& text, double& value)
{
  if (text.size() < 5 || text.size() > 10 || text.count(QLatin1Char('/')) != 2 || text.contains(QLatin1Char(':')))
    return false;
  const QStringList parts = text.split(QLatin1Char('/'));
  if (parts.size() != 3 || !AllDigits(parts[0]) || !AllDigits(parts[1]) || !AllDigits(parts[2]))
    return false;
  if (parts[2].size() != 2 && parts[2].size() != 4)
    return false;
  const int m = parts[0].toInt();
  const int d = parts[1].toInt();
  const int y = parts[2].size() == 2 ? TwoDigitYear(parts[2].toInt()) : parts[2].toInt();
  if (!IsValidDate(y, m, d))
    throw EFormulaError(QStringLiteral("'%1' is not a valid date").arg(text));
  value = EncodeDate(y, m, d);
  return true;
}

// The result is a fraction of a day: 6:00PM becomes hour 18, 64800 / 86400 = 0.75. Lengths are
// checked after AM or PM is cut off, so 4 to 8 characters means 9:05 up to 12:30:15.
bool ReadTimeLiteral(const QString& text, double& value)
{
  QString t = text;
  int ampm = 0;
  if (t.size() > 2) {
    const QChar a = t[t.size() - 2].toUpper(), b = t[t.size() - 1].toUpper();
    if ((a == QLatin1Char('A') || a == QLatin1Char('P')) && b == QLatin1Char('M')) {
      ampm = a == QLatin1Char('A') ? 1 : 2;
      t.chop(2);
    }
  }
  const int colons = int(t.count(QLatin1Char(':')));
  if (colons < 1 || colons > 2 || t.contains(QLatin1Char('/')) || t.size() < 4 || t.size() > 8)
    return false;
  const QStringList parts = t.split(QLatin1Char(':'));
  for (const QString& p : parts)
    if (!AllDigits(p))
      return false;
  if (parts.last().size() != 2)
    return false;
  int h = parts[0].toInt();
  const int mi = parts[1].toInt();
  const int s = parts.size() > 2 ? parts[2].toInt() : 0;
  const bool bad = mi > 59 || s > 59 || (ampm ? (h < 1 || h > 12) : h > 23);
  if (bad)
    throw EFormulaError(QStringLiteral("'%1' is not a valid time").arg(text));
  // On the twelve-hour clock 12AM is hour 0 and 12PM stays 12; other PM hours gain 12.
  if (ampm == 1 && h == 12)
    h = 0;
  else if (ampm == 2 && h != 12)
    h += 12;
  value = (h * 3600.0 + mi * 60.0 + s) / 86400.0;
  return true;
}

QString FormulaDateText(double date, bool withTime)
{
  int y, m, d;
  DecodeDate(date, y, m, d);
  QString text = QString::asprintf("%02d/%02d/%04d", m, d, y);
  if (withTime)
    text = QStringLiteral("(") + text + QLatin1Char('+') + FormulaTimeText(date) + QLatin1Char(')');
  return text;
}

QString FormulaTimeText(double time)
{
  int h, mi, s, ms;
  DecodeTime(time, h, mi, s, ms);
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  return QString::asprintf("%02d:%02d%s", h12, mi, h < 12 ? "AM" : "PM");
}

QString FormulaNumberText(double value)
{
  if (!std::isfinite(value))
    return QStringLiteral("0");
  QString text = QString::number(value, 'g', 15);
  if (!text.contains(QLatin1Char('e')))
    return text;
  // Write the digits out in full: the parser reads no exponent.
  const int digits = std::max(0, 14 - int(std::floor(std::log10(std::fabs(value)))));
  text = QString::number(value, 'f', std::min(digits, 330));
  // Without a decimal mark the zeros at the end belong to the value, as in 1e20, and must stay.
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0')))
      text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
      text.chop(1);
  }
  return text;
}

// The parser works on the definition without blanks; sub-formulas (arguments)
// are ranges of the same text, so error positions stay those of the whole text.
class TFormulaParser {
public:
  TFormulaParser(TVariables* ns, const QString& definition, TFormula* top)
      : ns_(ns), definition_(definition), top_(top)
  {
    for (QChar c : definition)
      if (!c.isSpace())
        text_ += c;
    upper_ = text_.toUpper();
    scopeUpper_ = ns->ScopePrefix().toUpper();
  }

  // Reads the half-open range from begin to end. expectOperand tells a sign from an operator: in
  // 3-2 the minus follows an operand and is a key word, in 3*-2 it is read as part of the number
  // -2.
  void ParseRange(TFormula* target, int begin, int end, int depth)
  {
    if (depth > kMaxNesting)
      Fail(9, begin);
    std::vector<TToken> infix;
    bool expectOperand = true;
    int parenDepth = 0;
    int pos = begin;
    while (pos < end) {
      const QStringView rest = QStringView(upper_).mid(pos, end - pos);
      if (expectOperand) {
        if (ReadName(target, rest, pos, end, depth, infix)) {
          expectOperand = false;
          continue;
        }
        if (ReadLiteral(rest, pos, infix)) {
          expectOperand = false;
          continue;
        }
      }
      // Blanks are gone, so CL AND OP arrives as CLANDOP; once CL is taken as a name, the longest
      // match finds AND at the front of the rest.
      const int kw = LongestMatch(UpperKeyWords(), rest);
      if (kw < 0)
        Fail(expectOperand ? 2 : 1, pos);
      const TKeyWord& k = kKeyWords[kw];
      TToken tok;
      tok.Kind = k.Kind;
      tok.Op = k.Op;
      infix.push_back(tok);
      pos += int(qstrlen(k.Text));
      if (k.Kind == tkLeftParen) {
        ++parenDepth;
        if (depth + parenDepth > kMaxNesting)
          Fail(9, pos);
        expectOperand = true;
      } else if (k.Kind == tkRightParen) {
        --parenDepth;
        expectOperand = false;
      } else {
        expectOperand = true;
        // Catches an operator as the first token, as in *2 or -CL; -5 was already taken as a
        // literal.
        if (infix.size() == 1 && k.Kind == tkOperator)
          Fail(8, pos - int(qstrlen(k.Text)));
      }
    }
    // A zero count doesn't prove the order: 1)+(2 passes here and fails in ToPostfix, where the
    // closing bracket finds no partner.
    if (parenDepth != 0)
      Fail(3, end);
    ToPostfix(target, infix, end);
  }

  void Fail(int code, int pos) const
  {
    throw EParseError(code, definition_, text_.mid(pos));
  }

  int Length() const { return int(text_.size()); }
  std::vector<TFormula*> references;  // named formulas used, each once

private:
  bool ReadName(TFormula* target, QStringView rest, int& pos, int end, int depth, std::vector<TToken>& infix)
  {
    // A match is always a prefix of the text it was looked up with.
    const TNameIndex& names = ns_->NameIndex();
    int index = -1;
    int consumed = 0;
    // Names under the scope prefix are tried first and win over those without it. The match must
    // reach beyond the prefix: with a prefix of 6 characters and a match of 9, 3 characters of
    // rest are consumed.
    if (!scopeUpper_.isEmpty()) {
      index = names.LongestMatch(scopeUpper_, rest);
      if (index >= 0 && names.Length(index) > scopeUpper_.size())
        consumed = names.Length(index) - int(scopeUpper_.size());
      else
        index = -1;
    }
    if (index < 0) {
      index = names.LongestMatch(rest);
      if (index < 0)
        return false;
      consumed = names.Length(index);
    }
    // A name can be stored with its opening bracket; the match has then eaten it, and pos stands
    // at the first argument.
    const bool bracket = rest[consumed - 1] == QLatin1Char('(');
    pos += consumed;
    TToken tok;
    if (index >= TVariables::kConstantBase) {
      tok.Kind = tkLiteral;
      tok.Constant = true;
      tok.Value = ns_->ConstantValue(index - TVariables::kConstantBase);
      infix.push_back(tok);
      return true;
    }
    TFormula* entry = ns_->At(index);
    const bool call = bracket || (index < ns_->BuiltInCount() && entry->Native);
    tok.Kind = tkFormulaVar;
    // A plain use points at the shared entry in the namespace; a call gets an instance of its own,
    // owned by target, because its arguments differ from call to call.
    if (!call) {
      tok.Ref = entry;
      AddReference(entry);
      infix.push_back(tok);
      return true;
    }
    auto inst = std::make_unique<TFormula>(ns_);
    inst->isInstance_ = true;
    inst->owner_ = top_;
    inst->Native = entry->Native;
    inst->FirstCount = entry->FirstCount;
    inst->SecondCount = entry->SecondCount;
    inst->AlwaysRecompute = entry->AlwaysRecompute;
    inst->KindMark = entry->KindMark;
    inst->FunctionId = entry->FunctionId;
    inst->CreatesSeries = entry->CreatesSeries;
    inst->Series = entry->Series;
    // For formulas beyond the built-in ones the entry itself is recorded, not the instance, so the
    // check for circles sees it.
    if (index >= ns_->BuiltInCount()) {
      inst->SeriesEntry = entry;
      AddReference(entry);
    }
    int argCount = 0;
    if (bracket) {
      // The argument text runs to the ")" that closes the call, or to the end.
      int level = 0;
      int close = pos;
      while (close < end) {
        const QChar c = text_[close];
        if (c == QLatin1Char('('))
          ++level;
        else if (c == QLatin1Char(')')) {
          if (level == 0)
            break;
          --level;
        }
        ++close;
      }
      if (close > pos) {
        int a = pos;
        while (true) {
          int b = a;
          while (b < close && text_[b] != QLatin1Char(','))
            ++b;
          auto arg = std::make_unique<TFormula>(ns_);
          arg->isInstance_ = true;
          arg->owner_ = top_;
          // An empty argument, as in F(1,), still gets a formula without tokens and counts as one;
          // only F() has none.
          if (b > a)
            ParseRange(arg.get(), a, b, depth + 1);
          TToken at;
          at.Kind = tkFormulaVar;
          at.Ref = arg.get();
          inst->tokens_.push_back(at);
          inst->owned_.push_back(std::move(arg));
          ++argCount;
          if (b >= close)
            break;
          a = b + 1;
        }
      }
      pos = close < end ? close + 1 : close;
    }
    if (inst->SecondCount > 0 && argCount != inst->SecondCount)
      Fail(7, pos);
    tok.Ref = inst.get();
    target->owned_.push_back(std::move(inst));
    infix.push_back(tok);
    return true;
  }

  // Dates and times are tried before numbers, since all start with digits and the number scan
  // would stop after the 10 of 10:30.
  bool ReadLiteral(QStringView rest, int& pos, std::vector<TToken>& infix)
  {
    TToken tok;
    tok.Kind = tkLiteral;
    int run = 0;
    while (run < rest.size() && (rest[run].isDigit() || rest[run] == QLatin1Char('/') || rest[run] == QLatin1Char(':')) &&
           rest[run].unicode() < 128)
      ++run;
    if (run > 0) {
      const QString lit = rest.left(run).toString();
      if (ReadDateLiteral(lit, tok.Value)) {
        pos += run;
        infix.push_back(tok);
        return true;
      }
      int len = run;
      // Looks for AM or PM right behind the digits; requiring the M leaves 10:30 AND intact.
      if (run + 1 < rest.size() + 1 && rest.size() >= run + 2 &&
          (rest[run] == QLatin1Char('A') || rest[run] == QLatin1Char('P')) && rest[run + 1] == QLatin1Char('M'))
        len = run + 2;
      if (ReadTimeLiteral(rest.left(len).toString(), tok.Value)) {
        pos += len;
        infix.push_back(tok);
        return true;
      }
    }
    int i = 0;
    bool negative = false;
    // A sign is taken only when a digit or a decimal mark follows; otherwise it is left to the key
    // words.
    if (i < rest.size() && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-')) && i + 1 < rest.size() &&
        (rest[i + 1].isDigit() || rest[i + 1] == QLatin1Char('.'))) {
      negative = rest[i] == QLatin1Char('-');
      ++i;
    }
    // The longest run of digits with at most one ".": a second "." is left for
    // the operator that must follow, so "1.2.3" fails there.
    bool point = false;
    int j = i;
    while (j < rest.size() && rest[j].unicode() < 128 && (rest[j].isDigit() || rest[j] == QLatin1Char('.'))) {
      if (rest[j] == QLatin1Char('.')) {
        if (point)
          break;
        point = true;
      }
      ++j;
    }
    if (j == i)
      return false;
    const QByteArray digits = rest.mid(i, j - i).toLatin1();
    double v = 0.0;
    bool leading = false;  // a digit other than 0 before the "."
    for (char c : digits) {
      if (c == '.')
        break;
      leading = leading || c != '0';
    }
    if (digits != ".") {
      const auto [end, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), v,
                                             std::chars_format::fixed);
      // from_chars gives the same error for too large and too small, so leading tells them apart:
      // a nonzero digit before the mark means overflow and fails, otherwise the value becomes 0.
      if (ec == std::errc::result_out_of_range) {
        if (leading)
          Fail(10, pos);
        v = 0.0;  // below the smallest double
      } else if (ec != std::errc() || end != digits.constData() + digits.size()) {
        Fail(2, pos);
      }
    }
    tok.Value = negative ? -v : v;
    pos += j;
    infix.push_back(tok);
    return true;
  }

  void AddReference(TFormula* f)
  {
    if (referenced_.insert(f).second)
      references.push_back(f);
  }

  void ToPostfix(TFormula* target, const std::vector<TToken>& infix, int end)
  {
    std::vector<TToken> out;
    std::vector<TToken> ops;
    bool afterOpen = true;  // at the start or right behind "("
    for (const TToken& t : infix) {
      switch (t.Kind) {
      case tkOperator: {
        if (afterOpen)
          throw EFormulaError(QStringLiteral("formula error: an operator can't follow '(' or begin the formula."));
        const int p = OperatorPrecedence(t.Op);
        // Popping equal precedence too makes operators group from the left: 8-3-2 becomes 8 3 - 2
        // -, which is 3; with a plain greater-than it would be 7. In the same way 2^3^2 groups as
        // (2^3)^2.
        while (!ops.empty() && ops.back().Kind == tkOperator && OperatorPrecedence(ops.back().Op) >= p) {
          out.push_back(ops.back());
          ops.pop_back();
        }
        ops.push_back(t);
        break;
      }
      case tkLeftParen:
        ops.push_back(t);
        afterOpen = true;
        // Skips the reset of afterOpen below, so an operator right behind the bracket is refused.
        continue;
      case tkRightParen:
        while (!ops.empty() && ops.back().Kind != tkLeftParen) {
          out.push_back(ops.back());
          ops.pop_back();
        }
        if (ops.empty())
          Fail(3, end);
        ops.pop_back();
        break;
      case tkEndParam:
        throw EFormulaError(QStringLiteral("formula error: ',' outside the arguments of a function."));
      case tkNull:
        continue;
      default:
        out.push_back(t);
        break;
      }
      afterOpen = false;
    }
    while (!ops.empty()) {
      if (ops.back().Kind == tkLeftParen)
        Fail(3, end);
      out.push_back(ops.back());
      ops.pop_back();
    }
    target->tokens_ = std::move(out);
  }

  TVariables* ns_;
  QString definition_;
  TFormula* top_;
  QString text_;
  QString upper_;
  QString scopeUpper_;
  std::unordered_set<TFormula*> referenced_;
};

namespace {
// Whether top is among the formulas any of refs reaches. Searched backwards from
// top through the formulas that use it, directly or through others: a formula
// nothing uses yet costs nothing.
bool ReachesTop(const std::vector<TFormula*>& refs, TFormula* top,
                const std::vector<TFormula*>& (*referrersOf)(TFormula*))
{
  if (refs.empty())
    return false;
  const std::unordered_set<TFormula*> wanted(refs.begin(), refs.end());
  // Starting from top itself also catches a formula that names itself. If the new text of top uses
  // B and B uses top, B turns up among the referrers of top and is wanted. seen keeps shared users
  // from being searched twice.
  std::unordered_set<TFormula*> seen{top};
  std::vector<TFormula*> work{top};
  while (!work.empty()) {
    TFormula* g = work.back();
    work.pop_back();
    if (wanted.count(g))
      return true;
    for (TFormula* r : referrersOf(g))
      if (seen.insert(r).second)
        work.push_back(r);
  }
  return false;
}
}  // namespace

// Parses into target (a fresh object whose owner is top); circular references
// are refused. The named formulas referred to are handed back in refs.
void ParseDefinition(TVariables* ns, const QString& definition, TFormula* target, TFormula* top,
                     std::vector<TFormula*>& refs, const std::vector<TFormula*>& (*referrersOf)(TFormula*))
{
  TFormulaParser p(ns, definition, top);
  p.ParseRange(target, 0, p.Length(), 0);
  // The references are known only after the parse, so the check comes here; refs is set last and
  // stays untouched on a failure.
  if (ReachesTop(p.references, top, referrersOf))
    p.Fail(4, p.Length());
  refs = p.references;
}

bool Parse(TVariables* ns, const QString& definition, TFormula* target)
{
  ns->ParseInto(target, definition);
  return true;
}
