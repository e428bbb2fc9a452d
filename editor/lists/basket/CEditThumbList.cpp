/*
 * Shows the photos of the shared edit set as a thumbnail list window and turns mouse, keyboard and
 * drop input into selection, commands and changes of that set. LoadFolder draws the entries from
 * m_sync and builds the folder, the paths, the cloud flags and the cells in one common order, so
 * an index means the same photo in each. Changes come back through the sync callbacks, which
 * reload the list or repaint one cell. Finished thumbnails arrive as posted messages. Selection
 * changes go out to two kinds of listener, whose lists are copied under m_listenerLock and called
 * after it is released.
 */
#include "lists/basket/CEditThumbList.h"

#include "lists/basket/BasketRules.h"
#include "lists/basket/ThumbListMenu.h"
#include "lists/edit/EditFolderContents.h"
#include "lists/edit/EditListRules.h"
#include "lists/loader/ThumbnailLoader.h"

#include "UIInterfaceMgr.h"
#include "atlimage.h"
#include "suite/db/FavoriteDb.h"
#include "suite/db/MruDb.h"
#include "menu/CSkinMenu.h"
#include "common/files/AppFolders.h"
#include "common/text/AppText.h"
#include "content/bitmap/BitmapThumbnailOps.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "content/folders/PidlUtil.h"
#include "suitelists/CThumbView.h"
#include "suitelists/ContentPath.h"
#include "suitelists/DragOut.h"
#include "common/files/FileNameRules.h"
#include "ole2.h"
#include "oleidl.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

