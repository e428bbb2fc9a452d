/*
 * Gives the popup menus of attached windows their own look by stepping in at two places. An
 * attached owner window is subclassed: when a popup is about to open, its items are made
 * owner-drawn and measured, and the owner's measure, draw and menu-character messages are then
 * answered by the drawer. The popup's own window is caught by a thread hook and subclassed as
 * well, so that its frame can be painted. Both sides share one static state, whose drawer exists
 * from installing the hook until removing it; without it the owner procedure passes messages
 * through.
 */
#include "menu/CSkinMenu.h"

#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "winuserctl.h"
#include "winuserpaint.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace skin {

namespace {

// What an attached window needs: the procedure it had before, and the optional callbacks for its
// items.
struct OwnerEntry {
    WNDPROC previous { nullptr };
    BYTE flag { 1 };
    SkinMenuDrawItemCallback draw { nullptr };
    SkinMenuMeasureItemCallback measure { nullptr };
};

// Class-wide state of the UI thread that installed the hook.
struct MenuState {
    HHOOK hook { nullptr };
    std::unique_ptr<CSkinMenuDrawer> drawer;
    HCURSOR savedCursor { nullptr };
    std::map<HWND, OwnerEntry> windows; // SkinMenuWindowMap
    // Filled anew for each popup, so opening a sub-menu replaces its parent's entries. It serves
    // measuring, where the message carries no menu handle; drawing gets the menu from the message.
    std::map<int, std::pair<HMENU, int>> items; // SkinMenuItemMap: the popup being prepared
};

MenuState& S()
{
    static MenuState state;
    return state;
}

// Characters without the closing zero; longer menu texts are cut here.
constexpr int kMaxText = 511;
constexpr int kBaseExtraHeight = 7;
// Added above the first item in MeasureItem and taken off again in DrawItem, as kLastExtra is
// below the last. The two methods must agree.
constexpr int kFirstExtra = 4;
constexpr int kLastExtra = 3;
constexpr int kLabelLeft = 12;
constexpr int kLabelRight = 8;
constexpr int kAcceleratorInset = 6;
constexpr int kSeparatorInset = 8;

std::u16string MenuText(HMENU menu, int position)
{
    WCHAR text[kMaxText + 1] {};
    GetMenuStringW(menu, UINT(position), text, kMaxText + 1, MF_BYPOSITION);
    return text;
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    const COLORREF old = SetBkColor(dc, colour);
    // An opaque text output of no characters fills the rectangle with the background colour, so no
    // brush has to be made and deleted.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
    SetBkColor(dc, old);
}

// The letter after the first single "&" of a menu text, upper-cased; 0 when there is none.
char16_t MnemonicOf(const std::u16string& text)
{
    // Stopping one short of the end means a trailing "&" counts for nothing. For "Cut && &paste"
    // the double "&" is stepped over as a pair and the result is P.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        const char16_t c = text[i + 1];
        // Only a to z are changed; other characters are compared as they are.
        return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
    }
    return 0;
}

// Owner-drawn items get no mnemonics from the menu itself, so the owner answers WM_MENUCHAR
// for them: one item with the letter is chosen, several are stepped through.
LRESULT AnswerMenuChar(HMENU menu, char16_t typed)
{
    const char16_t key = typed >= u'a' && typed <= u'z' ? char16_t(typed - 32) : typed;
    std::vector<int> matches;
    int current = -1;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        if (state & MF_HILITE)
            current = i;
        if (!(state & MF_SEPARATOR) && MnemonicOf(MenuText(menu, i)) == key)
            matches.push_back(i);
    }
    // 0 tells the caller that there is no answer. A real answer is never 0, even for position 0,
    // because the high word holds a nonzero MNC code.
    if (matches.empty())
        return 0;
    if (matches.size() == 1)
        return MAKELRESULT(matches[0], MNC_EXECUTE);
    // Takes the first match below the highlighted item, or wraps to the top. With matches at 1, 4
    // and 6, a highlight on 4 leads to 6, and one on 6 leads back to 1; with no highlight current
    // is -1 and 1 is chosen.
    auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > current; });
    return MAKELRESULT(next == matches.end() ? matches[0] : *next, MNC_SELECT);
}

