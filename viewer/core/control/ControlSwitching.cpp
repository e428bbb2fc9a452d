// The control's actions that move the user between the browser, the image view, full screen
// and the slideshow, carrying the folder, the photo, the layers' zoom and scroll, the TIFF page
// strip and the browser's layout along.

#include "core/control/CViewerControl.h"

#include "content/folders/CSupportFileFormat.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/view/CViewerWndBase.h"
#include "content/folders/CZPFolder.h"
#include "core/control/CommandPath.h"
#include "core/view/IBrowserWnd.h"
#include "core/view/IImageViewContent.h"
#include "fileapi.h"
#include "shlwapi.h"
#include "winuser.h"

#include <array>
#include <memory>

namespace viewer {

using namespace content;

namespace {

// Messages to the image view window: show the photo at an index (wParam), or open an archive
// (lParam: a std::u16string made with new, which the window takes over).
constexpr UINT kImageViewShowIndex = 7813;
constexpr UINT kImageViewOpenArchive = 7814;
// Browser list styles that list a folder's items (local folders, the cloud drive).
constexpr int kListStyleLocal = 32935;
constexpr int kListStyleCloud = 32939;
// The page view's mode with two photos side by side.
constexpr int kModeTwoPhotos = 1;
// The fit kind that keeps the zoom; its scroll position travels with it.
constexpr int kFitKeptZoom = -6;

// Cuts at the last slash of either kind and drops that slash, unless it is the first character.
// "C:\pics\a.jpg" gives "C:\pics", "/a.jpg" gives "/", and a bare "a.jpg" gives an empty string.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    if (slash == std::u16string::npos)
        return {};
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

// A path without a slash is its own name, and a path that ends in a slash has an empty one.
std::u16string NameOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Looks at the last part of the path alone: "/pics/.a.jpg" is hidden, while "/.pics/a.jpg" is not.
// The test for an empty name covers paths that end in a slash.
bool IsHidden(const std::u16string& path)
{
    const std::u16string name = NameOf(path);
    return !name.empty() && name[0] == u'.';
}

// Photos inside an archive count like photos on disk, so the search for a first photo works in an
// opened archive too.
bool IsPhotoKind(int kind)
{
    return kind == kKindPhoto || kind == kKindArchivePhoto;
}

// An archive counts as a folder here. With the focus on one, GetPhotoIndexToOpen answers -2
// instead of its index.
bool IsFolderKind(int kind)
{
    return kind == kKindFolder || kind == kKindArchive;
}

// Scans in the folder's own order, so the result is a folder index and needs FolderToListIndex
// before it is used on the list. A folder holding two subfolders and then a photo gives 2; a
// folder without a photo gives -1. It sees only the items already loaded; FirstPhotoOfFolder loads
// first.
int FirstPhotoIndex(CZPFolder& folder)
{
    const int count = folder.GetCount();
    for (int i = 0; i < count; ++i) {
        auto item = folder.GetAt(i);
        if (item && IsPhotoKind(item->GetKind()))
            return i;
    }
    return -1;
}

// Tree mode of a folder request: archives are found by path, folders by item id list.
int TreeModeOf(CZPFolder* folder)
{
    return folder && folder->GetKind() == kKindArchive ? 1 : 0;
}

// Two objects can stand for one folder, so the paths are compared when the pointers differ. The
// comparison is exact, so a difference in case makes two folders. A null on either side is never
// the same folder, not even when both are null.
bool SameFolder(CZPFolder* a, CZPFolder* b)
{
    if (!a || !b)
        return false;
    return a == b || std::u16string_view(a->GetPath()) == std::u16string_view(b->GetPath());
}

// The layers' view states of a page content: the main layer, and the second one in the mode of
// two photos. None when the main layer has none.
struct SavedLayers {
    // Entries at or past count keep their default values and are not restored.
    std::array<LayerViewState, 2> states {};
    int count { 0 };
};

// The second layer is asked for only after the first one answered, so the filled states lie at the
// front of the array and count alone (0, 1 or 2) says which are valid.
SavedLayers SaveLayerViewStates(IImageViewContent& content)
{
    SavedLayers saved;
    if (!content.GetLayerViewState(0, saved.states[0]))
        return saved;
    saved.count = 1;
    if (content.GetMode() == kModeTwoPhotos && content.GetLayerViewState(1, saved.states[1]))
        saved.count = 2;
    return saved;
}

// Meant to run once the target has its photo: both callers call ShowContent first, and when full
// screen closes the mode is set before that as well.
void RestoreLayerViewStates(IImageViewContent& content, const SavedLayers& saved)
{
    for (int layer = 0; layer < saved.count; ++layer)
        content.SetLayerViewState(layer, saved.states[size_t(layer)]);
}

} // namespace

// Gives a list index, or one of two negative answers: -1 when there is nothing to open, -2 when
// the focus is on a folder or an archive. Callers stop at -1 but go on with -2. With no focus and
// a folder of one subfolder followed by a photo, the first photo is at folder index 1 and the
// result is FolderToListIndex(1).
int CViewerControl::GetPhotoIndexToOpen(CViewerWndBase* window) const
{
    IBrowserWnd* browser = window && window->m_hWnd ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return -1;
    const int focus = list->GetFocusIndex();
    if (focus >= 0) {
        auto item = list->GetContentAt(focus);
        // A focused row without an item ends the search; the first photo is not taken in its
        // place.
        if (!item)
            return -1;
        return IsFolderKind(item->GetKind()) ? -2 : focus;
    }
    auto folder = list->GetCurrentFolder();
    if (!folder)
        return -1;
    // A folder without a photo has nothing to open (not an index past its end).
    const int first = FirstPhotoIndex(*folder);
    return first < 0 ? -1 : list->FolderToListIndex(first);
}

// Does not look at the item's kind, unlike GetPhotoIndexToOpen: a focused folder gives its own
// row. Without a focus it is row 0, or -1 for an empty list.
int CViewerControl::GetFocusedIndexOrFirst(CViewerWndBase* window) const
{
    IBrowserWnd* browser = window && window->m_hWnd ? window->AsBrowser() : nullptr;
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return -1;
    const int focus = list->GetFocusIndex();
    if (focus >= 0)
        return focus;
    auto folder = list->GetCurrentFolder();
    return folder && folder->GetCount() > 0 ? 0 : -1;
}

// Answers for the window in front, so a caller that is about to change windows has to ask first.
// Any front window other than the image view and full screen gives 0, as does one whose window
// handle does not exist yet.
int CViewerControl::GetStripIndex() const
{
    const int front = FrontType();
    if (front != kWndImageView && front != kWndFullScreen)
        return 0;
    CViewerWndBase* window = Window(front, 0);
    return window && window->m_hWnd ? window->GetStripIndex() : 0;
}

// Turns the list index of GetPhotoIndexToOpen into the folder index that ShowContent and the
// show-index message work with. The two numberings can differ, so a list index must not be passed
// there directly.
int CViewerControl::PhotoFolderIndexToOpen(CViewerWndBase* window) const
{
    const int index = GetPhotoIndexToOpen(window);
    IBaseList* list = window && window->AsBrowser() ? window->AsBrowser()->GetListObject() : nullptr;
    if (!list)
        return -1;
    if (index >= 0)
        return list->ListToFolderIndex(index);
    // A focused folder: the first photo of the folder shown, as there is no photo focused.
    auto folder = index == -2 ? list->GetCurrentFolder() : ContentRefPtr<CZPFolder>();
    // For an answer of -1 the folder was left empty above, so -1 comes out again.
    return folder ? FirstPhotoIndex(*folder) : -1;
}

// A null folder or a missing browser makes this do nothing, so callers may pass a folder they have
// not tested. The index counts in that folder, and the tree mode follows from the folder's kind.
void CViewerControl::RequestBrowserFolder(CZPFolder* folder, int index, bool post)
{
    CViewerWndBase* window = Window(kWndBrowser, 1);
    IBrowserWnd* browser = window ? window->AsBrowser() : nullptr;
    if (!browser || !folder)
        return;
    browser->RequestFolderAt(BrowserFolderRequest { folder, TreeModeOf(folder), index }, post);
}

// Brings the browser to the front and then carries the image view's place over in one of two ways:
// folder styles get a folder request, collections get the photo selected in the list they already
// show. It is also the way out when a path names nothing the image view can open, or when full
// screen closes without a photo.
void CViewerControl::ListView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    if (!view)
        return;
    CViewerWndBase* imageView = Window(kWndImageView, 0);
    IImageViewContent* content = imageView && imageView->m_hWnd ? imageView->GetImageViewContent() : nullptr;
    if (content) {
        // The flag stays at 1 while the image view is left; the actions that return to it set it
        // back to 0 before showing it.
        content->SetCancelFlag(1);
        content->DropSelectedBitmap();
    }
    if (IMainFrame* frame = view->GetMainFrame())
        frame->SetTitle(u"", nullptr);
    // Has to be asked before the next line, which passes 1 and has the browser made if there is
    // none; after that the answer would be lost.
    const bool firstTime = Window(kWndBrowser, 0) == nullptr;
    CViewerWndBase* browserWnd = Window(kWndBrowser, 1);
    if (!browserWnd)
        return;
    IBrowserWnd* browser = browserWnd->AsBrowser();
    // Read before the browser is shown, as showing it can move the splitter. A value of 0 means
    // there is no position to put back.
    const int splitter = browser ? browser->GetSplitterPos() : 0;
    EnterThumbMaximize();
    // Taken while the window being left is still in front; once the browser is there,
    // GetStripIndex would answer 0.
    const int strip = GetStripIndex();
    view->ShowViewerWnd(kWndBrowser, 1, splitter);
    // Showing lays the panes out again; the user's splitter stays where it was.
    if (splitter > 0 && browser)
        browser->SetSplitterPos(splitter);
    // Without an image view there is no photo to carry over, and the browser stays as it was
    // shown.
    if (!imageView || !content || !browser)
        return;
    content->SetCurrentSource(0);
    FlushClipboard();
    IBaseList* list = browser->GetListObject();
    if (!GetViewerModel() || !list)
        return;
    const int style = browser->GetViewStyle();
    if (style == kListStyleLocal || style == kListStyleCloud) {
        // The list's own folder goes first. The image view's folder stands in when the list has
        // none yet, as can happen when the browser has just been made.
        ContentRefPtr<CZPFolder> folder = list->GetCurrentFolder();
        CZPFolder* shown = content->GetFirstFolder();
        if (!folder)
            folder = shown;
        if (!folder)
            return;
        // The strip counts in the folder the image view showed; a folder chosen in the list is
        // not the list's own, and the list keeps its own selection then.
        const int index = SameFolder(folder.Get(), shown) ? strip : -1;
        // The first time the browser is only being made: the request waits for it.
        RequestBrowserFolder(folder.Get(), index, firstTime);
        if (firstTime && view->GetMainFrame())
            view->GetMainFrame()->PostAutoLogin();
        return;
    }
    // Collections (recent, important, search): the photo shown is selected in the list.
    CZPFolder* folder = content->GetFirstFolder();
    if (!folder)
        return;
    // The old selection goes first, so that it does not remain beside the photo selected next.
    list->ClearSelection(0);
    const int index = content->GetSelectedIndex();
    if (index >= 0) {
        list->SelectIndexInFolder(folder, index, 1);
        list->SetFocusIndex(index);
    }
    list->Refresh(1, 1);
}

