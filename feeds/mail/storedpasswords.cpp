/*
 * Keeps a password in the secret store, with a marker in the ini file, or in memory until the
 * program ends. Loading also accepts a password written directly in the ini file, but saving puts
 * only the marker or an empty value there. The first failed write sets storeFailed, after which
 * saving goes to memory until ResetPasswordStoreState is called.
 */
#include "feeds/mail/storedpasswords.h"

#include <QHash>

#include "core/log/log.h"
#include "core/settings/qvinifile.h"
#include "platform/secretstore.h"

namespace {

const QString kSection = QStringLiteral("FTP");
const QString kMarker = QStringLiteral("keyring");

bool storeFailed = false;
QHash<QString, QString> remembered;

QString StoreKey(const QString& iniKey)
{
  return QStringLiteral("FTP/") + iniKey;
}

}  // namespace

TStoredPassword LoadStoredPassword(const QString& iniKey)
{
  TStoredPassword result;
  const QString value = ReadIniString(QvIniName(), kSection, iniKey, QString());
  if (value == kMarker) {
    QString secret, error;
    switch (SecretStore()->ReadSecret(StoreKey(iniKey), secret, error)) {
    case TSecretStore::srOk:
      result.Password = secret;
      result.Saved = true;
      return result;
    case TSecretStore::srFailed:
      LogError(QStringLiteral("The password store cannot be read: ") + error);
      break;
    // A missing secret and a failed read both go on to the password in memory, which is empty when
    // there is none.
    case TSecretStore::srNotFound:
      break;
    }
  } else if (!value.isEmpty()) {
    // The next successful save moves such a password into the store and puts the marker in its
    // place.
    result.Password = value;
    result.Saved = true;
    return result;
  }
  result.Password = remembered.value(iniKey);
  return result;
}

bool SaveStoredPassword(const QString& iniKey, const QString& password, bool save, QString& message)
{
  message.clear();
  TSecretStore* store = SecretStore();
  if (save && !storeFailed) {
    QString error;
    if (store->WriteSecret(StoreKey(iniKey), password, error)) {
      // Written only after the store has taken the secret, so a failed write leaves no marker
      // behind.
      WriteIniString(QvIniName(), kSection, iniKey, kMarker);
      remembered.remove(iniKey);
      return true;
    }
    storeFailed = true;
    message = QStringLiteral("The password could not be saved: ") + error;
    LogError(message);
  }
  if (!storeFailed) {
    QString error;
    // Failing to delete is only logged; the ini entry is cleared all the same, so the old secret
    // is no longer looked up.
    if (!store->DeleteSecret(StoreKey(iniKey), error))
      LogWarning(QStringLiteral("The saved password could not be removed: ") + error);
  }
  WriteIniString(QvIniName(), kSection, iniKey, QString());
  // With a working store, an unticked box means that the password is forgotten, not kept in
  // memory.
  if (storeFailed)
    remembered.insert(iniKey, password);
  else
    remembered.remove(iniKey);
  // A requested save gets here only when it did not reach the store; without a request there is
  // nothing to report.
  return !save;
}

bool PasswordStoreAvailable()
{
  return !storeFailed;
}

QString PasswordStoreMissingNote()
{
  return QStringLiteral("No password store is available: the password is kept only until the "
                        "program ends.");
}

void ResetPasswordStoreState()
{
  storeFailed = false;
  remembered.clear();
}
