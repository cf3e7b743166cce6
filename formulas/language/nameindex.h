#pragma once
// The names of a formula namespace by list position, for the parser's longest
// match: a tree of the upper-cased names, each node knowing the first position
// of the names through it and of the name ending at it. A lookup costs the
// length of the name found, not the number of names.

#include <QStringView>
#include <cstdint>
#include <unordered_map>
#include <vector>

class TNameIndex {
public:
  TNameIndex();
  void Clear();
  // Adds the upper-cased name at position pos (empty names are left out).
  void Add(QStringView upper, int32_t pos);
  // The first position whose name is head followed by tail, or -1.
  int32_t Exact(QStringView head, QStringView tail = {}) const;
  // LongestMatch (parser.h) over the names in position order, for the text head
  // followed by tail; -1 for none.
  int32_t LongestMatch(QStringView head, QStringView tail = {}) const;
  // Whether any name begins with the prefix.
  bool HasPrefix(QStringView prefix) const;
  // The length of the name at a position that was added.
  int32_t Length(int32_t pos) const;

private:
  struct TNode {
    int32_t First = INT32_MAX;  // first position of the names through this node
    int32_t Terminal = -1;      // first position of the name ending here
    int32_t Depth = 0;
  };
  int32_t Child(int32_t node, char16_t c) const;
  std::vector<TNode> nodes_;
  std::unordered_map<uint64_t, int32_t> children_;  // node << 16 | character
  std::unordered_map<int32_t, int32_t> lengths_;
};
