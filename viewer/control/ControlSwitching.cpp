// The control's actions that move the user between the browser, the image view, full screen
// and the slideshow, carrying the folder and the photo along.

#include "CViewerControl.h"

#include "content/folders/CSupportFileFormat.h"
#include "CViewerModel.h"
#include "CViewerView.h"
#include "CViewerWndBase.h"
#include "content/folders/CZPFolder.h"
#include "CommandPath.h"
#include "IBrowserWnd.h"
#include "IImageViewContent.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winuser.h"

#include <memory>

namespace {

// Messages to the image view window: show the photo at an index (wParam), or open an archive
// (lParam: a std::u16string made with new, which the window takes over).
constexpr UINT kImageViewShowIndex = 7813;
constexpr UINT kImageViewOpenArchive = 7814;

// Keeps the slash of a root: "/a.jpg" gives "/", while "/p/a.jpg" gives "/p". A path without a
// separator gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool IsHidden(const std::u16string& path)
{
    const std::u16string name = NameOf(path);
    return !name.empty() && name[0] == u'.';
}

} // namespace

// Goes back to the browser and selects there the photo the image view had. The browser is shown
// first; from then on a missing window, content, list or folder merely ends the method early, with
// the browser in front and no photo carried over.
void CViewerControl::ListView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    if (!view)
        return;
    CViewerWndBase* imageView = Window(kWndImageView, 0);
    IImageViewContent* content = imageView && imageView->m_hWnd ? imageView->GetImageViewContent() : nullptr;
    // The image view's loading is cancelled and its bitmap dropped before the switch; ImageView
    // clears the cancel flag again when it returns.
    if (content) {
        content->SetCancelFlag(1);
        content->DropSelectedBitmap();
    }
    if (IMainFrame* frame = view->GetMainFrame())
        frame->SetTitle(u"", nullptr);
    // Has to be asked before the lookup with 1: once that has succeeded the window exists, and a
    // first visit could no longer be told from a later one.
    const bool firstTime = Window(kWndBrowser, 0) == nullptr;
    CViewerWndBase* browserWnd = Window(kWndBrowser, 1);
    if (!browserWnd)
        return;
    EnterThumbMaximize();
    view->ShowViewerWnd(kWndBrowser, 1, 0);
    IBrowserWnd* browser = browserWnd->AsBrowser();
    if (!imageView || !content || !browser)
        return;
    content->SetCurrentSource(0);
    FlushClipboard();
    IBaseList* list = browser->GetListObject();
    if (!GetViewerModel() || !list)
        return;
    CZPFolder* folder = content->GetFirstFolder();
    if (!folder)
        return;
    list->ClearSelection(0);
    const int index = content->GetSelectedIndex();
    // A negative index means no photo is selected; the list then stays with its selection cleared.
    if (index >= 0) {
        list->SelectIndexInFolder(folder, index, 1);
        list->SetFocusIndex(index);
    }
    list->Refresh(1, 1);
    if (firstTime && view->GetMainFrame())
        view->GetMainFrame()->PostAutoLogin();
}

