// Damaged record-table files: the input is laid down as the file of each of a few
// store tables in turn, opened through the store's session, read row by row, and
// changed (a row appended, one edited, one deleted). Errors are EDataSetError
// only. A file that is refused, or one whose read fails, keeps its bytes. When
// the file is a sound database (its own quick check passes), a change that
// fails leaves the file as it was and an appended row is there on the next open.

#include <QFile>
#include <QVariant>
#include <cstdint>
#include <sqlite3.h>

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "fuzzsupport.h"
#include "platform/dataset.h"

namespace {

QString gDb;

const QString kTables[] = {kChartsTable, kSwingsTable, kPivotsTable};

void RemoveJournal(const QString& path)
{
  QFile::remove(path + "-journal");
  QFile::remove(path + "-wal");
  QFile::remove(path + "-shm");
}

// The database's own check of its pages, through a read-only connection.
bool SoundFile(const QString& path)
{
  sqlite3* db = nullptr;
  bool sound = false;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      sound = text && QByteArray(reinterpret_cast<const char*>(text)) == "ok" &&
              sqlite3_step(stmt) == SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close_v2(db);
  return sound;
}

// Runs one step; false when it raised. With mustKeep (or a sound file), the
// file must be as it was before the step when the step raised.
template <typename Step>
bool Guarded(const QString& path, bool mustKeep, const char* what, Step step)
{
  const QByteArray before = mustKeep ? fuzz::ReadFile(path) : QByteArray();
  try {
    step();
    return true;
  } catch (const EDataSetError& e) {
    if (mustKeep)
      fuzz::Check(fuzz::ReadFile(path) == before, what, e.Message());
    return false;
  }
}

void ReadRows(TDataSet& ds)
{
  const TTableDef& def = ds.Def();
  int budget = 500;
  for (ds.First(); !ds.Eof() && budget > 0; ds.Next(), --budget)
    for (const TFieldDef& f : def.fields) {
      ds.FieldValue(f.name);
      ds.AsString(f.name);
      ds.AsInteger(f.name);
      ds.AsDouble(f.name);
    }
}

void RunTable(const QString& table, const QByteArray& input)
{
  const QString path = gDb + table;
  RemoveJournal(path);
  fuzz::WriteFile(path, input);
  const bool sound = SoundFile(path);
  const TTableDef def = StoreTableDef(table);
  const QString key = def.fields.front().name;
  int32_t appendedKey = 0;

  {
    TDbSession session(gDb, 0);
    bool opened = false;
    if (!Guarded(path, true, "a refused file is left as it was",
                 [&] { opened = OpenStoreTable(session, table); }))
      return;
    fuzz::Check(opened, "an existing table file opens");
    TDataSet ds(session, table);
    if (!Guarded(path, true, "a failed read leaves the file", [&] {
          ds.Open();
          ReadRows(ds);
        }))
      return;
    const int rows = ds.RecordCount();
    Guarded(path, sound, "a failed key leaves the file", [&] {
      appendedKey = session.NextKey(table, key);
      if (sound)
        fuzz::Check(appendedKey > session.MaxValue(table, key), "a new key is above every key");
    });
    if (appendedKey > 0 && !Guarded(path, sound, "a failed append leaves the file", [&] {
          ds.Append();
          ds.SetFieldValue(key, appendedKey);
          ds.Post();
        }))
      appendedKey = 0;
    if (rows > 0) {
      Guarded(path, sound, "a failed edit leaves the file", [&] {
        ds.First();
        ds.Edit();
        ds.SetFieldValue(def.fields.back().name, QVariant(1));
        ds.Post();
      });
      Guarded(path, sound, "a failed delete leaves the file", [&] {
        ds.First();
        if (ds.AsInteger(key) != appendedKey)
          ds.Delete();
      });
    }
  }

  if (appendedKey <= 0)
    return;
  TDbSession again(gDb, 0);
  Guarded(path, true, "a failed re-read leaves the file", [&] {
    OpenStoreTable(again, table);
    TDataSet ds(again, table);
    ds.Open();
    const bool found = ds.Locate(key, appendedKey);
    if (sound)
      fuzz::Check(found, "the appended row is stored");
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Setup();
  gDb = GetDbDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  for (const QString& table : kTables)
    RunTable(table, input);
  return 0;
}
