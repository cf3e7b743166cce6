/*
 * Checks that a plain name is joined to its folder and that a name leading elsewhere is refused.
 * SafeFileNameInFolder reports a refusal by an empty path together with a filled message.
 */
#include <gtest/gtest.h>

#include "core/files/safefilename.h"

TEST(SafeFileName, NamesLeavingTheFolderAreRefused)
{
  const char* const refused[] = {"../x", "a/b", "a\\b", "", "   ", "..", ".", "/etc/passwd",
                                 "..\\..\\x"};
  for (const char* name : refused) {
    QString message;
    EXPECT_TRUE(SafeFileNameInFolder("/data/templates", name, message).isEmpty()) << name;
    EXPECT_FALSE(message.isEmpty()) << name;
  }
  QString message;
  // Put together from pieces because a zero character inside a C string would end it.
  const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
  EXPECT_TRUE(SafeFileNameInFolder("/data", nul, message).isEmpty());
}

TEST(SafeFileName, PlainNamesLandInTheFolder)
{
  struct Case { const char* folder; const char* name; const char* path; };
  // Dots are refused only when they are the whole name, so "a..b" and ".hidden" pass.
  const Case cases[] = {
      {"/data/templates", "My Chart", "/data/templates/My Chart"},
      {"/data/templates/", "My Chart.xml", "/data/templates/My Chart.xml"},
      {"/data", "a..b", "/data/a..b"},
      {"/data", ".hidden", "/data/.hidden"},
  };
  for (const auto& c : cases) {
    // Starts filled to show that success clears it.
    QString message = "stale";
    EXPECT_EQ(SafeFileNameInFolder(c.folder, c.name, message), QString(c.path)) << c.name;
    EXPECT_TRUE(message.isEmpty());
  }
}