using namespace suite;

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace editorlists {

namespace {

// The list pictures' empty photo basket, drawn centred while the basket holds no photo.
constexpr int kEmptyBasketPicture = 25;
constexpr char16_t kTopShadow[] = u"/Assets/Images/Main/Background/bg_Top_shadow_03.png";
constexpr char16_t kBottomShadow[] = u"/Assets/Images/Main/Background/br_btm_shadow_03.png";

std::string Utf8(const std::u16string& text)
{
    return EncodeUtf8(text);
}

// A file that cannot be read counts as 0 bytes, so one missing photo does not spoil the total of a
// selection.
uint64_t FileBytes(const std::u16string& path)
{
    struct stat st {};
    return ::stat(Utf8(path).c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// The first %s takes a and later ones take b; other characters, a lone % included, are copied as
// they are. Inserted text is not scanned again, so a photo named "50%s.jpg" appears under exactly
// that name.
std::u16string Format(const std::u16string& pattern, const std::u16string& a, const std::u16string& b = {})
{
    std::u16string out;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'%' && i + 1 < pattern.size() && pattern[i + 1] == u's') {
            out += used++ == 0 ? a : b;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::u16string Number(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

// With more than one photo the name, dimensions and depth are ignored and bytes is shown as the
// total. A count of 1 or less takes the single form, whose second line reads like "800 x 600 x
// 24b".
SelectionInfoTexts FormatSelectionInfo(
    const std::u16string& name, int width, int height, uint64_t bytes, int bitsPerPixel, int count)
{
    SelectionInfoTexts texts;
    const std::u16string size = FormatFileSizeText(bytes, TRUE);
    if (count > 1) {
        texts.first = Number(count) + u" 개의 항목";
        texts.second = u"용량 " + size;
    } else {
        texts.first = Format(u"%s (%s)", name, size);
        texts.second = Number(width) + u" x " + Number(height) + u" x " + Number(bitsPerPixel) + u"b";
    }
    return texts;
}

CEditThumbList::CEditThumbList(CThumbListSyncMgr& sync)
    : m_sync(sync)
{
    m_background = kBackground;
    m_showNames = 1;
    m_itemSize = { 150, 150 };
}

// The window is destroyed here, while the members are still alive, because OnDestroy uses the drop
// target, the cookie and m_sync. OnDestroy zeroes the cookie, so a list whose window went first is
// not unhooked twice.
CEditThumbList::~CEditThumbList()
{
    m_sync.RemoveListener(this);
    if (m_thumbnailCookie)
        CZPContentObserver::Instance().Unhook(m_thumbnailCookie);
    if (m_hWnd)
        DestroyWindow();
}

HWND CEditThumbList::CreateList(HWND parent, const RECT& rect, UINT id)
{
    RECT r = rect;
    return Create(parent, r, nullptr,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | WS_VSCROLL, 0, id);
}

LRESULT CEditThumbList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // The cells draw their photos' thumbnails through the content model.
    InstallBitmapThumbnailOps();
    SetFolderView(&m_editView);
    SetMargins(30, 10, 30, 20);
    SetItemSpacing(5, 5);
    // Its right-click menu is drawn in the suite's skin.
    CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    m_editView.SetNameHeight(kNameHeight);
    m_editView.SetShowName(1);
    m_editView.SetGround(m_background);
    // The view copies the picture again after the asset package changed.
    m_editView.SetEmptyImageIndex(kEmptyBasketPicture);
    EnsureEditFolder();
    // Thumbnails come from the loader's thread: the list only takes a note and repaints on its own.
    HWND self = m_hWnd;
    // The callback holds the window handle, not the list object, since it may run on another
    // thread. It posts just the content id; the list's own state is touched in OnThumbnailReady,
    // on the window's thread.
    m_thumbnailCookie = CZPContentObserver::Instance().HookThumbNailUpdated(
        [self](const ContentRefPtr<CZPFolder>&, const ContentRefPtr<IZPContentBase>& content, int32_t) {
            if (content)
                ::PostMessageW(self, kThumbnailReadyMessage, static_cast<WPARAM>(content->GetId()), 0);
        });
    m_sync.AddListener(this);
    // OLE must be initialised on this thread before RegisterDragDrop can succeed; OnDestroy makes
    // the matching OleUninitialize call.
    OleInitialize(nullptr);
    m_dropTarget = new CIDropTarget(m_hWnd);
    // This reference belongs to the list. If registration fails it is given back at once and the
    // pointer cleared, so OnDestroy revokes a registered target and nothing else.
    m_dropTarget->AddRef();
    if (RegisterDragDrop(m_hWnd, m_dropTarget) == S_OK) {
        FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        m_dropTarget->AddFormat(format);
    } else {
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
    m_renameEdit = std::make_unique<CListRenameEdit>();
    RECT none {};
    // Created without WS_VISIBLE, as it is needed only during a rename. If creation fails the
    // pointer is dropped, and RenameSelected then does nothing.
    if (!m_renameEdit->Create(m_hWnd, none, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_AUTOHSCROLL | ES_CENTER, 0, 1))
        m_renameEdit.reset();
    return 0;
}

// The shadows are drawn after the cells so that they lie over the photos. They are stretched to
// the client width at their own height, and a picture missing from the package is skipped.
void CEditThumbList::DrawContent(HDC dc, const RECT& paint)
{
    CThumbList::DrawContent(dc, paint);

    RECT client {};
    GetClientRect(&client);
    const int width = client.right - client.left;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    if (CImage* top = package->GetCImage(kTopShadow))
        top->Draw(dc, client.left, client.top, width + 1, top->GetHeight());
    if (CImage* bottom = package->GetCImage(kBottomShadow))
        bottom->Draw(dc, client.left, client.bottom - bottom->GetHeight(), width, bottom->GetHeight());
}

// Undoes OnCreate. The drop target is revoked before its reference is released, and both happen
// before OleUninitialize, because revoking still needs OLE. Setting handled to FALSE lets the
// message travel on to the default handling.
LRESULT CEditThumbList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    CSkinMenu_DetachWindow(m_hWnd);
    m_sync.RemoveListener(this);
    if (m_dropTarget) {
        RevokeDragDrop(m_hWnd);
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
    OleUninitialize();
    if (m_thumbnailCookie) {
        CZPContentObserver::Instance().Unhook(m_thumbnailCookie);
        m_thumbnailCookie = 0;
    }
    handled = FALSE;
    return 0;
}

void CEditThumbList::LoadFolder()
{
    EditFolderContents gathered = GatherEditFolder(ListedEntries(m_sync.GetEntries(), m_sync.IsEditedOnly()));
    // Without a new folder the old one, its paths and its cells stay as they were, so the list
    // never mixes two loads.
    if (!gathered.folder)
        return;
    const std::vector<int> states = std::move(gathered.states);
    // Folder, paths and cloud flags are replaced together, before the cells are rebuilt. PathAt
    // and GetModifiedCloudCount pair them by index, so replacing one alone would attach a photo's
    // data to its neighbour.
    m_folder = gathered.folder;
    m_itemPaths = std::move(gathered.paths);
    m_cloud = std::move(gathered.cloud);
    ClearViews();
    m_editView.SetWindow(m_hWnd);
    m_editView.SetFolder(m_folder.Get());
    m_editView.RebuildAs(kViewEditPhoto);
    // One view per photo added, in the same order as the states.
    for (size_t i = 0; i < states.size(); ++i) {
        if (auto* item = dynamic_cast<CBaseEditThumbView*>(m_editView.GetItem(static_cast<int>(i)))) {
            item->SetEditMark(states[i]);
            item->SetCloudMark(m_cloud[i]);
        }
    }
    Relayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

// Gives an empty string when the index has no cell or no path; TellSelection, RenameSelected and
// RenamePhoto take that as "no photo".
std::u16string CEditThumbList::PathAt(int index) const
{
    if (!m_view || !m_view->GetItem(index) || index >= static_cast<int>(m_itemPaths.size()))
        return {};
    return m_itemPaths[static_cast<size_t>(index)];
}

// Compares exactly, letter case included, and returns the first match or -1. It walks the list on
// each call, so keep it out of loops over large sets.
int CEditThumbList::IndexOfPath(const std::u16string& path) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (PathAt(i) == path)
            return i;
    return -1;
}

// The selection is remembered by path because a reload can shift indexes: if photo 0 leaves, the
// selected photo 3 becomes 2. Paths no longer listed are dropped without notice.
void CEditThumbList::ReloadKeepingSelection()
{
    std::vector<std::u16string> selected;
    GetSelectedPaths(selected);
    LoadFolder();
    for (const std::u16string& path : selected)
        if (CBaseLocalView* item = m_view->GetItem(IndexOfPath(path)))
            item->SetSelected(1);
    if (m_hWnd)
        Invalidate(FALSE);
}

void CEditThumbList::OnAllRemoved()
{
    if (GetItemCount() > 0)
        LoadFolder();
}

// Restores the selection by path after the filter changed and scrolls to the first photo that is
// still listed. If none survived, first is still true and photo 0 is selected instead, so a list
// with photos does not end up without a selection.
void CEditThumbList::OnEditedOnlyChanged(int)
{
    std::vector<std::u16string> selected;
    GetSelectedPaths(selected);
    LoadFolder();
    bool first = true;
    for (const std::u16string& path : selected) {
        const int index = IndexOfPath(path);
        if (index < 0)
            continue;
        SelectIndex(index);
        if (first)
            EnsureVisible(index);
        first = false;
    }
    if (first && GetItemCount() > 0)
        SetItemStateAt(0, 1);
}

void CEditThumbList::OnStateChanged(const std::u16string& path, int state)
{
    // While only edited photos are listed, a new state can bring a photo into the list or take it
    // out, so the whole list is rebuilt. Otherwise the order stands and repainting the one cell is
    // enough.
    if (m_sync.IsEditedOnly()) {
        ReloadKeepingSelection();
        return;
    }
    auto* item = dynamic_cast<CBaseEditThumbView*>(m_view ? m_view->GetItem(IndexOfPath(path)) : nullptr);
    if (!item)
        return;
    item->SetEditMark(state);
    if (m_hWnd) {
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
}

void CEditThumbList::RequestVisibleThumbnails(int force)
{
    // The list's own visibility: while the program starts, the main window around it is not
    // shown yet, and no later layout would ask again once it is.
    if (!m_folder || !m_hWnd || !(GetStyle() & WS_VISIBLE) || !m_view)
        return;
    if (!m_loader)
        return;
    // The worker is woken every time: a request that only waits for the next wake would leave a
    // freshly loaded list without pictures until something else stirred the loader.
    (void)force;
    // GetLastVisible is one past the last shown cell, as the loop in OnThumbnailReady shows, hence
    // the -1: with 10 and 20 the request covers photos 10 to 19.
    RequestVisible(*m_loader, m_folder.Get(), m_folder->GetCount(), m_view->GetFirstVisible(),
        m_view->GetLastVisible() - 1, 1);
}

void CEditThumbList::OnItemSizeChanged()
{
    if (m_loader)
        m_loader->SetCellSize(m_itemSize.cx, m_itemSize.cy);
    if (m_hWnd)
        Invalidate(FALSE);
}

// Handles the message posted by the hook. The scaled copy is forgotten even when the photo is out
// of view, so a later scroll does not draw the outdated one; repainting is limited to the visible
// cell with this id. A photo removed in the meantime simply finds no cell.
LRESULT CEditThumbList::OnThumbnailReady(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    const int id = static_cast<int>(wParam);
    m_editView.ForgetScaledThumbnail(id);
    for (int i = m_editView.GetFirstVisible(); i < m_editView.GetLastVisible(); ++i) {
        CBaseLocalView* item = m_editView.GetItem(i);
        if (item && item->GetContent() && item->GetContent()->GetId() == id) {
            const RECT cell = item->GetRect();
            if (cell.right - cell.left >= 1)
                InvalidateRect(&cell, FALSE);
            break;
        }
    }
    return 0;
}

// Appends to the given vector without clearing it, in list order.
void CEditThumbList::GetSelectedPaths(std::vector<std::u16string>& paths)
{
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        if (std::u16string path = PathAt(i); !path.empty())
            paths.push_back(path);
}

void CEditThumbList::GetSelectedIndexes(std::vector<int>& indexes)
{
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        indexes.push_back(i);
}

// Indexes outside the list are skipped, yet the result is the number asked for: {2, 40} on a list
// of ten photos selects one and returns 2. SelectPaths counts the same way for paths that are not
// listed.
int CEditThumbList::SelectIndexes(const std::vector<int>& indexes, int clearFirst)
{
    if (clearFirst)
        ClearSelectionQuietly();
    for (int index : indexes)
        if (index >= 0 && index < GetItemCount())
            SelectIndex(index);
    return static_cast<int>(indexes.size());
}

int CEditThumbList::SelectPaths(const std::vector<std::u16string>& paths, int clearFirst)
{
    if (clearFirst)
        ClearSelectionQuietly();
    for (const std::u16string& path : paths)
        if (const int index = IndexOfPath(path); index >= 0)
            SelectIndex(index);
    return static_cast<int>(paths.size());
}

// Asks m_sync for the current state instead of reading the mark drawn on the cell.
int CEditThumbList::GetSelectedModifiedCount()
{
    int count = 0;
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i))
        if (m_sync.GetState(PathAt(i)) == kStateModified)
            ++count;
    return count;
}

// Covers the whole list, not the selection.
int CEditThumbList::GetModifiedCloudCount()
{
    int count = 0;
    // Made together at each load: one flag per listed path.
    for (size_t i = 0; i < m_cloud.size(); ++i)
        if (m_cloud[i] && m_sync.GetState(m_itemPaths[i]) == kStateModified)
            ++count;
    return count;
}

// Null and repeated pointers are ignored, so a listener is told once per change and one removal is
// enough. The list does not own listeners: each must be removed before it is destroyed.
void CEditThumbList::AddThumbListListener(editor::IEidtThumbListListener* listener)
{
    std::lock_guard guard(m_listenerLock);
    if (listener && std::find(m_listListeners.begin(), m_listListeners.end(), listener) == m_listListeners.end())
        m_listListeners.push_back(listener);
}

void CEditThumbList::RemoveThumbListListener(editor::IEidtThumbListListener* listener)
{
    std::lock_guard guard(m_listenerLock);
    m_listListeners.erase(std::remove(m_listListeners.begin(), m_listListeners.end(), listener), m_listListeners.end());
}

void CEditThumbList::AddFileChangeListener(editor::IEditListFileChangeListener* listener)
{
    std::lock_guard guard(m_listenerLock);
    if (listener && std::find(m_fileListeners.begin(), m_fileListeners.end(), listener) == m_fileListeners.end())
        m_fileListeners.push_back(listener);
}

void CEditThumbList::RemoveFileChangeListener(editor::IEditListFileChangeListener* listener)
{
    std::lock_guard guard(m_listenerLock);
    m_fileListeners.erase(std::remove(m_fileListeners.begin(), m_fileListeners.end(), listener), m_fileListeners.end());
}

void CEditThumbList::TellNoSelection()
{
    std::vector<editor::IEidtThumbListListener*> lists;
    std::vector<editor::IEditListFileChangeListener*> files;
    {
        // The lock is held for the copying alone. A listener can therefore add or remove listeners
        // from inside its callback without meeting a lock its caller still holds.
        std::lock_guard guard(m_listenerLock);
        lists = m_listListeners;
        files = m_fileListeners;
    }
    for (auto* listener : lists)
        listener->OnSelectionChanged(0, 0);
    for (auto* listener : files)
        listener->OnFileChanged(u"", 0, 0, 0, 0, 0, 1);
}

// Name, dimensions, depth and state describe the photo at index, while bytes and count cover the
// whole selection. The index need not be the first selected one: the mouse handlers pass the photo
// under the cursor.
void CEditThumbList::TellSelection(int index)
{
    std::vector<editor::IEidtThumbListListener*> lists;
    std::vector<editor::IEditListFileChangeListener*> files;
    {
        std::lock_guard guard(m_listenerLock);
        lists = m_listListeners;
        files = m_fileListeners;
    }
    const std::u16string path = PathAt(index);
    if (path.empty()) {
        for (auto* listener : lists)
            listener->OnSelectionChanged(1, 0);
        return;
    }
    int bits = 0, width = 0, height = 0, pages = 0;
    CZPLeadBitmap reader;
    // An unreadable picture is still reported, with zero dimensions and depth; its path and file
    // size go out as usual.
    if (!reader.GetFileInfo(path.c_str(), &bits, &width, &height, &pages))
        bits = width = height = 0;
    uint64_t bytes = 0;
    int count = 0;
    for (int i = GetFirstSelectedIndex(); i >= 0; i = GetNextSelectedIndex(i)) {
        bytes += FileBytes(PathAt(i));
        ++count;
    }
    // The 64-bit total travels as low and high halves: 5,000,000,000 bytes is sent as low
    // 705,032,704 and high 1.
    for (auto* listener : files)
        listener->OnFileChanged(path, width, height, static_cast<unsigned>(bytes & 0xFFFFFFFFu),
            static_cast<unsigned>(bytes >> 32), bits, count);
    const int state = m_sync.GetState(path);
    for (auto* listener : lists)
        listener->OnSelectionChanged(1, state);
}

// An empty selection is reported here to the list listeners alone; TellNoSelection, used by the
// mouse handlers, also sends the file listeners an empty path.
void CEditThumbList::NotifySelectionChanged()
{
    const int first = GetFirstSelectedIndex();
    if (first < 0) {
        std::vector<editor::IEidtThumbListListener*> lists;
        {
            std::lock_guard guard(m_listenerLock);
            lists = m_listListeners;
        }
        for (auto* listener : lists)
            listener->OnSelectionChanged(0, 0);
        return;
    }
    TellSelection(first);
}

LRESULT CEditThumbList::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    SetFocus();
    CBaseLocalView* hit = m_view ? m_view->HitTest(point) : nullptr;
    // Ctrl and Shift count as held if either the message or the key state says so.
    const WPARAM keys = wParam | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0) | (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
    // The slow click is offered the press first. When it takes it, the selection stays as it is
    // and no drag is armed.
    if (!StartSlowClick(point, keys)) {
        // A press on a selected photo keeps a multiple selection (the release reduces it).
        if (!hit || !hit->IsSelected() || (keys & (MK_CONTROL | MK_SHIFT)))
            PressAt(point);
        else
            SetCapture();
        // State 1 arms a drag for OnMouseMoveDrag, measured from m_pressPoint. A press on empty
        // ground gives 0, so moving from there drags no photo.
        m_mouseState = hit ? 1 : 0;
        m_pressPoint = point;
    }
    if (!hit)
        TellNoSelection();
    else
        TellSelection(hit->GetIndex());
    return 0;
}

LRESULT CEditThumbList::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&)
{
    // Stops the pending slow click; otherwise the first press of a double click could still open
    // the rename box over the editing that starts here.
    KillTimer(CFolderView::kSlowClickTimer);
    if (GetFirstSelectedIndex() < 0)
        return 0;
    // Collage mode is switched off before the command is sent, so the photos open for single
    // editing.
    if (editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd())
        tools->SetCollageMode(0);
    if (m_commandSink)
        m_commandSink(kEditEachCommand);
    return 0;
}

void CEditThumbList::OnSlowClick()
{
    if (m_commandSink)
        m_commandSink(kRenameCommand);
}

LRESULT CEditThumbList::OnMouseWheel(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // With Ctrl held the wheel zooms through the listeners and the list does not scroll; without
    // it the base class scrolls.
    if (LOWORD(wParam) & MK_CONTROL) {
        std::vector<editor::IEidtThumbListListener*> lists;
        {
            std::lock_guard guard(m_listenerLock);
            lists = m_listListeners;
        }
        for (auto* listener : lists)
            listener->OnZoomWheel(GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : 0);
    } else {
        CThumbList::OnMouseWheel(message, wParam, lParam, handled);
    }
    // Scrolling or zooming moves the cells under a cursor that stays still, so no mouse move would
    // correct the hover. It is worked out again from the current position.
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    UpdateHover(cursor);
    Invalidate(FALSE);
    return 0;
}

// Settles the selection before the menu opens, because the commands act on it: a selected photo
// keeps the whole selection, an unselected one becomes the only selected photo, and empty ground
// clears it, which also means no menu.
LRESULT CEditThumbList::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    if (!m_view)
        return 0;
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    CBaseLocalView* hit = m_view->HitTest(point);
    if (hit) {
        if (!hit->IsSelected()) {
            ClearSelection(1);
            SelectIndex(hit->GetIndex());
        }
    } else {
        ClearSelection(1);
    }
    Invalidate(FALSE);
    SetFocus();
    if (hit)
        TellSelection(hit->GetIndex());
    else
        TellNoSelection();
    // Shown only for marked photos.
    std::vector<std::u16string> marked;
    GetSelectedPaths(marked);
    if (marked.empty())
        return 0;
    ThumbMenuState state;
    state.marked = static_cast<int>(marked.size());
    state.anyCloud = GetModifiedCloudCount() > 0 && GetSelectedModifiedCount() > 0;
    HMENU menu = BuildThumbListMenu(state);
    POINT screen = point;
    ClientToScreen(&screen);
    // A chooser, when set, picks from the same menu in place of the popup. TPM_RETURNCMD makes the
    // popup return the chosen id instead of sending a command message; 0 means it was closed
    // without a choice.
    const UINT chosen = m_menuChooser
        ? m_menuChooser(menu, screen)
        : static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, 0, m_hWnd, nullptr));
    DestroyMenu(menu);
    // A greyed item sends nothing, whatever chose it.
    const bool enabled = chosen != 0 && !ThumbListMenuGreyed(state).count(chosen);
    if (const int command = enabled ? ThumbListMenuCommand(chosen) : 0)
        editor::UIInterfaceMgr::SendEditCommand(command);
    return 0;
}

