#include "thumbs/lists/CThumbList.h"

#include "CShellFileOp.h"
#include "CViewerControl.h"
#include "CZPCacheManager.h"
#include "ViewerCommandIds.h"
#include "common/controls/CZPControlBase.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/IZPContentBase.h"
#include "thumbs/lists/CListRenameEdit.h"
#include "thumbs/lists/DropEffect.h"
#include "thumbs/lists/ListPaths.h"
#include "thumbs/lists/ListScroll.h"
#include "thumbs/lists/RenameName.h"
#include "oleidl.h"
#include "wingdi.h"
#include "winuser.h"

#include <algorithm>

namespace {

constexpr COLORREF kSelectedFill = RGB(96, 140, 214);
constexpr COLORREF kFocusFrame = RGB(44, 46, 52);
constexpr COLORREF kPictureBack = RGB(240, 241, 244);
constexpr COLORREF kFolderBody = RGB(238, 196, 92);
constexpr COLORREF kFolderTab = RGB(214, 168, 64);
constexpr COLORREF kFileBody = RGB(250, 250, 250);
constexpr COLORREF kFileEdge = RGB(150, 154, 162);
constexpr COLORREF kNameText = RGB(40, 42, 48);
constexpr int kPictureInset = 4;

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Folders and files without a picture get a plain glyph of their kind.
void DrawGlyph(HDC dc, const RECT& box, int kind)
{
    const int size = std::min(box.right - box.left, box.bottom - box.top) / 2;
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    if (kind == kKindFolder || kind == kKindArchive || kind == kKindTifFolder) {
        const RECT tab { cx - size / 2, cy - size / 2 - size / 8, cx - size / 2 + size / 3, cy - size / 2 };
        const RECT body { cx - size / 2, cy - size / 2, cx + size / 2, cy + size / 3 };
        Fill(dc, tab, kFolderTab);
        Fill(dc, body, kind == kKindArchive ? RGB(176, 140, 96) : kFolderBody);
        return;
    }
    const RECT page { cx - size / 3, cy - size / 2, cx + size / 3, cy + size / 2 };
    Fill(dc, page, kFileBody);
    Frame(dc, page, kFileEdge);
}

// Fits a w x h picture into the box, keeping its aspect and never enlarging it.
RECT FitInto(const RECT& box, int width, int height)
{
    const int bw = box.right - box.left;
    const int bh = box.bottom - box.top;
    int w = width;
    int h = height;
    if (w > bw || h > bh) {
        if (static_cast<int64_t>(w) * bh > static_cast<int64_t>(h) * bw) {
            h = std::max(1, static_cast<int>(static_cast<int64_t>(h) * bw / w));
            w = bw;
        } else {
            w = std::max(1, static_cast<int>(static_cast<int64_t>(w) * bh / h));
            h = bh;
        }
    }
    const int left = box.left + (bw - w) / 2;
    const int top = box.top + (bh - h) / 2;
    return { left, top, left + w, top + h };
}

} // namespace

CThumbList::CThumbList()
{
    m_grid.SetItemSize(90, 90);
}

CThumbList::~CThumbList()
{
    if (m_hWnd)
        DestroyWindow();
}

HWND CThumbList::CreateList(HWND parent, const RECT& rect)
{
    RECT area = rect;
    return Create(parent, area, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | WS_VSCROLL);
}

std::vector<ContentRefPtr<IZPContentBase>> CThumbList::GetSelectedContents()
{
    std::vector<ContentRefPtr<IZPContentBase>> contents;
    int cursor = -1;
    while (ContentRef content = GetNextSelectedContent(&cursor))
        contents.push_back(content);
    return contents;
}

void CThumbList::SetFocusIndex(int index)
{
    if (index < 0 || index >= m_grid.Count())
        return;
    m_grid.SelectOnly(index);
    EnsureVisible(index);
    PostSelectionChanged();
}

void CThumbList::SelectAll()
{
    m_grid.SelectAll();
    PostSelectionChanged();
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
    if (m_grid.ClearSelection() && notify)
        PostSelectionChanged();
}

void CThumbList::SelectIndexInFolder(CZPFolder* folder, int index, int show)
{
    SelectContentIndex(folder, AdjustIndexForUpItem(0, index), 1);
    if (show)
        EnsureVisible(AdjustIndexForUpItem(0, index));
}

