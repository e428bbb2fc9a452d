/*
 * Runs the thumbnail browser window: nested splitters around a list, with optional side and header
 * panes, a toolbar, a tool strip and an item information view made on demand. Folder changes
 * mostly go round through the content manager: a request opens the path there, its listener calls
 * ShowFolder, and that updates the list, the strips, the header and the title. SetViewStyle
 * exchanges the list and moves the event hooks with it. Creation builds panes, list, hooks and
 * listener in that order; OnDestroy undoes the hooks while m_list is still set.
 */
#include "thumbs/browser/CThumbnailWnd.h"

#include "core/login/LoginSharing.h"
#include "menu/CSkinMenu.h"

#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "core/view/CViewerView.h"
#include "core/commands/ViewerCommandIds.h"
#include "core/app/UiTextTable.h"
#include "core/view/ViewerWindowTypes.h"
#include "content/folders/CZPFolder.h"
#include "common/controls/CZPControlBase.h"
#include "core/model/SelectionClass.h"
#include "browse/cloud/StoviaCache.h"
#include "thumbs/browser/BatchTransform.h"
#include "thumbs/browser/BrowserCommands.h"
#include "thumbs/browser/CZPFileChangeThumbEvent.h"
#include "thumbs/lists/CImageListWnd.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/ListPaths.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "thumbs/widgets/CThumbViewToolbar.h"
#include "thumbs/widgets/SkinScrollSets.h"
#include "imageview/info/CItemInfoView.h"
#include "browse/address/CDirInfoView.h"
#include "fileapi.h"
#include "shlobj.h"
#include "wingdi.h"
#include "winuser.h"
#include "winutf.h"

#include <algorithm>
#include <array>