// An answer of 0 lets ShowImageView go on with its ordinary handling of the path; 1 ends the
// action there. A path that is empty or no archive returns before any window is touched, so asking
// has no side effect for it.
int CViewerControl::OpenArchiveInImageView(const std::u16string& path)
{
    if (path.empty() || !GetSupportFileFormat().IsArchiveFile(path.c_str(), TRUE))
        return 0;
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    if (!view)
        return 0;
    CViewerWndBase* browser = Window(kWndBrowser, 1);
    CViewerWndBase* imageView = Window(kWndImageView, 1);
    if (browser && browser->AsBrowser() && !browser->AsBrowser()->CanLeave())
        return 0;
    if (imageView && imageView->GetImageViewContent())
        imageView->GetImageViewContent()->SetCancelFlag(0);
    if (!view->ShowViewerWnd(kWndImageView, 1, 0) || !browser || !imageView)
        return 0;
    // The whole path travels: the window takes the string over.
    auto owned = std::make_unique<std::u16string>(path);
    // The string changes owner only when the message was queued. After a failed post the
    // unique_ptr still deletes it; without the release after a successful one, the window would
    // read a string that is already gone.
    if (PostMessageW(imageView->m_hWnd, kImageViewOpenArchive, 0, reinterpret_cast<LPARAM>(owned.get())))
        owned.release();
    return 1;
}

