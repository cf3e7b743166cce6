#pragma once
// Ratio-set files: the rows of one ratio table as a small XML document, root
// "Qv4" (version "4.01") holding one "set" element with a "row" per table row
// ("selected", "value", "value1" ..., and "width" and "color" when the table
// has those controls).

#include <QString>
#include <functional>
#include <pugixml.hpp>
#include <vector>

#include "core/text/colors.h"

struct TRatioSetRow {
  bool Selected = false;
  std::vector<QString> Values;  // field texts, "." as the decimal mark
  int Width = 1;
  TColor Color = 0;
};

struct TRatioSetShape {
  int EditCount = 1;
  bool HasWidth = false;
  bool HasColor = false;
};

// Writes the rows (through a temporary file renamed over the old one); before
// the write, beforeWrite may add to the root element. False (logged) on failure.
bool WriteRatioSetFile(const QString& path, const TRatioSetShape& shape, const std::vector<TRatioSetRow>& rows,
                       const std::function<void(pugi::xml_node root)>& beforeWrite = {});

enum class TRatioSetRead { kMissing, kNoSet, kUnreadable, kRead };

// Reads at most maxRows rows, each value shown in the shortest general form;
// absent attributes read as "selected" false, values 0, width 1, colour 0. The
// whole file is checked first: malformed XML or a value that is no number
// answers kUnreadable (logged) and no rows. onSet sees the "set" element.
TRatioSetRead ReadRatioSetFile(const QString& path, const TRatioSetShape& shape, int maxRows,
                               std::vector<TRatioSetRow>& rows,
                               const std::function<void(pugi::xml_node set)>& onSet = {});

// The shortest general text of a number: 0.618, 1, 4.236.
QString RatioGeneralText(double value);