namespace viewer {

using namespace common;

using namespace content;

namespace {

BrowserPanesFactory& PanesFactory()
{
    static BrowserPanesFactory factory;
    return factory;
}

constexpr int kTopBand = 26;

// The browser that installed the thread's mouse hook (one per program).
CThumbnailWnd* g_mouseHookOwner = nullptr;
// Used when the requested left pane width is below 1.
constexpr int kDefaultLeftPane = 222;

} // namespace

// Call this before the window is created: the factory is read in OnCreate. With an empty factory
// the browser runs without left pane and header.
void SetBrowserPanesFactory(BrowserPanesFactory factory)
{
    PanesFactory() = std::move(factory);
}

CThumbnailWnd::CThumbnailWnd(CViewerView& view)
    : CViewerWndBase(&view, kWndBrowser)
{
}

// Destroying the window here runs OnDestroy while the members it uses still exist.
CThumbnailWnd::~CThumbnailWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

// The width is stored before Create because OnCreate runs inside that call and reads it. The
// rectangle is the parent's client area from 26 pixels down; the answer is 1 when the window
// exists.
int CThumbnailWnd::CreateWnd(HWND parent, LPARAM leftPaneWidth)
{
    m_leftPaneWidth = static_cast<int>(leftPaneWidth);
    RECT rect {};
    ::GetClientRect(parent, &rect);
    rect.top = kTopBand;
    Create(parent, rect, u"Glimmora_ThumbnailWnd", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN);
    return m_hWnd ? 1 : 0;
}

// Null before the list has a window and after OnDestroy has cleared m_list, so callers must test
// it.
IBaseList* CThumbnailWnd::GetListObject()
{
    return m_list && m_list->m_hWnd ? m_list : nullptr;
}

LRESULT CThumbnailWnd::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    if (m_leftPaneWidth < 1)
        m_leftPaneWidth = kDefaultLeftPane;
    m_alive = std::make_shared<CThumbnailWnd*>(this);
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    // CreatePaneTree asks m_panes for its windows, so the factory must have run before it.
    if (PanesFactory())
        m_panes = PanesFactory()();
    CreatePaneTree();
    m_host = std::make_unique<CImageListWnd>();
    if (model) {
        m_host->SetLoaderContext(&model->GetCacheManager());
        m_host->SetContentManager(&model->GetContentManager());
    }
    if (view)
        m_host->SetControl(view->GetViewerControl());
    RECT none {};
    m_host->Create(m_info->m_hWnd, none, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
    // The item information view is not made yet: the list host is the info splitter's one pane.
    m_info->SetPanes(m_host->m_hWnd, nullptr, false);
    m_info->SetSinglePaneMode(0);
    m_list = m_host->GetList(kListLocal);
    m_listStyle = kListLocal;
    HookListEvents();
    HookFileChangeListener();
    if (model) {
        // The manager outlives the window: the listener goes at WM_DESTROY, and one already
        // taken into a running round finds its token cleared.
        std::weak_ptr<CThumbnailWnd*> alive = m_alive;
        m_folderListener = model->GetContentManager().AddListener([alive](const ContentManager::FolderHolder& folder, int32_t) {
            if (auto self = alive.lock(); self && *self)
                (*self)->ShowFolder(folder.Get());
        });
        // The listener reports later changes; a folder that is already current is shown here.
        if (ContentManager::FolderHolder current = model->GetContentManager().GetCurrentFolder())
            ShowFolder(current.Get());
    }
    LayoutPaneTree();
    SetThumbListMaximized(0);
    // One hook serves the thread. It sees mouse messages meant for child windows, which is needed
    // because the panes cover the edge that is dragged.
    if (!g_mouseHookOwner) {
        g_mouseHookOwner = this;
        m_mouseHook = SetWindowsHookExW(WH_MOUSE, &CThumbnailWnd::MouseHookProc, nullptr, GetCurrentThreadId());
    }
    m_list->SetFocus();
    return 0;
}

// Builds the nesting from the outside in, as each splitter is the parent of the next: root holds
// side above the toolbar, side the left pane beside header, header the header pane above strip,
// strip info above the tool window, and info the list beside the item view. The panes are assigned
// after their windows exist.
void CThumbnailWnd::CreatePaneTree()
{
    const DWORD childStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    RECT none {};
    m_root = std::make_unique<CNCHorizontalSplitter>();
    m_side = std::make_unique<CMySplitterWindow>();
    m_header = std::make_unique<CNCHorizontalSplitter>();
    m_strip = std::make_unique<CNCHorizontalSplitter>();
    m_info = std::make_unique<CNCVerticalSplitter>();
    m_root->Create(m_hWnd, none);
    m_side->Create(m_root->m_hWnd, none);
    m_header->Create(m_side->m_hWnd, none);
    m_strip->Create(m_header->m_hWnd, none);
    m_info->Create(m_strip->m_hWnd, none);
    // The splitters get no visible bar; the left pane's edge is dragged through the mouse hook
    // instead.
    for (CSplitterCore* splitter : std::initializer_list<CSplitterCore*> {
             m_root.get(), m_side.get(), m_header.get(), m_strip.get(), m_info.get() })
        splitter->SetBarWidth(0);

    CViewerView* view = GetView();
    const HWND mainFrame = view ? view->GetMainFrameHwnd() : nullptr;
    m_toolbar = std::make_unique<CThumbViewToolbar>();
    m_toolbar->Create(m_root->m_hWnd, &none, nullptr, childStyle, 0, 1U);
    m_toolbar->SetNotifyWindow(m_hWnd);
    if (mainFrame)
        m_toolbar->SetMainFrame(mainFrame);
    if (m_panes) {
        m_leftPane = m_panes->CreateLeftPane(m_side->m_hWnd, m_hWnd);
        m_headerPane = m_panes->CreateHeader(m_header->m_hWnd, m_hWnd);
    }
    m_toolWnd = std::make_unique<CThumbViewToolWnd>();
    m_toolWnd->Create(m_strip->m_hWnd, &none, nullptr, childStyle);
    m_toolWnd->SetNotifyWindow(m_hWnd);
    if (mainFrame)
        m_toolWnd->SetMainFrame(mainFrame);
    m_toolWnd->SetThumbSizeRange(kThumbSizeSteps[0], kThumbSizeSteps[std::size(kThumbSizeSteps) - 1]);
    m_toolbar->SetThumbSizeRange(kThumbSizeSteps[0], kThumbSizeSteps[std::size(kThumbSizeSteps) - 1]);
    m_toolEvent = std::make_unique<CThumbViewToolWndEvent>(*m_toolWnd);

    m_root->SetPanes(m_side->m_hWnd, m_toolbar->m_hWnd, false);
    m_root->SetExtendedStyle(CSplitterCore::kRightAligned);
    m_root->SetMinPaneSize(kToolbarHeight);
    // The left pane and the header keep their sizes: their splitters hold the position as set.
    m_side->SetPanes(m_leftPane, m_header->m_hWnd, false);
    m_side->SetExtendedStyle(0);
    // The wanted width serves as the minimum until the first OnSize lowers it to kMinLeftPane.
    m_side->SetMinPaneSize(m_leftPaneWidth);
    m_header->SetPanes(m_headerPane, m_strip->m_hWnd, false);
    m_header->SetExtendedStyle(0);
    m_header->SetMinPaneSize(kHeaderHeight);
    m_strip->SetPanes(m_info->m_hWnd, m_toolWnd->m_hWnd, false);
    m_strip->SetExtendedStyle(CSplitterCore::kRightAligned);
    m_strip->SetMinPaneSize(kToolWndHeight);
    m_info->SetExtendedStyle(CSplitterCore::kRightAligned);
    m_info->SetMinPaneSize(kInfoViewWidth);
    // Without panes the list area is the only pane of the side and header splitters.
    if (!m_leftPane)
        m_side->SetSinglePaneMode(1);
    if (!m_headerPane)
        m_header->SetSinglePaneMode(1);
}

// Places the splitters from the outside in: the strip's height results from the root and header
// positions, so its rectangle is read last. The root leaves one pixel free on the left and right,
// so a client width of 1000 gives x 1 and width 998.
void CThumbnailWnd::LayoutPaneTree()
{
    if (!m_root || !m_root->m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    ::MoveWindow(m_root->m_hWnd, 1, 0, std::max(width - 2, 0), height, FALSE);
    m_root->SetPosition(height - kToolbarHeight, true);
    m_side->SetPosition(m_leftPaneWidth, true);
    m_header->SetPosition(kHeaderHeight, true);
    const RECT strip = m_strip->GetRect();
    m_strip->SetPosition(strip.bottom - strip.top - kToolWndHeight, true);
}

// The order matters: SaveSettings does nothing without m_list, and UnhookListEvents needs the list
// it hooked, so both run before m_list is cleared. Setting handled to FALSE lets further
// processing of the message go on.
LRESULT CThumbnailWnd::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    SaveSettings();
    if (m_alive)
        *m_alive = nullptr;
    m_alive.reset();
    if (m_folderListener) {
        CViewerView* view = GetView();
        if (CViewerModel* model = view ? view->GetViewerModel() : nullptr)
            model->GetContentManager().RemoveListener(m_folderListener);
        m_folderListener = 0;
    }
    if (m_mouseHook)
        UnhookWindowsHookEx(m_mouseHook);
    m_mouseHook = nullptr;
    if (g_mouseHookOwner == this)
        g_mouseHookOwner = nullptr;
    UnhookListEvents();
    UnhookFileChangeListener();
    if (m_panes) {
        m_panes->Destroy();
        m_panes.reset();
    }
    if (m_host && m_host->m_hWnd)
        m_host->DestroyWindow();
    m_list = nullptr;
    handled = FALSE;
    return 0;
}

void CThumbnailWnd::HookListEvents()
{
    // Idempotent: a second hook set would call every handler twice.
    if (m_listHooked || !m_list)
        return;
    m_listHooked = true;
    m_list->OnSelectContentChanged.Hook(this, &CThumbnailWnd::OnSelectContentChanged);
    m_list->OnCurrentFolderChanged.Hook(this, &CThumbnailWnd::OnListFolderOpened);
    m_contentCookies = CThumbList::FollowContentEvents(m_list->m_hWnd, false);
}

// Must run while m_list still points at the hooked list; SetViewStyle therefore calls it before
// SwitchList.
void CThumbnailWnd::UnhookListEvents()
{
    if (!m_listHooked)
        return;
    m_listHooked = false;
    m_list->OnSelectContentChanged.Unhook(this, &CThumbnailWnd::OnSelectContentChanged);
    m_list->OnCurrentFolderChanged.Unhook(this, &CThumbnailWnd::OnListFolderOpened);
    CThumbList::StopFollowing(m_contentCookies);
}

// Reached mainly through the content manager's listener, and directly where there is no model. The
// list opens the folder first, because FocusPendingIndex compares the list's current folder with
// the pending path. The buttons are set as for a folder without a selection.
void CThumbnailWnd::ShowFolder(CZPFolder* folder)
{
    if (!m_list || !folder)
        return;
    m_list->OpenFolder(folder);
    FocusPendingIndex();
    // The strip describes the folder now shown, not an item of the one before.
    if (m_toolEvent)
        m_toolEvent->OnFolderChanged(folder);
    if (m_infoView && m_infoView->m_hWnd && m_infoView->GetEvent())
        m_infoView->GetEvent()->OnFolderChanged(folder);
    UpdateButtonStates(folder, false);
    UpdateFolderInfo(folder, 1);
}

// Fills the header between ResetFolderSummary and EndFolderSummary: entry 0 takes the name, entry
// 1 the number of photos, archive photos, folders and archives together. With a null folder the
// summary gets no entries, and the title and bookmark are left as they are.
void CThumbnailWnd::UpdateFolderInfo(CZPFolder* folder, int flag)
{
    CDirInfoView* header = m_panes ? m_panes->GetHeader() : nullptr;
    if (header)
        header->ResetFolderSummary();
    if (folder) {
        const int count = folder->GetCountOfKind(kKindPhoto) + folder->GetCountOfKind(kKindArchivePhoto)
            + folder->GetCountOfKind(kKindFolder) + folder->GetCountOfKind(kKindArchive);
        // The shell's name of the folder; a folder it cannot name (inside an archive) by its own.
        WCHAR display[520] {};
        std::u16string name;
        if (folder->GetDisplayName(display) && display[0])
            name = display;
        else if (folder->GetName() && *folder->GetName())
            name = folder->GetName();
        else if (folder->GetPath())
            name = folder->GetPath();
        if (header) {
            header->SetFolderSummaryName(0, name);
            header->SetFolderSummaryCount(1, count);
        }
        if (m_panes && folder->GetPath())
            m_panes->SelectBookmark(win32::FromUtf8(win32::NativePath(folder->GetPath())));
        SetMainTitle(name);
    }
    if (header) {
        header->EndFolderSummary(flag != 0 ? 1 : 0);
        header->UpdateFolderSummaryText();
    }
}

void CThumbnailWnd::SetMainTitle(const std::u16string& text)
{
    CViewerView* view = GetView();
    if (!view || !view->GetMainFrame())
        return;
    const int hide = 1;
    view->GetMainFrame()->SetTitle(text.c_str(), &hide);
}

// Passes the list's selection on to the strip and the item view. A negative byte total becomes 0
// first, since -1 converted to unsigned 64 bits would be 18446744073709551615.
void CThumbnailWnd::OnSelectContentChanged(
    CZPFolder* folder, IZPContentBase* first, int index, int count, int, int items, int64_t bytes)
{
    if (m_toolEvent)
        m_toolEvent->OnSelectContentChanged(
            folder, first, index, count, items, static_cast<uint64_t>(std::max<int64_t>(bytes, 0)));
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->Invalidate(FALSE);
    if (m_infoView && m_infoView->m_hWnd && m_infoView->GetEvent())
        m_infoView->GetEvent()->OnSelectContentChanged(
            folder, first, index, count, 0, items, static_cast<ULONGLONG>(std::max<int64_t>(bytes, 0)));
    UpdateButtonStates(folder, true);
}

// Works out three flags: toolbarSelection is 1 as soon as something is selected, toolSelection is
// 1 unless the selection is classed as folders, and hasPhotos tells whether a slideshow has a
// photo to play. With one photo selected both selection flags are 1; with one folder selected only
// the toolbar's is, and hasPhotos describes that folder instead of the shown one. A null folder
// leaves the buttons unchanged.
void CThumbnailWnd::UpdateButtonStates(CZPFolder* folder, bool selection)
{
    if (!folder)
        return;
    bool hasPhotos = folder->GetCountOfKind(kKindPhoto) != 0;
    IStoviaPaneDrive* drive = GetStoviaDrive();
    const bool cloud = drive && stovia::IsInCacheFolder(drive->GetDriveRootPath(), win32::FromUtf8(NativePathUtf8(folder->GetPath())));
    int toolbarSelection = 0;
    int toolSelection = 0;
    if (selection && m_list) {
        std::vector<int> kinds;
        ContentRef firstFolder;
        int cursor = -1;
        while (ContentRef content = m_list->GetNextSelectedContent(&cursor)) {
            kinds.push_back(content->GetKind());
            if (!firstFolder && content->GetKind() == kKindFolder)
                firstFolder = content;
        }
        const int kind = ClassifySelection(CountSelection(kinds));
        toolbarSelection = kinds.empty() ? 0 : 1;
        if (kind == SelectionClass::OneFolder) {
            // The slideshow plays the selected folder: it needs a photo there. A folder not
            // read yet is given the benefit of the doubt.
            auto* sub = dynamic_cast<CZPFolder*>(firstFolder.Get());
            hasPhotos = !sub || !sub->IsLoaded() || sub->GetCountOfKind(kKindPhoto) != 0;
        } else if (kind != SelectionClass::Folders && !kinds.empty()) {
            toolSelection = 1;
        }
    }
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->EnableSlideShow(toolbarSelection, hasPhotos ? 1 : 0, cloud ? 1 : 0);
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->UpdateCommandStates(toolSelection, hasPhotos ? 1 : 0, cloud ? 1 : 0);
}

// The frame's start request: a folder or an archive opens as it is; a photo's request shows
// the folder it lies in (the frame opens the photo itself). The content manager's listener then
// shows the folder in the list.
void CThumbnailWnd::RequestFolder(const std::u16string& path, int, int)
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model || path.empty())
        return;
    ContentManager& contents = model->GetContentManager();
    if (contents.OpenFolder(path.c_str(), 0, 1))
        return;
    // When the path itself does not open, the folder before the last slash is tried: C:\pics for
    // C:\pics\a.jpg. A slash at index 0 is passed over, as the part before it is empty.
    const size_t slash = path.find_last_of(u"/\\");
    if (slash != std::u16string::npos && slash > 0)
        contents.OpenFolder(path.substr(0, slash).c_str(), 0, 1);
}

