/*
 * Shows a folder path as a row of clickable parts that can turn into an edit field, and hands the
 * path chosen either way to a listener. SetPath turns a path into items, RecalcLayout measures
 * them and decides which fit, and PlaceItems gives them the rectangles that painting and hit
 * testing share. Clicks open a drop-down of subfolders, hidden parents or typed paths, and its
 * choices, clicked names and typed text end in SelectPath. The hovered item, the open item and the
 * edit flag are shared state, so list and edit must be opened and closed in a fixed order. The
 * shown path changes in SetPath, not in SelectPath.
 */
#include "browse/address/VBreadCrumbBar.h"
#include "browse/panes/PaneHelpers.h"
#include "browse/tree/ArchivePath.h"

#include "SkinPaint.h"
#include "atlimage.h"
#include "shlobj.h"
#include "shlwapi.h"
#include "winmem.h"
#include "winutf.h"
#include "wingdi.h"
#include "winuser.h"
#include "winuserclip.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace viewer {

using namespace skin;

using namespace breadcrumb;

namespace {

constexpr COLORREF kBarBack = RGB(54, 56, 62);
constexpr COLORREF kEditBack = RGB(44, 46, 52);
constexpr COLORREF kEditBorder = RGB(22, 22, 22);
constexpr COLORREF kTextDim = RGB(154, 155, 159);
constexpr COLORREF kTextLit = RGB(255, 255, 255);
constexpr COLORREF kHoverBack = RGB(78, 81, 89);
constexpr COLORREF kPressedBack = RGB(32, 34, 38);
// Used by RecalcLayout when the drop-down picture is missing; otherwise a cell of that picture
// sets the width.
constexpr int kDropdownArrowWidth = 20;
// The longest path Linux takes is 4095 bytes; a path never has more UTF-16 units than UTF-8
// bytes, so this many units lets every such path be typed.
constexpr size_t kPathBytesMax = 4095;
constexpr UINT kEditLimit = static_cast<UINT>(kPathBytesMax);

// The bar's pictures in the asset package: the field under the items, and the items' strips of
// four cells each.
constexpr const char16_t* kFieldLeft = u"/Assets/Images/Main/BreadCrumb/img_Top_input_l_01.png";
constexpr const char16_t* kFieldMiddle = u"/Assets/Images/Main/BreadCrumb/img_Top_input_m_01.png";
constexpr const char16_t* kFieldRight = u"/Assets/Images/Main/BreadCrumb/img_Top_input_r_01.png";
constexpr const char16_t* kCapLeft = u"/Assets/Images/Main/BreadCrumb/btn_Top_input_name_l_01.png";
constexpr const char16_t* kCapMiddle = u"/Assets/Images/Main/BreadCrumb/btn_Top_input_name_m_01.png";
constexpr const char16_t* kCapRight = u"/Assets/Images/Main/BreadCrumb/btn_Top_input_name_r_01.png";
constexpr const char16_t* kItemArrow = u"/Assets/Images/Main/BreadCrumb/btn_Top_input_arrow_02.png";
constexpr const char16_t* kChevronFolder = u"/Assets/Images/Main/BreadCrumb/btn_Top_folder_01.png";
constexpr const char16_t* kDropdownPicture = u"/Assets/Images/Main/BreadCrumb/btn_Top_input_arrow_01.png";

// The width of one of a strip's four cells; 0 without the picture.
int CellWidth(const char16_t* entry)
{
    ATL::CImage* picture = PanePicture(entry);
    // Integer division drops a remainder: a strip 82 pixels wide gives cells of 20, the same as
    // one of 80. Callers take 0 as the sign to use their fallback.
    return picture ? picture->GetWidth() / 4 : 0;
}

// Cell `cell` of the strip at its own size with its top-left corner at `at`.
bool DrawCell(HDC dc, const char16_t* entry, int cell, POINT at)
{
    ATL::CImage* picture = PanePicture(entry);
    if (!picture)
        return false;
    const int width = picture->GetWidth() / 4;
    return DrawPictureFrame(dc, entry, cell, 4, { at.x, at.y, at.x + width, at.y + picture->GetHeight() });
}

// The lit face of an item over `r`: the caps' middle cell stretched, the two ends at their
// own width. False without the pictures.
bool DrawCaps(HDC dc, int cell, const RECT& r)
{
    // With ends of 4 pixels and an item from 10 to 110, the middle covers 14 to 106.
    const int left = CellWidth(kCapLeft);
    const int right = CellWidth(kCapRight);
    if (left <= 0 || right <= 0 || !PanePicture(kCapMiddle))
        return false;
    // An item no wider than its two ends has no room for a middle, and the stretch rectangle would
    // be empty or inverted, so just the ends are drawn.
    if (r.right - right > r.left + left)
        DrawPictureFrame(dc, kCapMiddle, cell, 4, { r.left + left, r.top, r.right - right, r.bottom });
    DrawPictureFrame(dc, kCapLeft, cell, 4, { r.left, r.top, r.left + left, r.bottom });
    DrawPictureFrame(dc, kCapRight, cell, 4, { r.right - right, r.top, r.right, r.bottom });
    return true;
}

// The pictures an item needs are all in the package.
bool HasItemPictures()
{
    // One missing picture switches the whole item to the drawn fallback, so an item does not mix
    // pictures with plain shapes.
    return CellWidth(kCapLeft) > 0 && CellWidth(kCapRight) > 0 && PanePicture(kCapMiddle) && PanePicture(kItemArrow)
        && PanePicture(kChevronFolder) && PanePicture(kDropdownPicture);
}

std::u16string FirstComponentName(const Component& c)
{
    // The shell's display name is preferred for the first part; the part's own text serves when
    // the query fails or answers with an empty name.
    SHFILEINFOW info {};
    if (SHGetFileInfoW(c.path.c_str(), 0, &info, sizeof(info), SHGFI_DISPLAYNAME) && info.szDisplayName[0])
        return info.szDisplayName;
    return c.name;
}

} // namespace

