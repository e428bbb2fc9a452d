// The popup menu window ("#32768") and the modal tracking of popup menus.

#include "Menu.h"

#include "WindowManager.h"
#include "usermodal.h"

#include <algorithm>

namespace user::detail {

namespace {

constexpr LPCWSTR kMenuClass = u"#32768";
// The frame is drawn by this file in WM_NCPAINT. SizeToItems adds it on both sides, ShowPopup uses
// it to overlap and align submenus, and OnPrint uses it as the client offset, so these must change
// together.
constexpr int kFrame = 3; // SM_CXFIXEDFRAME, the popup's non-client band
constexpr int kCheckColumn = 28; // check mark column left of the labels
constexpr int kArrowColumn = 24; // submenu arrow column right of the labels
constexpr int kAccelGap = 24; // between a label and its accelerator text
constexpr int kSeparatorHeight = 9;
constexpr int kMinItemHeight = 22;
// Id of the hover timer. Setting it again on the same window replaces the pending one, so a popup
// has at most one submenu opening scheduled.
constexpr UINT_PTR kOpenTimer = 0xFFF1;

struct Fonts {
    HFONT normal { nullptr };
    HFONT bold { nullptr };
};

// Process-lifetime fonts, as the system's menu font is.
const Fonts& MenuFonts()
{
    // A function-local static is initialised once, on first use, even when several threads open
    // menus. Callers select these fonts but must not delete them.
    static const Fonts fonts = [] {
        NONCLIENTMETRICSW ncm {};
        // The size must be set before the call, since it tells the system which layout of the
        // structure is passed.
        ncm.cbSize = sizeof ncm;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        Fonts f;
        f.normal = CreateFontIndirectW(&ncm.lfMenuFont);
        LOGFONTW bold = ncm.lfMenuFont;
        bold.lfWeight = FW_BOLD;
        f.bold = CreateFontIndirectW(&bold);
        return f;
    }();
    return fonts;
}

// Slot 0 of the window's extra bytes holds the menu. It is filled on WM_NCCREATE and can be
// replaced with MN_SETHMENU.
HMENU MenuOfWindow(HWND hwnd)
{
    return reinterpret_cast<HMENU>(GetWindowLongPtrW(hwnd, 0));
}

// Label and accelerator parts of an item text.
std::pair<std::u16string, std::u16string> SplitText(const std::u16string& text)
{
    // The first tab splits the text and further tabs right after it are skipped. "Open\tCtrl+O"
    // gives "Open" and "Ctrl+O", while "Open\t" gives "Open" and an empty accelerator.
    size_t tab = text.find(u'\t');
    if (tab == std::u16string::npos)
        return { text, {} };
    size_t accel = text.find_first_not_of(u'\t', tab);
    return { text.substr(0, tab), accel == std::u16string::npos ? std::u16string() : text.substr(accel) };
}

// Measures with DT_CALCRECT, so nothing is drawn. The format must match the one used for drawing:
// labels pass 0 so that a mnemonic "&" takes no width, accelerators pass DT_NOPREFIX so that it
// counts as a character.
SIZE TextSize(HDC hdc, const std::u16string& text, UINT format)
{
    if (text.empty())
        return { 0, 0 };
    RECT r {};
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT | DT_SINGLELINE);
    return { r.right - r.left, r.bottom - r.top };
}

// Either flag blocks choosing the item and opening its submenu, and gives it gray text. The item
// can still be highlighted.
bool Disabled(const MenuItem& item)
{
    return item.state & (MF_GRAYED | MF_DISABLED);
}
// Only separators are skipped by the keyboard. Disabled items count as selectable, and the check
// against choosing them is made separately through Disabled().
bool Selectable(const MenuItem& item)
{
    return !(item.type & MFT_SEPARATOR);
}

// ---- Tracking state ----------------------------------------------------------------------

struct Level {
    HMENU menu { nullptr };
    // Owned by the level: CloseLevelsAfter destroys it when the level is removed.
    HWND window { nullptr };
};

// State of one TrackPopupMenuEx call, living on that function's stack. levels[0] is the first
// popup and each later entry is a submenu opened from the one before it. The highlighted item is
// not kept here but as MF_HILITE in the menu's own items.
struct Tracker {
    HWND owner { nullptr };
    UINT flags { 0 };
    bool notify { true };
    std::vector<Level> levels;
    // Ends the modal loop when set. Handlers set this flag rather than tear down windows
    // themselves, and TrackPopupMenuEx does the closing after the loop.
    bool done { false };
    // Tells a choice from a cancel, because done is set in both cases. The three fields below have
    // meaning only when this is true.
    bool chosen { false };
    UINT command { 0 };
    HMENU chosenMenu { nullptr };
    UINT chosenPos { 0 };
};

// The innermost tracking on this thread, or null. The window procedure, EndMenu and
// GetMenuItemRect reach the state through it. A nested call saves the outer pointer and puts it
// back on return.
thread_local Tracker* t_tracker = nullptr;

// Derives the selection from the MF_HILITE bit and answers -1 when nothing is highlighted or the
// menu is gone. Select keeps at most one item lit by clearing the old one before setting the new.
int SelectedIndex(HMENU menu)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m)
        return -1;
    for (size_t i = 0; i < m->items.size(); ++i)
        if (m->items[i].state & MF_HILITE)
            return static_cast<int>(i);
    return -1;
}

// Returns a copy, so callers can send messages or draw without the lock, and a menu changed
// meanwhile leaves them no dangling reference. An index of -1 or past the end gives nullopt, which
// lets callers pass SelectedIndex() straight in.
std::optional<MenuItem> ItemAt(HMENU menu, int index)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return std::nullopt;
    return m->items[static_cast<size_t>(index)];
}