// With post set the request is copied to the heap and its pointer travels in the message.
// Ownership goes to OnFolderRequest only if the post succeeds; otherwise the unique_ptr frees the
// copy. Before the window exists the request is applied at once.
void CThumbnailWnd::RequestFolderAt(const BrowserFolderRequest& request, bool post)
{
    if (!request.folder)
        return;
    if (post && m_hWnd) {
        auto owned = std::make_unique<BrowserFolderRequest>(request);
        if (PostMessage(kFolderRequestMessage, 0, reinterpret_cast<LPARAM>(owned.get())))
            owned.release();
        return;
    }
    ApplyFolderRequest(request);
}

// Takes back the copy RequestFolderAt released, so it is freed on each way out.
LRESULT CThumbnailWnd::OnFolderRequest(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    std::unique_ptr<BrowserFolderRequest> request(reinterpret_cast<BrowserFolderRequest*>(lParam));
    if (!request)
        return 0;
    ApplyFolderRequest(*request);
    // Whoever asked (a photo window, a menu) had the keyboard; it goes back to the list, and the
    // header learns the list it stands over again.
    if (m_list && m_list->m_hWnd)
        m_list->SetFocus();
    if (CDirInfoView* header = GetHeader())
        header->SetListStyle(m_listStyle, std::u16string());
    return 0;
}