int LastPosition()
{
    const auto& items = S().items;
    if (items.empty())
        return 0;
    // Any entry will do, since all entries come from the same menu.
    HMENU menu = items.begin()->second.first;
    return GetMenuItemCount(menu) - 1;
}

} // namespace

// ---- drawer -------------------------------------------------------------------------------

CSkinMenuDrawer::CSkinMenuDrawer()
{
    m_font.Acquire(9, FW_NORMAL, 0);
}

// Runs at each opening, because the items may have changed since the last one. Item data set
// earlier by the owner is overwritten with the position, which MeasureItem and DrawItem rely on.
void CSkinMenuDrawer::PreparePopup(HMENU menu)
{
    auto& items = S().items;
    items.clear();
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Owner-drawn with the position as item data; ids, states, texts and sub-menus stay.
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        // The type is read first and written back with one flag added, so that separators keep
        // their type.
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        info.fMask = MIIM_FTYPE | MIIM_DATA;
        info.fType |= MFT_OWNERDRAW;
        info.dwItemData = ULONG_PTR(i);
        SetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        items[i] = { menu, i };
    }
    // Last, as it goes through the entries just made.
    m_widest = MeasureWidestText();
}

// Uses the screen DC, as the menu has no window yet. The width comes from DrawText, which expands
// tabs and handles "&" as the drawing does; the height is the larger of the two measurements.
SIZE CSkinMenuDrawer::MeasureText(const std::u16string& text)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
    RECT r {};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
    if (old)
        SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return { r.right - r.left, std::max<LONG>(r.bottom - r.top, extent.cy) };
}

// The height returned is that of the widest text, and MeasureItem uses it for all rows.
SIZE CSkinMenuDrawer::MeasureWidestText()
{
    SIZE widest {};
    for (const auto& [position, item] : S().items) {
        const std::u16string text = MenuText(item.first, item.second);
        if (text.empty())
            continue;
        const SIZE size = MeasureText(text);
        if (size.cx > widest.cx) // among equal widths the first wins
            widest = size;
    }
    return widest;
}

// A separator gets a fixed height and asks for no width. For other items the callback may ask for
// more width than the widest text, but not for less. An item missing from the map is measured as a
// normal one.
void CSkinMenuDrawer::MeasureItem(HWND owner, MEASUREITEMSTRUCT* item, SkinMenuMeasureItemCallback callback)
{
    const int p = int(item->itemData);
    const int last = LastPosition();
    auto found = S().items.find(p);
    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE;
    if (found != S().items.end())
        GetMenuItemInfoW(found->second.first, UINT(p), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) {
        item->itemHeight = skinmenu::kSeparatorHeight;
        item->itemWidth = 0;
        return;
    }
    const int c = callback ? callback(owner, item) : 0;
    const int m = std::max<int>(c, m_widest.cx);
    // A width up to kExtraWidth gives kExtraWidth alone; a larger one is added to it.
    item->itemWidth = UINT(m > skinmenu::kExtraWidth ? skinmenu::kExtraWidth + m : skinmenu::kExtraWidth);
    const int base = m_widest.cy + kBaseExtraHeight;
    // With text 15 high the base is 22: the first item gets 26, the last 25, and a single item 29,
    // which is both extras together.
    int height = base;
    if (p == 0)
        height = p == last ? base + kBaseExtraHeight : base + kFirstExtra;
    else if (p == last)
        height = base + kLastExtra;
    item->itemHeight = UINT(height);
}

