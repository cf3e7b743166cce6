#pragma once
// The price chart of one chart window: a graph box that owns the window's
// chart and what is drawn over it (display state, view, line sets, set-up
// study and hits, indicator slots), reads the chart colours and answers the
// scale operations from its view.

#include <QChar>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "chart/box/boxlayers.h"
#include "chart/box/chartoverlay.h"
#include "chart/box/graphbox.h"
#include "chart/view/qvstate.h"
#include "core/data/barlist.h"
#include "core/text/colors.h"
#include "core/time/datetime.h"

class TChart;
class TChartView;
class TLineSet;
class THits;
class TStudy;
class TQvAnalysis;
class TPaintContext;
class THotBar;
class TMarkee;
class TSwingsManager;
class TATRSwings;
class TManualSwings;
class TBoxAnalysis;
class TBoxStudy;
class TBoxLineSet;
class TBoxWaveBands;
class TBoxSwings;
// Built elsewhere; the box holds no instance of them yet.
class TMatrixCycleManager;
class TWaveBands;
class TQvPriceBox;
class TQvPriceLabelBox;
class TQvPriceStudyBox;
class TQvTimeBox;
class TChartWindowHost;

// Indicator slots, in the order they are computed and painted.
enum TChartIndicatorSlot : int {
  ciMovingAverageLines = 0,
  ciTrueRangeMovingAverage = 1,
  ciVanticMovingAverage = 2,
  ciMovingAveragePercent = 3,
  ciMonotonicATR = 4,
  ciBollinger = 5,
  ciSlotCount = 6,
};

// Settings of the open chart, kept for reopening and for workspaces.
struct TChartBoxSettings {
  bool Live = false;
  int32_t ChartNumber = 0;
  QChar ChartType = QChar(' ');
  bool IsSpread = false;
  QString SpreadDir, SpreadFile, SpreadChartName, SpreadVendor;
  QChar SpreadOperation = QChar(' ');
  double SpreadFactor1 = 1.0, SpreadFactor2 = 1.0, SpreadFactor3 = 1.0;
  bool RequestByDays = false;
  int32_t NumberOfDays = 0;
  bool IsTraining = false;
  int32_t TrainingLastBar = 0;
  bool GenTickIsDay = true, GenTickIsEvening = false, GenTickIsBarsPerDay = true;
  int32_t GenTickBars = 10, GenTickExtendPct = 0;
  bool LogScale = false;
  bool Grid = false;
  bool FreezeScale = false;
  float FrozenLow = -1, FrozenHigh = -1;
};

// The spread of a second series, as the open command passes it.
struct TSpreadSettings {
  bool IsSpread = false;
  QString Dir, File, ChartName, Vendor;
  QChar Operation = QChar(' ');
  double Factor1 = 1.0, Factor2 = 1.0, Factor3 = 1.0;
};

// Chart colours, 32-bit values with red in the low byte.
struct TChartColors {
  TColor SwingUp = 32768;
  TColor SwingDown = 255;
  TColor ReferenceSwing = 8421504;
  TColor ColorBarBackground = 12632256;
  TColor ColorBarIncreasing = 32896;
  TColor ColorBarDecreasing = 16711680;
  TColor Period1 = 32896;
  TColor Period2 = 16711680;
  TColor CandleDown = 0;
  TColor CandleUp = 12632256;
  TColor Box = 12632256;
  TColor ChartBackground = 16777215;
  TColor Foreground = 0;
};

class TQvChartBox : public TQvGraphBox {
  Q_OBJECT

public:
  explicit TQvChartBox(QWidget* owner = nullptr);
  ~TQvChartBox() override;