VBreadCrumbBar::VBreadCrumbBar()
    : m_edit(u"Edit", this, 1)
{
}

VBreadCrumbBar::~VBreadCrumbBar()
{
    // The brush outlives the window because it belongs to the object: OnDestroy releases the font
    // but leaves the brush to this destructor.
    if (m_editBrush)
        DeleteObject(m_editBrush);
}

HWND VBreadCrumbBar::Create(HWND parent, const RECT& rect, IVBreadCrumbBarListener* listener)
{
    m_listener = listener;
    RECT r = rect;
    return CWindowImpl<VBreadCrumbBar>::Create(
        parent, r, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP, 0);
}

LRESULT VBreadCrumbBar::OnCreate(UINT, WPARAM, LPARAM, BOOL&)
{
    m_font.Acquire(8, FW_NORMAL, 0);
    m_editBrush = CreateSolidBrush(kEditBack);
    // The edit starts without WS_VISIBLE and with an empty rectangle; SetEditMode gives it its
    // place, text and focus each time editing starts.
    RECT none {};
    m_edit.Create(m_hWnd, none, nullptr, WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL, 0);
    if (m_edit.m_hWnd) {
        ::SendMessageW(m_edit.m_hWnd, EM_LIMITTEXT, kEditLimit, 0);
        if (m_font.Get())
            ::SendMessageW(m_edit.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_font.Get()), 0);
    }
    // Both callbacks capture this object, so it must stay alive for as long as the list can call
    // them.
    m_list.Create(
        m_hWnd, [this](const std::u16string& path) { OnDropdownSelected(path); }, [this] { OnDropdownClosed(); });
    return 0;
}

LRESULT VBreadCrumbBar::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (m_list.m_hWnd)
        m_list.DestroyWindow();
    m_font.Release();
    // Left unhandled so that the default processing of the message still runs.
    handled = FALSE;
    return 0;
}

