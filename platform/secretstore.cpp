/*
 * Turns QtKeychain's asynchronous jobs into blocking calls: an operation sets up a job on its own
 * stack, RunJob() spins an event loop until the job finishes, and the job's error becomes the
 * result. SecretStore() hands out the installed store or, without one, a keyring store built on
 * first use and kept until the program ends.
 */
#include "platform/secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Tessaline");

// Runs the job to its end; the job is deleted by the caller.
void RunJob(QKeychain::Job& job)
{
  // The jobs live on the callers' stacks, so one that deleted itself when finished would be
  // destroyed twice.
  job.setAutoDelete(false);
  job.setInsecureFallback(false);
  QEventLoop loop;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
  job.start();
  loop.exec();
}

class TKeyringStore : public TSecretStore {
public:
  TResult ReadSecret(const QString& key, QString& secret, QString& error) override
  {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    RunJob(job);
    if (job.error() == QKeychain::NoError) {
      secret = job.textData();
      return srOk;
    }
    // A missing entry leaves both secret and error as the caller passed them.
    if (job.error() == QKeychain::EntryNotFound)
      return srNotFound;
    error = job.errorString();
    return srFailed;
  }

  bool WriteSecret(const QString& key, const QString& secret, QString& error) override
  {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(secret);
    RunJob(job);
    if (job.error() == QKeychain::NoError)
      return true;
    error = job.errorString();
    return false;
  }

  bool DeleteSecret(const QString& key, QString& error) override
  {
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    RunJob(job);
    if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound)
      return true;
    error = job.errorString();
    return false;
  }
};

// Not owned: whoever installs a store keeps it alive while it is in use.
TSecretStore* installed = nullptr;

}  // namespace

std::unique_ptr<TSecretStore> MakeKeyringStore()
{
  return std::make_unique<TKeyringStore>();
}

TSecretStore* SecretStore()
{
  if (installed)
    return installed;
  static const std::unique_ptr<TSecretStore> keyring = MakeKeyringStore();
  return keyring.get();
}

TSecretStore* SetSecretStore(TSecretStore* store)
{
  TSecretStore* previous = installed;
  installed = store;
  return previous;
}
