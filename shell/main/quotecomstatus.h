#pragma once
// The main window's QuoteCom status button: its hint and colour follow the
// connection (message 1031), a click opens the status window.

class QToolButton;
class QWidget;

QToolButton* CreateQuoteComStatusButton(QWidget* parent);
// Hint "Connection status: <state>" and "Click for status window", and the state's colour.
void ShowQuoteComStatus(QToolButton* button);
// Makes the status window when missing and shows it.
void OpenQuoteComStatusWindow(QWidget* parent);
