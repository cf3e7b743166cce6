#pragma once
// The live panel's QuoteCom status button: its hint and colour follow the
// connection (message 1031), a click opens the status window.

class QToolButton;
class QWidget;

// Hint "Connection status: <state>" and "Click for status window", and the state's colour.
void ShowQuoteComStatus(QToolButton* button);
// Makes the status window when missing and shows it.
void OpenQuoteComStatusWindow(QWidget* parent);
