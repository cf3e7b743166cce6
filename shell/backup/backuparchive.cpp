/*
 * Collects regular files into a zip archive, joins that archive to a shell script, and supplies
 * the script that unpacks it again. AddPattern walks folders and passes matches to AddFile, which
 * only registers a source for each file; the contents are read when Close writes the archive. Open
 * must therefore come first, and the files must stay in place until Close returns.
 * JoinStubAndArchive then needs the closed zip and a stub such as InstallBackupStub writes. The
 * script and the join depend on each other: the script finds the archive by its own last line.
 */
#include "shell/backup/backuparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "core/log/log.h"

namespace {

// Mode 0700. When permissions are set, the Owner and User flags both stand for the owner's bits.
constexpr QFileDevice::Permissions kOwnerExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadUser |
    QFileDevice::WriteUser | QFileDevice::ExeUser;

QByteArray Native(const QString& path)
{
  return QFile::encodeName(path);
}

// lstat of a path; false when it does not exist or cannot be looked at.
bool LinkStat(const QString& path, struct stat& st)
{
  // With a trailing '/', lstat would resolve a link and report the folder behind it, so slashes
  // are cut first: "/q/db/" is looked at as "/q/db". The size test keeps "/" itself from becoming
  // empty.
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
    p.chop(1);
  return ::lstat(Native(p).constData(), &st) == 0;
}

// Opens a regular file for reading without following a link and without
// waiting on a pipe; -1 with errno set otherwise.
int OpenRegular(const QByteArray& path, struct stat& st)
{
  int fd;
  do
    fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return -1;
  // The type is checked on the open descriptor, so the answer holds for the very file that will be
  // read, whatever happens to the name.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after the close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// A zip source over one regular file: opened only when the archive is
// written, refused when the name then leads to another file or a link.
struct TFileSource {
  // AddFile fills in these values when the file is added. Device and inode identify the file for
  // the later open; size and time answer STAT without opening it. The descriptor is held only
  // between OPEN and CLOSE, so a large backup does not keep every file open.
  QByteArray path;
  dev_t dev = 0;
  ino_t ino = 0;
  zip_uint64_t size = 0;
  time_t mtime = 0;
  int fd = -1;
  zip_error_t error;
};

zip_int64_t FileSourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
  // libzip drives the source through these commands. A failing command stores its reason in
  // s->error and returns -1, and libzip then fetches the reason with ZIP_SOURCE_ERROR.
  auto* s = static_cast<TFileSource*>(userdata);
  switch (cmd) {
  case ZIP_SOURCE_OPEN: {
    struct stat st;
    s->fd = OpenRegular(s->path, st);
    if (s->fd < 0) {
      zip_error_set(&s->error, ZIP_ER_OPEN, errno);
      return -1;
    }
    // The name may have been given to another file since AddFile, for instance by a save that
    // replaces the file. Recorded size and time would then belong to the old one, so the open
    // fails, and with it Close.
    if (st.st_dev != s->dev || st.st_ino != s->ino) {
      ::close(s->fd);
      s->fd = -1;
      zip_error_set(&s->error, ZIP_ER_CHANGED, 0);
      return -1;
    }
    return 0;
  }
  case ZIP_SOURCE_READ: {
    ssize_t n;
    do
      n = ::read(s->fd, data, len);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      zip_error_set(&s->error, ZIP_ER_READ, errno);
      return -1;
    }
    // Zero tells libzip that the end of the file is reached.
    return n;
  }
  case ZIP_SOURCE_CLOSE:
    if (s->fd >= 0)
      ::close(s->fd);
    s->fd = -1;
    return 0;
  case ZIP_SOURCE_STAT: {
    if (len < sizeof(zip_stat_t)) {
      zip_error_set(&s->error, ZIP_ER_INVAL, 0);
      return -1;
    }
    auto* st = static_cast<zip_stat_t*>(data);
    zip_stat_init(st);
    st->size = s->size;
    st->mtime = s->mtime;
    st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
  }
  case ZIP_SOURCE_ERROR:
    return zip_error_to_data(&s->error, data, len);
  case ZIP_SOURCE_FREE:
    // Last command for this source: it releases the object that AddFile allocated, so nothing may
    // use s afterwards.
    if (s->fd >= 0)
      ::close(s->fd);
    zip_error_fini(&s->error);
    delete s;
    return 0;
  case ZIP_SOURCE_SUPPORTS:
    return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                          ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
  default:
    zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
    return -1;
  }
}

void ProgressCallback(zip_t*, double done, void* ud)
{
  // ud is the address of the archive's progress_ member, so a callback set after Open still takes
  // effect, and an empty one is skipped.
  if (auto* progress = static_cast<TBackupArchive::TProgress*>(ud); progress && *progress)
    (*progress)(done);
}

}  // namespace

// --- Patterns ----------------------------------------------------------------

TBackupPattern TBackupPattern::FromPath(const QString& pattern)
{
  const qsizetype slash = pattern.lastIndexOf(QLatin1Char('/'));
  return {pattern.left(slash + 1), pattern.mid(slash + 1)};
}

bool TBackupPattern::Matches(const QString& fileName) const
{
  // As a plain wildcard "*.*" would demand a dot and miss a name such as "README", so it is
  // handled before the expression is built.
  if (Mask == QLatin1String("*.*") || Mask == QLatin1String("*"))
    return true;
  // The converted expression is anchored at both ends: "*.tpl" takes "A.TPL" but not "a.tpl.bak".
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(Mask),
                              QRegularExpression::CaseInsensitiveOption);
  return re.match(fileName).hasMatch();
}

// --- Archive -----------------------------------------------------------------

struct TBackupArchive::TState {
  // Null whenever no archive is open; Close resets it on success and on failure.
  zip_t* zip = nullptr;
};

TBackupArchive::TBackupArchive() : state_(std::make_unique<TState>()) {}

TBackupArchive::~TBackupArchive()
{
  // An archive that was never closed is dropped unwritten, and its registered sources are freed
  // with it.
  if (state_->zip)
    zip_discard(state_->zip);
}

bool TBackupArchive::Open(const QString& zipPath, const QString& baseDir, QString& error)
{
  // Reopening abandons an unfinished archive without writing it.
  if (state_->zip) {
    zip_discard(state_->zip);
    state_->zip = nullptr;
  }
  names_.clear();
  baseDir_ = baseDir.endsWith(QLatin1Char('/')) ? baseDir : baseDir + QLatin1Char('/');
  int code = 0;
  state_->zip = zip_open(Native(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!state_->zip) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error = QString::fromLocal8Bit(zip_error_strerror(&e));
    zip_error_fini(&e);
    return false;
  }
  // The address of progress_ is handed over, so this object must not move while the archive is
  // open; the deleted copy operations ensure that. 0.01 limits the calls to steps of about one
  // percent.
  zip_register_progress_callback_with_state(state_->zip, 0.01, ProgressCallback, nullptr, &progress_);
  return true;
}

int TBackupArchive::AddPattern(const TBackupPattern& pattern, bool recursive)
{
  int added = 0;
  struct stat st;
  // A folder that does not exist counts as nothing to add, not as a failure.
  if (!LinkStat(pattern.Folder, st))
    return 0;
  if (S_ISLNK(st.st_mode)) {
    LogWarning(QStringLiteral("Backup: link not followed: ") + pattern.Folder);
    return 0;
  }
  if (S_ISDIR(st.st_mode))
    AddFolder(pattern.Folder, pattern, recursive, added);
  return added;
}

void TBackupArchive::AddFolder(const QString& folder, const TBackupPattern& pattern, bool recursive, int& added)
{
  const QDir dir(folder);
  // Hidden and System bring in dot files, broken links and pipes, so that the latter are logged
  // below instead of passing unnoticed. Sorting by name keeps the entry order repeatable.
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
  QStringList subfolders;
  for (const QString& name : names) {
    const QString path = dir.filePath(name);
    struct stat st;
    if (!LinkStat(path, st))
      continue;
    // Folders are set aside before the mask is tested, so a mask like "*.tpl" still reaches files
    // in subfolders whose own names do not match. A link to a folder is not a folder to lstat and
    // is never descended into, which also rules out link cycles.
    if (S_ISDIR(st.st_mode)) {
      subfolders << path;
      continue;
    }
    if (!pattern.Matches(name))
      continue;
    if (S_ISLNK(st.st_mode)) {
      LogInfo(QStringLiteral("Backup: link not followed: ") + path);
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      LogInfo(QStringLiteral("Backup: not a regular file, skipped: ") + path);
      continue;
    }
    if (AddFile(path, QDir(baseDir_).relativeFilePath(path)))
      ++added;
  }
  // Subfolders come after the folder's own files, and all levels add to the same counter.
  if (recursive)
    for (const QString& sub : subfolders)
      AddFolder(sub, pattern, recursive, added);
}

