#pragma once
// Adding the hits of a study.

#include <cstdint>

#include "chart/box/hits.h"

// Appends a hit; answers its index.
int AddHit(THits& hits, int32_t bar, uint8_t kind);
// A hit whose kind comes from a trend code: 0 down gives kind 1, 1 flat kind 0,
// 2 up kind 2; other codes kind 0.
int AddMappedHit(THits& hits, int32_t bar, uint8_t trendCode);
