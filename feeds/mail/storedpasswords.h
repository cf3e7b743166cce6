#pragma once
// The SMTP and FTP passwords of QV.INI [FTP]. The key ("SMTPPassword" or
// "Password") holds "keyring" while the password is in the secret store under
// "FTP/" + key, or nothing. Any other value is clear text of an older
// installation: it is taken as the password and moved into the store, or
// emptied, at the next save. Without a working store nothing is saved: a typed
// password is kept in memory until the program ends.

#include <QString>

struct TStoredPassword {
  QString Password;
  bool Saved = false;  // the user asked for it to be kept
};

TStoredPassword LoadStoredPassword(const QString& iniKey);

// Keeps the password in the store when save is set (the key becomes
// "keyring"), else forgets it (the key becomes empty). False when the store
// refused: the key is emptied, the password stays in memory, message says why.
bool SaveStoredPassword(const QString& iniKey, const QString& password, bool save, QString& message);

// False once a write to the store failed.
bool PasswordStoreAvailable();
// The note shown beside a disabled save box.
QString PasswordStoreMissingNote();

// Tests: the store counts as working again and the memory is emptied.
void ResetPasswordStoreState();