// The base class sees each move first, so hover and the rubber band keep working. A drag starts
// once the pointer is more than kDragDistance from the press on either axis, which keeps a
// slightly shaky click from becoming one.
LRESULT CEditThumbList::OnMouseMoveDrag(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    CThumbList::OnMouseMove(message, wParam, lParam, handled);
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (m_mouseState != 1 || !(wParam & MK_LBUTTON) || !m_view || m_view->IsRubberBandActive())
        return 0;
    if (std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance)
        return 0;
    // State 2 holds while StartDrag runs: a move handled in the meantime fails the test for 1 and
    // cannot start a second drag. Afterwards a new press is needed.
    m_mouseState = 2;
    StartDrag();
    m_mouseState = 0;
    return 0;
}

LRESULT CEditThumbList::OnKeyDownRename(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != VK_F2) {
        // Other keys are passed on, so the list's remaining key handling still gets them.
        handled = FALSE;
        return 0;
    }
    RenameSelected();
    return 0;
}

bool CEditThumbList::IsRenaming() const
{
    return m_renameEdit && m_renameEdit->IsOpen();
}

// Ends an open rename by accepting the typed text, not by discarding it.
void CEditThumbList::EndRename()
{
    if (IsRenaming())
        m_renameEdit->Commit();
}

