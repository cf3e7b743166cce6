#pragma once
// Help pages of the installation: "<root>/Help/<context>.html", opened with
// the desktop's browser; without the page the user is told that no help is
// installed.

#include <QString>

// The page of a help context (a number or a name).
QString HelpTopicPath(const QString& context);
void ShowHelpTopic(const QString& context);
inline void ShowHelpTopic(int context) { ShowHelpTopic(QString::number(context)); }
