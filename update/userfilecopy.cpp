/*
 * Brings a previous installation's user files into the new one and then adapts them. CopyAll first
 * refuses unusable folders, then copies folder by folder; CopyFiles and CopyTree both go through
 * CopyMatching, which screens each name, settles its target and hands it to CopyOneFile.
 * CleanIniFiles and RestructureTables work on what was copied, so they come after it. Failures are
 * gathered in errors_, entries left out in skipped_ and changed tables in backedUp_, which CopyAll
 * empties at its start.
 */
#include "update/userfilecopy.h"

#include <QDir>
#include <QFileInfo>

#include "core/files/directories.h"
#include "core/files/safefilename.h"
#include "platform/inifile.h"
#include "update/filecopy.h"
#include "update/tablefile.h"

namespace {

struct TIniKey {
  const char* section;
  const char* key;
};

// Keys that hold paths into the old installation.
constexpr TIniKey kQvIniKeys[] = {
    {"Open", "DefaultWorkspace"}, {"Portfolio", "DefaultDir1"}, {"Portfolio", "DefaultDir"},
    {"Sets", "LastTRCFile"},      {"Paths", "Capture"},
};
constexpr TIniKey kDeskIniKeys[] = {{"DateFileOptions", "Datafilename"}};

QString PathNotFound(const QString& path)
{
  return "Path \"" + path + "\" cannot be found.";
}

// Every name in a folder, whatever it is.
QStringList FolderEntries(const QString& folder)
{
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool IsTableFile(const QString& name)
{
  return QFileInfo(name).suffix().compare(QLatin1String("cds"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TUserFileCopy::TUserFileCopy(const QString& previous, TUserFileCopyEvents events)
    : root_(GetRootDir()), previous_(previous), events_(std::move(events))
{
}

QString TUserFileCopy::CompletionText(bool ok)
{
  return ok ? QStringLiteral("Copy Complete !") : QStringLiteral("Copy Complete with errors.");
}

// Only records the line and passes it on; the callers decide whether it counts as a failure.
// CopyFolderTree, for one, reports a missing source folder and still answers true.
void TUserFileCopy::AddError(const QString& line, bool show)
{
  errors_ << line;
  if (events_.error)
    events_.error(line, show);
}

// Tables go through SQLite, since a plain copy taken during another program's write could be torn
// or lack what is still in the journal.
bool TUserFileCopy::CopyOneFile(const QString& source, const QString& destination)
{
  QString error;
  const bool ok = IsTableFile(source) ? CopyTableFile(source, destination, error)
                                      : CopyFile(source, destination, error);
  if (!ok)
    AddError("Not copied \"" + source + "\": " + error, true);
  return ok;
}

// A skipped entry does not make the copy fail: the answer stays true and the line appears in
// CopyAll's final status.
void TUserFileCopy::Skip(const QString& path, const QString& why)
{
  skipped_ << "Skipped \"" + path + "\": " + why + ".";
}

QString TUserFileCopy::SkipReason(const QString& path) const
{
  if (!IsRegularFile(path))
    return QStringLiteral("not a regular file");
  if (QFileInfo(path).isSymLink() && !LiesWithin(path, previous_))
    return QStringLiteral("a link that leads out of the previous installation");
  return QString();
}

// needFiles makes an empty match an error and asks for the list to be shown; CopyTree passes
// false, as a folder may hold only subfolders. A missing source folder answers false either way.
bool TUserFileCopy::CopyMatching(const QString& source, const QString& mask, const QString& destination,
                                 bool needFiles)
{
  if (!QFileInfo(source).isDir()) {
    AddError(PathNotFound(source), needFiles);
    return false;
  }
  ForceDir(destination);
  if (!QFileInfo(destination).isDir()) {
    AddError(PathNotFound(destination), true);
    return false;
  }
  const QStringList entries = MatchingEntries(source, mask);
  if (entries.isEmpty()) {
    // An empty folder has nothing to copy.
    if (!needFiles || HasNoFiles(source))
      return true;
    AddError("No files found \"" + JoinPath(source, mask) + "\".", needFiles);
    return false;
  }
  QStringList names;
  for (const QString& name : entries) {
    const QString why = SkipReason(JoinPath(source, name));
    if (why.isEmpty())
      names << name;
    else
      Skip(JoinPath(source, name), why);
  }
  // Taken once before the loop, so that the loop can tell files that were there beforehand from
  // those it has just written.
  const QStringList existing = FolderEntries(destination);
  // A file whose name differs only in case replaces the one already there,
  // unless another source is spelt that way.
  const QStringList targets = PlanDestinationNames(names, existing);
  bool ok = true;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    const QString from = JoinPath(source, name);
    if (events_.status)
      events_.status("Copying \\" + name);
    if (events_.processEvents)
      events_.processEvents();
    QString why;
    if (SafeFileNameInFolder(destination, name, why).isEmpty()) {
      AddError("Not copied \"" + from + "\": " + why, true);
      ok = false;
      continue;
    }
    const QString to = JoinPath(destination, targets[i]);
    // Take "A.ini" and "a.ini" as sources, each keeping its spelling, and an empty destination
    // that ignores case: once "A.ini" is copied, "a.ini" is not in existing and yet exists, so it
    // is refused.
    if (!existing.contains(targets[i]) && QFileInfo::exists(to)) {
      // A folder that does not tell case apart: the file copied before would be lost.
      QString other;
      for (qsizetype k = 0; k < i; ++k)
        if (names[k].compare(name, Qt::CaseInsensitive) == 0)
          other = JoinPath(source, names[k]);
      AddError("Not copied \"" + from + "\": \"" + (other.isEmpty() ? to : other) +
                   "\" has the same name in \"" + destination + "\" but for case.",
               true);
      ok = false;
      continue;
    }
    // The copy stands before && so that it runs even after an earlier failure.
    ok = CopyOneFile(from, to) && ok;
  }
  return ok;
}

bool TUserFileCopy::CopyFiles(const QString& source, const QString& mask, const QString& destination)
{
  return CopyMatching(source, mask, destination, true);
}

bool TUserFileCopy::CopyTree(const QString& source, const QString& destination)
{
  ForceDir(destination);
  if (!QFileInfo(destination).isDir()) {
    AddError("Unable to create folder \"" + destination + "\".", false);
    return false;
  }
  bool ok = CopyMatching(source, QStringLiteral("*.*"), destination, false);
  const QStringList subs = SubFolders(source);
  // QDir also lists links to folders. Those that SubFolders leaves out are named as skipped, and
  // the recursion below follows subs alone.
  for (const QString& name : QDir(source).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
    if (!subs.contains(name))
      Skip(JoinPath(source, name), QStringLiteral("a link to a folder"));
  const QStringList targets = PlanDestinationNames(subs, FolderEntries(destination));
  for (qsizetype i = 0; i < subs.size(); ++i)
    ok = CopyTree(JoinPath(source, subs[i]), JoinPath(destination, targets[i])) && ok;
  return ok;
}

bool TUserFileCopy::CopyFolderTree(const QString& sourceParent, const QString& folder, const QString& destParent)
{
  const QString source = ResolveNoCase(sourceParent, folder);
  if (!QFileInfo(source).isDir()) {
    // An old installation without the folder has nothing to give.
    AddError(PathNotFound(source), false);
    return true;
  }
  return CopyTree(source, ResolveNoCase(destParent, QFileInfo(source).fileName()));
}

void TUserFileCopy::CleanIniFiles()
{
  // A generic lambda because the two key arrays differ in length and so in type. A key that cannot
  // be removed gets its line and the next is still tried.
  const auto clean = [this](const QString& path, const auto& keys) {
    TIniFile ini(path);
    for (const TIniKey& k : keys)
      if (!ini.DeleteKey(QString::fromLatin1(k.section), QString::fromLatin1(k.key)))
        AddError("Unable to change \"" + ini.ResolvedPath() + "\".", true);
  };
  clean(GetIniPath(), kQvIniKeys);
  clean(GetVuZezoIniPath(), kDeskIniKeys);
}

void TUserFileCopy::RestructureTables()
{
  const TShowMessage show = events_.showMessage ? events_.showMessage : [](const QString&) {};
  // charts.cds can be changed up to three times below but is listed once.
  const auto note = [this](const QString& table, const TTableChangeResult& r) {
    if (r.change == TTableChange::Failed)
      AddError(r.problem, true);
    else if (r.change == TTableChange::Changed && !backedUp_.contains(table, Qt::CaseInsensitive))
      backedUp_ << table;
  };
  const QString charts = QStringLiteral("charts.cds");
  // A field already this wide is left alone, so running the step again widens nothing more: a NAME
  // of 40 goes to 60, a NAME of 60 stays.
  note(charts, WidenField(charts, QStringLiteral("Dir"), 254, show));
  note(charts, WidenField(charts, QStringLiteral("NAME"), 60, show));
  note(charts, WidenField(charts, QStringLiteral("FILE"), 60, show));
  const QString symbols = QStringLiteral("Symbols.cds");
  note(symbols, WidenField(symbols, QStringLiteral("Symbol"), 33, show));
  const QString groups = QStringLiteral("SymbolGroups.cds");
  note(groups, AddField(groups, QStringLiteral("All_Day"), TFieldType::Boolean, false, show));
}

bool TUserFileCopy::CopyAll()
{
  errors_.clear();
  skipped_.clear();
  backedUp_.clear();
  if (root_.isEmpty()) {
    AddError("The new installation's folder is not known: the program does not lie in a \"bin\" folder.", true);
    if (events_.status)
      events_.status(CompletionText(false));
    return false;
  }
  if (previous_.isEmpty() || !QFileInfo(previous_).isDir()) {
    AddError(PathNotFound(previous_), true);
    if (events_.status)
      events_.status(CompletionText(false));
    return false;
  }
  // Copying one into the other would copy the copies again, or the new files onto themselves.
  if (LiesWithin(previous_, root_) || LiesWithin(root_, previous_)) {
    // Each lying within the other means that both are the same folder, which gets its own message.
    if (LiesWithin(previous_, root_) && LiesWithin(root_, previous_))
      AddError("The folder \"" + previous_ + "\" is this installation itself; nothing was copied.", true);
    else
      AddError("The folders \"" + previous_ + "\" and \"" + root_ +
                   "\" lie one inside the other; nothing was copied.",
               true);
    if (events_.status)
      events_.status(QStringLiteral("Nothing was copied."));
    return false;
  }
  const auto from = [this](const char* name) { return ResolveNoCase(previous_, QString::fromLatin1(name)); };
  // Every step runs whatever became of the ones before.
  bool ok = CopyFiles(from("db"), QStringLiteral("*.cds"), GetDbDir());
  // Kept apart until the copies are done. An old installation without Groups leaves it true,
  // whereas a missing Sets folder makes ok false.
  const bool groupsOk = CopyFolderTree(previous_, QStringLiteral("Groups"), root_);
  ok = CopyFiles(from("Sets"), QStringLiteral("*.*"), GetSetsDir()) && ok;
  ok = CopyFiles(from("QvSets"), QStringLiteral("*.*"), GetQvSetsDir()) && ok;
  ok = CopyFiles(from("Dates"), QStringLiteral("*.*"), GetDatesDir()) && ok;
  ok = CopyFiles(from("Templates"), QStringLiteral("*.*"), GetTemplatesDir()) && ok;
  ok = CopyFiles(previous_, QStringLiteral("*.ini"), root_) && ok;
  // Must follow the copy of the ini files, which would otherwise bring the old paths back.
  CleanIniFiles();
  ok = ok && groupsOk;
  if (events_.status)
    events_.status(skipped_.isEmpty() ? CompletionText(ok) : CompletionText(ok) + '\n' + skipped_.join('\n'));
  // Its failures go to errors_ and the error callback, not into the answer or the completion text,
  // which cover the copies alone.
  RestructureTables();
  return ok;
}
