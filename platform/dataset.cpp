/*
 * Stores records in SQLite files, one table to a file, and gives cursor-style access to them.
 * TDbSession holds one connection: the first table file opened is its main database and later ones
 * are attached to it, so one transaction can span them. TDataSet reads the filtered, ordered rows
 * into memory, moves a cursor over that copy, and collects changes in a buffer that Post writes
 * back by rowid. A table must be opened in the session before a dataset can use it, and outside a
 * transaction. TDataSetModel shows the same in-memory rows in a Qt view. Failures are raised as
 * EDataSetError.
 */
#include "platform/dataset.h"

#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>

namespace {

// Each file has its own table of this name, holding the last key handed out for a field; NextKey
// reads and advances it.
const char* const kKeysTable = "TableKeys";

// Makes a name usable as an SQL identifier by doubling inner quotes: a"b becomes "a""b". Names
// cannot be bound as parameters, so they are put into the statement text through here.
QString Quoted(const QString& name)
{
  QString q = name;
  q.replace('"', QLatin1String("\"\""));
  return '"' + q + '"';
}

// Owns one prepared statement and finalizes it on leaving scope, also when an exception passes. It
// keeps a reference to the session, which must outlive it.
class TStmt {
public:
  TStmt(const TDbSession& session, const QString& sql) : session_(session)
  {
    const QByteArray text = sql.toUtf8();
    // On failure SQLite leaves stmt_ null, so nothing leaks when Fail throws out of the
    // constructor and the destructor does not run.
    if (sqlite3_prepare_v2(session.Handle(), text.constData(), int(text.size()), &stmt_, nullptr) != SQLITE_OK)
      session.Fail(sql);
  }
  ~TStmt() { sqlite3_finalize(stmt_); }
  sqlite3_stmt* operator*() const { return stmt_; }
  // SQLITE_ROW or SQLITE_DONE; anything else raises.
  int Step(const QString& what)
  {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      session_.Fail(what);
    return rc;
  }

private:
  const TDbSession& session_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Writes a value in the form its field type stores, whatever type the variant holds. It must
// convert exactly as Normalized does, or a row in memory would differ from the row in the file.
// Parameter indexes start at 1.
void BindValue(sqlite3_stmt* stmt, int index, const TFieldDef& f, const QVariant& v)
{
  if (!v.isValid() || v.isNull()) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  switch (f.type) {
    case TFieldType::Integer:
      sqlite3_bind_int64(stmt, index, int32_t(v.toLongLong()));
      break;
    case TFieldType::Float:
      // Rounded to float first, so a stored value or a filter value equals what ColumnValue reads
      // back: 0.1 is bound as the float nearest to 0.1, widened to double.
      sqlite3_bind_double(stmt, index, double(float(v.toDouble())));
      break;
    case TFieldType::Double:
    case TFieldType::DateTime:
      sqlite3_bind_double(stmt, index, v.toDouble());
      break;
    case TFieldType::Boolean:
      sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
      break;
    case TFieldType::Text: {
      // SQLite does not enforce the length in VARCHAR(n), so the limit is applied here. It counts
      // UTF-16 units of the QString, not UTF-8 bytes; a size of 0 means no limit.
      QString s = v.toString();
      if (f.size > 0 && s.size() > f.size)
        s.truncate(f.size);
      const QByteArray u = s.toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy; u is gone before the statement is
      // stepped.
      sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
      break;
    }
  }
}

// The reverse of BindValue: turns a result column into the variant type of its field. SQL NULL
// becomes an invalid QVariant, which is how a dataset row holds a null.
QVariant ColumnValue(sqlite3_stmt* stmt, int col, const TFieldDef& f)
{
  if (sqlite3_column_type(stmt, col) == SQLITE_NULL)
    return QVariant();
  switch (f.type) {
    case TFieldType::Integer:
      return QVariant(int32_t(sqlite3_column_int64(stmt, col)));
    case TFieldType::Float:
      return QVariant(float(sqlite3_column_double(stmt, col)));
    case TFieldType::Double:
    case TFieldType::DateTime:
      return QVariant(sqlite3_column_double(stmt, col));
    case TFieldType::Boolean:
      return QVariant(sqlite3_column_int64(stmt, col) != 0);
    case TFieldType::Text:
      return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                        sqlite3_column_bytes(stmt, col)));
  }
  return QVariant();
}

