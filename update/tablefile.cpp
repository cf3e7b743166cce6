/*
 * Copies SQLite table files as whole snapshots and reads the layout that a table file really has.
 * CopyTableFile opens the source through OpenExistingTable, which checks it, and hands the
 * connection to SaveTableSnapshot; that builds a temporary file beside the destination and renames
 * it over only at the end. StoredTableDef turns the rows of StoredColumns into field definitions,
 * taking text widths from TStoredColumn::Width. OpenExistingTable reports trouble by raising
 * EDataSetError, while the two copying functions answer false and fill error.
 */
#include "update/tablefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <sys/stat.h>

#include "core/store/recordstore.h"

namespace {

// How long a snapshot waits for another program's write to finish.
constexpr int kSnapshotWaitMs = 10000;

QString Text(sqlite3_stmt* stmt, int col)
{
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  return p ? QString::fromUtf8(p, sqlite3_column_bytes(stmt, col)) : QString();
}

QString DbError(sqlite3* db)
{
  return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

// Opens a file of its own; the caller closes it.
sqlite3* OpenFile(const QString& path, QString& error)
{
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                      nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed; the
    // text is copied out first.
    error = DbError(db);
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, kSnapshotWaitMs);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return db;
}

bool Exec(sqlite3* db, const char* sql, QString& error)
{
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK)
    return true;
  error = err ? QString::fromUtf8(err) : DbError(db);
  sqlite3_free(err);
  return false;
}

// A journal left beside the destination by a program that stopped in the middle
// of a change would otherwise be played back into the new file.
void SettleJournal(const QString& path)
{
  // Without this test OpenFile would create an empty destination where there was none.
  if (!QFileInfo::exists(path + "-journal") && !QFileInfo::exists(path + "-wal"))
    return;
  QString ignored;
  if (sqlite3* db = OpenFile(path, ignored)) {
    // Opening alone does not touch the file; the first read makes SQLite roll a leftover journal
    // back.
    Exec(db, "SELECT count(*) FROM sqlite_master", ignored);
    sqlite3_close_v2(db);
  }
}

}  // namespace

int TStoredColumn::Width() const
{
  const QString type = declaredType.toUpper();
  if (!type.contains(QLatin1String("CHAR")) && !type.contains(QLatin1String("TEXT")) &&
      !type.contains(QLatin1String("CLOB")))
    return 0;
  // Exactly one number in brackets counts: "VARCHAR(60)" gives 60, "VARCHAR" gives 0 for want of a
  // match, and "DECIMAL(10)" has already left with 0.
  static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
  const QRegularExpressionMatch m = size.match(type);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void OpenExistingTable(TDbSession& session, const QString& fileName)
{
  TTableDef def = StoreTableDef(fileName);
  def.fileName = fileName;
  def.createWhenMissing = false;
  if (!session.OpenTable(def))
    throw EDataSetError("Table file \"" + session.FilePath(fileName) + "\" not found");
  // Damage deep in the file shows only when its pages are read.
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(session.Handle(), "PRAGMA main.integrity_check(1)", -1, &stmt, nullptr) != SQLITE_OK)
    session.Fail("Check " + fileName);
  const int rc = sqlite3_step(stmt);
  // The verdict is copied before sqlite3_finalize, which frees the row's text. A sound file yields
  // the single row "ok"; the argument 1 makes the check stop at the first problem.
  const QString verdict = rc == SQLITE_ROW ? Text(stmt, 0) : DbError(session.Handle());
  sqlite3_finalize(stmt);
  if (verdict != QLatin1String("ok"))
    throw EDataSetError("Damaged table file \"" + session.FilePath(fileName) + "\": " + verdict);
}

