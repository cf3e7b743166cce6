#pragma once
// Numbered undo snapshot files of one window. Snapshots live in a folder of the
// user's own (owner-only rights); each manager's base name carries the creation
// time and a random part, so no two managers, and no other user, can know or
// share a name: "Qv" + time digits + random hex + "Undo", then n + ".~#~".

#include <QString>
#include <cstdint>

class TUndoManager {
public:
  TUndoManager();
  // Count 0; the snapshot files stay until the next start.
  void Clear() { count_ = 0; }
  // The name of snapshot count; count grows by 1. Empty when the snapshot
  // folder cannot be had.
  QString PushFileName();
  // With count above 0: count drops by 1 and the name of that snapshot is
  // returned; else empty.
  QString PopFileName();
  bool CanUndo() const { return count_ > 0; }
  int32_t Count() const { return count_; }
  QString BaseName() const { return baseName_; }

private:
  QString baseName_;  // file name part, without the folder
  int32_t count_ = 0;
};

// The folder of the snapshot files, ending in '/': the user's runtime folder
// when the system gives one, else the user's cache folder; created owner-only.
// Empty when no such private folder can be made (a folder owned by another
// user, or open to others, is refused).
QString UndoDir();
// Tests point the snapshots to a folder of their own; empty restores the default.
void SetUndoDir(const QString& folder);
// Deletes the snapshot files of earlier runs: regular files of the snapshot
// folder named "Qv*Undo*.~#~" owned by this user; others are left alone.
void DeleteUndoFiles();
