/*
 * Copies table files with CopyTableFile and checks what arrives. One test keeps a writer thread
 * busy on the source, with a rollback journal and with a write-ahead log, and relies on rows being
 * added in pairs: an odd count would mean that a copy caught half a transaction. Another offers
 * sources that must be refused and checks that both files keep their bytes. The last reads text
 * widths out of declared column types.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/store/recordstore.h"
#include "update/tablefile.h"
#include "update/updatefixture.h"

namespace {

// Rows are written two per transaction, so a consistent copy holds an even count.
void WritePairs(const QString& path, std::atomic<bool>& stop, std::atomic<int>& commits, bool wal)
{
  sqlite3* db = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &db);
  // Waits up to five seconds for a lock held by a copy instead of failing at once.
  sqlite3_busy_timeout(db, 5000);
  if (wal)
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
  int n = 100;
  while (!stop) {
    // BEGIN IMMEDIATE takes the write lock at the start, so any waiting happens before the pair
    // and not between its two rows.
    const QByteArray sql = QString("BEGIN IMMEDIATE; INSERT INTO Pivots (SwingsNo, Price) VALUES (%1, 1.5);"
                                   "INSERT INTO Pivots (SwingsNo, Price) VALUES (%1, 2.5); COMMIT;")
                               .arg(n++)
                               .toUtf8();
    // A failed turn is rolled back, since an open transaction would make the next BEGIN fail, and
    // it is not counted.
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
      ++commits;
    else
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Leaves gaps between transactions in which a copy can get at the file.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sqlite3_close(db);
}

// Counts through the record store, which also shows that the store accepts the copy. The path
// supplies the folder; the table definition decides which table is opened.
int CountRows(const QString& path)
{
  TDataSet ds(QFileInfo(path).absolutePath(), StoreTableDef(kPivotsTable));
  ds.Open();
  return ds.RecordCount();
}

}  // namespace

// The parameter is the writer's journal mode: true for the write-ahead log.
class TableCopyWhileWritten : public ::testing::TestWithParam<bool> {};

TEST_P(TableCopyWhileWritten, CopyIsWholeAndOpens)
{
  QTemporaryDir dir;
  const QString src = dir.filePath("old/Pivots.cds");
  {
    // Made by the record store itself.
    QDir().mkpath(dir.filePath("old"));
    TDataSet ds(dir.filePath("old"), StoreTableDef(kPivotsTable));
  }
  std::atomic<bool> stop{false};
  std::atomic<int> commits{0};
  std::thread writer(WritePairs, src, std::ref(stop), std::ref(commits), GetParam());
  // Waits for five commits, so the copies start with rows present and the writer at work.
  while (commits < 5)
    std::this_thread::yield();

  QDir().mkpath(dir.filePath("new"));
  std::vector<int> counts;
  // Repeated copies raise the chance of meeting a transaction halfway, and from the second on they
  // replace an existing table.
  for (int i = 0; i < 8; ++i) {
    QString error;
    const QString dst = dir.filePath("new/Pivots.cds");
    ASSERT_TRUE(CopyTableFile(src, dst, error)) << error.toStdString();
    const int rows = CountRows(dst);
    EXPECT_EQ(rows % 2, 0) << "copy " << i << " holds half a change";
    counts.push_back(rows);
    EXPECT_TRUE(IntegrityOk(dst)) << "copy " << i;
  }
  stop = true;
  // The thread uses the two atomics by reference, so it has to end before they do.
  writer.join();
  EXPECT_GT(counts.back(), 0);
  // In write-ahead mode recent rows can sit in a separate file; the copy has to hold them in
  // Pivots.cds itself.
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("new/Pivots.cds-wal")));
  EXPECT_EQ(QDir(dir.filePath("new")).entryList(QDir::Files | QDir::Hidden), QStringList({"Pivots.cds"}));
}

INSTANTIATE_TEST_SUITE_P(JournalModes, TableCopyWhileWritten, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WriteAheadLog" : "RollbackJournal"; });

TEST(CopyTableFile, AnythingButATableOfOursLeavesTheDestinationAlone)
{
  QTemporaryDir dir;
  QDir().mkpath(dir.filePath("old"));
  QDir().mkpath(dir.filePath("new"));
  const struct {
    const char* name;
    const char* sql;    // made with SQL when set
    const char* bytes;  // else these bytes
  } cases[] = {
      {"Pivots.cds", nullptr, "\x01\x02 client data set of an older platform"},
      {"Swings.cds", "CREATE TABLE Other (x INTEGER);", nullptr},
      // A known table without the columns this version reads.
      {"Charts.cds", "CREATE TABLE Charts (ChartNo INTEGER, Name VARCHAR(30));", nullptr},
      {"Empty.cds", nullptr, ""},
  };
  for (const auto& c : cases) {
    const QString src = dir.filePath(QString("old/") + c.name);
    const QString dst = dir.filePath(QString("new/") + c.name);
    if (c.sql)
      ExecOnFile(src, c.sql);
    else
      WriteBytes(src, c.bytes);
    // The destination has content of its own, so a refused copy that had already emptied or
    // replaced it would show.
    ExecOnFile(dst, "CREATE TABLE Kept (x INTEGER); INSERT INTO Kept VALUES (7);");
    const QByteArray srcBefore = ReadBytes(src);
    const QByteArray dstBefore = ReadBytes(dst);

    QString error;
    EXPECT_FALSE(CopyTableFile(src, dst, error)) << c.name;
    EXPECT_FALSE(error.isEmpty()) << c.name;
    EXPECT_EQ(ReadBytes(dst), dstBefore) << c.name;
    EXPECT_EQ(ReadBytes(src), srcBefore) << c.name;
  }
  // There are four destinations, one for each case, so a refused copy has left no temporary file
  // behind.
  EXPECT_EQ(QDir(dir.filePath("new")).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(StoredColumn, WidthOfTextColumnsOnly)
{
  // The width is the number in brackets of a character type, in either case and with spaces
  // allowed: "varchar( 254 )" gives 254. DECIMAL(10) has a number too but is not text, so it gives
  // 0, as TEXT does without one.
  const struct {
    const char* type;
    int width;
  } cases[] = {{"VARCHAR(60)", 60}, {"varchar( 254 )", 254}, {"CHAR(1)", 1}, {"TEXT", 0},
               {"INTEGER", 0},      {"DECIMAL(10)", 0},     {"NVARCHAR(33)", 33}};
  for (const auto& c : cases) {
    TStoredColumn col;
    col.declaredType = c.type;
    EXPECT_EQ(col.Width(), c.width) << c.type;
  }
}