void CThumbList::SelectContentIndex(CZPFolder* folder, int index, int state)
{
    if (!m_folder || !folder || index < 0 || index >= m_grid.Count())
        return;
    if (folder != m_folder.Get() && std::u16string_view(folder->GetPath()) != std::u16string_view(m_folder->GetPath()))
        return;
    if (state)
        m_grid.Click(index, MK_CONTROL | (m_grid.IsSelected(index) ? MK_SHIFT : 0));
    m_grid.SetSelected(index, state != 0);
    PostSelectionChanged();
}

void CThumbList::Refresh(int relayout, int erase)
{
    RebuildItems();
    if (relayout)
        UpdateLayout();
    if (m_hWnd)
        Invalidate(erase);
}

ContentRef CThumbList::GetContentAt(int index)
{
    const int position = AdjustIndexForUpItem(1, index);
    if (position < 0 || position >= static_cast<int>(m_items.size()))
        return {};
    return m_items[static_cast<size_t>(position)];
}

int64_t CThumbList::GetSelectedBytes()
{
    int64_t bytes = 0;
    for (int i = m_grid.NextSelected(-1); i >= 0; i = m_grid.NextSelected(i)) {
        if (ContentRef content = GetContentAt(i); content && content->GetKind() != kKindFolder)
            bytes += content->GetFileSize();
    }
    return bytes;
}

void CThumbList::RebuildItems()
{
    m_items.clear();
    if (m_folder) {
        const int count = m_folder->GetCount();
        for (int i = 0; i < count; ++i) {
            if (ContentRef content = m_folder->GetAt(i))
                m_items.push_back(content);
        }
    }
    const std::vector<char> before = m_grid.Selection();
    const int focus = m_grid.Focus();
    m_grid.SetCount(static_cast<int>(m_items.size()) + (m_upItem ? 1 : 0));
    if (static_cast<int>(before.size()) == m_grid.Count()) {
        for (int i = 0; i < m_grid.Count(); ++i)
            m_grid.SetSelected(i, before[static_cast<size_t>(i)] != 0);
        if (focus < m_grid.Count())
            m_grid.Click(focus, MK_CONTROL), m_grid.SetSelected(focus, before[static_cast<size_t>(focus)] != 0);
    }
}

void CThumbList::OpenFolder(CZPFolder* folder)
{
    if (folder) {
        const int kind = folder->GetKind();
        if (kind == kKindPhoto || kind == kKindArchivePhoto || kind == kKindOther || kind == 1)
            return;
    }
    EndRename();
    m_folder = FolderRef(folder);
    if (m_folder && !m_folder->IsLoaded()) {
        int32_t hidden = 0;
        m_folder->Load(hidden);
    }
    m_offset = 0;
    m_grid.SetCount(0);
    Sort(m_sortKey, m_sortAscending);
}

void CThumbList::Sort(int key, int order)
{
    m_sortKey = key;
    m_sortAscending = order;
    if (m_folder)
        m_folder->Sort(key, order);
    m_grid.SetCount(0);
    RebuildItems();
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
    m_grid.SetItemSize(cellWidth, pictureHeight);
    if (m_loader)
        m_loader->SetCellSize(cellWidth, pictureHeight);
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::SetShowName(int show)
{
    m_grid.SetShowName(show != 0);
    UpdateLayout();
    if (m_hWnd)
        Invalidate(FALSE);
}

int CThumbList::FindItemByPath(LPCWSTR name)
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetName() && std::u16string_view(m_items[i]->GetName()) == std::u16string_view(name))
            return AdjustIndexForUpItem(0, static_cast<int>(i));
    }
    return -1;
}

