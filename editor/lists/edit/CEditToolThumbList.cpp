#include "lists/edit/CEditToolThumbList.h"

#include "lists/basket/BasketRules.h"
#include "lists/edit/EditListRules.h"

#include "UIInterfaceMgr.h"
#include "common/windows/WindowGeometry.h"
#include "content/bitmap/CZPLeadBitmap.h"
#include "gdiplus.h"
#include "scroll/ListScroll.h"
#include "suitelists/CThumbImageCache.h"
#include "suitelists/DragOut.h"
#include "wingdi.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <algorithm>

using namespace common;

using namespace skin;

using namespace content;

using namespace suitelists;

namespace editorlists {

namespace {

constexpr int kThumbBox = 100;
constexpr int kPictureInset = 4;
constexpr int kSelectionWidth = 2;
// The list pictures of the strip's cells: the edited mark and the remove button's four states.
constexpr int kEditMarkImage = 24;
constexpr int kCloseButtonImage = 26;
constexpr int kCloseButtonStates = 4;

Gdiplus::Image* ListImage(int index)
{
    CThumbImageCache& cache = CThumbImageCache::GetInstance();
    cache.Load();
    return cache.GetImage(index);
}

void Fill(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

void Frame(HDC dc, const RECT& rect, COLORREF colour, int width)
{
    Fill(dc, { rect.left, rect.top, rect.right, rect.top + width }, colour);
    Fill(dc, { rect.left, rect.bottom - width, rect.right, rect.bottom }, colour);
    Fill(dc, { rect.left, rect.top, rect.left + width, rect.bottom }, colour);
    Fill(dc, { rect.right - width, rect.top, rect.right, rect.bottom }, colour);
}

// Package pictures of the strip's greyed scroll bar.
constexpr const char16_t* kDimUpArrow = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/btn_body_scroll_arrow_05_dim.png";
constexpr const char16_t* kDimDownArrow = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/btn_body_scroll_arrow_06_dim.png";
constexpr const char16_t* kDimTrack = u"/Assets/Images/Main/SkinScroll/Edit/ThumbList/bg_left_scroll_01.png";

Gdiplus::Image* PackageImage(const char16_t* path)
{
    XamlUi::ZipManager* zip = XamlUi::ZipManager::GetInstance();
    return zip ? zip->GetImage(path) : nullptr;
}

// A strip that does not scroll still shows its scroll bar, greyed, along its right edge: the two
// arrows at their size at the top and the bottom, the track stretched between them, all from
// the top arrow's left edge. A missing picture leaves its part out.
void DrawDisabledScrollBar(HDC dc, const RECT& client)
{
    Gdiplus::Image* up = PackageImage(kDimUpArrow);
    if (!up)
        return;
    Gdiplus::Image* down = PackageImage(kDimDownArrow);
    Gdiplus::Image* track = PackageImage(kDimTrack);
    const int left = client.right - static_cast<int>(up->GetWidth());
    const int trackTop = client.top + static_cast<int>(up->GetHeight());
    const int trackBottom = client.bottom - (down ? static_cast<int>(down->GetHeight()) : 0);
    Gdiplus::Graphics graphics(dc);
    const auto put = [&](Gdiplus::Image* image, int top, int height) {
        graphics.DrawImage(image, Gdiplus::Rect(left, top, static_cast<int>(image->GetWidth()), height), 0, 0,
            static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()), Gdiplus::UnitPixel);
    };
    if (track && trackBottom > trackTop)
        put(track, trackTop, trackBottom - trackTop);
    put(up, client.top, static_cast<int>(up->GetHeight()));
    if (down)
        put(down, trackBottom, static_cast<int>(down->GetHeight()));
}

bool IsEditToolShown()
{
    editor::IEditToolWnd* tools = editor::UIInterfaceMgr::GetEditToolWnd();
    return !tools || tools->GetToolMode() == editor::IEditToolWnd::kEditMode;
}

} // namespace

int StripLayout::ItemSize() const
{
    return std::max(1, clientWidth - 2 * kMargin);
}

RECT StripLayout::CellRect(int index) const
{
    const int size = ItemSize();
    const int top = kMargin + index * (size + kGap);
    return { kMargin, top, kMargin + size, top + size };
}

int StripLayout::ContentHeight(int count) const
{
    if (count <= 0)
        return 0;
    return CellRect(count - 1).bottom + kMargin;
}

int StripLayout::HitTest(int x, int contentY, int count) const
{
    if (x < kMargin || x >= kMargin + ItemSize() || contentY < kMargin)
        return -1;
    const int step = ItemSize() + kGap;
    const int index = (contentY - kMargin) / step;
    if (index >= count || contentY >= CellRect(index).bottom)
        return -1;
    return index;
}

RECT StripCloseButtonRect(const RECT& picture, int frameWidth, int imageHeight)
{
    return { picture.right - frameWidth - 2, picture.top + 3, picture.right - 2, picture.top + 3 + imageHeight };
}

POINT StripEditMarkOrigin(const RECT& picture)
{
    return { picture.left + 3, picture.top + 3 };
}

RECT StripDragCrop(int width, int height, int areaWidth, int areaHeight)
{
    if (width < 1 || height < 1 || areaWidth < 1 || areaHeight < 1)
        return {};
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float areaAspect = static_cast<float>(areaWidth) / static_cast<float>(areaHeight);
    const float scale = aspect > 1 && (areaAspect <= 1 || aspect > areaAspect)
        ? static_cast<float>(height) / static_cast<float>(areaHeight)
        : static_cast<float>(width) / static_cast<float>(areaWidth);
    const int cropWidth = static_cast<int>(static_cast<float>(areaWidth) * scale);
    const int cropHeight = static_cast<int>(static_cast<float>(areaHeight) * scale);
    const int x = (width - cropWidth) / 2;
    const int y = (height - cropHeight) / 2;
    return { x, y, x + cropWidth, y + cropHeight };
}

CEditToolThumbList::CEditToolThumbList(CThumbListSyncMgr& sync)
    : m_sync(sync)
{
    m_sync.AddListener(this);
}

CEditToolThumbList::~CEditToolThumbList()
{
    m_sync.RemoveListener(this);
    if (m_hWnd)
        DestroyWindow();
}

HWND CEditToolThumbList::Create(HWND parent, const RECT& rect, DWORD style)
{
    RECT r = rect;
    if (!CWindowImpl<CEditToolThumbList>::Create(parent, r, nullptr, style))
        return nullptr;
    Reload(false);
    return m_hWnd;
}

int CEditToolThumbList::ClientHeight() const
{
    RECT client {};
    ::GetClientRect(m_hWnd, &client);
    return client.bottom - client.top;
}

void CEditToolThumbList::Relayout()
{
    if (!m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    const StripLayout layout { client.right - client.left };
    m_offset = ListScroll::ClampOffset(m_offset, layout.ContentHeight(static_cast<int>(m_listed.size())), ClientHeight());
    Invalidate(FALSE);
}

std::vector<std::u16string> CEditToolThumbList::GetPaths() const
{
    std::vector<std::u16string> paths;
    for (const EditEntry& entry : m_listed)
        paths.push_back(entry.path);
    return paths;
}

void CEditToolThumbList::Reload(bool keepSelection)
{
    std::vector<std::u16string> selected;
    if (keepSelection)
        GetSelectedPaths(selected);
    m_listed = ListedEntries(m_sync.GetEntries(), m_sync.IsEditedOnly());
    std::erase_if(m_thumbnails, [&](const auto& cached) {
        return std::none_of(
            m_listed.begin(), m_listed.end(), [&](const EditEntry& entry) { return entry.path == cached.first; });
    });
    m_selected = -1;
    m_hover = -1;
    m_pressed = -1;
    SelectPaths(StillListed(selected, m_listed), 0);
    Relayout();
}

void CEditToolThumbList::GetSelectedPaths(std::vector<std::u16string>& paths)
{
    if (m_selected >= 0 && m_selected < static_cast<int>(m_listed.size()))
        paths.push_back(m_listed[m_selected].path);
}

void CEditToolThumbList::GetSelectedIndexes(std::vector<int>& indexes)
{
    if (m_selected >= 0)
        indexes.push_back(m_selected);
}

// The strip keeps one photo selected: the last valid one asked for.
int CEditToolThumbList::SelectIndexes(const std::vector<int>& indexes, int clearFirst)
{
    if (clearFirst)
        m_selected = -1;
    for (int index : indexes)
        if (index >= 0 && index < static_cast<int>(m_listed.size()))
            m_selected = index;
    if (m_hWnd)
        Invalidate(FALSE);
    return static_cast<int>(indexes.size());
}

int CEditToolThumbList::SelectPaths(const std::vector<std::u16string>& paths, int clearFirst)
{
    std::vector<int> indexes;
    for (const std::u16string& path : paths)
        for (size_t i = 0; i < m_listed.size(); ++i)
            if (m_listed[i].path == path)
                indexes.push_back(static_cast<int>(i));
    SelectIndexes(indexes, clearFirst);
    if (!indexes.empty())
        EnsureVisible(indexes.front());
    return static_cast<int>(paths.size());
}

int CEditToolThumbList::GetSelectedCount()
{
    return m_selected >= 0 ? 1 : 0;
}

int CEditToolThumbList::GetSelectedModifiedCount()
{
    return m_selected >= 0 && m_listed[m_selected].state == kStateModified ? 1 : 0;
}

// With the last photo gone there is nothing to edit: the main area shows the photo basket.
void CEditToolThumbList::RemoveLast(const std::vector<std::u16string>& paths)
{
    if (m_sync.RemoveFiles(paths))
        editor::UIInterfaceMgr::ShowMainArea(editor::UIInterfaceMgr::kBasketWindowId);
}

void CEditToolThumbList::RemovePhoto(const std::u16string& pathToRemove)
{
    // A copy: the caller's string may be one of the listed entries, which the removal reloads.
    const std::u16string path = pathToRemove;
    editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow();
    if (!window)
        return;
    if (m_listed.size() <= 1) {
        RemoveLast({ path });
        return;
    }
    const auto at = std::find_if(
        m_listed.begin(), m_listed.end(), [&](const EditEntry& entry) { return entry.path == path; });
    if (at == m_listed.end())
        return;
    // Two photos at least, so the neighbour is always there.
    const Neighbour neighbour = NeighbourOfRemoved(static_cast<int>(at - m_listed.begin()), static_cast<int>(m_listed.size()));
    const std::u16string next = m_listed[neighbour.index].path;
    if (!m_sync.RemoveFiles({ path }))
        return;
    if (IsEditToolShown())
        window->LoadPhoto(next);
    window->ClosePhotos({ path });
    SelectIndexes({ neighbour.selectAfter }, 1);
}

void CEditToolThumbList::RemovePhotos(const std::vector<std::u16string>& paths)
{
    editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow();
    if (!window)
        return;
    if (m_listed.size() <= 1) {
        RemoveLast(paths);
        return;
    }
    if (m_sync.RemoveFiles(paths))
        window->ClosePhotos(paths);
    if (m_listed.empty())
        return;
    if (IsEditToolShown())
        window->LoadPhoto(m_listed.front().path);
    SelectIndexes({ 0 }, 1);
}

void CEditToolThumbList::RemoveSelectedLater()
{
    if (m_hWnd)
        PostMessage(kRemoveSelectedMessage, 0, 0);
}

LRESULT CEditToolThumbList::OnRemoveSelected(UINT, WPARAM, LPARAM, BOOL&)
{
    std::vector<std::u16string> selected;
    GetSelectedPaths(selected);
    if (!selected.empty() && editor::UIInterfaceMgr::GetImageEditWindow())
        RemovePhoto(selected.front());
    return 0;
}

void CEditToolThumbList::OnFilesAdded(const std::vector<std::u16string>& paths)
{
    SelectIndexes({ 0 }, 1);
    EnsureVisible(0);
    if (!paths.empty() && IsEditToolShown())
        if (editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow())
            window->LoadPhoto(paths.front());
    Relayout();
}

void CEditToolThumbList::OnEditedOnlyChanged(int)
{
    std::vector<std::u16string> selected;
    GetSelectedPaths(selected);
    Reload(true);
    if (m_selected < 0 && !m_listed.empty())
        Select(0, true);
}

void CEditToolThumbList::OnStateChanged(const std::u16string& path, int state)
{
    for (EditEntry& entry : m_listed)
        if (entry.path == path)
            entry.state = state;
    if (m_sync.IsEditedOnly())
        Reload(true);
    else if (m_hWnd)
        Invalidate(FALSE);
}

void CEditToolThumbList::Select(int index, bool open)
{
    SelectIndexes({ index }, 1);
    EnsureVisible(index);
    if (open && m_selected >= 0)
        OpenInEditWindow(m_listed[m_selected].path);
}

void CEditToolThumbList::OpenInEditWindow(const std::u16string& path)
{
    if (editor::IImageEditWindow* window = editor::UIInterfaceMgr::GetImageEditWindow())
        window->LoadPhoto(path);
}

void CEditToolThumbList::EnsureVisible(int index)
{
    if (!m_hWnd || index < 0)
        return;
    RECT client {};
    GetClientRect(&client);
    const RECT cell = StripLayout { client.right - client.left }.CellRect(index);
    const int height = ClientHeight();
    if (cell.top - StripLayout::kMargin < m_offset)
        m_offset = cell.top - StripLayout::kMargin;
    else if (cell.bottom + StripLayout::kMargin > m_offset + height)
        m_offset = cell.bottom + StripLayout::kMargin - height;
    Relayout();
}

HBITMAP CEditToolThumbList::DragImageOf(int index)
{
    if (index < 0 || index >= static_cast<int>(m_listed.size()))
        return nullptr;
    const BitmapPtr& bitmap = Thumbnail(m_listed[static_cast<size_t>(index)].path);
    if (!bitmap)
        return nullptr;
    const RECT& area = suitelists::kDragThumbRect;
    const RECT source = StripDragCrop(
        bitmap->GetWidth(), bitmap->GetHeight(), area.right - area.left, area.bottom - area.top);
    if (IsRectEmpty(&source))
        return nullptr;
    HDC screen = ::GetDC(m_hWnd);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP image = CreateCompatibleBitmap(screen, suitelists::kDragImageRect.right, suitelists::kDragImageRect.bottom);
    ::ReleaseDC(m_hWnd, screen);
    const HGDIOBJ old = SelectObject(dc, image);
    Fill(dc, suitelists::kDragImageRect, suitelists::kDragImageKey);
    bitmap->Draw(dc, &source, nullptr, &area, nullptr, 1);
    SelectObject(dc, old);
    DeleteDC(dc);
    return image;
}

const BitmapPtr& CEditToolThumbList::Thumbnail(const std::u16string& path)
{
    auto [at, inserted] = m_thumbnails.try_emplace(path);
    if (inserted) {
        // Decoded on first sight only, at the embedded thumbnail's size when the file has one;
        // a photo that cannot be read keeps an empty slot and is not tried again.
        auto bitmap = std::make_shared<CZPLeadBitmap>();
        int embedded = 1;
        if (bitmap->LoadFileAsThumbnail(path.c_str(), &embedded, 0, kThumbBox, kThumbBox, RGB(255, 255, 255), 0, 0, 1))
            at->second = std::move(bitmap);
    }
    return at->second;
}

LRESULT CEditToolThumbList::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT paint {};
    HDC target = BeginPaint(&paint);
    RECT client {};
    GetClientRect(&client);
    HDC dc = CreateCompatibleDC(target);
    HBITMAP surface = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, surface);
    Fill(dc, client, kBackground);
    if (!(GetStyle() & WS_VSCROLL))
        DrawDisabledScrollBar(dc, client);

