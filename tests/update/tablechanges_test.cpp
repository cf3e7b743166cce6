/*
 * Changes the layout of small table files with WidenField and AddField and compares the files
 * before and after. The tables are made with plain SQL in an older layout and read back both with
 * SQL and through the record store. A change that goes through keeps the original in the
 * ResturctureBackup folder, an unneeded one leaves the file byte for byte as it was, and a failed
 * one leaves layout and rows unaltered. Messages for the user are collected in a list, so a test
 * can check both their text and their absence.
 */
#include <gtest/gtest.h>

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "support/testsupport.h"
#include "update/tablechanges.h"
#include "update/tablefile.h"
#include "update/updatefixture.h"

namespace {

class TableChangesTest : public ::testing::Test {
protected:
  QString Db(const QString& name) const { return root_.FilePath("db/" + name); }
  // The returned function captures this fixture, so it must not be used after the test has ended.
  TShowMessage Show()
  {
    return [this](const QString& text) { shown_ << text; };
  }
  bool HasBackup(const QString& name) const { return QFileInfo::exists(Db("ResturctureBackup/" + name)); }

  TTempRoot root_;
  TLogCapture log_;
  QStringList shown_;
};

// The rows of a table without its layout lines.
QStringList Rows(const QString& path)
{
  QStringList rows;
  for (const QString& line : DumpTables(path))
    if (!line.startsWith("schema "))
      rows << line;
  return rows;
}

}  // namespace

TEST_F(TableChangesTest, FieldAlreadyWideIsLeftAloneWithoutBackup)
{
  ExecOnFile(Db("Charts.cds"), NarrowChartsSql(60, 254, 60));
  const QByteArray before = ReadBytes(Db("Charts.cds"));

  // Dir, Name and File are wider than 16 and Vendor is exactly 16, so an equal width counts as
  // enough. Symbol is TEXT and ChartNo is INTEGER, which have no width to raise, and an unknown
  // field is no error.
  for (const char* field : {"Dir", "NAME", "file", "Vendor", "Symbol", "ChartNo", "NoSuchField"}) {
    const auto r = WidenField("charts.cds", field, 16, Show());
    EXPECT_EQ(r.change, TTableChange::Unchanged) << field;
  }
  EXPECT_EQ(WidenField("charts.cds", "Dir", 254, Show()).change, TTableChange::Unchanged);
  // Bytes are compared rather than rows, because a rebuild with the same content could still alter
  // the file.
  EXPECT_EQ(ReadBytes(Db("Charts.cds")), before);
  EXPECT_FALSE(QFileInfo::exists(Db("ResturctureBackup")));
  EXPECT_TRUE(shown_.isEmpty());
}

TEST_F(TableChangesTest, NarrowFieldIsBackedUpAndWidenedKeepingEveryRow)
{
  ExecOnFile(Db("Charts.cds"), NarrowChartsSql(30, 80, 40));
  const QStringList before = DumpTables(Db("Charts.cds"));

  // The table is asked for as charts.cds while the file is Charts.cds; the backup takes the
  // spelling of the file.
  const auto r = WidenField("charts.cds", "Dir", 254, Show());
  ASSERT_EQ(r.change, TTableChange::Changed) << r.problem.toStdString();
  EXPECT_EQ(DeclaredType(Db("Charts.cds"), "Charts", "Dir"), "VARCHAR(254)");
  // A call widens the column it names and no other: Dir goes from 80 to 254 while Name stays at 30
  // until its own call.
  EXPECT_EQ(DeclaredType(Db("Charts.cds"), "Charts", "Name"), "VARCHAR(30)");
  EXPECT_EQ(Rows(Db("Charts.cds")), Rows(Db("ResturctureBackup/Charts.cds")));
  EXPECT_EQ(DumpTables(Db("ResturctureBackup/Charts.cds")), before);
  EXPECT_TRUE(shown_.isEmpty());

  // Later changes keep the first backup: it holds the table as it came.
  ASSERT_EQ(WidenField("charts.cds", "NAME", 60, Show()).change, TTableChange::Changed);
  ASSERT_EQ(WidenField("charts.cds", "FILE", 60, Show()).change, TTableChange::Changed);
  // Had the second or third change written a new backup, this dump would show Dir at 254 instead
  // of 80.
  EXPECT_EQ(DumpTables(Db("ResturctureBackup/Charts.cds")), before);
  EXPECT_EQ(DeclaredType(Db("Charts.cds"), "Charts", "Name"), "VARCHAR(60)");
  EXPECT_EQ(Rows(Db("Charts.cds")), Rows(Db("ResturctureBackup/Charts.cds")));

  // The table still opens in the record store, and keeps the keys it gave.
  TDataSet ds(GetDbDir(), StoreTableDef(kChartsTable));
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 3);
  EXPECT_EQ(ds.AsString("Dir"), "/data/grains");
  TDbSession s(GetDbDir());
  OpenExistingTable(s, "Charts.cds");
  // TableKeys says that 5 was the last key given, although the highest ChartNo is 3. The next key
  // is therefore 6, where counting from the rows would give 4.
  EXPECT_EQ(s.NextKey("Charts.cds", "ChartNo"), 6);
}