bool VBreadCrumbBar::SetPath(const std::u16string& path, bool plain)
{
    std::vector<Component> parts;
    if (!plain) {
        // Checked before anything is taken over: a refused path leaves the bar as it was.
        parts = SplitPath(path);
        // A folder, or an archive the list has entered (or a folder inside one).
        if (parts.empty() || (parts.size() > 1 && !PathIsDirectoryW(path.c_str()) && FindArchiveInPath(path).empty()))
            return false;
    }
    m_currentPath = path;
    m_plain = plain;
    // A plain bar is disabled and gets no mouse or keyboard input. Without a window the items are
    // still built, and the first sizing lays them out.
    if (m_hWnd)
        EnableWindow(!plain);
    CloseDropdown();
    if (m_editMode)
        SetEditMode(false);
    ClearItems();
    if (plain) {
        // Plain text becomes one item without an arrow, which PlaceItems stretches over the whole
        // bar.
        Item item;
        item.name = item.path = path;
        item.hasArrow = false;
        m_items.push_back(item);
    } else {
        // The order is fixed: chevron first, then the path parts, the drop-down arrow last.
        // SetEditMode and OnEditKillFocus look for the arrow with back(), so nothing may be added
        // behind it.
        m_items.push_back(Item { kChevron, u"<", u"" });
        for (size_t i = 0; i < parts.size(); ++i) {
            Item item;
            item.name = i == 0 ? FirstComponentName(parts[i]) : parts[i].name;
            item.path = parts[i].path;
            m_items.push_back(item);
        }
        // This must run before the drop-down arrow is appended, while back() is still the shown
        // folder. Its arrow appears only if it has a visible subfolder; the parents keep the
        // default.
        Item& last = m_items.back();
        last.current = true;
        last.hasArrow = HasVisibleSubfolder(path);
    }
    m_items.push_back(Item { kDropdownArrow, u"", u"" });
    if (m_hWnd) {
        RecalcLayout();
        Invalidate();
    }
    return true;
}

void VBreadCrumbBar::ClearItems()
{
    // Both indexes point into the list being emptied, so they are reset with it; a stale one would
    // mark or open an unrelated item after the refill.
    m_hover = -1;
    m_openItem = -1;
    m_items.clear();
}

void VBreadCrumbBar::RecalcLayout()
{
    if (m_items.empty() || !m_hWnd)
        return;
    RECT client {};
    GetClientRect(&client);
    const int width = client.right - client.left;
    if (width <= 0)
        return;
    HDC dc = ::GetDC(m_hWnd);
    // The texts are measured in the font they are painted with, otherwise the widths would not
    // match. The old font goes back into the device context before its release.
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    std::vector<int> widths, kinds;
    for (Item& item : m_items) {
        switch (item.kind) {
        case kChevron: item.width = kChevronWidth; break;
        case kDropdownArrow:
            item.width = CellWidth(kDropdownPicture) > 0 ? CellWidth(kDropdownPicture) : kDropdownArrowWidth;
            break;
        default: {
            // The text is limited to the bar's width and to kMaxItemWidth; a longer name is cut
            // with an ellipsis when drawn. PathItemWidth then turns the text width into the item's
            // width, depending on whether it has an arrow.
            RECT r { 0, 0, std::min(width, kMaxItemWidth), kBarHeight };
            DrawTextW(dc, item.name.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            item.width = PathItemWidth(std::min<int>(r.right - r.left, kMaxItemWidth), item.hasArrow);
        }
        }
        widths.push_back(item.width);
        kinds.push_back(item.kind);
    }
    if (old)
        SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The widths and kinds run parallel to m_items, and so does the answer, which is why the loop
    // above pushes one entry of each for each item, the chevron and drop-down arrow included.
    const std::vector<bool> visible = VisibleItems(widths, kinds, width);
    for (size_t i = 0; i < m_items.size(); ++i)
        m_items[i].visible = visible[i];
    PlaceItems();
}

void VBreadCrumbBar::PlaceItems()
{
    RECT client {};
    GetClientRect(&client);
    int x = client.left;
    for (Item& item : m_items) {
        if (!item.visible) {
            // A hidden item takes no room in the row. Its rectangle is the whole bar, so visible
            // must be tested before the rectangle is used, as OnPaint and ItemAt do.
            item.rect = client;
            continue;
        }
        // The drop-down arrow sticks to the right edge whatever the row's length: in a bar 300
        // wide, an arrow of 20 covers 280 to 300. Path items follow one another from the left, so
        // widths 60 and 80 starting at 20 give 20 to 80 and 80 to 160.
        if (item.kind == kDropdownArrow)
            item.rect = { client.right - item.width, client.top, client.right, client.bottom };
        else if (m_plain)
            item.rect = client;
        else
            item.rect = { x, client.top, x + item.width, client.bottom };
        x += item.width;
    }
}

LRESULT VBreadCrumbBar::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RecalcLayout();
    Invalidate();
    return 0;
}