void CThumbList::ClearCutMarks()
{
    m_cutIds.clear();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CThumbList::MarkCut(IZPContentBase* content)
{
    if (content)
        m_cutIds.push_back(content->GetId());
    if (m_hWnd)
        Invalidate(FALSE);
}

RECT CThumbList::ClientItemRect(int index) const
{
    RECT rect = m_grid.ItemRect(index);
    OffsetRect(&rect, 0, -m_offset);
    return rect;
}

void CThumbList::EnsureVisible(int index)
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    const int offset = m_grid.OffsetToShow(index, m_offset, client.bottom);
    if (offset != m_offset) {
        m_offset = offset;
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
    m_grid.SetWidth(client.right);
    m_contentHeight = m_grid.TotalHeight();
    m_offset = ListScroll::ClampOffset(m_offset, m_contentHeight, client.bottom);
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = m_contentHeight;
    info.nPage = static_cast<UINT>(client.bottom);
    info.nPos = m_offset;
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    RequestThumbnails();
    EndRename();
}

void CThumbList::RequestThumbnails()
{
    if (!m_loader || !m_folder || !m_hWnd || !::IsWindowVisible(m_hWnd) || m_items.empty())
        return;
    RECT client {};
    GetClientRect(&client);
    int first = 0;
    int end = 0;
    m_grid.VisibleRange(m_offset, m_offset + client.bottom, first, end);
    // The loader counts contents of the folder, not cells.
    const int last = static_cast<int>(m_items.size()) - 1;
    const int visibleFirst = std::clamp(AdjustIndexForUpItem(1, first), 0, last);
    const int visibleLast = std::clamp(AdjustIndexForUpItem(1, end - 1), 0, last);
    m_loader->SetListShown(1);
    m_loader->RequestContent(m_folder.Get(), 0, last, visibleFirst, visibleLast, CZPCacheManager::kQueueLargeThumbs, 0, 0);
}

void CThumbList::OnThumbnailReady(int contentId)
{
    if (!m_hWnd)
        return;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->GetId() == contentId) {
            RECT rect = ClientItemRect(AdjustIndexForUpItem(0, static_cast<int>(i)));
            InvalidateRect(&rect, FALSE);
            return;
        }
    }
}

void CThumbList::PostSelectionChanged()
{
    if (m_hWnd)
        PostMessage(kSelectionChangedMessage, 0, 0);
}

void CThumbList::DrawItem(HDC dc, int index, const RECT& cell)
{
    const bool selected = m_grid.IsSelected(index);
    if (selected)
        Fill(dc, cell, kSelectedFill);
    RECT picture { cell.left, cell.top, cell.right, cell.top + m_grid.PictureHeight() };
    RECT box { picture.left + kPictureInset, picture.top + kPictureInset, picture.right - kPictureInset, picture.bottom - kPictureInset };
    ContentRef content = GetContentAt(index);
    const bool up = m_upItem && index == 0;
    bool drawn = false;
    if (content && content->GetKind() == kKindPhoto) {
        int32_t large = 1;
        int32_t width = 0;
        int32_t height = 0;
        if (content->HasThumbnail(large) && content->GetThumbnailSize(large, width, height) && width > 0 && height > 0) {
            const RECT fit = FitInto(box, width, height);
            RECT out {};
            int32_t quality = 1;
            int32_t centre = 0;
            drawn = content->DrawThumbnailFit(out, dc, fit.left, fit.top, fit.right - fit.left, fit.bottom - fit.top, large, quality, centre) != FALSE;
        }
        if (!drawn)
            Fill(dc, box, kPictureBack);
    } else {
        DrawGlyph(dc, box, up ? kKindFolder : content ? content->GetKind() : kKindOther);
    }
    const bool cut = content && std::find(m_cutIds.begin(), m_cutIds.end(), content->GetId()) != m_cutIds.end();
    if (cut)
        Frame(dc, box, kFileEdge);
    if (m_grid.ShowsName()) {
        RECT name { cell.left + 2, cell.top + m_grid.PictureHeight(), cell.right - 2, cell.bottom };
        const std::u16string text = up ? u".." : content && content->GetName() ? content->GetName() : u"";
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, selected ? RGB(255, 255, 255) : kNameText);
        HGDIOBJ old = m_font ? SelectObject(dc, m_font) : nullptr;
        DrawTextW(dc, text.c_str(), -1, &name, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (old)
            SelectObject(dc, old);
    }
    if (index == m_grid.Focus() && ::GetFocus() == m_hWnd)
        Frame(dc, cell, kFocusFrame);
}

