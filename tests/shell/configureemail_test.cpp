// Tools > "Configure Email..." on the running main window: the password goes
// to the secret store, QV.INI holds only the marker.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/settings/qvinifile.h"
#include "feeds/mail/emailconfigurationform.h"
#include "shell/main/qv4program.h"
#include "tests/feeds/fakesecretstore.h"
#include "tests/shell/shellfixture.h"

namespace {

class ConfigureEmailTest : public ::testing::Test, public TShellFixture {};

TEST_F(ConfigureEmailTest, ToolsItemSavesThePasswordInTheStore)
{
  // Declared before the windows, so it is there when the program starts and is destroyed after
  // them.
  TFakeSecretStore store;
  auto windows = StartQv4({QStringLiteral("Qv4")});
  ASSERT_TRUE(windows && windows->Main);
  QAction* item = nullptr;
  // The item is looked up by its captions through the real menu bar, so the test also fails if it
  // is missing from Tools or renamed.
  for (QAction* top : windows->Main->menuBar()->actions())
    if (top->text() == QLatin1String("&Tools") && top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == QLatin1String("Configure Email..."))
          item = a;
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isVisible());

  bool opened = false;
  // The modal dialog holds up trigger() until it closes, so the steps that fill it in must be
  // queued beforehand; they run in the dialog's own event loop. The flag shows afterwards that the
  // form really was the active one.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TEMailConfigurationForm*>(QApplication::activeModalWidget());
    if (!form)
      return;
    opened = true;
    form->findChild<QLineEdit*>("ServerName")->setText("mail.example.test");
    form->findChild<QLineEdit*>("SenderAddress")->setText("me@example.test");
    form->findChild<QLineEdit*>("UserName")->setText("trader");
    form->findChild<QLineEdit*>("Password")->setText("s3cret");
    form->findChild<QCheckBox*>()->setChecked(true);
    form->accept();
  });
  item->trigger();
  EXPECT_TRUE(opened);
  // The ini key must hold the marker word, while the store gets the typed password under section
  // and key joined by a slash.
  EXPECT_EQ(ReadIniString(QvIniName(), "FTP", "SMTPPassword", ""), QStringLiteral("keyring"));
  EXPECT_EQ(store.secrets.value("FTP/SMTPPassword"), QStringLiteral("s3cret"));
  // Reading the raw file catches the password anywhere in it, not just under the key checked
  // above.
  QFile ini(root.FilePath("QV.INI"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("s3cret"));
  EndQv4(std::move(windows));
}

}  // namespace