bool TBackupArchive::AddFile(const QString& path, const QString& entryName)
{
  if (!state_->zip)
    return false;
  // Names must stay below the base folder, because the restore script refuses the whole archive
  // over a single bad one. A file outside the base gets a relative name such as "../x" and is
  // rejected here; "a..b" passes, since only whole path parts are compared.
  if (entryName.isEmpty() || entryName.startsWith(QLatin1Char('/')) ||
      entryName.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
    if (failure_)
      failure_(path);
    return false;
  }
  auto* s = new TFileSource;
  s->path = Native(path);
  zip_error_init(&s->error);
  struct stat st;
  // A trial open finds unreadable files now, when one can be reported and left out, rather than in
  // Close, where it would fail the whole archive.
  const int fd = OpenRegular(s->path, st);
  if (fd < 0) {
    zip_error_fini(&s->error);
    delete s;
    if (failure_)
      failure_(path);
    return false;
  }
  ::close(fd);
  s->dev = st.st_dev;
  s->ino = st.st_ino;
  s->size = zip_uint64_t(st.st_size);
  s->mtime = st.st_mtime;
  const mode_t mode = st.st_mode;
  // Until this call succeeds s belongs to this method and is deleted by hand. Afterwards the
  // source owns it.
  zip_source_t* src = zip_source_function(state_->zip, FileSourceCallback, s);
  if (!src) {
    zip_error_fini(&s->error);
    delete s;
    if (failure_)
      failure_(path);
    return false;
  }
  const zip_int64_t index =
      zip_file_add(state_->zip, entryName.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    // A failed add leaves the source with the caller. Freeing it runs ZIP_SOURCE_FREE, which
    // deletes s, so a delete here would be a second one.
    zip_source_free(src);
    if (failure_)
      failure_(path);
    return false;
  }
  zip_set_file_compression(state_->zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
  // The Unix mode sits in the upper 16 bits: 0644 becomes 0100644 with the file type, stored as
  // 0x81A40000.
  zip_file_set_external_attributes(state_->zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                   zip_uint32_t((mode & 07777) | S_IFREG) << 16);
  // Adding a name again overwrites the entry in the zip, so it is listed only once.
  if (!names_.contains(entryName))
    names_ << entryName;
  return true;
}

bool TBackupArchive::Close(QString& error)
{
  if (!state_->zip) {
    error = QStringLiteral("no archive is open");
    return false;
  }
  // The files are read and written here. On success zip_close frees the handle; on failure it
  // stays valid, so its message is taken before the discard.
  if (zip_close(state_->zip) != 0) {
    error = QString::fromLocal8Bit(zip_strerror(state_->zip));
    zip_discard(state_->zip);
    state_->zip = nullptr;
    return false;
  }
  state_->zip = nullptr;
  return true;
}

// --- Program file --------------------------------------------------------------

QString BackupOutputProgram(const QString& target)
{
  // "/b/my.data.zip" gives "/b/my.sh". The dot is searched for in the name alone, so dots in
  // folder names do no harm.
  const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
  const QString folder = target.left(slash + 1);
  QString name = target.mid(slash + 1);
  if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0)
    name.truncate(dot);
  return folder + name + QStringLiteral(".sh");
}

bool JoinStubAndArchive(const QString& stubPath, const QString& zipPath, const QString& outputPath,
                        QString& error)
{
  const QFileInfo stubInfo(stubPath);
  if (!stubInfo.exists() || !stubInfo.isFile()) {
    error = QStringLiteral("no stub program at ") + stubPath;
    return false;
  }
  QFile stub(stubPath);
  QFile zip(zipPath);
  if (!stub.open(QIODevice::ReadOnly)) {
    error = stub.errorString();
    return false;
  }
  if (!zip.open(QIODevice::ReadOnly)) {
    error = zip.errorString();
    return false;
  }
  QByteArray head = stub.readAll();
  // The archive must start on a line of its own, since the script takes everything after its
  // marker line as the zip.
  if (!head.endsWith('\n'))
    head.append('\n');
  QSaveFile out(outputPath);
  if (!out.open(QIODevice::WriteOnly)) {
    error = out.errorString();
    return false;
  }
  // Set before the first byte is written, so the temporary file is already closed to others while
  // it fills.
  out.setPermissions(kOwnerExecutable);
  bool ok = out.write(head) == head.size();
  QByteArray chunk;
  // The archive is copied in pieces of 1 MiB, so its size does not have to fit in memory.
  while (ok && !zip.atEnd()) {
    chunk = zip.read(1 << 20);
    if (chunk.isEmpty() && zip.error() != QFileDevice::NoError)
      ok = false;
    else
      ok = out.write(chunk) == chunk.size();
  }
  if (!ok) {
    error = out.errorString();
    out.cancelWriting();
    return false;
  }
  // Only the commit puts the new file under its final name; until then an earlier backup there
  // stays intact.
  if (!out.commit()) {
    error = out.errorString();
    return false;
  }
  // The program holds the user's files: it stays the owner's alone.
  QFile::setPermissions(outputPath, kOwnerExecutable);
  return true;
}

