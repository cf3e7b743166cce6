#pragma once
// The main window's price projection commands: "End Of Wave Price", the six
// Fibonacci price tools and the custom price projection palette, and the one
// CPP list form of each chart box.

#include <QList>
#include <functional>

class QAction;
class QWidget;
class TCPPGridForm;
class TfrmFibPrice;
class TQvChartBox;

// The chart box's CPP form, made on first use and freed with the box.
TCPPGridForm* CppGridFormOf(TQvChartBox* box);

// The palette of the main window, made on first use (object name "TfrmFibPrice").
TfrmFibPrice* FibPricePalette(QWidget* mainWindow, std::function<TQvChartBox*()> activeBox);

// Shows the CPP strip of the box's chart window and lays the window out again.
void ShowCppBoxOf(TQvChartBox* box);

// Puts the palette at the top left of its main window's client area, unrolled.
void PlaceFibPricePalette(TfrmFibPrice* palette);

// The palette as custom price projection palette: a new study (start) or the
// one in progress.
void ShowCppPaletteOf(TfrmFibPrice* palette, bool start);

// The actions, added to the main window: "End Of Wave Price", "Ret Up",
// "Ret Dn", "App Up", "App Dn", "Exp Up", "Exp Dn" and "ShowCppPalette".
// autoMode answers the main window's "Auto" switch for Ret and App; prepare
// runs before each command with its name.
QList<QAction*> AddFibPriceActions(QWidget* mainWindow, std::function<TQvChartBox*()> activeBox,
                                   std::function<bool()> autoMode = nullptr,
                                   std::function<void(const QString&)> prepare = nullptr);
