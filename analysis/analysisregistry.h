#pragma once
// Element names of the stored analyses and their XML constructors, in the
// order the loaders test them.

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>

class TChartView;
class TQvAnalysis;
class TQvTimeStudyBox;

// "adx" ... "vol", "histogram", "trz": the pane analyses.
const QStringList& PaneElementNames();
// "ma", "trma", "vma", "maPercent", "monotonicATR", "bollinger".
const QStringList& ChartIndicatorElementNames();

// The pane analysis of an element ("storchRsi" reads as "qvOscillator");
// nullptr for a name that is none of them. Errors of the constructor pass on.
std::unique_ptr<TQvAnalysis> CreatePaneAnalysis(TChartView* view, const pugi::xml_node& element,
                                                TQvTimeStudyBox* pane);
// The price-window indicator of an element and the chart box slot it goes to;
// nullptr for another name.
std::unique_ptr<TQvAnalysis> CreateChartIndicator(TChartView* view,
                                                  const pugi::xml_node& element, int& slot);

class TQvChartBox;

// The chart box's price-window indicators into the element "indicators" under
// parent, each only while it has a visible line.
void SaveChartIndicators(const TQvChartBox& box, pugi::xml_node& parent);
// The indicators of an "indicators" element into their slots of the box; other
// element names are skipped, and a failing one is logged and left out.
void LoadChartIndicators(TQvChartBox& box, const pugi::xml_node& element);