  // Scale operations, from the view.
  float TopPrice() const override;
  float PriceRange() const override;
  float LogTop() const override;
  float LogRange() const override;
  double XOrigin() const override;
  double XSpan() const override;
  TChart* Chart() const override { return chart_.get(); }
  bool LogScale() const override { return settings_.LogScale; }
  void SetLogScale(bool on) override;
  void PaintContent(TPaintContext& canvas) override;
  TColor BackgroundColor() const override { return colors_.ChartBackground; }
  TColor ForegroundColor() const override { return colors_.Foreground; }
  int32_t ChartPriceFormat() const override;

  // Owned parts.
  TQvState& State() { return state_; }
  const TQvState& State() const { return state_; }
  TChartView* View() const { return view_.get(); }
  // The parts the layers hang on the box. Each typed accessor answers the
  // layer's own class (the one that set the part); the ...Layer accessors
  // answer the contract the box itself works with.
  template <class T = TLineSet>
  T* MainLineSet() const { return static_cast<T*>(mainLines_.get()); }
  TBoxLineSet* MainLineSetLayer() const { return mainLines_.get(); }
  void SetMainLineSet(std::unique_ptr<TBoxLineSet> set) { mainLines_ = std::move(set); }
  // Scratch sets 0..2; nullptr unless a tool filled one.
  template <class T = TLineSet>
  T* ScratchLineSet(int n) const { return static_cast<T*>(ScratchLineSetLayer(n)); }
  TBoxLineSet* ScratchLineSetLayer(int n) const;
  void SetScratchLineSet(int n, std::unique_ptr<TBoxLineSet> set);
  THits* Hits() const { return hits_.get(); }
  template <class T = TStudy>
  T* Study() const { return static_cast<T*>(study_.get()); }
  void SetStudy(std::unique_ptr<TBoxStudy> study, const QString& name);
  QString StudyName() const { return studyName_; }
  template <class T = TQvAnalysis>
  T* Indicator(int slot) const { return static_cast<T*>(IndicatorLayer(slot)); }
  TBoxAnalysis* IndicatorLayer(int slot) const;
  // Replaces the slot's analysis (nullptr empties it).
  void SetIndicator(int slot, std::unique_ptr<TBoxAnalysis> analysis);
  template <class T = TSwingsManager>
  T* SwingsManager() const { return static_cast<T*>(swings_.get()); }
  TBoxSwings* SwingsLayer() const { return swings_.get(); }
  // Replaces the swing manager (the old one is freed) and attaches the chart.
  void SetSwingsManager(std::unique_ptr<TBoxSwings> manager);
  bool HasPrimarySwings() const;
  bool HasReferenceSwings() const;
  // Swing switching: the box keeps one manager, automatic (ATR) or manual.
  void UseAtrSwings();
  void UseManualSwings();
  template <class T = TATRSwings>
  T* AtrSwings()
  {
    UseAtrSwings();
    return static_cast<T*>(swings_.get());
  }
  template <class T = TManualSwings>
  T* ManualSwings()
  {
    UseManualSwings();
    return static_cast<T*>(swings_.get());
  }
  bool HasAutoSwings() const;
  bool HasManualSwings() const;
  bool PrimarySwingsChanged() const;
  bool ReferenceSwingsChanged() const;
  // Loads swing file `key` as the manual primary (reference) series.
  void SelectPrimary(int32_t key);
  void SelectReference(int32_t key);
  void ClosePrimary();
  void CloseReference();
  // True unless ATR swings are shown and their conversion to manual swings
  // is cancelled.
  bool EnsureManualSwings();
  bool IsPivotAtHotBar(bool primary);
  void TogglePivotAtHotBar(bool primary, float price);
  void EditSwingKey(QChar key, bool primary);
  // The conversion question: the update parameters of the primary and (with
  // a reference) of the reference series, in and out; false on Cancel. Left
  // unset, the "Swing updates" dialog asks.
  using TConvertSwingsAsker = std::function<bool(bool hasReference, int32_t& primaryMinBars,
                                                 double& primaryPct, int32_t& referenceMinBars,
                                                 double& referencePct)>;
  static void SetConvertSwingsAsker(TConvertSwingsAsker asker);
  static const TConvertSwingsAsker& ConvertSwingsAsker();
  // Bar labels at the visible primary swing lows and/or highs, in the main
  // line set's bar-label set (made when missing); repaints.
  void LabelSwings(bool lows, bool highs);
  // Hot pivots on and primary swings present.
  bool SnapsToPivots() const;
  // With primary swings the marker stands on the last one (not drawn).
  void MarkLastSwing();
  template <class T = TMatrixCycleManager>
  T* MatrixCycles() const { return static_cast<T*>(matrixCycles_.get()); }
  TBoxMatrixCycles* MatrixCyclesLayer() const { return matrixCycles_.get(); }
  void SetMatrixCycles(std::unique_ptr<TBoxMatrixCycles> cycles) { matrixCycles_ = std::move(cycles); }
  template <class T = TWaveBands>
  T* WaveBands() const { return static_cast<T*>(waveBands_.get()); }
  TBoxWaveBands* WaveBandsLayer() const { return waveBands_.get(); }
  void SetWaveBands(std::unique_ptr<TBoxWaveBands> bands) { waveBands_ = std::move(bands); }
  // Follows the box's chart: SetChart and CloseChart point it at the chart shown.
  TChartOverlayList* ChartOverlays() const { return chartOverlays_.get(); }
  THotBar* HotBar() const { return hotBar_.get(); }
  TMarkee* Marker() const { return marker_.get(); }
  // Bar numbers of the hot bar and of the marker line; 0 when there is none.
  int32_t HotBarNumber() const;
  int32_t MarkerBarNumber() const;
  const QFont& BarDateFont() const { return barDateFont_; }
  TColor BarDateFontColor() const { return barDateFontColor_; }

