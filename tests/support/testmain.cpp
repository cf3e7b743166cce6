#include <QApplication>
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
#ifdef TESS_TEST_LAYERS
  InstallChartBoxLayers();
#endif
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