TEST_F(TableChangesTest, AStoredWidthCutsTextUntilTheFieldIsWidened)
{
  ExecOnFile(Db("Charts.cds"), NarrowChartsSql(30, 80, 40));
  // The text has 40 characters and is padded with dots to 58: past the old width of 30, within the
  // new one of 60.
  const QString longName = QString("Soybean meal continuation, back-adjusted").leftJustified(58, '.');
  // Adds a row using the layout found in the file: one session reads the definition and the other
  // opens the table with it. The definition is read anew on each call, so the second call works
  // with the widened column.
  const auto storeName = [&](int32_t key) {
    TDbSession s(GetDbDir());
    OpenExistingTable(s, "Charts.cds");
    const TTableDef def = StoredTableDef(s, "Charts.cds");
    TDbSession w(GetDbDir());
    w.OpenTable(def);
    TDataSet ds(w, "Charts.cds");
    ds.Open();
    ds.Append();
    ds.SetFieldValue("ChartNo", key);
    ds.SetFieldValue("Name", longName);
    ds.Post();
    ds.Refresh();
    ds.Locate("ChartNo", key);
    return ds.AsString("Name");
  };
  EXPECT_EQ(storeName(10), longName.left(30));
  ASSERT_EQ(WidenField("charts.cds", "NAME", 60, Show()).change, TTableChange::Changed);
  EXPECT_EQ(storeName(11), longName);
}

TEST_F(TableChangesTest, MissingFieldIsAddedUpperCaseWithItsValueInEveryRow)
{
  const QString sql =
      "CREATE TABLE SymbolGroups (GroupNo INTEGER, Name VARCHAR(30));"
      "INSERT INTO SymbolGroups VALUES (1, 'Grains'), (2, 'Metals'), (3, 'Softs');";
  ExecOnFile(Db("SymbolGroups.cds"), sql);

  const auto r = AddField("SymbolGroups.cds", "All_Day", TFieldType::Boolean, false, Show());
  ASSERT_EQ(r.change, TTableChange::Changed) << r.problem.toStdString();
  EXPECT_EQ(DeclaredType(Db("SymbolGroups.cds"), "SymbolGroups", "ALL_DAY"), "BOOLEAN");
  EXPECT_TRUE(HasBackup("SymbolGroups.cds"));
  // An empty type means that the column is absent, so the backup still has the layout from before
  // the change.
  EXPECT_TRUE(DeclaredType(Db("ResturctureBackup/SymbolGroups.cds"), "SymbolGroups", "ALL_DAY").isEmpty());

  TTableDef def{"SymbolGroups.cds",
                {{"GroupNo", TFieldType::Integer}, {"Name", TFieldType::Text, 30}, {"All_Day", TFieldType::Boolean}},
                false};
  TDataSet ds(GetDbDir(), def);
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 3);
  for (; !ds.Eof(); ds.Next()) {
    EXPECT_TRUE(ds.FieldValue("ALL_DAY").isValid()) << ds.AsString("Name").toStdString();
    EXPECT_FALSE(ds.AsBoolean("ALL_DAY"));
  }
  // A null would be dumped as NULL, so the 0 at the end of each line shows that false was written
  // into the rows that were already there.
  EXPECT_EQ(QStringList({"SymbolGroups: 1|Grains|0", "SymbolGroups: 2|Metals|0", "SymbolGroups: 3|Softs|0"}),
            Rows(Db("SymbolGroups.cds")));
}

