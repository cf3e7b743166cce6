// The user-file update tool: run once after installing a new version.

#include <QApplication>

#include "update/copyfilesform.h"

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Fennick"));
  QApplication::setApplicationDisplayName(QStringLiteral("Complete Qv Installation"));
  TForm1 form;
  form.exec();
  return 0;
}