// Finds the photo through its folder: opens the folder, loads it if needed, looks the name up and
// posts the index to the window. With photosOnly a path that names a folder or an archive leads to
// the browser, as does a name the folder does not hold.
void CViewerControl::OpenPathInImageView(CViewerWndBase& imageView, IImageViewContent& content,
    const std::u16string& path, bool hiddenAware, bool photosOnly)
{
    CViewerModel* model = GetViewerModel();
    auto folder
        = model ? model->GetContentManager().OpenFolder(FolderOf(path).c_str(), 0, 1) : ContentManager::FolderHolder();
    if (!folder)
        return;
    // A folder that is already loaded keeps its items and their order; loading and sorting run for
    // a fresh one only.
    if (!folder->IsLoaded()) {
        // With hiddenAware the path itself decides: ".a.jpg" loads its folder with 1, "a.jpg" with
        // 0.
        int32_t hidden = hiddenAware && IsHidden(path) ? 1 : 0;
        folder->Load(hidden);
        folder->Sort(0, 1);
    }
    content.SetFolder(folder.Get(), 0);
    // Looked up after the sort, because sorting moves the items and an earlier index could point
    // at another one.
    const int index = folder->IndexOfName(NameOf(path).c_str());
    auto item = index >= 0 ? folder->GetAt(index) : ContentRefPtr<IZPContentBase>();
    if (index < 0 || !item || (photosOnly && IsFolderKind(item->GetKind()))) {
        ListView();
        return;
    }
    // The content learns the index before the message is queued, since the window handles the
    // message only later.
    content.SetLoadWhileHidden(1, index);
    PostMessageW(imageView.m_hWnd, kImageViewShowIndex, static_cast<WPARAM>(index), 0);
}