QString StoredTableName(TDbSession& session, const QString& fileName)
{
  const QString wanted = session.Def(fileName).TableName();
  sqlite3_stmt* stmt = nullptr;
  const char* sql = "SELECT name FROM main.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE";
  if (sqlite3_prepare_v2(session.Handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
    session.Fail("Read the layout of " + fileName);
  const QByteArray w = wanted.toUtf8();
  sqlite3_bind_text(stmt, 1, w.constData(), int(w.size()), SQLITE_TRANSIENT);
  QString name = wanted;
  if (sqlite3_step(stmt) == SQLITE_ROW)
    name = Text(stmt, 0);
  sqlite3_finalize(stmt);
  return name;
}

std::vector<TStoredColumn> StoredColumns(TDbSession& session, const QString& fileName)
{
  const QByteArray table = session.Def(fileName).TableName().toUtf8();
  sqlite3_stmt* stmt = nullptr;
  const char* sql = "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, 'main')";
  if (sqlite3_prepare_v2(session.Handle(), sql, -1, &stmt, nullptr) != SQLITE_OK)
    session.Fail("Read the layout of " + fileName);
  sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
  std::vector<TStoredColumn> cols;
  int rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    TStoredColumn c;
    c.name = Text(stmt, 0);
    c.declaredType = Text(stmt, 1);
    c.notNull = sqlite3_column_int(stmt, 2) != 0;
    c.defaultValue = Text(stmt, 3);
    c.primaryKey = sqlite3_column_int(stmt, 4) != 0;
    cols.push_back(c);
  }
  sqlite3_finalize(stmt);
  // The loop also ends on an error; without this test a partly read layout would pass for the
  // whole one.
  if (rc != SQLITE_DONE)
    session.Fail("Read the layout of " + fileName);
  return cols;
}

TTableDef StoredTableDef(TDbSession& session, const QString& fileName)
{
  TTableDef def;
  def.fileName = fileName;
  def.createWhenMissing = false;
  for (const TStoredColumn& c : StoredColumns(session, fileName)) {
    const QString t = c.declaredType.toUpper();
    TFieldDef f;
    f.name = c.name;
    if (t == QLatin1String("INTEGER") || t == QLatin1String("INT"))
      f.type = TFieldType::Integer;
    else if (t == QLatin1String("FLOAT"))
      f.type = TFieldType::Float;
    else if (t == QLatin1String("DOUBLE") || t == QLatin1String("REAL"))
      f.type = TFieldType::Double;
    else if (t == QLatin1String("DATETIME"))
      f.type = TFieldType::DateTime;
    else if (t == QLatin1String("BOOLEAN"))
      f.type = TFieldType::Boolean;
    else {
      // Types are compared whole, so "BLOB" or "INTEGER(4)" lands here as text of size 0 and
      // "VARCHAR(60)" as text of size 60.
      f.type = TFieldType::Text;
      f.size = c.Width();
    }
    def.fields.push_back(f);
  }
  return def;
}

bool SaveTableSnapshot(sqlite3* db, const QString& schema, const QString& destination, QString& error)
{
  error.clear();
  const QFileInfo dest(destination);
  QString tmpPath;
  {
    // Lies in the destination's folder because rename cannot cross file systems. Auto-removal is
    // off as the file must outlive this object, and the scope closes Qt's handle before SQLite
    // opens the path.
    QTemporaryFile tmp(dest.absolutePath() + "/." + dest.fileName() + ".XXXXXX");
    tmp.setAutoRemove(false);
    if (!tmp.open()) {
      error = "Unable to write in \"" + dest.absolutePath() + "\": " + tmp.errorString();
      return false;
    }
    tmpPath = tmp.fileName();
  }
  // Call it only after out is closed. why may be error itself, since the new text is built before
  // it is assigned.
  const auto fail = [&](const QString& why) {
    error = "Unable to write \"" + destination + "\": " + why;
    QFile::remove(tmpPath);
    QFile::remove(tmpPath + "-journal");
    return false;
  };

  sqlite3* out = OpenFile(tmpPath, error);
  if (!out)
    return fail(error);
  const QByteArray src = schema.toUtf8();
  sqlite3_backup* backup = sqlite3_backup_init(out, "main", db, src.constData());
  if (!backup) {
    const QString why = DbError(out);
    sqlite3_close_v2(out);
    return fail(why);
  }
  // One step over every page: a single read transaction on the source.
  QElapsedTimer waited;
  waited.start();
  int rc;
  // Busy and locked are passing states and are tried again after 20 ms; any other code ends the
  // loop. When the 10 seconds run out, rc still holds that state and the test below makes it a
  // failure.
  while ((rc = sqlite3_backup_step(backup, -1)) == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    if (waited.elapsed() > kSnapshotWaitMs)
      break;
    QThread::msleep(20);
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    const QString why = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(out);
    return fail(why);
  }
  QString why;
  // The copy keeps the source file's permission bits.
  struct stat st {};
  // QTemporaryFile creates files for the owner alone, so the mode is copied over.
  // sqlite3_db_filename gives an empty name for a database without a file, and the mode is then
  // left alone.
  if (const char* from = sqlite3_db_filename(db, src.constData());
      from && *from && ::stat(from, &st) == 0 &&
      ::chmod(QFile::encodeName(tmpPath).constData(), st.st_mode & 07777) != 0) {
    sqlite3_close_v2(out);
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  }
  // The copy keeps a rollback journal whatever the source used.
  if (!Exec(out, "PRAGMA journal_mode = DELETE", why)) {
    sqlite3_close_v2(out);
    return fail(why);
  }
  // sqlite3_close refuses while a statement is still open on the connection, whereas
  // sqlite3_close_v2 would put the closing off and let the rename run on a file in use.
  if (sqlite3_close(out) != SQLITE_OK) {
    why = DbError(out);
    sqlite3_close_v2(out);
    return fail(why);
  }
  SettleJournal(destination);
  if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(destination).constData()) != 0)
    return fail(QString::fromLocal8Bit(std::strerror(errno)));
  return true;
}

bool CopyTableFile(const QString& source, const QString& destination, QString& error)
{
  const QFileInfo src(source);
  // Exceptions from opening or checking become the false answer, and at that point the destination
  // has not been involved.
  try {
    TDbSession session(src.absolutePath());
    OpenExistingTable(session, src.fileName());
    return SaveTableSnapshot(session.Handle(), QStringLiteral("main"), destination, error);
  } catch (const EDataSetError& e) {
    error = e.Message();
    return false;
  }
}
