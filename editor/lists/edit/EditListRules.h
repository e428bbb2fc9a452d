#pragma once

// What the editable lists (the basket list, the photo strip, the collage list) take from the
// edit set, which drops they accept, and which photo the strip moves to when one is removed.

#include "lists/sync/CThumbListSyncMgr.h"

#include <string>
#include <vector>

namespace editorlists {

// The entries a list shows, in the set's order: with edited-only set only modified ones, and
// only supported images whose file is there now (absent ones keep their row and come back).
std::vector<EditEntry> ListedEntries(const std::vector<EditEntry>& entries, int editedOnly);

// A drag is taken (as a copy) when at least one of its files is an editable photo.
bool AcceptsDrop(const std::vector<std::u16string>& paths);

// The strip's neighbour of the photo removed at `index` of `count`: the one after it, or the
// one before when it was the last. `selectAfter` is that photo's index once the removal is done.
struct Neighbour {
    int index { -1 };
    int selectAfter { -1 };
};
Neighbour NeighbourOfRemoved(int index, int count);

// Paths that were selected before a reload and are listed after it, in their former order.
std::vector<std::u16string> StillListed(
    const std::vector<std::u16string>& selected, const std::vector<EditEntry>& listed);

} // namespace editorlists
