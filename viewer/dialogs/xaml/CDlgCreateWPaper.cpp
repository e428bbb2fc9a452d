/*
 * Connects the shared wallpaper dialog to the viewer through two hooks: one finds the photo in
 * front, the other reports a failure. The finder goes from the application to the view and its
 * model, then asks whichever window is current for its content. InstallViewerWallpaperHooks has to
 * run before the dialog can use either.
 */
#include "dialogs/xaml/CDlgCreateWPaper.h"

#include "dialogs/xaml/DialogMessages.h"

#include "content/folders/IZPContentBase.h"
#include "suitelists/ContentPath.h"

#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"

namespace viewer {

using namespace content;

using namespace suitelists;

using namespace suite;

namespace {

constexpr int kPhotoKind = 2;
constexpr int kBrowserWnd = 0;
constexpr int kImageViewWnd = 1;
constexpr int kFullScreenWnd = 3;

// Null and content of another kind both give an empty path, which FindWallpaperPhoto takes as no
// photo.
std::u16string PathOf(IZPContentBase* content)
{
    if (!content || content->GetKind() != kPhotoKind)
        return {};
    return ContentFullPath(content);
}

} // namespace

bool FindWallpaperPhoto(std::u16string& path, int& autoRotate)
{
    // Whatever the caller's buffer held is not a photo of the window in front.
    path.clear();
    CViewerView* view = CViewerApplication::GetInstance()->GetViewerView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model)
        return false;
    // Set as soon as there is a model, so the caller's value may change even when the answer is
    // false.
    autoRotate = model->GetSettings().GetAutoRotate();
    CViewerWndBase* wnd = nullptr;
    switch (view->GetCurrentWndType()) {
    case kBrowserWnd: {
        wnd = view->GetViewerWnd(kBrowserWnd, 0);
        IBrowserWnd* browser = wnd ? wnd->AsBrowser() : nullptr;
        IBaseList* list = browser ? browser->GetListObject() : nullptr;
        if (!list)
            return false;
        auto selected = list->GetSelectedContents();
        // Only the first selected item counts: if it is not a photo, the answer is false even when
        // photos follow it.
        path = selected.empty() ? std::u16string() : PathOf(selected.front().Get());
        break;
    }
    case kImageViewWnd:
    case kFullScreenWnd: {
        wnd = view->GetViewerWnd(view->GetCurrentWndType(), 0);
        IImageViewContent* content = wnd ? wnd->GetImageViewContent() : nullptr;
        IZPContentBase* shown = content ? content->GetCurrentContent() : nullptr;
        path = PathOf(shown);
        // The content came with a reference that has to be given back, and only after PathOf has
        // used it.
        if (shown)
            shown->Release();
        break;
    }
    default: break;
    }
    // Without a photo there is nothing to set (the slideshow in front included).
    return !path.empty();
}

bool InstallViewerWallpaperHooks()
{
    CDlgCreateWPaper::SetPhotoFinder(&FindWallpaperPhoto);
    CDlgCreateWPaper::SetFailureReporter([](HWND dialog) { ShowDialogMessage(dialog, kWallpaperFailed); });
    return true;
}

} // namespace viewer