// Loads and sorts the folder when that has not been done, so it can be asked about a folder the
// user has not opened yet. Null gives -1, which lets callers pass an optional folder without a
// test of their own.
int CViewerControl::FirstPhotoOfFolder(CZPFolder* folder)
{
    if (!folder)
        return -1;
    if (!folder->IsLoaded()) {
        int32_t hidden = 0;
        folder->Load(hidden);
        folder->Sort(0, 1);
    }
    return FirstPhotoIndex(*folder);
}

void CViewerControl::ImageView(const std::u16string& text)
{
    ShowImageView(text, nullptr);
}

// A null folder is dropped here, because ShowImageView reads null as no folder chosen and would
// open the browser's photo instead.
void CViewerControl::ImageViewFolder(CZPFolder* folder)
{
    if (folder)
        ShowImageView(u"", folder);
}

// Opens one of three things: the photo a path names, the first photo of a chosen folder, or the
// browser's photo. Whatever can refuse is tested before the window is shown, so a refusal leaves
// the user in the browser. The index is worked out beforehand as well and posted at the end.
void CViewerControl::ShowImageView(const std::u16string& text, CZPFolder* chosen)
{
    // Empty text stays empty instead of being resolved against the start folder, since an empty
    // path is what selects the browser's photo further down.
    const std::u16string path = text.empty() ? text : PathFromCommandText(text, GetStartFolder());
    if (OpenArchiveInImageView(path))
        return;
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    if (!view || !GetViewerModel())
        return;
    const int front = FrontType();
    CViewerWndBase* browser = Window(kWndBrowser, 0);
    CViewerWndBase* imageView = Window(kWndImageView, 1);
    if (browser && browser->AsBrowser() && !browser->AsBrowser()->CanLeave())
        return;
    if (!imageView)
        return;
    if (IImageViewContent* shown = imageView->GetImageViewContent())
        shown->SetCancelFlag(0);
    // Without a path the browser's photo is opened: none, and the browser stays. A path names
    // its own photo, whatever the browser's list holds.
    int folderIndex = -1;
    if (chosen) {
        // A chosen folder is accepted only with the browser in front. From another window the
        // index stays -1 and the action ends.
        folderIndex = front == kWndBrowser ? FirstPhotoOfFolder(chosen) : -1;
        if (folderIndex < 0)
            return;
    } else if (path.empty() && front == kWndBrowser) {
        // Only -1 stops here. A focused folder gives -2, and the next step turns that into the
        // first photo of the folder shown.
        if (GetPhotoIndexToOpen(browser) == -1)
            return;
        folderIndex = PhotoFolderIndexToOpen(browser);
    }
    LeaveThumbMaximize();
    if (!view->ShowViewerWnd(kWndImageView, 1, 0))
        return;
    // The window's content exists once its window does: the first show creates both.
    IImageViewContent* content = imageView->GetImageViewContent();
    if (!content)
        return;
    if (!path.empty()) {
        OpenPathInImageView(*imageView, *content, path, true, true);
        return;
    }
    IBaseList* list
        = front == kWndBrowser && browser && browser->AsBrowser() ? browser->AsBrowser()->GetListObject() : nullptr;
    ContentRefPtr<CZPFolder> folder = chosen;
    // With the image view already in front and neither a path nor a folder given, no folder is
    // found here and the window is simply shown again.
    if (!folder && list)
        folder = list->GetCurrentFolder();
    if (!folder)
        return;
    // The folder is set before the index is posted, because the index counts in it.
    content->SetFolder(folder.Get(), 0);
    if (folderIndex != -1)
        PostMessageW(imageView->m_hWnd, kImageViewShowIndex, static_cast<WPARAM>(folderIndex), 0);
}