void CSkinMenuDrawer::DrawItem(DRAWITEMSTRUCT* item, SkinMenuDrawItemCallback callback)
{
    HDC dc = item->hDC;
    // For menu items this field holds the menu's handle, not a window.
    HMENU menu = reinterpret_cast<HMENU>(item->hwndItem);
    const int p = int(item->itemData);
    const int last = GetMenuItemCount(menu) - 1;
    RECT r = item->rcItem;
    Fill(dc, r, skinmenu::kBackground);
    // The full row has been filled by now. Taking off the extras leaves the same inner height for
    // every normal row, such as 26 - 4 = 22 for the first, so the highlight does not cover the
    // padding.
    if (p == 0)
        r.top += kFirstExtra;
    if (p == last)
        r.bottom -= kLastExtra;

    // The window DC is not clipped to the client area, so the row's colour can run past the row's
    // edge through it. A memory DC has no window, and that part is then left out.
    HWND menuWindow = WindowFromDC(dc);
    HDC windowDC = menuWindow ? GetWindowDC(menuWindow) : nullptr;
    const RECT e { r.left + 1, r.top + 3, r.right + 5, r.bottom + 3 };
    if (windowDC)
        Fill(windowDC, e, skinmenu::kBackground);

    MENUITEMINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_CHECKMARKS | MIIM_STATE;
    GetMenuItemInfoW(menu, UINT(p), TRUE, &info);
    const bool separator = (info.fType & MFT_SEPARATOR) != 0;
    const bool grayed = (item->itemState & ODS_GRAYED) != 0;
    COLORREF text = skinmenu::kText;
    // Separators and grayed items are never highlighted, even when the selection is on them.
    if ((item->itemState & ODS_SELECTED) && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) && !separator
        && !grayed) {
        Fill(dc, r, skinmenu::kHighlight);
        if (windowDC)
            Fill(windowDC, e, skinmenu::kHighlight);
    } else {
        Fill(dc, r, skinmenu::kBackground);
    }
    if (separator) {
        // A line one pixel high in the middle of the row: from 50 to 59 it lies at 50 + 9 / 2 =
        // 54.
        const int m = r.top + (r.bottom - r.top) / 2;
        Fill(dc, RECT { r.left + kSeparatorInset, m, r.right - kSeparatorInset, m + 1 }, skinmenu::kSeparator);
    } else {
        if (grayed)
            text = skinmenu::kGrayText;
        if (item->itemState & ODS_CHECKED)
            DrawCheckMark(dc, r, text);
        // Called after the background and check mark and before the label, so the label ends up on
        // top.
        if (callback)
            callback(dc, item, &r);
        const std::u16string label = MenuText(menu, p);
        HGDIOBJ oldFont = m_font.Get() ? SelectObject(dc, m_font.Get()) : nullptr;
        const int oldMode = SetBkMode(dc, TRANSPARENT);
        const COLORREF oldColour = SetTextColor(dc, text);
        RECT t { r.left + kLabelLeft, r.top + 1, r.right - kLabelRight, r.bottom };
        // Text after the tab is the accelerator. "Copy" and "Ctrl+C" joined by a tab split at
        // index 4: the first part is drawn from the left, the second ends 8 + 6 = 14 pixels from
        // the right edge, with any "&" shown as it is.
        const size_t tab = label.find(u'\t');
        if (tab == std::u16string::npos) {
            DrawTextW(dc, label.c_str(), int(label.size()), &t, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
        } else {
            DrawTextW(dc, label.c_str(), int(tab), &t, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER);
            t.right -= kAcceleratorInset;
            const std::u16string accelerator = label.substr(tab + 1);
            DrawTextW(dc, accelerator.c_str(), int(accelerator.size()), &t,
                DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        // The DC belongs to the sender of the message, so colour, mode and font go back as they
        // came.
        SetTextColor(dc, oldColour);
        SetBkMode(dc, oldMode);
        if (oldFont)
            SelectObject(dc, oldFont);
    }
    if (windowDC)
        ReleaseDC(menuWindow, windowDC);
}

// Three copies of the same line, each one pixel lower, make a thick mark: down from (2, 8) to (4,
// 10), then up to (8, 6). It ends short of the label, which starts at 12.
void CSkinMenuDrawer::DrawCheckMark(HDC dc, const RECT& rect, COLORREF colour)
{
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    const int x = rect.left, y = rect.top;
    for (int i = 0; i < 3; ++i) {
        MoveToEx(dc, x + 2, y + 8 + i, nullptr);
        LineTo(dc, x + 4, y + 10 + i);
    }
    for (int i = 0; i < 3; ++i) {
        MoveToEx(dc, x + 4, y + 10 + i, nullptr);
        LineTo(dc, x + 8, y + 6 + i);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Works in window coordinates, where the outer corner is (0, 0). Four bands cover the frame
// without touching the items inside, and the outline goes over them.
void CSkinMenuDrawer::DrawFrame(HWND window, HDC dc)
{
    RECT wr {};
    GetWindowRect(window, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top, f = skinmenu::kFrame;
    for (const RECT& band :
        { RECT { 0, 0, w, f }, RECT { 0, 0, f, h }, RECT { w - f, 0, w, h }, RECT { 0, h - f, w, h } })
        Fill(dc, band, skinmenu::kBackground);
    HPEN pen = CreatePen(PS_SOLID, 1, skinmenu::kOutline);
    HGDIOBJ old = SelectObject(dc, pen);
    // LineTo leaves out its end point, but each next line starts there, so the corners are closed.
    // The last pixels are at w - 1 and h - 1.
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, w - 1, 0);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
    LineTo(dc, 0, 0);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void CSkinMenuDrawer::OnNcPaint(HWND menuWindow)
{
    HDC dc = GetWindowDC(menuWindow);
    DrawFrame(menuWindow, dc);
    ReleaseDC(menuWindow, dc);
}

// The DC is the caller's and is not released here.
void CSkinMenuDrawer::OnPrint(HWND menuWindow, HDC dc)
{
    DrawFrame(menuWindow, dc);
}

// ---- hook and subclass procedures ---------------------------------------------------------

CSkinMenuDrawer* CSkinMenu::Drawer()
{
    return S().drawer.get();
}

HHOOK CSkinMenu::Hook()
{
    return S().hook;
}

// Must run on the thread that shows the menus, as the hook covers the current thread alone.
// Returns false when a hook is already there or cannot be set; after a failed attempt it can be
// called again.
bool CSkinMenu_InstallHook()
{
    MenuState& s = S();
    if (s.hook)
        return false;
    s.savedCursor = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    s.drawer = std::make_unique<CSkinMenuDrawer>();
    s.hook = SetWindowsHookExW(WH_CALLWNDPROC, SkinMenuHookProc, GetModuleHandleW(nullptr), GetCurrentThreadId());
    return s.hook != nullptr;
}

// Attached windows stay attached. With the drawer gone, their procedure hands menu messages to the
// previous one.
void CSkinMenu_RemoveHook()
{
    MenuState& s = S();
    if (!s.hook)
        return;
    UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
    s.drawer.reset();
}

void CSkinMenu_AttachWindow(HWND window, SkinMenuDrawItemCallback draw, SkinMenuMeasureItemCallback measure)
{
    CSkinMenu_AttachWindow(window, 1, draw, measure);
}

void CSkinMenu_AttachWindow(HWND window, BYTE flag, SkinMenuDrawItemCallback draw, SkinMenuMeasureItemCallback measure)
{
    auto& windows = S().windows;
    // A second attach changes the flag alone. The callbacks of the first stay; new ones need a
    // detach before.
    if (auto it = windows.find(window); it != windows.end()) {
        it->second.flag = flag;
        return;
    }
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    // Recording our own procedure as the previous one would make it call itself without end.
    if (!current || current == &SkinMenuOwnerWndProc)
        return;
    // Stored before the swap, because messages can arrive from then on and the procedure looks
    // here while the map has no entry.
    SetPropW(window, skinmenu::kOldProcProperty, reinterpret_cast<HANDLE>(current));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinMenuOwnerWndProc));
    windows[window] = { current, flag, draw, measure };
}

void CSkinMenu_DetachWindow(HWND window)
{
    auto& windows = S().windows;
    auto it = windows.find(window);
    if (it == windows.end())
        return;
    // Hand the window its own procedure back. When someone subclassed it after us, our
    // procedure stays in its chain and passes every message on through the property, which
    // therefore stays.
    if (IsWindow(window)
        && GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&SkinMenuOwnerWndProc)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.previous));
        RemovePropW(window, skinmenu::kOldProcProperty);
    }
    windows.erase(it);
}

