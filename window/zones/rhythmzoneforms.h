#pragma once
// The two rhythm zone palettes of a chart window: "Price Rhythm Zones" makes a
// price zone report in the price-study strip, "Time Rhythm Zones" a time zone
// report in a pane, each time a choice changes or the marker moves to a later
// primary pivot. A palette is bound to its window before it is shown.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "chart/box/timestudybox.h"

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TChartChildWindow;
class TPivotInfoList;
class TQvChartBox;
class TQvRollBar;

// A palette that cannot be bound to its window.
class ECreateError : public std::runtime_error {
public:
  explicit ECreateError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

class TRhythmZonePalette : public QWidget {
  Q_OBJECT

public:
  ~TRhythmZonePalette() override;

  int32_t FirstIndex = 0;
  int32_t PivotIndex = 0;

  // "Trading Range" 4, "Bull" 6, "Bear" 5.
  int32_t PivotSet() const;
  int32_t Discard() const;
  void SetDiscard(int32_t percent);
  // The marker moved to the bar: a primary pivot after the first pivot
  // becomes the project-from pivot.
  void MarkerMoved(int32_t bar);
  virtual void Redraw() = 0;
  // "Ok": redraw, then hide.
  void Ok();
  bool ListenerRegistered() const { return listener_ >= 0; }
  TPivotInfoList* PivotInfo() const { return pivots_.get(); }

  QRadioButton* AllButton() const { return optAll_; }
  QRadioButton* BullButton() const { return optBull_; }
  QRadioButton* BearButton() const { return optBear_; }
  QSpinBox* DiscardField() const { return discard_; }
  QLabel* StartPivotLabel() const { return startPivot_; }
  QLabel* ProjectFromLabel() const { return projectFrom_; }
  TQvRollBar* RollBar() const { return rollBar_; }

protected:
  TRhythmZonePalette(TChartChildWindow* window, const QString& caption, const QString& projectCaption);
  // The three checks of binding; ECreateError when one fails.
  void BindIndexes(TChartChildWindow* window);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  virtual void Showing() {}
  void RebuildPivots();
  QString PrimaryDateText(int32_t index) const;
  void AddButtons(QWidget* row);
  QWidget* Body() const { return body_; }

  TChartChildWindow* window_;
  TQvChartBox* box_ = nullptr;
  std::unique_ptr<TPivotInfoList> pivots_;
  int listener_ = -1;
  bool inToolMode_ = false;
  bool redrawing_ = false;

private:
  void EndShowing();

  QWidget* body_;
  TQvRollBar* rollBar_;
  QRadioButton* optAll_;
  QRadioButton* optBull_;
  QRadioButton* optBear_;
  QSpinBox* discard_;
  QLabel* startPivot_;
  QLabel* projectFrom_;
};

class TfrmPriceRhythmZones : public TRhythmZonePalette {
  Q_OBJECT

public:
  explicit TfrmPriceRhythmZones(TChartChildWindow* window);
  void BindChartWindow(TChartChildWindow* window);
  void Redraw() override;
  // "Close PRZ": the strip goes, the palette closes.
  void ClosePRZ();

  int32_t RetracementMethod() const;
  int32_t AlternateMethod() const;
  QRadioButton* AltRangeButton() const { return optAltRange_; }
  QRadioButton* AltPctButton() const { return optAltPct_; }
  QRadioButton* RetPctButton() const { return optRetPct_; }
  QRadioButton* RetRangeButton() const { return optRetRange_; }

protected:
  void Showing() override;

private:
  QRadioButton* optAltRange_;
  QRadioButton* optAltPct_;
  QRadioButton* optRetPct_;
  QRadioButton* optRetRange_;
  bool stripWasVisible_ = true;
};

class TfrmTimeRhythmZones : public TRhythmZonePalette {
  Q_OBJECT

public:
  explicit TfrmTimeRhythmZones(TChartChildWindow* window);
  void Bind(TChartChildWindow* window, TQvTimeStudyBox* pane);
  void Redraw() override;
  // "Cancel TRZ": the pane goes, the palette closes.
  void CancelTRZ();
  // "Details...": the time zone detail of the pane's report, modally.
  void Details();
  TQvTimeStudyBox* Pane() const { return pane_; }

private:
  QPointer<TQvTimeStudyBox> pane_;
};
