#pragma once
// Base of the record objects of the db tables: one row, read and written by
// column name. Every operation opens the table files it needs, works in one
// transaction and closes them before it returns.

#include <QString>
#include <cstdint>

class TDataSet;

class TQvTabRec {
public:
  static constexpr int kNameWidth = 60;

  TQvTabRec() = default;
  virtual ~TQvTabRec() = default;

  QString Name() const { return name_; }
  void SetName(const QString& name);  // the first 60 characters
  int32_t Key() const { return key_; }  // 0: not stored yet
  void SetKey(int32_t key) { key_ = key; }

  // Current row into the record (Name and key where the table has them).
  virtual void ReadFields(const TDataSet& dataset);
  // Record into the current row, every column but the key.
  virtual void WriteFields(TDataSet& dataset) const;
  virtual QString KeyFieldName() const { return QString(); }
  // Stores the record as a new row under a key never used before.
  virtual void Insert();
  // Deletes the row and everything that depends on it.
  virtual void Delete();
  // Rewrites the stored row; nothing when it is gone.
  virtual void Update();

  // Reads the row with the key; raises "Unable to find record in " + table.
  void LoadByKey(int32_t key, const QString& table);
  // Deletes the row with the key when present.
  void DeleteByKey(int32_t key, const QString& table) const;
  // The same on an open dataset of the record's table.
  void DeleteFromDataSet(int32_t key, TDataSet& dataset) const;

protected:
  // File name of the record's table; empty in the base.
  virtual QString TableFile() const { return QString(); }

  QString name_;
  int32_t key_ = 0;
};

// One-character columns.
QChar CharField(const TDataSet& dataset, const QString& field);
QString CharText(QChar c);