// Opens the edit box over the first selected photo's name, scrolling it into view first so that
// its name rectangle is on screen. The outcome arrives later in the callback, after this method
// has returned.
void CEditThumbList::RenameSelected()
{
    const int index = GetFirstSelectedIndex();
    CBaseLocalView* item = m_view ? m_view->GetItem(index) : nullptr;
    const std::u16string path = PathAt(index);
    if (!item || path.empty() || !m_renameEdit)
        return;
    EnsureVisible(index);
    const RECT name = item->GetNameRect();
    // An 18-pixel band 8 px below the name row's top, over the written name.
    const RECT band { name.left, name.top + 8, name.right, name.top + 8 + 18 };
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // taken as the name.
    const std::u16string oldName = path.substr(path.find_last_of(u"/\\") + 1);
    const size_t dot = oldName.rfind(u'.');
    // Only the part before the last dot is offered: "trip.2.jpg" gives "trip.2". A name without a
    // dot, or with its only dot in front such as ".photo", is offered whole.
    const std::u16string stem = dot == std::u16string::npos || dot == 0 ? oldName : oldName.substr(0, dot);
    // The callback keeps the path, not the index, since the list may be reloaded while the box is
    // open; IndexOfPath finds the photo again on commit.
    m_renameEdit->Open(band, stem, [this, path, oldName](bool commit, const std::u16string& text) {
        // Focus returns to the list only if no window has it or the edit box still does. If the
        // user clicked into another window, focus stays there.
        if (m_hWnd && (!::GetFocus() || ::GetFocus() == m_renameEdit->m_hWnd))
            SetFocus();
        if (!commit)
            return;
        const common::RenameCheck check = common::CheckRenameComponent(text);
        if (check.verdict != common::RenameVerdict::Ok) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        const std::u16string full = common::WithOldExtension(check.name, oldName);
        // An unchanged name ends quietly, without a rename or a beep.
        if (full != oldName && !RenamePhoto(IndexOfPath(path), full))
            MessageBeep(MB_ICONWARNING);
    });
}