void VBreadCrumbBar::SplitPathItem(const Item& item, RECT& name, RECT& arrow) const
{
    // The arrow part is the item's right end; a plain item has none.
    name = item.rect;
    // An empty arrow rectangle means there is no arrow part; the drawing code tests right against
    // left before painting one.
    arrow = {};
    if (item.hasArrow && !m_plain) {
        name.right -= kArrowWidth;
        arrow = { name.right, item.rect.top, item.rect.right, item.rect.bottom };
    }
}

void VBreadCrumbBar::DrawItem(HDC dc, const Item& item, int index) const
{
    if (HasItemPictures()) {
        DrawItemPictures(dc, item, index);
        return;
    }
    const bool hover = index == m_hover;
    const bool open = index == m_openItem;
    // The high bit of the key state says the button is down now. An item whose list is open looks
    // pressed even without the pointer on it.
    const bool pressed = open || (hover && (GetKeyState(VK_LBUTTON) & 0x8000));
    switch (item.kind) {
    case kChevron:
        if (hover || open)
            FillSolid(dc, item.rect, pressed ? kPressedBack : kHoverBack);
        SetTextColor(dc, hover || open ? kTextLit : kTextDim);
        {
            RECT r = item.rect;
            DrawTextW(dc, u"«", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        break;
    case kDropdownArrow:
        if (hover)
            FillSolid(dc, item.rect, pressed ? kPressedBack : kHoverBack);
        DrawTriangle(dc, item.rect, hover ? kTextLit : kTextDim, true);
        break;
    default: {
        RECT name {};
        RECT arrow {};
        SplitPathItem(item, name, arrow);
        if (!m_plain && (hover || open))
            FillSolid(dc, item.rect, pressed ? kPressedBack : kHoverBack);
        RECT text = name;
        InflateRect(&text, -kTextPadding, 0);
        if (pressed)
            OffsetRect(&text, 1, 1);
        if (arrow.right > arrow.left)
            DrawTriangle(dc, arrow, item.current || hover || open ? kTextLit : kTextDim, open);
        SetTextColor(dc, item.current || hover || open ? kTextLit : kTextDim);
        DrawTextW(dc, item.name.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    }
}

void VBreadCrumbBar::DrawItemPictures(HDC dc, const Item& item, int index) const
{
    const bool hover = index == m_hover;
    const bool open = index == m_openItem;
    const bool buttonDown = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
    const POINT corner { item.rect.left, item.rect.top };
    switch (item.kind) {
    case kChevron: {
        int cell = 0;
        if (open || hover) {
            // Cell 1 is the lit face and cell 2 the pressed one; the caps and the folder picture
            // use the same cell so that they change together.
            cell = open || buttonDown ? 2 : 1;
            DrawCaps(dc, cell, item.rect);
        }
        DrawCell(dc, kChevronFolder, cell, { item.rect.left + 3, item.rect.top });
        break;
    }
    case kDropdownArrow: DrawCell(dc, kDropdownPicture, hover ? (buttonDown ? 2 : 1) : 0, corner); break;
    default: {
        RECT name {};
        RECT arrow {};
        SplitPathItem(item, name, arrow);
        RECT text = name;
        InflateRect(&text, -kTextPadding, 0);
        // Open or pressed, lit under the pointer (its arrow part apart), or at rest.
        int caps = -1;
        int arrowCell = item.current ? 0 : 3;
        const bool pressed = open || (hover && buttonDown);
        if (!m_plain && pressed) {
            caps = 2;
            arrowCell = 2;
            OffsetRect(&text, 1, 1);
        } else if (!m_plain && hover) {
            POINT cursor {};
            ::GetCursorPos(&cursor);
            ::ScreenToClient(m_hWnd, &cursor);
            // For the caps cell 3 stands for a pointer over the arrow part and cell 1 for one over
            // the name. The pointer is read afresh because m_hover tells the item but not which
            // part of it.
            caps = HitTest(kPathItem, item.rect, cursor) == kHitArrow ? 3 : 1;
            arrowCell = 1;
        }
        // The caps cover the name part alone; the arrow strip has its own lit and pressed cells
        // for the rest of the item.
        if (caps >= 0)
            DrawCaps(dc, caps, name);
        if (arrow.right > arrow.left)
            DrawPictureFrame(dc, kItemArrow, arrowCell, 4, arrow);
        SetTextColor(dc, item.current || hover || open ? kTextLit : kTextDim);
        DrawTextW(dc, item.name.c_str(), -1, &text, DT_END_ELLIPSIS | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    }
    }
}

LRESULT VBreadCrumbBar::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    CSkinPaint paint(m_hWnd);
    HDC dc = paint.dc();
    // The field: its middle stretched over the bar, the two ends at their own width.
    FillSolid(dc, paint.client(), kBarBack);
    DrawThreePart(dc, kFieldLeft, kFieldMiddle, kFieldRight, paint.client());
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!item.visible)
            continue;
        // While editing, the path parts give way to the edit field and just the drop-down arrow
        // stays. ItemAt applies the same rule, so an undrawn item cannot be clicked.
        if (m_editMode && item.kind != kDropdownArrow)
            continue;
        DrawItem(dc, item, static_cast<int>(i));
    }
    if (m_editMode) {
        // Filling the frame and then a rectangle one pixel smaller on each side leaves a one-pixel
        // border.
        FillSolid(dc, m_editFrame, kEditBorder);
        RECT inner = m_editFrame;
        InflateRect(&inner, -1, -1);
        FillSolid(dc, inner, kEditBack);
    }
    if (old)
        SelectObject(dc, old);
    return 0;
}

int VBreadCrumbBar::ItemAt(POINT p) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (!item.visible || (m_plain && item.kind == kPathItem))
            continue;
        if (m_editMode && item.kind != kDropdownArrow)
            continue;
        if (HitTest(item.kind, item.rect, p) != kHitNone)
            return static_cast<int>(i);
    }
    return -1;
}

