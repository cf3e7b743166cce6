#include "update/userfilecopy.h"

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

void TUserFileCopy::AddError(const QString& line, bool show)
{
  errors_ << line;
  if (events_.error)
    events_.error(line, show);
}

bool TUserFileCopy::CopyOneFile(const QString& source, const QString& destination)
{
  QString error;
  const bool ok = IsTableFile(source) ? CopyTableFile(source, destination, error)
                                      : CopyFile(source, destination, error);
  if (!ok)
    AddError("Not copied \"" + source + "\": " + error, true);
  return ok;
}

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
  const QStringList names = MatchingFiles(source, mask);
  if (names.isEmpty()) {
    if (!needFiles)
      return true;
    AddError("No files found \"" + JoinPath(source, mask) + "\".", needFiles);
    return false;
  }
  bool ok = true;
  for (const QString& name : names) {
    if (events_.status)
      events_.status("Copying \\" + name);
    if (events_.processEvents)
      events_.processEvents();
    QString why;
    if (SafeFileNameInFolder(destination, name, why).isEmpty()) {
      AddError("Not copied \"" + JoinPath(source, name) + "\": " + why, true);
      ok = false;
      continue;
    }
    // A file whose name differs only in case replaces the one already there.
    ok = CopyOneFile(JoinPath(source, name), ResolveNoCase(destination, name)) && ok;
  }
  return ok;
}

bool TUserFileCopy::CopyFiles(const QString& source, const QString& mask, const QString& destination)
{
  return CopyMatching(source, mask, destination, true);
}

bool TUserFileCopy::CopyFolderTree(const QString& sourceParent, const QString& folder, const QString& destParent)
{
  const QString source = ResolveNoCase(sourceParent, folder);
  if (!QFileInfo(source).isDir()) {
    // An old installation without the folder has nothing to give.
    AddError(PathNotFound(source), false);
    return true;
  }
  const QString destination = ResolveNoCase(destParent, QFileInfo(source).fileName());
  ForceDir(destination);
  if (!QFileInfo(destination).isDir()) {
    AddError("Unable to create folder \"" + destination + "\".", false);
    return false;
  }
  bool ok = CopyMatching(source, QStringLiteral("*.*"), destination, false);
  for (const QString& sub : SubFolders(source))
    ok = CopyFolderTree(source, sub, destination) && ok;
  return ok;
}

void TUserFileCopy::CleanIniFiles()
{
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
  const auto note = [this](const TTableChangeResult& r) {
    if (r.change == TTableChange::Failed)
      AddError(r.problem, true);
  };
  note(WidenField(QStringLiteral("charts.cds"), QStringLiteral("Dir"), 254, show));
  note(WidenField(QStringLiteral("charts.cds"), QStringLiteral("NAME"), 60, show));
  note(WidenField(QStringLiteral("charts.cds"), QStringLiteral("FILE"), 60, show));
  note(WidenField(QStringLiteral("Symbols.cds"), QStringLiteral("Symbol"), 33, show));
  note(AddField(QStringLiteral("SymbolGroups.cds"), QStringLiteral("All_Day"), TFieldType::Boolean, false, show));
}

bool TUserFileCopy::CopyAll()
{
  errors_.clear();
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
  const auto from = [this](const char* name) { return ResolveNoCase(previous_, QString::fromLatin1(name)); };
  // Every step runs whatever became of the ones before.
  bool ok = CopyFiles(from("db"), QStringLiteral("*.cds"), GetDbDir());
  const bool groupsOk = CopyFolderTree(previous_, QStringLiteral("Groups"), root_);
  ok = CopyFiles(from("Sets"), QStringLiteral("*.*"), GetSetsDir()) && ok;
  ok = CopyFiles(from("QvSets"), QStringLiteral("*.*"), GetQvSetsDir()) && ok;
  ok = CopyFiles(from("Dates"), QStringLiteral("*.*"), GetDatesDir()) && ok;
  ok = CopyFiles(from("Templates"), QStringLiteral("*.*"), GetTemplatesDir()) && ok;
  ok = CopyFiles(previous_, QStringLiteral("*.ini"), root_) && ok;
  CleanIniFiles();
  ok = ok && groupsOk;
  if (events_.status)
    events_.status(CompletionText(ok));
  RestructureTables();
  return ok;
}
