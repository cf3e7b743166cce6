#pragma once
// The hits of a set-up study on one chart: (bar, kind) in the order they were
// added, with a per-bar index so painting finds a bar's first hit at once.

#include <cstddef>
#include <cstdint>
#include <vector>

struct THit {
  int32_t Bar = 0;  // 1-based
  uint8_t Kind = 0;
};

class THits {
public:
  // Appends a hit and answers its index.
  int Add(int32_t bar, uint8_t kind);
  void Clear();
  int Count() const { return int(hits_.size()); }
  const THit& Item(int index) const { return hits_[size_t(index)]; }
  // True and the kind of the first hit added at the bar.
  bool FindHit(int32_t bar, uint8_t& kind) const;

private:
  std::vector<THit> hits_;
  // Index + 1 of the first hit at each bar (0: none), for bars 0 .. size - 1.
  std::vector<uint32_t> firstAtBar_;
};
