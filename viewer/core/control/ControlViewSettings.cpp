// The control's actions on what is shown: photo steps, zoom, rotation, the browser list's
// layout, folder navigation, the frame's topmost state and the slideshow settings.

#include "core/control/CViewerControl.h"

#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "core/view/IBrowsePanes.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IViewerMenus.h"
#include "core/view/IImageViewContent.h"
#include "core/view/ISlideShowWnd.h"
#include "core/control/MonitorPoint.h"
#include "core/model/IMenuStatus.h"
#include "winuser.h"

#include <algorithm>

namespace viewer {

using namespace common;

// Shows the strip's photo again before stepping, so the step counts from the strip's place and not
// from whatever the content showed last. With the strip at 4 the calls are ShowContent(4, 1, 1)
// and then ShowNext(1).
void CViewerControl::NextImage()
{
    IImageViewContent* content = ContentInFront();
    if (!content)
        return;
    CViewerWndBase* window = Window(FrontType(), 1);
    // Moves the keyboard focus to the photo's window, so keys pressed after the step go there.
    SetFocus(window->m_hWnd);
    // A strip without a position can give a negative index; the step then starts from 0.
    const int index = std::max(window->GetStripIndex(), 0);
    content->SetCurrentSource(0);
    content->ShowContent(index, 1, 1);
    content->ShowNext(1);
}

// Mirrors NextImage: the strip's photo is set first and the step back is taken from it.
void CViewerControl::PrevImage()
{
    IImageViewContent* content = ContentInFront();
    if (!content)
        return;
    CViewerWndBase* window = Window(FrontType(), 1);
    SetFocus(window->m_hWnd);
    const int index = std::max(window->GetStripIndex(), 0);
    content->SetCurrentSource(0);
    content->ShowContent(index, 1, 1);
    content->ShowPrev(1);
}

// Needs no strip index, unlike the single steps, because the target does not depend on where the
// user is.
void CViewerControl::FirstImage()
{
    if (IImageViewContent* content = ContentInFront())
        content->ShowFirst();
}

void CViewerControl::LastImage()
{
    if (IImageViewContent* content = ContentInFront())
        content->ShowLast();
}

namespace {

// The callback is made on first use and shared by all control objects, so setting it through one
// of them changes it for the others.
CViewerControl::TiffStripStep& StripStep()
{
    static CViewerControl::TiffStripStep step;
    return step;
}

} // namespace

// Keeps one callback; a new one replaces the old. An empty one switches the page steps off,
// because both actions test it before the call.
void CViewerControl::SetTiffStripStep(TiffStripStep step)
{
    StripStep() = std::move(step);
}

// Up and down go through the pages of a multi-page TIFF in the strip beside the photo.
void CViewerControl::SelectUpImage()
{
    // Calling an empty std::function throws, so the callback is tested as well as the photo in
    // front. The key code tells the callback which way to go.
    if (ContentInFront() && StripStep())
        StripStep()(VK_UP);
}

void CViewerControl::SelectDownImage()
{
    if (ContentInFront() && StripStep())
        StripStep()(VK_DOWN);
}

// Reaches the window in front alone. The image view and full screen hand their zoom to each other
// when the user switches, through the saved layer states.
void CViewerControl::SetZoom(int fitKind, double zoom, int allLayers)
{
    if (IImageViewContent* content = ContentInFront())
        content->SetZoom(fitKind, zoom, allLayers);
}

void CViewerControl::SetViewTwo(int mode)
{
    IImageViewContent* content = ContentInFront();
    if (!content)
        return;
    content->SetMode(mode);
    if (FrontType() != kWndFullScreen)
        return;
    // Both windows keep the same mode.
    CViewerWndBase* imageView = Window(kWndImageView, 1);
    if (IImageViewContent* other = imageView ? imageView->GetImageViewContent() : nullptr)
        other->SetMode(mode);
}

void CViewerControl::SetViewExif(int)
{
    Window(kWndImageView, 1);
}

void CViewerControl::SetImageQuality()
{
    if (IImageViewContent* content = ContentInFront())
        content->ApplyQualitySetting();
}

// A nonzero flag reports the selected layer with 0, whatever its size. A flag of 0 reports it with
// 1, but only when the photo is larger than the view; for a photo that fits, nothing is reported.
void CViewerControl::HideMinimapIfZoomIn(int flag)
{
    IImageViewContent* content = ContentInFront();
    if (!content)
        return;
    void* layer = content->GetSelectedLayer();
    if (flag != 0)
        content->OnLayerPannable(layer, 0);
    else if (content->IsLargerThanView())
        content->OnLayerPannable(layer, 1);
}

// Turns the photo shown in the image view or full screen, and the selected items in the browser.
// With any other window in front nothing happens.
void CViewerControl::RotateImage(int direction)
{
    const int front = FrontType();
    if (front == kWndImageView || front == kWndFullScreen) {
        if (IImageViewContent* content = ContentInFront())
            content->Rotate(direction);
        return;
    }
    if (front != kWndBrowser)
        return;
    // The rotation runs before this method goes on, so the wait cursor stands for as long as it
    // takes.
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (CViewerWndBase* window = Window(kWndBrowser, 1); window && window->AsBrowser())
        window->AsBrowser()->RotateSelection(direction);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void CViewerControl::FlipImage(int direction)
{
    const int front = FrontType();
    if (front == kWndImageView || front == kWndFullScreen) {
        // The content takes the flag the other way round: direction 0 becomes Flip(1) and any
        // other value Flip(0). The browser's FlipSelection below gets the direction unchanged, so
        // the two calls must not be given the same argument.
        if (IImageViewContent* content = ContentInFront())
            content->Flip(direction == 0 ? 1 : 0);
        return;
    }
    if (front != kWndBrowser)
        return;
    // SetCursor returns the cursor it replaces, which is put back once the selection has been
    // flipped.
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    if (CViewerWndBase* window = Window(kWndBrowser, 1); window && window->AsBrowser())
        window->AsBrowser()->FlipSelection(direction);
    SetCursor(previous);
}

void CViewerControl::SetSelectImageViewLayer(void* layer)
{
    IImageViewContent* content = ContentInFront();
    // Choosing the layer that is already selected is left out, so SelectLayer runs for real
    // changes only.
    if (content && layer != content->GetSelectedLayer())
        content->SelectLayer(layer, 1);
}

void CViewerControl::SetCurrentTool(int kind)
{
    if (IImageViewContent* content = ContentInFront())
        content->SetCurrentTool(kind);
}

// The browser's list, or the image view's photo (its selection layer); not in full screen.
void CViewerControl::SelectAll()
{
    IBaseList* list = nullptr;
    if (FrontType() == kWndImageView) {
        if (IImageViewContent* content = ContentInFront())
            content->SelectWholePhoto(1);
        return;
    }
    // BrowserInFront fills in the list, so the pointer is used only after this test has passed.
    if (BrowserInFront(&list)) {
        list->SelectAll();
        // FALSE leaves the background in place while the rows repaint; SelectNone passes TRUE and
        // has it erased.
        InvalidateRect(list->GetHwnd(), nullptr, FALSE);
    }
}

// Follows the same split as SelectAll: the image view drops its selection over the whole photo,
// and the browser clears its list.
void CViewerControl::SelectNone()
{
    IBaseList* list = nullptr;
    if (FrontType() == kWndImageView) {
        if (IImageViewContent* content = ContentInFront())
            content->SelectWholePhoto(0);
        return;
    }
    if (BrowserInFront(&list)) {
        list->ClearSelection(1);
        InvalidateRect(list->GetHwnd(), nullptr, TRUE);
    }
}

// The thumbnail strips of the image view and full-screen windows belong to the image display.
void CViewerControl::ChangeShowThumb()
{
    // Both windows are told even when neither is in front, so the setting is in place when the
    // user switches. Passing 0 avoids making a window just for this, and one without a handle is
    // skipped.
    for (int type : { kWndImageView, kWndFullScreen })
        if (CViewerWndBase* window = Window(type, 0); window && window->m_hWnd)
            window->ApplyThumbStripSetting();
}

// Takes each size while the slider is being dragged, using it for width and height alike.
// ThumbSliderMoved follows when the drag ends.
void CViewerControl::ThumbSliderMoving(int size)
{
    IBaseList* list = nullptr;
    if (BrowserInFront(&list))
        list->SetThumbSize(size, size);
}

void CViewerControl::ThumbSliderMoved()
{
    IBaseList* list = nullptr;
    if (BrowserInFront(&list))
        list->ApplyThumbSize();
}

// The argument says hide: 1 removes the names and 0 shows them. List and settings are changed
// together or not at all, so the stored value does not drift from what the list shows.
void CViewerControl::ShowName(int hide)
{
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    CZPRegData* settings = Settings();
    if (!list || !settings)
        return;
    list->SetHideNames(hide);
    settings->SetHideFilenameInListview(0, hide);
}

void CViewerControl::ThumbMaximize(int flag)
{
    CViewerView* view = GetViewerView();
    CZPRegData* settings = Settings();
    IMainFrame* frame = view ? view->GetMainFrame() : nullptr;
    // A value equal to the stored one ends the action, which spares the frame a needless new
    // layout and repaint.
    if (!frame || !settings || settings->GetThumbListMaximize() == flag)
        return;
    settings->SetThumbListMaximize(0, flag);
    const HWND frameWindow = frame->GetHwnd();
    // Holds back drawing in the frame while the browser and the frame change their layout one
    // after the other. Windows allows one locked window at a time, so a return added before the
    // unlock would keep the frame frozen and block other locks.
    LockWindowUpdate(frameWindow);
    if (CViewerWndBase* window = Window(kWndBrowser, 0); window && window->AsBrowser())
        window->AsBrowser()->SetThumbMaximize(flag);
    frame->SetThumbMaximize(flag);
    UpdateWindow(frameWindow);
    LockWindowUpdate(nullptr);
    // Repaints the whole frame, background included, now that drawing is allowed again.
    RedrawWindow(frameWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CViewerControl::SetViewStyle(int style)
{
    if (CViewerWndBase* window = Window(kWndBrowser, 1); window && window->AsBrowser())
        window->AsBrowser()->SetViewStyle(style);
}

void CViewerControl::SortExplorerList(int key, int order)
{
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    // Without a folder there is nothing to sort, and the browser is not told of a new order
    // either.
    if (!list || !list->GetCurrentFolder())
        return;
    list->Sort(key, order);
    browser->SortList(key, order);
}

int CViewerControl::GoAddresPath(const std::u16string& path)
{
    CViewerModel* model = GetViewerModel();
    if (!model || !Window(kWndBrowser, 1))
        return 0;
    // The tree that fits the path is made current before the folder opens. Without panes the
    // folder still opens.
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->MakeTreeCurrentFor(path);
    model->GetContentManager().OpenFolder(path.c_str(), 0, 0);
    return 0;
}

// The navigation history lives with the browsing panes; without it there is no step to take.
void CViewerControl::NextAddresPath()
{
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->NextAddresPath();
}

void CViewerControl::PrevAddresPath()
{
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->PrevAddresPath();
}

void CViewerControl::NextAddresMenu(HWND owner, int x, int y)
{
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->NextAddresMenu(owner, x, y);
}

void CViewerControl::PrevAddresMenu(HWND owner, int x, int y)
{
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->PrevAddresMenu(owner, x, y);
}

void CViewerControl::MoveUpDir()
{
    if (IBrowserWnd* browser = BrowserInFront())
        browser->MoveUpDir();
}

// From the folder tree (its menu, or Enter while it has the focus) the folder's first photo
// opens; from the list its focused item.
void CViewerControl::OpenSelectedContent()
{
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    // The tree is asked first. When it has opened something, the list must not open its focused
    // item as well.
    if (IBrowsePanes* panes = GetBrowsePanes(); panes && panes->OpenFromCurrentTree())
        return;
    list->OpenFocusedItem();
}

void CViewerControl::ShowInfoDir()
{
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    if (browser && GetViewerModel())
        browser->ToggleItemInfoView();
}

// Bookmarks belong to the browsing panes' folder tree.
void CViewerControl::BookmarkAdd()
{
    IBaseList* list = nullptr;
    if (!BrowserInFront(&list))
        return;
    if (IBrowsePanes* panes = GetBrowsePanes())
        panes->BookmarkAdd();
}

// Works as a toggle on the stored value: 1 turns topmost off and stores 0, and anything else turns
// it on and stores 1.
void CViewerControl::AlwaysOnTop()
{
    CZPRegData* settings = Settings();
    CViewerView* view = GetViewerView();
    const HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    if (!settings || !frame)
        return;
    const int old = settings->GetAlwaysOnTop();
    // The two flags make Windows ignore the zero position and size, so only the frame's place in
    // the window order changes.
    SetWindowPos(frame, old != 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    settings->SetAlwaysOnTop(0, old != 1 ? 1 : 0);
}

// The slideshow's title flag is not drawn by this build's show: the action only makes sure of
// the window.
void CViewerControl::SlideTitle(int)
{
    Window(kWndSlideShow, 1);
}
// The window's playing flag takes the argument; the show's pause state flips with it.
void CViewerControl::StartSlideShowNow(int playing)
{
    // A missing window, or one that is no slideshow, gives null from the cast and is passed over.
    // A playing value of 0 pauses the show and any other value lets it run.
    if (auto* show = dynamic_cast<ISlideShowWnd*>(Window(kWndSlideShow, 1)))
        show->PauseShow(playing == 0);
}
void CViewerControl::SlideChangeInterval()
{
    if (auto* show = dynamic_cast<ISlideShowWnd*>(Window(kWndSlideShow, 1)))
        show->ApplyInterval();
}
void CViewerControl::SlideAlwaysBar()
{
    Window(kWndSlideShow, 1);
}
void CViewerControl::SetShowAlwaysFullScreenImageViewBar()
{
    Window(kWndFullScreen, 1);
}
namespace {

// The slideshow's menu resource: its first popup switches the window kind, its second is the
// background music's.
constexpr int kSlideShowMenuResource = 205;
// These three ids have to stay consecutive, with this one lowest and kShowFullScreen highest: the
// radio mark is set over that range and cleared from the other ids in it.
constexpr UINT kShowPhoto = 32871;
constexpr UINT kShowSlideShow = 32872;
constexpr UINT kShowFullScreen = 32873;
constexpr int kMusicRepeat = 32880;

// Popup `index` of the slideshow's menu at a screen point; the choice goes to `window` as
// WM_COMMAND.
void TrackSlideShowMenu(HWND window, int index, POINT at, bool markSlideShow, IMenuStatus* status)
{
    // Loaded anew for each call, so check marks set on an earlier popup do not carry over.
    HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kSlideShowMenuResource));
    if (!menu)
        return;
    if (HMENU popup = GetSubMenu(menu, index)) {
        if (markSlideShow)
            CheckMenuRadioItem(popup, kShowPhoto, kShowFullScreen, kShowSlideShow, MF_BYCOMMAND);
        // Without a status the item keeps the check state it has in the resource.
        if (status)
            CheckMenuItem(popup, kMusicRepeat,
                MF_BYCOMMAND | ((status->GetMenuItemState(kMusicRepeat) & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED));
        const POINT anchor = ClampPointToMonitor(at);
        TrackPopupMenu(popup, TPM_RIGHTBUTTON, anchor.x, at.y, 0, window, nullptr);
    }
    // TrackPopupMenu returns after the popup has closed, so the menu can go now. Destroying it
    // takes its popups along, which is why the one from GetSubMenu is not destroyed separately.
    DestroyMenu(menu);
}

} // namespace

// The music item's check follows the menu state of the window in front, when it gives one.
void CViewerControl::PopupSlideMenu(HWND window, int x, int y)
{
    POINT at { x, y };
    // The position arrives in the window's client coordinates, while popups are placed in screen
    // coordinates.
    ClientToScreen(window, &at);
    CViewerModel* model = GetViewerModel();
    TrackSlideShowMenu(window, 1, at, false, model ? model->GetRegDataSet().GetMenuStatus() : nullptr);
}

void CViewerControl::PopupMenuSlideShow(HWND window)
{
    POINT at {};
    // The cursor position is already in screen coordinates and needs no conversion, unlike the
    // point in PopupSlideMenu.
    GetCursorPos(&at);
    TrackSlideShowMenu(window, 0, at, true, nullptr);
}

void CViewerControl::PopupMenuSendMode(HWND window, int x, int y)
{
    POINT point { x, y };
    ClientToScreen(window, &point);
    const int front = FrontType();
    if (front == kWndBrowser || front == kWndImageView)
        Window(front, 1);
}

void CViewerControl::UpperAddresPath()
{
    Window(kWndBrowser, 1);
}

void CViewerControl::PopupMenuListView(HWND list, int x, int y)
{
    Window(kWndBrowser, 1);
    // The coordinates are handed on as they came, without a conversion to the screen. A null list
    // or a missing menu object means no popup.
    if (IViewerMenus* menus = GetViewerMenus(); menus && list)
        menus->PopupListMenu(list, x, y);
}

} // namespace viewer
