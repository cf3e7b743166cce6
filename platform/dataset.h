#pragma once
// Table files over SQLite: one database file per table, named after the table's
// file ("Charts.cds"), holding one table with the table's columns. A session is
// one SQLite connection; the first table it opens is its main database and the
// others are attached, so that one transaction spans every table of the session
// (rollback journal, so a commit across files is atomic). Rows are never cached
// across operations: a dataset reads its rows when opened and writes each change
// straight to the file by row id, touching only the columns that changed.

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

struct sqlite3;

class EDataSetError : public std::runtime_error {
public:
  explicit EDataSetError(const QString& message);
  QString Message() const { return message_; }

private:
  QString message_;
};

enum class TFieldType {
  Integer,   // 32-bit integer
  Float,     // 32-bit float
  Double,    // 64-bit float
  DateTime,  // day count as a double
  Boolean,
  Text,      // cut to the field's size on write; size 0 = no limit
};

struct TFieldDef {
  QString name;
  TFieldType type = TFieldType::Integer;
  int size = 0;           // width of a text field
  bool optional = false;  // created with the table but not required of an existing file
};

struct TTableDef {
  QString fileName;  // "Charts.cds"
  std::vector<TFieldDef> fields;
  bool createWhenMissing = true;

  QString TableName() const;                   // file name without its extension
  int FieldIndex(const QString& name) const;   // without regard to case; -1 when absent
};

class TDbSession {
public:
  explicit TDbSession(const QString& folder, int busyTimeoutMs = 10000);
  ~TDbSession();
  TDbSession(const TDbSession&) = delete;
  TDbSession& operator=(const TDbSession&) = delete;

  // Opens the table's file: creates it with its columns when it is missing (and
  // createWhenMissing), answers false when it is missing and not to be created.
  // A file that is no database, lacks a column or holds a trigger, view or
  // virtual table raises EDataSetError and is left untouched. Tables are opened
  // before a transaction begins.
  bool OpenTable(const TTableDef& def);
  bool HasTable(const QString& fileName) const;
  const TTableDef& Def(const QString& fileName) const;
  // Whether column i of the table's definition exists in its file.
  bool HasColumn(const QString& fileName, int i) const;
  QString Folder() const { return folder_; }
  QString FilePath(const QString& fileName) const;

  // BEGIN IMMEDIATE: takes the write lock of every open table file at once,
  // waiting up to the busy timeout for another writer.
  void Begin();
  void Commit();
  void Rollback();
  bool InTransaction() const { return inTransaction_; }

  // A key never given before: one more than the highest of the key column and
  // of the highest key this table ever gave (kept in the file), recorded.
  int32_t NextKey(const QString& fileName, const QString& keyField);
  // Highest value of an integer column; 0 for an empty table.
  int32_t MaxValue(const QString& fileName, const QString& field);
  // Deletes every row whose column equals the value; the number deleted.
  int DeleteWhere(const QString& fileName, const QString& field, const QVariant& value);

  // "schema"."table" of an open table, for SQL text.
  QString QualifiedName(const QString& fileName) const;
  sqlite3* Handle() const { return db_; }
  void Exec(const QString& sql);
  [[noreturn]] void Fail(const QString& what) const;

private:
  struct TOpenTable {
    TTableDef def;
    QString schema;
    std::vector<bool> present;  // per column of def: found in the file
  };
  const TOpenTable& Table(const QString& fileName) const;
  void Validate(TOpenTable& t, const QString& path);
  void RefuseForeignSchema(const TOpenTable& t, const QString& path);
  void DropLast(const QString& schema);

  QString folder_;
  int busyTimeoutMs_;
  sqlite3* db_ = nullptr;
  bool inTransaction_ = false;
  std::vector<std::unique_ptr<TOpenTable>> tables_;
};

// Begins on construction; rolls back on destruction unless committed.
class TDbTransaction {
public:
  explicit TDbTransaction(TDbSession& session);
  ~TDbTransaction();
  void Commit();

private:
  TDbSession& session_;
  bool done_ = false;
};

class TDataSet {
public:
  enum TState { dsInactive, dsBrowse, dsEdit, dsInsert };

  // A dataset over a table already open in the session.
  TDataSet(TDbSession& session, const QString& fileName);
  // A dataset with a session of its own over one table file in the folder.
  TDataSet(const QString& folder, const TTableDef& def, int busyTimeoutMs = 10000);
  ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  TDbSession& Session() { return *session_; }
  const TTableDef& Def() const { return *def_; }
  QString FileName() const { return fileName_; }

  // Order and selection, used by the next Open or Refresh.
  void SetIndexFieldName(const QString& field);  // empty: file order
  // One condition: the column equals the value (replaces every condition).
  void SetFilter(const QString& field, const QVariant& value);
  // Adds a condition to the filter; all conditions must hold. Values are bound,
  // never written into the SQL text; the column is checked against the table.
  enum TFilterOp { foEqual, foNotEqual, foLess, foLessEqual, foGreater, foGreaterEqual };
  void AddFilter(const QString& field, TFilterOp op, const QVariant& value);
  void ClearFilter();

  void Open();     // reads the rows
  void Refresh();  // reads them again, keeping the position when the row is still there
  void Close();
  bool Active() const { return state_ != dsInactive; }
  TState State() const { return state_; }

  int RecordCount() const { return int(rows_.size()); }
  int RecNo() const { return cur_; }  // 0-based; -1 on an empty dataset
  void SetRecNo(int row);
  void First();
  void Last();
  void Next();
  void Prior();
  bool Eof() const { return eof_; }
  bool Locate(const QString& field, const QVariant& value);

  QVariant FieldValue(const QString& field) const;
  int32_t AsInteger(const QString& field) const;
  float AsFloat(const QString& field) const;
  double AsDouble(const QString& field) const;
  bool AsBoolean(const QString& field) const;
  QString AsString(const QString& field) const;
  // In edit or insert state only; the value is converted and cut on write.
  void SetFieldValue(const QString& field, const QVariant& value);

  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();

  // The stored value of a row and column of the read rows, for grids.
  QVariant Value(int row, int column) const;

private:
  struct TRow {
    int64_t rowid = 0;
    std::vector<QVariant> values;
  };
  int Column(const QString& field) const;
  void CheckActive() const;
  std::vector<TRow> ReadRows() const;

  std::unique_ptr<TDbSession> ownSession_;
  TDbSession* session_;
  QString fileName_;
  const TTableDef* def_;
  QString indexField_;
  struct TCondition {
    int column = -1;
    TFilterOp op = foEqual;
    QVariant value;
  };
  std::vector<TCondition> filter_;
  std::vector<TRow> rows_;
  int cur_ = -1;
  bool eof_ = true;
  TState state_ = dsInactive;
  TRow buffer_;
  std::vector<bool> dirty_;
};

// A read-only grid model over an open dataset (not owned).
class TDataSetModel : public QAbstractTableModel {
public:
  explicit TDataSetModel(TDataSet* dataset, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Re-reads the dataset's rows and resets the views.
  void Reload();

private:
  TDataSet* dataset_;
};