// The value as it would be stored, for comparisons.
QVariant Normalized(const TFieldDef& f, const QVariant& v)
{
  if (!v.isValid() || v.isNull())
    return QVariant();
  switch (f.type) {
    case TFieldType::Integer: return QVariant(int32_t(v.toLongLong()));
    case TFieldType::Float: return QVariant(float(v.toDouble()));
    case TFieldType::Double:
    case TFieldType::DateTime: return QVariant(v.toDouble());
    case TFieldType::Boolean: return QVariant(v.toBool());
    case TFieldType::Text: {
      QString s = v.toString();
      if (f.size > 0 && s.size() > f.size)
        s.truncate(f.size);
      return QVariant(s);
    }
  }
  return v;
}

// An existing file is opened without the right to create it.
QString FileUri(const QString& path, bool exists)
{
  // Percent-encoding keeps characters such as '?' and '#' in a path from ending it early in the
  // URI: "a?b" becomes "a%3Fb". Slashes stay as they are. With mode=rw a file that vanished since
  // the existence check gives an error instead of a new empty file.
  return "file:" + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")) + (exists ? "?mode=rw" : "?mode=rwc");
}

// The column type used when a table is created. Existing files are not checked against it;
// Validate compares column names only.
QString SqlType(const TFieldDef& f)
{
  switch (f.type) {
    case TFieldType::Integer: return QStringLiteral("INTEGER");
    case TFieldType::Float: return QStringLiteral("FLOAT");
    case TFieldType::Double: return QStringLiteral("DOUBLE");
    case TFieldType::DateTime: return QStringLiteral("DATETIME");
    case TFieldType::Boolean: return QStringLiteral("BOOLEAN");
    case TFieldType::Text:
      return f.size > 0 ? QStringLiteral("VARCHAR(%1)").arg(f.size) : QStringLiteral("TEXT");
  }
  return QString();
}

}  // namespace

EDataSetError::EDataSetError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message)
{
}

QString TTableDef::TableName() const
{
  // Only the last extension is cut: "a.b.dat" gives "a.b". A name whose only dot comes first is
  // kept whole, as cutting it would leave nothing.
  const int dot = fileName.lastIndexOf('.');
  return dot > 0 ? fileName.left(dot) : fileName;
}

// Field names match without regard to case, as SQLite's column names do. Returns -1 when there is
// no such field, which callers must test before indexing.
int TTableDef::FieldIndex(const QString& name) const
{
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
      return int(i);
  return -1;
}

// ---------------------------------------------------------------- session

TDbSession::TDbSession(const QString& folder, int busyTimeoutMs)
    : folder_(folder), busyTimeoutMs_(busyTimeoutMs)
{
  // After this folder_ is either empty or ends in '/', so FilePath can simply join the two parts.
  if (!folder_.isEmpty() && !folder_.endsWith('/'))
    folder_ += '/';
}

// A transaction still running is undone, not committed; unfinished work never reaches the file
// through closing.
TDbSession::~TDbSession()
{
  if (db_) {
    if (inTransaction_)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }
}

QString TDbSession::FilePath(const QString& fileName) const
{
  return folder_ + fileName;
}

// Raises with SQLite's text for the latest error on the connection, so it has to be called before
// any further SQLite call replaces that text.
void TDbSession::Fail(const QString& what) const
{
  const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no table open");
  throw EDataSetError(what + ": " + reason);
}

// Runs SQL that needs no parameters and returns no rows. The message is copied before err is
// freed, then raised together with the statement.
void TDbSession::Exec(const QString& sql)
{
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
    const QString msg = err ? QString::fromUtf8(err) : QStringLiteral("error");
    sqlite3_free(err);
    throw EDataSetError(sql + ": " + msg);
  }
}

