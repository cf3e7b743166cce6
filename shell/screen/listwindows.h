#pragma once
// The alert grid and quote list windows of the main window's screen. Until
// their feeds exist they show an empty window with their caption; they keep
// their placement in workspaces.

class QWidget;
class TQvMDIBaseForm;

TQvMDIBaseForm* CreateAlertGridWindow(QWidget* owner);
TQvMDIBaseForm* CreateQuoteListWindow(QWidget* owner);
