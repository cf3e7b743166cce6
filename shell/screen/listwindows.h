#pragma once
// The quote list window of the main window's screen. Until its feed exists it
// shows an empty window with its caption; it keeps its placement in workspaces.

class QWidget;
class TQvMDIBaseForm;

TQvMDIBaseForm* CreateQuoteListWindow(QWidget* owner);