void CThumbList::DrawList(HDC dc, const RECT& client)
{
    Fill(dc, client, kBackground);
    int first = 0;
    int end = 0;
    m_grid.VisibleRange(m_offset, m_offset + client.bottom, first, end);
    for (int i = first; i < end; ++i)
        DrawItem(dc, i, ClientItemRect(i));
    if (m_banding) {
        RECT band { std::min<LONG>(m_bandStart.x, m_bandPoint.x), std::min<LONG>(m_bandStart.y - m_offset, m_bandPoint.y),
            std::max<LONG>(m_bandStart.x, m_bandPoint.x), std::max<LONG>(m_bandStart.y - m_offset, m_bandPoint.y) };
        Frame(dc, band, kSelectedFill);
    }
}

LRESULT CThumbList::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font = CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MiruvoGothic");
    auto* edit = new CListRenameEdit();
    RECT none {};
    if (edit->Create(m_hWnd, none, u"", WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER | ES_CENTER | ES_AUTOHSCROLL, 0, 1)) {
        m_renameEdit = edit->m_hWnd;
        ::SendMessageW(m_renameEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), 0);
        ::SendMessageW(m_renameEdit, EM_LIMITTEXT, 520, 0);
        ::SetWindowLongPtrW(m_renameEdit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(edit));
    } else {
        delete edit;
    }
    return 0;
}

LRESULT CThumbList::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_renameEdit) {
        auto* edit = reinterpret_cast<CListRenameEdit*>(::GetWindowLongPtrW(m_renameEdit, GWLP_USERDATA));
        m_renameEdit = nullptr;
        if (edit) {
            edit->DestroyWindow();
            delete edit;
        }
    }
    if (m_font) {
        DeleteObject(m_font);
        m_font = nullptr;
    }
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
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(1, client.right), std::max<LONG>(1, client.bottom));
    HGDIOBJ old = SelectObject(memory, bitmap);
    DrawList(memory, client);
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EndPaint(&paint);
    return 0;
}

LRESULT CThumbList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    RECT client {};
    GetClientRect(&client);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (wParam == VK_RETURN) {
        OpenSelectedItem();
        return 0;
    }
    if (wParam == VK_F2) {
        BeginRename();
        return 0;
    }
    if (wParam == 'A' && control) {
        SelectAll();
        return 0;
    }
    if (!m_grid.Key(static_cast<UINT>(wParam), shift, control, client.bottom)) {
        handled = FALSE;
        return 0;
    }
    m_offset = m_grid.OffsetToShow(m_grid.Focus(), m_offset, client.bottom);
    UpdateLayout();
    PostSelectionChanged();
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam == kSlowClickTimer) {
        KillTimer(kSlowClickTimer);
        const int index = m_grid.HitTest({ m_pressPoint.x, m_pressPoint.y + m_offset });
        if (index >= 0 && m_pressState == 1 && m_grid.SelectedCount() == 1 && m_grid.IsSelected(index) && m_grid.ShowsName()) {
            const RECT name = m_grid.NameRect(index);
            if (m_pressPoint.y + m_offset >= name.top)
                BeginRename();
        }
        return 0;
    }
    if (wParam != kAutoScrollTimer || !m_banding)
        return 0;
    RECT client {};
    GetClientRect(&client);
    const int offset = ListScroll::AutoScrollOffset(m_offset, m_bandPoint.y, client.bottom, m_contentHeight);
    if (offset != m_offset) {
        m_offset = offset;
        UpdateLayout();
        const RECT band { std::min<LONG>(m_bandStart.x, m_bandPoint.x), std::min<LONG>(m_bandStart.y, m_bandPoint.y + m_offset),
            std::max<LONG>(m_bandStart.x, m_bandPoint.x), std::max<LONG>(m_bandStart.y, m_bandPoint.y + m_offset) };
        if (m_grid.SelectInRect(band, GetKeyState(VK_CONTROL) < 0, m_bandBefore))
            PostSelectionChanged();
        Invalidate(FALSE);
    }
    return 0;
}

LRESULT CThumbList::OnVScroll(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    const ListScroll::BarState bar { info.nMin, info.nMax, static_cast<int>(info.nPage), info.nPos };
    m_offset = ListScroll::OffsetForRequest(bar, static_cast<unsigned>(wParam), static_cast<int>(lParam));
    UpdateLayout();
    Invalidate(FALSE);
    UpdateWindow();
    return 0;
}

