// The keyring store through QtKeychain against a real secret service: the test
// runs itself again under a private D-Bus session with an unlocked
// gnome-keyring whose HOME is the test's root.

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "platform/secretstore.h"
#include "tests/support/testsupport.h"

namespace {

// Set only in the child's environment; it tells the two runs of the same test apart.
const char* kChild = "TESS_KEYRING_CHILD";

TEST(KeyringStore, RoundTripUnderASessionKeyring)
{
  // The child does the real work and returns here, before the part that would start yet another
  // child.
  if (qEnvironmentVariableIsSet(kChild)) {
    std::unique_ptr<TSecretStore> store = MakeKeyringStore();
    QString secret, error;
    EXPECT_EQ(store->ReadSecret("FTP/Password", secret, error), TSecretStore::srNotFound) << error.toStdString();
    ASSERT_TRUE(store->WriteSecret("FTP/Password", "s3cret \xc3\xa9", error)) << error.toStdString();
    ASSERT_EQ(store->ReadSecret("FTP/Password", secret, error), TSecretStore::srOk) << error.toStdString();
    // The last two bytes are one character in UTF-8, so a store that mixes up encodings fails.
    EXPECT_EQ(secret, QString::fromUtf8("s3cret \xc3\xa9"));
    EXPECT_TRUE(store->DeleteSecret("FTP/Password", error));
    EXPECT_TRUE(store->DeleteSecret("FTP/Password", error)) << "a missing key counts as deleted";
    EXPECT_EQ(store->ReadSecret("FTP/Password", secret, error), TSecretStore::srNotFound);
    return;
  }
  for (const char* tool : {"dbus-run-session", "gnome-keyring-daemon"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " is not installed";
  TTempRoot root;
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", root.Path());
  env.insert(kChild, "1");
  // Without these two the child cannot find the user's own session bus; dbus-run-session provides
  // a new address.
  env.remove("DBUS_SESSION_BUS_ADDRESS");
  env.remove("XDG_RUNTIME_DIR");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  // The program path after the script becomes $0, and exec puts the test in the shell's place, so
  // its exit code comes through. The filter repeats this test's name and must change with it.
  child.start("dbus-run-session",
              {"--", "sh", "-c",
               "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
               "exec \"$0\" --gtest_filter=KeyringStore.RoundTripUnderASessionKeyring",
               QCoreApplication::applicationFilePath()});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QString out = QString::fromUtf8(child.readAll());
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  // A filter that matches nothing also exits with 0, so the passed line is needed as well.
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace
