#include "JoinedPhotoWindows.h"

#include "ArchivePasswordPrompt.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"

namespace {

// The page view exists only once the window is made, so the prompt is joined right after.
template <class Window> class PasswordJoined : public Window {
public:
    using Window::Window;

    int CreateWnd(HWND parent, LPARAM argument) override
    {
        const int created = Window::CreateWnd(parent, argument);
        if (auto* page = Window::GetPageView())
            JoinArchivePasswords(*page);
        return created;
    }
};

} // namespace

std::unique_ptr<CViewerWndBase> CreateJoinedImageViewWindow(CViewerView& view)
{
    return std::make_unique<PasswordJoined<CImageViewWnd>>(&view);
}

std::unique_ptr<CViewerWndBase> CreateJoinedFullScreenWindow(CViewerView& view)
{
    return std::make_unique<PasswordJoined<CFullScreenImageViewWnd>>(&view);
}