  // The chart window that holds the box; nullptr for a box on its own.
  TChartWindowHost* WindowHost() const { return windowHost_.get(); }
  void SetWindowHost(std::unique_ptr<TChartWindowHost> host);

  // Strip references (not owned), set by the chart window.
  void SetPriceBox(TQvPriceBox* box) { priceBox_ = box; }
  void SetPriceLabelBox(TQvPriceLabelBox* box) { priceLabelBox_ = box; }
  void SetPrzBox(TQvPriceStudyBox* box) { przBox_ = box; }
  void SetCppBox(TQvPriceStudyBox* box) { cppBox_ = box; }
  void SetTimeBox(TQvTimeBox* box) { timeBox_ = box; }
  TQvPriceBox* PriceBox() const { return priceBox_; }
  TQvPriceLabelBox* PriceLabelBox() const { return priceLabelBox_; }
  TQvPriceStudyBox* PrzBox() const { return przBox_; }
  TQvPriceStudyBox* CppBox() const { return cppBox_; }
  TQvTimeBox* TimeBox() const { return timeBox_; }

  // Settings of the open chart.
  const TChartBoxSettings& Settings() const { return settings_; }
  TChartBoxSettings& Settings() { return settings_; }
  // Only blank, "D", "W", "M" and "I" are kept; anything else gives blank.
  void SetChartType(QChar type);
  // Only "*", "-" and "/" are kept; anything else gives blank.
  void SetSpreadOperation(QChar op);
  bool Grid() const { return settings_.Grid; }
  void SetGrid(bool on) { settings_.Grid = on; }
  bool FreezeScale() const { return settings_.FreezeScale; }
  void SetFreezeScale(bool on) { settings_.FreezeScale = on; }

