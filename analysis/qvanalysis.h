#pragma once
// The contract of every analysis computed from a chart's bars and drawn on a
// chart view: indicators, report histograms, rhythm-zone reports. The holder
// (chart box slot, time-study pane, price-study strip) owns the analysis.

#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <pugixml.hpp>

#include "chart/box/boxlayers.h"
#include "core/time/datetime.h"

class QPainter;
class QWidget;
class TAlert;
class TChartView;

class TQvAnalysis : public TBoxAnalysis {
public:
  // Remembers the view and its chart's bar count; captions "Properties..." and
  // "Details...", details enabled, no alert.
  explicit TQvAnalysis(TChartView* view);
  // A bound alert is deleted from the alert list first.
  ~TQvAnalysis() override;
  TQvAnalysis(const TQvAnalysis&) = delete;
  TQvAnalysis& operator=(const TQvAnalysis&) = delete;

  // Virtual operations, in slot order.
  virtual void ShowProperties();
  virtual int GetLeft() const;
  virtual int GetTop() const;
  virtual int GetRight() const;
  virtual int GetBottom() const;
  virtual bool IsValid() const;
  virtual void WriteElementAttributes(pugi::xml_node& element) const;  // "AltertActive"
  virtual void ReadElementAttributes(const pugi::xml_node& element);
  virtual void Recompute();
  virtual bool CanAlert() const;
  virtual bool AlertConditionMet() const;
  virtual QString GetAlertGroupName() const;
  // The element name in workspaces and templates; each class also offers it
  // without an instance as ClassElementName().
  QString ElementName() const override;
  void Paint(QPainter& painter) override;
  // The boolean query after Paint; the base answers true.
  virtual bool PaintQuery() const;
  // Value tags of a bar from row y down; y moves past them.
  void DisplayValues(int32_t bar, QPainter& painter, int& y) override;
  virtual bool IsBarInRange(int32_t bar) const;
  virtual bool HasVisibleLines() const;
  virtual QWidget* CreateAlertSetupForm();
  virtual QString GetAlertDescription() const;
  virtual QString GetAlertName() const;

  static QString ClassElementName();  // "TQvAnalysis"

  // Re-reads the chart's bar count, then Recompute; errors of Recompute pass on.
  void Recalculate() override;
  int32_t DateToBar(TDateTime date) const;
  // DisplayValues when the bar is in range.
  void DrawDataWindowValues(int32_t bar, QPainter& painter, int& y) override;
  // One value line "  name = value" at the left edge, on white; y moves down one line.
  void DrawValueTag(const QString& name, const QString& valueText, int& y, QPainter& painter,
                    const QColor& valueColor, const QColor& nameColor);
  // A child element named ElementName with the attributes written into it.
  pugi::xml_node SaveToXML(pugi::xml_node& parent) const;
  // CanAlert, the alert-active flag and AlertConditionMet, in that order.
  bool IsAlertTriggered() const;

  // The value in the chart's price format, whole price, no blanks; empty
  // without a chart.
  QString FormatPrice(float value) const;
  // Adds an indicator alert of this analysis to the main window's alert list
  // and keeps it as the bound alert; nothing without a list.
  void CreateAlert();
  // Removes the bound alert from the alert list.
  void DeleteAlert();

  std::function<void()> PropertiesHandler();
  QString GetPropertiesCaption() const { return propertiesCaption_; }
  QString GetDetailsCaption() const { return detailsCaption_; }
  bool DetailsEnabled() const { return detailsEnabled_; }
  bool HasProperties() const { return detailsEnabled_; }
  bool AlertActive() const { return alertActive_; }
  void SetAlertActive(bool on) { alertActive_ = on; }
  int32_t BarCount() const { return barCount_; }
  TChartView* View() const { return view_; }
  TAlert* Alert() const { return alert_; }

protected:
  void SetPropertiesCaption(const QString& text) { propertiesCaption_ = text; }
  void SetDetailsCaption(const QString& text) { detailsCaption_ = text; }
  void SetDetailsEnabled(bool on) { detailsEnabled_ = on; }
  void SetHasProperties(bool on) { detailsEnabled_ = on; }

private:
  TAlert* alert_ = nullptr;
  TChartView* view_;
  QString propertiesCaption_;
  QString detailsCaption_;
  bool detailsEnabled_ = true;
  int32_t barCount_ = 0;
  bool alertActive_ = false;
};
