/*
 * Creates the normal and full-screen image windows as CViewerWndBase, so that callers need not
 * include the concrete classes.
 */
#include "imageview/ImageViewModule.h"

#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"

namespace viewer {

std::unique_ptr<CViewerWndBase> CreateImageViewWindow(CViewerView& view)
{
    return std::make_unique<CImageViewWnd>(&view);
}

std::unique_ptr<CViewerWndBase> CreateFullScreenWindow(CViewerView& view)
{
    return std::make_unique<CFullScreenImageViewWnd>(&view);
}

} // namespace viewer
