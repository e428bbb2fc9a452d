#include "thumbs/ThumbsModule.h"

#include "content/bitmap/BitmapThumbnailOps.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "suitelists/ShellIconLists.h"
#include "cells/CThumbCellLayout.h"

#include "core/model/CViewerModel.h"
#include "suitelists/CZPCacheManager.h"
#include "core/view/CViewerView.h"

namespace viewer {

using namespace skin;

using namespace content;

using namespace suitelists;

std::unique_ptr<CViewerWndBase> CreateThumbBrowserWindow(CViewerView& view)
{
    // The lists draw the contents' thumbnails through the bitmap operations of the content
    // model; installing them again is harmless.
    InstallBitmapThumbnailOps();
    InstallShellIconLists();
    // The loader cuts large thumbnails to the cells' picture area, so photos of any shape
    // stand on one line in the list.
    if (CViewerModel* model = view.GetViewerModel())
        InstallThumbCellLayout(model->GetCacheManager());
    return std::make_unique<CThumbnailWnd>(view);
}

void InstallThumbCellLayout(CZPCacheManager& loader)
{
    loader.SetCellLayoutSource([](int cellWidth) {
        static const CThumbCellLayout table;
        const ThumbCellMetrics row = table.FindMetrics(cellWidth);
        return CZPCacheManager::CellLayout { row.innerSideInset, row.innerTopInset, row.pictureWidth,
            row.pictureHeight };
    });
}

} // namespace viewer
