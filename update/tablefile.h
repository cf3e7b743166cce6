#pragma once
// Table files of the db folder seen from the update tool: consistent copies
// through SQLite's online backup, and the columns a file really holds.

#include <QString>
#include <vector>

#include "platform/dataset.h"

struct sqlite3;

// One column as the table file stores it.
struct TStoredColumn {
  QString name;
  QString declaredType;  // as written in the file: "VARCHAR(60)", "INTEGER" ...
  bool notNull = false;
  QString defaultValue;  // SQL text of the default; empty for none
  bool primaryKey = false;
  // The width of a text column: n of "VARCHAR(n)", "CHAR(n)" and the like; 0
  // for a text column without one and for every other type.
  int Width() const;
};

// Opens an existing table file in the session (its own main database): the file
// must be a sound database holding the table named after the file (every page
// is checked). A file of a known table must also hold that table's columns.
// Nothing is created. Raises EDataSetError with the reason when the file is no
// such table.
void OpenExistingTable(TDbSession& session, const QString& fileName);

// The table's name as stored in the file, and its columns in order.
QString StoredTableName(TDbSession& session, const QString& fileName);
std::vector<TStoredColumn> StoredColumns(TDbSession& session, const QString& fileName);

// The layout of the table as its file stores it, in the record store's terms:
// text columns cut to their stored width. Columns of a type the store does not
// know are read as text.
TTableDef StoredTableDef(TDbSession& session, const QString& fileName);

// Writes a snapshot of a database of the connection (schema "main", "t1" ...)
// to destination: into a temporary file in its folder, renamed over the old
// file when whole. The snapshot is taken in one read transaction, so changes
// that another connection commits meanwhile are either all in it or not at all.
// The snapshot has the permission bits of the database's file.
bool SaveTableSnapshot(sqlite3* db, const QString& schema, const QString& destination, QString& error);

// Copies a table file of this version (see OpenExistingTable) as a snapshot.
// Anything else leaves the destination as it was and answers false with the
// reason.
bool CopyTableFile(const QString& source, const QString& destination, QString& error);