// Opens or attaches a table's file, creates its tables if the file is new, and checks the layout.
// Returns true at once if the table is already open and false only when the file is missing and
// may not be created; other failures raise. A table is listed in tables_ only after every step has
// succeeded.
bool TDbSession::OpenTable(const TTableDef& def)
{
  if (HasTable(def.fileName))
    return true;
  // SQLite cannot attach a database inside a transaction. A table already open has returned above,
  // so asking for it again during one is allowed.
  if (inTransaction_)
    throw EDataSetError("Cannot open " + def.fileName + " inside a transaction");
  const QString path = FilePath(def.fileName);
  const bool exists = QFileInfo::exists(path);
  if (!exists && !def.createWhenMissing)
    return false;

  auto t = std::make_unique<TOpenTable>();
  t->def = def;
  if (!db_) {
    t->schema = QStringLiteral("main");
    // Created only through the URI's mode, so that attached files may be created too.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(FileUri(path, exists).toUtf8().constData(), &db_, flags, nullptr) != SQLITE_OK) {
      // A failed open usually still yields a handle, which carries the message and has to be
      // closed. Resetting db_ lets the next OpenTable start again with a main database.
      const QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
      sqlite3_close_v2(db_);
      db_ = nullptr;
      throw EDataSetError("Cannot open table file \"" + path + "\": " + msg);
    }
    // Another connection's lock is waited for up to this many milliseconds before a call fails as
    // busy.
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_extended_result_codes(db_, 1);
    // Functions named in a file's schema are not run unless harmless.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  } else {
    // Schema names follow the number of open tables: the second file is t1, the third t2. A file
    // that fails its checks is detached and not counted, so its name is free for the next one.
    t->schema = QStringLiteral("t%1").arg(tables_.size());
    const QString uri = FileUri(path, exists);
    TStmt attach(*this, "ATTACH DATABASE ? AS " + t->schema);
    const QByteArray u = uri.toUtf8();
    sqlite3_bind_text(*attach, 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(*attach) != SQLITE_DONE) {
      // Extended result codes are on, so the low byte is taken to get the primary code. It tells a
      // file that is no database from one that could not be opened.
      const bool notDb = (sqlite3_errcode(db_) & 0xff) == SQLITE_NOTADB;
      throw EDataSetError((notDb ? "Damaged table file \"" : "Cannot open table file \"") + path + "\": " +
                          QString::fromUtf8(sqlite3_errmsg(db_)));
    }
  }

  try {
    if (!exists) {
      QStringList cols;
      for (const TFieldDef& f : def.fields)
        cols << Quoted(f.name) + ' ' + SqlType(f);
      const QString q = Quoted(t->schema) + '.';
      // Takes the write lock at once. Another process may have made the same file since the
      // existence check, which is why both CREATE statements allow for a table already there.
      Exec("BEGIN IMMEDIATE");
      try {
        Exec("CREATE TABLE IF NOT EXISTS " + q + Quoted(def.TableName()) + " (" + cols.join(", ") + ")");
        Exec("CREATE TABLE IF NOT EXISTS " + q + kKeysTable +
             " (field TEXT PRIMARY KEY COLLATE NOCASE, last INTEGER NOT NULL)");
        Exec("COMMIT");
      } catch (...) {
        // A COMMIT that fails can leave the transaction open, and the file could not then be
        // detached. The plain call ignores its own error, so the first one is the one raised.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
    // Done for a new file too, as this also fills t->present.
    Validate(*t, path);
  } catch (...) {
    DropLast(t->schema);
    throw;
  }
  tables_.push_back(std::move(t));
  return true;
}

// Undoes the opening of a file that failed its checks. "main" is used only for the first file, so
// closing the whole connection there takes no other table with it.
void TDbSession::DropLast(const QString& schema)
{
  if (schema == QLatin1String("main")) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  } else {
    sqlite3_exec(db_, ("DETACH DATABASE " + schema).toUtf8().constData(), nullptr, nullptr, nullptr);
  }
}