// The path and index are stored before the folder opens, because the listener may call ShowFolder,
// and with it FocusPendingIndex, inside OpenFolder. The last call then finds an empty path and
// does nothing. A folder that is already shown is not opened again; just the index is applied.
void CThumbnailWnd::ApplyFolderRequest(const BrowserFolderRequest& request)
{
    const std::u16string path = request.folder->GetPath();
    m_pendingPath = path;
    m_pendingIndex = request.index;
    auto shown = m_list ? m_list->GetCurrentFolder() : FolderRef();
    if (shown && std::u16string_view(shown->GetPath()) == path) {
        FocusPendingIndex();
        return;
    }
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (model)
        model->GetContentManager().OpenFolder(path.c_str(), 0, 1);
    else
        ShowFolder(request.folder.Get());
    FocusPendingIndex();
}

// Uses the pending request once. While another folder is shown it stays stored; when the paths
// match it is cleared before the selection changes, so a repeated call does nothing. An index
// below 0 shows the folder without selecting an item.
void CThumbnailWnd::FocusPendingIndex()
{
    auto shown = m_list ? m_list->GetCurrentFolder() : FolderRef();
    if (m_pendingPath.empty() || !shown || std::u16string_view(shown->GetPath()) != m_pendingPath)
        return;
    const int index = m_pendingIndex;
    m_pendingPath.clear();
    m_pendingIndex = -1;
    if (index < 0)
        return;
    m_list->ClearSelection(0);
    m_list->SelectIndexInFolder(shown.Get(), index, 1);
    m_list->Invalidate(FALSE);
}

// Opens the list's menu without a pointer position: at the middle of the focused item, so 100 to
// 220 by 40 to 160 gives (160, 100), or near the corner at (8, 8) when there is no item rectangle.
// The point is converted to screen coordinates before it is sent.
bool CThumbnailWnd::PopupContextMenu()
{
    CViewerView* view = GetView();
    CViewerControl* control = view ? view->GetViewerControl() : nullptr;
    if (!m_list || !m_list->m_hWnd || !control)
        return false;
    const int focus = m_list->GetFocusIndex();
    const RECT item = focus >= 0 ? m_list->ClientItemRect(focus) : RECT {};
    POINT at { item.left + (item.right - item.left) / 2, item.top + (item.bottom - item.top) / 2 };
    if (IsRectEmpty(&item))
        at = { 8, 8 };
    m_list->ClientToScreen(&at);
    ControlBaseBroadcast(control, kPopupMenuListView, m_list->m_hWnd, static_cast<int>(at.x), static_cast<int>(at.y));
    return true;
}

// A position of 0 or less is ignored. While the side splitter shows a single pane, the width is
// stored but the splitter is not moved.
void CThumbnailWnd::SetSplitterPos(int position)
{
    if (position <= 0)
        return;
    m_leftPaneWidth = position;
    if (m_side && m_side->m_hWnd && m_side->GetSinglePaneMode() < 0)
        m_side->SetPosition(position, true);
}

void CThumbnailWnd::OnListFolderOpened(CZPFolder* folder, int)
{
    if (!folder)
        return;
    if (m_panes && m_panes->OpenFolder(folder))
        return;
    // Without a folder tree the browser makes the folder current itself.
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model) {
        ShowFolder(folder);
        return;
    }
    const std::u16string path = folder->GetPath();
    model->GetContentManager().OpenFolder(path.c_str(), 0, 1);
}

// The left pane's minimum drops from the starting width to kMinLeftPane, which lets the user make
// it narrower. The width is read back because the splitter may have moved while it was resized.
LRESULT CThumbnailWnd::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_root || !m_root->m_hWnd)
        return 0;
    RECT client {};
    GetClientRect(&client);
    ::SetWindowPos(m_root->m_hWnd, nullptr, 1, 0, std::max<int>(client.right - client.left - 2, 0),
        client.bottom - client.top, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    m_side->SetMinPaneSize(kMinLeftPane);
    m_leftPaneWidth = m_side->GetPosition();
    return 0;
}

// The slider's value need not be one of the steps; ApplyThumbSize limits it to their range and
// otherwise leaves it as it is.
LRESULT CThumbnailWnd::OnSliderMoving(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // Each strip moves its own slider unless it sent the message.
    const HWND source = reinterpret_cast<HWND>(lParam);
    const int size = static_cast<int>(wParam);
    if (m_toolbar)
        m_toolbar->SyncThumbSize(source, size);
    if (m_toolWnd)
        m_toolWnd->SyncThumbSize(source, size);
    ApplyThumbSize(size);
    return 0;
}

// Runs also when another window takes the capture, so a drag or hover that ends that way still
// restores the cursor and clears its state.
LRESULT CThumbnailWnd::OnCaptureChanged(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_savedCursor)
        ::SetCursor(m_savedCursor);
    m_savedCursor = nullptr;
    m_paneDrag = 0;
    return 0;
}

// A negative single-pane mode means both panes are shown; otherwise there is no edge to grab. The
// point is in this window's client coordinates, and a press within kPaneEdgeBand pixels on either
// side of the edge starts the drag. Returning true makes the hook swallow the press.
bool CThumbnailWnd::BeginPaneDrag(POINT point)
{
    if (!m_side || m_side->GetSinglePaneMode() >= 0)
        return false;
    RECT side {};
    ::GetClientRect(m_side->m_hWnd, &side);
    if (point.x < m_leftPaneWidth - kPaneEdgeBand || point.x > m_leftPaneWidth + kPaneEdgeBand || point.y < 0
        || point.y >= side.bottom)
        return false;
    m_paneDrag = 1;
    SetCapture();
    return true;
}