// Differs from ShowImageView in its sources: the back stack's top, not the front window, says
// whether the user comes from the browser, and the folder comes from the content manager instead
// of the list.
void CViewerControl::ZipImageView(const std::u16string& text)
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerModel* model = GetViewerModel();
    if (!view || !model)
        return;
    const int back = view->PeekBackType();
    CViewerWndBase* browser = Window(kWndBrowser, 1);
    CViewerWndBase* imageView = Window(kWndImageView, 1);
    if (browser && browser->AsBrowser() && !browser->AsBrowser()->CanLeave())
        return;
    if (imageView && imageView->GetImageViewContent())
        imageView->GetImageViewContent()->SetCancelFlag(0);
    int folderIndex = -1;
    if (text.empty() && back == kWndBrowser) {
        if (GetPhotoIndexToOpen(browser) == -1)
            return;
        folderIndex = PhotoFolderIndexToOpen(browser);
    }
    view->ShowViewerWnd(kWndImageView, 1, 0);
    IImageViewContent* content = imageView && imageView->m_hWnd ? imageView->GetImageViewContent() : nullptr;
    if (!browser || !content)
        return;
    if (text.empty()) {
        auto folder = model->GetContentManager().GetCurrentFolder();
        if (!folder)
            return;
        content->SetFolder(folder.Get(), 0);
        if (folderIndex != -1)
            PostMessageW(imageView->m_hWnd, kImageViewShowIndex, static_cast<WPARAM>(folderIndex), 0);
        return;
    }
    // With both flags off, a name with a leading dot does not change how the folder is loaded, and
    // an item that is a folder or an archive is accepted too.
    OpenPathInImageView(*imageView, *content, PathFromCommandText(text, GetStartFolder()), false, false);
}

void CViewerControl::ShowFullScreenImageView()
{
    ShowFullScreen(nullptr);
}

void CViewerControl::ShowFullScreenFolder(CZPFolder* folder)
{
    if (folder)
        ShowFullScreen(folder);
}