  // Display fields.
  bool ShowIndicators() const { return showIndicators_; }
  void SetShowIndicators(bool on) { showIndicators_ = on; }
  bool HotPivots() const { return hotPivots_; }
  void SetHotPivots(bool on) { hotPivots_ = on; }
  bool Busy() const { return busy_; }
  void SetBusy(bool on) { busy_ = on; }
  bool IsGenTick() const { return isGenTick_; }
  // Print labels, high, low, open, close.
  std::array<bool, 5>& DayProjectionSwitches() { return dayProjectionSwitches_; }
  TColor DayProjectionColour() const { return dayProjectionColour_; }
  void SetDayProjectionColour(TColor c) { dayProjectionColour_ = c; }
  QPoint CrosshairPoint() const { return crosshair_; }
  void SetCrosshairPoint(QPoint p) { crosshair_ = p; }
  bool CrosshairDrawn() const { return crosshairDrawn_; }
  void SetCrosshairDrawn(bool on) { crosshairDrawn_ = on; }
  bool CrosshairFresh() const { return crosshairFresh_; }
  void SetCrosshairFresh(bool on) { crosshairFresh_ = on; }
  // Date, bar and price under the stored crosshair point; 0 without a chart.
  TDateTime CrosshairDate() const;
  int32_t CrosshairBar() const;
  float CrosshairPrice() const;
  // The price tagged on the price axis (the crosshair's, a price tool's).
  void ShowPriceMarker(float price);
  // Hint text of the chart object of the main line set hit within 10 pixels
  // of (x, y); empty when none is.
  QString HintAt(int32_t x, int32_t y) const;
  // The bar whose indicator values the tags show; 0 for the last bar.
  int32_t ValuesBar() const { return valuesBar_; }
  void ShowValuesAt(int32_t bar);
  // True while a screen paint renders the kept picture (the value tags are
  // drawn over it afterwards).
  bool PaintingPicture() const { return paintingPicture_; }
  // Whether the last paint drew the chart again rather than its kept picture.
  bool LastPaintDrewChart() const { return lastPaintDrewChart_; }
  // Called with the box after every paint.
  void SetAfterPaint(std::function<void(TQvChartBox*)> event) { afterPaint_ = std::move(event); }
  const std::function<void(TQvChartBox*)>& AfterPaint() const { return afterPaint_; }

  // Colours.
  const TChartColors& Colors() const { return colors_; }
  TColor CurrentPeriodColor() const { return currentPeriodColor_; }
  void SetCurrentPeriodColor(TColor c) { currentPeriodColor_ = c; }
  // Reads the [Colors] keys of QV.INI with their defaults, then SetColors.
  void LoadColors();
  void SetColors(TColor background, TColor foreground, TColor colourBarBackground,
                 TColor colourBarDecreasing, TColor colourBarIncreasing, TColor reference,
                 TColor swingDown, TColor swingUp);
  // The box's font and its colour from "chart font", the bar-date font and
  // its colour from "Bar Date font".
  void LoadFonts();

  // Opening a chart. 0 on success, else -1 (or the feed's status).
  int OpenChart(bool live, int32_t chartNumber, QChar chartType,
                const TSpreadSettings& spread = {});
  int OpenLiveChart(bool live, const QString& symbol, bool requestByDays, int32_t numberOfDays,
                    const QString& interval, bool allSessions, int32_t feedKind, QChar chartType,
                    bool isSpread, QChar spreadOperation, double factor1, double factor2,
                    double factor3);
  int OpenAtDate(TDateTime date);
  // mode 0 first count bars, 1 last count bars, 2 from the date.
  int CreateChart(int32_t chartNumber, QChar chartType, TDateTime date, int32_t count, uint8_t mode);
  int CreateLiveChart(const QString& symbol, const QString& interval, bool allSessions,
                      int32_t feedKind, bool requestByDays, int32_t numberOfDays, int32_t count,
                      QChar chartType);
  // Takes a chart built elsewhere and attaches it.
  void SetChart(std::unique_ptr<TChart> chart);
  void AttachChart();
  void CloseChart();
  QString Title() const;

