/*
 * Checks which program the QuoteCom components step agrees to start. A shell script that writes a
 * marker file plays the installer, so the marker tells whether anything ran.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "support/testsupport.h"
#include "update/copyfilesform.h"
#include "update/installer.h"
#include "update/updatefixture.h"

namespace {

// A program that leaves a mark when it runs.
void PlantProgram(const QString& path, const QString& marker)
{
  WriteBytes(path, ("#!/bin/sh\necho run > '" + marker + "'\n").toUtf8());
  // A newly written file is not executable; without this a refusal could not be told from a failed
  // start.
  QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

class InstallerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    oldCurrent_ = QDir::currentPath();
    QDir().mkpath(t_.Base() + "work");
    // From base/work the relative path used below leads to the planted script.
    ASSERT_TRUE(QDir::setCurrent(t_.Base() + "work"));
    marker_ = t_.Base() + "installer-ran";
    PlantProgram(t_.Base() + "Install QuoteCom Components/SetupContinuumX.EXE", marker_);
  }
  // The current folder belongs to the whole process, so later tests need it back.
  void TearDown() override { QDir::setCurrent(oldCurrent_); }

  TTwoInstalls t_;
  TLogCapture log_;
  QString oldCurrent_;
  QString marker_;
};

}  // namespace

TEST_F(InstallerTest, ProgramBesideTheCurrentFolderIsNeverStarted)
{
  {
    // Constructing the form is enough to reach the installer step.
    TForm1 form;
    EXPECT_EQ(form.PreviousDir(), t_.Previous());
  }
  EXPECT_TRUE(log_.Contains("QuoteCom components installation skipped"));
  EXPECT_FALSE(log_.ContainsLevel(llError));

  const QString relative = "../Install QuoteCom Components/SetupContinuumX.EXE";
  EXPECT_FALSE(RunAndWait(relative, {}));
  EXPECT_FALSE(InstallQuoteComComponents(t_.Root(), relative));
  // A full path outside the installation is refused as well.
  EXPECT_FALSE(InstallQuoteComComponents(t_.Root(), t_.Base() + "Install QuoteCom Components/SetupContinuumX.EXE"));
  // This path begins with the root's text but climbs out through "..", so comparing the raw
  // strings would accept it.
  EXPECT_FALSE(InstallQuoteComComponents(t_.Root(), t_.Root() + "../Install QuoteCom Components/SetupContinuumX.EXE"));
  EXPECT_FALSE(QFileInfo::exists(marker_));
}

TEST_F(InstallerTest, ConfiguredInstallerRunsByItsFullPathUnderTheRoot)
{
  const QString installer = t_.Root() + "bin/SetupContinuumX.EXE";
  PlantProgram(installer, marker_);
  // The same script runs from under the root, so the refusals above come from its location.
  EXPECT_TRUE(InstallQuoteComComponents(t_.Root(), installer));
  EXPECT_TRUE(QFileInfo::exists(marker_));
  EXPECT_FALSE(RunAndWait(t_.Root() + "bin/NoSuchProgram", {}));
}