// --- Restore stub ----------------------------------------------------------------

QByteArray BackupStubScript()
{
  // The awk pattern is anchored to the whole line, so the line containing the pattern does not
  // match, only the marker at the end. The "exit 0" before the marker keeps the shell from running
  // into the archive bytes. Both checks on the names and links come before mkdir and the
  // extraction. The EXIT trap removes the working folder, and the signal trap calls exit so that
  // it runs then too. Section and key are compared in lower case with blanks removed around them,
  // and qvRestore.ini itself is not unpacked.
  return QByteArrayLiteral(
      "#!/bin/sh\n"
      "# Restores the user files of a Tessaline backup. The zip archive follows the\n"
      "# last line of this script.\n"
      "#   sh PROGRAM [FOLDER]\n"
      "# Without FOLDER the files go back into the installation folder the backup was\n"
      "# made from (\"path\" of [restore] in the archive's qvRestore.ini).\n"
      "set -u\n"
      "fail() { echo \"restore: $*\" >&2; exit 1; }\n"
      "command -v unzip >/dev/null 2>&1 || fail \"unzip is not installed\"\n"
      "self=$0\n"
      "line=$(awk '/^__TESSALINE_BACKUP_ARCHIVE__$/ { print NR + 1; exit }' \"$self\")\n"
      "[ -n \"$line\" ] || fail \"no archive in $self\"\n"
      "work=$(mktemp -d \"${TMPDIR:-/tmp}/tessaline-restore.XXXXXX\") || fail \"no working folder\"\n"
      "trap 'rm -rf \"$work\"' EXIT\n"
      "trap 'exit 1' HUP INT TERM\n"
      "tail -n +\"$line\" \"$self\" >\"$work/backup.zip\" || fail \"cannot read the archive\"\n"
      "names=$(unzip -Z1 \"$work/backup.zip\") || fail \"the archive is damaged\"\n"
      "if printf '%s\\n' \"$names\" | grep -E -q '(^|[/\\\\])\\.\\.([/\\\\]|$)|^[/\\\\]'; then\n"
      "  fail \"the archive holds a name leading out of the folder; nothing restored\"\n"
      "fi\n"
      "if unzip -Z \"$work/backup.zip\" | grep -q '^l'; then\n"
      "  fail \"the archive holds a link; nothing restored\"\n"
      "fi\n"
      "if [ $# -ge 1 ] && [ -n \"$1\" ]; then\n"
      "  dest=$1\n"
      "else\n"
      "  dest=$(unzip -p \"$work/backup.zip\" qvRestore.ini | tr -d '\\r' | awk '\n"
      "    /^[ \\t]*\\[/ { s = tolower($0); gsub(/[ \\t]/, \"\", s); inside = (s == \"[restore]\"); next }\n"
      "    inside {\n"
      "      eq = index($0, \"=\"); if (eq == 0) next\n"
      "      key = tolower(substr($0, 1, eq - 1)); gsub(/^[ \\t]+|[ \\t]+$/, \"\", key)\n"
      "      if (key == \"path\") { print substr($0, eq + 1); exit }\n"
      "    }')\n"
      "  [ -n \"$dest\" ] || fail \"qvRestore.ini names no folder; give one\"\n"
      "fi\n"
      "mkdir -p \"$dest\" || fail \"cannot make $dest\"\n"
      "unzip -o -qq \"$work/backup.zip\" -x qvRestore.ini -d \"$dest\" || fail \"unzip could not restore every file\"\n"
      "echo \"restored into $dest\"\n"
      "exit 0\n"
      "__TESSALINE_BACKUP_ARCHIVE__\n");
}

bool InstallBackupStub(const QString& path)
{
  // The result is not tested, because a folder that could not be made shows up as a failing open
  // below.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly))
    return false;
  const QByteArray text = BackupStubScript();
  if (out.write(text) != text.size()) {
    out.cancelWriting();
    return false;
  }
  // Mode 0755: unlike a finished backup, the stub holds no user data and may be read and run by
  // everyone.
  out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                     QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser |
                     QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                     QFileDevice::ExeOther);
  return out.commit();
}
