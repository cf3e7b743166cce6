#pragma once
// The Tools menu's live-feed submenu, shown for the configured feed.

#include <QString>
#include <functional>

class QMenu;
class QWidget;

// Adds the "eSignal" submenu to the menu; it is visible only while [Livedata]
// "FeedKind" is 2. symbolText gives the main window's symbol box text.
void AddFeedMenus(QMenu* tools, std::function<QString()> symbolText, QWidget* owner);

// Caption of "Connect to eSignal..." after its update: "eSignal " and the facade's status.
QString ESignalConnectCaption();
