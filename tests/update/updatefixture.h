/*
 * Prepares the files that the update tests start from and reads back what the tool made of them. A
 * TTwoInstalls object creates the folders and sets the root; MakePreviousInstall and
 * MakeNewInstall then fill them, so the object has to exist first. The SQL helpers open and close
 * a connection of their own on each call and go around the record store, so they show what is in
 * the file. Helpers with fatal assertions return nothing, as gtest requires, and a failure in one
 * ends that helper but not the test that called it.
 */
#pragma once
// Two installations side by side for the update tool's tests: a previous one
// (base/Qv4) and a new one (base/suite, TESSALINE_ROOT while the fixture lives),
// and helpers that build and read table files as SQL sees them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <sqlite3.h>

#include "core/store/recordstore.h"

// Runs the statements on a table file (created when missing); fails the test on error.
inline void ExecOnFile(const QString& path, const QString& sql)
{
  // SQLite creates a missing file but not a missing folder.
  QDir().mkpath(QFileInfo(path).absolutePath());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  // The message is copied and everything released before the assertion, because a failing
  // ASSERT_EQ returns at once and would skip the clean-up.
  const QString msg = err ? QString::fromUtf8(err) : QString();
  sqlite3_free(err);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << msg.toStdString();
}

// The layout and the rows of every table of a file, one text line each, in a
// fixed order; empty when the file does not open as a database.
inline QStringList DumpTables(const QString& path)
{
  QStringList out;
  sqlite3* db = nullptr;
  // Opened read-only, so that a dump neither creates a missing file nor alters an existing one.
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, so it has to be closed on this
    // path too.
    sqlite3_close(db);
    return out;
  }
  QStringList tables;
  sqlite3_stmt* st = nullptr;
  // A file that is no database can still open without error, because SQLite has read nothing yet.
  // The failure then appears here, and the list stays empty.
  if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master ORDER BY name", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      // An index that SQLite makes by itself, such as the one for the primary key of TableKeys,
      // has no SQL text, so this can be null.
      const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      out << "schema " + name + ": " + QString::fromUtf8(sql ? sql : "");
      tables << name;
    }
  }
  sqlite3_finalize(st);
  for (const QString& t : tables) {
    // A fixed row order makes two dumps comparable; a rebuilt table has to keep its order to match
    // its backup.
    const QByteArray q = ("SELECT * FROM \"" + t + "\" ORDER BY rowid").toUtf8();
    // The list of names holds indexes as well as tables. Selecting from an index fails here, and
    // it is passed over.
    if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList cells;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // Numbers come out as text and a null as the word NULL, so a missing value differs from an
        // empty text.
        const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        cells << (v ? QString::fromUtf8(v) : QStringLiteral("NULL"));
      }
      out << t + ": " + cells.join('|');
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return out;
}

