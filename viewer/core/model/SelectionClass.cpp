/*
 * Reduces the selection in a thumbnail list to one class number: CountSelection tallies the items
 * by kind and ClassifySelection judges the tallies. Neither keeps state.
 */
#include "core/model/SelectionClass.h"

namespace viewer {

SelectionCounts CountSelection(const std::vector<int>& kinds)
{
    SelectionCounts counts;
    for (int kind : kinds) {
        switch (kind) {
        case MenuContentKind::Folder: ++counts.folders; break;
        case MenuContentKind::Photo: ++counts.photos; break;
        case MenuContentKind::ArchiveFolder: ++counts.archiveFolders; break;
        case MenuContentKind::ArchivePhoto: ++counts.archivePhotos; break;
        default: break;
        }
    }
    return counts;
}

int ClassifySelection(const SelectionCounts& c)
{
    // Each comparison adds 0 or 1, so this counts kinds, not items: 3 folders and 1 photo give 2,
    // which is Mixed. The tests below can then rely on at most one kind being present.
    const int kinds = (c.folders > 0) + (c.photos > 0) + (c.archiveFolders > 0) + (c.archivePhotos > 0);
    if (kinds > 1)
        return SelectionClass::Mixed;
    if (c.archiveFolders > 0)
        return SelectionClass::ArchiveFolders;
    if (c.folders == 1)
        return SelectionClass::OneFolder;
    if (c.folders > 1)
        return SelectionClass::Folders;
    if (c.photos == 1)
        return SelectionClass::OnePhoto;
    if (c.photos > 1)
        return SelectionClass::Photos;
    if (c.archivePhotos > 0)
        return SelectionClass::ArchivePhotos;
    return SelectionClass::Nothing;
}

} // namespace viewer
