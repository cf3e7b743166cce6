#pragma once
// A secret store in memory, installed while it lives; with failWrites every
// write fails as a desktop without a keyring does.

#include <QHash>

#include "feeds/mail/storedpasswords.h"
#include "platform/secretstore.h"

class TFakeSecretStore : public TSecretStore {
public:
  explicit TFakeSecretStore(bool failWrites = false) : failWrites_(failWrites)
  {
    ResetPasswordStoreState();
    previous_ = SetSecretStore(this);
  }
  ~TFakeSecretStore() override
  {
    SetSecretStore(previous_);
    ResetPasswordStoreState();
  }
  TResult ReadSecret(const QString& key, QString& secret, QString&) override
  {
    if (!secrets.contains(key))
      return srNotFound;
    secret = secrets.value(key);
    return srOk;
  }
  bool WriteSecret(const QString& key, const QString& secret, QString& error) override
  {
    if (failWrites_) {
      error = QStringLiteral("no keyring");
      return false;
    }
    secrets.insert(key, secret);
    return true;
  }
  bool DeleteSecret(const QString& key, QString&) override
  {
    secrets.remove(key);
    return true;
  }
  QHash<QString, QString> secrets;

private:
  bool failWrites_;
  TSecretStore* previous_;
};