LRESULT CThumbList::OnMouseMove(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (!(wParam & MK_LBUTTON))
        return 0;
    if (m_banding) {
        m_bandPoint = point;
        const RECT band { std::min<LONG>(m_bandStart.x, point.x), std::min<LONG>(m_bandStart.y, point.y + m_offset),
            std::max<LONG>(m_bandStart.x, point.x), std::max<LONG>(m_bandStart.y, point.y + m_offset) };
        if (m_grid.SelectInRect(band, (wParam & MK_CONTROL) != 0, m_bandBefore))
            PostSelectionChanged();
        Invalidate(FALSE);
        return 0;
    }
    if (m_pressState == 1 && (std::abs(point.x - m_pressPoint.x) > kDragDistance || std::abs(point.y - m_pressPoint.y) > kDragDistance)) {
        const int index = m_grid.HitTest({ point.x, point.y + m_offset });
        if (index >= 0 && m_grid.IsSelected(index))
            BeginDrag();
    }
    return 0;
}

LRESULT CThumbList::OnLButtonDown(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    SetFocus();
    const int index = m_grid.HitTest({ point.x, point.y + m_offset });
    m_pressPoint = point;
    if (index < 0) {
        // Empty space starts a rubber band.
        if (m_grid.Click(-1, wParam))
            FireSelectContentChanged();
        m_banding = true;
        m_bandStart = { point.x, point.y + m_offset };
        m_bandPoint = point;
        m_bandBefore = m_grid.Selection();
        m_pressState = 0;
        SetCapture();
        SetTimer(kAutoScrollTimer, kAutoScrollMs, nullptr);
        Invalidate(FALSE);
        return 0;
    }
    const bool onlyThis = m_grid.IsSelected(index) && m_grid.SelectedCount() == 1;
    if (onlyThis && m_pressState == 1 && m_grid.ShowsName() && !(wParam & (MK_CONTROL | MK_SHIFT))
        && point.y + m_offset >= m_grid.NameRect(index).top) {
        // A slow second click on the name of the only selected item renames it.
        SetTimer(kSlowClickTimer, kSlowClickMs, nullptr);
        return 0;
    }
    // A press on a selected item keeps a multi-selection, so that it can be dragged.
    if (!m_grid.IsSelected(index) || (wParam & (MK_CONTROL | MK_SHIFT))) {
        if (m_grid.Click(index, wParam))
            PostSelectionChanged();
    }
    m_pressState = 1;
    SetCapture();
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnLButtonUp(UINT, WPARAM wParam, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    if (!m_banding && m_pressState == 1 && !(wParam & (MK_CONTROL | MK_SHIFT))) {
        // A click without moving on one item of a multi-selection selects only it.
        const int index = m_grid.HitTest({ point.x, point.y + m_offset });
        if (index >= 0 && m_grid.SelectedCount() > 1 && std::abs(point.x - m_pressPoint.x) <= kDragDistance && std::abs(point.y - m_pressPoint.y) <= kDragDistance) {
            m_grid.SelectOnly(index);
            PostSelectionChanged();
        }
    }
    m_banding = false;
    KillTimer(kAutoScrollTimer);
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    m_pressState = m_grid.SelectedCount() > 0 ? 1 : 0;
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    KillTimer(kSlowClickTimer);
    m_pressPoint = {};
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int index = m_grid.HitTest({ point.x, point.y + m_offset });
    if (index >= 0) {
        if (!m_grid.IsSelected(index))
            m_grid.SelectOnly(index);
        OpenSelectedItem();
    }
    return 0;
}

LRESULT CThumbList::OnRButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int index = m_grid.HitTest({ point.x, point.y + m_offset });
    if (index < 0) {
        UnselectAll(1);
    } else if (!m_grid.IsSelected(index)) {
        m_grid.SelectOnly(index);
        PostSelectionChanged();
    }
    SetFocus();
    Invalidate(FALSE);
    POINT screen = point;
    ClientToScreen(&screen);
    if (m_control)
        ControlBaseBroadcast(m_control, kPopupMenuListView, m_hWnd, static_cast<int>(screen.x), static_cast<int>(screen.y));
    return 0;
}

LRESULT CThumbList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (LOWORD(wParam) & MK_CONTROL) {
        // Ctrl+wheel zooms: the browser's input handling owns it.
        handled = FALSE;
        return 0;
    }
    RECT client {};
    GetClientRect(&client);
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const int offset = ListScroll::WheelOffset(m_offset, delta, client.top, client.bottom, m_contentHeight);
    // A rubber band keeps its start in content coordinates, so it stays on the same cells.
    m_offset = offset;
    UpdateLayout();
    Invalidate(FALSE);
    return 0;
}

