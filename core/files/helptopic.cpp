/*
 * Opens a help page in the browser once the context has proved to be a plain name and its file
 * exists; otherwise a message box names the path that was tried.
 */
#include "core/files/helptopic.h"

#include <QFileInfo>
#include <QUrl>

#include "core/files/directories.h"
#include "core/log/messages.h"

QString HelpTopicPath(const QString& context)
{
  return GetRootDir() + QStringLiteral("Help/") + context + QStringLiteral(".html");
}

void ShowHelpTopic(const QString& context)
{
  const QString path = HelpTopicPath(context);
  // A context names a page of the help folder only.
  const bool plain = !context.trimmed().isEmpty() && !context.contains(QLatin1Char('/')) &&
                     !context.contains(QLatin1Char('\\')) && !context.contains(QLatin1String(".."));
  if (!plain || !QFileInfo(path).isFile()) {
    ShowMessageBox(QStringLiteral("No help is installed for this topic (") + path + QStringLiteral(")."));
    return;
  }
  // The path is turned into a file URL, as the browser is given an address and not a path.
  LaunchBrowser(QUrl::fromLocalFile(path).toString());
}