// Checks an opened file against its definition and records which fields it has. A missing optional
// column is accepted and marked absent; a missing required one raises. Extra columns in the file
// are ignored.
void TDbSession::Validate(TOpenTable& t, const QString& path)
{
  const QString damaged = "Damaged table file \"" + path + "\": ";
  const QByteArray table = t.def.TableName().toUtf8();
  QStringList found;
  {
    sqlite3_stmt* stmt = nullptr;
    const QString sql = QStringLiteral("SELECT name FROM pragma_table_info(?, ?)");
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
      const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
      sqlite3_finalize(stmt);
      throw EDataSetError(damaged + msg);
    }
    const QByteArray schema = t.schema.toUtf8();
    sqlite3_bind_text(stmt, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, schema.constData(), int(schema.size()), SQLITE_TRANSIENT);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
      found << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    // Copied before finalizing, and raised only if the loop ended on an error instead of
    // SQLITE_DONE.
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
      throw EDataSetError(damaged + msg);
  }
  if (found.isEmpty())
    throw EDataSetError(damaged + "no table " + t.def.TableName());
  RefuseForeignSchema(t, path);
  // Runs parallel to def.fields. Where it is false, ReadRows selects NULL for the field and Post
  // leaves the column out.
  t.present.assign(t.def.fields.size(), false);
  for (size_t i = 0; i < t.def.fields.size(); ++i) {
    const TFieldDef& f = t.def.fields[i];
    t.present[i] = found.contains(f.name, Qt::CaseInsensitive);
    if (!t.present[i] && !f.optional)
      throw EDataSetError(damaged + "column " + f.name + " is missing");
  }
}

// Looks through the file's schema table and raises at the first trigger, view or virtual table
// found. No row means the file passes.
void TDbSession::RefuseForeignSchema(const TOpenTable& t, const QString& path)
{
  // The store makes tables and indexes only; code kept in a file would run
  // inside the store's own writes.
  TStmt q(*this, "SELECT type, name, coalesce(sql, '') FROM " + Quoted(t.schema) +
                     ".sqlite_master WHERE type IN ('trigger', 'view') OR "
                     "(type = 'table' AND sql LIKE 'CREATE VIRTUAL TABLE%')");
  if (q.Step("Read the layout of " + path) == SQLITE_ROW) {
    const auto text = [&](int col) {
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(*q, col)));
    };
    const QString type = text(0) == QLatin1String("table") ? QStringLiteral("virtual table") : text(0);
    throw EDataSetError("Refused table file \"" + path + "\": it holds the " + type + " \"" + text(1) +
                        "\", which the record store does not make");
  }
}

bool TDbSession::HasTable(const QString& fileName) const
{
  return std::any_of(tables_.begin(), tables_.end(), [&](const auto& t) {
    return t->def.fileName.compare(fileName, Qt::CaseInsensitive) == 0;
  });
}