bool CSkinMenu_IsAttached(HWND window)
{
    return S().windows.count(window) != 0;
}

// Sees messages sent to windows of the thread and picks out new menu windows. It acts only while
// an attached window is in the foreground, so menus of other windows keep their look.
LRESULT SkinMenuHookProc(int code, WPARAM wParam, LPARAM lParam)
{
    MenuState& s = S();
    const auto* record = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (s.drawer && record && code == HC_ACTION
        && (record->message == WM_CREATE || record->message == skinmenu::kMenuSizeMessage)
        && s.windows.count(GetForegroundWindow())) {
        WCHAR cls[512] {};
        GetClassNameW(record->hwnd, cls, 512);
        auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(record->hwnd, GWLP_WNDPROC));
        // #32768 is the system's window class for popup menus. Either of the two messages may come
        // to a window already taken over; the last test stops it from being subclassed twice.
        if (std::u16string(cls) == u"#32768" && current && current != &SkinMenuWndProc) {
            SetPropW(record->hwnd, skinmenu::kOldProcProperty, reinterpret_cast<HANDLE>(current));
            SetWindowLongPtrW(record->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SkinMenuWndProc));
        }
    }
    // Other hooks of the thread always get their turn.
    return CallNextHookEx(s.hook, code, wParam, lParam);
}

