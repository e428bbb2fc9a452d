#include "thumbs/ThumbsModule.h"

#include "thumbs/browser/CThumbnailWnd.h"

std::unique_ptr<CViewerWndBase> CreateThumbBrowserWindow(CViewerView& view)
{
    return std::make_unique<CThumbnailWnd>(view);
}
