/*
 * Gives record classes their shared storage steps: find a row by key, copy it in or out, add,
 * rewrite or delete it. A derived class supplies TableFile and KeyFieldName and extends the field
 * copying, which these methods call virtually. With either name empty, Insert, Update and Delete
 * do nothing.
 */
#include "core/store/tabrec.h"

#include "core/files/directories.h"
#include "core/store/recordstore.h"
#include "platform/dataset.h"

void TQvTabRec::SetName(const QString& name)
{
  name_ = name.left(kNameWidth);
}

void TQvTabRec::ReadFields(const TDataSet& dataset)
{
  // Not every table has a Name column, so it is looked up in the layout first.
  if (dataset.Def().FieldIndex("Name") >= 0)
    name_ = dataset.AsString("Name");
  const QString key = KeyFieldName();
  if (!key.isEmpty())
    key_ = dataset.AsInteger(key);
}

void TQvTabRec::WriteFields(TDataSet& dataset) const
{
  if (dataset.Def().FieldIndex("Name") >= 0)
    dataset.SetFieldValue("Name", name_);
}

void TQvTabRec::Insert()
{
  const QString table = TableFile();
  const QString key = KeyFieldName();
  if (table.isEmpty() || key.isEmpty())
    return;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, table);
  TDbTransaction t(s);
  const int32_t newKey = s.NextKey(table, key);
  TDataSet ds(s, table);
  // The filter on a key just given out keeps Open from loading the existing rows, which an append
  // does not need.
  ds.SetFilter(key, newKey);  // reads no rows
  ds.Open();
  ds.Append();
  // WriteFields leaves the key out, so it is set separately before the row is posted.
  ds.SetFieldValue(key, newKey);
  WriteFields(ds);
  ds.Post();
  t.Commit();
  // Set only after the commit, so a failed insert leaves the record with its former key.
  key_ = newKey;
}

void TQvTabRec::Delete()
{
  if (!TableFile().isEmpty() && !KeyFieldName().isEmpty())
    DeleteByKey(key_, TableFile());
}

void TQvTabRec::Update()
{
  const QString table = TableFile();
  const QString key = KeyFieldName();
  if (table.isEmpty() || key.isEmpty())
    return;
  TDbSession s(GetDbDir());
  OpenStoreTable(s, table);
  TDbTransaction t(s);
  TDataSet ds(s, table);
  ds.SetFilter(key, key_);
  ds.Open();
  // Returning here leaves the transaction without a commit, but nothing has been changed yet.
  if (!ds.Locate(key, key_))
    return;
  ds.Edit();
  WriteFields(ds);
  ds.Post();
  t.Commit();
}

void TQvTabRec::LoadByKey(int32_t key, const QString& table)
{
  const QString file = StoreTableFile(table);
  TDbSession s(GetDbDir());
  OpenStoreTable(s, file);
  TDataSet ds(s, file);
  ds.SetFilter(KeyFieldName(), key);
  ds.Open();
  if (!ds.Locate(KeyFieldName(), key))
    throw EDataSetError("Unable to find record in " + file);
  ReadFields(ds);
}

void TQvTabRec::DeleteByKey(int32_t key, const QString& table) const
{
  const QString file = StoreTableFile(table);
  TDbSession s(GetDbDir());
  OpenStoreTable(s, file);
  s.DeleteWhere(file, KeyFieldName(), key);
}

void TQvTabRec::DeleteFromDataSet(int32_t key, TDataSet& dataset) const
{
  DeleteRowsWhere(dataset, KeyFieldName(), key);
}

QChar CharField(const TDataSet& dataset, const QString& field)
{
  const QString s = dataset.AsString(field);
  return s.isEmpty() ? QChar() : s.at(0);
}

// The reverse of CharField: a null character becomes an empty text, not a text holding one null
// character.
QString CharText(QChar c)
{
  return c.isNull() ? QString() : QString(c);
}