LRESULT VBreadCrumbBar::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int hit = ItemAt(p);
    // Moves within one item end here. This also leaves the leave tracking alone, which stays armed
    // until the pointer goes.
    if (hit == m_hover)
        return 0;
    m_hover = hit;
    // With a list open, moving to another item switches to that item's list, as in a menu bar. The
    // drop-down arrow is left out because ToggleItemDropdown has no list for it;
    // ShowAddressHistory opens that one.
    if (hit >= 0 && m_openItem >= 0 && hit != m_openItem && m_items[hit].kind != kDropdownArrow)
        ToggleItemDropdown(hit);
    // A leave request is used up once the leave message has come, so it is made again whenever the
    // hovered item changes.
    TRACKMOUSEEVENT track { sizeof(track), TME_LEAVE, m_hWnd, 0 };
    TrackMouseEvent(&track);
    Invalidate();
    return 0;
}

LRESULT VBreadCrumbBar::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_hover >= 0) {
        m_hover = -1;
        Invalidate();
    }
    return 0;
}

LRESULT VBreadCrumbBar::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The press just repaints, to show the pressed face; the action waits for the release in
    // OnLButtonUp.
    if (ItemAt({ GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }) >= 0)
        Invalidate();
    SetFocus();
    return 0;
}

LRESULT VBreadCrumbBar::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const int hit = ItemAt(p);
    // A click beside the items starts editing the path.
    if (hit < 0) {
        SetEditMode(true);
        return 0;
    }
    const Item& item = m_items[hit];
    switch (HitTest(item.kind, item.rect, p)) {
    case kHitName: SelectPath(item.path); break;
    case kHitArrow:
    case kHitChevron: ToggleItemDropdown(hit); break;
    case kHitDropdown: ShowAddressHistory(hit); break;
    default: break;
    }
    Invalidate();
    return 0;
}

