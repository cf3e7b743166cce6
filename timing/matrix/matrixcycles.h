#pragma once
// Matrix cycles: dates where market cycles of four lengths are expected to
// turn, drawn as numbered symbols with window brackets in bands along the
// chart's top and bottom edges, plus a template of full-height date lines.
// Anchor dates come from template files, day offsets per market from cycle
// files, both under the installation's "MatrixCycles" folder.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <vector>

#include "chart/box/boxlayers.h"
#include "core/text/colors.h"
#include "core/time/datetime.h"

class QPainter;
class TMatrixCycle;
class TPaintContext;
class TQvChartBox;

class TMatrixDataPoint {
public:
  explicit TMatrixDataPoint(TMatrixCycle* owner) : owner_(owner) {}

  TDateTime Date = 0;
  TDateTime WindowStart = 0;
  TDateTime WindowEnd = 0;
  int32_t Id = 0;
  bool High = false;
  bool Flipped = false;
  bool Inverted = false;
  bool StaticInversion = false;
  // The label's left edge and the middle of its height at the last paint.
  int32_t LabelX = 0;
  int32_t LabelY = 0;

  bool IsHigh() const { return High != Flipped; }
  TMatrixCycle* Owner() const { return owner_; }
  // The user's inversion: point 1 flips alone, any other flips with every
  // later point of its layer.
  void Invert();
  void StaticInvert();

private:
  TMatrixCycle* owner_;
};

struct TDataOffsetsPoint {
  int32_t Id = 0;
  int32_t Offset1 = 0;
  int32_t Offset2 = 0;
  int32_t Offset3 = 0;
};

// One layer. `box` may be null (a layer used only to read anchor dates).
class TMatrixCycle {
public:
  TMatrixCycle(TQvChartBox* box, TColor color);
  virtual ~TMatrixCycle();
  TMatrixCycle(const TMatrixCycle&) = delete;
  TMatrixCycle& operator=(const TMatrixCycle&) = delete;

  const std::vector<std::unique_ptr<TMatrixDataPoint>>& Points() const { return points_; }
  TColor Color = 0;
  bool Selected = false;
  // Full path of the file the points came from; empty when none.
  const QString& FileName() const { return fileName_; }

  virtual QString KindName() const = 0;
  virtual int32_t StripHeight() const { return 21; }
  virtual bool HasLabels() const { return true; }
  virtual void Paint(TPaintContext& canvas, int32_t top, int32_t bottom) = 0;
  virtual void WriteAttributes(pugi::xml_node& element) const;
  virtual void ReadAttributes(const pugi::xml_node& element);
  // A point from the fields of a template line; none by default.
  virtual std::unique_ptr<TMatrixDataPoint> ParseLine(const QStringList& fields);

  // Reads a template file (first line: its short date pattern). False on an
  // empty path or a read error (logged); the layer then has no file name.
  bool LoadFromFile(const QString& path);
  // Points from the cycle file at `path`, offset from the id-1 anchors of
  // `anchors`, kinds alternating high and low across all anchors.
  bool LoadOffsets(const QString& path, const TMatrixCycle& anchors);
  void Clear();
  // Flips every point dated after `date`.
  void FlipAfter(TDateTime date);

  void SaveToXml(pugi::xml_node& parent) const;
  void LoadFromXml(const pugi::xml_node& element);

protected:
  TQvChartBox* box_;
  // x of a date: by bars, or by calendar days on calendar-day charts when asked.
  int32_t DateX(TDateTime date, bool calendarAware) const;
  // True when pixels left..right lie wholly beside the box.
  bool OffBox(int32_t left, int32_t right) const;
  void AddPoint(std::unique_ptr<TMatrixDataPoint> p) { points_.push_back(std::move(p)); }

private:
  std::vector<std::unique_ptr<TMatrixDataPoint>> points_;
  QString fileName_;
};

// The template: full-height lines in four colours by id.
class TTemplateCycle : public TMatrixCycle {
public:
  explicit TTemplateCycle(TQvChartBox* box);
  TColor Color1 = 0x0000FF, Color2 = 0xFF0000, Color3 = 0x00FFFF, Color4 = 0x008000;
  QString KindName() const override { return QStringLiteral("lunar"); }
  int32_t StripHeight() const override { return 0; }
  bool HasLabels() const override { return false; }
  void Paint(TPaintContext& canvas, int32_t top, int32_t bottom) override;
  void WriteAttributes(pugi::xml_node& element) const override;
  void ReadAttributes(const pugi::xml_node& element) override;
  std::unique_ptr<TMatrixDataPoint> ParseLine(const QStringList& fields) override;
  // Line colour of a point id; ids outside 1..4 take the layer's colour.
  TColor ColorOfId(int32_t id) const;
};