// Answers true when it has used up the move. During a drag it moves the splitter; otherwise it
// shows the west-east cursor near the edge and restores the old one on leaving. m_savedCursor
// doubles as the state: non-null means the edge cursor is on and this window took the capture for
// it.
bool CThumbnailWnd::TrackPaneSplitter(POINT point)
{
    if (!m_side || m_side->GetSinglePaneMode() >= 0)
        return false;
    if (m_paneDrag) {
        // The splitter keeps both panes at least at their minimum width.
        m_side->SetPosition(point.x, true);
        m_leftPaneWidth = m_side->GetPosition();
        UpdateWindow();
        return true;
    }
    m_leftPaneWidth = m_side->GetPosition();
    RECT side {};
    ::GetClientRect(m_side->m_hWnd, &side);
    const bool inBand = point.x >= m_leftPaneWidth - kPaneEdgeBand && point.x <= m_leftPaneWidth + kPaneEdgeBand
        && point.y >= 0 && point.y < side.bottom;
    // An open popup menu under the pointer keeps its own cursor.
    POINT screen = point;
    ClientToScreen(&screen);
    const HWND under = ::WindowFromPoint(screen);
    WCHAR className[513] {};
    // #32768 is the window class of Windows popup menus.
    const bool overMenu = under && ::GetClassNameW(under, className, 512) > 0 && std::u16string_view(className) == u"#32768";
    if (overMenu && m_savedCursor) {
        ReleaseCapture();
        ::SetCursor(m_savedCursor);
        m_savedCursor = nullptr;
        return true;
    }
    if (inBand) {
        // Already marked, covered by a menu, or crossed with the left button held from elsewhere:
        // the cursor stays as it is.
        if (m_savedCursor || overMenu || (::GetKeyState(VK_LBUTTON) & 0x8000))
            return false;
        // The west-east cursor over the edge; the capture brings the move that leaves it.
        SetCapture();
        m_savedCursor = ::GetCursor();
        ::SetCursor(::LoadCursorW(nullptr, IDC_SIZEWE));
        return true;
    }
    if (!m_savedCursor)
        return false;
    // The member is cleared before ReleaseCapture, because that call sends WM_CAPTURECHANGED
    // straight away and OnCaptureChanged would otherwise restore the cursor first.
    const HCURSOR saved = m_savedCursor;
    m_savedCursor = nullptr;
    ReleaseCapture();
    ::SetCursor(saved);
    return true;
}

// Clears the drag and gives up the capture; OnCaptureChanged then puts back the cursor saved on
// hovering. False lets an ordinary button release through.
bool CThumbnailWnd::EndPaneDrag()
{
    if (!m_paneDrag)
        return false;
    m_paneDrag = 0;
    ReleaseCapture();
    return true;
}

// Sees mouse messages of the whole thread before the windows do. It acts only while the browser is
// the current viewer window, converts the screen point to this window's coordinates, and answers 1
// to swallow a message that the pane edge has used. CallNextHookEx ignores its first argument, so
// null will do.
LRESULT CALLBACK CThumbnailWnd::MouseHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    CThumbnailWnd* self = g_mouseHookOwner;
    if (code != HC_ACTION || !self || !self->m_hWnd || !lParam)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    CViewerView* view = self->GetView();
    if (!view || view->GetCurrentWndType() != kWndBrowser)
        return CallNextHookEx(nullptr, code, wParam, lParam);
    POINT point = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam)->pt;
    ::ScreenToClient(self->m_hWnd, &point);
    bool taken = false;
    // Over a window edge the same actions come as their non-client messages.
    switch (wParam) {
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: taken = self->BeginPaneDrag(point); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: taken = self->EndPaneDrag(); break;
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: taken = self->TrackPaneSplitter(point); break;
    default: break;
    }
    return taken ? 1 : CallNextHookEx(nullptr, code, wParam, lParam);
}

// True means the id is known, even when nothing is sent, as for a Nothing row or without a
// control; false means there is no row for it. For 32787 the row's single argument 1 goes out with
// kCopyFiles.
bool CThumbnailWnd::OnMenuCommand(int menuId)
{
    using namespace BrowserCommands;
    const MenuRow* row = FindMenuRow(menuId);
    if (!row)
        return false;
    if (row->kind == Kind::Account) {
        HWND frame = GetAncestor(m_hWnd, GA_ROOT);
        if (menuId == 32783)
            GetLoginManager().Login(frame);
        else
            LogoutShared(frame);
        return true;
    }
    CViewerView* view = GetView();
    CViewerControl* control = view ? view->GetViewerControl() : nullptr;
    if (row->kind != Kind::Command || !control)
        return true;
    switch (row->argCount) {
    case -1:
        // The tool window is the drawing layer's; without it the basket gets no window.
        ControlBaseBroadcast(control, row->command, static_cast<HWND>(nullptr));
        break;
    case 1: ControlBaseBroadcast(control, row->command, row->arg0); break;
    case 2: ControlBaseBroadcast(control, row->command, row->arg0, row->arg1); break;
    default: ControlBaseBroadcast(control, row->command); break;
    }
    return true;
}

// A high word other than 0 is a control's notification or an accelerator, not a plain click or
// menu choice, and is passed on. Button ids are looked up first; an id from 32774 to 33000 then
// counts as handled even when it has no menu row.
LRESULT CThumbnailWnd::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    using namespace BrowserCommands;
    if (HIWORD(wParam) != 0) {
        handled = FALSE;
        return 0;
    }
    const int id = LOWORD(wParam);
    if (const ButtonRow* row = FindButtonRow(id)) {
        switch (row->action) {
        case ButtonAction::SizeDown: ThumbSizeDown(); break;
        case ButtonAction::SizeUp: ThumbSizeUp(); break;
        case ButtonAction::ViewStyle: SetViewStyle(row->value); break;
        case ButtonAction::ToggleInfoView: ToggleItemInfoView(); break;
        case ButtonAction::Menu:
        case ButtonAction::DeleteAfterLogout: OnMenuCommand(row->value); break;
        case ButtonAction::None: break;
        }
        return 0;
    }
    if (id >= kFirstMenuId && id <= kLastMenuId) {
        OnMenuCommand(id);
        return 0;
    }
    handled = FALSE;
    return 0;
}

// m_fileChange marks the hooked state, so repeated calls register once. The monitor's messages
// arrive at m_hWnd, and OnShellNotify hands them on to it.
void CThumbnailWnd::HookFileChangeListener()
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (m_fileChange || !model)
        return;
    model->GetFileMonitor().Register(m_hWnd);
    m_fileChange = std::make_unique<CZPFileChangeThumbEvent>(*this);
}