TEST_F(TableChangesTest, FieldPresentInAnyCaseIsLeftAlone)
{
  for (const char* name : {"ALL_DAY", "all_day", "All_Day"}) {
    // The table is built anew for each spelling, since SQLite ignores case in column names and one
    // table cannot hold two of them.
    QFile::remove(Db("SymbolGroups.cds"));
    ExecOnFile(Db("SymbolGroups.cds"), QString("CREATE TABLE SymbolGroups (GroupNo INTEGER, %1 BOOLEAN);"
                                               "INSERT INTO SymbolGroups VALUES (1, 1);")
                                           .arg(name));
    const QByteArray before = ReadBytes(Db("SymbolGroups.cds"));
    EXPECT_EQ(AddField("SymbolGroups.cds", "All_Day", TFieldType::Boolean, false, Show()).change,
              TTableChange::Unchanged)
        << name;
    // This also covers the stored 1, which the default of false must not overwrite.
    EXPECT_EQ(ReadBytes(Db("SymbolGroups.cds")), before) << name;
  }
  EXPECT_FALSE(HasBackup("SymbolGroups.cds"));
  // No table at all: nothing to change, nothing created.
  EXPECT_EQ(AddField("Symbols.cds", "X", TFieldType::Integer, 1, Show()).change, TTableChange::Unchanged);
  // SQLite creates a missing file when it opens one for writing, so the absence of the file is
  // checked as well.
  EXPECT_FALSE(QFileInfo::exists(Db("Symbols.cds")));
}

TEST_F(TableChangesTest, ChangeThatFailsLeavesTheTableAsItWas)
{
  // A table under the rebuild's working name makes the change fail after the backup.
  ExecOnFile(Db("Charts.cds"), NarrowChartsSql(30, 80, 40) + "CREATE TABLE Charts_restructured (x INTEGER);");
  const QStringList before = DumpTables(Db("Charts.cds"));

  const auto r = WidenField("charts.cds", "Dir", 254, Show());
  EXPECT_EQ(r.change, TTableChange::Failed);
  EXPECT_FALSE(r.problem.isEmpty());
  // The dump includes Charts_restructured, so the table that stood in the way has to survive too.
  EXPECT_EQ(DumpTables(Db("Charts.cds")), before);
  ASSERT_EQ(shown_.size(), 1);
  EXPECT_EQ(shown_[0],
            "Unable to save restructure table \"Charts.cds\". Recovery from backup may be required. "
            "Contact Qv Support");
  // SQLite keeps this file beside the database during a transaction; one left here would mean that
  // the failed change had not been wound up.
  EXPECT_FALSE(QFileInfo::exists(Db("Charts.cds-journal")));
}

TEST_F(TableChangesTest, TableThatCannotBeBackedUpIsNotChanged)
{
  ExecOnFile(Db("Charts.cds"), NarrowChartsSql(30, 80, 40));
  // A plain file under this name keeps the backup folder from being created, which makes the
  // backup step fail.
  WriteBytes(Db("ResturctureBackup"), "a file where the folder belongs");
  const QStringList before = DumpTables(Db("Charts.cds"));

  EXPECT_EQ(WidenField("charts.cds", "Dir", 254, Show()).change, TTableChange::Failed);
  EXPECT_EQ(DumpTables(Db("Charts.cds")), before);
  // Comparing the whole list shows that this is the one message, with no second one about saving
  // the table.
  EXPECT_EQ(shown_, QStringList({"Unable to backup \"Charts.cds\", restructure canceled. Contact Qv Support."}));
}

TEST_F(TableChangesTest, DamagedTableIsReportedAndLeftUntouched)
{
  const QByteArray junk = "client data set of another platform\x01\x02\x03";
  // These bytes do not start with SQLite's file header, so the layout cannot be read and the
  // change stops early.
  WriteBytes(Db("Charts.cds"), junk);

  const auto r = WidenField("charts.cds", "Dir", 254, Show());
  EXPECT_EQ(r.change, TTableChange::Failed);
  EXPECT_TRUE(r.problem.contains("Charts.cds")) << r.problem.toStdString();
  EXPECT_TRUE(log_.ContainsLevel(llError));
  EXPECT_EQ(ReadBytes(Db("Charts.cds")), junk);
  // The failure comes ahead of the backup, so not even the folder is made.
  EXPECT_FALSE(QFileInfo::exists(Db("ResturctureBackup")));
}
