#pragma once
// Changes of the db tables that a new version needs: a text field widened or a
// field added. Each change backs the table up first and then runs in one
// transaction, so the table is either changed whole or left as it was.

#include <QString>
#include <QVariant>
#include <functional>

#include "platform/dataset.h"

// Shows one of the change's messages to the user.
using TShowMessage = std::function<void(const QString&)>;

enum class TTableChange {
  Unchanged,  // nothing to do, or no such table
  Changed,
  Failed,     // the table is as it was; see the result's problem
};

struct TTableChangeResult {
  TTableChange change = TTableChange::Unchanged;
  QString problem;  // why it failed or why the table was not looked at
};

// The folder of the backups, under the db folder.
QString RestructureBackupDir();  // GetDbDir() + "ResturctureBackup"

// Saves a snapshot of the session's main table into RestructureBackupDir()
// under the file name, unless a backup of it is there already (the first one
// is kept). On failure shows "Unable to backup ..." and answers false.
bool BackupTable(TDbSession& session, const QString& fileName, const TShowMessage& show);

// The table GetDbDir() + fileName (found without regard to case): when it has a
// text field of that name (without regard to case) narrower than size, the table
// is backed up and the field takes the width, every row keeping its values.
TTableChangeResult WidenField(const QString& fileName, const QString& fieldName, int size,
                              const TShowMessage& show);

// The same table: when it has no field of that name (without regard to case),
// it is backed up and gets the field under its upper-case name, holding value in
// every row.
TTableChangeResult AddField(const QString& fileName, const QString& fieldName, TFieldType fieldType,
                            const QVariant& value, const TShowMessage& show);