// The steps are ordered so that each refusal comes before the first window is hidden: find the
// photo, find the window to leave, create the new one, and only then switch. Being in full screen
// already ends it at once, which keeps a second entry off the back stack.
void CViewerControl::ShowFullScreen(CZPFolder* chosen)
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    const int front = FrontType();
    if (!view || front == kWndFullScreen)
        return;
    // Without a chosen folder this is -1 as well, so the test below looks at chosen first.
    const int chosenFirst = front == kWndBrowser ? FirstPhotoOfFolder(chosen) : -1;
    if (chosen && chosenFirst < 0)
        return;
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    CViewerWndBase* from = nullptr;
    if (front == kWndImageView)
        from = Window(kWndImageView, 0);
    else if (front == kWndBrowser && (chosen || GetPhotoIndexToOpen(Window(kWndBrowser, 0)) != -1))
        from = Window(kWndBrowser, 0);
    // The window to leave stays null when another kind is in front or the browser has nothing to
    // open. A focused folder, answered with -2, passes.
    if (!fullScreen || !from || !from->m_hWnd)
        return;
    // Made before anything is hidden: a failure leaves the user where they were.
    if (!fullScreen->CreateWnd(view->GetMainFrameHwnd(), 0))
        return;
    ::ShowWindow(from->m_hWnd, SW_HIDE);
    ::ShowWindow(view->GetMainFrameHwnd(), SW_HIDE);
    view->ShowViewerWnd(kWndFullScreen, 0, 0);
    // CloseFullScreenImageView reads this entry to find the way back and pops it at its end, so
    // each entry into full screen needs exactly one push.
    view->PushBackType(front);
    IImageViewContent* target = fullScreen->GetImageViewContent();
    if (!target || !GetViewerModel())
        return;
    if (front == kWndImageView) {
        IImageViewContent* source = from->GetImageViewContent();
        if (!source)
            return;
        // The left photo is the start, unless a TIFF page strip is open; then the strip's photo
        // is. With left index 3, strip index 5 and page 2, the calls are ShowContent(5, 1, 0) and
        // AttachTiffStrip(2).
        int index = source->GetLeftIndex();
        const int tiffPage = from->GetTiffStripPage();
        if (tiffPage >= 0)
            index = from->GetStripIndex();
        target->SetCurrentSource(0);
        target->SetFolder(source->GetFirstFolder(), 0);
        target->ShowContent(index < 0 ? 0 : index, 1, tiffPage >= 0 ? 0 : 1);
        if (tiffPage >= 0)
            fullScreen->AttachTiffStrip(tiffPage);
        // Comes after ShowContent, so that the zoom and scroll are set on the layers of the photo
        // now shown.
        RestoreLayerViewStates(*target, SaveLayerViewStates(*source));
        target->RaiseLayerChanged();
        return;
    }
    if (chosen) {
        target->SetCurrentSource(0);
        target->SetFolder(chosen, 0);
        target->ShowContent(chosenFirst, 1, 1);
        return;
    }
    IBrowserWnd* browser = from->AsBrowser();
    IBaseList* list = browser ? browser->GetListObject() : nullptr;
    if (!list)
        return;
    ContentRefPtr<CZPFolder> folder = browser->GetFocusedTreeFolder();
    if (!folder)
        folder = list->GetCurrentFolder();
    if (!folder)
        return;
    target->SetCurrentSource(0);
    target->SetFolder(folder.Get(), 0);
    const int index = PhotoFolderIndexToOpen(from);
    if (index != -1)
        target->ShowContent(index, 1, 1);
}

// Copies everything it needs out of the full-screen content first, because that window is
// destroyed on both ways back. The top of the back stack picks the way: the browser gets a folder
// request, while anything else leads to the image view with photo, mode, page strip and layer
// states.
void CViewerControl::CloseFullScreenImageView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    IImageViewContent* content = fullScreen ? fullScreen->GetImageViewContent() : nullptr;
    if (!view || !content)
        return;
    content->SetCancelFlag(1);
    const int selected = content->GetSelectedIndex();
    const int left = content->GetLeftIndex();
    CViewerModel* model = GetViewerModel();
    if (!model)
        return;
    const int mode = content->GetMode();
    const SavedLayers layers = SaveLayerViewStates(*content);
    // Held: the full-screen window goes, and its content lets the folder go with it.
    const ContentRefPtr<CZPFolder> folder = content->GetFirstFolder();
    const int tiffPage = fullScreen->GetTiffStripPage();
    const int stripIndex = fullScreen->GetStripIndex();
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    if (view->PeekBackType() != kWndBrowser) {
        view->ShowViewerWnd(kWndImageView, 0, 0);
        CViewerWndBase* imageView = Window(kWndImageView, 0);
        IImageViewContent* target = nullptr;
        if (imageView && imageView->m_hWnd) {
            ::ShowWindow(imageView->m_hWnd, SW_SHOW);
            target = imageView->GetImageViewContent();
        }
        if (target) {
            // The mode is set before the photo is shown, so that the states of two layers meet a
            // view with two photos.
            if (target->GetMode() != mode)
                target->SetMode(mode);
            const int index = tiffPage >= 0 ? stripIndex : left;
            target->SetCurrentSource(0);
            target->SetFolder(folder.Get(), 0);
            target->ShowContent(index < 0 ? 0 : index, 1, tiffPage >= 0 ? 0 : 1);
            if (tiffPage >= 0)
                imageView->AttachTiffStrip(tiffPage);
        }
        if (fullScreen->m_hWnd)
            fullScreen->DestroyWindow();
        if (target) {
            // Works from the saved copy, which is why it can run after the full-screen window has
            // been destroyed.
            RestoreLayerViewStates(*target, layers);
            target->RaiseZoomChanged();
            target->RaiseLayerChanged();
        }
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
        auto current = model->GetContentManager().GetCurrentFolder();
        // The selection is carried back only while the content manager is still in the folder that
        // was shown. If either folder is missing, the browser stays as it is.
        if (SameFolder(current.Get(), folder.Get()))
            RequestBrowserFolder(folder.Get(), selected, false);
    }
    // Matches the push made on entering full screen and has to come after the peek above.
    view->PopBackType();
    // With neither index there is no photo to return to, so the user ends up in the browser
    // whichever way was taken above.
    if (left == -1 && selected == -1)
        ListView();
}