void CThumbnailWnd::UnhookFileChangeListener()
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!m_fileChange)
        return;
    if (model)
        model->GetFileMonitor().Unregister(m_hWnd);
    m_fileChange.reset();
}

LRESULT CThumbnailWnd::OnShellNotify(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    CViewerView* view = GetView();
    if (CViewerModel* model = view ? view->GetViewerModel() : nullptr)
        model->GetFileMonitor().OnShellNotify(wParam, lParam);
    return 0;
}

void CThumbnailWnd::FollowRenamedFolder(const std::u16string& newPath)
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (model)
        model->GetContentManager().OpenFolder(newPath.c_str(), 0, 1);
}

// Paints what the children leave open. With a client width of 800 the dark line covers x 799
// alone, the pixel that LayoutPaneTree keeps free on the right.
LRESULT CThumbnailWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    HBRUSH brush = CreateSolidBrush(m_maximized ? kMaximizedBackground : kBackground);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    if (!m_maximized) {
        // The dark line down the right edge, beside the list, above the toolbar.
        const RECT edge { client.right - 1, 0, client.right, client.bottom - kToolbarHeight };
        HBRUSH dark = CreateSolidBrush(kMaximizedBackground);
        FillRect(dc, &edge, dark);
        DeleteObject(dark);
    }
    EndPaint(&paint);
    return 0;
}

// With Ctrl held a message moves the size by one step whatever the amount of its delta; other
// wheel messages are passed on.
LRESULT CThumbnailWnd::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (!(LOWORD(wParam) & MK_CONTROL)) {
        handled = FALSE;
        return 0;
    }
    if (GET_WHEEL_DELTA_WPARAM(wParam) > 0)
        ThumbSizeUp();
    else
        ThumbSizeDown();
    return 0;
}

// A null pointer or 0 means hidden. The stored settings are applied on the first showing, before
// the list is refreshed, so the thumbnails are asked for in the restored list and size.
void CThumbnailWnd::OnShowChanged(int* shown, int*)
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!shown || !*shown) {
        if (model)
            model->GetCacheManager().SetListShown(0);
        return;
    }
    if (!m_settingsRestored)
        RestoreSettings();
    // Leaving the list released its thumbnails; coming back asks for them again.
    if (model)
        model->GetCacheManager().SetListShown(1);
    if (m_list && m_list->m_hWnd) {
        m_list->SetFocus();
        m_list->Refresh(1, 0);
        m_list->RestartThumbnailLoading();
    }
}

int CThumbnailWnd::TranslateInput(MSG*)
{
    return 0;
}

// Runs once, as the flag is set before anything else. The list style comes first, because
// SetViewStyle can replace m_list and the later settings must reach the list that is shown.
void CThumbnailWnd::RestoreSettings()
{
    m_settingsRestored = 1;
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model || !m_list)
        return;
    CZPRegData& settings = model->GetSettings();
    // A stored list other than the local one is switched to.
    const int shown = settings.GetHowToShowList();
    if (shown > kListLocal && shown != m_listStyle)
        SetViewStyle(shown);
    // The value keeps the show flag whatever its name says (1 by default: names shown); the
    // show-name command stores its state there as it is.
    const int showName = settings.GetHideFilenameInListview() ? 1 : 0;
    m_list->SetShowName(showName);
    ApplyThumbSize(settings.GetDrawThumbnailSize());
    m_list->SetItemShadow(settings.GetThumbRound() ? 1 : 0);
    const int key = settings.GetHowToSortList();
    // A negative key falls back to key 0 in ascending order, and the panes are shown key 0 as
    // well.
    if (key < 0)
        m_list->SetSortOrder(0, 1);
    else
        m_list->SetSortOrder(key, settings.GetHowToSortAscend() == 1 ? 1 : 0);
    if (m_panes)
        m_panes->ShowSortKey(std::max(key, 0));
    model->GetCacheManager().SetAutoRotate(settings.GetAutoRotate());
    // The collections and the drive's list show no names toggle of their own: the local list's.
    if (m_panes)
        m_panes->ShowNameToggle(showName);
}

// Styles from kListRecent upwards are stored as kListLocal, so RestoreSettings later stays with
// the local list.
void CThumbnailWnd::SaveSettings()
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model || !m_list)
        return;
    CZPRegData& settings = model->GetSettings();
    settings.SetHowToShowList(0, m_listStyle < kListRecent ? m_listStyle : kListLocal);
    SaveLastFolder();
    settings.SetDrawThumbnailSize(0, m_thumbSize);
}

void CThumbnailWnd::SaveLastFolder()
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    // The cloud list's folders lie in the drive's mirror: the place to come back to is local.
    if (!model || m_listStyle == kListCloud)
        return;
    ContentManager::FolderHolder folder = model->GetContentManager().GetCurrentFolder();
    const char16_t* path = folder ? folder->GetPath() : nullptr;
    if (!path || !*path)
        return;
    const std::u16string text = path;
    const bool archive = folder->GetKind() == kKindArchive;
    // A folder inside an archive has no item of its own: the archive file's item, with the
    // folder's path beside it, stands for it.
    std::u16string itemPath = text;
    if (archive) {
        // Cuts the path from the end until something exists on disk: C:\a.zip\sub\x becomes
        // C:\a.zip\sub, then C:\a.zip. When nothing exists it ends empty and no location is
        // stored.
        while (!itemPath.empty() && GetFileAttributesW(itemPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
            const size_t slash = itemPath.find_last_of(u"/\\");
            itemPath.resize(slash == std::u16string::npos ? 0 : slash);
        }
    }
    LPITEMIDLIST list = itemPath.empty() ? nullptr : ILCreateFromPathW(itemPath.c_str());
    if (!list)
        return;
    // The path text goes beside the list for a plain folder too: a list names at most a
    // 259-character path, the text holds 519.
    std::array<char16_t, CZPRegData::kLastDirBytes / sizeof(char16_t)> buffer {};
    // At most size - 1 characters are copied, so the zero-filled buffer keeps its terminator; a
    // longer path is cut.
    std::copy_n(text.begin(), std::min(text.size(), buffer.size() - 1), buffer.begin());
    model->GetSettings().SetLastLocation(0, reinterpret_cast<const BYTE*>(list), ILGetSize(list),
        reinterpret_cast<const BYTE*>(buffer.data()), CZPRegData::kLastDirBytes, archive ? 1 : 0);
    ILFree(list);
}

