/*
 * Keeps the one installed layers object in a function-local static; SetChartBoxLayers replaces and
 * frees the previous one, while ChartBoxLayers lends a pointer without ownership.
 */
#include "chart/box/boxlayers.h"

#include <utility>

namespace {

std::unique_ptr<TChartBoxLayers>& Installed()
{
  static std::unique_ptr<TChartBoxLayers> layers;
  return layers;
}

}  // namespace

TChartBoxLayers* ChartBoxLayers() { return Installed().get(); }

void SetChartBoxLayers(std::unique_ptr<TChartBoxLayers> layers) { Installed() = std::move(layers); }
