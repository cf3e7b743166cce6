/*
 * Stores names as a tree kept in flat tables: nodes_ holds the nodes by number, with the root at
 * 0, and children_ maps a parent and a character to the child. Add grows the tree one character at
 * a time, and the lookups walk it through Child, which answers -1 when the path ends. Lower
 * positions win wherever names share a node.
 */
#include "formulas/language/nameindex.h"

#include <algorithm>

namespace {
// Node 1 with 'A' (0x41) gives 0x10041: the character fills the low 16 bits, so no two pairs share
// a key.
uint64_t Key(int32_t node, char16_t c) { return (uint64_t(uint32_t(node)) << 16) | c; }
}  // namespace

TNameIndex::TNameIndex() { Clear(); }

void TNameIndex::Clear()
{
  nodes_.assign(1, TNode());
  children_.clear();
  lengths_.clear();
}

int32_t TNameIndex::Child(int32_t node, char16_t c) const
{
  const auto it = children_.find(Key(node, c));
  return it == children_.end() ? -1 : it->second;
}

void TNameIndex::Add(QStringView upper, int32_t pos)
{
  if (upper.isEmpty())
    return;
  int32_t node = 0;
  for (QChar ch : upper) {
    int32_t next = Child(node, ch.unicode());
    if (next < 0) {
      next = int32_t(nodes_.size());
      TNode n;
      n.Depth = nodes_[size_t(node)].Depth + 1;
      nodes_.push_back(n);
      children_.emplace(Key(node, ch.unicode()), next);
    }
    node = next;
    // Taken after push_back, which may move the nodes.
    TNode& n = nodes_[size_t(node)];
    n.First = std::min(n.First, pos);
  }
  TNode& end = nodes_[size_t(node)];
  // A name added twice keeps its lowest position, whatever the order of the calls.
  end.Terminal = end.Terminal < 0 ? pos : std::min(end.Terminal, pos);
  lengths_.emplace(pos, int32_t(upper.size()));
}

int32_t TNameIndex::Length(int32_t pos) const
{
  const auto it = lengths_.find(pos);
  return it == lengths_.end() ? 0 : it->second;
}

int32_t TNameIndex::Exact(QStringView head, QStringView tail) const
{
  int32_t node = 0;
  for (QStringView part : {head, tail})
    for (QChar ch : part) {
      node = Child(node, ch.unicode());
      if (node < 0)
        return -1;
    }
  return node == 0 ? -1 : nodes_[size_t(node)].Terminal;
}

bool TNameIndex::HasPrefix(QStringView prefix) const
{
  int32_t node = 0;
  for (QChar ch : prefix) {
    node = Child(node, ch.unicode());
    if (node < 0)
      return false;
  }
  return true;
}

int32_t TNameIndex::LongestMatch(QStringView head, QStringView tail) const
{
  const int64_t n = head.size() + tail.size();
  if (n == 0)
    return -1;
  auto at = [&](int64_t i) { return i < head.size() ? head[i].unicode() : tail[i - head.size()].unicode(); };
  // The path of the text through the tree; path[d - 1] is the node at depth d.
  std::vector<int32_t> path;
  int32_t first = INT32_MAX;
  int32_t node = 0;
  while (int64_t(path.size()) < n) {
    node = Child(node, at(int64_t(path.size())));
    if (node < 0)
      break;
    path.push_back(node);
    // A name that is a prefix of the text.
    if (nodes_[size_t(node)].Terminal >= 0)
      first = std::min(first, nodes_[size_t(node)].Terminal);
  }
  const int64_t depth = int64_t(path.size());
  const auto whole = [&] { return depth == n ? nodes_[size_t(path.back())].Terminal : -1; };
  // Names that begin with the whole text.
  if (depth == n)
    first = std::min(first, nodes_[size_t(path.back())].First);
  if (first == INT32_MAX)
    return -1;
  // A first name at least as long as the text leaves only a name equal to all of it.
  if (Length(first) >= n)
    return whole();
  int32_t match = first;
  for (int64_t k = Length(first) + 1;; ++k) {
    // The first name beginning with the text's first k characters.
    if (k > depth)
      return match;
    const TNode& at_k = nodes_[size_t(path[size_t(k - 1)])];
    // With M at 0, MAX at 1 and MA at 2, the text MA+1 finds M first; at k = 2 First is 1 but
    // Terminal is 2, so MA is passed over and M is returned.
    if (at_k.Terminal == at_k.First)
      match = at_k.First;
    if (k >= n)
      return whole();
  }
}
