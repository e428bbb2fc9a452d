#pragma once

// The cache manager as the thumbnail list sets it up at the default thumbnail size: the list is
// shown and its cells are 150 pixels square, so large thumbnails are cut to the cells' picture
// area as they are set.

#include "CZPCacheManager.h"
#include "thumbs/cells/CThumbCellLayout.h"

// The settings' default for "DrawThumbnailSize".
constexpr int kListCellSize = 150;

inline void SetUpAsThumbnailList(CZPCacheManager& manager)
{
    InstallThumbCellLayout(manager);
    manager.SetCellSize(kListCellSize, kListCellSize);
    manager.SetListShown(1);
}