    const StripLayout layout { client.right - client.left };
    for (int i = 0; i < static_cast<int>(m_listed.size()); ++i) {
        RECT cell = layout.CellRect(i);
        OffsetRect(&cell, 0, -m_offset);
        if (cell.bottom <= client.top || cell.top >= client.bottom)
            continue;
        Fill(dc, cell, RGB(255, 255, 255));
        if (const BitmapPtr& bitmap = Thumbnail(m_listed[i].path)) {
            RECT box = cell;
            InflateRect(&box, -kPictureInset, -kPictureInset);
            const RECT picture = FitSizeIntoRect(bitmap->GetWidth(), bitmap->GetHeight(), box);
            bitmap->Draw(dc, nullptr, nullptr, &picture, nullptr, 1);
        }
        if (IsFramed(i))
            Frame(dc, cell, kSelection, kSelectionWidth);
        if (m_listed[i].state == kStateModified || i == m_hover) {
            Gdiplus::Graphics graphics(dc);
            Gdiplus::Image* mark = m_listed[i].state == kStateModified ? ListImage(kEditMarkImage) : nullptr;
            if (mark) {
                const POINT at = StripEditMarkOrigin(cell);
                graphics.DrawImage(mark, static_cast<int>(at.x), static_cast<int>(at.y),
                    static_cast<int>(mark->GetWidth()), static_cast<int>(mark->GetHeight()));
            }
            Gdiplus::Image* button = i == m_hover ? ListImage(kCloseButtonImage) : nullptr;
            if (button) {
                const int frame = static_cast<int>(button->GetWidth()) / kCloseButtonStates;
                const RECT box = StripCloseButtonRect(cell, frame, static_cast<int>(button->GetHeight()));
                // The second state lights the button while the mouse is on it.
                const int state = PtInRect(&box, m_mouse) ? 1 : 0;
                graphics.DrawImage(button, Gdiplus::Rect(box.left, box.top, frame, box.bottom - box.top),
                    state * frame, 0, frame, box.bottom - box.top, Gdiplus::UnitPixel);
            }
        }
    }

    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(surface);
    DeleteDC(dc);
    EndPaint(&paint);
    return 0;
}

