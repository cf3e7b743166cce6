#include "analysis/hits.h"

int THits::Add(int32_t bar, uint8_t kind)
{
  hits_.push_back(THit{bar, kind});
  firstAtBar_.try_emplace(bar, hits_.size() - 1);
  return int(hits_.size()) - 1;
}

void THits::Clear()
{
  hits_.clear();
  firstAtBar_.clear();
}

bool THits::FindHit(int32_t bar, uint8_t& kind) const
{
  const auto it = firstAtBar_.find(bar);
  if (it == firstAtBar_.end())
    return false;
  kind = hits_[it->second].Kind;
  return true;
}

int AddHit(THits& hits, int32_t bar, uint8_t kind) { return hits.Add(bar, kind); }

int AddMappedHit(THits& hits, int32_t bar, uint8_t trendCode)
{
  uint8_t kind = 0;
  if (trendCode == 0)
    kind = 1;
  else if (trendCode == 2)
    kind = 2;
  return hits.Add(bar, kind);
}
