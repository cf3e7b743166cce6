/*
 * Turns stored XML elements into analysis objects by looking up the element name in one of two
 * tables, one for pane analyses and one for price-window indicators. A row pairs a class's element
 * name with its XML constructor, and a price-window row adds the chart box slot. The public name
 * lists are copied from the same tables, so names and constructors stay in step. Loading builds an
 * indicator per known child element and moves it into its slot; saving walks the slots in turn.
 */
#include "analysis/analysisregistry.h"

#include <functional>
#include <utility>
#include <vector>

#include "analysis/histograms/histogramanalysis.h"
#include "analysis/indicators/paneindicators.h"
#include "analysis/indicators/priceindicators.h"
#include "chart/box/chartbox.h"
#include "core/log/log.h"
#include "timing/zones/trzreport.h"

namespace {

using TPaneMaker = std::function<std::unique_ptr<TQvAnalysis>(
    TChartView*, const pugi::xml_node&, TQvTimeStudyBox*)>;
using TChartMaker = std::function<std::unique_ptr<TQvAnalysis>(TChartView*, const pugi::xml_node&)>;

// T must offer a ClassElementName and a CreateForXML that fits TPaneMaker; a class without them
// fails to compile here.
template <typename T>
std::pair<QString, TPaneMaker> Pane()
{
  return {T::ClassElementName(), &T::CreateForXML};
}

const std::vector<std::pair<QString, TPaneMaker>>& PaneMakers()
{
  // Built on the first call, so the table does not depend on the order in which other files set up
  // their static objects.
  static const std::vector<std::pair<QString, TPaneMaker>> makers = {
      Pane<TTIADXAnalysis>(),
      Pane<TTIATRAnalysis>(),
      Pane<TTIDIAnalysis>(),
      Pane<TTiVTFAnalysis>(),
      Pane<TTiHVRAnalysis>(),
      Pane<TTiMACDAnalysis>(),
      Pane<TTiMAOSCAnalysis>(),
      Pane<TTiOpIntAnalysis>(),
      Pane<TTiRocAnalysis>(),
      Pane<TTiRSIAnalysis>(),
      Pane<TTiCCIAnalysis>(),
      Pane<TTiSTOCHAnalysis>(),
      Pane<TTiStochRSIAnalysis>(),
      Pane<TQvStochastic>(),
      Pane<TTiBollingerPositionAnalysis>(),
      Pane<TTiBollingerWidthAnalysis>(),
      Pane<TTIForceIndexAnalysis>(),
      Pane<TTiVOLAnalysis>(),
      Pane<THistogramAnalysis>(),
      Pane<TTRZReport>(),
  };
  return makers;
}

// The slot travels with the constructor because the created object alone does not tell the loader
// where in the box it belongs.
struct TChartEntry {
  QString name;
  TChartMaker make;
  int slot;
};

const std::vector<TChartEntry>& ChartMakers()
{
  static const std::vector<TChartEntry> makers = {
      {TTIMovingAverageLineAnalysis::ClassElementName(), &TTIMovingAverageLineAnalysis::CreateForXML, ciMovingAverageLines},
      {TTITrueRangeMovingAverageAnalysis::ClassElementName(), &TTITrueRangeMovingAverageAnalysis::CreateForXML, ciTrueRangeMovingAverage},
      {TTIVanticMovingAverageAnalysis::ClassElementName(), &TTIVanticMovingAverageAnalysis::CreateForXML, ciVanticMovingAverage},
      {TTIMovingAveragePercentAnalysis::ClassElementName(), &TTIMovingAveragePercentAnalysis::CreateForXML, ciMovingAveragePercent},
      {TTIMonotonicATRAnalysis::ClassElementName(), &TTIMonotonicATRAnalysis::CreateForXML, ciMonotonicATR},
      {TTIBollingerAnalysis::ClassElementName(), &TTIBollingerAnalysis::CreateForXML, ciBollinger},
  };
  return makers;
}

}  // namespace

const QStringList& PaneElementNames()
{
  static const QStringList names = [] {
    QStringList n;
    for (const auto& [name, make] : PaneMakers())
      n << name;
    return n;
  }();
  return names;
}

const QStringList& ChartIndicatorElementNames()
{
  static const QStringList names = [] {
    QStringList n;
    for (const TChartEntry& e : ChartMakers())
      n << e.name;
    return n;
  }();
  return names;
}

std::unique_ptr<TQvAnalysis> CreatePaneAnalysis(TChartView* view, const pugi::xml_node& element,
                                                TQvTimeStudyBox* pane)
{
  QString name = QString::fromUtf8(element.name());
  // Replaced before the search, so this second spelling needs no row of its own in the table.
  if (name == QLatin1String("storchRsi"))
    name = TTiStochRSIAnalysis::ClassElementName();
  for (const auto& [key, make] : PaneMakers())
    if (key == name)
      return make(view, element, pane);
  return nullptr;
}

std::unique_ptr<TQvAnalysis> CreateChartIndicator(TChartView* view,
                                                  const pugi::xml_node& element, int& slot)
{
  const QString name = QString::fromUtf8(element.name());
  for (const TChartEntry& e : ChartMakers()) {
    if (e.name == name) {
      // Set before the constructor runs: slot can be 0 or more even when make gives back nullptr,
      // which is why LoadChartIndicators tests both.
      slot = e.slot;
      return e.make(view, element);
    }
  }
  slot = -1;
  return nullptr;
}

void SaveChartIndicators(const TQvChartBox& box, pugi::xml_node& parent)
{
  pugi::xml_node indicators = parent.append_child("indicators");
  // Elements are written in slot order, not table order. An empty slot gives a null pointer and is
  // passed over; with nothing to save, "indicators" remains as an empty element.
  for (int slot = 0; slot < ciSlotCount; ++slot)
    if (const TQvAnalysis* a = box.Indicator(slot); a && a->HasVisibleLines())
      a->SaveToXML(indicators);
}

void LoadChartIndicators(TQvChartBox& box, const pugi::xml_node& element)
{
  for (pugi::xml_node child : element.children()) {
    if (child.type() != pugi::node_element)
      continue;
    // The try block sits inside the loop so that one failing element does not stop those after it.
    // An unknown name yields nullptr instead of an exception and so is not logged.
    try {
      int slot = -1;
      std::unique_ptr<TQvAnalysis> a = CreateChartIndicator(box.View(), child, slot);
      if (a && slot >= 0)
        box.SetIndicator(slot, std::move(a));
    } catch (...) {
      LogError(QStringLiteral("Unable to run indicator ") + QString::fromUtf8(child.name()));
    }
  }
}
