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
class TQvChartBox;

class TfrmFibPrice : public QWidget {
  Q_OBJECT
public:
  explicit TfrmFibPrice(QWidget* parent = nullptr);

  // The active chart box and its window's CPP form (either may be null).
  std::function<TQvChartBox*()> ActiveBox;
  std::function<TCPPGridForm*()> ActiveGrid;

  void ShowEowLayout();
  void ShowCppLayout();
  void StartCpp();
  void LoadSettings();
  void SaveSettings() const;
  void SetHotPivots(bool down);
  bool CppMode() const { return cppMode_; }

  // The tool handlers: Ret/App/Exp up and down, and the wave buttons 2 .. 7.
  void StartFibTool(int kind, bool up, bool autoMode);
  void StartWaveTool(int wave);
  // "Close" in CPP mode: bin size written, the unsaved study asked about.
  // False when the palette stays open.
  bool CloseRequested();

  TColor RetColor() const { return ret_; }
  TColor AppColor() const { return app_; }
  TColor ExpColor() const { return exp_; }
  void SetColors(TColor ret, TColor app, TColor exp);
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

private:
  void ClearCppSet();

  bool cppMode_ = false;
  TColor ret_ = 0xFF0000, app_ = 255, exp_ = 0x8000;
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
};
