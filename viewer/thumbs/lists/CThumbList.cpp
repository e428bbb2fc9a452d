/*
 * Shows a folder as scrolling thumbnail cells and turns mouse, keyboard, drop and rename input
 * into actions on them. OpenFolder loads m_folder and calls Sort; Sort has RebuildItems make the
 * cells in m_view, and UpdateLayout places them, clamps m_offset and asks the loader for
 * thumbnails. Changes reported by the content observer reach the window as posted messages.
 * UpdateLayout does nothing before the window exists, and it commits an open rename, so
 * RebuildKeepingSelection waits while a name is being typed.
 */
#include "thumbs/lists/CThumbList.h"

#include "suitelists/CShellFileOp.h"
#include "menu/CSkinMenu.h"
#include "core/control/CViewerControl.h"
#include "core/model/CViewerModel.h"
#include "suitelists/CZPCacheManager.h"
#include "core/app/UiTextTable.h"
#include "core/commands/ViewerCommandIds.h"
#include "browse/panes/CPaneHub.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "common/dragdrop/CDragSourceHelper.h"
#include "common/dragdrop/CIDataObject.h"
#include "common/dragdrop/CIDropSource.h"
#include "common/dragdrop/CIDropTarget.h"
#include "suitelists/CThumbView.h"
#include "suitelists/ThumbCellServices.h"
#include "suitelists/CListRenameEdit.h"
#include "thumbs/lists/DropEffect.h"
#include "thumbs/lists/ListPaths.h"
#include "scroll/ListScroll.h"
#include "suitelists/DragOut.h"
#include "common/files/FileNameRules.h"
#include "suitelists/CFolderView.h"
#include "thumbs/widgets/CThumbViewToolWnd.h"
#include "userdropfiles.h"
#include "winuserclip.h"
#include "xamlui/ZipManager.h"
#include "Grafolo.h"
#include "atlimage.h"
#include "gdiplus.h"
#include "oleidl.h"
#include "wingdi.h"
#include "winuser.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace viewer {

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace {

// Thumbnails that arrived for each list window and that it has not seen yet. A folder's
// thumbnails arrive by the hundred from the loader's threads: one notice per window carries them
// all, so the list's paint (which waits for every posted message) is not held back until the
// last thumbnail of the folder is made.
struct ArrivedThumbnails {
    // Guards ids: the loader's threads add to it while the window's message handler takes from it.
    std::mutex lock;
    std::unordered_map<HWND, std::vector<int>> ids;

    static ArrivedThumbnails& Get()
    {
        // Never deleted, so a thread that still reports a thumbnail while the process ends finds
        // the object intact.
        static auto* arrived = new ArrivedThumbnails;
        return *arrived;
    }
    // Whether the window must be told: only the first id since it last took them.
    bool Add(HWND list, int id)
    {
        std::lock_guard guard(lock);
        std::vector<int>& waiting = ids[list];
        waiting.push_back(id);
        // If ids 5, 7 and 9 arrive before the window looks, 5 returns true and the other two
        // return false; one message is posted and Take hands over all three.
        return waiting.size() == 1;
    }
    std::vector<int> Take(HWND list)
    {
        std::lock_guard guard(lock);
        auto found = ids.find(list);
        if (found == ids.end())
            return {};
        std::vector<int> taken = std::move(found->second);
        // The entry is removed together with its ids, so the next id to arrive is a first one
        // again and causes a new message.
        ids.erase(found);
        return taken;
    }
};

// One setting for the whole process; an empty function means that no dialog is installed, which
// BeginRename tests.
CThumbList::RenameDialog& InstalledRenameDialog()
{
    static CThumbList::RenameDialog dialog;
    return dialog;
}

CThumbList::RenameNotice& InstalledRenameNotice()
{
    static CThumbList::RenameNotice notice;
    return notice;
}

constexpr COLORREF kUnreadableTextColour = RGB(90, 94, 104);

// Click statistics of the list window for the items it opens.
constexpr int kStatisticKindListWindow = 1;
constexpr int kStatisticOpenedPhoto = 11;
constexpr int kStatisticOpenedFolder = 12;
constexpr int kStatisticOpenedArchive = 13;

// The list's ground picture as a pattern brush, its translucent pixels over white; none when
// the package does not hold it.
HBRUSH MakeGroundBrush(const char16_t* key)
{
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    // A missing picture loads nothing.
    CGDIPImage image;
    if (!image.Load(package ? package->GetCImage(key) : nullptr, Gdiplus::ImageFormatPNG))
        return nullptr;
    HBITMAP bitmap = nullptr;
    if (image.GetBitmap()->GetHBITMAP(Gdiplus::Color(255, 255, 255), &bitmap) != Gdiplus::Ok || !bitmap)
        return nullptr;
    // A picture of one colour paints as that colour: a solid brush fills without a lookup per
    // pixel. Otherwise the brush keeps its own copy of the pattern.
    HBRUSH brush = nullptr;
    DIBSECTION section {};
    // Pixels are compared only if the bitmap has 32 bits per pixel and its bits can be read
    // directly. In all other cases brush stays null here and the pattern brush below is made.
    if (GetObjectW(bitmap, sizeof section, &section) >= static_cast<int>(sizeof(BITMAP)) && section.dsBm.bmBits
        && section.dsBm.bmBitsPixel == 32) {
        const int width = section.dsBm.bmWidth, height = section.dsBm.bmHeight;
        const auto* bits = static_cast<const uint8_t*>(section.dsBm.bmBits);
        // The top byte is masked off, so pixels that differ only there still count as one colour.
        const uint32_t first = *reinterpret_cast<const uint32_t*>(bits) & 0xFFFFFFu;
        bool plain = width > 0 && height > 0;
        for (int y = 0; plain && y < height; ++y) {
            // Rows are stepped by the stored row length in bytes, which is not derived from the
            // width here.
            const auto* row = reinterpret_cast<const uint32_t*>(bits + static_cast<size_t>(y) * section.dsBm.bmWidthBytes);
            for (int x = 0; plain && x < width; ++x)
                plain = (row[x] & 0xFFFFFFu) == first;
        }
        // The pixel keeps red in its third byte, whereas a COLORREF keeps it in the lowest, so the
        // channels are taken apart and packed again: 0xF0E8D0 gives red 0xF0, green 0xE8 and blue
        // 0xD0.
        if (plain)
            brush = CreateSolidBrush(RGB((first >> 16) & 0xFF, (first >> 8) & 0xFF, first & 0xFF));
    }
    if (!brush)
        brush = CreatePatternBrush(bitmap);
    DeleteObject(bitmap);
    return brush;
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

} // namespace

CThumbList::CThumbList()
    : m_view(std::make_unique<CLocalFolderView>())
{
    m_view->SetItemSize(m_cellWidth, m_pictureHeight);
    m_view->SetGaps(10, 10);
    m_view->SetMargins(30, 10, 10, 20);
    m_view->SetNameHeight(kNameHeight);
    m_view->SetShowName(m_showName);
}

CThumbList::~CThumbList()
{
    // OnDestroy runs inside this call and still needs m_view, m_font and the drop target, so the
    // window has to go before the members do.
    if (m_hWnd)
        DestroyWindow();
}

HWND CThumbList::CreateList(HWND parent, const RECT& rect)
{
    RECT area = rect;
    // Kept apart from the window's actual parent: Ctrl+wheel is sent to this window and menu
    // commands go to its parent.
    m_host = parent;
    return Create(
        parent, area, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | WS_VSCROLL);
}

int CThumbList::GetItemCount()
{
    return m_view->GetItemCount();
}

int CThumbList::GetSelectedCount()
{
    return m_view->GetSelectedCount(1);
}

int CThumbList::GetFocusIndex()
{
    return m_view->GetFocus();
}

int CThumbList::GetNextSelected(int after)
{
    return m_view->GetNextSelected(after);
}

int CThumbList::GetFirstSelected()
{
    return m_view->GetFirstSelected();
}

std::vector<ContentRefPtr<IZPContentBase>> CThumbList::GetSelectedContents()
{
    std::vector<ContentRefPtr<IZPContentBase>> contents;
    // The cursor starts before the first item and is moved on by each call; a null content ends
    // the walk.
    int cursor = -1;
    while (ContentRef content = GetNextSelectedContent(&cursor))
        contents.push_back(content);
    return contents;
}

void CThumbList::SetFocusIndex(int index)
{
    // An index out of range leaves the present selection alone.
    if (index < 0 || index >= m_view->GetItemCount())
        return;
    m_view->ClearSelection(0);
    // The view takes its up-item flag off again, so it is added first: with an up-folder cell,
    // index 3 is passed as 4.
    m_view->SelectIndex(index + m_view->HasUpItem(), 1);
    EnsureVisible(index);
}

void CThumbList::SelectAll()
{
    m_view->SelectAll();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::ClearSelection(int repaint)
{
    UnselectAll(1);
    if (repaint && m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::UnselectAll(int notify)
{
    m_view->ClearSelection(notify);
}

void CThumbList::SelectIndexInFolder(CZPFolder* folder, int index, int show)
{
    const int item = AdjustIndexForUpItem(0, index);
    SelectContentIndex(folder, item, 1);
    if (show)
        EnsureVisible(item);
}

void CThumbList::SelectContentIndex(CZPFolder* folder, int index, int state)
{
    if (!m_folder || !folder || index < 0)
        return;
    // Another object for the same path is accepted. A request for a folder that is no longer shown
    // is ignored, so it cannot select something in the wrong folder.
    if (folder != m_folder.Get() && std::u16string_view(folder->GetPath()) != std::u16string_view(m_folder->GetPath()))
        return;
    // The list adds its up-item flag, the view takes off its own.
    m_view->SelectIndex(index + m_upItem, state);
}

void CThumbList::Refresh(int relayout, int erase)
{
    // The cells are kept and only bound to their contents again, unlike in RebuildItems, which
    // throws them away.
    m_view->RebindContents();
    if (relayout)
        UpdateLayout();
    if (m_hWnd)
        Invalidate(erase);
}

ContentRef CThumbList::GetContentAt(int index)
{
    return m_view->GetContentAt(index);
}

// The cells and the folder may number their items differently, so the content is searched for, by
// object or by id, at a cost that grows with the folder. The result is -1 if the folder does not
// hold it.
int CThumbList::ListToFolderIndex(int index)
{
    ContentRef content = GetContentAt(index);
    if (!content || !m_folder)
        return -1;
    const int count = m_folder->GetCount();
    for (int i = 0; i < count; ++i) {
        auto item = m_folder->GetAt(i);
        if (item && (item.Get() == content.Get() || item->GetId() == content->GetId()))
            return i;
    }
    return -1;
}

int CThumbList::FolderToListIndex(int index)
{
    if (!m_folder || index < 0)
        return -1;
    auto item = m_folder->GetAt(index);
    return item ? m_view->IndexOfContent(item.Get()) : -1;
}

// Folders count nothing, so a selection of folders alone gives 0. The sum has 64 bits because a
// few large files can pass what 32 bits hold.
int64_t CThumbList::GetSelectedBytes()
{
    int64_t bytes = 0;
    for (int i = m_view->GetFirstSelected(); i >= 0; i = m_view->GetNextSelected(i)) {
        if (ContentRef content = GetContentAt(i); content && content->GetKind() != kKindFolder)
            bytes += content->GetFileSize();
    }
    return bytes;
}

void CThumbList::RebuildItems()
{
    // The cells follow the folder's contents again; the selection goes with them.
    m_view->RemoveAllItems();
    // Window, folder, loader and up-item flag have to be set before Rebuild, which makes the cells
    // from them. The new cells are not placed yet: callers go on to UpdateLayout.
    m_view->SetWindow(m_hWnd);
    m_view->SetFolder(m_folder.Get());
    m_view->SetLoader(m_loader);
    m_view->SetHasUpItem(m_upItem);
    m_view->Rebuild();
    // Read anew with each rebuild; DrawList uses it to explain an empty list.
    m_readError = FolderReadError(m_folder.Get());
}

void CThumbList::RebuildKeepingSelection()
{
    // A relayout would end a name being typed (a new folder's, just made, whose own creation is
    // reported here): the cells follow once the rename ends.
    if (IsRenaming()) {
        m_rebuildAfterRename = true;
        return;
    }
    // Ids are kept and not positions: a photo selected at 4 is found again at 5 after a new file
    // has come in before it. Ids that are no longer in the folder simply drop out.
    std::vector<int> selectedIds;
    for (int i = m_view->GetFirstSelected(); i >= 0; i = m_view->GetNextSelected(i)) {
        if (ContentRef content = GetContentAt(i))
            selectedIds.push_back(content->GetId());
    }
    RebuildItems();
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        IZPContentBase* content = item ? item->GetContent() : nullptr;
        if (content && std::find(selectedIds.begin(), selectedIds.end(), content->GetId()) != selectedIds.end())
            item->SetSelected(1);
    }
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::OpenFolder(CZPFolder* folder)
{
    // A content that is no folder to list is refused, and the list keeps what it shows. A null
    // folder goes through and empties the list.
    if (folder) {
        const int kind = folder->GetKind();
        if (kind == kKindPhoto || kind == kKindArchivePhoto || kind == kKindOther || kind == 1)
            return;
    }
    // An open rename is ended before m_folder changes, because its callback looks the item up by
    // id in m_folder and would search the new folder otherwise.
    EndRename();
    m_folder = FolderRef(folder);
    // A folder already loaded is not read from disk again; only its order and the cells are
    // renewed.
    if (m_folder && !m_folder->IsLoaded()) {
        // The cache's records of the folder are read while it is listed.
        if (m_loader)
            m_loader->PrepareFolder(m_folder->GetPath());
        int32_t hidden = 0;
        m_folder->Load(hidden);
    }
    // Set before Sort, whose layout places the cells by this offset.
    m_offset = 0;
    Sort(m_sortKey, m_sortAscending);
}

void CThumbList::Sort(int key, int order)
{
    // Key and direction are kept even without a folder, so the next folder opened is sorted by
    // them.
    m_sortKey = key;
    m_sortAscending = order;
    if (m_folder)
        m_folder->Sort(key, order);
    RebuildItems();
    // The loader's requests are reset before UpdateLayout, which asks for the thumbnails of the
    // new cells.
    if (m_loader)
        m_loader->ResetRequests();
    UpdateLayout();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CThumbList::Relayout()
{
    UpdateLayout();
    if (m_hWnd)
        Invalidate(TRUE);
}

void CThumbList::SetThumbnailSize(int cellWidth, int pictureHeight)
{
    m_cellWidth = cellWidth;
    m_pictureHeight = pictureHeight;
    m_view->SetItemSize(cellWidth, pictureHeight);
    // The loader learns the new size before UpdateLayout asks it for thumbnails again.
    if (m_loader)
        m_loader->SetCellSize(cellWidth, pictureHeight);
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::SetShowName(int show)
{
    m_showName = show ? 1 : 0;
    m_view->SetShowName(m_showName);
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::SetItemShadow(int shadow)
{
    m_view->SetDrawShadow(shadow ? 1 : 0);
    if (m_hWnd)
        Invalidate(FALSE);
}

int CThumbList::FindItemByPath(LPCWSTR name)
{
    if (!name)
        return -1;
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        IZPContentBase* content = item ? item->GetContent() : nullptr;
        // The comparison is with the item's name and not its path, and it is exact, so upper and
        // lower case differ.
        if (content && content->GetName() && std::u16string_view(content->GetName()) == std::u16string_view(name))
            return i;
    }
    return -1;
}

void CThumbList::ClearCutMarks()
{
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        if (CBaseLocalView* item = m_view->GetItem(i))
            item->SetDimmed(0);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::MarkCut(IZPContentBase* content)
{
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        // Marks are only added here. To replace earlier ones, ClearCutMarks has to be called
        // first; a null content marks nothing.
        if (item && content && item->GetContent() && item->GetContent()->GetId() == content->GetId())
            item->SetDimmed(1);
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

RECT CThumbList::ClientItemRect(int index) const
{
    CBaseLocalView* item = m_view->GetItem(index);
    // A cell outside the visible range, or an index without a cell, gives an empty rectangle.
    return item && m_view->IsVisibleIndex(index) ? item->GetRect() : RECT {};
}

int CThumbList::IndexAt(POINT client) const
{
    CBaseLocalView* item = m_view->HitTest(client);
    return item ? item->GetIndex() : -1;
}

void CThumbList::EnsureVisible(int index)
{
    if (!m_hWnd)
        return;
    const int before = m_offset;
    m_view->EnsureVisible(index, m_offset);
    // The view changes m_offset through the reference. Layout is repeated only if it moved, since
    // every layout commits an open rename.
    if (m_offset != before) {
        UpdateLayout();
        Invalidate(FALSE);
    }
}

void CThumbList::SetScrollOffset(int offset)
{
    m_offset = offset;
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::UpdateLayout()
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    m_view->SetClientRect(client);
    m_contentHeight = m_view->GetTotalHeight();
    // All scrolling ends here, so callers may set m_offset to any value, and a list that became
    // shorter is pulled back by itself.
    m_offset = ListScroll::ClampOffset(m_offset, m_contentHeight, client.bottom - client.top);
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_contentHeight;
    info.nPage = static_cast<UINT>(client.bottom - client.top);
    info.nPos = m_offset;
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    // The view rectangle is the whole content slid up by the offset: with 2000 pixels of content
    // and an offset of 300 it runs from -300 to 1700. Content shorter than the client area uses
    // the client rectangle instead.
    const RECT viewRect { client.left, -m_offset, client.right, m_contentHeight - m_offset };
    m_view->SetViewRect(m_contentHeight < client.bottom - client.top ? client : viewRect);
    m_view->Layout();
    // Asked after Layout, when the cells stand at their new places.
    RequestThumbnails();
    // The cells may have moved from under the edit box, so a name being typed is committed now.
    EndRename();
}

void CThumbList::RequestThumbnails()
{
    // A hidden list asks for nothing. It catches up with the first layout after it is shown, such
    // as the one CImageListWnd::ShowList causes by setting the scroll offset.
    if (!m_loader || !m_folder || !m_hWnd || !::IsWindowVisible(m_hWnd))
        return;
    m_loader->SetListShown(1);
    m_view->RequestThumbnails(0);
}

void CThumbList::OnThumbnailReady(int contentId)
{
    // Off screen too: a scaled copy of the old thumbnail must not come back on a scroll.
    m_view->ForgetScaledThumbnail(contentId);
    if (!m_hWnd)
        return;
    // Only visible cells need a repaint; the loop ends before GetLastVisible, and an id that is
    // not found there is left until its cell is drawn.
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (item && item->GetContent() && item->GetContent()->GetId() == contentId) {
            const RECT rect = item->GetRect();
            // A cell that has not been placed yet has no width and nothing to repaint.
            if (rect.right - rect.left >= 1)
                InvalidateRect(&rect, FALSE);
            return;
        }
    }
}

// The handlers hold the window handle and not the object, so one called late finds at worst a
// window that is gone, and the post just fails. The cookies returned have to be passed to
// StopFollowing to end this.
std::vector<int> CThumbList::FollowContentEvents(HWND list, bool modifiedToo)
{
    std::vector<int> cookies;
    auto& observer = CZPContentObserver::Instance();
    cookies.push_back(observer.HookThumbNailUpdated([list](const FolderRef&, const ContentRef& content, int32_t) {
        // If the message cannot be posted, the waiting ids are taken out again. Left there, they
        // would make every later id look like a second one, and no message would be sent any more.
        if (content && ArrivedThumbnails::Get().Add(list, content->GetId())
            && !::PostMessageW(list, kThumbnailReadyMessage, 0, 0))
            ArrivedThumbnails::Get().Take(list);
    }));
    // A change says only that something happened, not what, so several in a row mean the same to
    // the window.
    const auto changed
        = [list](const FolderRef&, const ContentRef&) { ::PostMessageW(list, kContentsChangedMessage, 0, 0); };
    cookies.push_back(observer.HookContentAdded(changed));
    cookies.push_back(observer.HookContentRemoved(changed));
    if (modifiedToo)
        cookies.push_back(observer.HookContentModified(changed));
    cookies.push_back(observer.HookContentRenamed(
        [list](const FolderRef&, const ContentRef&, LPCWSTR) { ::PostMessageW(list, kContentsChangedMessage, 0, 0); }));
    return cookies;
}

void CThumbList::StopFollowing(std::vector<int>& cookies)
{
    for (int cookie : cookies)
        CZPContentObserver::Instance().Unhook(cookie);
    // Cleared so that a second call unhooks nothing twice.
    cookies.clear();
}

void CThumbList::PostSelectionChanged()
{
    // Posted and not called, so listeners hear of the change after the current message is
    // finished; OnSelectionChanged then raises the event.
    if (m_hWnd)
        PostMessage(kSelectionChangedMessage, 0, 0);
}

void CThumbList::SetBottomShadowVariant(int variant)
{
    m_bottomShadowVariant = variant ? 1 : 0;
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::DrawEdgeShadows(HDC dc, const RECT& client) const
{
    // With edge shadows turned off the package is not asked for, and nothing is drawn.
    XamlUi::ZipManager* package = m_edgeShadows ? XamlUi::ZipManager::GetInstance() : nullptr;
    if (!package)
        return;
    const int width = client.right - client.left;
    // The top shadow reaches one pixel past the right edge, as the pictures are cut.
    if (ATL::CImage* top = package->GetCImage(kTopShadowImage))
        top->Draw(dc, client.left, client.top, width + 1, top->GetHeight());
    if (ATL::CImage* bottom = package->GetCImage(m_bottomShadowVariant ? kBottomShadowImage2 : kBottomShadowImage1))
        bottom->Draw(dc, client.left, client.bottom - bottom->GetHeight(), width, bottom->GetHeight());
}

void CThumbList::DrawList(HDC dc, const RECT& client)
{
    if (m_groundBrush) {
        // The outline of the rectangle falls outside the list.
        const HGDIOBJ oldBrush = SelectObject(dc, m_groundBrush);
        Rectangle(dc, client.left - 2, client.top - 2, client.right + 2, client.bottom + 2);
        SelectObject(dc, oldBrush);
    } else {
        Fill(dc, client, m_background);
    }
    SetBkMode(dc, TRANSPARENT);
    // The order sets what covers what: the edge shadows lie over the cells, and the rubber band
    // lies over both.
    m_view->Draw(dc, client);
    DrawEdgeShadows(dc, client);
    m_view->DrawRubberBand(dc);
    // A folder that cannot be listed would look empty: the list says why it is.
    if (m_readError && m_folder && m_folder->GetCount() == 0) {
        const std::u16string text = UnreadableFolderMessage(m_readError);
        HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        SetTextColor(dc, kUnreadableTextColour);
        // The first DrawText call only measures the wrapped text, so it can be centred: in a
        // client area 400 high, text 40 high is placed from 180 to 221.
        RECT measure { 0, 0, client.right, 0 };
        DrawTextW(dc, text.c_str(), int(text.size()), &measure, DT_CALCRECT | DT_CENTER | DT_NOPREFIX | DT_WORDBREAK);
        const int height = measure.bottom - measure.top;
        RECT place { client.left, (client.bottom - height) / 2, client.right, (client.bottom + height) / 2 + 1 };
        DrawTextW(dc, text.c_str(), int(text.size()), &place, DT_CENTER | DT_NOPREFIX | DT_WORDBREAK);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
}

GdiObject<HBITMAP> CThumbList::CreateDragImage(int* drawnCount)
{
    return suitelists::ComposeDragImage(m_hWnd, *m_view, drawnCount);
}

LRESULT CThumbList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    // Popup menus shown while this window is in front are skinned.
    skin::CSkinMenu_AttachWindow(m_hWnd, 1, nullptr, nullptr);
    m_view->SetWindow(m_hWnd);
    // The lists' 8-point font at the screen's resolution, one cached font for all of them.
    m_font.Acquire(kFontPoints, FW_NORMAL, 0);
    // The brush is made once per window and deleted in OnDestroy; without it DrawList fills with
    // m_background.
    if (m_groundPicture && !m_groundBrush)
        m_groundBrush = MakeGroundBrush(kGroundImage);
    // The edit object lives on the heap and its address is kept in the user data of its window.
    // BeginRename and EndRename fetch it from there, and OnDestroy deletes it. If creation fails,
    // m_renameEdit stays null and BeginRename returns at once.
    auto* edit = new CListRenameEdit();
    RECT none {};
    if (edit->Create(m_hWnd, none, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_CENTER | ES_AUTOHSCROLL, 0, 1)) {
        m_renameEdit = edit->m_hWnd;
        ::SendMessageW(m_renameEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
        ::SendMessageW(m_renameEdit, EM_LIMITTEXT, 520, 0);
        ::SetWindowLongPtrW(m_renameEdit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(edit));
    } else {
        delete edit;
    }
    // Files dropped from our own lists, the folder tree or other programs.
    OleInitialize(nullptr);
    if (!m_dropEnabled)
        return 0;
    m_dropTarget = new CIDropTarget(m_hWnd);
    // This is the list's own reference, besides the one RegisterDragDrop takes; it is given back
    // in OnDestroy, or just below if registering fails.
    m_dropTarget->AddRef();
    if (RegisterDragDrop(m_hWnd, m_dropTarget) == S_OK) {
        // The format registered is a list of files handed over in global memory.
        FORMATETC format { CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL };
        m_dropTarget->AddFormat(format);
    } else {
        m_dropTarget->Release();
        m_dropTarget = nullptr;
    }
    return 0;
}

LRESULT CThumbList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    skin::CSkinMenu_DetachWindow(m_hWnd);
    // First of all, so nothing raised while the list goes finds it in the registry.
    CPaneHub::GetInstance().UnregisterList(this);
    // Windows may give the same handle value to a later window. A leftover entry would make that
    // window's first thumbnail look like a second one, and no message would be posted for it.
    ArrivedThumbnails::Get().Take(m_hWnd);
    if (m_dropTarget) {
        // OLE lets go of the target first; then the list's own reference is released.
        RevokeDragDrop(m_hWnd);
        m_dropTarget->Release();
        m_dropTarget = nullptr;
        OleUninitialize();
    }
    if (m_renameEdit) {
        auto* edit = reinterpret_cast<CListRenameEdit*>(::GetWindowLongPtrW(m_renameEdit, GWLP_USERDATA));
        // Cleared before the edit is destroyed, so that an EndRename called on the way finds no
        // edit and returns.
        m_renameEdit = nullptr;
        if (edit) {
            edit->DestroyWindow();
            delete edit;
        }
    }
    m_view->RemoveAllItems();
    m_font.Release();
    if (m_groundBrush) {
        DeleteObject(m_groundBrush);
        m_groundBrush = nullptr;
    }
    // Left unhandled so that the default processing of the message still takes place.
    handled = FALSE;
    return 0;
}

LRESULT CThumbList::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    UpdateLayout();
    return 0;
}

LRESULT CThumbList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    // One off-screen bitmap per paint: the background is never erased on its own.
    HDC memory = CreateCompatibleDC(dc);
    // At least one pixel each way, since the client area can be empty.
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawList(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one is put
    // back first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(&paint);
    return 0;
}

// This only names the action for a key and OnKeyDown carries it out, so a derived list changes its
// keys by overriding this method alone.
CThumbList::ListKey CThumbList::KeyFor(int key, bool control) const
{
    switch (key) {
    case VK_RETURN: return ListKey::Open;
    case VK_F2: return ListKey::Rename;
    case VK_BACK: return ListKey::UpFolder;
    case 'A': return control ? ListKey::SelectAll : ListKey::Navigate;
    default: return ListKey::Navigate;
    }
}

LRESULT CThumbList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // A negative key state means that the key is held down.
    switch (KeyFor(static_cast<int>(wParam), GetKeyState(VK_CONTROL) < 0)) {
    case ListKey::Open: OpenSelectedItem(); return 0;
    case ListKey::Rename: BeginRename(); return 0;
    case ListKey::UpFolder:
        if (m_control)
            ControlBaseBroadcast(m_control, kMoveUpDir);
        return 0;
    case ListKey::SelectAll: SelectAll(); return 0;
    // The key is swallowed: it neither acts nor moves the focus.
    case ListKey::Refused: return 0;
    case ListKey::Navigate: break;
    }
    m_view->OnKeyDown(static_cast<UINT>(wParam), m_offset);
    // Moving the focus can scroll the list, so the layout runs again to clamp the offset and set
    // the scroll bar.
    UpdateLayout();
    Invalidate(FALSE);
    handled = TRUE;
    return 0;
}

LRESULT CThumbList::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam == CFolderView::kSlowClickTimer) {
        // Windows timers repeat until they are killed, and this one is to fire once.
        KillTimer(CFolderView::kSlowClickTimer);
        // Tested again when the time is up, because the selection may have changed since the press
        // that started the timer.
        if (m_view->SlowClickTarget(m_pressPoint, m_pressState, 0))
            BeginRename();
        return 0;
    }
    // The timer is started by ordinary presses too, so its ticks count only while a rubber band is
    // open.
    if (wParam != kAutoScrollTimer || !m_view->IsRubberBandActive())
        return 0;
    RECT client {};
    GetClientRect(&client);
    CFolderView::DragState state = m_view->GetDragState();
    const int offset = ListScroll::AutoScrollOffset(m_offset, state.current.y, client.bottom, m_contentHeight);
    if (offset == m_offset)
        return 0;
    // The band's anchor stays on the same content point.
    state.origin.y += m_offset - offset;
    // Set only now, as the shift of the anchor needs the old value: going from 100 to 130 moves
    // the anchor by -30, just as far as the cells move up.
    m_offset = offset;
    m_view->SetDragState(state);
    UpdateLayout();
    // The band is compared with the cells' places, so this has to follow the layout that moved
    // them.
    m_view->UpdateRubberBandSelection(0);
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    const ListScroll::BarState bar { info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos };
    // The request is worked out from the bar's state as read just now; UpdateLayout clamps the
    // result and writes it back to the bar.
    m_offset = ListScroll::OffsetForRequest(bar, static_cast<unsigned>(wParam), static_cast<int>(lParam));
    UpdateLayout();
    Invalidate(FALSE);
    // Painted at once, so that the contents follow while the thumb is being dragged instead of
    // waiting for an empty message queue.
    UpdateWindow();
    return 0;
}

LRESULT CThumbList::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    m_view->OnMouseMove(point.x, point.y, (wParam & MK_LBUTTON) ? 1 : 0);
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 10;
    // Windows drops a tracking request once its hover or leave message has been sent, so it is
    // made again with each move.
    TrackMouseEvent(&track);
    // m_pressState is 1 after a press on an item, 0 when no drag may begin, and 2 while this
    // list's own drag runs. A drag needs state 1, the button held and no rubber band.
    if (!(wParam & MK_LBUTTON) || m_pressState != 1 || m_view->IsRubberBandActive())
        return 0;
    if (std::abs(point.x - m_pressPoint.x) > kDragDistance || std::abs(point.y - m_pressPoint.y) > kDragDistance) {
        CBaseLocalView* item = m_view->HitTest(point);
        if (item) {
            const RECT picture = item->GetPictureRect();
            // The pointer must still be over a picture when the distance is passed; a move that
            // has reached a gap or a name starts no drag yet.
            if (PtInRect(&picture, point) && item->GetViewType() != kViewNamespaceFolder) {
                // Set before the drag starts, because FolderPathForDrop uses it to refuse the
                // list's own files over empty ground.
                m_pressState = 2;
                BeginDrag();
            }
        }
    }
    return 0;
}

LRESULT CThumbList::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    SetFocus();
    RECT client {};
    GetClientRect(&client);
    CBaseLocalView* item = m_view->HitTest(point);
    // Shared by the branches below that let the view change the selection. The capture brings the
    // button's release here even from outside the window, and the timer scrolls while a rubber
    // band is pulled past an edge.
    const auto press = [&] {
        if (m_view->OnLButtonDown(point, m_offset, client) == 0)
            FireSelectContentChanged();
        SetCapture();
        SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
        Invalidate(FALSE);
    };
    // A press on empty ground leaves state 0, so moving on never turns into dragging files.
    if (!item) {
        press();
        m_pressState = 0;
        return 0;
    }
    // When the cell takes the click for itself, state 0 keeps a small movement with the button
    // held from starting a drag.
    if (item->HandleClick(point)) {
        press();
        m_pressState = 0;
        return 0;
    }
    // This has to come before m_pressState is set below: the test needs the state that the
    // previous release left, which is 1 if something was selected.
    if (m_view->SlowClickTarget(point, m_pressState, wParam)) {
        // A slow second click on the name of the only selected item renames it.
        m_pressPoint = point;
        SetTimer(CFolderView::kSlowClickTimer, CFolderView::kSlowClickMs, nullptr);
        return 0;
    }
    m_pressPoint = point;
    // A press on a selected item keeps a multi-selection, so that it can be dragged; the
    // release without a drag then selects that item alone.
    if (!item->IsSelected() || (wParam & (MK_CONTROL | MK_SHIFT)))
        press();
    else
        SetCapture();
    m_pressState = 1;
    return 0;
}

LRESULT CThumbList::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    m_view->OnLButtonUp(point);
    KillTimer(kAutoScrollTimer);
    // Only the list's own capture is released, not one another window has taken meanwhile.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    // State 1 tells the next press that it may be a slow second click on a selected item. It
    // starts no drag by itself, since OnMouseMove also wants the button held.
    m_pressState = m_view->GetSelectedCount(1) > 0 ? 1 : 0;
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnLButtonDblClk(UINT, WPARAM, LPARAM, BOOL&)
{
    // The first click of the pair may have started the rename timer, which would open the edit
    // after the item has been opened.
    KillTimer(CFolderView::kSlowClickTimer);
    m_pressPoint = {};
    OpenSelectedItem();
    return 0;
}

LRESULT CThumbList::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    CBaseLocalView* item = m_view->HitTest(point);
    // The selection is settled before the menu opens: empty ground clears it, an unselected item
    // becomes the only one, and a selected item keeps the whole selection.
    if (!item) {
        UnselectAll(1);
    } else if (!item->IsSelected()) {
        m_view->ClearSelection(1);
        m_view->SelectIndex(item->GetIndex() + m_view->HasUpItem(), 1);
    }
    if (item)
        item->HandleRightClick(point);
    SetFocus();
    Invalidate(FALSE);
    POINT screen = point;
    // The menu's place is passed on in screen coordinates, while the message gave them relative to
    // the list.
    ClientToScreen(&screen);
    if (m_control)
        ControlBaseBroadcast(
            m_control, kPopupMenuListView, m_hWnd, static_cast<int>(screen.x), static_cast<int>(screen.y));
    return 0;
}

LRESULT CThumbList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (LOWORD(wParam) & MK_CONTROL) {
        // Ctrl+wheel zooms: the browser steps the thumbnail size.
        handled = FALSE;
        if (m_host)
            ::SendMessageW(m_host, WM_MOUSEWHEEL, wParam, 0);
        return 0;
    }
    RECT client {};
    GetClientRect(&client);
    CFolderView::DragState state = m_view->GetDragState();
    const int offset
        = ListScroll::WheelOffset(m_offset, GET_WHEEL_DELTA_WPARAM(wParam), client.top, client.bottom, m_contentHeight);
    // An open band's anchor moves along with the contents: wheeling from offset 200 back to 80
    // shifts it down by 120.
    if (state.active)
        state.origin.y += m_offset - offset;
    m_offset = offset;
    m_view->SetDragState(state);
    UpdateLayout();
    m_view->UpdateRubberBandSelection(0);
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnMouseHover(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    // Cells are not highlighted while a rubber band is being pulled.
    if (m_view->IsRubberBandActive())
        return 0;
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (!item)
            continue;
        const RECT picture = item->GetPictureRect();
        const bool over = PtInRect(&picture, point) != FALSE;
        // Cells that are neither under the pointer nor marked are passed over. The one under the
        // pointer is always updated, because the pointer's place within it may have changed.
        if (over == (item->IsHover() != 0) && !over)
            continue;
        item->SetHover(over ? 1 : 0);
        item->SetMousePos(over ? point : POINT {});
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
    return 0;
}

LRESULT CThumbList::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        // Only cells that carry the hover mark are changed and repainted.
        if (!item || !item->IsHover())
            continue;
        item->SetHover(0);
        item->SetMousePos({});
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
    return 0;
}

LRESULT CThumbList::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // Menu ids go to the browser, which owns the command table.
    const int id = LOWORD(wParam);
    HWND browser = m_host ? ::GetParent(m_host) : nullptr;
    // Both ends of the range belong to it: 32774 and 33000 are sent on, 33001 is not. Other ids,
    // or a list without a browser window above its host, are left to the default handling.
    if (id < 32774 || id > 33000 || !browser) {
        handled = FALSE;
        return 0;
    }
    return ::SendMessageW(browser, WM_COMMAND, wParam, lParam);
}

LRESULT CThumbList::OnSelectionChanged(UINT, WPARAM, LPARAM, BOOL&)
{
    FireSelectContentChanged();
    return 0;
}

LRESULT CThumbList::OnThumbnailReadyMessage(UINT, WPARAM, LPARAM, BOOL&)
{
    // All waiting ids are taken in one go; one that arrives during this loop counts as a first id
    // and posts a new message.
    for (int id : ArrivedThumbnails::Get().Take(m_hWnd))
        OnThumbnailReady(id);
    return 0;
}

namespace {

std::vector<std::u16string> FilesOf(IDataObject* data)
{
    return suitelists::DroppedFiles(data);
}

} // namespace

LRESULT CThumbList::OnDragEnter(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    // The files are read once on entry and kept, because OnDragOver is called again and again for
    // the same drag.
    m_dragFiles = event ? FilesOf(event->pDataObject) : std::vector<std::u16string> {};
    if (!event || !event->pdwEffect)
        return 0;
    POINT client { event->pt.x, event->pt.y };
    ScreenToClient(&client);
    // The list's own drag may enter right over a folder cell (a quick drag): that cell takes it.
    // Elsewhere the list refuses its own files (FolderPathForDrop).
    MarkDropFolderAt(client);
    *event->pdwEffect = DropEffectAt(client, m_dragFiles, event->grfKeyState);
    if (m_dropTarget)
        m_dropTarget->SetDropFolder(FolderPathForDrop(client));
    return 0;
}

