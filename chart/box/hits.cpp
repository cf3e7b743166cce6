/*
 * Appends hits to a list and remembers, for bars within a fixed range, where each bar's first hit
 * sits, so lookups there need no scan.
 */
#include "chart/box/hits.h"

#include <algorithm>

namespace {
// Bars beyond any chart's are kept in the list but not indexed.
constexpr int32_t kIndexedBars = 1 << 26;
}  // namespace

int THits::Add(int32_t bar, uint8_t kind)
{
  hits_.push_back(THit{bar, kind});
  if (bar >= 0 && bar < kIndexedBars) {
    if (size_t(bar) >= firstAtBar_.size())
      firstAtBar_.resize(std::max(size_t(bar) + 1, firstAtBar_.size() * 2), 0);
    uint32_t& slot = firstAtBar_[size_t(bar)];
    // Later hits at the same bar leave the slot alone, so the first one answers.
    if (slot == 0)
      slot = uint32_t(hits_.size());
  }
  return int(hits_.size()) - 1;
}

void THits::Clear()
{
  hits_.clear();
  firstAtBar_.clear();
}

bool THits::FindHit(int32_t bar, uint8_t& kind) const
{
  if (bar >= 0 && size_t(bar) < firstAtBar_.size()) {
    const uint32_t slot = firstAtBar_[size_t(bar)];
    if (slot == 0)
      return false;
    kind = hits_[slot - 1].Kind;
    return true;
  }
  // An indexable bar past the array's end was never added, so only negative or huge bars need the
  // scan.
  if (bar >= 0 && bar < kIndexedBars)
    return false;
  for (const THit& h : hits_)
    if (h.Bar == bar) {
      kind = h.Kind;
      return true;
    }
  return false;
}