// Replaces the shown list by that of another style. Names shown, sort order and size are carried
// over by hand, the sort order not to or from the cloud list. The events are unhooked before
// m_list changes and hooked after, or the old list would keep calling this window. The panes are
// told even when the style is already shown.
void CThumbnailWnd::SetViewStyle(int style)
{
    CViewerView* view = GetView();
    if (!view || !view->GetViewerModel() || !m_host)
        return;
    if (m_panes)
        m_panes->OnViewStyleChanged(style);
    if (m_panes && m_list)
        m_panes->ShowNameToggle(m_list->IsNameShown());
    if (style == m_listStyle)
        return;
    CThumbList* next = m_host->GetList(style);
    if (!next || !m_list)
        return;
    const int showName = m_list->IsNameShown();
    if (style != kListCloud && m_listStyle != kListCloud)
        next->SetSortOrder(m_list->GetSortKey(), m_list->IsSortAscending());
    UnhookListEvents();
    SwitchList(next);
    HookListEvents();
    // Files changed outside concern the local folders, not the drive's mirror.
    if (style == kListCloud)
        UnhookFileChangeListener();
    else
        HookFileChangeListener();
    if (m_toolEvent)
        m_toolEvent->SetListTitle(CollectionTitle(style));
    // A list without a folder raises nothing; the strip must still stop describing the last one.
    if (m_list->GetShownFolder())
        m_list->FireSelectContentChanged();
    else
        OnSelectContentChanged(nullptr, nullptr, -1, 0, 0, 0, 0);
    m_list->SetShowName(showName);
    m_list->SetThumbnailSize(m_thumbSize, m_thumbSize);
    m_host->ShowList(style);
    m_listStyle = style;
    // The header shows a collection as one plain item (and records it in the history); for a
    // folder list it only learns the style, the folder itself comes from the tree.
    if (CDirInfoView* header = GetHeader())
        header->SetListStyle(style, CollectionTitle(style));
}

std::u16string CThumbnailWnd::CollectionTitle(int style)
{
    UiTextTable* texts = UiTextTable::GetInstance();
    return style == kListRecent ? texts->GetText(u"DIRINFOVIEW_RECENT_TEXT")
        : style == kListImportant ? texts->GetText(u"DIRINFOVIEW_IMPORTANT_TEXT")
                                  : std::u16string();
}

// Expects the list events to be unhooked. The old list is hidden and given no folder; the new one
// opens the content manager's current folder with nothing selected and scrolls to the index that
// was first selected before. Without a model or a list nothing changes.
void CThumbnailWnd::SwitchList(CThumbList* next)
{
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!model || !m_list || !next)
        return;
    m_list->ShowWindow(SW_HIDE);
    ContentManager::FolderHolder folder = model->GetContentManager().GetCurrentFolder();
    const int first = m_list->GetFirstSelected();
    m_list->OpenFolder(nullptr);
    next->OpenFolder(folder.Get());
    next->UnselectAll(1);
    m_list = next;
    m_list->ShowWindow(SW_SHOW);
    if (first >= 0)
        m_list->EnsureVisible(first);
}

void CThumbnailWnd::SortList(int key, int order)
{
    if (m_list)
        m_list->Sort(key, order);
    if (m_panes)
        m_panes->ShowSortKey(key);
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    // The order chosen in the cloud list is not stored, so the stored one stays that of the other
    // lists.
    if (model && m_listStyle != kListCloud) {
        model->GetSettings().SetHowToSortList(0, key);
        model->GetSettings().SetHowToSortAscend(0, order);
    }
}

void CThumbnailWnd::MoveUpDir()
{
    if (!m_list)
        return;
    FolderRef folder = m_list->GetCurrentFolder();
    CViewerView* view = GetView();
    CViewerModel* model = view ? view->GetViewerModel() : nullptr;
    if (!folder || !model)
        return;
    // The name is taken before the parent opens, as the list's current folder is a different one
    // afterwards.
    const std::u16string kept = folder->GetName() ? folder->GetName() : u"";
    const std::u16string parent = folder->GetParentPath();
    if (parent.empty())
        return;
    // The lookup below needs the parent to be in the list when this call returns.
    model->GetContentManager().OpenFolder(parent.c_str(), 0, 1);
    const int index = m_list->FindItemByPath(kept.c_str());
    // Index 0 is taken only when the up item flag is off; a negative index selects nothing.
    if (index >= 1 || (index == 0 && !m_list->GetUpItemFlag())) {
        m_list->SelectContentIndex(m_list->GetCurrentFolder().Get(), index, 1);
        m_list->EnsureVisible(index);
        m_list->Relayout();
    }
}

int CThumbnailWnd::StepUp(int size)
{
    return ThumbSizeSteps::Up(size);
}

int CThumbnailWnd::StepDown(int size)
{
    return ThumbSizeSteps::Down(size);
}

void CThumbnailWnd::ThumbSizeUp()
{
    ApplyThumbSize(StepUp(m_thumbSize));
}

void CThumbnailWnd::ThumbSizeDown()
{
    ApplyThumbSize(StepDown(m_thumbSize));
}

// Brings the list and both sliders to one size within the ends of the step table. The early return
// also looks at the list's real cell width, because a list that does not have the size yet must
// still get it even when m_thumbSize is unchanged.
void CThumbnailWnd::ApplyThumbSize(int size)
{
    size = std::clamp(size, kThumbSizeSteps[0], kThumbSizeSteps[std::size(kThumbSizeSteps) - 1]);
    if (size == m_thumbSize && m_list && m_list->GetCellWidth() == size)
        return;
    m_thumbSize = size;
    if (m_list)
        m_list->SetThumbnailSize(size, size);
    if (m_toolbar && m_toolbar->m_hWnd && m_toolbar->GetThumbSize() != size)
        m_toolbar->SetThumbSize(size);
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->SetThumbSize(size);
}

// Direction 0 is a clockwise quarter turn, other values a turn to the left. The settings enable
// the question about quality loss; without them the batch does not ask. A quarter turn swaps width
// and height, so the list is laid out again before the selection is reported anew.
void CThumbnailWnd::RotateSelection(int direction)
{
    if (!m_list)
        return;
    BatchTransform batch(*m_list, m_hWnd);
    batch.SetProgress([this](int percent) { OnBatchProgress.Raise(percent); });
    if (CViewerView* view = GetView(); view && view->GetViewerModel())
        batch.SetSettings(&view->GetViewerModel()->GetSettings());
    batch.Rotate(direction != 0);
    m_list->Relayout();
    m_list->FireSelectContentChanged();
}

