#pragma once
// What every pane indicator shares: its parameter record, the XML constructor,
// the element name and the attribute round trip, the properties caption and
// the empty details caption.

#include <QString>
#include <memory>
#include <pugixml.hpp>

#include "analysis/tianalysis.h"
#include "core/files/xmlattr.h"

template <typename TSelf, typename TP>
class TPaneIndicatorOf : public TTITimeStudyAnalysis {
public:
  using TParams = TP;

  TPaneIndicatorOf(TChartView* view, const TP& params, TQvTimeStudyBox* pane)
    : TTITimeStudyAnalysis(view, pane), p_(params)
  {
    SetPropertiesCaption(TSelf::Caption());
    SetDetailsCaption(QString());
  }

  // Reads the attributes (the defaults where missing), then constructs.
  static std::unique_ptr<TQvAnalysis> CreateForXML(TChartView* view,
                                                   const pugi::xml_node& element,
                                                   TQvTimeStudyBox* pane)
  {
    TP params;
    TSelf::ReadParams(element, params);
    auto analysis = std::make_unique<TSelf>(view, params, pane);
    analysis->SetAlertActive(XmlAttrBool(element, "AltertActive", false));
    return analysis;
  }

  QString ElementName() const override { return TSelf::ClassElementName(); }
  void WriteElementAttributes(pugi::xml_node& element) const override
  {
    TTITimeStudyAnalysis::WriteElementAttributes(element);
    TSelf::WriteParams(element, p_);
  }
  void ReadElementAttributes(const pugi::xml_node& element) override
  {
    TTITimeStudyAnalysis::ReadElementAttributes(element);
    TSelf::ReadParams(element, p_);
  }
  const TP& Params() const { return p_; }

protected:
  TP p_;
};
