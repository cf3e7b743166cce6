#pragma once
// A pane under the time axis that shows one analysis on a value scale of its
// own, with an optional time band and the pane's crosshair line kept as
// overlay state.

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "chart/box/timebox.h"
#include "core/time/datetime.h"

class TQvAnalysis;
class TBoxAnalysis;

class TQvTimeStudyBox : public TQvTimeBox {
  Q_OBJECT

public:
  explicit TQvTimeStudyBox(QWidget* owner = nullptr);
  ~TQvTimeStudyBox() override;

  // The pane owns its analysis; nullptr for none.
  template <class T = TQvAnalysis>
  T* Analysis() const { return static_cast<T*>(analysis_.get()); }
  TBoxAnalysis* AnalysisLayer() const { return analysis_.get(); }
  void SetAnalysis(std::unique_ptr<TBoxAnalysis> analysis);

  // Value scale.
  float TopValue() const { return topValue_; }
  float ValueRange() const { return valueRange_; }
  // 105 and 210, or the indicator's range over the visible bars.
  void ComputeScale();
  // Keeps 3 pixels above high and below low; equal values give 0 to 100.
  void SetValueScale(float low, float high);
  int32_t PriceToPixel(float value) const override;

  void PaintContent(TPaintContext& canvas) override;

  // Time band.
  bool HasTimeBand() const { return hasTimeBand_; }
  bool IsHigh() const { return isHigh_; }
  int32_t TopLeft() const { return topLeft_; }
  int32_t TopRight() const { return topRight_; }
  int32_t BottomLeft() const { return bottomLeft_; }
  int32_t BottomRight() const { return bottomRight_; }
  QString BandName() const { return bandName_; }
  double TimeF() const { return timeF_; }
  double PrevTimeF() const { return prevTimeF_; }
  void SetTimeBand(bool isHigh, int32_t topLeft, const QString& name, int32_t bottomRight,
                   int32_t bottomLeft, int32_t topRight, double prevTimeF, double timeF);
  void ClearTimeBand() { hasTimeBand_ = false; }
  // Drops the band unless both dates lie within the real bars.
  void CheckTimeBand();
  // Appends the child "timeBand" with the band's fields.
  void SaveTimeBand(pugi::xml_node& node) const;
  void DrawTimeBand(TPaintContext& canvas);
  void DrawTimeBandText(TPaintContext& canvas);

  // The analysis's values of the bar from the strip's top. DrawValues keeps
  // showing that bar's values (0: the last bar's, when the option is on).
  void DrawValues(int32_t bar);
  void DrawValuesOn(int32_t bar, TPaintContext& canvas);

  // Pane crosshair: a gray vertical line over the pane.
  int32_t CrosshairX() const { return crosshairX_; }
  int32_t ValuesBar() const { return valuesBar_; }
  bool CrosshairFresh() const { return crosshairFresh_; }
  bool CrosshairDrawn() const { return crosshairDrawn_; }
  void DrawPaneCrosshair();
  void ErasePaneCrosshair();
  void RedrawPaneCrosshair();
  void MovePaneCrosshair(int32_t x, int32_t y);

private:
  // Bars at TimeF and PrevTimeF.
  int32_t TimeBar() const;
  int32_t PrevTimeBar() const;

  std::unique_ptr<TBoxAnalysis> analysis_;
  float topValue_ = 105;
  float valueRange_ = 110;
  bool hasTimeBand_ = false;
  bool isHigh_ = false;
  int32_t topLeft_ = 0;
  int32_t topRight_ = 0;
  int32_t bottomLeft_ = 0;
  int32_t bottomRight_ = 0;
  QString bandName_;
  double timeF_ = 0;
  double prevTimeF_ = 0;
  int32_t crosshairX_ = 0;
  bool crosshairFresh_ = true;
  bool crosshairDrawn_ = false;
  int32_t valuesBar_ = 0;
};
