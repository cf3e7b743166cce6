/*
 * Widens or adds a column in a stored table, with a backup taken first. WidenField and AddField
 * each give Restructure a plan, which looks at the columns and returns either the change to make
 * or nothing. Restructure then opens a transaction, has BackupTable save the table, runs the
 * change and commits, so a failure on the way rolls everything back. SQL errors travel as
 * EDataSetError up to Restructure, which turns them into a result, a log line and, once the change
 * was under way, a message.
 */
#include "update/tablechanges.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <memory>
#include <sqlite3.h>

#include "core/files/directories.h"
#include "core/log/log.h"
#include "update/tablefile.h"

namespace {

// Doubling inner quotes keeps any name a single SQL identifier: a"b becomes "a""b".
QString Quoted(const QString& name)
{
  QString q = name;
  q.replace('"', QLatin1String("\"\""));
  return '"' + q + '"';
}

// The column type names the record store writes.
QString SqlTypeOf(TFieldType type)
{
  switch (type) {
    case TFieldType::Integer: return QStringLiteral("INTEGER");
    case TFieldType::Float: return QStringLiteral("FLOAT");
    case TFieldType::Double: return QStringLiteral("DOUBLE");
    case TFieldType::DateTime: return QStringLiteral("DATETIME");
    case TFieldType::Boolean: return QStringLiteral("BOOLEAN");
    case TFieldType::Text: return QStringLiteral("TEXT");
  }
  return QStringLiteral("TEXT");
}

void BindValue(sqlite3_stmt* stmt, int index, TFieldType type, const QVariant& v)
{
  if (!v.isValid() || v.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (type) {
    // Cut to 32 bits before it is stored, whatever the variant held.
    case TFieldType::Integer: sqlite3_bind_int64(stmt, index, int32_t(v.toLongLong())); break;
    // The trip through float stores the single-precision value, so 0.1 goes in as about
    // 0.100000001.
    case TFieldType::Float: sqlite3_bind_double(stmt, index, double(float(v.toDouble()))); break;
    case TFieldType::Double:
    case TFieldType::DateTime: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case TFieldType::Boolean: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case TFieldType::Text: {
      const QByteArray u = v.toString().toUtf8();
      // SQLite has to take its own copy, because u is gone before the statement is stepped.
      sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

void Step(TDbSession& session, sqlite3_stmt* stmt, const QString& what)
{
  const int rc = sqlite3_step(stmt);
  // Finalized before the result is tested, so the statement is released even when Fail leaves by
  // an exception.
  sqlite3_finalize(stmt);
  if (rc != SQLITE_DONE && rc != SQLITE_ROW)
    session.Fail(what);
}

sqlite3_stmt* Prepare(TDbSession& session, const QString& sql)
{
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(session.Handle(), sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(stmt);
    session.Fail(sql);
  }
  return stmt;
}

// Indexes and triggers of a table, to be made again after it was replaced.
QStringList DependentSql(TDbSession& session, const QString& table)
{
  // Indexes that SQLite makes by itself for a key have no SQL text and cannot be replayed. NOCASE
  // is needed because the stored table name may be spelt in another case.
  sqlite3_stmt* stmt = Prepare(session,
                               "SELECT sql FROM main.sqlite_master WHERE tbl_name = ? COLLATE NOCASE "
                               "AND type IN ('index', 'trigger') AND sql IS NOT NULL");
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(stmt, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
  QStringList sql;
  while (sqlite3_step(stmt) == SQLITE_ROW)
    sql << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  sqlite3_finalize(stmt);
  return sql;
}

QString ColumnSql(const TStoredColumn& c, const QString& type)
{
  QString s = Quoted(c.name);
  if (!type.isEmpty())
    s += ' ' + type;
  if (c.notNull)
    s += QLatin1String(" NOT NULL");
  // Inserted without quoting, so the default has to be SQL text already, such as 'abc' with its
  // quotes.
  if (!c.defaultValue.isEmpty())
    s += " DEFAULT " + c.defaultValue;
  return s;
}

// The table is replaced by one whose column `widen` has the new width; every
// row keeps its values and its place.
void RebuildWidened(TDbSession& session, const QString& table, const std::vector<TStoredColumn>& cols,
                    int widen, int size)
{
  QStringList defs, names, keys;
  for (size_t i = 0; i < cols.size(); ++i) {
    const QString type = int(i) == widen ? QStringLiteral("VARCHAR(%1)").arg(size) : cols[i].declaredType;
    defs << ColumnSql(cols[i], type);
    names << Quoted(cols[i].name);
    if (cols[i].primaryKey)
      keys << Quoted(cols[i].name);
  }
  // Written as a clause of the table, so that one form serves a single key column and several.
  if (!keys.isEmpty())
    defs << "PRIMARY KEY (" + keys.join(", ") + ")";
  // An INTEGER PRIMARY KEY is the row id itself.
  bool rowidAlias = false;
  for (const TStoredColumn& c : cols)
    if (keys.size() == 1 && c.primaryKey && c.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
      rowidAlias = true;
  // Copying rowid keeps each row's place, since the insert would otherwise hand out new numbers.
  // With a lone INTEGER key the key column already carries that number, so rowid is left out: the
  // list is "ID", "NAME" there and rowid, "CODE", "NAME" elsewhere.
  const QString copyCols = (rowidAlias ? QString() : QStringLiteral("rowid, ")) + names.join(", ");

  // Must be read before the drop, which removes the table's indexes and triggers with it.
  const QStringList dependents = DependentSql(session, table);
  const QString old = "main." + Quoted(table);
  const QString fresh = "main." + Quoted(table + "_restructured");
  session.Exec("CREATE TABLE " + fresh + " (" + defs.join(", ") + ")");
  session.Exec("INSERT INTO " + fresh + " (" + copyCols + ") SELECT " + copyCols + " FROM " + old);
  // The old table goes only after its rows are in the new one, and the rename needs its name to be
  // free.
  session.Exec("DROP TABLE " + old);
  session.Exec("ALTER TABLE " + fresh + " RENAME TO " + Quoted(table));
  // Replayed after the rename, because their SQL names the table by its original name.
  for (const QString& sql : dependents)
    session.Exec(sql);
}

void AppendField(TDbSession& session, const QString& table, const QString& name, TFieldType type,
                 const QVariant& value)
{
  const QString t = "main." + Quoted(table);
  session.Exec("ALTER TABLE " + t + " ADD COLUMN " + Quoted(name) + ' ' + SqlTypeOf(type));
  // ADD COLUMN alone would leave existing rows at null, so every row is given the value here;
  // there is no WHERE on purpose of filling them all.
  sqlite3_stmt* stmt = Prepare(session, "UPDATE " + t + " SET " + Quoted(name) + " = ?");
  BindValue(stmt, 1, type, value);
  Step(session, stmt, "Fill " + name + " of " + table);
}

int FindColumn(const std::vector<TStoredColumn>& cols, const QString& name)
{
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

// A transaction that holds a read lock from its start (an online backup cannot
// read from a connection that already holds the write lock); rolled back
// unless committed.
class TReadThenWrite {
public:
  explicit TReadThenWrite(TDbSession& session) : session_(session)
  {
    session_.Exec(QStringLiteral("BEGIN"));
    // A constructor that throws gets no destructor call, so the open transaction has to be ended
    // here.
    try {
      // BEGIN by itself takes no lock; this first read does, and fixes what the transaction sees.
      session_.Exec(QStringLiteral("SELECT count(*) FROM main.sqlite_master"));
    } catch (...) {
      sqlite3_exec(session_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  ~TReadThenWrite()
  {
    // Goes straight to SQLite and ignores the result, so that nothing is thrown while another
    // exception may be on its way.
    if (!done_)
      sqlite3_exec(session_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit()
  {
    // Set before the attempt: a failed COMMIT is rolled back below, and the destructor then has
    // nothing left to do.
    done_ = true;
    try {
      session_.Exec(QStringLiteral("COMMIT"));
    } catch (...) {
      sqlite3_exec(session_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

private:
  TDbSession& session_;
  bool done_ = false;
};

using TPlan = std::function<std::function<void(TDbSession&, const QString&)>(const std::vector<TStoredColumn>&)>;

// Opens the table, asks the plan what to change (nothing when it gives no
// change), then backs the table up and changes it in one transaction.
TTableChangeResult Restructure(const QString& fileName, const TPlan& plan, const TShowMessage& show)
{
  TTableChangeResult result;
  const QString dbDir = GetDbDir();
  const QString path = ResolveNoCase(dbDir, fileName);
  // A missing table is no failure: it is logged and the result goes back as it was made.
  if (!QFileInfo(path).isFile()) {
    LogInfo("Table \"" + path + "\" not found; left as it is");
    return result;
  }
  const QString file = QFileInfo(path).fileName();
  TDbSession session(dbDir);
  std::function<void(TDbSession&, const QString&)> change;
  QString table;
  // Nothing has been written up to the end of this block, so an error here is logged without a
  // message to the user.
  try {
    OpenExistingTable(session, file);
    table = StoredTableName(session, file);
    change = plan(StoredColumns(session, file));
  } catch (const EDataSetError& e) {
    result.change = TTableChange::Failed;
    result.problem = e.Message();
    LogError(result.problem + "; the table is left as it is");
    return result;
  }
  // An empty function is the plan's way of saying that the table already fits; no backup is made
  // then.
  if (!change)
    return result;

  try {
    // One transaction from the backup to the end of the change: it reads the
    // table first, so the backup and the change see the same rows, and takes
    // the write lock with the change's first write.
    TReadThenWrite transaction(session);
    // BackupTable has already told the user. Returning from here destroys the transaction, which
    // rolls it back.
    if (!BackupTable(session, file, show)) {
      result.change = TTableChange::Failed;
      result.problem = "Unable to backup \"" + file + "\"";
      return result;
    }
    change(session, table);
    transaction.Commit();
  } catch (const EDataSetError& e) {
    result.change = TTableChange::Failed;
    result.problem = e.Message();
    LogError(result.problem);
    // The transaction was unwound before this handler began, so no lock is held while the message
    // is open.
    show("Unable to save restructure table \"" + file +
         "\". Recovery from backup may be required. Contact Qv Support");
    return result;
  }
  result.change = TTableChange::Changed;
  return result;
}

}  // namespace

QString RestructureBackupDir()
{
  return ResolveNoCase(GetDbDir(), QStringLiteral("ResturctureBackup"));
}

bool BackupTable(TDbSession& session, const QString& fileName, const TShowMessage& show)
{
  const QString dir = RestructureBackupDir();
  QString error;
  if (!QDir().mkpath(dir)) {
    error = "Unable to create \"" + dir + "\"";
  } else {
    // The first backup holds the table as it came; later changes keep it.
    const QString backup = ResolveNoCase(dir, fileName);
    if (QFileInfo(backup).isFile())
      return true;
    // Read through the session's own connection, so the snapshot is taken inside the caller's
    // transaction.
    if (SaveTableSnapshot(session.Handle(), QStringLiteral("main"), backup, error))
      return true;
  }
  LogError(error);
  show("Unable to backup \"" + fileName + "\", restructure canceled. Contact Qv Support.");
  return false;
}

TTableChangeResult WidenField(const QString& fileName, const QString& fieldName, int size,
                              const TShowMessage& show)
{
  return Restructure(
      fileName,
      [&](const std::vector<TStoredColumn>& cols) -> std::function<void(TDbSession&, const QString&)> {
        const int i = FindColumn(cols, fieldName);
        // A column of width 10 is widened for size 20; one of width 20 or 30 is left alone, as is
        // a missing column or one without a positive width.
        if (i < 0 || cols[i].Width() <= 0 || cols[i].Width() >= size)
          return {};
        // Captured by value because the column list is a temporary of Restructure's that is gone
        // when this function is called. The outer lambda may use references, since it runs before
        // WidenField returns.
        return [cols, i, size](TDbSession& s, const QString& table) { RebuildWidened(s, table, cols, i, size); };
      },
      show);
}

TTableChangeResult AddField(const QString& fileName, const QString& fieldName, TFieldType fieldType,
                            const QVariant& value, const TShowMessage& show)
{
  return Restructure(
      fileName,
      [&](const std::vector<TStoredColumn>& cols) -> std::function<void(TDbSession&, const QString&)> {
        // A field of that name in any case is enough to leave the table alone, values included, so
        // a second run changes nothing.
        if (FindColumn(cols, fieldName) >= 0)
          return {};
        // The new column is stored in upper case, however the caller spelt it.
        const QString name = fieldName.toUpper();
        return [name, fieldType, value](TDbSession& s, const QString& table) {
          AppendField(s, table, name, fieldType, value);
        };
      },
      show);
}