// Shows the image view in one of three ways. Empty text brings it up with what it already holds,
// an archive is handed to its window whole, and a photo path has its folder opened and set before
// the photo's index is posted. A path that leads to no photo ends in ListView instead.
void CViewerControl::ImageView(const std::u16string& text)
{
    const std::u16string path = text.empty() ? text : PathFromCommandText(text, GetStartFolder());
    if (!path.empty() && GetSupportFileFormat().IsArchiveFile(path.c_str(), TRUE)) {
        // An archive is shown in the image view as a whole.
        DeactivateCurrentWnd();
        CViewerWndBase* browser = Window(kWndBrowser, 1);
        CViewerWndBase* imageView = Window(kWndImageView, 1);
        if (browser && browser->AsBrowser() && !browser->AsBrowser()->CanLeave())
            return;
        if (!imageView || !GetViewerView()->ShowViewerWnd(kWndImageView, 1, 0))
            return;
        if (IImageViewContent* content = imageView->GetImageViewContent())
            content->SetCancelFlag(0);
        auto owned = std::make_unique<std::u16string>(path.substr(0, 259));
        // The string belongs to the window only once the message is queued. If posting fails, the
        // unique_ptr still owns it and frees it on return.
        if (PostMessageW(imageView->m_hWnd, kImageViewOpenArchive, 0, reinterpret_cast<LPARAM>(owned.get())))
            owned.release();
        return;
    }
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerModel* model = GetViewerModel();
    if (!view || !model)
        return;
    CViewerWndBase* browser = Window(kWndBrowser, 0);
    CViewerWndBase* imageView = Window(kWndImageView, 1);
    // The browser may refuse to be left, so it is asked before the image view's cancel flag is
    // cleared and the windows are switched.
    if (browser && browser->AsBrowser() && !browser->AsBrowser()->CanLeave())
        return;
    if (!imageView)
        return;
    if (IImageViewContent* shown = imageView->GetImageViewContent())
        shown->SetCancelFlag(0);
    LeaveThumbMaximize();
    if (!view->ShowViewerWnd(kWndImageView, 1, 0) || path.empty())
        return;
    // The window's content exists once its window does: the first show creates both.
    IImageViewContent* content = imageView->GetImageViewContent();
    if (!content)
        return;
    auto folder = model->GetContentManager().OpenFolder(FolderOf(path).c_str(), 0, 1);
    if (!folder)
        return;
    // Sorting has to come before the index lookup below, since the index is a position in the
    // sorted folder. A folder that is already loaded is used in the order it has.
    if (!folder->IsLoaded()) {
        // The photo's own name decides the flag: opening ".a.jpg" passes 1, "a.jpg" passes 0.
        int32_t hidden = IsHidden(path) ? 1 : 0;
        folder->Load(hidden);
        folder->Sort(0, 1);
    }
    content->SetFolder(folder.Get(), 0);
    const int index = folder->IndexOfName(NameOf(path).c_str());
    auto item = index >= 0 ? folder->GetAt(index) : ContentRefPtr<IZPContentBase>();
    // Subfolders and archives sit in the same list as photos, so an index that was found still has
    // to be checked for its kind.
    if (index < 0 || !item || item->GetKind() == kKindFolder || item->GetKind() == kKindArchive) {
        ListView();
        return;
    }
    content->SetLoadWhileHidden(1, index);
    // Posted rather than called, so the window shows the photo when it next handles its messages,
    // after this method has set the folder and index.
    PostMessageW(imageView->m_hWnd, kImageViewShowIndex, static_cast<WPARAM>(index), 0);
}

void CViewerControl::ZipImageView(const std::u16string& text)
{
    // The browser sends the path of a photo inside an archive; it opens like any photo path.
    ImageView(text);
}

// Opens full screen over the image view or the browser and hands it the folder and position shown
// there. The type it came from is pushed on the back stack, where CloseFullScreenImageView looks
// it up.
void CViewerControl::ShowFullScreenImageView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    const int front = FrontType();
    if (!view || front == kWndFullScreen)
        return;
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    CViewerWndBase* from = Window(front, 0);
    if (!fullScreen || !from || (front != kWndImageView && front != kWndBrowser))
        return;
    // Created before anything is hidden, so a failure leaves the user with the window they had.
    if (!fullScreen->CreateWnd(view->GetMainFrameHwnd(), 0))
        return;
    ::ShowWindow(from->m_hWnd, SW_HIDE);
    ::ShowWindow(view->GetMainFrameHwnd(), SW_HIDE);
    view->ShowViewerWnd(kWndFullScreen, 0, 0);
    view->PushBackType(front);
    IImageViewContent* target = fullScreen->GetImageViewContent();
    IImageViewContent* source = from->GetImageViewContent();
    if (target && source) {
        const int index = source->GetLeftIndex();
        target->SetCurrentSource(0);
        target->SetFolder(source->GetFirstFolder(), 0);
        // Without a position in the source, index is negative and the first item is shown.
        target->ShowContent(index < 0 ? 0 : index, 1, 1);
        target->RaiseLayerChanged();
    }
}

