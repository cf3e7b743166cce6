/*
 * Loads a folder of formula files into a namespace and saves an edited one back. LoadFolder first
 * defines each file's name as a formula reading 1, so files can refer to one another in any order,
 * and then runs Compile on each. Compile works on lines_: the last definition is the file's
 * formula and the earlier ones are local to it. It also sets name_ and comment_ and keeps index_,
 * which Select reads and Save updates.
 */
#include "formulas/lists/formulafiles.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

#include "core/files/safefilename.h"
#include "core/log/log.h"
#include "formulas/language/formula.h"

namespace {
QString StripComment(const QString& line)
{
  const int c = int(line.indexOf(QStringLiteral("//")));
  return c < 0 ? line : line.left(c);
}

QString NoBlanks(const QString& s)
{
  QString out;
  for (QChar c : s)
    if (!c.isSpace())
      out += c;
  return out;
}

bool ReadLines(const QString& path, QStringList& lines)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  lines.clear();
  const QString text = QString::fromUtf8(f.readAll());
  for (QString l : text.split(QLatin1Char('\n'))) {
    l.remove(QLatin1Char('\r'));
    lines << l;
  }
  // Save ends the text with one line break; dropping empty lines at the end keeps the text from
  // growing with each load and save.
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return true;
}
}  // namespace

TFormulaEdit::TFormulaEdit(TVariables* ns) : ns_(ns) {}

void TFormulaEdit::Report(const QString& text) const
{
  if (report_)
    report_(text);
  else
    LogError(text);
}

// Answers the name before the first colon, or nothing for a line that continues a definition. Len:
// 50 gives Len; CL > 10:30 has a colon, but blanks and a sign before it, so it is a continuation.
QString TFormulaEdit::DefinitionName(const QString& rawLine)
{
  const QString line = StripComment(rawLine);
  const int colon = int(line.indexOf(QLatin1Char(':')));
  if (colon < 1)
    return QString();
  const QString name = line.left(colon).trimmed();
  // A number is no name: "10:30AM" continues a definition.
  if (name.isEmpty() || name[0].isDigit() || name[0] == QLatin1Char('.'))
    return QString();
  static const QString kRefused = QStringLiteral("+-*/^=<>(),~!:;\"'");
  for (QChar c : name)
    if (c.isSpace() || kRefused.contains(c))
      return QString();
  return name;
}

// Names and definitions stay paired by index. Continuation lines are joined with one blank, text
// before the first definition is dropped, and Len:= 50 gives 50 just as Len: 50 does.
void TFormulaEdit::SplitDefinitions(const QStringList& lines, QStringList& names, QStringList& definitions)
{
  names.clear();
  definitions.clear();
  for (const QString& raw : lines) {
    const QString line = StripComment(raw);
    const QString name = DefinitionName(line);
    if (!name.isEmpty()) {
      QString def = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
      if (def.startsWith(QLatin1Char('=')))
        def = def.mid(1).trimmed();
      names << name;
      definitions << def;
    } else if (!definitions.isEmpty() && !line.trimmed().isEmpty()) {
      QString& def = definitions.last();
      if (!def.isEmpty())
        def += QLatin1Char(' ');
      def += line.trimmed();
    }
  }
}

void TFormulaEdit::LoadFolder(const QString& folder, const TReport& report)
{
  report_ = report;
  folder_ = folder;
  if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/')))
    folder_ += QLatin1Char('/');
  QDir dir(folder);
  QStringList files;
  for (const QString& f : dir.entryList(QDir::Files, QDir::Name))
    if (f.endsWith(QStringLiteral(".FOR"), Qt::CaseInsensitive))
      files << f;
  std::sort(files.begin(), files.end());
  auto baseOf = [](const QString& f) { return f.left(f.size() - 4); };
  for (const QString& f : files) {
    try {
      // A refused placeholder is reported and the loop goes on; its file is still compiled below.
      ns_->DefineFormula(NoBlanks(baseOf(f)) + QStringLiteral("=1"));
    } catch (const EFormulaError& e) {
      Report(e.Message());
    }
  }
  // Makes Compile record finished names and check each against its file name.
  secondPass_ = true;
  compiled_.clear();
  for (const QString& f : files) {
    if (!ReadLines(folder_ + f, lines_)) {
      Report(QStringLiteral("Unable to read the formula file \"%1\"").arg(folder_ + f));
      continue;
    }
    name_.clear();
    fileBase_ = baseOf(f);
    Compile();
  }
  Select(0);
  secondPass_ = false;
  compiled_.clear();
  // Later reports go to the log again.
  report_ = nullptr;
}

void TFormulaEdit::DropPlaceholder()
{
  // The placeholder reads as 1; a file that gives it no definition must not
  // leave it standing.
  const QString base = NoBlanks(fileBase_);
  // Another file may already have defined a formula of this name, and that one must stay.
  if (base.isEmpty() || compiled_.contains(base.toUpper()))
    return;
  if (TFormula* f = ns_->Find(base))
    ns_->DeleteFormula(f);
}

