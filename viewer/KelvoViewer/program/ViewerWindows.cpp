#include "ViewerWindows.h"

#include "CMainFrame.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "IMainFrame.h"
#include "ViewerWindowTypes.h"
#include "imageview/ImageViewModule.h"
#include "imageview/window/CImageViewWnd.h"
#include "thumbs/ThumbsModule.h"
#include "thumbs/strip/CTifThumbWnd.h"

std::unique_ptr<CViewerWndBase> CreateViewerWindowOfType(int type, CViewerView& view)
{
    // The slideshow window belongs to the slideshow engine, which this build does not have: its
    // type has no window, the view keeps a null entry and every action on it ends at its look-up.
    switch (type) {
    case kWndBrowser:
        return CreateThumbBrowserWindow(view);
    case kWndImageView: {
        // The TIFF page strip of the thumbnail lists stands beside the photo.
        std::unique_ptr<CViewerWndBase> window = CreateImageViewWindow(view);
        if (auto* imageView = dynamic_cast<CImageViewWnd*>(window.get())) {
            imageView->SetTiffStrip(&CTifThumbWnd::GetInstance());
            CTifThumbWnd::GetInstance().SetControl(view.GetViewerControl());
        }
        return window;
    }
    case kWndFullScreen:
        return CreateFullScreenWindow(view);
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