  // Queries.
  char IntervalLetter() const;
  bool IsIntraday() const { return IntervalLetter() == 'I'; }
  int32_t FirstVisibleBar() const;
  int32_t LastVisibleBar() const;
  QString SymbolText() const;
  QString IntervalText() const;
  bool AllSessions() const;
  bool Reload();
  bool ReloadBars(int32_t count);

  float BarX(int32_t bar) const;
  // -1 when the pivot lies before the first loaded bar; else its date in
  // calendar-day mode, else the number of the bar at its date.
  float PivotX(const TBar& pivot) const;
  int32_t BarToPixel(int32_t n) const;
  double BarToPixelF(int32_t n) const;
  // Low and high of bars first..last, or the frozen range; the answer becomes
  // the frozen range.
  void PriceRange(int32_t first, int32_t last, float& low, float& high);

  // Set-up study.
  void ClearStudy();
  void RunStudy();

  // Training mode.
  bool IsTraining() const { return settings_.IsTraining; }
  void SetTraining(bool on) { settings_.IsTraining = on; }
  int32_t TrainingLastBar() const { return settings_.TrainingLastBar; }
  void SetTrainingLastBar(int32_t n) { settings_.TrainingLastBar = n; }
  int ReloadTo(int32_t n);
  bool StepTraining(int32_t delta);

  // After new bars: swings brought up to the bars and trimmed to their dates,
  // line set, the previous-day projection while it is shown, indicators.
  void RefreshAnalyses();

  // Previous-day lines of intraday charts in the main line set: the add forms
  // replace the old lines (nothing on other charts), the remove forms free them.
  void AddDayProjection();
  void AddDailyPivots();
  void RemoveDayProjection();
  void RemoveDailyPivots();

protected:
  // Paints, then calls the after-paint event once the chart has real bars.
  void paintEvent(QPaintEvent* event) override;

private:
  TLoadRequest LoadRequestFor(QChar chartType, TDateTime date, int32_t count, uint8_t mode) const;

  std::unique_ptr<TChart> chart_;
  TQvState state_;
  std::unique_ptr<TChartView> view_;
  std::unique_ptr<TBoxLineSet> mainLines_;
  std::array<std::unique_ptr<TBoxLineSet>, 3> scratch_;
  std::unique_ptr<THits> hits_;
  std::unique_ptr<TBoxStudy> study_;
  QString studyName_;
  std::array<std::unique_ptr<TBoxAnalysis>, ciSlotCount> indicators_;
  std::unique_ptr<TBoxSwings> swings_;
  std::unique_ptr<TBoxMatrixCycles> matrixCycles_;
  std::unique_ptr<TBoxWaveBands> waveBands_;
  std::unique_ptr<TChartOverlayList> chartOverlays_;
  std::unique_ptr<THotBar> hotBar_;
  std::unique_ptr<TMarkee> marker_;
  TQvPriceBox* priceBox_ = nullptr;
  TQvPriceLabelBox* priceLabelBox_ = nullptr;
  TQvPriceStudyBox* przBox_ = nullptr;
  TQvPriceStudyBox* cppBox_ = nullptr;
  TQvTimeBox* timeBox_ = nullptr;
  std::unique_ptr<TChartWindowHost> windowHost_;
  QFont barDateFont_;
  TColor barDateFontColor_ = clBlack;
  TChartBoxSettings settings_;
  bool showIndicators_ = true;
  bool hotPivots_ = false;
  bool busy_ = false;
  bool isGenTick_ = false;
  std::array<bool, 5> dayProjectionSwitches_{true, true, true, true, true};
  TColor dayProjectionColour_ = clBlack;
  QPoint crosshair_;
  bool crosshairDrawn_ = false;
  bool crosshairFresh_ = true;
  int32_t valuesBar_ = 0;
  bool lastPaintDrewChart_ = false;
  bool paintingPicture_ = false;
  std::function<void(TQvChartBox*)> afterPaint_;
  TChartColors colors_;
  TColor currentPeriodColor_ = 32896;
};
