#include "ViewerWindows.h"

#include "CMainFrame.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "IMainFrame.h"
#include "ViewerWindowTypes.h"

std::unique_ptr<CViewerWndBase> CreateViewerWindowOfType(int type, CViewerView& view)
{
    // TO WIRE: the browser, image view and full-screen windows are made by their modules:
    //   kWndBrowser    -> CreateThumbBrowserWindow(view)  from "thumbs/ThumbsModule.h"
    //   kWndImageView  -> CreateImageViewWindow(view)     from "imageview/ImageViewModule.h"
    //   kWndFullScreen -> CreateFullScreenWindow(view)    from "imageview/ImageViewModule.h"
    // (and link viewer_thumbs and viewer_imageview in CMakeLists.txt). The slideshow window
    // belongs to the slideshow engine. Until a module is linked its type has no window: the
    // view keeps a null entry and every action on that window ends at its look-up.
    (void)view;
    switch (type) {
    case kWndBrowser:
    case kWndImageView:
    case kWndSlideShow:
    case kWndFullScreen:
    default:
        return nullptr;
    }
}

void InstallViewerFactories(ViewerWndFactory windows)
{
    SetMainFrameFactory([](CViewerView& view) -> std::unique_ptr<IMainFrame> { return std::make_unique<CMainFrame>(view); });
    if (windows)
        SetViewerWndFactory(std::move(windows));
    else
        SetViewerWndFactory([](int type, CViewerView& view) { return CreateViewerWindowOfType(type, view); });
}
