#pragma once
// "Fib Price": the stay-on-top palette that starts the end-of-wave and Gartley
// tools, carries the Fibonacci tools' colours and switches, and in custom price
// projection (CPP) mode hands finished sets to the chart window's CPP list.

#include <QWidget>
#include <functional>

#include "core/text/colors.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TCPPGridForm;
class TWin95ColorButton;
class TQvChartBox;
class TQvRollBar;

class TfrmFibPrice : public QWidget {
  Q_OBJECT
public:
  explicit TfrmFibPrice(QWidget* parent = nullptr);

  // The active chart box and its window's CPP form (either may be null).
  std::function<TQvChartBox*()> ActiveBox;
  std::function<TCPPGridForm*()> ActiveGrid;
  // Services of the main window, each optional: disabling its tool docks
  // before a wave tool, detaching the chart's pop-up menu for a tool, showing
  // the chart window's CPP strip, its hot-pivots command, what follows a
  // close (the default mouse mode) and a hide (the tool window ended).
  std::function<void()> DisableToolDocks;
  std::function<void()> DetachChartPopup;
  std::function<void()> ShowCppStrip;
  std::function<void(bool)> HotPivotsCommand;
  std::function<void()> Closed;
  std::function<void()> Hidden;

  void ShowEowLayout();
  void ShowCppLayout();
  void StartCpp();
  void LoadSettings();
  void SaveSettings() const;
  void SetHotPivots(bool down);
  // Raises every tool button of the palette but the hot-pivots button.
  void ReleaseToolButtons();
  int32_t HelpContext() const { return helpContext_; }
  bool CppMode() const { return cppMode_; }

  // The tool handlers: Ret/App/Exp up and down, and the wave buttons 2 .. 7.
  void StartFibTool(int kind, bool up, bool autoMode);
  void StartWaveTool(int wave);
  // "Close" in CPP mode: bin size written, the unsaved study asked about.
  // False when the palette stays open.
  bool CloseRequested();

  TColor RetColor() const;
  TColor AppColor() const;
  TColor ExpColor() const;
  void SetColors(TColor ret, TColor app, TColor exp);
  TWin95ColorButton* ColorButton(int kind) const;  // TFibPriceTool::kRet, kApp, kExp
  TQvRollBar* RollBar() const { return rollBar_; }
  QPushButton* CloseButton() const { return close_; }
  QPushButton* HelpButton() const { return help_; }
  QCheckBox* LabelsOn() const { return labels_; }
  QCheckBox* ShowAll() const { return showAll_; }
  QCheckBox* ShowReferenceLines() const { return showRefs_; }
  QRadioButton* Closes() const { return closes_; }
  QDoubleSpinBox* BinSize() const { return binSize_; }
  QPushButton* HotPivotsButton() const { return hotPivots_; }
  QPushButton* WaveButton(int wave) const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void ClearCppSet();
  void PlaceBottomButtons();

  bool cppMode_ = false;
  int32_t helpContext_ = 5110;
  TQvRollBar* rollBar_ = nullptr;
  TWin95ColorButton* ret_ = nullptr;
  TWin95ColorButton* app_ = nullptr;
  TWin95ColorButton* exp_ = nullptr;
  QPushButton* waves_[6] = {};
  QRadioButton* highLow_ = nullptr;
  QRadioButton* closes_ = nullptr;
  QCheckBox* labels_ = nullptr;
  QCheckBox* showAll_ = nullptr;
  QCheckBox* showRefs_ = nullptr;
  QPushButton* hotPivots_ = nullptr;
  QLabel* binLabel_ = nullptr;
  QDoubleSpinBox* binSize_ = nullptr;
  QPushButton* details_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* help_ = nullptr;
};