int ItemCount(HMENU menu)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : 0;
}

// ---- Layout and drawing ------------------------------------------------------------------

SIZE Layout(HWND hwnd, HMENU menu, HWND owner)
{
    // Measure a copy. WM_MEASUREITEM runs the owner's code, which may change the menu and
    // reallocate its items, so no reference into the live vector may be held across the send.
    std::vector<MenuItem> items;
    {
        std::lock_guard g(MenuLock());
        Menu* m = FindMenu(menu);
        if (!m)
            return { 0, 0 };
        items = m->items;
    }
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, MenuFonts().normal);
    TEXTMETRICW tm {};
    GetTextMetricsW(hdc, &tm);
    int width = 0;
    std::vector<SIZE> sizes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        if (item.type & MFT_SEPARATOR) {
            sizes[i] = { 0, kSeparatorHeight };
        } else if (item.type & MFT_OWNERDRAW) {
            // Width and height start at 0 and are taken as the owner leaves them, with no check or
            // arrow column added. Without an owner the item stays empty.
            MEASUREITEMSTRUCT mis { ODT_MENU, 0, item.id, 0, 0, item.data };
            if (owner)
                SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
            sizes[i] = { static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight) };
        } else if (item.type & MFT_BITMAP) {
            BITMAP bm {};
            if (item.bitmap)
                GetObjectW(item.bitmap, sizeof bm, &bm);
            sizes[i] = { kCheckColumn + bm.bmWidth + kArrowColumn, std::max<LONG>(bm.bmHeight + 4, kMinItemHeight) };
        } else {
            auto [label, accel] = SplitText(item.text);
            // The default item is drawn bold, so it must be measured bold too, or a wide label
            // would run into its accelerator. The normal font is selected again before the next
            // item.
            if (item.state & MFS_DEFAULT)
                SelectObject(hdc, MenuFonts().bold);
            SIZE l = TextSize(hdc, label, 0);
            SIZE a = TextSize(hdc, accel, DT_NOPREFIX);
            SelectObject(hdc, MenuFonts().normal);
            // A label 60 wide with an accelerator 40 wide needs 28 + 60 + 24 + 40 + 24 = 176.
            // Without an accelerator the gap is dropped as well, giving 112.
            int w = kCheckColumn + l.cx + (a.cx ? kAccelGap + a.cx : 0) + kArrowColumn;
            // tm was read with the normal font, so bold and normal rows get the same height. A
            // font height of 15 gives 21, which is raised to the minimum of 22.
            sizes[i] = { w, std::max<LONG>(tm.tmHeight + 6, kMinItemHeight) };
        }
        width = std::max<int>(width, sizes[i].cx);
    }
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);

    int y = 0;
    {
        std::lock_guard g(MenuLock());
        // Look the menu up again, since it may have been destroyed or resized while the lock was
        // free. The loop is bounded by both counts for the same reason.
        Menu* m = FindMenu(menu);
        if (!m)
            return { 0, 0 };
        for (size_t i = 0; i < m->items.size() && i < sizes.size(); ++i) {
            // Items are stacked from the client top and all get the full menu width, so highlights
            // and hit tests span the row. Heights 22, 9 and 22 give tops 0, 22 and 31 and a total
            // of 53.
            m->items[i].rect = { 0, y, width, y + sizes[i].cy };
            y += sizes[i].cy;
        }
    }
    return { width, y };
}

void FillColor(HDC hdc, const RECT& r, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    FillRect(hdc, &r, b);
    DeleteObject(b);
}

// Draws in the left column with the item's text colour, so that the mark stays visible on a
// highlighted row.
void DrawCheck(HDC hdc, const RECT& r, COLORREF color, bool radio)
{
    int cx = r.left + kCheckColumn / 2 - 1, cy = (r.top + r.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    if (radio) {
        HBRUSH b = CreateSolidBrush(color);
        HGDIOBJ oldBrush = SelectObject(hdc, b);
        // Ellipse leaves out its right and bottom edges, so -3 to +4 gives a dot 7 pixels wide
        // centred on cx, cy.
        Ellipse(hdc, cx - 3, cy - 3, cx + 4, cy + 4);
        SelectObject(hdc, oldBrush);
        DeleteObject(b);
    } else {
        // The same one-pixel stroke is drawn twice, the second time one pixel lower, to make the
        // tick two pixels thick.
        for (int i = 0; i < 2; ++i) {
            MoveToEx(hdc, cx - 4, cy + i - 1, nullptr);
            LineTo(hdc, cx - 1, cy + i + 2);
            LineTo(hdc, cx + 5, cy + i - 4);
        }
    }
    // The old pen goes back first because a GDI object must not be deleted while it is selected
    // into a DC.
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

void DrawArrow(HDC hdc, const RECT& r, COLORREF color)
{
    // The triangle starts 14 pixels from the right edge of the row and is 4 wide and 8 high, with
    // its tip to the right.
    int x = r.right - kArrowColumn / 2 - 2, cy = (r.top + r.bottom) / 2;
    POINT pts[3] = { { x, cy - 4 }, { x + 4, cy }, { x, cy + 4 } };
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HBRUSH b = CreateSolidBrush(color);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, b);
    Polygon(hdc, pts, 3);
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(pen);
    DeleteObject(b);
}

// Reduces the menu's own brush to its colour. Falls back to the system menu colour when the menu
// is gone, has no brush, or the brush can't be read.
COLORREF Background(HMENU menu)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (m && m->background) {
        LOGBRUSH lb {};
        if (GetObjectW(m->background, sizeof lb, &lb))
            return lb.lbColor;
    }
    return GetSysColor(COLOR_MENU);
}

