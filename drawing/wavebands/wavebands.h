#pragma once
// Wave bands: shaded price and time zones where the next swing of a wave count
// may end, measured from the last pivots of the primary swing series. Each
// chart box owns seven of them in a fixed order (W2, W3, W4, W5, WC, Gartley,
// Butterfly); percentages and colours come from QV.INI [WaveBand].

#include <QString>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "chart/box/boxlayers.h"
#include "core/text/colors.h"

class QPainter;
class TQvChartBox;
struct TSwingPoint;

struct TWaveRange {
  double LowPercent = 0;
  double HighPercent = 0;
  int32_t EndPivot = 1;     // counted back from the last swing (0 = last)
  int32_t ReferenceFrom = 1;
  int32_t ReferenceTo = 2;
  TColor Color = 0;
  bool Selected = true;
};

struct TWaveRect {
  int32_t FirstBar = 0;
  float High = 0;
  int32_t LastBar = 0;
  float Low = 0;
  TColor Color = 0;
  bool Visible = false;
};

class TWaveBand {
public:
  explicit TWaveBand(TQvChartBox* box) : box_(box) {}
  virtual ~TWaveBand() = default;
  // Called once after construction: LoadDefaults, then LoadColors.
  void Init();

  virtual void LoadDefaults() {}
  virtual bool PatternApplies(int k) const;
  virtual void LoadColors() {}

  bool PriceRange(const TWaveRange& range, float& low, float& high) const;
  bool TimeRange(const TWaveRange& range, int32_t& first, int32_t& last) const;
  void ComputeRectangles();
  void Paint(QPainter& painter);
  void WriteXml(pugi::xml_node& element) const;
  void ReadXml(const pugi::xml_node& element);

  bool Selected() const { return selected_; }
  void SetSelected(bool on) { selected_ = on; }
  std::vector<TWaveRange>& PriceRanges() { return price_; }
  const std::vector<TWaveRange>& PriceRanges() const { return price_; }
  const std::vector<TWaveRange>& TimeRanges() const { return time_; }
  const std::vector<TWaveRect>& Rectangles() const { return rects_; }

protected:
  // Sw(k): the primary swing k back from the last; false when there is none.
  bool SwingBack(int32_t k, TSwingPoint& point) const;
  // Sizes the arrays to the sub-band count and reads the percentages of the prefix.
  struct TDefault {
    double pLow, pHigh;
    int32_t pEnd, pFrom, pTo;
    double tLow, tHigh;
    int32_t tEnd, tFrom, tTo;
  };
  void LoadRanges(const QString& prefix, const std::vector<TDefault>& defaults);
  void LoadColorKeys(const QString& prefix, const std::vector<TColor>& defaults);

  TQvChartBox* box_;
  bool selected_ = false;
  std::vector<TWaveRange> price_;
  std::vector<TWaveRange> time_;
  std::vector<TWaveRect> rects_;
};

class TW2Band : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
};
class TW3Band : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
};
class TW4Band : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
};
class TW5Band : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
};
class TWCBand : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
};
class TGartleyBand : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
  bool PatternApplies(int k) const override;
};
class TButterflyBand : public TWaveBand {
public:
  using TWaveBand::TWaveBand;
  void LoadDefaults() override;
  void LoadColors() override;
  bool PatternApplies(int k) const override;
};

class TWaveBands : public TBoxWaveBands {
public:
  static constexpr int kBandCount = 7;
  explicit TWaveBands(TQvChartBox* box);

  void Paint(QPainter& painter) override;
  void SetSelected(int band, bool on);
  bool IsSelected(int band) const;
  void SetRangeSelected(int band, int k, bool on);
  bool IsRangeSelected(int band, int k) const;
  void ToggleBand(int band);
  void ReloadColors() override;
  void WriteXml(pugi::xml_node& parent) const;
  void ReadXml(const pugi::xml_node& element);
  TWaveBand* Band(int band) const;

private:
  std::vector<std::unique_ptr<TWaveBand>> bands_;
};