LRESULT CEditToolThumbList::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    Relayout();
    return 0;
}

int CEditToolThumbList::CellAt(POINT client) const
{
    RECT rect {};
    ::GetClientRect(m_hWnd, &rect);
    return StripLayout { rect.right - rect.left }.HitTest(client.x, client.y + m_offset, static_cast<int>(m_listed.size()));
}

RECT CEditToolThumbList::ClientCellRect(int index) const
{
    RECT rect {};
    ::GetClientRect(m_hWnd, &rect);
    RECT cell = StripLayout { rect.right - rect.left }.CellRect(index);
    OffsetRect(&cell, 0, -m_offset);
    return cell;
}

RECT CEditToolThumbList::CloseButtonOf(int index) const
{
    Gdiplus::Image* button = ListImage(kCloseButtonImage);
    if (!button || index < 0 || index >= static_cast<int>(m_listed.size()))
        return {};
    return StripCloseButtonRect(ClientCellRect(index), static_cast<int>(button->GetWidth()) / kCloseButtonStates,
        static_cast<int>(button->GetHeight()));
}

int CEditToolThumbList::GetModifiedCloudCount()
{
    // The state first: only edited photos need the cache folder resolved.
    return static_cast<int>(std::count_if(m_listed.begin(), m_listed.end(), [this](const EditEntry& entry) {
        return m_sync.GetState(entry.path) == kStateModified && IsInCloudDriveCache(entry.path);
    }));
}

void CEditToolThumbList::OnCellPressed(int index)
{
    Select(index, true);
}

LRESULT CEditToolThumbList::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    SetFocus();
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int index = CellAt(point);
    m_pressed = -1;
    if (index < 0)
        return 0;
    // The remove button shows only on the hovered cell, and only there it takes a click.
    const RECT close = index == m_hover ? CloseButtonOf(index) : RECT {};
    if (PtInRect(&close, point)) {
        RemovePhoto(m_listed[static_cast<size_t>(index)].path);
        return 0;
    }
    m_pressed = index;
    m_pressPoint = point;
    SetCapture();
    OnCellPressed(index);
    return 0;
}

LRESULT CEditToolThumbList::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int pressed = m_pressed;
    m_pressed = -1;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    if (pressed >= 0 && CellAt({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }) == pressed)
        OnCellReleased(pressed);
    return 0;
}

void CEditToolThumbList::SetHover(int index, POINT point)
{
    if (index == m_hover && index < 0)
        return;
    const int before = m_hover;
    m_hover = index;
    m_mouse = point;
    if (before >= 0 && before != index) {
        const RECT cell = ClientCellRect(before);
        InvalidateRect(&cell, FALSE);
    }
    if (index >= 0) {
        const RECT cell = ClientCellRect(index);
        InvalidateRect(&cell, FALSE);
    }
}

