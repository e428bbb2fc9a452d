#include "JoinedPhotoWindows.h"

#include "ArchivePasswordPrompt.h"
#include "NaviThumbStrip.h"
#include "PhotoRecords.h"
#include "browse/cloud/StoviaCache.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"

using namespace content;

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

// A photo shown in the image view moves its thumbnail strip and goes into the recent list when
// it is a photo file of a plain folder outside the cloud drive's mirror (those are the drive's
// copies, listed by the drive itself).
class JoinedImageViewWnd : public PasswordJoined<CImageViewWnd> {
public:
    using PasswordJoined<CImageViewWnd>::PasswordJoined;

    void OnPageShown(int pageCount, const char16_t* path, IZPContentBase* content) override
    {
        CImageViewWnd::OnPageShown(pageCount, path, content);
        CZPVImagePageView* page = GetPageView();
        TellThumbStripsPhotoShown(page);
        CZPFolder* folder = page ? page->GetFirstFolder() : nullptr;
        std::shared_ptr<PhotoRecords> records = SharePhotoRecords();
        IStoviaPaneDrive* drive = GetStoviaDrive();
        if (records && path && *path && content && content->GetKind() == kKindPhoto && folder
            && folder->GetKind() == kKindFolder && !(drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), path)))
            records->AddRecent(path);
    }
};

} // namespace

std::unique_ptr<CViewerWndBase> CreateJoinedImageViewWindow(CViewerView& view)
{
    return std::make_unique<JoinedImageViewWnd>(&view);
}

std::unique_ptr<CViewerWndBase> CreateJoinedFullScreenWindow(CViewerView& view)
{
    return std::make_unique<PasswordJoined<CFullScreenImageViewWnd>>(&view);
}