LRESULT CThumbList::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    (void)wParam;
    return 0;
}

LRESULT CThumbList::OnSelectionChanged(UINT, WPARAM, LPARAM, BOOL&)
{
    FireSelectContentChanged();
    return 0;
}

LRESULT CThumbList::OnThumbnailReadyMessage(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    OnThumbnailReady(static_cast<int>(wParam));
    return 0;
}

void CThumbList::OpenSelectedItem()
{
    const int index = m_grid.NextSelected(-1);
    if (index < 0 || !m_control)
        return;
    if (m_upItem && index == 0) {
        ControlBaseBroadcast(m_control, kMoveUpDir);
        return;
    }
    ContentRef content = GetContentAt(index);
    if (!content)
        return;
    switch (content->GetKind()) {
    case kKindFolder:
    case kKindArchive:
    case kKindTifFolder:
        OnCurrentFolderChanged.Raise(static_cast<CZPFolder*>(content.Get()), 0);
        break;
    case kKindPhoto:
    case kKindArchivePhoto: {
        const std::u16string path = win32::FromUtf8(ContentPathUtf8(content.Get()));
        ControlBaseBroadcast(m_control, content->GetKind() == kKindPhoto ? kImageView : kZipImageView, path);
        break;
    }
    default:
        break;
    }
}

void CThumbList::BeginRename()
{
    const int index = m_grid.NextSelected(-1);
    ContentRef content = GetContentAt(index);
    if (!content || !m_renameEdit || !content->GetName())
        return;
    auto* edit = reinterpret_cast<CListRenameEdit*>(::GetWindowLongPtrW(m_renameEdit, GWLP_USERDATA));
    if (!edit)
        return;
    EnsureVisible(index);
    RECT cell = ClientItemRect(index);
    const int labelTop = cell.top + m_grid.PictureHeight();
    const RECT rect { cell.left, m_grid.ShowsName() ? labelTop : cell.bottom - 22, cell.right, m_grid.ShowsName() ? labelTop + 22 : cell.bottom };
    const std::u16string oldName = content->GetName();
    const bool folder = content->GetKind() == kKindFolder;
    const size_t dot = oldName.rfind(u'.');
    const std::u16string stem = folder || dot == std::u16string::npos || dot == 0 ? oldName : oldName.substr(0, dot);
    m_renameIndex = index;
    const int id = content->GetId();
    edit->Open(rect, stem, [this, id, oldName, folder](bool commit, const std::u16string& text) {
        if (!commit)
            return;
        const std::u16string full = folder ? text : WithOldExtension(text, oldName);
        if (full == oldName)
            return;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i]->GetId() == id) {
                ContentRef target = m_items[i];
                RenameContent(target.Get(), full);
                break;
            }
        }
    });
}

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
    const int index = m_grid.HitTest({ client.x, client.y + m_offset });
    if (index >= 0 && !m_grid.IsSelected(index)) {
        if (m_upItem && index == 0 && m_folder) {
            const std::string shown = NativePathUtf8(m_folder->GetPath());
            return win32::FromUtf8(ParentOfUtf8(shown));
        }
        ContentRef content = GetContentAt(index);
        if (content && content->GetKind() == kKindFolder)
            return win32::FromUtf8(ContentPathUtf8(content.Get()));
    }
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
    m_pressState = 0;
    if (effect == DROPEFFECT_NONE)
        return effect;
    CShellFileOp operation;
    operation.Setup(effect == DROPEFFECT_COPY ? FO_COPY : FO_MOVE, m_hWnd, true, false, false, true, true, false, false);
    for (const std::u16string& file : files)
        operation.AddSource(file);
    operation.AddTarget(target);
    if (operation.Execute() != 1)
        return DROPEFFECT_NONE;
    if (m_folder) {
        int32_t removeMissing = 1;
        int32_t resort = 1;
        m_folder->Refresh(removeMissing, resort);
        Refresh(1, 1);
    }
    return effect;
}

void CThumbList::BeginDrag()
{
    // The drag of files to other windows goes through the shell's drag and drop; until the
    // list has its data object the press only selects.
    m_pressState = 0;
}
