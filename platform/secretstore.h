#pragma once
// Passwords of outside servers in the user's secret store (the desktop keyring),
// so that no settings file holds one. Tests install a store of their own.

#include <QString>
#include <memory>

class TSecretStore {
public:
  enum TResult { srOk, srNotFound, srFailed };
  virtual ~TSecretStore() = default;
  // srOk fills secret; srFailed fills error.
  virtual TResult ReadSecret(const QString& key, QString& secret, QString& error) = 0;
  virtual bool WriteSecret(const QString& key, const QString& secret, QString& error) = 0;
  // A key that is not there counts as deleted.
  virtual bool DeleteSecret(const QString& key, QString& error) = 0;
};

// The desktop keyring through QtKeychain: service "Tessaline", no insecure
// fallback. Each call waits for its job (a QCoreApplication must exist).
std::unique_ptr<TSecretStore> MakeKeyringStore();

// The store in use: the keyring unless a test installed another. Returns the
// previous one (nullptr puts the keyring back).
TSecretStore* SecretStore();
TSecretStore* SetSecretStore(TSecretStore* store);
