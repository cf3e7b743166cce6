#pragma once
// Reading an indicator's stored parameters: every number is held to a range no
// real indicator leaves (a length, offset or level; a pen at most 20 pixels).

#include <cstdint>
#include <cstring>
#include <pugixml.hpp>

#include "core/files/xmlattr.h"

constexpr int32_t kMaxIndicatorParameter = 100'000;
constexpr double kMaxIndicatorLevel = 1e9;

// A whole-number parameter; names ending in "Width" are pen widths.
inline int32_t IndicatorIntAttr(const pugi::xml_node& e, const char* name, int32_t def)
{
  const size_t n = std::strlen(name);
  if (n >= 5 && std::strcmp(name + n - 5, "Width") == 0)
    return XmlAttrIntIn(e, name, def, 0, 20);
  return XmlAttrIntIn(e, name, def, -kMaxIndicatorParameter, kMaxIndicatorParameter);
}

// A level or factor.
inline float IndicatorFloatAttr(const pugi::xml_node& e, const char* name, float def)
{
  return float(XmlAttrFloatIn(e, name, def, -kMaxIndicatorLevel, kMaxIndicatorLevel));
}