void DrawItem(HDC hdc, HMENU menu, int index, HWND owner, UINT action)
{
    // Works on a copy taken under the lock, so the lock is free while the owner handles
    // WM_DRAWITEM. An item removed since the caller counted is skipped.
    auto item = ItemAt(menu, index);
    if (!item)
        return;
    const RECT& r = item->rect;
    bool selected = item->state & MF_HILITE;
    if (item->type & MFT_OWNERDRAW) {
        UINT state = 0;
        if (selected)
            state |= ODS_SELECTED;
        if (item->state & MF_GRAYED)
            state |= ODS_GRAYED;
        if (item->state & MF_DISABLED)
            state |= ODS_DISABLED;
        if (item->state & MF_CHECKED)
            state |= ODS_CHECKED;
        if (item->state & MFS_DEFAULT)
            state |= ODS_DEFAULT;
        // For menus, hwndItem carries the menu handle instead of a window. The owner draws the
        // whole row, so no background, check mark or arrow is added here.
        DRAWITEMSTRUCT dis { ODT_MENU, 0, item->id, action, state, reinterpret_cast<HWND>(menu), hdc, r, item->data };
        if (owner)
            SendMessageW(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    COLORREF back = Background(menu);
    if (item->type & MFT_SEPARATOR) {
        FillColor(hdc, r, back);
        // The line is one pixel high and inset by 4 on both sides. For a separator from 22 to 31
        // it lies at y = 26.
        int mid = (r.top + r.bottom) / 2;
        FillColor(hdc, { r.left + 4, mid, r.right - 4, mid + 1 }, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    bool grayed = Disabled(*item);
    FillColor(hdc, r, selected ? GetSysColor(COLOR_HIGHLIGHT) : back);
    // Gray wins over the highlight colour, so a disabled item still looks disabled while it is
    // selected.
    COLORREF text = grayed ? GetSysColor(COLOR_GRAYTEXT)
        : selected         ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                           : GetSysColor(COLOR_MENUTEXT);
    if (item->state & MF_CHECKED)
        DrawCheck(hdc, r, text, item->type & MFT_RADIOCHECK);
    if (item->subMenu)
        DrawArrow(hdc, r, text);
    if (item->type & MFT_BITMAP) {
        if (item->bitmap) {
            BITMAP bm {};
            GetObjectW(item->bitmap, sizeof bm, &bm);
            HDC mem = CreateCompatibleDC(hdc);
            HGDIOBJ oldBmp = SelectObject(mem, item->bitmap);
            BitBlt(hdc, r.left + kCheckColumn, r.top + (r.bottom - r.top - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight,
                mem, 0, 0, SRCCOPY);
            SelectObject(mem, oldBmp);
            DeleteDC(mem);
        }
        return;
    }
    auto [label, accel] = SplitText(item->text);
    HGDIOBJ oldFont = SelectObject(hdc, (item->state & MFS_DEFAULT) ? MenuFonts().bold : MenuFonts().normal);
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColor = SetTextColor(hdc, text);
    // Label and accelerator share this rectangle, one aligned left and the other right. The
    // accelerators of all rows thus end at the same edge, just before the arrow column.
    RECT t { r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom };
    DrawTextW(hdc, label.c_str(), static_cast<int>(label.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!accel.empty())
        DrawTextW(hdc, accel.c_str(), static_cast<int>(accel.size()), &t,
            DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    SetTextColor(hdc, oldColor);
    SetBkMode(hdc, oldMode);
    SelectObject(hdc, oldFont);
}

HWND OwnerFor(HWND popup)
{
    // While tracking, messages go to the window given to TrackPopupMenuEx. Outside tracking, the
    // window's own owner is used, so the popup can still measure and paint.
    if (t_tracker)
        return t_tracker->owner;
    return GetWindow(popup, GW_OWNER);
}

void DrawFrame(HDC hdc, int w, int h, COLORREF back)
{
    // Four background bands cover the frame, then a one-pixel outline is laid over their outer
    // edge. Coordinates are relative to the window, not the client area.
    FillColor(hdc, { 0, 0, w, kFrame }, back);
    FillColor(hdc, { 0, 0, kFrame, h }, back);
    FillColor(hdc, { w - kFrame, 0, w, h }, back);
    FillColor(hdc, { 0, h - kFrame, w, h }, back);
    HBRUSH outline = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    RECT all { 0, 0, w, h };
    FrameRect(hdc, &all, outline);
    DeleteObject(outline);
}

void PaintClient(HWND hwnd, HDC hdc)
{
    HMENU menu = MenuOfWindow(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    // WM_ERASEBKGND does no filling, so the whole client area is painted here before the items.
    FillColor(hdc, client, Background(menu));
    int count = ItemCount(menu);
    for (int i = 0; i < count; ++i)
        DrawItem(hdc, menu, i, OwnerFor(hwnd), ODA_DRAWENTIRE);
}

void PaintFrame(HWND hwnd, HDC hdc)
{
    RECT wr;
    GetWindowRect(hwnd, &wr);
    DrawFrame(hdc, wr.right - wr.left, wr.bottom - wr.top, Background(MenuOfWindow(hwnd)));
}

// Repaints one row at once instead of invalidating it. ODA_SELECT tells an owner-draw handler that
// only the selection changed. A missing window or an index of -1 is ignored.
void Redraw(HWND hwnd, int index)
{
    if (!hwnd || index < 0)
        return;
    HDC hdc = GetDC(hwnd);
    DrawItem(hdc, MenuOfWindow(hwnd), index, OwnerFor(hwnd), ODA_SELECT);
    ReleaseDC(hwnd, hdc);
}

// ---- Tracking ----------------------------------------------------------------------------

RECT WorkAreaAt(POINT pt)
{
    MONITORINFO mi {};
    mi.cbSize = sizeof mi;
    // MONITOR_DEFAULTTONEAREST yields a monitor even for a point off every screen, so placement
    // has a work area to go by.
    GetMonitorInfoW(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi);
    return mi.rcWork;
}

void SetHilite(HMENU menu, int index, bool on)
{
    std::lock_guard g(MenuLock());
    Menu* m = FindMenu(menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    if (on)
        m->items[static_cast<size_t>(index)].state |= MF_HILITE;
    else
        m->items[static_cast<size_t>(index)].state &= ~MF_HILITE;
}

void ClearHilite(HMENU menu)
{
    std::lock_guard g(MenuLock());
    if (Menu* m = FindMenu(menu))
        for (auto& item : m->items)
            item.state &= ~MF_HILITE;
}

// Closes popups from the deepest up until keep levels remain: 0 closes all, and passing a level's
// own index closes that level and those below it.
void CloseLevelsAfter(Tracker& tr, size_t keep)
{
    while (tr.levels.size() > keep) {
        // The level leaves the list before its window is destroyed and the owner is told, so code
        // run by those calls no longer finds it in the tracker.
        Level level = tr.levels.back();
        tr.levels.pop_back();
        if (level.window && IsWindow(level.window)) {
            KillTimer(level.window, kOpenTimer);
            DestroyWindow(level.window);
        }
        // The selection lives in the menu, which outlasts the window. Without this, the item would
        // still be highlighted the next time the menu opens.
        ClearHilite(level.menu);
        if (tr.notify && IsWindow(tr.owner))
            SendMessageW(tr.owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(level.menu), 0);
    }
    // The first popup holds the mouse capture for the whole chain, so it is taken back if it moved
    // while submenus were closing.
    if (!tr.levels.empty() && GetCapture() != tr.levels.front().window && IsWindow(tr.levels.front().window))
        SetCapture(tr.levels.front().window);
}

// Moves the highlight of one level, and is the step that reports it to the owner. An index of -1
// only clears the old highlight and sends no WM_MENUSELECT.
void Select(Tracker& tr, size_t levelIndex, int index, bool byMouse)
{
    if (levelIndex >= tr.levels.size())
        return;
    Level level = tr.levels[levelIndex];
    int old = SelectedIndex(level.menu);
    // Mouse moves within one item end here, so they cause no repaint and no repeated
    // WM_MENUSELECT.
    if (old == index)
        return;
    // A submenu belongs to the item that opened it, so everything below this level closes before
    // the highlight moves on. The hover timer for the old item is stopped further down for the
    // same reason.
    CloseLevelsAfter(tr, levelIndex + 1);
    if (old >= 0) {
        SetHilite(level.menu, old, false);
        Redraw(level.window, old);
    }
    KillTimer(level.window, kOpenTimer);
    if (index < 0)
        return;
    SetHilite(level.menu, index, true);
    Redraw(level.window, index);
    auto item = ItemAt(level.menu, index);
    if (tr.notify && item && IsWindow(tr.owner)) {
        UINT flags
            = ((item->state | item->type) & 0xFFFF) | (item->subMenu ? MF_POPUP : 0) | (byMouse ? MF_MOUSESELECT : 0);
        // An item with a submenu is reported by position together with MF_POPUP, any other by its
        // id. A submenu at position 2 sends 2, whatever its id is.
        UINT key = item->subMenu ? static_cast<UINT>(index) : item->id;
        SendMessageW(tr.owner, WM_MENUSELECT, MAKEWPARAM(key, flags), reinterpret_cast<LPARAM>(level.menu));
    }
}

// Opens one popup and adds it as the deepest level. With parentItem (screen coordinates) it is
// placed beside that item, otherwise at the point according to the TPM flags. Returns false, with
// no level added, when the menu, owner or window isn't available.
bool ShowPopup(
    Tracker& tr, HMENU menu, int parentIndex, POINT at, UINT flags, const RECT* exclude, const RECT* parentItem)
{
    // Sent before anything is measured, so the owner can still add, remove or gray items. It may
    // also destroy the menu or itself, hence the checks that follow.
    if (tr.notify && IsWindow(tr.owner))
        SendMessageW(tr.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(parentIndex, FALSE));
    if (!IsMenu(menu) || !IsWindow(tr.owner))
        return false;
    // Created hidden and with no size, since the size is known only after the items are measured.
    // The menu handle travels as the creation parameter.
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kMenuClass, nullptr,
        WS_POPUP | WS_CLIPSIBLINGS, at.x, at.y, 0, 0, tr.owner, nullptr, nullptr, menu);
    if (!hwnd)
        return false;
    tr.levels.push_back({ menu, hwnd });
    // Runs Layout through the window procedure. This both sizes the window and stores the item
    // rectangles that drawing and hit testing rely on, so it must come before showing.
    SendMessageW(hwnd, MN_SIZEWINDOW, 0, 0);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    RECT work = WorkAreaAt(at);
    int x, y;
    if (parentItem) {
        // Beside the parent item, on the other side when there is no room.
        x = parentItem->right - kFrame;
        if (x + w > work.right)
            x = parentItem->left - w + kFrame;
        // Raising the window by the frame width puts the first item level with the parent item. If
        // that overflows the bottom, the last item's lower edge is lined up with the parent's
        // instead.
        y = parentItem->top - kFrame;
        if (y + h > work.bottom)
            y = parentItem->bottom + kFrame - h;
    } else {
        x = (flags & TPM_RIGHTALIGN) ? at.x - w : (flags & TPM_CENTERALIGN) ? at.x - w / 2 : at.x;
        y = (flags & TPM_BOTTOMALIGN) ? at.y - h : (flags & TPM_VCENTERALIGN) ? at.y - h / 2 : at.y;
        // A left-aligned popup flips to the other side of the point, while a right-aligned or
        // centred one is pushed back. With at.x 1900, width 200 and a work area ending at 1920,
        // the flip gives x = 1700.
        if (x + w > work.right)
            x = (flags & (TPM_RIGHTALIGN | TPM_CENTERALIGN)) ? work.right - w : at.x - w;
        if (y + h > work.bottom)
            y = (flags & (TPM_BOTTOMALIGN | TPM_VCENTERALIGN)) ? work.bottom - h : at.y - h;
        if (exclude) {
            RECT placed { x, y, x + w, y + h }, overlap;
            // Only a popup that overlaps the excluded rectangle is moved. TPM_VERTICAL puts it
            // below, or above if there is no room; otherwise it goes to the right, or else to the
            // left.
            if (IntersectRect(&overlap, &placed, exclude)) {
                if (flags & TPM_VERTICAL)
                    y = (exclude->bottom + h <= work.bottom) ? exclude->bottom : exclude->top - h;
                else
                    x = (exclude->right + w <= work.right) ? exclude->right : exclude->left - w;
            }
        }
    }
    // The upper limit is applied first and the lower one last, so a popup larger than the work
    // area keeps its top left corner visible. With an area of 0 to 1000 and a height of 1200, y
    // becomes 0, not -200.
    x = std::max<int>(work.left, std::min<int>(x, work.right - w));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - h));
    SetWindowPos(hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
    return true;
}

// Walks in the direction of step (1 or -1) and wraps at the ends. A from of -1 starts outside the
// list: forward tries item 0 first, backward the last one. Gives -1 for an empty menu or one made
// up of separators.
int NextSelectable(HMENU menu, int from, int step)
{
    int count = ItemCount(menu);
    if (count == 0)
        return -1;
    int i = from;
    for (int n = 0; n < count; ++n) {
        // Adding count keeps the remainder from going negative. In a menu of 5, going up from 0
        // gives (0 - 1 + 5) % 5 = 4. After count steps the starting item itself has been tried, so
        // the loop ends.
        i = (i < 0) ? (step > 0 ? 0 : count - 1) : (i + step + count) % count;
        auto item = ItemAt(menu, i);
        if (item && Selectable(*item))
            return i;
    }
    return -1;
}

// Opens the submenu of the item highlighted in this level, so callers must select the item first.
// Does nothing without a selection, without a submenu, or on a disabled item.
void OpenSubmenu(Tracker& tr, size_t levelIndex, bool selectFirst)
{
    if (levelIndex >= tr.levels.size())
        return;
    Level level = tr.levels[levelIndex];
    int index = SelectedIndex(level.menu);
    auto item = ItemAt(level.menu, index);
    if (!item || !item->subMenu || Disabled(*item))
        return;
    // Already open. Without this check a click or a late timer would close the submenu and build
    // it again.
    if (tr.levels.size() > levelIndex + 1 && tr.levels[levelIndex + 1].menu == item->subMenu)
        return;
    CloseLevelsAfter(tr, levelIndex + 1);
    KillTimer(level.window, kOpenTimer);
    RECT itemRect = item->rect;
    // Layout stored the rectangle in client coordinates, while ShowPopup places windows on the
    // screen. The RECT is converted as two points.
    MapWindowPoints(level.window, nullptr, reinterpret_cast<LPPOINT>(&itemRect), 2);
    if (!ShowPopup(tr, item->subMenu, index, { itemRect.right, itemRect.top }, 0, nullptr, &itemRect))
        return;
    // Keyboard use and mnemonics start on the first selectable item, whereas opening by mouse
    // leaves the submenu without a selection.
    if (selectFirst)
        Select(tr, tr.levels.size() - 1, NextSelectable(item->subMenu, -1, 1), false);
}

// Acts on an item as if it were clicked or confirmed: a submenu is opened, a plain enabled item
// ends the menu. The result is only recorded here; TrackPopupMenuEx reports it once everything is
// closed.
void Choose(Tracker& tr, size_t levelIndex, int index)
{
    auto item = ItemAt(tr.levels[levelIndex].menu, index);
    if (!item || !Selectable(*item))
        return;
    if (item->subMenu) {
        Select(tr, levelIndex, index, false);
        OpenSubmenu(tr, levelIndex, true);
        return;
    }
    if (Disabled(*item))
        return;
    tr.chosen = true;
    tr.command = item->id;
    tr.chosenMenu = tr.levels[levelIndex].menu;
    tr.chosenPos = static_cast<UINT>(index);
    tr.done = true;
}

// The level and item under a screen point; false when the point is on no popup.
bool HitTest(const Tracker& tr, POINT screen, size_t& levelIndex, int& index)
{
    // The deepest level is tested first, because a submenu overlaps its parent by the frame width
    // and lies on top there.
    for (size_t l = tr.levels.size(); l-- > 0;) {
        RECT wr;
        GetWindowRect(tr.levels[l].window, &wr);
        if (!PtInRect(&wr, screen))
            continue;
        levelIndex = l;
        // The window rectangle includes the frame, so a point on the border counts as inside the
        // popup but on no item.
        index = -1;
        POINT pt = screen;
        ScreenToClient(tr.levels[l].window, &pt);
        std::lock_guard g(MenuLock());
        if (Menu* m = FindMenu(tr.levels[l].menu))
            for (size_t i = 0; i < m->items.size(); ++i)
                if (PtInRect(&m->items[i].rect, pt))
                    index = static_cast<int>(i);
        return true;
    }
    return false;
}

bool IsMouseMessage(UINT message)
{
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
        || (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// The pointer selects what it is over and, after the hover delay, opens its submenu.
void OnHover(Tracker& tr, size_t level, int index)
{
    if (auto item = ItemAt(tr.levels[level].menu, index); item && !Selectable(*item))
        index = -1;
    // Between items (frame, separators) an open submenu stays open.
    if (index < 0 && tr.levels.size() > level + 1)
        return;
    // Moving from a submenu back to its parent item must not close that submenu. Only levels
    // deeper than level + 1 go.
    if (index >= 0 && SelectedIndex(tr.levels[level].menu) == index && tr.levels.size() > level + 1) {
        // Back on the item whose submenu is open: close what opened below that submenu.
        CloseLevelsAfter(tr, level + 2);
        return;
    }
    Select(tr, level, index, true);
    if (auto item = ItemAt(tr.levels[level].menu, index); item && item->subMenu && !Disabled(*item)) {
        UINT delay = 400;
        SystemParametersInfoW(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
        // Each further move over the item sets the timer anew, so the submenu opens after the
        // pointer has rested for the full delay. 400 ms serves if the system setting can't be
        // read.
        SetTimer(tr.levels[level].window, kOpenTimer, delay, nullptr);
    }
}

void OnPress(Tracker& tr, bool inside, size_t level, int index)
{
    if (!inside) {
        tr.done = true; // a click elsewhere cancels, and is not passed on
        return;
    }
    if (index >= 0) {
        Select(tr, level, index, true);
        OpenSubmenu(tr, level, false);
    }
}

// Releasing on an item chooses it; the right button only with TPM_RIGHTBUTTON.
void OnRelease(Tracker& tr, bool right, size_t level, int index)
{
    if (index < 0 || (right && !(tr.flags & TPM_RIGHTBUTTON)))
        return;
    auto item = ItemAt(tr.levels[level].menu, index);
    // Submenu items are left out because the press has already opened them.
    if (item && !item->subMenu)
        Choose(tr, level, index);
}

void OnMouse(Tracker& tr, const MSG& msg)
{
    size_t level = 0;
    int index = -1;
    // Messages are matched by screen position, not by target window, since with the capture set
    // they arrive at the first popup even when the pointer is over a submenu.
    bool inside = HitTest(tr, msg.pt, level, index);
    switch (msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
        if (inside)
            OnHover(tr, level, index);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: OnPress(tr, inside, level, index); return;
    // A release over no popup is ignored, so letting go of the button that brought up the menu
    // does not cancel it.
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
        if (inside)
            OnRelease(tr, false, level, index);
        return;
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
        if (inside)
            OnRelease(tr, true, level, index);
        return;
    default: return;
    }
}

// Typed characters go to the deepest open popup. PreTranslate has checked that at least one level
// exists, which the subtraction below needs.
void OnChar(Tracker& tr, WCHAR ch)
{
    size_t level = tr.levels.size() - 1;
    HMENU menu = tr.levels[level].menu;
    WCHAR key = (ch >= u'a' && ch <= u'z') ? static_cast<WCHAR>(ch - 32) : ch;
    std::vector<int> matches;
    int count = ItemCount(menu);
    for (int i = 0; i < count; ++i) {
        auto item = ItemAt(menu, i);
        if (item && !(item->type & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_BITMAP)) && MnemonicOf(item->text) == key)
            matches.push_back(i);
    }
    // A mnemonic used once acts at once. If the item is disabled, it is highlighted but Choose
    // refuses it.
    if (matches.size() == 1) {
        Select(tr, level, matches[0], false);
        Choose(tr, level, matches[0]);
        return;
    }
    if (matches.size() > 1) {
        int current = SelectedIndex(menu);
        // A shared mnemonic only moves the highlight, cycling through the matches. With matches at
        // 1 and 4, the selection goes from none to 1, then 4, then back to 1.
        auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > current; });
        Select(tr, level, next == matches.end() ? matches[0] : *next, false);
        return;
    }
    if (!IsWindow(tr.owner))
        return;
    // No label matched, so the owner decides. The high word of its answer is the action and the
    // low word the item position for MNC_EXECUTE and MNC_SELECT.
    LRESULT answer = SendMessageW(tr.owner, WM_MENUCHAR, MAKEWPARAM(ch, MF_POPUP), reinterpret_cast<LPARAM>(menu));
    int index = static_cast<int>(LOWORD(answer));
    switch (HIWORD(answer)) {
    case MNC_CLOSE: tr.done = true; break;
    case MNC_EXECUTE:
        Select(tr, level, index, false);
        Choose(tr, level, index);
        break;
    case MNC_SELECT: Select(tr, level, index, false); break;
    default: break;
    }
}

// Handles keys for the deepest open popup. Like OnChar it needs at least one level, and it reports
// every key as handled so that none reaches the focused window.
bool OnKey(Tracker& tr, MSG& msg)
{
    size_t level = tr.levels.size() - 1;
    HMENU menu = tr.levels[level].menu;
    int current = SelectedIndex(menu);
    switch (msg.wParam) {
    case VK_DOWN: Select(tr, level, NextSelectable(menu, current, 1), false); return true;
    case VK_UP: Select(tr, level, NextSelectable(menu, current, -1), false); return true;
    case VK_HOME: Select(tr, level, NextSelectable(menu, -1, 1), false); return true;
    case VK_END: Select(tr, level, NextSelectable(menu, -1, -1), false); return true;
    case VK_RIGHT: OpenSubmenu(tr, level, true); return true;
    case VK_LEFT:
        // Keeping level entries closes just the deepest popup. Escape does the same, but on the
        // first popup it ends the menu, where the left arrow does nothing.
        if (level > 0)
            CloseLevelsAfter(tr, level);
        return true;
    case VK_ESCAPE:
        if (level > 0)
            CloseLevelsAfter(tr, level);
        else
            tr.done = true;
        return true;
    case VK_RETURN:
        if (current >= 0)
            Choose(tr, level, current);
        return true;
    case VK_MENU:
    case VK_F10: tr.done = true; return true;
    default:
        // Letters become WM_CHAR for the mnemonics.
        TranslateMessage(&msg);
        return true;
    }
}

// Routes the modal loop's messages to the menu. True means the menu has dealt with the message;
// timer, paint and other messages give false and take the usual way to their window.
bool PreTranslate(Tracker& tr, MSG& msg)
{
    if (tr.levels.empty())
        return false;
    if (IsMouseMessage(msg.message)) {
        OnMouse(tr, msg);
        return true;
    }
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return OnKey(tr, msg);
    // Key releases are swallowed along with the presses, so the focused window does not see half a
    // keystroke.
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    case WM_SYSCHAR: OnChar(tr, static_cast<WCHAR>(msg.wParam)); return true;
    default: return false;
    }
}

// The menu travels in the creation parameters and lives in the window's extra bytes.
void KeepCreationMenu(HWND hwnd, LPARAM create)
{
    auto* cs = reinterpret_cast<LPCREATESTRUCTW>(create);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
}

// Sizes the window to its items plus the frame; answers the new size.
LRESULT SizeToItems(HWND hwnd)
{
    // Layout may send WM_MEASUREITEM to the owner, so this can run the owner's code.
    SIZE client = Layout(hwnd, MenuOfWindow(hwnd), OwnerFor(hwnd));
    int w = client.cx + 2 * kFrame, h = client.cy + 2 * kFrame;
    SetWindowPos(hwnd, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return MAKELONG(w, h);
}

void OnNcPaint(HWND hwnd)
{
    HDC hdc = GetWindowDC(hwnd);
    PaintFrame(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

void OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    PaintClient(hwnd, hdc);
    EndPaint(hwnd, &ps);
}

void OnPrint(HWND hwnd, HDC hdc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
        return;
    if (flags & PRF_NONCLIENT)
        PaintFrame(hwnd, hdc);
    if (flags & (PRF_CLIENT | PRF_ERASEBKGND)) {
        // PaintClient draws in client coordinates, while a printed window starts at the frame's
        // corner. The origin is shifted by the frame for the call and then put back for the
        // caller.
        POINT old;
        OffsetViewportOrgEx(hdc, kFrame, kFrame, &old);
        PaintClient(hwnd, hdc);
        SetViewportOrgEx(hdc, old.x, old.y, nullptr);
    }
}

// The hover delay ran out: open the submenu of the item under the pointer.
void OnOpenTimer(HWND hwnd)
{
    // Window timers repeat, so it is stopped first to make the hover delay fire once.
    KillTimer(hwnd, kOpenTimer);
    Tracker* tr = t_tracker;
    if (!tr)
        return;
    for (size_t l = 0; l < tr->levels.size(); ++l)
        if (tr->levels[l].window == hwnd) {
            OpenSubmenu(*tr, l, false);
            return;
        }
}

// Capture taken by a window that is not one of the menu's ends the menu.
void OnCaptureChanged(HWND hwnd, HWND gaining)
{
    Tracker* tr = t_tracker;
    if (!tr)
        return;
    bool ours = std::any_of(tr->levels.begin(), tr->levels.end(), [&](const Level& l) { return l.window == gaining; });
    // Only the first popup holds the capture, so only its loss counts. The list is already empty
    // when the menu closes normally, and then nothing is flagged.
    if (!ours && !tr->levels.empty() && tr->levels.front().window == hwnd)
        tr->done = true;
}

LRESULT MenuWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Goes on to DefWindowProcW, because WM_NCCREATE must return TRUE for the window to be
    // created.
    case WM_NCCREATE: KeepCreationMenu(hwnd, lParam); break;
    case MN_SETHMENU: SetWindowLongPtrW(hwnd, 0, static_cast<LONG_PTR>(wParam)); return 0;
    case MN_GETHMENU: return GetWindowLongPtrW(hwnd, 0);
    case MN_SIZEWINDOW: return SizeToItems(hwnd);
    // Clicking a popup must not activate it, so the owner's window stays active while the menu is
    // open.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCPAINT: OnNcPaint(hwnd); return 0;
    case WM_ERASEBKGND: return 1; // WM_PAINT fills everything
    case WM_PAINT: OnPaint(hwnd); return 0;
    case WM_PRINTCLIENT: PaintClient(hwnd, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_PRINT: OnPrint(hwnd, reinterpret_cast<HDC>(wParam), lParam); return 0;
    case WM_TIMER:
        if (wParam != kOpenTimer)
            break;
        OnOpenTimer(hwnd);
        return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(hwnd, reinterpret_cast<HWND>(lParam)); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterMenuClass()
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    // CS_DBLCLKS makes the second press of a quick pair arrive as a double-click message, which
    // OnMouse treats as another press.
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_DROPSHADOW | CS_GLOBALCLASS;
    wc.lpfnWndProc = MenuWndProc;
    // Room for the menu handle at index 0; without these bytes SetWindowLongPtrW at that index
    // would fail.
    wc.cbWndExtra = sizeof(void*);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kMenuClass;
    RegisterClassExW(&wc);
}

// Repaints the open popups that show this menu on the calling thread. It does not measure again:
// item rectangles are computed in Layout, which MN_SIZEWINDOW runs.
void MenuChanged(HMENU menu)
{
    Tracker* tr = t_tracker;
    if (!tr)
        return;
    for (const Level& l : tr->levels)
        if (l.menu == menu)
            InvalidateRect(l.window, nullptr, TRUE);
}

} // namespace user::detail

using namespace user::detail;

// Runs the whole life of a popup menu: sets up the tracker, shows the first popup, loops until
// done, closes all levels and then delivers the result. It returns only when the menu has closed.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params)
{
    if (!IsMenu(menu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // One tracking at a time per thread, unless the caller asks for a nested one with TPM_RECURSE.
    if (t_tracker && !(flags & TPM_RECURSE)) {
        SetLastError(ERROR_POPUP_ALREADY_ACTIVE);
        return FALSE;
    }
    Tracker tr;
    tr.owner = hwnd;
    tr.flags = flags;
    tr.notify = !(flags & TPM_NONOTIFY);
    Tracker* outer = t_tracker;
    t_tracker = &tr;

    if (tr.notify) {
        SendMessageW(hwnd, WM_ENTERMENULOOP, TRUE, 0);
        SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    }
    bool shown = ShowPopup(tr, menu, 0, { x, y }, flags,
        params && params->cbSize >= sizeof(TPMPARAMS) ? &params->rcExclude : nullptr, nullptr);
    if (shown) {
        HWND top = tr.levels.front().window;
        // With the capture set, clicks outside the popups come to the menu too, which is how
        // OnPress can cancel it.
        SetCapture(top);
        user::ModalLoopOptions options;
        options.filterCode = MSGF_MENU;
        options.preTranslate = [&](MSG& msg) { return PreTranslate(tr, msg); };
        options.idle = [&] {
            // The owner or the first popup may be destroyed while the menu is open. Ending here
            // keeps the loop from waiting on windows that no longer exist.
            if (!IsWindow(tr.owner) || tr.levels.empty() || !IsWindow(tr.levels.front().window)) {
                tr.done = true;
                return;
            }
            SendMessageW(tr.owner, WM_ENTERIDLE, MSGF_MENU, reinterpret_cast<LPARAM>(tr.levels.back().window));
        };
        user::RunModalLoop([&] { return tr.done || tr.levels.empty(); }, options);
        if (GetCapture() == top)
            ReleaseCapture();
    }
    // Also needed when nothing was shown. It comes before the outer tracker is restored, so window
    // messages sent during closing still find this one.
    CloseLevelsAfter(tr, 0);
    t_tracker = outer;
    if (tr.notify && IsWindow(hwnd)) {
        // Flags of 0xFFFF with a null menu tell the owner that the menu has closed, so it can
        // clear things such as status bar help.
        SendMessageW(hwnd, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
        SendMessageW(hwnd, WM_EXITMENULOOP, TRUE, 0);
    }
    if (!tr.chosen)
        return FALSE;
    // The command is returned instead of posted. An item with id 0 therefore looks the same to the
    // caller as a cancelled menu.
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(tr.command);
    MENUINFO mi {};
    mi.cbSize = sizeof mi;
    mi.fMask = MIM_STYLE;
    GetMenuInfo(tr.chosenMenu, &mi);
    if (mi.dwStyle & MNS_NOTIFYBYPOS)
        PostMessageW(hwnd, WM_MENUCOMMAND, tr.chosenPos, reinterpret_cast<LPARAM>(tr.chosenMenu));
    else
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(tr.command, 0), 0);
    return TRUE;
}

// The unnamed int and rectangle are reserved parameters and are ignored.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*)
{
    return TrackPopupMenuEx(menu, flags, x, y, hwnd, nullptr);
}

BOOL EndMenu()
{
    if (!t_tracker)
        return FALSE;
    // Ends the innermost menu of the calling thread only. The windows are closed by
    // TrackPopupMenuEx when its loop sees the flag, not before this returns.
    t_tracker->done = true;
    PostMessageW(nullptr, WM_NULL, 0, 0); // wakes the loop
    return TRUE;
}

// Answers in screen coordinates, and only for a menu that is open in this thread's current
// tracking. The first window argument is not used.
BOOL GetMenuItemRect(HWND, HMENU menu, UINT item, LPRECT rect)
{
    if (!rect)
        return FALSE;
    Tracker* tr = t_tracker;
    if (!tr)
        return FALSE;
    for (const Level& l : tr->levels) {
        if (l.menu != menu)
            continue;
        auto it = ItemAt(menu, static_cast<int>(item));
        if (!it)
            return FALSE;
        *rect = it->rect;
        MapWindowPoints(l.window, nullptr, reinterpret_cast<LPPOINT>(rect), 2);
        return TRUE;
    }
    return FALSE;
}
