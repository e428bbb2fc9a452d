#include "JoinedPhotoWindows.h"

#include "ArchivePasswordPrompt.h"
#include "NaviThumbStrip.h"
#include "PhotoRecords.h"
#include "browse/cloud/StoviaCache.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "imageview/page/CZPVFullScreenImagePageView.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/RecentPhotoSink.h"
#include "imageview/window/CFullScreenImageViewWnd.h"
#include "imageview/window/CImageViewWnd.h"

namespace viewer {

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

// A photo shown in the image view moves its thumbnail strip.
class JoinedImageViewWnd : public PasswordJoined<CImageViewWnd> {
public:
    using PasswordJoined<CImageViewWnd>::PasswordJoined;

    void OnPageShown(int pageCount, const char16_t* path, IZPContentBase* content) override
    {
        CImageViewWnd::OnPageShown(pageCount, path, content);
        TellThumbStripsPhotoShown(GetPageView());
    }
};

// The photos looked at in either photo window go into the program's recent list; the cloud
// drive's mirror holds the drive's copies, which it lists itself.
void JoinRecentList()
{
    SetRecentPhotoSink({
        [](const std::u16string& path) {
            if (std::shared_ptr<PhotoRecords> records = SharePhotoRecords())
                records->AddRecent(path);
        },
        [](const std::u16string& path) {
            IStoviaPaneDrive* drive = GetStoviaDrive();
            return drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), path);
        },
    });
}

} // namespace

std::unique_ptr<CViewerWndBase> CreateJoinedImageViewWindow(CViewerView& view)
{
    JoinRecentList();
    return std::make_unique<JoinedImageViewWnd>(&view);
}

std::unique_ptr<CViewerWndBase> CreateJoinedFullScreenWindow(CViewerView& view)
{
    JoinRecentList();
    return std::make_unique<PasswordJoined<CFullScreenImageViewWnd>>(&view);
}

} // namespace viewer