LRESULT CThumbList::OnDragOver(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    // The answer goes back through pdwEffect, so without it there is nothing to work out.
    if (!event || !event->pdwEffect)
        return 0;
    POINT client { event->pt.x, event->pt.y };
    ScreenToClient(&client);
    MarkDropFolderAt(client);
    *event->pdwEffect = DropEffectAt(client, m_dragFiles, event->grfKeyState);
    if (m_dropTarget)
        m_dropTarget->SetDropFolder(FolderPathForDrop(client));
    return 0;
}

void CThumbList::MarkDropFolderAt(POINT client)
{
    CBaseLocalView* target = DropFolderItemAt(client);
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        // Cells whose mark is already right are passed over, so a move between two folders
        // repaints just these two. With no folder under the pointer, the old mark is taken off.
        if (!item || (item == target) == (item->IsDropTarget() != 0))
            continue;
        item->SetDropTarget(item == target ? 1 : 0);
        const RECT cell = item->GetRect();
        InvalidateRect(&cell, FALSE);
    }
}

LRESULT CThumbList::OnDragLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    ClearDropMark();
    m_dragFiles.clear();
    // State 2 is kept: the list's own drag has only left the window and may come back. BeginDrag
    // resets it when the drag ends.
    if (m_pressState != 2)
        m_pressState = 0;
    return 0;
}