// The declared type of a column ("VARCHAR(80)"); empty when there is none.
inline QString DeclaredType(const QString& path, const QString& table, const QString& column)
{
  QString type;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The table function gives one row for each column and none for an unknown table, which leaves
    // the type empty. Names are compared without case, so "name" finds Name.
    const QByteArray q = ("SELECT name, type FROM pragma_table_info('" + table + "')").toUtf8();
    if (sqlite3_prepare_v2(db, q.constData(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW)
        if (QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                .compare(column, Qt::CaseInsensitive) == 0)
          type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return type;
}

// SQLite's own check of a database file.
inline bool IntegrityOk(const QString& path)
{
  sqlite3* db = nullptr;
  bool ok = false;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The check answers with a single row "ok" when it finds nothing wrong and with a list of
    // problems otherwise, so the first row decides.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      ok = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok;
}

// A file that cannot be opened gives the same empty result as an empty file, so equal bytes alone
// do not prove that a file exists.
inline QByteArray ReadBytes(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteBytes(const QString& path, const QByteArray& data)
{
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(data);
}

// Charts.cds as an older version laid it out: the same columns, narrower text.
inline QString NarrowChartsSql(int nameWidth, int dirWidth, int fileWidth)
{
  // The three markers are filled in the order name, folder, file. The key row says 5 while the
  // highest ChartNo is 3, which lets a test tell a kept key counter from one worked out again from
  // the rows.
  return QStringLiteral(
             "CREATE TABLE Charts (ChartNo INTEGER, Name VARCHAR(%1), Type VARCHAR(1), PortfolioNo INTEGER, "
             "Vendor VARCHAR(16), Dir VARCHAR(%2), File VARCHAR(%3), Symbol TEXT, Interval TEXT, "
             "AllSessions BOOLEAN);"
             "CREATE TABLE TableKeys (field TEXT PRIMARY KEY COLLATE NOCASE, last INTEGER NOT NULL);"
             "INSERT INTO Charts VALUES (1, 'Corn', 'D', 1, 'QLK', '/data/grains', 'corn.qlk', NULL, NULL, 0);"
             "INSERT INTO Charts VALUES (2, 'Wheat weekly', 'W', 1, 'QLK', '/data/grains', 'wheat.qlk', NULL, "
             "NULL, 0);"
             "INSERT INTO Charts VALUES (3, 'Gold', 'D', 2, 'MS', '/data/metals', 'F0001.DAT', NULL, NULL, 1);"
             "INSERT INTO TableKeys VALUES ('ChartNo', 5);")
      .arg(nameWidth)
      .arg(dirWidth)
      .arg(fileWidth);
}

// Charts.cds of the older layout with enough rows to fill many pages, the last
// page overwritten: the file opens, but reading that page fails.
inline void WriteChartsWithDamagedPage(const QString& path)
{
  // The page size has to be set before the first table is made, because it is fixed once the
  // database has content. A single transaction spares a separate disk write for each insert.
  QString sql = "PRAGMA page_size = 4096;" + NarrowChartsSql(30, 80, 40) + "BEGIN;";
  // These are 390 rows, each with 60 letters in its folder name, so the letters alone come to
  // 23400 bytes and need at least six pages of 4096.
  for (int i = 10; i < 400; ++i)
    sql += QStringLiteral("INSERT INTO Charts VALUES (%1, 'Chart %1', 'D', 1, 'QLK', '/data/%2', 'f%1.qlk', "
                          "NULL, NULL, 0);")
               .arg(i)
               .arg(QString(60, QChar('a' + i % 26)));
  ExecOnFile(path, sql + "COMMIT;");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // SQLite reads its header and the table list from the start of the file, so damage to the last
  // page leaves opening intact. The filler byte is no valid page type, which makes reading that
  // page fail.
  ASSERT_TRUE(f.seek(f.size() - 4096));
  f.write(QByteArray(4096, '\xee'));
}

// Holds the temporary folder and the root variable for the length of a test. The variable belongs
// to the whole process, so two of these objects should not overlap unless they are destroyed in
// reverse order.
class TTwoInstalls {
public:
  TTwoInstalls()
  {
    // A constructor cannot use gtest's fatal assertions, so the failure is thrown.
    if (!base_.isValid())
      throw std::runtime_error("cannot create a temporary folder");
    QDir(base_.path()).mkpath("suite/bin");
    QDir(base_.path()).mkpath("suite/db");
    QDir(base_.path()).mkpath("Qv4/db");
    // An unset variable and an empty one both read as empty, so whether it was set is kept apart
    // from its value and the destructor can restore either state.
    hadOldRoot_ = qEnvironmentVariableIsSet("TESSALINE_ROOT");
    oldRoot_ = qgetenv("TESSALINE_ROOT");
    qputenv("TESSALINE_ROOT", Root().toLocal8Bit());
  }
  ~TTwoInstalls()
  {
    if (hadOldRoot_)
      qputenv("TESSALINE_ROOT", oldRoot_);
    else
      qunsetenv("TESSALINE_ROOT");
  }
  QString Base() const { return base_.path() + '/'; }
  QString Root() const { return Base() + "suite/"; }  // the new installation
  // Without a slash at the end, unlike Base and Root; tests compare it directly with the form's
  // PreviousDir.
  QString Previous() const { return Base() + "Qv4"; }  // the previous one, where it is looked for
  QString New(const QString& rel) const { return Root() + rel; }
  QString Old(const QString& rel) const { return Previous() + '/' + rel; }

private:
  QTemporaryDir base_;
  QByteArray oldRoot_;
  bool hadOldRoot_ = false;
};

// Some paths lie inside the old installation, such as Capture, and others outside it, such as
// Export. Lines end in the Windows way here and with a plain newline in kOldDeskIni, so both kinds
// of settings file occur.
inline const QByteArray kOldQvIni =
    "[Open]\r\nDefaultWorkspace=C:\\Program Files\\Qv4\\Groups\\Main.qvw\r\nLastWorkspace=1\r\n"
    "[Portfolio]\r\nDefaultDir1=C:\\Data\r\nDefaultDir=C:\\Data\\Old\r\nLastPortfolio=3\r\n"
    "[Sets]\r\nLastTRCFile=C:\\Program Files\\Qv4\\sets\\a.trc\r\n"
    "[Paths]\r\nCapture=C:\\Program Files\\Qv4\\Capture\r\nExport=C:\\Exports\r\n";
inline const QByteArray kOldDeskIni = "[DateFileOptions]\nDatafilename=C:\\Qv4\\Dates\\x.txt\nColour=255\n";

// The user files of an installation of the older version.
inline void MakePreviousInstall(const TTwoInstalls& t)
{
  ExecOnFile(t.Old("db/Charts.cds"), NarrowChartsSql(30, 80, 40));
  {
    // The inner block closes both data sets before the function goes on, so neither table is still
    // held open when a test starts copying.
    TDataSet sw(t.Old("db"), StoreTableDef(kSwingsTable));
    sw.Open();
    sw.Append();
    sw.SetFieldValue("SwingsNo", 1);
    sw.SetFieldValue("Name", "Corn swings");
    sw.SetFieldValue("ChartNo", 1);
    sw.Post();
    TDataSet pv(t.Old("db"), StoreTableDef(kPivotsTable));
    pv.Open();
    for (int i = 0; i < 3; ++i) {
      pv.Append();
      pv.SetFieldValue("SwingsNo", 1);
      // The three pivots get the dates 45000, 45007 and 45014 and the prices 500.25, 501.25 and
      // 502.25.
      pv.SetFieldValue("Date", 45000.0 + 7 * i);
      pv.SetFieldValue("Price", 500.25 + i);
      pv.Post();
    }
  }
  // Made with SQL and not from the store's definitions, because this table and the next have to be
  // in the older layout.
  ExecOnFile(t.Old("db/Symbols.cds"), "CREATE TABLE Symbols (SymbolNo INTEGER, Symbol VARCHAR(20));"
                                      "INSERT INTO Symbols VALUES (1, 'ZC #F'), (2, 'GC #F');");
  ExecOnFile(t.Old("db/SymbolGroups.cds"), "CREATE TABLE SymbolGroups (GroupNo INTEGER, Name VARCHAR(30));"
                                           "INSERT INTO SymbolGroups VALUES (1, 'Grains');");
  WriteBytes(t.Old("db/notes.txt"), "not a table and not asked for");
  // The workspaces lie at several depths, down to Groups/Metals/Old/Silver.qvw, so a full copy has
  // to go through nested folders.
  WriteBytes(t.Old("Groups/Main.qvw"), "<workspace name=\"Main\"/>");
  WriteBytes(t.Old("Groups/Grains/Corn.qvw"), "<workspace name=\"Corn\"/>");
  WriteBytes(t.Old("Groups/Metals/Gold.qvw"), "<workspace name=\"Gold\"/>");
  WriteBytes(t.Old("Groups/Metals/Old/Silver.qvw"), "<workspace name=\"Silver\"/>");
  WriteBytes(t.Old("Sets/Default.set"), "0.382\n0.618\n");
  WriteBytes(t.Old("Sets/README"), "a file without an extension");
  WriteBytes(t.Old("QvSets/Fib.xml"), "<ratios/>");
  WriteBytes(t.Old("Dates/Cycles.txt"), "2024-01-02\tTurn\tRed\t1\n");
  WriteBytes(t.Old("Templates/Plain.xml"), "<template/>");
  WriteBytes(t.Old("QV.INI"), kOldQvIni);
  WriteBytes(t.Old("VuZezo.Ini"), kOldDeskIni);
  WriteBytes(t.Old("Groups.txt"), "a file of the old root that is not a settings file");
}

// A fresh installation: the store's own tables, its settings file spelt otherwise.
inline void MakeNewInstall(const TTwoInstalls& t)
{
  // Constructing the data set is enough to create the table file; each one is closed again at the
  // end of its turn.
  for (const QString& table : {kChartsTable, kSwingsTable, kPivotsTable})
    TDataSet ds(t.New("db"), StoreTableDef(table));
  // Two of these differ in case from the previous installation, which has Sets and Templates, so
  // on a file system that minds case they are different names.
  for (const char* dir : {"sets", "QvSets", "templates", "Dates"})
    QDir().mkpath(t.New(dir));
  // The Layout section does not occur in the old settings, so its presence later tells kept
  // settings from copied ones.
  WriteBytes(t.New("qv.ini"), "[Layout]\nFresh=1\n");
}