void TFormulaEdit::Compile()
{
  // A first line starting with a slash is the comment, without its first two characters.
  comment_ = !lines_.isEmpty() && lines_[0].startsWith(QLatin1Char('/')) ? lines_[0].mid(2) : QString();
  int last = -1;
  for (int i = 0; i < lines_.size(); ++i)
    if (!DefinitionName(lines_[i]).isEmpty())
      last = i;
  if (last < 0) {
    if (secondPass_) {
      Report(QStringLiteral("FORMULA: %1 holds no definition line (a name, \":\" and its definition).").arg(fileBase_));
      DropPlaceholder();
    }
    return;
  }
  const QString name = DefinitionName(lines_[last]);
  if (secondPass_ && !fileBase_.isEmpty() && NoBlanks(fileBase_).compare(name, Qt::CaseInsensitive) != 0) {
    // The file is read as it stands: its formula keeps the name it gives.
    Report(QStringLiteral("%1 is the file name and %2 is the formula name\n\rThe formula is loaded as %2; the file "
                          "is left as it is.")
               .arg(fileBase_, name));
    DropPlaceholder();
  }
  name_ = name;
  const QString upper = name_.toUpper();
  if (!indexNames_.contains(upper)) {
    indexNames_.insert(upper);
    index_ << name_ + QLatin1Char('=') + comment_;
  }
  if (secondPass_)
    compiled_.insert(upper);
  const QString scope = NoBlanks(name_);
  QStringList names, definitions;
  SplitDefinitions(lines_, names, definitions);
  try {
    // Order matters: old local formulas go first, the new ones are defined next, and the main
    // formula is read last under the scope prefix, so that it finds them.
    ns_->DeleteLocalFormulas(scope);
    for (int i = 0; i + 1 < names.size(); ++i)
      ns_->DefineLocalFormula(names[i] + QLatin1Char('=') + definitions[i], scope);
    ns_->SetScopePrefix(QChar(0xFF) + scope);
    ns_->DefineFormulaInScope(names.last() + QLatin1Char('=') + definitions.last());
    // The prefix must be empty again, here and in the catch block, or later formulas would be
    // looked up in this scope.
    ns_->SetScopePrefix(QString());
  } catch (const EFormulaError& e) {
    ns_->SetScopePrefix(QString());
    const auto* pe = dynamic_cast<const EParseError*>(&e);
    Report((pe ? pe->ShownText() : e.Message()) + QStringLiteral("\n\r") +
           QStringLiteral("FORMULA: %1 must be changed before it can be loaded or saved.").arg(name_));
    if (TFormula* f = ns_->Find(scope))
      ns_->DeleteFormula(f);
    else if (TFormula* g = ns_->Find(scope + QLatin1Char('#')))
      ns_->DeleteFormula(g);
    if (!index_.isEmpty()) {
      indexNames_.remove(index_.last().section(QLatin1Char('='), 0, 0).toUpper());
      index_.removeLast();
    }
  }
}

void TFormulaEdit::Select(int index)
{
  if (index_.isEmpty()) {
    New();
    return;
  }
  // An index out of range changes nothing.
  if (index < 0 || index >= index_.size())
    return;
  name_ = index_[index].section(QLatin1Char('='), 0, 0);
  QStringList lines;
  if (ReadLines(folder_ + name_ + QStringLiteral(".FOR"), lines))
    lines_ = lines;
}

void TFormulaEdit::New()
{
  lines_.clear();
  name_.clear();
  lines_ << QStringLiteral("// enter comment here");
}

bool TFormulaEdit::Save(QString* message)
{
  const bool second = secondPass_;
  // With secondPass_ off, Compile skips the comparison with fileBase_, which still names the file
  // loaded last.
  secondPass_ = false;
  Compile();
  secondPass_ = second;
  const QString name = name_.trimmed();
  // Each refusal returns through this, so message may be null.
  auto fail = [message](const QString& text) {
    if (message)
      *message = text;
    return false;
  };
  if (name.isEmpty())
    return fail(QStringLiteral("Can't save a formula without a variable name.\n\rGive it a name before saving it."));
  QString refused;
  const QString path = SafeFileNameInFolder(folder_.isEmpty() ? QStringLiteral(".") : folder_.chopped(folder_.endsWith(QLatin1Char('/')) ? 1 : 0),
                                            name + QStringLiteral(".FOR"), refused);
  if (path.isEmpty())
    return fail(refused);
  // The old file stays in place until commit(), which also fails after a write error, so the write
  // itself needs no test.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly))
    return fail(QStringLiteral("Unable to write the formula file \"%1\"").arg(path));
  f.write(lines_.join(QStringLiteral("\n")).toUtf8() + "\n");
  if (!f.commit())
    return fail(QStringLiteral("Unable to write the formula file \"%1\"").arg(path));
  // The entry takes over the comment and the spelling of the name just saved.
  for (QString& l : index_)
    if (l.section(QLatin1Char('='), 0, 0).compare(name, Qt::CaseInsensitive) == 0)
      l = name + QLatin1Char('=') + comment_;
  return true;
}
