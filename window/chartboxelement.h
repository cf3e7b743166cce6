#pragma once
// The chart box's workspace element "chartbox": the visible range and margins,
// the box's switches, which chart it shows (chart record, spread, live symbol or
// training chart), the tick-data settings, log scale, then the elements of the
// objects the box owns.

#include <QString>
#include <cstdint>
#include <pugixml.hpp>

class TQvChartBox;

// Appends "chartbox" to parent.
void SaveChartBoxElement(const TQvChartBox& box, pugi::xml_node& parent);
// Reopens the chart of a "chartbox" element into the box. False, with a reason,
// when it cannot: a live chart without symbol or interval (checked first), a
// live chart while no feed is connected (the reason is the symbol), or a chart
// that does not open; nothing of the element's children is read then.
bool LoadChartBoxElement(TQvChartBox& box, const pugi::xml_node& element, bool liveFeedConnected,
                         int32_t feedKind, QString& reason);
