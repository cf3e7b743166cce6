/*
 * Exercises the chart, swing set, pivot and histogram records on real table files in a temporary
 * root. A chart owns swing sets and histograms; a swing set owns pivots, and a histogram owns
 * score rows or projection lines, all linked by number. The helpers build such families through
 * the record classes or plain data sets, then the tests delete, interleave or damage them and
 * count what is left. The helpers find the tables through GetDbDir(), so a TTempRoot must be alive
 * when they run; the fixture holds one per test.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <sqlite3.h>

#include "core/store/chartrec.h"
#include "core/files/directories.h"
#include "core/store/pivotsrec.h"
#include "core/store/recordstore.h"
#include "core/store/swingsrec.h"
#include "support/testsupport.h"

namespace {

// The key exists only after Insert, so it is read last. File gets the chart's name, which lets
// later tests tell records apart by that field as well.
int32_t AddChart(const QString& name)
{
  TChartRec r;
  r.SetName(name);
  r.Type = 'D';
  r.Vendor = "QLK";
  r.Dir = "/data";
  r.File = name;
  r.Insert();
  return r.Key();
}

// The set is inserted before its pivots because each pivot stores the set's key, which is 0 until
// then. Dates and prices rise by one per pivot, and the types alternate H, L, H.
int32_t AddSwingSet(int32_t chartNo, const QString& name, int pivots)
{
  TSwingParams p;
  p.MinBars = 3;
  auto s = TSwingsRec::CreateFromParams(chartNo, p, 'P');
  s->SetName(name);
  s->Insert();
  TDataSet ds(GetDbDir(), StoreTableDef(kPivotsTable));
  ds.Open();
  for (int i = 0; i < pivots; ++i) {
    TPivotsRec pv;
    pv.SwingsNo = s->Key();
    pv.Date = 45000 + i;
    pv.Price = 100.5f + i;
    pv.Type = i % 2 ? 'L' : 'H';
    pv.PriceType = pv.Type;
    ds.Append();
    pv.WriteToDataSet(ds);
    ds.Post();
  }
  return s->Key();
}

// A saved histogram with `lines` score or projection-line rows.
int32_t AddHistogram(int32_t chartNo, const QString& name, int32_t reportType, int lines)
{
  // Asking for the next number also uses it up, so it is fetched once and shared by the header row
  // and its lines.
  const int32_t no = NextTableKey(kHistogramsTable, "HistogramNumber");
  TDataSet h(GetDbDir(), StoreTableDef(kHistogramsTable));
  h.Open();
  h.Append();
  h.SetFieldValue("HistogramNumber", no);
  h.SetFieldValue("Name", name);
  h.SetFieldValue("ChartNo", chartNo);
  h.SetFieldValue("ReportType", reportType);
  h.Post();
  // The report type decides where the lines live: kCppReportType puts them in the projection-line
  // table, other types in the score table. Only the linking number is filled in, as the tests
  // merely count these rows.
  TDataSet rows(GetDbDir(), reportType == kCppReportType ? StoreTableDef(kCppLinesTable)
                                                          : StoreTableDef(kHistogramScoresTable));
  rows.Open();
  for (int i = 0; i < lines; ++i) {
    rows.Append();
    rows.SetFieldValue("HistogramNumber", no);
    rows.Post();
  }
  return no;
}

// Gives 0 both when the table cannot be opened and when no row matches, so callers can ask about
// tables no helper has created yet.
int CountRows(const QString& table, const QString& field, int32_t value)
{
  TDbSession s(GetDbDir());
  if (!OpenStoreTable(s, table, {field}))
    return 0;
  TDataSet ds(s, StoreTableFile(table));
  ds.SetFilter(field, value);
  ds.Open();
  return ds.RecordCount();
}

// An unreadable file gives an empty array, which fails a comparison with the non-empty bytes the
// tests expect.
QByteArray ReadAll(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The root member is constructed before SetUp runs, so the table made there lands in this test's
// own directory. Constructing the data set is enough to create the file; it is not opened.
class RecordStoreTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // CPPLines.cds is there before the cascades run.
    TDataSet ds(GetDbDir(), StoreTableDef(kCppLinesTable));
  }
  TTempRoot root;
};

}  // namespace

TEST_F(RecordStoreTest, NewTableHasItsColumnsAndKeysAreNeverReused)
{
  ASSERT_FALSE(QFile::exists(ChartsTablePath()));
  EXPECT_EQ(AddChart("a"), 1);
  EXPECT_EQ(AddChart("b"), 2);
  const int32_t c = AddChart("c");
  EXPECT_EQ(c, 3);

  // The columns are read through SQLite directly, so the check does not depend on the store's own
  // idea of the table. Names and order both count. Opening read-only keeps the check from creating
  // or altering the file.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(ChartsTablePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('Charts')", -1, &st, nullptr), SQLITE_OK);
  QStringList cols;
  while (sqlite3_step(st) == SQLITE_ROW)
    cols << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  sqlite3_finalize(st);
  sqlite3_close(db);
  EXPECT_EQ(cols, (QStringList{"ChartNo", "Name", "Type", "PortfolioNo", "Vendor", "Dir", "File", "Symbol",
                               "Interval", "AllSessions"}));

  TChartRec::CreateByKey(c)->Delete();
  // The highest key present drops to 2 once row 3 is gone, yet the next chart gets 4. The next
  // number therefore cannot be worked out from the rows alone.
  EXPECT_EQ(LastTableKey(kChartsTable, "ChartNo"), 2);
  EXPECT_EQ(AddChart("d"), 4);  // the deleted highest number stays retired
  // Taking number 5 without inserting a row still spends it, so the next chart becomes 6.
  EXPECT_EQ(NextTableKey("Charts", "ChartNo"), 5);
  EXPECT_EQ(AddChart("e"), 6);
}

TEST_F(RecordStoreTest, RecordsRoundTripWithWidthsCut)
{
  TChartRec c;
  // SetName cuts to 60 characters at once. The other strings are assigned whole and come back cut
  // from the table: Vendor 20 to 16, Dir 300 to 254, File 61 to 60.
  c.SetName(QString(70, 'n'));
  EXPECT_EQ(c.Name().size(), 60);
  c.Type = 'I';
  c.PortfolioNo = 7;
  c.Vendor = QString(20, 'v');
  c.Dir = QString(300, 'd');
  c.File = QString(61, 'f');
  c.Symbol = "ES #F";
  c.Interval = "5";
  c.AllSessions = true;
  c.Insert();
  auto back = TChartRec::CreateByKey(c.Key());
  EXPECT_EQ(back->Key(), c.Key());
  EXPECT_EQ(back->Name(), QString(60, 'n'));
  EXPECT_EQ(back->Type, QChar('I'));
  EXPECT_EQ(back->PortfolioNo, 7);
  EXPECT_EQ(back->GetVendor(), QString(16, 'v'));
  EXPECT_EQ(back->Dir, QString(254, 'd'));
  EXPECT_EQ(back->File, QString(60, 'f'));
  EXPECT_EQ(back->Symbol, "ES #F");
  EXPECT_EQ(back->Interval, "5");
  EXPECT_TRUE(back->AllSessions);

  TSwingParams p{4, 2, 1.1f, 0.7f, 5, true, true, 14, 2.75};
  auto s = TSwingsRec::CreateFromParams(c.Key(), p, 'A');
  // A record built from parameters is not stored yet; key 0 marks that state until Insert assigns
  // a number.
  EXPECT_EQ(s->Key(), 0);
  EXPECT_TRUE(s->Name().isEmpty());
  s->SetName("atr");
  s->Insert();
  auto sb = TSwingsRec::CreateByKey(s->Key());
  EXPECT_EQ(sb->ChartNo, c.Key());
  EXPECT_EQ(sb->Type, QChar('A'));
  EXPECT_EQ(sb->MinBars, 4);
  EXPECT_EQ(sb->TriggerBars, 2);
  // Compared exactly, not approximately: a float widened to double for storage and narrowed again
  // gives the same value.
  EXPECT_EQ(sb->SwingPct, 1.1f);
  EXPECT_EQ(sb->UpdatePct, 0.7f);
  EXPECT_EQ(sb->UpdateMinBars, 5);
  EXPECT_TRUE(sb->UseCloses);
  EXPECT_TRUE(sb->IsATR);
  EXPECT_EQ(sb->ATRLength, 14);
  EXPECT_EQ(sb->ATRFactor, 2.75);
  // After Clear, Insert adds a second row under a new key instead of touching the first. The count
  // of 2 for this chart shows that Clear leaves ChartNo in place.
  sb->Clear();
  sb->Insert();
  EXPECT_NE(sb->Key(), s->Key());
  EXPECT_EQ(CountChartSwingSets(c.Key()), 2);

  // A live chart is built in memory only, hence key 0. Name and vendor are cut here already, to 60
  // and 16 characters, without a trip through the table, and Dir and File both hold "X".
  auto live = TChartRec::CreateLive(QString(61, 'L'), "ESIGNAL-EXTRA-LONG", true, "15", "IBM", 'I');
  EXPECT_EQ(live->Key(), 0);
  EXPECT_EQ(live->Name().size(), 60);
  EXPECT_EQ(live->Vendor, "ESIGNAL-EXTRA-LO");
  EXPECT_EQ(live->PortfolioNo, 0);
  EXPECT_EQ(live->Dir, "X");
  EXPECT_EQ(live->File, "X");
  EXPECT_EQ(live->Symbol, "IBM");
  EXPECT_EQ(live->Interval, "15");
  EXPECT_TRUE(live->AllSessions);
  EXPECT_EQ(live->Type, QChar('I'));
}

// Both charts get children with the same names, so a cascade that matched by name instead of by
// number would also empty the kept chart. Histograms of both kinds are included because their
// lines sit in different tables.
TEST_F(RecordStoreTest, ChartDeleteCascades)
{
  const int32_t gone = AddChart("gone");
  const int32_t kept = AddChart("kept");
  const int32_t s1 = AddSwingSet(gone, "one", 3);
  const int32_t s2 = AddSwingSet(gone, "two", 2);
  const int32_t sk = AddSwingSet(kept, "one", 4);
  const int32_t h1 = AddHistogram(gone, "h", 0, 5);
  const int32_t h2 = AddHistogram(gone, "h", 1, 2);
  const int32_t h3 = AddHistogram(gone, "p", kCppReportType, 3);
  const int32_t hk = AddHistogram(kept, "h", 0, 4);
  const int32_t hkp = AddHistogram(kept, "p", kCppReportType, 2);

  const auto sets = TChartRec::SwingSetsOfChart(gone);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0]->Name(), "one");
  EXPECT_EQ(sets[1]->Name(), "two");

  TChartRec::CreateByKey(gone)->Delete();

  EXPECT_THROW(TChartRec::CreateByKey(gone), EDataSetError);
  EXPECT_EQ(CountChartSwingSets(gone), 0);
  for (int32_t s : {s1, s2})
    EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", s), 0);
  // Each number is looked up in both line tables, whichever kind it was, so no leftover can hide
  // in the other one.
  for (int32_t h : {h1, h2, h3}) {
    EXPECT_EQ(CountRows(kHistogramsTable, "HistogramNumber", h), 0);
    EXPECT_EQ(CountRows(kHistogramScoresTable, "HistogramNumber", h), 0);
    EXPECT_EQ(CountRows(kCppLinesTable, "HistogramNumber", h), 0);
  }
  EXPECT_EQ(TChartRec::CreateByKey(kept)->Name(), "kept");
  EXPECT_EQ(CountChartSwingSets(kept), 1);
  EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", sk), 4);
  EXPECT_EQ(CountRows(kHistogramScoresTable, "HistogramNumber", hk), 4);
  EXPECT_EQ(CountRows(kCppLinesTable, "HistogramNumber", hkp), 2);
  EXPECT_EQ(CountRows(kHistogramsTable, "ChartNo", kept), 2);
}

// The cascade spans several table files, and one of them is made unreadable. The delete must then
// fail as a whole: chart, swing set and pivots all stay, whichever table it would have reached
// first.
TEST_F(RecordStoreTest, FailedCascadeChangesNothing)
{
  const int32_t chart = AddChart("c");
  const int32_t set = AddSwingSet(chart, "s", 2);
  AddHistogram(chart, "h", 0, 3);
  const QString scores = GetDbDir() + kHistogramScoresTable;
  // The valid score table is replaced by 2048 bytes that lack the header a SQLite file begins
  // with.
  ASSERT_TRUE(QFile::remove(scores));
  QFile junk(scores);
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(2048, 'z'));
  junk.close();

  TLogCapture log;
  auto rec = TChartRec::CreateByKey(chart);
  EXPECT_THROW(rec->Delete(), EDataSetError);
  EXPECT_TRUE(log.Contains("Damaged table file"));
  // The damaged file must be left byte for byte, neither repaired nor replaced by an empty table.
  EXPECT_EQ(ReadAll(scores), QByteArray(2048, 'z'));
  EXPECT_EQ(TChartRec::CreateByKey(chart)->Name(), "c");
  EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", set), 2);
  EXPECT_EQ(CountChartSwingSets(chart), 1);
}

TEST_F(RecordStoreTest, SwingSetDeleteAndLookups)
{
  const int32_t a = AddChart("a");
  const int32_t b = AddChart("b");
  const int32_t sa = AddSwingSet(a, "Primary", 3);
  const int32_t sb = AddSwingSet(b, "Other", 2);
  // A swing set is found by chart and name together, and 0 means none. That cannot be mistaken for
  // a stored set, as 0 is the key of a record not yet inserted.
  EXPECT_EQ(FindSwingsNo(a, "Primary"), sa);
  EXPECT_EQ(FindSwingsNo(b, "Primary"), 0);  // exists under another chart only
  EXPECT_EQ(FindSwingsNo(a, "Other"), 0);

  TSwingsRec::CreateByKey(sa)->Delete();
  EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", sa), 0);
  EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", sb), 2);
  // Written as try and catch because the message is checked too; ADD_FAILURE is reached only when
  // nothing was thrown.
  try {
    TSwingsRec::CreateByKey(sa);
    ADD_FAILURE() << "loaded a deleted set";
  } catch (const EDataSetError& e) {
    EXPECT_EQ(e.Message(), "Unable to find record in Swings.cds");
  }
  DeleteSwingPivots(sb);
  EXPECT_EQ(CountRows(kPivotsTable, "SwingsNo", sb), 0);
}

TEST_F(RecordStoreTest, UpdateOfADeletedRowChangesNothing)
{
  const int32_t a = AddChart("a");
  auto stale = TChartRec::CreateByKey(a);
  TChartRec::CreateByKey(a)->Delete();
  // The stale copy still carries the deleted row's key. Update must find no row and stop there;
  // falling back to an insert would bring the chart back, and the last key would then not be 0.
  stale->SetName("back again");
  stale->Update();
  EXPECT_EQ(LastTableKey(kChartsTable, "ChartNo"), 0);
  EXPECT_THROW(TChartRec::CreateByKey(a), EDataSetError);

  // The counterpart: with the row still present, the same call does store the change.
  const int32_t b = AddChart("b");
  auto rec = TChartRec::CreateByKey(b);
  rec->Dir = "/elsewhere";
  rec->Update();
  EXPECT_EQ(TChartRec::CreateByKey(b)->Dir, "/elsewhere");
}

TEST_F(RecordStoreTest, HistogramHelpers)
{
  const int32_t chart = AddChart("c");
  const int32_t a0 = AddHistogram(chart, "a", 0, 2);
  const int32_t a1 = AddHistogram(chart, "a", 1, 2);
  const int32_t b0 = AddHistogram(chart, "b", 0, 2);
  const int32_t p = AddHistogram(chart, "p", kCppReportType, 2);
  // Shares name and report type with a1, so only the chart number keeps it apart. No chart with
  // that number is added; a histogram row does not need one.
  const int32_t other = AddHistogram(chart + 1, "a", 1, 2);
  EXPECT_EQ(HistogramReportType(a1), 1);
  EXPECT_EQ(HistogramReportType(p), kCppReportType);
  EXPECT_EQ(HistogramReportType(9999), -1);

  // Name, chart and report type must all match: a0 differs in type and other in chart, and both
  // survive.
  DeleteChartHistogram("a", chart, 1);
  EXPECT_EQ(HistogramReportType(a1), -1);
  EXPECT_EQ(CountRows(kHistogramScoresTable, "HistogramNumber", a1), 0);
  EXPECT_EQ(HistogramReportType(a0), 0);
  EXPECT_EQ(HistogramReportType(other), 1);

  DeleteChartHistogram("", chart, kAnyReportType);  // the first of the chart
  // Even with kAnyReportType a single histogram goes: a0 is removed and b0 stays for the later
  // step.
  EXPECT_EQ(HistogramReportType(a0), -1);
  EXPECT_EQ(HistogramReportType(b0), 0);

  DeleteHistogram(p);
  EXPECT_EQ(HistogramReportType(p), -1);
  EXPECT_EQ(CountRows(kCppLinesTable, "HistogramNumber", p), 0);

  // Clears what the chart still has, here b0, together with its score rows, while the neighbouring
  // chart keeps both of its own.
  DeleteChartHistograms(chart);
  EXPECT_EQ(CountRows(kHistogramsTable, "ChartNo", chart), 0);
  EXPECT_EQ(CountRows(kHistogramScoresTable, "HistogramNumber", b0), 0);
  EXPECT_EQ(CountRows(kHistogramScoresTable, "HistogramNumber", other), 2);
}

TEST_F(RecordStoreTest, TwoProgramsInterleavedLoseNothing)
{
  // The other program keeps a grid open over Charts.cds while this one works.
  TDataSet grid(GetDbDir(), StoreTableDef(kChartsTable));
  grid.Open();
  const int32_t mine = AddChart("mine");
  grid.Append();
  // The number is taken while grid has an unposted row and was opened before "mine" existed. It
  // must come from shared storage; worked out from the grid's own view, it would collide with
  // mine.
  const int32_t theirs = NextTableKey(kChartsTable, "ChartNo");
  grid.SetFieldValue("ChartNo", theirs);
  grid.SetFieldValue("Name", "theirs");
  grid.Post();
  EXPECT_NE(theirs, mine);

  // Two edits overlap on different rows: rec is loaded first, the grid starts its edit, rec is
  // updated, and only then does the grid post. Post must write just its own row, since writing
  // back everything the grid holds would undo "mine.csv".
  auto rec = TChartRec::CreateByKey(mine);
  ASSERT_TRUE(grid.Locate("ChartNo", theirs));
  grid.Edit();
  grid.SetFieldValue("Dir", "/their/dir");
  rec->File = "mine.csv";
  rec->Update();
  grid.Post();
  const int32_t third = AddChart("third");

  EXPECT_EQ(TChartRec::CreateByKey(mine)->File, "mine.csv");
  EXPECT_EQ(TChartRec::CreateByKey(theirs)->Dir, "/their/dir");
  EXPECT_EQ(TChartRec::CreateByKey(third)->Name(), "third");
  // A set drops duplicates, so a size of 3 proves the three keys differ.
  EXPECT_EQ(QSet<int32_t>({mine, theirs, third}).size(), 3);
}

TEST_F(RecordStoreTest, DamagedTableGivesAnErrorAndStaysAsItWas)
{
  const QByteArray junk = QByteArray("not a table\r\n").repeated(100);
  root.WriteFile("db/Charts.cds", junk);
  root.WriteFile("db/Pivots.cds", junk);
  TLogCapture log;
  try {
    TChartRec::CreateByKey(1);
    ADD_FAILURE() << "read a damaged table";
  } catch (const EDataSetError& e) {
    EXPECT_TRUE(e.Message().contains(ChartsTablePath())) << e.what();
  }
  TChartRec r;
  r.SetName("x");
  EXPECT_THROW(r.Insert(), EDataSetError);
  // A failed insert leaves the key at 0, so the record does not pass for a stored one.
  EXPECT_EQ(r.Key(), 0);
  EXPECT_TRUE(log.Contains("Damaged table file \"" + ChartsTablePath() + "\""));
  EXPECT_EQ(ReadAll(ChartsTablePath()), junk);

  // Emptied so that the next check can match only what DeleteSwingPivots logs, not the earlier
  // errors.
  log.Clear();
  DeleteSwingPivots(1);  // logged, not raised
  EXPECT_TRUE(log.Contains("Unable to delete from Pivots. Damaged table file"));
  EXPECT_EQ(ReadAll(GetDbDir() + kPivotsTable), junk);
}

// A table file from elsewhere may carry SQL of its own; the store makes only its
// tables and indexes, and runs nothing a file brings with it.
TEST_F(RecordStoreTest, FileWithSqlOfItsOwnIsRefusedAndStaysAsItWas)
{
  // The trigger shows what is at stake: if it ran, adding Wheat would delete every other chart,
  // Corn included. An index on a plain column brings no statements to run and is accepted.
  const struct {
    const char* sql;
    bool refused;
  } cases[] = {
      {"CREATE TRIGGER wipe AFTER INSERT ON Charts BEGIN DELETE FROM Charts WHERE ChartNo <> new.ChartNo; END",
       true},
      {"CREATE VIEW Names AS SELECT Name FROM Charts", true},
      {"CREATE INDEX ByName ON Charts (Name)", false},
  };
  for (const auto& c : cases) {
    // Each case starts from a new table, so an object planted by the case before cannot affect it.
    QFile::remove(ChartsTablePath());
    const int32_t corn = AddChart("Corn");
    sqlite3* db = nullptr;
    // The statement goes in through a plain SQLite handle, past the store, as another program
    // would do it.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(ChartsTablePath()).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << c.sql;
    sqlite3_close(db);
    // Taken after the planting, so the later comparison shows whether the refusal itself changed
    // the file.
    const QByteArray before = ReadAll(ChartsTablePath());

    TLogCapture log;
    if (c.refused) {
      EXPECT_THROW(AddChart("Wheat"), EDataSetError) << c.sql;
      EXPECT_THROW(TChartRec::CreateByKey(corn), EDataSetError) << c.sql;
      EXPECT_TRUE(log.Contains("Refused table file \"" + ChartsTablePath() + "\"")) << c.sql;
      EXPECT_EQ(ReadAll(ChartsTablePath()), before) << c.sql;
    } else {
      const int32_t wheat = AddChart("Wheat");
      EXPECT_EQ(TChartRec::CreateByKey(corn)->Name(), "Corn") << c.sql;
      EXPECT_EQ(TChartRec::CreateByKey(wheat)->Name(), "Wheat") << c.sql;
      EXPECT_FALSE(log.ContainsLevel(llError)) << c.sql;
    }
  }
  TDbSession s(GetDbDir());
  ASSERT_TRUE(OpenStoreTable(s, kChartsTable));
  // Passing -1 to this option only queries it, and the current state is written to the last
  // argument. Starting from -1 makes a call that reports nothing fail the check; 0 means the
  // setting is off.
  int trusted = -1;
  sqlite3_db_config(s.Handle(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted);
  EXPECT_EQ(trusted, 0);
}

// Many records in one read: in the order asked, repeated keys each get their
// own copy, unknown keys none, and a root without the table gets nulls and no file.
TEST_F(RecordStoreTest, ManyRecordsReadInOnePass)
{
  // No chart has been added yet, so there is no table. Comparing with a vector of two empty
  // pointers checks both the size and that each entry is null.
  EXPECT_EQ(TChartRec::CreateManyByKey({1, 2}), std::vector<std::unique_ptr<TChartRec>>(2));
  EXPECT_FALSE(QFile::exists(ChartsTablePath()));

  const int32_t a = AddChart("alpha"), b = AddChart("beta"), c = AddChart("gamma");
  TChartRec::CreateByKey(b)->Delete();
  // The list covers the cases at once: order unlike the insertion order, a deleted key (b), a
  // number never given out (99) and a repeat (a).
  const std::vector<int32_t> keys = {c, a, b, 99, a};
  const auto records = TChartRec::CreateManyByKey(keys);
  ASSERT_EQ(records.size(), keys.size());
  // Runs parallel to keys; nullptr marks the places where no record may come back.
  const char* names[] = {"gamma", "alpha", nullptr, nullptr, "alpha"};
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(i);
    if (!names[i]) {
      EXPECT_EQ(records[i], nullptr);
      continue;
    }
    ASSERT_NE(records[i], nullptr);
    // Reading the same key singly gives the reference, so the two ways of loading cannot drift
    // apart in the fields compared.
    const auto one = TChartRec::CreateByKey(keys[i]);
    EXPECT_EQ(records[i]->Key(), keys[i]);
    EXPECT_EQ(records[i]->Name(), QString::fromLatin1(names[i]));
    EXPECT_EQ(records[i]->File, one->File);
    EXPECT_EQ(records[i]->Vendor, one->Vendor);
    EXPECT_EQ(records[i]->Type, one->Type);
  }
  // The repeated key must yield two objects: each unique_ptr deletes what it owns, so a shared one
  // would be freed twice.
  EXPECT_NE(records[1].get(), records[4].get());
}