// Everything not handled here goes to the menu's own procedure, read from the window's property at
// each message.
LRESULT SkinMenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, skinmenu::kOldProcProperty));
    if (!previous)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    CSkinMenuDrawer* drawer = S().drawer.get();
    switch (msg) {
    // The last message: the procedure and property are put back first. previous was read above, so
    // it can still be called.
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, skinmenu::kOldProcProperty);
        return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    // Our frame replaces the system's, so the menu's own procedure is not called.
    case WM_NCPAINT:
        if (drawer)
            drawer->OnNcPaint(hwnd);
        return 0;
    // Kept from the menu's own procedure; any painting still due is done at once instead.
    case 0x00AE:
    case 0x00AF: UpdateWindow(hwnd); return 0;
    // The menu prints itself first, then our frame goes over it into the same DC.
    case WM_PRINT: {
        const LRESULT result = CallWindowProcW(previous, hwnd, msg, wParam, lParam);
        if (drawer)
            drawer->OnPrint(hwnd, reinterpret_cast<HDC>(wParam));
        return result;
    }
    default: return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
    }
}

LRESULT SkinMenuOwnerWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    MenuState& s = S();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) {
        // Not ours (any more): its own procedure still answers.
        auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, skinmenu::kOldProcProperty));
        return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                        : DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    // A copy, because detaching in WM_NCDESTROY erases the map entry before its previous procedure
    // is called.
    const OwnerEntry entry = it->second;
    switch (msg) {
    case WM_INITMENUPOPUP: {
        HMENU popup = reinterpret_cast<HMENU>(wParam);
        // In the window's system menu, Size and Move are grayed at each opening.
        if (popup == GetSystemMenu(hwnd, FALSE)) {
            EnableMenuItem(popup, UINT(SC_SIZE), MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
            EnableMenuItem(popup, UINT(SC_MOVE), MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        }
        s.savedCursor = SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        if (s.drawer)
            s.drawer->PreparePopup(popup);
        // The window's own preparation (checks, grays) follows ours.
        return CallWindowProcW(entry.previous, hwnd, msg, wParam, lParam);
    }
    // Puts back the cursor saved at opening, then lets the window's own procedure see the message.
    case WM_UNINITMENUPOPUP: SetCursor(s.savedCursor); break;
    case WM_NCDESTROY:
        // A window that goes without detaching gives its procedure back first: its own last
        // message then finds the window as it made it, and the map forgets the handle.
        CSkinMenu_DetachWindow(hwnd);
        return CallWindowProcW(entry.previous, hwnd, msg, wParam, lParam);
    case WM_MENUCHAR:
        // When no item has the letter, the message goes on to the window's own procedure.
        if (s.drawer && lParam) {
            if (const LRESULT answer = AnswerMenuChar(reinterpret_cast<HMENU>(lParam), char16_t(LOWORD(wParam))))
                return answer;
        }
        break;
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // Owner-drawn controls such as list boxes send the same message; those go on to the
        // window's own procedure, here and in WM_DRAWITEM.
        if (item && item->CtlType == ODT_MENU && s.drawer) {
            s.drawer->MeasureItem(hwnd, item, entry.measure);
            return 0;
        }
        break;
    }
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item && item->CtlType == ODT_MENU && s.drawer) {
            s.drawer->DrawItem(item, entry.draw);
            return 0;
        }
        break;
    }
    default: break;
    }
    return CallWindowProcW(entry.previous, hwnd, msg, wParam, lParam);
}

} // namespace skin