// Expects a complete file name with its extension, already in the form the check returns; a name
// the check would alter is refused. The file is renamed first and the records after it, so a
// failed rename leaves the databases and the edit set untouched.
bool CEditThumbList::RenamePhoto(int index, const std::u16string& newName)
{
    const std::u16string from = PathAt(index);
    const common::RenameCheck check = common::CheckRenameComponent(newName);
    if (from.empty() || check.verdict != common::RenameVerdict::Ok || check.name != newName)
        return false;
    const size_t slash = from.find_last_of(u"/\\");
    // The photo stays in its folder: "/photos/a.jpg" with "b.jpg" becomes "/photos/b.jpg".
    const std::u16string to = (slash == std::u16string::npos ? std::u16string() : from.substr(0, slash + 1)) + newName;
    if (to == from)
        return false;
    // Never over another file: the name must be free.
    if (::renameat2(AT_FDCWD, Utf8(from).c_str(), AT_FDCWD, Utf8(to).c_str(), RENAME_NOREPLACE) != 0)
        return false;
    // The photo's favourite and recent-files rows belong to it, not to its old name.
    FavoriteDb favorites;
    favorites.Rename(from, to);
    MruDb recent;
    if (recent.Open())
        recent.Rename(from, to);
    // Must come before the selection below, which looks the photo up under its new path.
    m_sync.RenamePath(from, to);
    SelectPaths({ to }, 1);
    if (const int at = IndexOfPath(to); at >= 0)
        EnsureVisible(at);
    // The toolbars show the photo under its new name.
    NotifySelectionChanged();
    return true;
}

LRESULT CEditThumbList::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    // The verdict on the files is kept for the whole drag, so OnDragOver can answer each move
    // without reading the data object again.
    m_dropAccepted = m_folder && event && AcceptsDrop(suitelists::DroppedFiles(event->pDataObject));
    if (event && event->pdwEffect)
        *event->pdwEffect = m_dropAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return 0;
}

LRESULT CEditThumbList::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    if (event && event->pdwEffect)
        *event->pdwEffect = m_dropAccepted ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return 0;
}

LRESULT CEditThumbList::OnDrop(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    if (!event)
        return 0;
    // The files stay where they are: the source is told nothing was copied or moved.
    if (event->pdwEffect)
        *event->pdwEffect = DROPEFFECT_NONE;
    const std::vector<std::u16string> files = suitelists::DroppedFiles(event->pDataObject);
    // The dropped files are read and checked afresh, and the verdict from OnDragEnter must hold as
    // well. The flag is then cleared, so it does not carry over past this drop.
    if (m_dropAccepted && AcceptsDrop(files))
        m_sync.AddFiles(files, 1);
    m_dropAccepted = false;
    return 0;
}

} // namespace editorlists