// Goes to the browser whatever the back stack holds, and resets the stack instead of popping one
// entry, since the windows on it are no longer a way back.
void CViewerControl::CloseFullScreenShowListView()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerWndBase* fullScreen = Window(kWndFullScreen, 1);
    if (!view || !fullScreen)
        return;
    IImageViewContent* content = fullScreen->GetImageViewContent();
    const int index = content ? content->GetSelectedIndex() : -1;
    // The counted reference keeps the folder alive past DestroyWindow, until the browser has been
    // asked for it.
    const ContentRefPtr<CZPFolder> folder = content ? content->GetFirstFolder() : nullptr;
    if (fullScreen->m_hWnd)
        fullScreen->DestroyWindow();
    if (IMainFrame* frame = view->GetMainFrame())
        frame->SetTitle(u"", nullptr);
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    SetForegroundWindow(view->GetMainFrameHwnd());
    view->ShowViewerWnd(kWndBrowser, 1, 0);
    // A folder that is null here is harmless: the request ignores it and the browser keeps its
    // own.
    if (GetViewerModel())
        RequestBrowserFolder(folder.Get(), index, false);
    view->ResetBackStack();
}

void CViewerControl::SlideShow()
{
    StartSlideShow(nullptr);
}

void CViewerControl::SlideShowFolder(CZPFolder* folder)
{
    if (folder)
        StartSlideShow(folder);
}

