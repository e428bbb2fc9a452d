#include "thumbs/ThumbsModule.h"

#include "content/bitmap/BitmapThumbnailOps.h"
#include "thumbs/browser/CThumbnailWnd.h"
#include "thumbs/browser/ShellIconLists.h"

std::unique_ptr<CViewerWndBase> CreateThumbBrowserWindow(CViewerView& view)
{
    // The lists draw the contents' thumbnails through the bitmap operations of the content
    // model; installing them again is harmless.
    InstallBitmapThumbnailOps();
    InstallShellIconLists();
    return std::make_unique<CThumbnailWnd>(view);
}