// Squares, circles and diamonds in 21-pixel bands.
class TBandedMatrixCycle : public TMatrixCycle {
public:
  enum class TSymbol { Square, Circle, Diamond };
  TBandedMatrixCycle(TQvChartBox* box, TColor color, TSymbol symbol)
      : TMatrixCycle(box, color), symbol_(symbol) {}
  void Paint(TPaintContext& canvas, int32_t top, int32_t bottom) override;

private:
  void DrawSymbol(QPainter& p, int32_t x, int32_t yc) const;
  TSymbol symbol_;
};

class TLongTermMatrixCycle : public TBandedMatrixCycle {
public:
  explicit TLongTermMatrixCycle(TQvChartBox* box) : TBandedMatrixCycle(box, 0, TSymbol::Square) {}
  QString KindName() const override { return QStringLiteral("longTerm"); }
};

class TMidTermMatrixCycle : public TBandedMatrixCycle {
public:
  explicit TMidTermMatrixCycle(TQvChartBox* box)
      : TBandedMatrixCycle(box, 0x0000FF, TSymbol::Circle) {}
  QString KindName() const override { return QStringLiteral("midTerm"); }
};

class TMatrixCycle4 : public TBandedMatrixCycle {
public:
  explicit TMatrixCycle4(TQvChartBox* box) : TBandedMatrixCycle(box, 0x800080, TSymbol::Diamond) {}
  QString KindName() const override { return QStringLiteral("cycle4"); }
};

// Dotted lines from the edge to the bars.
class TShortTermMatrixCycle : public TMatrixCycle {
public:
  explicit TShortTermMatrixCycle(TQvChartBox* box) : TMatrixCycle(box, 0xFF0000) {}
  QString KindName() const override { return QStringLiteral("shortTerm"); }
  int32_t StripHeight() const override { return 0; }
  void Paint(TPaintContext& canvas, int32_t top, int32_t bottom) override;
};

// The five layers of a chart box, in painting, hit-testing and saving order:
// cycle 4, long term, mid term, template, short term.
class TMatrixCycleManager : public TBoxMatrixCycles {
public:
  explicit TMatrixCycleManager(TQvChartBox* box);
  ~TMatrixCycleManager() override;

  const QString& DataPath() const { return dataPath_; }
  const QString& Template() const { return template_; }
  int LayerCount() const { return int(layers_.size()); }
  TMatrixCycle* Layer(int i) const { return layers_.at(size_t(i)).get(); }
  TMatrixCycle4* Cycle4() const;
  TLongTermMatrixCycle* LongTerm() const;
  TMidTermMatrixCycle* MidTerm() const;
  TTemplateCycle* TemplateLayer() const;
  TShortTermMatrixCycle* ShortTerm() const;

  // Loads the template and the market's four cycle files; a file already
  // loaded is not read again.
  void LoadFiles(const QString& templateName, const QString& market);
  void SetTemplateLayer(bool selected, TColor c1, TColor c2, TColor c3, TColor c4);
  void SetShortTerm(bool selected, TColor color);
  void SetMidTerm(bool selected, TColor color);
  void SetLongTerm(bool selected, TColor color);
  void SetCycle4(bool selected, TColor color);

  void Paint(TPaintContext& canvas) override;
  // The labelled point 1 or 2 of a selected layer under (x, y); null when none.
  TMatrixDataPoint* HitTest(int32_t x, int32_t y) const;
  void ClearAllInversions();

  void SaveToXml(pugi::xml_node& parent) const;
  void LoadFromXml(const pugi::xml_node& element);

private:
  TQvChartBox* box_;
  QString dataPath_, template_;
  std::vector<std::unique_ptr<TMatrixCycle>> layers_;
};

// The folders under the MatrixCycles folder, found without case; empty when
// the installation has none.
QString MatrixTemplatesDir();
QString MatrixMarketsDir();
// A market folder's name is one folder inside the markets folder: empty,
// ".", "..", or a name with a separator is refused.
bool IsSafeMarketName(const QString& name);