// Direction 1 flips top to bottom, other values left to right. The photos keep their width and
// height, so no new layout is asked for.
void CThumbnailWnd::FlipSelection(int direction)
{
    if (!m_list)
        return;
    BatchTransform batch(*m_list, m_hWnd);
    batch.SetProgress([this](int percent) { OnBatchProgress.Raise(percent); });
    if (CViewerView* view = GetView(); view && view->GetViewerModel())
        batch.SetSettings(&view->GetViewerModel()->GetSettings());
    batch.Flip(direction);
    m_list->FireSelectContentChanged();
}

// Single-pane modes: -1 shows both panes, 0 the first, 1 the second. Maximized, the root keeps the
// side splitter (0) without the toolbar, and the side splitter keeps the list area (1) without the
// left pane. Before the splitters exist only the flag is stored.
void CThumbnailWnd::SetThumbListMaximized(int flag)
{
    m_maximized = flag ? 1 : 0;
    if (!m_root || !m_root->m_hWnd)
        return;
    m_strip->SetSinglePaneMode(-1);
    if (m_host)
        m_host->SetBottomShadowVariant(1);
    if (m_infoView && m_infoView->m_hWnd)
        m_infoView->SetBottomOutline(0);
    // The left pane and the toolbar go; without a left pane the side splitter always shows the
    // list area alone.
    m_side->SetSinglePaneMode(m_maximized || !m_leftPane ? 1 : -1);
    m_root->SetSinglePaneMode(m_maximized ? 0 : -1);
    m_root->UpdateLayout();
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->SetFullListMode(m_maximized);
    Invalidate(FALSE);
}

// The window may be visible yet have no width in its splitter, so the width is tested as well.
bool CThumbnailWnd::IsItemInfoViewShown() const
{
    if (!m_infoView || !m_infoView->m_hWnd || !::IsWindowVisible(m_infoView->m_hWnd))
        return false;
    RECT r {};
    ::GetWindowRect(m_infoView->m_hWnd, &r);
    return r.right - r.left > 0;
}

void CThumbnailWnd::ToggleItemInfoView()
{
    if (IsItemInfoViewShown()) {
        ShowItemInfoView(0);
        return;
    }
    CreateItemInfoView();
    ShowItemInfoView(1);
}

// Does nothing when the view has a window. If that window cannot be created, the next call tries
// again, because the test looks at the window and not just the object.
void CThumbnailWnd::CreateItemInfoView()
{
    if (m_infoView && m_infoView->m_hWnd)
        return;
    if (!m_info || !m_info->m_hWnd)
        return;
    m_infoView = std::make_unique<CItemInfoView>();
    RECT none {};
    m_infoView->Create(m_info->m_hWnd, &none, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VSCROLL,
        0, 1U);
    if (!m_infoView->m_hWnd)
        return;
    m_infoView->SetOwner(m_hWnd);
    CViewerView* view = GetView();
    if (CViewerModel* model = view ? view->GetViewerModel() : nullptr)
        m_infoView->SetModel(&model->GetContentManager());
    m_infoView->SetBottomOutline(m_toolWnd && m_toolWnd->IsFullListMode() ? 0 : 1);
    m_infoScroll.Attach(m_infoView->m_hWnd, LoadSkinScrollSet(u"info", kInfoScrollBackground, false));
    // The splitter takes the scroll frame when there is one, else the view itself. The frame is
    // put at position 0 first, so the view starts at its top.
    const HWND pane = m_infoScroll.m_hWnd ? m_infoScroll.m_hWnd : m_infoView->m_hWnd;
    if (m_infoScroll.m_hWnd) {
        ::SendMessageW(pane, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), reinterpret_cast<LPARAM>(pane));
        ::SendMessageW(pane, WM_VSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(pane));
    }
    m_info->SetPanes(m_host->m_hWnd, pane, false);
    m_info->SetBarWidth(0);
    m_info->SetMinPaneSize(kInfoViewWidth);
    m_info->SetExtendedStyle(CSplitterCore::kRightAligned);
    // The pane keeps its 250 pixels at the right of the list area (the splitter holds a right
    // pane's size when it is resized).
    RECT area {};
    ::GetClientRect(m_info->m_hWnd, &area);
    // In an area 1000 pixels wide the edge goes to 1000 - 250 = 750.
    m_info->SetPosition(area.right - area.left - kInfoViewWidth, true);
}

// Shows the view only if its window exists; otherwise the list stands alone (mode 0). A frame that
// is not maximized is widened to kMinWidthWithInfo when narrower, keeping its height and place.
// The selection is then raised again so that the view describes it, and the list, now of another
// width, is laid out anew and scrolled to its first selected item.
void CThumbnailWnd::ShowItemInfoView(int show)
{
    if (!m_info || !m_info->m_hWnd)
        return;
    const bool on = show && m_infoView && m_infoView->m_hWnd;
    m_info->SetSinglePaneMode(on ? -1 : 0);
    if (m_toolbar && m_toolbar->m_hWnd)
        m_toolbar->SetInfoViewChecked(on ? 1 : 0);
    if (m_toolWnd && m_toolWnd->m_hWnd)
        m_toolWnd->SetInfoViewChecked(on ? 1 : 0);
    CViewerView* view = GetView();
    const HWND frame = view ? view->GetMainFrameHwnd() : nullptr;
    if (on && frame && !::IsZoomed(frame)) {
        RECT r {};
        ::GetWindowRect(frame, &r);
        if (r.right - r.left <= kMinWidthWithInfo)
            ::SetWindowPos(frame, nullptr, 0, 0, kMinWidthWithInfo, r.bottom - r.top,
                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RevealSelection(1);
    if (m_list && m_list->m_hWnd) {
        m_list->Relayout();
        if (const int first = m_list->GetFirstSelected(); first >= 0)
            m_list->EnsureVisible(first);
    }
}

// With fire set the selection event is raised first, which refreshes the strip and the item view.
// A negative first index means no selection; the list is then just laid out.
void CThumbnailWnd::RevealSelection(int fire)
{
    if (!m_list || !m_list->m_hWnd)
        return;
    if (fire)
        m_list->FireSelectContentChanged();
    const int first = m_list->GetFirstSelected();
    if (first < 0)
        m_list->Relayout();
    else
        m_list->EnsureVisible(first);
}

} // namespace viewer