void VBreadCrumbBar::ToggleItemDropdown(int index)
{
    // A click on the item whose list is open closes it. This relies on OnDropdownClosed leaving
    // m_openItem alone when the pointer is over the bar; were it reset, the click would open the
    // list again.
    if (index == m_openItem) {
        CloseDropdown();
        Invalidate();
        return;
    }
    m_openItem = index;
    const Item& item = m_items[index];
    // The list opens under the item, 50 pixels left of its right edge.
    POINT at { item.rect.right - 50, item.rect.bottom };
    ::ClientToScreen(m_hWnd, &at);
    if (item.kind == kPathItem) {
        m_dropdown = VisibleSubfolders(item.path);
        m_list.ShowList(at, m_dropdown, BreadCrumbDropdown::kListWidth, -1);
    } else if (item.kind == kChevron) {
        if (m_editMode)
            SetEditMode(false);
        m_dropdown = CollectChevronEntries();
        if (m_dropdown.empty())
            m_openItem = -1;
        else
            m_list.ShowList(at, m_dropdown, BreadCrumbDropdown::kListWidth, -1);
    }
    if (m_openItem < 0)
        m_list.Hide();
    Invalidate();
}

void VBreadCrumbBar::ShowAddressHistory(int index)
{
    // Edit mode must come first: SetEditMode closes any list, which resets m_openItem, and it
    // computes the m_editFrame under which the list is placed.
    SetEditMode(true);
    m_openItem = index;
    m_dropdown.clear();
    std::vector<std::u16string> typed;
    if (m_history)
        typed = m_history();
    for (const std::u16string& path : typed)
        m_dropdown.push_back({ path, path });
    POINT at { m_editFrame.left, m_editFrame.bottom };
    ::ClientToScreen(m_hWnd, &at);
    // The list is as wide as the edit frame but at least 200 pixels, so that paths stay readable
    // under a narrow bar.
    m_list.ShowStrings(at, std::max<int>(m_editFrame.right - m_editFrame.left, 200), typed);
}

void VBreadCrumbBar::OnDropdownSelected(const std::u16string& path)
{
    // Only the history list shows in edit mode: a path taken from it again becomes its newest.
    if (m_editMode && m_historyAdd)
        m_historyAdd(path);
    SelectPath(path);
}

void VBreadCrumbBar::OnDropdownClosed()
{
    // A click on the bar decides for itself (a second click on the open item closes the list).
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(&p);
    RECT client {};
    GetClientRect(&client);
    if (PtInRect(&client, p))
        return;
    CloseDropdown();
    if (m_editMode)
        SetEditMode(false);
    Invalidate();
}

void VBreadCrumbBar::CloseDropdown()
{
    m_openItem = -1;
    m_dropdown.clear();
    m_list.Hide();
}

std::vector<Component> VBreadCrumbBar::CollectChevronEntries() const
{
    std::vector<Component> entries;
    // Walking backwards puts the nearest hidden parent first: with a and then b hidden, the
    // entries are b, a, then the root and the volumes. The decrement inside the condition stops
    // the unsigned index at 0.
    for (size_t i = m_items.size(); i-- > 0;) {
        const Item& item = m_items[i];
        if (item.kind == kPathItem && !item.visible)
            entries.push_back({ item.name, item.path });
    }
    // Linux has no drive letters: the mounted volumes take their place.
    entries.push_back({ u"/", u"/" });
    for (const shell::Volume& volume : shell::MountedVolumes()) {
        const std::u16string path = win32::FromUtf8(volume.mountPoint);
        const std::u16string label = win32::FromUtf8(volume.label);
        // A volume without a label is listed by its mount point.
        entries.push_back({ label.empty() ? path : label, path + u"/" });
    }
    return entries;
}