LRESULT CThumbList::OnDrop(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    auto* event = reinterpret_cast<DropTargetEvent*>(wParam);
    if (!event || !event->pdwEffect)
        return 0;
    POINT client { event->pt.x, event->pt.y };
    ScreenToClient(&client);
    // The data object that comes with the drop is preferred; the files kept from the entry serve
    // if there is none.
    const std::vector<std::u16string> files = event->pDataObject ? FilesOf(event->pDataObject) : m_dragFiles;
    *event->pdwEffect = DropFiles(client, files, event->grfKeyState);
    ClearDropMark();
    m_dragFiles.clear();
    return 0;
}

void CThumbList::ClearDropMark()
{
    // Goes over all items and not just the visible ones, as a marked cell may have been scrolled
    // out of view.
    for (int i = 0; i < m_view->GetItemCount(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        if (item && item->IsDropTarget()) {
            item->SetDropTarget(0);
            const RECT cell = item->GetRect();
            if (m_hWnd)
                InvalidateRect(&cell, FALSE);
        }
    }
}

CBaseLocalView* CThumbList::DropFolderItemAt(POINT client)
{
    for (int i = m_view->GetFirstVisible(); i < m_view->GetLastVisible(); ++i) {
        CBaseLocalView* item = m_view->GetItem(i);
        // Selected items are left out because they may be what is being dragged, and a folder
        // cannot go into itself.
        if (!item || item->IsSelected())
            continue;
        const int type = item->GetViewType();
        IZPContentBase* content = item->GetContent();
        const bool folder = type == kViewUpFolder || (content && content->GetKind() == kKindFolder);
        const RECT area = item->GetPictureArea();
        if (folder && PtInRect(&area, client))
            return item;
    }
    return nullptr;
}

// Returns null if nothing is selected or no control is set, so callers may use m_control without a
// test. The content can be null although a cell is returned, and callers check it where they need
// it.
CBaseLocalView* CThumbList::ItemToOpen(ContentRef& content)
{
    const int index = m_view->GetFirstSelected();
    CBaseLocalView* item = m_view->GetItem(index);
    if (!item || !m_control)
        return nullptr;
    content = GetContentAt(index);
    return item;
}

void CThumbList::OpenSelectedItem()
{
    ContentRef content;
    CBaseLocalView* item = ItemToOpen(content);
    if (!item)
        return;
    switch (item->GetViewType()) {
    case kViewUpFolder: ControlBaseBroadcast(m_control, kMoveUpDir); break;
    case kViewFolder:
    case kViewNamespaceFolder:
        if (content) {
            // The cast rests on the cell's type: a folder cell stands for a folder content.
            OnCurrentFolderChanged.Raise(static_cast<CZPFolder*>(content.Get()), 0);
            SendThumbClickStatistic(kStatisticKindListWindow, kStatisticOpenedFolder);
        }
        break;
    case kViewArchive:
        if (content) {
            // Listing an archive takes a while.
            const HCURSOR old = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            OnCurrentFolderChanged.Raise(static_cast<CZPFolder*>(content.Get()), 0);
            ::SetCursor(old ? old : ::LoadCursorW(nullptr, IDC_ARROW));
            SendThumbClickStatistic(kStatisticKindListWindow, kStatisticOpenedArchive);
        }
        break;
    case kViewLocalPhoto:
        if (content) {
            OpenPhoto(win32::FromUtf8(ContentPathUtf8(content.Get())));
            SendThumbClickStatistic(kStatisticKindListWindow, kStatisticOpenedPhoto);
        }
        break;
    case kViewArchivePhoto:
        if (content)
            ControlBaseBroadcast(m_control, kZipImageView, win32::FromUtf8(ContentPathUtf8(content.Get())));
        break;
    default: break;
    }
}

// Expects m_control to be set, which ItemToOpen has checked for its callers. The full-screen
// command is sent without the path.
void CThumbList::OpenPhoto(const std::u16string& path)
{
    CViewerModel* model = m_control->GetViewerModel();
    if (model && model->GetSettings().GetThumbListMaximize() == 1)
        ControlBaseBroadcast(m_control, kShowFullScreenImageView);
    else
        ControlBaseBroadcast(m_control, kImageView, path);
}

void CThumbList::SetRenameDialog(RenameDialog dialog)
{
    InstalledRenameDialog() = std::move(dialog);
}

void CThumbList::SetRenameNotice(RenameNotice notice)
{
    InstalledRenameNotice() = std::move(notice);
}

void CThumbList::RenameOrTell(IZPContentBase* target, const std::u16string& name)
{
    // An item gone while its name was typed is not renamed, and there is nothing to tell.
    if (!target || RenameContent(target, name))
        return;
    // A name taken in the folder is the usual cause; anything else is told in general terms.
    const std::string path = ContentPathUtf8(target);
    struct stat existing { };
    // The cause is looked for only after the rename has failed. lstat does not follow links, so a
    // link whose target is missing also counts as a name taken.
    const bool taken = !path.empty()
        && ::lstat((ParentOfUtf8(path) + "/" + win32::ToUtf8(name)).c_str(), &existing) == 0;
    const std::u16string text = taken ? name + u" 같은 이름의 파일이 이미 존재합니다."
                                      : name + u"(으)로 이름을 바꿀 수 없습니다.";
    const RenameNotice notice = InstalledRenameNotice();
    if (notice)
        notice(m_hWnd, text);
    else
        ::MessageBoxW(m_hWnd, text.c_str(), UiTextTable::GetInstance()->GetTitle().c_str(), MB_OK | MB_ICONWARNING);
}

void CThumbList::RenameWithDialog(const ContentRef& content)
{
    const std::u16string oldName = content->GetName();
    // The id is kept for finding the item again, as the folder may change while the dialog is
    // open.
    const int id = content->GetId();
    std::u16string typed;
    // Copied: the dialog may be replaced while it runs.
    const RenameDialog dialog = InstalledRenameDialog();
    if (!dialog(m_hWnd, oldName, typed))
        return;
    // The dialog's text is checked as one name like the inline edit's.
    const common::RenameCheck check = common::CheckRenameComponent(typed);
    if (check.verdict != common::RenameVerdict::Ok) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    if (check.name == oldName)
        return;
    // Null if the item has gone or no folder is shown any more; RenameOrTell then does nothing.
    ContentRef target = m_folder ? m_folder->FindById(id) : ContentRef {};
    RenameOrTell(target.Get(), check.name);
}

// Starts renaming an item that may not be listed yet, such as a folder just made. If no cell has
// the name so far, it stays in m_pendingRename for a later call of RenamePending.
void CThumbList::RenameWhenListed(const std::u16string& name)
{
    m_pendingRename = name;
    // The folder may know the item already while the cells do not, or hold it in a cell
    // rebound to it but not laid out where it now stands.
    RebuildKeepingSelection();
    RenamePending();
}

void CThumbList::RenamePending()
{
    if (m_pendingRename.empty())
        return;
    const int index = FindItemByPath(m_pendingRename.c_str());
    if (index < 0)
        return;
    // Cleared before the rename begins, so that the same name does not start a second one.
    m_pendingRename.clear();
    m_view->ClearSelection(0);
    m_view->SelectIndex(index, 1);
    BeginRename();
}

void CThumbList::BeginRename()
{
    const int index = m_view->GetFirstSelected();
    CBaseLocalView* item = m_view->GetItem(index);
    ContentRef content = GetContentAt(index);
    if (!item || !content || !m_renameEdit || !content->GetName())
        return;
    auto* edit = reinterpret_cast<CListRenameEdit*>(::GetWindowLongPtrW(m_renameEdit, GWLP_USERDATA));
    if (!edit)
        return;
    // Done before any rectangle is read, since scrolling moves the cells and the layout would end
    // a rename already opened.
    EnsureVisible(index);
    if (!m_showName && InstalledRenameDialog()) {
        RenameWithDialog(content);
        return;
    }
    // A cell places its name when it is drawn: one just scrolled into view, or never drawn yet,
    // is drawn first, so the edit goes over the name where the cell now stands.
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    const RECT cell = item->GetRect();
    const RECT label = item->GetNameRect();
    // A name rectangle that starts outside its cell was not set for the place where the cell now
    // stands.
    const bool placed = label.top >= cell.top && label.top < cell.bottom;
    // With names hidden and no dialog, or a cell not drawn after all, the edit opens over the
    // bottom of the cell.
    const RECT rect = m_showName && placed ? RECT { label.left, label.top, label.right, label.top + kNameHeight }
                                           : RECT { cell.left, cell.bottom - kNameHeight, cell.right, cell.bottom };
    const std::u16string oldName = content->GetName();
    const bool folder = content->GetKind() == kKindFolder;
    const size_t dot = oldName.rfind(u'.');
    // Only the part before the last dot is edited: "trip.jpg" offers "trip". A folder "v1.2", a
    // name without a dot and a name such as ".hidden" are offered whole.
    const std::u16string stem = folder || dot == std::u16string::npos || dot == 0 ? oldName : oldName.substr(0, dot);
    m_renameIndex = index;
    // The callback carries the id and not the content, because the folder may drop the content
    // before the edit closes.
    const int id = content->GetId();
    edit->Open(rect, stem, [this, id, oldName, folder](bool commit, const std::u16string& text) {
        // The folder changed while the name was being typed: the cells follow now.
        if (m_rebuildAfterRename && m_hWnd) {
            // The rebuild is posted and not done here, as this callback can run inside
            // UpdateLayout by way of EndRename.
            m_rebuildAfterRename = false;
            PostMessage(kContentsChangedMessage, 0, 0);
        }
        // Enter or Esc leave the keyboard with the list; a click elsewhere keeps it there.
        if (m_hWnd && (!::GetFocus() || ::GetFocus() == m_renameEdit))
            SetFocus();
        if (!commit)
            return;
        // The typed part must stand as a name on its own: a blank or ".." stem would make
        // ".jpg" or "...jpg" of the old extension.
        const common::RenameCheck stemCheck = common::CheckRenameComponent(text);
        if (stemCheck.verdict != common::RenameVerdict::Ok) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        // Typing "beach" for "trip.jpg" gives "beach.jpg", while a folder takes the typed name as
        // it is.
        const std::u16string full = folder ? stemCheck.name : common::WithOldExtension(stemCheck.name, oldName);
        if (full == oldName)
            return;
        ContentRef target = m_folder ? m_folder->FindById(id) : ContentRef {};
        RenameOrTell(target.Get(), full);
    });
}

// Commits and does not cancel, so text typed so far is applied when the list scrolls, resizes or
// opens another folder. It is harmless to call when no edit is open.
int CThumbList::EndRename()
{
    if (!m_renameEdit)
        return 1;
    auto* edit = reinterpret_cast<CListRenameEdit*>(::GetWindowLongPtrW(m_renameEdit, GWLP_USERDATA));
    if (edit && edit->IsOpen())
        edit->Commit();
    return 1;
}

std::u16string CThumbList::FolderPathForDrop(POINT client)
{
    if (CBaseLocalView* item = DropFolderItemAt(client)) {
        if (item->GetViewType() == kViewUpFolder) {
            // The up-folder cell stands for the shown folder's parent.
            return m_folder ? win32::FromUtf8(ParentOfUtf8(NativePathUtf8(m_folder->GetPath()))) : std::u16string();
        }
        return win32::FromUtf8(ContentPathUtf8(item->GetContent()));
    }
    // Files from this list already lie in the shown folder, so over empty ground they get no
    // target. An empty path means that no drop is possible here.
    if (m_pressState == 2 || !m_folder)
        return {};
    return m_folder->GetPath();
}

DWORD CThumbList::DropEffectAt(POINT client, const std::vector<std::u16string>& files, DWORD keyState)
{
    const std::u16string target = FolderPathForDrop(client);
    return target.empty() ? DROPEFFECT_NONE : ComputeDropEffect(target, files, keyState);
}

DWORD CThumbList::DropFiles(POINT client, const std::vector<std::u16string>& files, DWORD keyState)
{
    const std::u16string target = FolderPathForDrop(client);
    const DWORD effect = target.empty() ? DROPEFFECT_NONE : ComputeDropEffect(target, files, keyState);
    // Reset only after FolderPathForDrop has used it: while it was 2, the list's own files were
    // refused over empty ground.
    m_pressState = 0;
    if (effect == DROPEFFECT_NONE)
        return effect;
    // The folder item the files go into, if any (not the way up, which stands for the parent).
    CBaseLocalView* item = DropFolderItemAt(client);
    // Held as a reference because the rebuild below destroys the cell, while the content is still
    // needed after it.
    ContentRef into = item && item->GetViewType() != kViewUpFolder ? ContentRef(item->GetContent()) : ContentRef {};
    CShellFileOp operation;
    operation.Setup(
        effect == DROPEFFECT_COPY ? FO_COPY : FO_MOVE, m_hWnd, true, false, false, true, true, false, false);
    for (const std::u16string& file : files)
        operation.AddSource(file);
    operation.AddTarget(target);
    // An operation that did not succeed is reported as no effect, and the shown folder is not read
    // again.
    if (operation.Execute() != 1)
        return DROPEFFECT_NONE;
    if (m_folder) {
        // The shown folder lost or gained files. A folder item the files went into reads its
        // photos again at once, so its cell counts and shows them; their thumbnails follow.
        int32_t removeMissing = 1;
        int32_t resort = 1;
        m_folder->Refresh(removeMissing, resort);
        if (into && into->GetKind() == kKindFolder) {
            auto* folder = static_cast<CZPFolder*>(into.Get());
            folder->SetLoaded(0);
            folder->LoadKind(kKindPhoto, 0);
        }
        RebuildItems();
        UpdateLayout();
        // The loader's queues went over these cells already: they run again for the new photos.
        if (into && m_loader && m_hWnd && ::IsWindowVisible(m_hWnd)) {
            m_loader->ClearDoneFlags();
            m_view->RequestThumbnails(1);
        }
        Invalidate(TRUE);
    }
    return effect;
}

void CThumbList::BeginDrag()
{
    // Every selected file; a photo inside an archive is no file the others could take.
    std::vector<std::u16string> paths;
    bool inArchive = false;
    int cursor = -1;
    while (ContentRef content = GetNextSelectedContent(&cursor)) {
        const std::string path = ContentPathUtf8(content.Get());
        if (path.empty())
            continue;
        // A single archive photo in the selection is enough to offer no effect for the whole drag.
        inArchive = inArchive || content->GetKind() == kKindArchivePhoto;
        paths.push_back(win32::FromUtf8(path));
    }
    // With nothing that has a path there is no drag, and the state goes back to 0 so that later
    // moves do not count as one.
    if (paths.empty()) {
        m_pressState = 0;
        return;
    }
    const GdiObject<HBITMAP> image = CreateDragImage();
    // The drag handles the mouse itself and OnLButtonUp may never see the release, so capture and
    // timer are ended here.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    KillTimer(kAutoScrollTimer);
    // The call returns when the drag is over, so m_pressState is 2 the whole time, also while the
    // files are over this list's own window.
    const DWORD effect = suitelists::DragFilesOut(
        paths, inArchive ? DROPEFFECT_NONE : DROPEFFECT_COPY | DROPEFFECT_MOVE, image.Get(), suitelists::kDragHotSpot);
    m_pressState = 0;
    // Only a move takes files out of the shown folder, so only then are missing ones removed. The
    // order of the rest is unaffected, hence no new sort.
    if (effect == DROPEFFECT_MOVE && m_folder) {
        int32_t removeMissing = 1;
        int32_t resort = 0;
        m_folder->Refresh(removeMissing, resort);
        RebuildItems();
        UpdateLayout();
        Invalidate(TRUE);
    }
}

} // namespace viewer