// Leaves full screen for the window it was opened from, as the top of the back stack tells. The
// image view gets the folder and position back; the browser is just shown again.
void CViewerControl::CloseFullScreenImageView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    if (!view || !fullScreen || !GetViewerModel())
        return;
    // Indexes and folder are read up front, because the full screen window is destroyed further
    // down.
    IImageViewContent* content = fullScreen->GetImageViewContent();
    const int selected = content ? content->GetSelectedIndex() : -1;
    const int left = content ? content->GetLeftIndex() : -1;
    CZPFolder* folder = content ? content->GetFirstFolder() : nullptr;
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    const int back = view->PeekBackType();
    // Anything other than the browser on top of the stack leads back to the image view.
    if (back != kWndBrowser) {
        view->ShowViewerWnd(kWndImageView, 0, 0);
        CViewerWndBase* imageView = Window(kWndImageView, 0);
        if (imageView && imageView->m_hWnd) {
            ::ShowWindow(imageView->m_hWnd, SW_SHOW);
            if (IImageViewContent* target = imageView->GetImageViewContent()) {
                target->SetCurrentSource(0);
                target->SetFolder(folder, 0);
                target->ShowContent(left < 0 ? 0 : left, 1, 1);
                target->RaiseZoomChanged();
                target->RaiseLayerChanged();
            }
        }
        if (fullScreen->m_hWnd)
            fullScreen->DestroyWindow();
    } else {
        if (fullScreen->m_hWnd)
            fullScreen->DestroyWindow();
        view->ShowViewerWnd(kWndBrowser, 0, 0);
        if (CViewerWndBase* browser = Window(kWndBrowser, 0); browser && browser->m_hWnd)
            ::ShowWindow(browser->m_hWnd, SW_SHOW);
        if (IMainFrame* frame = view->GetMainFrame()) {
            frame->SetTitle(u"", nullptr);
            frame->Layout();
        }
    }
    // Popped only after the branch above has used the entry, and before ListView may switch
    // windows once more.
    view->PopBackType();
    // With neither a selected nor a leftmost item there is no photo to show, so the user ends up
    // in the browser even if they came from the image view.
    if (left == -1 && selected == -1)
        ListView();
}

// Leaves full screen for the browser wherever it was opened from. The way back no longer matters,
// so the whole back stack is reset instead of one entry popped, and no photo is carried along.
void CViewerControl::CloseFullScreenShowListView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    if (!view || !fullScreen)
        return;
    if (fullScreen->m_hWnd)
        fullScreen->DestroyWindow();
    if (IMainFrame* frame = view->GetMainFrame())
        frame->SetTitle(u"", nullptr);
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    SetForegroundWindow(view->GetMainFrameHwnd());
    view->ShowViewerWnd(kWndBrowser, 1, 0);
    view->ResetBackStack();
}

// Starts the slideshow from the image view or the browser at the selected item, or at the first
// when none is selected. Unlike full screen, it goes by the selected index and not the leftmost
// one.
void CViewerControl::SlideShow()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    const int front = FrontType();
    if (!view || front == kWndSlideShow)
        return;
    CViewerWndBase* slideShow = Window(kWndSlideShow, 1);
    CViewerWndBase* from = Window(front, 0);
    if (!slideShow || !from || (front != kWndImageView && front != kWndBrowser))
        return;
    ::ShowWindow(from->m_hWnd, SW_HIDE);
    if (!slideShow->CreateWnd(view->GetMainFrameHwnd(), 0))
        return;
    IImageViewContent* target = slideShow->GetImageViewContent();
    IImageViewContent* source = from->GetImageViewContent();
    if (target && source) {
        const int index = source->GetSelectedIndex();
        target->SetFolder(source->GetFirstFolder(), 0);
        target->ShowContent(index < 0 ? 0 : index, 1, 1);
    }
    ::ShowWindow(view->GetMainFrameHwnd(), SW_HIDE);
    view->ShowViewerWnd(kWndSlideShow, 0, 0);
    // Matched by the PopBackType in SlideClose, which peeks at this entry to choose the window to
    // return to.
    view->PushBackType(front);
    ::ShowWindow(slideShow->m_hWnd, SW_SHOW);
}

void CViewerControl::SlideClose()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerWndBase* slideShow = Window(kWndSlideShow, 1);
    if (!view || !slideShow || !GetViewerModel())
        return;
    IImageViewContent* content = slideShow->GetImageViewContent();
    // Read before DestroyWindow below, while the slideshow's window still stands.
    const int index = content ? content->GetSelectedIndex() : -1;
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    if (slideShow->m_hWnd)
        slideShow->DestroyWindow();
    if (view->PeekBackType() != kWndBrowser) {
        view->ShowViewerWnd(kWndImageView, 0, 0);
        if (CViewerWndBase* imageView = Window(kWndImageView, 0); imageView && imageView->m_hWnd) {
            ::ShowWindow(imageView->m_hWnd, SW_SHOW);
            // Just the index travels back. SlideShow took its folder from this view, so the
            // position counts in the same folder and the view moves on to the photo the slideshow
            // had reached.
            if (IImageViewContent* target = imageView->GetImageViewContent())
                target->ShowContent(index, 1, 1);
        }
    } else {
        view->ShowViewerWnd(kWndBrowser, 0, 0);
        if (CViewerWndBase* browser = Window(kWndBrowser, 0); browser && browser->m_hWnd)
            ::ShowWindow(browser->m_hWnd, SW_SHOW);
    }
    view->PopBackType();
}