void VBreadCrumbBar::SelectPath(const std::u16string& path)
{
    // The bar does not change its own path here. It waits for a SetPath call, which also ends edit
    // mode if it accepts the path.
    if (m_listener)
        m_listener->OnBreadCrumbPathSelected(path);
    CloseDropdown();
    if (m_hWnd)
        Invalidate();
}

void VBreadCrumbBar::SetEditMode(bool on)
{
    // The flag changes before any window is touched, so if hiding the edit makes it lose the
    // focus, OnEditKillFocus finds edit mode already off and does not call back in.
    m_editMode = on;
    m_editFrame = {};
    if (!m_hWnd)
        return;
    if (on) {
        CloseDropdown();
        RECT client {};
        GetClientRect(&client);
        m_editFrame = client;
        InflateRect(&m_editFrame, -3, -3);
        // In a bar 400 wide with an arrow of 20, the frame runs from 3 to 377 and the edit inside
        // it from 8 to 372, leaving the arrow clickable.
        if (!m_items.empty() && m_items.back().kind == kDropdownArrow)
            m_editFrame.right -= m_items.back().width;
        RECT place = m_editFrame;
        InflateRect(&place, -5, -3);
        if (m_edit.m_hWnd) {
            ::SetWindowTextW(m_edit.m_hWnd, m_currentPath.c_str());
            ::MoveWindow(
                m_edit.m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
            ::ShowWindow(m_edit.m_hWnd, SW_SHOW);
            ::SetFocus(m_edit.m_hWnd);
            ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, 0, -1);
        }
    } else if (m_edit.m_hWnd) {
        ::ShowWindow(m_edit.m_hWnd, SW_HIDE);
    }
    Invalidate();
}

void VBreadCrumbBar::OnEditEnter(const std::u16string& text)
{
    // The edit's own limit counts UTF-16 units, not bytes, so it cannot replace this check: 2000
    // Hangul syllables fit the edit but take 6000 bytes in UTF-8. Passing no fault value stands
    // for "too long".
    if (win32::ToUtf8(text).size() > kPathBytesMax) {
        TellPathFaultAndKeepText(std::nullopt, text);
        return;
    }
    breadcrumb::TypedPathFault fault = breadcrumb::TypedPathFault::None;
    const std::u16string path = ValidateTypedPath(text, &fault);
    if (path.empty()) {
        TellPathFaultAndKeepText(fault, text);
        return;
    }
    // The history gets the path ValidateTypedPath returned rather than the raw text, and text that
    // was refused above is not recorded.
    if (m_historyAdd)
        m_historyAdd(path);
    SelectPath(path);
}

void VBreadCrumbBar::TellPathTooLong()
{
    Tell(u"경로가 너무 깁니다. 경로는 4095바이트까지 입력할 수 있습니다.");
}

void VBreadCrumbBar::TellPathFaultAndKeepText(std::optional<breadcrumb::TypedPathFault> fault, const std::u16string& typed)
{
    if (fault)
        TellTypedPathFault(*fault, typed);
    else
        TellPathTooLong();
    // A message box takes the focus, which closes the edit: the text comes back to be mended.
    if (!m_editMode && m_hWnd && m_edit.m_hWnd) {
        // SetEditMode fills the edit with the current path, so the typed text must be put back
        // after it.
        SetEditMode(true);
        ::SetWindowTextW(m_edit.m_hWnd, typed.c_str());
        ::SendMessageW(m_edit.m_hWnd, EM_SETSEL, 0, -1);
    }
}

