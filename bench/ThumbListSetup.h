#pragma once

// The cache manager as the thumbnail list sets it up at the default thumbnail size (the list
// shown, 150-pixel cells, so large thumbnails are cut to the cells' picture area as they are
// set), and the requests the list makes when it opens a folder.

#include "suitelists/CZPCacheManager.h"
#include "content/folders/CZPFolder.h"
#include "cells/CThumbCellLayout.h"
#include "thumbs/ThumbsModule.h"
#include "suitelists/ListRequests.h"

#include <algorithm>

// The settings' default for "DrawThumbnailSize".
constexpr int kListCellSize = 150;

// Opens the cache ("Thumbnail"), sets the manager up as the list does and starts it; false
// when the cache folder cannot be had.
inline bool StartAsThumbnailList(suitelists::CZPCacheManager& manager)
{
    if (!manager.SetCacheFolder(u"Thumbnail"))
        return false;
    viewer::InstallThumbCellLayout(manager);
    manager.SetCellSize(kListCellSize, kListCellSize);
    manager.SetListShown(1);
    manager.StartThread();
    return true;
}

// What the list asks for with its first `screenful` items visible.
inline void RequestAsThumbnailList(suitelists::CZPCacheManager& manager, content::CZPFolder* folder, int screenful)
{
    const int end = std::min(folder->GetCount(), screenful) - 1;
    suitelists::RequestLocalListThumbnails(
        [&manager](content::CZPFolder* f, int first, int last, int visibleFirst, int visibleLast, int queue, int wake,
            int enable) { manager.RequestContent(f, first, last, visibleFirst, visibleLast, queue, wake, enable); },
        folder, 0, end, 1);
}

// Whether the reopen found every thumbnail it was asked for: small ones of the whole folder,
// large ones of the list's span.
inline bool HasListThumbnails(content::CZPFolder* folder, int screenful)
{
    const int count = folder->GetCount();
    const suitelists::ThumbnailSpan span = suitelists::LargeThumbnailSpan(0, std::min(count, screenful) - 1, count);
    for (int i = 0; i < count; ++i) {
        content::ContentRefPtr<content::IZPContentBase> item = folder->GetAt(i);
        int32_t small = 0, large = 1;
        if (!item || !item->HasThumbnail(small) || (i >= span.from && i <= span.to && !item->HasThumbnail(large)))
            return false;
    }
    return true;
}