LRESULT CEditToolThumbList::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT point { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    SetHover(CellAt(point), point);
    TRACKMOUSEEVENT track {};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = m_hWnd;
    TrackMouseEvent(&track);
    return 0;
}

LRESULT CEditToolThumbList::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    SetHover(-1, { -1, -1 });
    return 0;
}

LRESULT CEditToolThumbList::OnMouseWheel(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    RECT client {};
    GetClientRect(&client);
    const int content = StripLayout { client.right - client.left }.ContentHeight(static_cast<int>(m_listed.size()));
    m_offset = ListScroll::WheelOffset(m_offset, GET_WHEEL_DELTA_WPARAM(wParam), client.top, client.bottom, content);
    Relayout();
    return 0;
}

LRESULT CEditToolThumbList::OnKeyDown(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    const int count = static_cast<int>(m_listed.size());
    if (count == 0 || (wParam != VK_UP && wParam != VK_DOWN && wParam != VK_HOME && wParam != VK_END)) {
        handled = FALSE;
        return 0;
    }
    int index = m_selected;
    if (wParam == VK_UP)
        index = std::max(0, index - 1);
    else if (wParam == VK_DOWN)
        index = std::min(count - 1, index + 1);
    else
        index = wParam == VK_HOME ? 0 : count - 1;
    if (index != m_selected)
        Select(index, true);
    return 0;
}

LRESULT CEditToolThumbList::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    m_thumbnails.clear();
    return 0;
}

} // namespace editorlists