void VBreadCrumbBar::TellTypedPathFault(breadcrumb::TypedPathFault fault, const std::u16string& typed)
{
    using breadcrumb::TypedPathFault;
    struct Reason {
        TypedPathFault fault;
        const char16_t* text;
    };
    static constexpr Reason kReasons[] = {
        { TypedPathFault::Missing, u"폴더를 찾을 수 없습니다. 경로를 확인해 주세요." },
        { TypedPathFault::NotAFolder, u"폴더가 아닙니다. 폴더나 사진의 경로를 입력해 주세요." },
        { TypedPathFault::NoAccess, u"이 경로를 열 권한이 없습니다." },
    };
    // A fault without a row in the table, such as None, shows no message.
    for (const Reason& reason : kReasons)
        if (reason.fault == fault)
            Tell(std::u16string(reason.text) + u"\n" + typed);
}

void VBreadCrumbBar::Tell(const std::u16string& text)
{
    if (m_notice)
        m_notice(m_hWnd, text);
    else
        MessageBoxW(m_hWnd, text.c_str(), u"주소", MB_OK | MB_ICONWARNING);
}

LRESULT VBreadCrumbBar::OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // The edit sends this notification when input is cut off at its length limit, so the user
    // hears of it while typing or pasting, before Enter is pressed.
    if (HIWORD(wParam) == EN_MAXTEXT && reinterpret_cast<HWND>(lParam) == m_edit.m_hWnd && m_edit.m_hWnd) {
        TellPathTooLong();
        return 0;
    }
    switch (LOWORD(wParam)) {
    case kCmdCopyPath:
        if (::OpenClipboard(m_hWnd)) {
            EmptyClipboard();
            // The size includes the ending null that the text format requires: "/a" takes 3 units,
            // or 6 bytes.
            const size_t bytes = (m_currentPath.size() + 1) * sizeof(char16_t);
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
            if (block) {
                void* data = GlobalLock(block);
                memcpy(data, m_currentPath.c_str(), bytes);
                GlobalUnlock(block);
                // On success the system owns the block and it must not be freed here; on failure
                // it is still ours.
                if (!SetClipboardData(CF_UNICODETEXT, block))
                    GlobalFree(block);
            }
            CloseClipboard();
        }
        return 0;
    case kCmdEditMode: SetEditMode(true); return 0;
    case kCmdClearHistory:
        if (m_historyClear)
            m_historyClear();
        return 0;
    default: handled = FALSE; return 0;
    }
}

LRESULT VBreadCrumbBar::OnCtlColorEdit(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, kEditBack);
    SetTextColor(dc, kTextLit);
    // The system paints the edit's background with the returned brush but does not take it over,
    // so one brush is kept instead of a new one for each message.
    return reinterpret_cast<LRESULT>(m_editBrush);
}

LRESULT VBreadCrumbBar::OnEditKeyUp(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (wParam == VK_RETURN) {
        const int length = ::GetWindowTextLengthW(m_edit.m_hWnd);
        // The buffer has one unit more than the text for the null that GetWindowTextW writes; the
        // resize then removes it. An empty field is ignored and stays open.
        std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
        ::GetWindowTextW(m_edit.m_hWnd, text.data(), length + 1);
        text.resize(static_cast<size_t>(std::max(length, 0)));
        if (!text.empty())
            OnEditEnter(text);
    } else if (wParam == VK_ESCAPE) {
        SetEditMode(false);
    }
    return 0;
}

LRESULT VBreadCrumbBar::OnEditKillFocus(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // The keyboard going to the drop-down (the history under the edit) keeps edit mode.
    if (m_list.m_hWnd && reinterpret_cast<HWND>(wParam) == m_list.m_hWnd)
        return 0;
    POINT p {};
    GetCursorPos(&p);
    ScreenToClient(&p);
    // A press on the drop-down arrow also takes the focus from the edit. Edit mode is kept in that
    // case, because the release of the button opens the history under the same edit frame.
    const bool onArrow = !m_items.empty() && m_items.back().kind == kDropdownArrow && PtInRect(&m_items.back().rect, p);
    if (!onArrow && m_editMode)
        SetEditMode(false);
    handled = FALSE;
    return 0;
}

} // namespace viewer