// Makes the same tests as ShowFullScreen, but fills the show with its folder and first photo
// before the frame is hidden and the show's window appears. The photo comes from the chosen
// folder, the browser or the image view, in that order.
void CViewerControl::StartSlideShow(CZPFolder* chosen)
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    const int front = FrontType();
    if (!view || front == kWndSlideShow)
        return;
    const int chosenFirst = front == kWndBrowser ? FirstPhotoOfFolder(chosen) : -1;
    if (chosen && chosenFirst < 0)
        return;
    CViewerWndBase* slideShow = Window(kWndSlideShow, 1);
    CViewerWndBase* from = nullptr;
    if (front == kWndImageView)
        from = Window(kWndImageView, 0);
    else if (front == kWndBrowser && (chosen || GetPhotoIndexToOpen(Window(kWndBrowser, 0)) != -1))
        from = Window(kWndBrowser, 0);
    if (!slideShow || !from || !from->m_hWnd)
        return;
    // Created while the old window is still visible, so a failure changes nothing on the screen.
    if (!slideShow->CreateWnd(view->GetMainFrameHwnd(), 0))
        return;
    ::ShowWindow(from->m_hWnd, SW_HIDE);
    IImageViewContent* target = slideShow->GetImageViewContent();
    if (target && GetViewerModel()) {
        if (chosen) {
            target->SetFolder(chosen, 0);
            target->ShowContent(chosenFirst, 1, 1);
        } else if (front == kWndBrowser) {
            IBrowserWnd* browser = from->AsBrowser();
            IBaseList* list = browser ? browser->GetListObject() : nullptr;
            ContentRefPtr<CZPFolder> folder = browser ? browser->GetFocusedTreeFolder() : nullptr;
            if (!folder && list)
                folder = list->GetCurrentFolder();
            if (folder && list) {
                target->SetFolder(folder.Get(), 0);
                // This is a list index, so it is converted before ShowContent uses it. An answer
                // of -2 is handled apart, and -1 shows nothing.
                const int index = GetPhotoIndexToOpen(from);
                if (index == -2) {
                    // A folder is focused: the show plays that folder from its first photo.
                    auto item = list->GetContentAt(GetFocusedIndexOrFirst(from));
                    // An item that is no CZPFolder gives null here, and FirstPhotoOfFolder answers
                    // null with -1, so no photo is shown for it.
                    auto* sub = item ? dynamic_cast<CZPFolder*>(item.Get()) : nullptr;
                    if (item && item->GetKind() == kKindArchive) {
                        if (FirstPhotoIndex(*folder) >= 0)
                            target->ShowContent(0, 1, 1);
                    } else if (const int first = FirstPhotoOfFolder(sub); first >= 0) {
                        // Replaces the parent folder set above; the index was counted in the
                        // subfolder and would point at a different item in the parent.
                        target->SetFolder(sub, 0);
                        target->ShowContent(first, 1, 1);
                    }
                } else if (index >= 0) {
                    target->ShowContent(list->ListToFolderIndex(index), 1, 1);
                }
            }
        } else if (IImageViewContent* source = from->GetImageViewContent()) {
            target->SetFolder(source->GetFirstFolder(), 0);
            // The show starts at the selected photo; without a selection, -1 becomes 0 and it
            // starts at the first item.
            const int index = source->GetSelectedIndex();
            target->ShowContent(index < 0 ? 0 : index, 1, 1);
        }
    }
    ::ShowWindow(view->GetMainFrameHwnd(), SW_HIDE);
    view->ShowViewerWnd(kWndSlideShow, 0, 0);
    view->PushBackType(front);
    ::ShowWindow(slideShow->m_hWnd, SW_SHOW);
}

// Takes the show's photo and folder before destroying its window, then goes back by the top of the
// back stack as full screen does. Mode and layer states are not carried, as the show did not
// receive them either.
void CViewerControl::SlideClose()
{
    DeactivateCurrentWnd();
    CViewerView* view = GetViewerView();
    CViewerModel* model = GetViewerModel();
    CViewerWndBase* slideShow = Window(kWndSlideShow, 1);
    if (!view || !slideShow || !model)
        return;
    IImageViewContent* content = slideShow->GetImageViewContent();
    const int index = content ? content->GetSelectedIndex() : -1;
    const ContentRefPtr<CZPFolder> folder = content ? content->GetFirstFolder() : nullptr;
    ::ShowWindow(view->GetMainFrameHwnd(), SW_SHOW);
    if (slideShow->m_hWnd)
        slideShow->DestroyWindow();
    if (view->PeekBackType() != kWndBrowser) {
        view->ShowViewerWnd(kWndImageView, 0, 0);
        if (CViewerWndBase* imageView = Window(kWndImageView, 0); imageView && imageView->m_hWnd) {
            ::ShowWindow(imageView->m_hWnd, SW_SHOW);
            // The index is enough here: a show started from the image view was given that window's
            // own folder.
            if (IImageViewContent* target = imageView->GetImageViewContent())
                target->ShowContent(index, 1, 1);
        }
    } else {
        view->ShowViewerWnd(kWndBrowser, 0, 0);
        if (CViewerWndBase* browser = Window(kWndBrowser, 0); browser && browser->m_hWnd)
            ::ShowWindow(browser->m_hWnd, SW_SHOW);
        auto current = model->GetContentManager().GetCurrentFolder();
        // The browser follows the show's last photo only if it is still in the same folder.
        if (SameFolder(current.Get(), folder.Get()))
            RequestBrowserFolder(folder.Get(), index, false);
    }
    // Takes off the entry StartSlideShow pushed.
    view->PopBackType();
}

} // namespace viewer
