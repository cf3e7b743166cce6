/*
 * Exercises a table layer that keeps each table in its own file, writing rows through datasets and
 * sessions and reading results back, often through a new connection on the same folder. The
 * fixture gives each test a temporary folder, so the files in it are the shared state, and
 * separate objects on that folder act as separate users. A dataset is opened before it is walked,
 * and a change goes from Append or Edit through SetFieldValue to Post. The later tests set
 * connections or files against each other to check locking, keys and rollback.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/dataset.h"

namespace {

// Covers six field types, with text twice: Name has width 8 and is cut to it, while Note has width
// 0 and keeps 300 characters.
TTableDef ThingsDef()
{
  TTableDef d;
  d.fileName = "Things.cds";
  d.fields = {
      {"ThingNo", TFieldType::Integer, 0},
      {"Name", TFieldType::Text, 8},
      {"Weight", TFieldType::Float, 0},
      {"Factor", TFieldType::Double, 0},
      {"When", TFieldType::DateTime, 0},
      {"Live", TFieldType::Boolean, 0},
      {"Note", TFieldType::Text, 0},
  };
  return d;
}

// Shares the ThingNo column with Things.cds, so that one value can be deleted from both files
// inside one transaction.
TTableDef PartsDef()
{
  TTableDef d;
  d.fileName = "Parts.cds";
  d.fields = {{"ThingNo", TFieldType::Integer, 0}, {"Label", TFieldType::Text, 4}};
  return d;
}

// Returns raw bytes for a before and after comparison. A file that cannot be opened gives the same
// empty array as a file of no length.
QByteArray ReadAll(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return QByteArray();
  return f.readAll();
}

// Needs an open dataset. Only two columns are set, and the row reaches the file at Post.
void AddThing(TDataSet& ds, int no, const QString& name)
{
  ds.Append();
  ds.SetFieldValue("ThingNo", no);
  ds.SetFieldValue("Name", name);
  ds.Post();
}

// Rows of the file as "no:name", read by a fresh connection.
QStringList Things(const QString& folder)
{
  TDataSet ds(folder, ThingsDef());
  // Ordering by key makes the expected lists independent of the order of writing; the two rows
  // with key 1 are expected in the order they were added.
  ds.SetIndexFieldName("ThingNo");
  ds.Open();
  QStringList out;
  for (; !ds.Eof(); ds.Next())
    out << QString::number(ds.AsInteger("ThingNo")) + ":" + ds.AsString("Name");
  return out;
}

class DataSetTest : public ::testing::Test {
protected:
  // The test framework builds a new fixture object for each test, so no table file is carried over
  // from one test to the next.
  QTemporaryDir dir;
  // Ends in a slash because callers append the bare file name.
  QString Folder() const { return dir.path() + "/"; }
};

}  // namespace

TEST_F(DataSetTest, MissingTableIsCreatedAndValuesRoundTrip)
{
  ASSERT_FALSE(QFile::exists(Folder() + "Things.cds"));
  {
    TDataSet ds(Folder(), ThingsDef());
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.Eof());
    ds.Append();
    ds.SetFieldValue("thingno", 7);  // names without regard to case
    ds.SetFieldValue("Name", "ABCDEFGHIJK");
    ds.SetFieldValue("Weight", 1.1);
    ds.SetFieldValue("Factor", 1.1);
    // The fraction .75 is exact in binary, so the value read back can be compared with plain
    // equality.
    ds.SetFieldValue("When", 45352.75);
    ds.SetFieldValue("Live", true);
    ds.SetFieldValue("Note", QString(300, 'x'));
    ds.Post();
  }
  ASSERT_TRUE(QFile::exists(Folder() + "Things.cds"));
  TDataSet ds(Folder(), ThingsDef());
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 1);
  EXPECT_EQ(ds.AsInteger("ThingNo"), 7);
  EXPECT_EQ(ds.AsString("Name"), "ABCDEFGH");  // cut to its width
  EXPECT_EQ(ds.AsFloat("Weight"), 1.1f);
  EXPECT_NE(ds.AsDouble("Weight"), 1.1);  // stored at single precision
  EXPECT_EQ(ds.AsDouble("Factor"), 1.1);
  EXPECT_EQ(ds.AsDouble("When"), 45352.75);
  EXPECT_TRUE(ds.AsBoolean("Live"));
  EXPECT_EQ(ds.AsString("Note").size(), 300);  // no width, no cut
  EXPECT_THROW(ds.FieldValue("Nope"), EDataSetError);
}

TEST_F(DataSetTest, OrderFilterLocateEditDelete)
{
  TDataSet ds(Folder(), ThingsDef());
  ds.Open();
  AddThing(ds, 3, "c");
  AddThing(ds, 1, "a");
  AddThing(ds, 2, "b");
  AddThing(ds, 1, "a2");
  EXPECT_EQ(Things(Folder()), (QStringList{"1:a", "1:a2", "2:b", "3:c"}));

  ds.SetFilter("ThingNo", 1);
  // The filter takes effect at the next Open, which is why each change of it is followed by one.
  ds.Open();
  ASSERT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.AsString("Name"), "a");
  ds.ClearFilter();
  ds.Open();

  ASSERT_TRUE(ds.Locate("Name", "b"));
  EXPECT_EQ(ds.AsInteger("ThingNo"), 2);
  EXPECT_FALSE(ds.Locate("ThingNo", 9));
  ASSERT_TRUE(ds.Locate("ThingNo", 3));
  ds.Edit();
  ds.SetFieldValue("Name", "cc");
  ds.Post();
  ASSERT_TRUE(ds.Locate("Name", "a2"));
  ds.Delete();
  EXPECT_EQ(Things(Folder()), (QStringList{"1:a", "2:b", "3:cc"}));
  EXPECT_THROW(ds.SetFieldValue("Name", "x"), EDataSetError);  // not in edit mode
}

TEST_F(DataSetTest, FilterConditionsAreBoundAndAllMustHold)
{
  TDataSet ds(Folder(), ThingsDef());
  ds.Open();
  for (int i = 1; i <= 6; ++i) {
    ds.Append();
    // Rows n1 to n6 get ThingNo 1, 0, 1, 0, 1, 0 and When 101 to 106.
    ds.SetFieldValue("ThingNo", i % 2);
    ds.SetFieldValue("Name", QString("n%1").arg(i));
    ds.SetFieldValue("When", 100.0 + i);
    ds.Post();
  }
  auto names = [&ds] {
    ds.Open();
    QStringList out;
    for (; !ds.Eof(); ds.Next())
      out << ds.AsString("Name");
    return out;
  };
  // File order is kept; the window is inclusive at both ends.
  ds.SetFilter("ThingNo", 0);
  ds.AddFilter("When", TDataSet::foGreaterEqual, 102.0);
  ds.AddFilter("When", TDataSet::foLessEqual, 104.0);
  // ThingNo 0 leaves n2, n4 and n6 with When 102, 104 and 106; the window 102 to 104 then drops
  // n6.
  EXPECT_EQ(names(), (QStringList{"n2", "n4"}));
  ds.SetFilter("ThingNo", 1);  // replaces every condition
  ds.AddFilter("When", TDataSet::foLess, 103.0);
  // ThingNo 1 leaves n1, n3 and n5; n3 has When exactly 103 and falls out because the comparison
  // is strict.
  EXPECT_EQ(names(), (QStringList{"n1"}));
  ds.ClearFilter();
  ds.AddFilter("Name", TDataSet::foNotEqual, "n3");
  ds.AddFilter("When", TDataSet::foGreater, 104.0);
  EXPECT_EQ(names(), (QStringList{"n5", "n6"}));
  // Values are bound, never SQL text; columns must be the table's.
  ds.ClearFilter();
  ds.AddFilter("Name", TDataSet::foEqual, "x' OR '1'='1");
  // Pasted into a statement, this value would close the quotes and match every row. Compared as a
  // plain value it matches no name.
  EXPECT_TRUE(names().isEmpty());
  EXPECT_THROW(ds.AddFilter("Nope", TDataSet::foEqual, 1), EDataSetError);
}

TEST_F(DataSetTest, DamagedFilesGiveAnErrorAndStayAsTheyWere)
{
  // A valid database whose table lacks columns.
  {
    TTableDef narrow = ThingsDef();
    narrow.fields.resize(2);
    // Constructing the dataset is enough to create the file, here with just ThingNo and Name; it
    // is never opened.
    TDataSet ds(Folder(), narrow);
  }
  const QString narrowPath = Folder() + "Things.cds";
  struct Case {
    QString file;
    QByteArray junk;  // empty: the narrow database above
    QString reason;
  };
  const Case cases[] = {
      {"Things.cds", {}, "column Weight is missing"},
      {"Junk.cds", QByteArray("this is no database at all, but a text file\n").repeated(40),
       "file is not a database"},
      {"Empty.cds", QByteArray(), "no table Empty"},
  };
  for (const Case& c : cases) {
    const QString path = Folder() + c.file;
    // Things.cds already exists from the block above. The others are written here, and the QFile
    // closes at the end of the block, so its bytes are on disk before they are read below.
    if (c.file != "Things.cds") {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.junk);
    }
    const QByteArray before = ReadAll(path);
    TTableDef def = ThingsDef();
    def.fileName = c.file;
    // As the only table and as an attached one.
    for (int attached = 0; attached < 2; ++attached) {
      TDbSession s(Folder());
      if (attached) {
        // With Parts.cds opened first, the damaged file comes in as the second table of the
        // session, and the failure must look the same.
        ASSERT_TRUE(s.OpenTable(PartsDef()));
      }
      try {
        s.OpenTable(def);
        // Reached only when OpenTable did not throw.
        ADD_FAILURE() << c.file.toStdString() << " opened";
      } catch (const EDataSetError& e) {
        EXPECT_TRUE(e.Message().contains(path)) << e.what();
        EXPECT_TRUE(e.Message().contains(c.reason)) << e.what();
      }
      EXPECT_FALSE(s.HasTable(c.file));
    }
    // Compared after both attempts, so neither may have repaired, extended or created anything in
    // the file.
    EXPECT_EQ(ReadAll(path), before) << c.file.toStdString();
  }
  EXPECT_TRUE(QFile::exists(narrowPath));
}

TEST_F(DataSetTest, MissingTableNotCreatedWhenAskedNot)
{
  TTableDef def = PartsDef();
  def.createWhenMissing = false;
  TDbSession s(Folder());
  // A missing table is reported by the return value here, not by an exception.
  EXPECT_FALSE(s.OpenTable(def));
  EXPECT_FALSE(QFile::exists(Folder() + "Parts.cds"));
}

TEST_F(DataSetTest, TwoWritersInterleavedLoseNothing)
{
  TDataSet a(Folder(), ThingsDef());
  TDataSet b(Folder(), ThingsDef());
  a.Open();
  AddThing(a, 1, "one");
  b.Open();
  AddThing(b, 2, "two");
  AddThing(a, 3, "three");  // a has not seen b's row

  // Both edit the same row, different columns, from stale reads.
  b.Open();
  ASSERT_TRUE(b.Locate("ThingNo", 1));
  // This connection reads row 1 before the other one writes Note. Its own Post may then store Name
  // alone; writing back the whole row would wipe out "from b".
  ASSERT_TRUE(a.Locate("ThingNo", 1));
  b.Edit();
  b.SetFieldValue("Note", "from b");
  b.Post();
  a.Edit();
  a.SetFieldValue("Name", "uno");
  a.Post();
  AddThing(b, 4, "four");

  EXPECT_EQ(Things(Folder()), (QStringList{"1:uno", "2:two", "3:three", "4:four"}));
  TDataSet c(Folder(), ThingsDef());
  c.Open();
  ASSERT_TRUE(c.Locate("ThingNo", 1));
  EXPECT_EQ(c.AsString("Note"), "from b");

  // A row deleted by the other writer is not brought back by an edit.
  ASSERT_TRUE(b.Locate("ThingNo", 2));
  ASSERT_TRUE(a.Locate("ThingNo", 3));
  a.Delete();
  a.Refresh();
  b.Open();
  ASSERT_TRUE(b.Locate("ThingNo", 2));
  ASSERT_TRUE(a.Locate("ThingNo", 2));
  // The row vanishes while the other dataset still stands on it, so the Post below has nothing to
  // update and must throw.
  b.Delete();
  a.Edit();
  a.SetFieldValue("Name", "ghost");
  EXPECT_THROW(a.Post(), EDataSetError);
  EXPECT_EQ(Things(Folder()), (QStringList{"1:uno", "4:four"}));
}

TEST_F(DataSetTest, SecondWriterWaitsForTheFirstTransaction)
{
  TDataSet a(Folder(), ThingsDef());
  // The third argument limits the wait for a lock, so the blocked Post fails soon.
  TDataSet b(Folder(), ThingsDef(), 100);
  a.Open();
  b.Open();
  {
    TDbTransaction t(a.Session());
    AddThing(a, 1, "one");
    b.Append();
    b.SetFieldValue("ThingNo", 2);
    EXPECT_THROW(b.Post(), EDataSetError);  // locked, times out
    // The failed Post leaves the new row pending with its values, so the second Post needs no new
    // Append.
    EXPECT_EQ(b.State(), TDataSet::dsInsert);
    t.Commit();
  }
  b.Post();
  EXPECT_EQ(Things(Folder()), (QStringList{"1:one", "2:"}));
}

TEST_F(DataSetTest, KeysAreNeverGivenTwice)
{
  {
    TDbSession s(Folder());
    ASSERT_TRUE(s.OpenTable(ThingsDef()));
    TDataSet ds(s, "Things.cds");
    ds.Open();
    for (int i = 0; i < 3; ++i) {
      const int32_t key = s.NextKey("Things.cds", "ThingNo");
      EXPECT_EQ(key, i + 1);
      AddThing(ds, key, "t");
    }
    ASSERT_TRUE(ds.Locate("ThingNo", 3));
    ds.Delete();
    // The highest stored value has dropped to 2, yet key 3 was handed out once. The next key must
    // therefore be 4, and not the maximum plus one.
    EXPECT_EQ(s.MaxValue("Things.cds", "ThingNo"), 2);
  }
  // Another connection, after the highest row was deleted.
  TDbSession s(Folder());
  ASSERT_TRUE(s.OpenTable(ThingsDef()));
  EXPECT_EQ(s.NextKey("Things.cds", "ThingNo"), 4);
  // Rows written by someone who did not ask for a key are still respected.
  TDataSet ds(s, "Things.cds");
  ds.Open();
  AddThing(ds, 10, "x");
  // The stored 10 is above the last key given, which was 4, so counting goes on from 10.
  EXPECT_EQ(s.NextKey("Things.cds", "thingno"), 11);
}

TEST_F(DataSetTest, TransactionSpansAttachedFiles)
{
  {
    TDataSet things(Folder(), ThingsDef());
    things.Open();
    AddThing(things, 1, "one");
    TDataSet parts(Folder(), PartsDef());
    parts.Open();
    parts.Append();
    parts.SetFieldValue("ThingNo", 1);
    parts.Post();
  }
  // Opens new connections for each count, so only committed rows are seen.
  auto counts = [&] {
    TDataSet t(Folder(), ThingsDef());
    TDataSet p(Folder(), PartsDef());
    t.Open();
    p.Open();
    return std::make_pair(t.RecordCount(), p.RecordCount());
  };
  TDbSession s(Folder());
  ASSERT_TRUE(s.OpenTable(ThingsDef()));
  ASSERT_TRUE(s.OpenTable(PartsDef()));
  {
    TDbTransaction t(s);
    EXPECT_EQ(s.DeleteWhere("Parts.cds", "ThingNo", 1), 1);
    EXPECT_EQ(s.DeleteWhere("Things.cds", "ThingNo", 1), 1);
    // Left without commit: both are rolled back.
  }
  EXPECT_EQ(counts(), std::make_pair(1, 1));
  {
    TDbTransaction t(s);
    s.DeleteWhere("Parts.cds", "ThingNo", 1);
    s.DeleteWhere("Things.cds", "ThingNo", 1);
    t.Commit();
  }
  EXPECT_EQ(counts(), std::make_pair(0, 0));
}

TEST_F(DataSetTest, ModelShowsTheRows)
{
  TDataSet ds(Folder(), PartsDef());
  TDataSetModel model(&ds);
  EXPECT_EQ(model.rowCount(), 0);
  ds.Open();
  ds.Append();
  ds.SetFieldValue("ThingNo", 5);
  ds.SetFieldValue("Label", "wheel");
  ds.Post();
  // The model is told to reload after the dataset changed; the row count is checked only then.
  model.Reload();
  ASSERT_EQ(model.rowCount(), 1);
  EXPECT_EQ(model.columnCount(), 2);
  EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Label");
  EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 5);
  // Label has width 4, so "wheel" is stored as "whee".
  EXPECT_EQ(model.data(model.index(0, 1)).toString(), "whee");
}
