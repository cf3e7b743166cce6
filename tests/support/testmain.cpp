#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#ifdef TESS_TEST_LAYERS
#include "window/chartboxlayers.h"
#endif

// Widgets are created headless; every test program runs under one QApplication.
int main(int argc, char** argv)
{
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Settings of the user scope go to a folder of this run, never the user's own.
  QTemporaryDir userSettings;
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userSettings.path());
#ifdef TESS_TEST_LAYERS
  InstallChartBoxLayers();
#endif
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