// The reference stays valid while further tables are opened, because each TOpenTable is allocated
// on its own; datasets keep a pointer to the definition inside it.
const TDbSession::TOpenTable& TDbSession::Table(const QString& fileName) const
{
  for (const auto& t : tables_)
    if (t->def.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
      return *t;
  throw EDataSetError("Table " + fileName + " is not open");
}

const TTableDef& TDbSession::Def(const QString& fileName) const
{
  return Table(fileName).def;
}

// Tells whether the file really has field i of the definition. An index out of range gives false.
bool TDbSession::HasColumn(const QString& fileName, int i) const
{
  const TOpenTable& t = Table(fileName);
  return i >= 0 && i < int(t.present.size()) && t.present[i];
}

QString TDbSession::QualifiedName(const QString& fileName) const
{
  const TOpenTable& t = Table(fileName);
  return Quoted(t.schema) + '.' + Quoted(t.def.TableName());
}

// Transactions do not nest: a second Begin raises and leaves the running one untouched. The write
// lock is taken here, so a busy file shows now and not at the first write.
void TDbSession::Begin()
{
  if (!db_)
    throw EDataSetError("No table open");
  if (inTransaction_)
    throw EDataSetError("A transaction is already running");
  Exec("BEGIN IMMEDIATE");
  inTransaction_ = true;
}

// Does nothing outside a transaction. If the commit fails, the work is rolled back before the
// error goes on, so the session is never left in a half-ended transaction.
void TDbSession::Commit()
{
  if (!inTransaction_)
    return;
  try {
    Exec("COMMIT");
  } catch (...) {
    Rollback();
    throw;
  }
  inTransaction_ = false;
}

void TDbSession::Rollback()
{
  if (!inTransaction_)
    return;
  // The result is ignored: SQLite may already have rolled back by itself after a serious error,
  // and the flag must be cleared either way.
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  inTransaction_ = false;
}

int32_t TDbSession::MaxValue(const QString& fileName, const QString& field)
{
  const int i = Def(fileName).FieldIndex(field);
  if (i < 0)
    throw EDataSetError("Field " + field + " not found in " + fileName);
  TStmt q(*this, "SELECT MAX(" + Quoted(Def(fileName).fields[i].name) + ") FROM " + QualifiedName(fileName));
  q.Step(fileName);
  // MAX over an empty table gives one row holding NULL, which reads as 0.
  return int32_t(sqlite3_column_int64(*q, 0));
}

// Hands out a key above both the stored counter and the largest key in the table, so keys of
// deleted records do not come back. With a counter of 7 and a largest key of 5 the result is 8;
// with a counter of 4 and a largest key of 9 it is 10.
int32_t TDbSession::NextKey(const QString& fileName, const QString& keyField)
{
  // Inside a caller's transaction the counter is saved or undone with the caller's work, and an
  // error leaves the rollback to the caller. Otherwise the read and the update get their own
  // transaction, so two processes cannot draw the same key.
  const bool own = !inTransaction_;
  if (own)
    Begin();
  try {
    const QString keys = Quoted(Table(fileName).schema) + '.' + kKeysTable;
    // Files without a key table get one the first time a key is drawn.
    Exec("CREATE TABLE IF NOT EXISTS " + keys + " (field TEXT PRIMARY KEY COLLATE NOCASE, last INTEGER NOT NULL)");
    int64_t last = 0;
    {
      TStmt q(*this, "SELECT last FROM " + keys + " WHERE field = ?");
      const QByteArray f = keyField.toUtf8();
      sqlite3_bind_text(*q, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
      if (q.Step(fileName) == SQLITE_ROW)
        last = sqlite3_column_int64(*q, 0);
    }
    const int64_t next = std::max<int64_t>(last, MaxValue(fileName, keyField)) + 1;
    // Checked before the counter is written, so a refused key does not change it.
    if (next > INT32_MAX)
      throw EDataSetError("No key left in " + fileName);
    {
      // field is the primary key, so REPLACE overwrites the earlier counter row instead of adding
      // a second.
      TStmt w(*this, "INSERT OR REPLACE INTO " + keys + " (field, last) VALUES (?, ?)");
      const QByteArray f = keyField.toUtf8();
      sqlite3_bind_text(*w, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(*w, 2, next);
      w.Step(fileName);
    }
    if (own)
      Commit();
    return int32_t(next);
  } catch (...) {
    if (own)
      Rollback();
    throw;
  }
}

// Deletes every row whose field equals the value and returns how many went. A null value deletes
// nothing, since "= NULL" is never true in SQL. Datasets already open keep their copies of the
// rows until refreshed.
int TDbSession::DeleteWhere(const QString& fileName, const QString& field, const QVariant& value)
{
  const TTableDef& def = Def(fileName);
  const int i = def.FieldIndex(field);
  if (i < 0)
    throw EDataSetError("Field " + field + " not found in " + fileName);
  TStmt q(*this, "DELETE FROM " + QualifiedName(fileName) + " WHERE " + Quoted(def.fields[i].name) + " = ?");
  BindValue(*q, 1, def.fields[i], value);
  q.Step("Delete from " + fileName);
  return sqlite3_changes(db_);
}

// Ties a transaction to a scope: leaving it without Commit rolls back, also when an exception
// passes.
TDbTransaction::TDbTransaction(TDbSession& session) : session_(session)
{
  session_.Begin();
}

TDbTransaction::~TDbTransaction()
{
  if (!done_)
    session_.Rollback();
}

void TDbTransaction::Commit()
{
  // Set before the call because the session rolls back by itself when its commit fails; the
  // destructor then has nothing left to undo.
  done_ = true;
  session_.Commit();
}

// ---------------------------------------------------------------- dataset

TDataSet::TDataSet(TDbSession& session, const QString& fileName)
    : session_(&session), fileName_(fileName), def_(&session.Def(fileName))
{
}

// Opens a private session for this one table, where the other constructor borrows a session whose
// table is already open. Here a missing file is an error.
TDataSet::TDataSet(const QString& folder, const TTableDef& def, int busyTimeoutMs)
    : ownSession_(std::make_unique<TDbSession>(folder, busyTimeoutMs)),
      session_(ownSession_.get()), fileName_(def.fileName), def_(nullptr)
{
  if (!session_->OpenTable(def))
    throw EDataSetError("Table file \"" + session_->FilePath(def.fileName) + "\" not found");
  def_ = &session_->Def(def.fileName);
}

TDataSet::~TDataSet() = default;

int TDataSet::Column(const QString& field) const
{
  const int i = def_->FieldIndex(field);
  if (i < 0)
    throw EDataSetError("Field " + field + " not found in " + fileName_);
  return i;
}

void TDataSet::CheckActive() const
{
  if (state_ == dsInactive)
    throw EDataSetError("Dataset " + fileName_ + " is not open");
}

void TDataSet::SetIndexFieldName(const QString& field)
{
  // Called only for its exception on an unknown field. An empty name goes back to rowid order. The
  // new order shows at the next Open or Refresh.
  if (!field.isEmpty())
    Column(field);
  indexField_ = field;
}

void TDataSet::SetFilter(const QString& field, const QVariant& value)
{
  // Looked up before the old filter is cleared, so an unknown field leaves that filter in place.
  const int col = Column(field);
  filter_.clear();
  filter_.push_back({col, foEqual, value});
}

// Adds a condition to those already set; all of them must hold. Rows in memory change only at the
// next Open or Refresh.
void TDataSet::AddFilter(const QString& field, TFilterOp op, const QVariant& value)
{
  filter_.push_back({Column(field), op, value});
}

void TDataSet::ClearFilter()
{
  filter_.clear();
}

// Builds one SELECT from the fields, filter and index field and returns its rows without touching
// the dataset's state, so a failed read leaves the old rows in place.
std::vector<TDataSet::TRow> TDataSet::ReadRows() const
{
  QStringList cols;
  // A field the file lacks is selected as NULL to keep positions fixed: after rowid in column 0,
  // field i is always result column i + 1.
  for (size_t i = 0; i < def_->fields.size(); ++i)
    cols << (session_->HasColumn(fileName_, int(i)) ? Quoted(def_->fields[i].name) : QStringLiteral("NULL"));
  QString sql = "SELECT rowid, " + cols.join(", ") + " FROM " + session_->QualifiedName(fileName_);
  // Indexed by TFilterOp, so the order here must follow that enum.
  static const char* const kOps[] = {" = ?", " <> ?", " < ?", " <= ?", " > ?", " >= ?"};
  for (size_t i = 0; i < filter_.size(); ++i)
    sql += (i == 0 ? " WHERE " : " AND ") + Quoted(def_->fields[filter_[i].column].name) + kOps[filter_[i].op];
  sql += " ORDER BY ";
  if (!indexField_.isEmpty())
    sql += Quoted(def_->fields[Column(indexField_)].name) + ", ";
  // Always the last sort key, so rows with equal index values keep a fixed order between reads.
  sql += "rowid";
  TStmt q(*session_, sql);
  for (size_t i = 0; i < filter_.size(); ++i)
    BindValue(*q, int(i) + 1, def_->fields[filter_[i].column], filter_[i].value);
  std::vector<TRow> rows;
  while (q.Step("Read " + fileName_) == SQLITE_ROW) {
    TRow r;
    r.rowid = sqlite3_column_int64(*q, 0);
    r.values.reserve(def_->fields.size());
    for (size_t i = 0; i < def_->fields.size(); ++i)
      r.values.push_back(ColumnValue(*q, int(i) + 1, def_->fields[i]));
    rows.push_back(std::move(r));
  }
  return rows;
}

void TDataSet::Open()
{
  rows_ = ReadRows();
  state_ = dsBrowse;
  First();
}

// Reads the rows again and returns to the same record, found by rowid because its position may
// have changed. If it is gone, the cursor is on the first row. An edit not yet posted is dropped.
void TDataSet::Refresh()
{
  const int64_t at = (cur_ >= 0 && cur_ < RecordCount()) ? rows_[cur_].rowid : 0;
  rows_ = ReadRows();
  state_ = dsBrowse;
  First();
  for (int i = 0; i < RecordCount(); ++i)
    if (rows_[i].rowid == at)
      cur_ = i;
}

void TDataSet::Close()
{
  rows_.clear();
  cur_ = -1;
  eof_ = true;
  state_ = dsInactive;
}

void TDataSet::SetRecNo(int row)
{
  CheckActive();
  if (row < 0 || row >= RecordCount())
    return;
  cur_ = row;
  eof_ = false;
}

void TDataSet::First()
{
  cur_ = rows_.empty() ? -1 : 0;
  eof_ = rows_.empty();
}

void TDataSet::Last()
{
  cur_ = int(rows_.size()) - 1;
  eof_ = rows_.empty();
}

// On the last row the cursor stays and only eof_ is set. With three rows, the first two calls
// reach row 2 and the third ends a loop that tests for the end.
void TDataSet::Next()
{
  if (cur_ + 1 < RecordCount())
    ++cur_;
  else
    eof_ = true;
}

void TDataSet::Prior()
{
  if (cur_ > 0)
    --cur_;
  eof_ = rows_.empty();
}

// Searches the rows in memory from the top, so records left out by the filter are not found. On no
// match the cursor and eof_ stay as they were.
bool TDataSet::Locate(const QString& field, const QVariant& value)
{
  CheckActive();
  const int c = Column(field);
  // Brought to the stored form first: a double sought in a Float field is rounded as the rows
  // were, and an overlong text is cut to the field's size.
  const QVariant want = Normalized(def_->fields[c], value);
  for (int i = 0; i < RecordCount(); ++i) {
    if (rows_[i].values[c] == want) {
      cur_ = i;
      eof_ = false;
      return true;
    }
  }
  return false;
}

QVariant TDataSet::FieldValue(const QString& field) const
{
  CheckActive();
  const int c = Column(field);
  // While editing or inserting, the buffer is read, so a caller sees its own changes before they
  // are posted.
  if (state_ == dsEdit || state_ == dsInsert)
    return buffer_.values[c];
  if (cur_ < 0 || cur_ >= RecordCount())
    return QVariant();
  return rows_[cur_].values[c];
}

// A null field reads through these as 0, false or an empty string; only FieldValue tells null from
// zero.
int32_t TDataSet::AsInteger(const QString& field) const { return int32_t(FieldValue(field).toLongLong()); }
float TDataSet::AsFloat(const QString& field) const { return float(FieldValue(field).toDouble()); }
double TDataSet::AsDouble(const QString& field) const { return FieldValue(field).toDouble(); }
bool TDataSet::AsBoolean(const QString& field) const { return FieldValue(field).toBool(); }
QString TDataSet::AsString(const QString& field) const { return FieldValue(field).toString(); }

void TDataSet::SetFieldValue(const QString& field, const QVariant& value)
{
  if (state_ != dsEdit && state_ != dsInsert)
    throw EDataSetError("Dataset " + fileName_ + " is not in edit or insert mode");
  const int c = Column(field);
  // Kept in stored form, so the buffer already shows what the file will hold, such as text cut to
  // the field's size.
  buffer_.values[c] = Normalized(def_->fields[c], value);
  dirty_[c] = true;
}

// Starts a new record with every field null. A change still open is posted first, and if that
// raises, no new record is begun.
void TDataSet::Append()
{
  CheckActive();
  if (state_ != dsBrowse)
    Post();
  buffer_ = TRow();
  buffer_.values.assign(def_->fields.size(), QVariant());
  dirty_.assign(def_->fields.size(), false);
  state_ = dsInsert;
}

void TDataSet::Edit()
{
  CheckActive();
  // A repeated call keeps the buffer and the changes already made in it.
  if (state_ == dsEdit || state_ == dsInsert)
    return;
  if (cur_ < 0 || cur_ >= RecordCount())
    throw EDataSetError("No current record in " + fileName_);
  buffer_ = rows_[cur_];
  dirty_.assign(def_->fields.size(), false);
  state_ = dsEdit;
}

// Writes the buffer to the file, then to the rows in memory; in browse state it does nothing. If
// the write itself fails, the state and buffer stay, so the caller can correct and post again or
// Cancel.
void TDataSet::Post()
{
  if (state_ == dsInsert) {
    QStringList cols, marks;
    std::vector<int> idx;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
      if (!session_->HasColumn(fileName_, int(i)))
        continue;
      cols << Quoted(def_->fields[i].name);
      marks << QStringLiteral("?");
      idx.push_back(int(i));
    }
    TStmt q(*session_, "INSERT INTO " + session_->QualifiedName(fileName_) + " (" + cols.join(", ") +
                           ") VALUES (" + marks.join(", ") + ")");
    for (size_t k = 0; k < idx.size(); ++k)
      BindValue(*q, int(k) + 1, def_->fields[idx[k]], buffer_.values[idx[k]]);
    q.Step("Append to " + fileName_);
    // Belongs to the latest insert on the connection, so it is read before anything else can
    // insert. Later edits and deletes find the record by it.
    buffer_.rowid = sqlite3_last_insert_rowid(session_->Handle());
    // The record goes to the end whatever the index field or filter says; the next Refresh puts it
    // in its place.
    rows_.push_back(buffer_);
    cur_ = RecordCount() - 1;
    eof_ = false;
    state_ = dsBrowse;
  } else if (state_ == dsEdit) {
    QStringList sets;
    std::vector<int> idx;
    for (size_t i = 0; i < def_->fields.size(); ++i) {
      // Only fields that were set are written, so another user's changes to the other columns
      // survive.
      if (!dirty_[i] || !session_->HasColumn(fileName_, int(i)))
        continue;
      sets << Quoted(def_->fields[i].name) + " = ?";
      idx.push_back(int(i));
    }
    if (!idx.empty()) {
      TStmt q(*session_, "UPDATE " + session_->QualifiedName(fileName_) + " SET " + sets.join(", ") +
                             " WHERE rowid = ?");
      for (size_t k = 0; k < idx.size(); ++k)
        BindValue(*q, int(k) + 1, def_->fields[idx[k]], buffer_.values[idx[k]]);
      // The rowid follows the field values: with two changed fields it is parameter 3.
      sqlite3_bind_int64(*q, int(idx.size()) + 1, buffer_.rowid);
      q.Step("Post to " + fileName_);
      // The UPDATE counts matched rows even when the values are equal, so 0 means the row itself
      // is gone.
      if (sqlite3_changes(session_->Handle()) == 0) {
        state_ = dsBrowse;
        throw EDataSetError("Record was deleted from " + fileName_ + " by another user");
      }
    }
    rows_[cur_] = buffer_;
    state_ = dsBrowse;
  }
}

void TDataSet::Cancel()
{
  if (state_ == dsEdit || state_ == dsInsert)
    state_ = dsBrowse;
}

void TDataSet::Delete()
{
  CheckActive();
  // A record not yet posted exists only in the buffer, so leaving insert state is all that is
  // needed.
  if (state_ == dsInsert) {
    state_ = dsBrowse;
    return;
  }
  state_ = dsBrowse;
  if (cur_ < 0 || cur_ >= RecordCount())
    throw EDataSetError("No current record in " + fileName_);
  TStmt q(*session_, "DELETE FROM " + session_->QualifiedName(fileName_) + " WHERE rowid = ?");
  sqlite3_bind_int64(*q, 1, rows_[cur_].rowid);
  q.Step("Delete from " + fileName_);
  rows_.erase(rows_.begin() + cur_);
  // After the erase the cursor is on the record that followed. If the last one went, it steps
  // back: deleting row 2 of three leaves it on row 1, and deleting the only row gives -1.
  if (cur_ >= RecordCount())
    cur_ = RecordCount() - 1;
  eof_ = rows_.empty();
}

// Reads the rows in memory and not the edit buffer, so a grid shows a change only once it is
// posted. Positions out of range give a null value.
QVariant TDataSet::Value(int row, int column) const
{
  if (row < 0 || row >= RecordCount() || column < 0 || column >= int(def_->fields.size()))
    return QVariant();
  return rows_[row].values[column];
}

// ---------------------------------------------------------------- grid model

TDataSetModel::TDataSetModel(TDataSet* dataset, QObject* parent)
    : QAbstractTableModel(parent), dataset_(dataset)
{
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
  // A valid parent has no rows, as the table is flat. A closed dataset shows none either.
  return parent.isValid() || !dataset_->Active() ? 0 : dataset_->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(dataset_->Def().fields.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
    return QVariant();
  return dataset_->Value(index.row(), index.column());
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole)
    return QVariant();
  if (orientation == Qt::Horizontal) {
    if (section < 0 || section >= int(dataset_->Def().fields.size()))
      return QVariant();
    return dataset_->Def().fields[section].name;
  }
  // Row headers count from 1.
  return section + 1;
}

void TDataSetModel::Reload()
{
  // Views drop their indexes and selection on a reset; it has to surround the read because the
  // number and order of rows may change.
  beginResetModel();
  if (dataset_->Active())
    dataset_->Refresh();
  else
    dataset_->Open();
  endResetModel();
}
