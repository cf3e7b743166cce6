/*
 * Looks up the owner registered for a pane by the pane's address; it owns neither, so an entry
 * must be erased before its pane dies.
 */
#include "analysis/paneowner.h"

#include <unordered_map>

namespace {
std::unordered_map<const TQvTimeStudyBox*, TPaneOwner*>& Owners()
{
  static std::unordered_map<const TQvTimeStudyBox*, TPaneOwner*> owners;
  return owners;
}
}  // namespace

TPaneOwner* PaneOwnerOf(const TQvTimeStudyBox* pane)
{
  const auto it = Owners().find(pane);
  // Uses find because operator[] would insert a null entry for an unknown pane.
  return it == Owners().end() ? nullptr : it->second;
}

void SetPaneOwner(const TQvTimeStudyBox* pane, TPaneOwner* owner)
{
  if (owner)
    Owners()[pane] = owner;
  else
    Owners().erase(pane);
}
