// The "ComboBox" class: a selection field (or an "Edit" child with CBS_DROPDOWN), a drop
// button and a "ComboLBox" popup list, with Windows' notification order.

#include "Controls.h"
#include "ComboListBox.h"

#include <algorithm>

using namespace user::ctl;

namespace {

// Edit messages and notifications the combo box uses on its edit child.
constexpr UINT kEmGetSel = 0x00B0;
constexpr UINT kEmSetSel = 0x00B1;
constexpr UINT kEmLimitText = 0x00C5;
constexpr WORD kEnChange = 0x0300;
constexpr WORD kEnUpdate = 0x0400;
// OnChildCommand tells the edit and the list apart by window handle, not by this id.
constexpr int kEditId = 1001;
constexpr int kFieldPadding = 6; // edge and margin above and below the text
constexpr int kMaxVisibleItems = 30;

// Kept per combo window from WM_NCCREATE to WM_NCDESTROY. The items and the current selection are
// not here: they live in the list window and are asked for through ToList.
struct ComboState {
    HWND list { nullptr };
    HWND edit { nullptr };
    // The edit's own procedure from before the subclassing. EditSubclass hands messages on to it,
    // and OnNcDestroy puts it back.
    WNDPROC editProc { nullptr };
    bool dropped { false };
    // The selection when the list opened, -1 for none. A cancel returns to it, and an accepted
    // close compares with it to decide on CBN_SELCHANGE.
    int selAtDrop { -1 };
    bool focus { false };
    HFONT font { nullptr };
    int fieldHeight { 0 }; // of the item inside the field
    // The requested height less the field's. It only feeds CB_GETDROPPEDCONTROLRECT; PlaceList
    // sizes the real list from its items.
    int dropHeight { 0 };
    // A lower limit for the list's width; 0 leaves the list as wide as the combo box.
    int droppedWidth { 0 };
    bool fitting { false }; // our own resize to the field height
};

// The low two bits are a number, not flags: CBS_SIMPLE is 1, CBS_DROPDOWN 2 and CBS_DROPDOWNLIST
// 3. Compare the result with ==, since 3 contains the bits of both others.
DWORD Kind(DWORD style)
{
    return style & 3;
}

bool IsDropList(HWND hwnd)
{
    return Kind(StyleOf(hwnd)) == CBS_DROPDOWNLIST;
}

int WindowHeightFor(const ComboState& s)
{
    return s.fieldHeight + kFieldPadding;
}

// In a client area 100 wide with a 17 pixel scroll bar width, the button spans 81 to 98. The max
// keeps its left edge inside a control narrower than that.
RECT ButtonRect(HWND hwnd)
{
    RECT c = ClientRect(hwnd);
    InflateRect(&c, -2, -2);
    return { std::max(c.left, c.right - GetSystemMetrics(SM_CXVSCROLL)), c.top, c.right, c.bottom };
}

// The 3 pixels above and below add up to kFieldPadding, so a client area of fieldHeight + 6 leaves
// exactly fieldHeight for the item. Change the two together.
RECT ItemRect(HWND hwnd)
{
    RECT c = ClientRect(hwnd);
    RECT b = ButtonRect(hwnd);
    return { c.left + 3, c.top + 3, b.left - 1, c.bottom - 3 };
}

// There is no list before Create has made it and after OnDestroy has cleared it. CB_ERR is -1, the
// same as LB_ERR, so callers need one test for both cases.
LRESULT ToList(const ComboState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    return s.list ? SendMessageW(s.list, message, wParam, lParam) : CB_ERR;
}

int CurSel(const ComboState& s)
{
    return static_cast<int>(ToList(s, LB_GETCURSEL, 0, 0));
}

std::u16string ItemText(const ComboState& s, int index)
{
    LRESULT n = ToList(s, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // A list without LBS_HASSTRINGS holds item data, not characters, so it yields empty text here.
    // The length test comes first because it also covers a missing list, whose style must not be
    // read.
    if (n < 0 || !(GetWindowLongPtrW(s.list, GWL_STYLE) & LBS_HASSTRINGS))
        return {};
    // LB_GETTEXT writes a terminating zero too, so the buffer is one longer than the text and is
    // cut back afterwards.
    std::u16string t(static_cast<size_t>(n) + 1, u'\0');
    ToList(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(t.data()));
    t.resize(static_cast<size_t>(n));
    return t;
}

// The field shows the selection again: the edit gets the item's text, selected.
void ShowSelection(HWND hwnd, ComboState& s)
{
    if (s.edit) {
        int sel = CurSel(s);
        std::u16string text = sel >= 0 ? ItemText(s, sel) : std::u16string();
        SetWindowTextW(s.edit, text.c_str());
        SendMessageW(s.edit, kEmSetSel, 0, -1);
    }
    // Without an edit the text is drawn by Paint, so the repaint is what brings the new selection
    // to the screen.
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Notify(HWND hwnd, WORD code)
{
    NotifyCommand(hwnd, code);
}

// Sizes the list to its items and puts it below the field, or above when only that side has room.
// The list is a popup, so screen coordinates from GetWindowRect can be used as they are.
void PlaceList(HWND hwnd, ComboState& s)
{
    RECT wr {};
    GetWindowRect(hwnd, &wr);
    int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
    int itemH = static_cast<int>(ToList(s, LB_GETITEMHEIGHT, 0, 0));
    // An empty list still opens one row high. With 16 pixel rows, 3 items give 3 * 16 + 2 = 50
    // pixels, and 100 items stop at 30 * 16 + 2 = 482.
    int rows = std::clamp(count, 1, kMaxVisibleItems);
    int height = 0;
    if (GetWindowLongPtrW(s.list, GWL_STYLE) & LBS_OWNERDRAWVARIABLE) {
        for (int i = 0; i < rows; ++i)
            height += static_cast<int>(ToList(s, LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    } else {
        height = rows * itemH;
    }
    height += 2; // the list's border
    int width = std::max(static_cast<int>(wr.right - wr.left), s.droppedWidth);
    int y = wr.bottom;
    // The list goes above only if it would cross the bottom of the work area and fits above. For a
    // field from 978 to 1000, a 50 pixel list and a work area ending at 1040, 1050 is too low, so
    // y becomes 928. If neither side fits, it stays below.
    MONITORINFO mi { sizeof mi, {}, {}, 0 };
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi) && y + height > mi.rcWork.bottom
        && wr.top - height >= mi.rcWork.top)
        y = wr.top - height;
    // SWP_NOACTIVATE leaves activation and keyboard focus with the combo box, whose OnKey drives
    // the open list.
    SetWindowPos(s.list, HWND_TOPMOST, wr.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// Opens the list. CBN_DROPDOWN goes out first so that the parent can fill the list in its handler;
// the selection and item count are read only after that.
void DropDown(HWND hwnd, ComboState& s)
{
    if (s.dropped || !s.list)
        return;
    Notify(hwnd, CBN_DROPDOWN);
    // The parent's handler may have destroyed the combo box, and its state with it, so `s` must
    // not be touched before this check.
    if (!IsWindow(hwnd))
        return;
    s.dropped = true;
    s.selAtDrop = CurSel(s);
    PlaceList(hwnd, s);
    if (s.selAtDrop >= 0)
        ToList(s, LB_SETTOPINDEX, static_cast<WPARAM>(s.selAtDrop), 0);
    // With the capture, the list also receives presses outside its window, which it needs in order
    // to report LBN_SELCANCEL.
    SetCapture(s.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Closes the list: with `ok` the choice stands (CBN_SELENDOK), else it is undone
// (CBN_SELENDCANCEL); then CBN_CLOSEUP, and CBN_SELCHANGE when the choice differs.
void CloseUp(HWND hwnd, ComboState& s, bool ok, bool notifyEnd = true)
{
    if (!s.dropped)
        return;
    // Cleared before any message goes out, so a second CloseUp caused by one of the steps below
    // returns at once and the notifications are not repeated.
    s.dropped = false;
    // The selection goes back before the parent hears of the cancel, so a handler that asks for it
    // gets the old one. A selAtDrop of -1 leaves nothing selected.
    if (!ok)
        ToList(s, LB_SETCURSEL, static_cast<WPARAM>(s.selAtDrop), 0);
    if (notifyEnd)
        Notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
    // The capture may have moved to another window by now; that one must keep it.
    if (GetCapture() == s.list)
        ReleaseCapture();
    ShowWindow(s.list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, CBN_CLOSEUP);
    // Opened on item 2 and closed on 5, the field is updated and then CBN_SELCHANGE is sent, so
    // the handler finds the new text in place. Closed on 2 again, neither happens.
    if (ok && CurSel(s) != s.selAtDrop) {
        ShowSelection(hwnd, s);
        Notify(hwnd, CBN_SELCHANGE);
    }
}

// Keys the combo box (or its edit) handles itself; false for keys left to the edit.
bool OnKey(HWND hwnd, ComboState& s, WPARAM vk)
{
    bool alt = GetKeyState(VK_MENU) < 0;
    // F4 and Alt with an arrow toggle the list. Closing this way accepts the current choice, as
    // Enter does.
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        if (s.dropped)
            CloseUp(hwnd, s, true);
        else
            DropDown(hwnd, s);
        return true;
    }
    // Only an open list claims Enter and Escape. When it is closed they reach the default case
    // below and are reported as not handled.
    if (s.dropped && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        CloseUp(hwnd, s, vk == VK_RETURN);
        return true;
    }
    int count = static_cast<int>(ToList(s, LB_GETCOUNT, 0, 0));
    int sel = CurSel(s);
    int to = sel;
    // With nothing selected sel is -1, and Up and Down both lead to item 0. The page keys move by
    // 8 and stop at the ends: in a list of 10, Page Down from 5 gives min(13, 9) = 9.
    switch (vk) {
    case VK_UP: to = std::max(sel - 1, 0); break;
    case VK_DOWN: to = std::min(sel + 1, count - 1); break;
    case VK_PRIOR: to = std::max(sel - 8, 0); break;
    case VK_NEXT: to = std::min(sel + 8, count - 1); break;
    // In an edit, Home and End move the caret, so they are left to it.
    case VK_HOME:
        if (s.edit)
            return false;
        to = 0;
        break;
    case VK_END:
        if (s.edit)
            return false;
        to = count - 1;
        break;
    default: return false;
    }
    // A key that moves nothing still counts as handled, but sends no CBN_SELCHANGE. The count test
    // is needed because Up in an empty list computes 0, which differs from -1.
    if (count == 0 || to == sel)
        return true;
    ToList(s, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    // In an open list the keys move only the list's selection. CloseUp then updates the field and
    // notifies once for the whole visit, or undoes it.
    if (!s.dropped) {
        ShowSelection(hwnd, s);
        Notify(hwnd, CBN_SELCHANGE);
    }
    return true;
}

// Sits in front of the edit's own procedure, so that list keys and focus changes reach the combo
// box although the edit holds the keyboard focus.
LRESULT CALLBACK EditSubclass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND combo = GetParent(edit);
    ComboState* s = combo ? StateOf<ComboState>(combo) : nullptr;
    // Create stores editProc only after the procedure has been swapped; until then there is
    // nothing to pass a message on to.
    if (!s || !s->editProc)
        return DefWindowProcW(edit, message, wParam, lParam);
    // Copied up front because the handlers below send notifications that run the parent's code,
    // and the final call should not depend on the state afterwards.
    WNDPROC proc = s->editProc;
    switch (message) {
    case WM_KEYDOWN:
        // A handled key is kept from the edit, so Up and Down change the selection instead of
        // moving the caret.
        if (OnKey(combo, *s, wParam))
            return 0;
        break;
    case WM_SETFOCUS:
        // The flag stays set while focus moves between the edit, the combo box and the list, so
        // coming back from one of them sends no second CBN_SETFOCUS.
        if (!s->focus) {
            s->focus = true;
            Notify(combo, CBN_SETFOCUS);
        }
        break;
    case WM_KILLFOCUS: {
        HWND to = reinterpret_cast<HWND>(wParam);
        // Focus has left the combo box as a whole. The open list is cancelled first, so its
        // closing notifications come before CBN_KILLFOCUS.
        if (to != combo && to != s->list) {
            CloseUp(combo, *s, false);
            s->focus = false;
            Notify(combo, CBN_KILLFOCUS);
        }
        break;
    }
    default: break;
    }
    return CallWindowProcW(proc, edit, message, wParam, lParam);
}

// Draws the whole client area, background included, because WM_ERASEBKGND is answered without
// erasing anything.
void Paint(HWND hwnd, HDC hdc, ComboState& s)
{
    DWORD style = StyleOf(hwnd);
    RECT c = ClientRect(hwnd);
    // Asking for the brush also lets the parent set the text colour in hdc. That colour is used
    // for the text below unless the field is highlighted or disabled.
    HBRUSH bg = ControlColor(hwnd, hdc, s.edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX);
    FillRect(hdc, &c, bg);
    RECT edge = c;
    DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT);
    RECT b = ButtonRect(hwnd);
    DrawFrameControl(hdc, &b, DFC_SCROLL,
        DFCS_SCROLLDOWN | (s.dropped ? DFCS_PUSHED | DFCS_FLAT : 0) | (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
    // The edit child draws its own text, so only the frame and the button are painted here.
    if (s.edit)
        return;
    RECT item = ItemRect(hwnd);
    int sel = CurSel(s);
    // While the list is open the field gives up its highlight.
    bool highlight = s.focus && !s.dropped;
    if (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        UINT state = ODS_COMBOBOXEDIT | (highlight ? ODS_SELECTED | ODS_FOCUS : 0)
            | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        // With no selection the parent is still asked to draw, with item id -1 and item data 0, so
        // it must be ready for an empty field.
        ULONG_PTR data = sel >= 0 ? static_cast<ULONG_PTR>(ToList(s, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
        SendDrawItem(hwnd, ODT_COMBOBOX, static_cast<UINT>(sel), ODA_DRAWENTIRE, state, hdc, item, data);
        return;
    }
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    SetBkMode(hdc, TRANSPARENT);
    if (highlight) {
        FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!IsWindowEnabled(hwnd)) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    if (sel >= 0) {
        std::u16string text = ItemText(s, sel);
        RECT t = item;
        t.left += 2;
        DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    if (highlight)
        DrawFocusRect(hdc, &item);
    SelectObject(hdc, old);
}

// Sets fieldHeight from the font. For the owner-drawn styles the parent may replace it through
// WM_MEASUREITEM, where item id -1 means the field; if it leaves itemHeight alone, the text height
// stays.
void MeasureField(HWND hwnd, ComboState& s)
{
    HDC hdc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    s.fieldHeight = TextHeight(hdc);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    if (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
        MEASUREITEMSTRUCT mis { ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), static_cast<UINT>(-1),
            static_cast<UINT>(ClientRect(hwnd).right), static_cast<UINT>(s.fieldHeight), 0 };
        SendMessageW(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        s.fieldHeight = static_cast<int>(mis.itemHeight);
    }
}

// Makes the window fit fieldHeight, then fits the edit into the field. MeasureField or
// SetItemHeight must have set the height before.
void Relayout(HWND hwnd, ComboState& s)
{
    RECT wr {};
    GetWindowRect(hwnd, &wr);
    if (wr.bottom - wr.top != WindowHeightFor(s)) {
        // Tells OnPosChanging that this resize is internal. Without the flag it would compute a
        // drop height of 0 and lose the one the program asked for.
        s.fitting = true;
        SetWindowPos(
            hwnd, nullptr, 0, 0, wr.right - wr.left, WindowHeightFor(s), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        s.fitting = false;
    }
    if (s.edit) {
        RECT item = ItemRect(hwnd);
        MoveWindow(s.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
    }
}

bool Create(HWND hwnd, ComboState& s, const CREATESTRUCTW& cs)
{
    DWORD style = cs.style;
    DWORD listStyle = WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_COMBOBOX | LBS_NOTIFY;
    if (style & CBS_SORT)
        listStyle |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED)
        listStyle |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE)
        listStyle |= LBS_OWNERDRAWVARIABLE;
    // Strings are stored unless the control is owner-drawn without CBS_HASSTRINGS; then the list
    // keeps only the item data.
    if ((style & CBS_HASSTRINGS) || !(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)))
        listStyle |= LBS_HASSTRINGS;
    if (style & CBS_DISABLENOSCROLL)
        listStyle |= LBS_DISABLENOSCROLL;
    HWND root = GetAncestor(hwnd, GA_ROOT);
    // The owner is the top-level window, as a popup cannot be owned by a child. The last argument
    // passes the combo box itself, which the list needs to report picks.
    s.list = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kComboListClass, u"", listStyle, 0, 0, 10, 10,
        root ? root : hwnd, nullptr, cs.hInstance, hwnd);
    // Makes WM_CREATE return -1, which cancels the creation of the window.
    if (!s.list)
        return false;
    MeasureField(hwnd, s);
    // MeasureField has to run first. With a requested height of 150 and a 16 pixel item the window
    // takes 22, which leaves 128 for the list.
    s.dropHeight = std::max(cs.cy - WindowHeightFor(s), 0);
    if (Kind(style) == CBS_DROPDOWN || Kind(style) == CBS_SIMPLE) {
        DWORD editStyle = WS_CHILD | WS_VISIBLE | ((style & CBS_AUTOHSCROLL) ? 0x0080 /* ES_AUTOHSCROLL */ : 0);
        s.edit = CreateWindowExW(0, u"Edit", u"", editStyle, 0, 0, 10, 10, hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs.hInstance, nullptr);
        if (s.edit) {
            s.editProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclass)));
        }
    }
    Relayout(hwnd, s);
    return true;
}

// The scroll-bar styles are meant for the list; the field itself has no bars.
void OnNcCreate(HWND hwnd)
{
    CreateState<ComboState>(hwnd);
    DWORD style = StyleOf(hwnd);
    if (style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
}

// The list is a popup and not a child, so destroying the combo box does not take it along. The
// handle is cleared so that later ToList calls give CB_ERR.
void OnDestroy(ComboState& s)
{
    if (s.list)
        DestroyWindow(s.list);
    s.list = nullptr;
}

void OnNcDestroy(HWND hwnd, ComboState& s)
{
    // EditSubclass depends on the state released below, so an edit that still exists gets its own
    // procedure back first.
    if (s.edit && s.editProc && IsWindow(s.edit))
        SetWindowLongPtrW(s.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(s.editProc));
    DestroyState<ComboState>(hwnd);
}

// The height asked for is the field plus the dropped list; the window keeps the field's.
void OnPosChanging(ComboState& s, WINDOWPOS* wp)
{
    // A fieldHeight of 0 means MeasureField has not run yet, so there is no height to hold the
    // window to.
    if (!wp || (wp->flags & SWP_NOSIZE) || !s.fieldHeight)
        return;
    // A request for 200 with a 16 pixel item stores a drop height of 178 and shrinks the window to
    // 22. A request below 22 stores 0.
    if (!s.fitting)
        s.dropHeight = std::max(wp->cy - WindowHeightFor(s), 0);
    wp->cy = WindowHeightFor(s);
}

void OnSize(HWND hwnd, ComboState& s)
{
    if (!s.edit)
        return;
    RECT item = ItemRect(hwnd);
    MoveWindow(s.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
}

void OnSetFont(HWND hwnd, ComboState& s, DWORD style, WPARAM font, LPARAM redraw)
{
    s.font = reinterpret_cast<HFONT>(font);
    if (s.list)
        SendMessageW(s.list, WM_SETFONT, font, 0);
    if (s.edit)
        SendMessageW(s.edit, WM_SETFONT, font, redraw);
    // Owner-drawn fields keep the height that the parent or CB_SETITEMHEIGHT gave them; others
    // follow the new font.
    if (!(style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        MeasureField(hwnd, s);
        Relayout(hwnd, s);
    }
    if (LOWORD(redraw))
        InvalidateRect(hwnd, nullptr, TRUE);
}

// The comparison gives one notification per real change, even if a focus message repeats the
// current state.
void ShowFocus(HWND hwnd, ComboState& s, bool focus)
{
    if (s.focus == focus)
        return;
    s.focus = focus;
    InvalidateRect(hwnd, nullptr, FALSE);
    Notify(hwnd, focus ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

void OnSetFocus(HWND hwnd, ComboState& s)
{
    // The edit takes the keyboard focus, and EditSubclass then sends CBN_SETFOCUS in place of
    // ShowFocus.
    if (s.edit)
        SetFocus(s.edit);
    else
        ShowFocus(hwnd, s, true);
}

// Focus moving into the combo's own edit field or list stays with the combo.
void OnKillFocus(HWND hwnd, ComboState& s, HWND to)
{
    if ((s.edit && to == s.edit) || to == s.list)
        return;
    // Closing comes first, so CBN_SELENDCANCEL and CBN_CLOSEUP reach the parent before
    // CBN_KILLFOCUS.
    CloseUp(hwnd, s, false);
    ShowFocus(hwnd, s, false);
}

void OnEnable(HWND hwnd, ComboState& s, BOOL enable)
{
    if (s.edit)
        EnableWindow(s.edit, enable);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// With an edit field only the button drops the list; otherwise the whole field does.
void OnButtonDown(HWND hwnd, ComboState& s, POINT pt)
{
    RECT b = ButtonRect(hwnd);
    SetFocus(s.edit ? s.edit : hwnd);
    if (s.edit && !PtInRect(&b, pt))
        return;
    if (s.dropped)
        CloseUp(hwnd, s, true);
    else
        DropDown(hwnd, s);
}

// A typed character in a drop list selects the next entry starting with it.
void OnChar(HWND hwnd, ComboState& s, WPARAM ch)
{
    // Enter, Escape, Tab and Backspace also arrive as WM_CHAR, with codes below 0x20, and must not
    // start a search.
    if (s.edit || ch < 0x20)
        return;
    WCHAR text[2] { static_cast<WCHAR>(ch), 0 };
    // The search starts after the current entry and wraps round, so repeating a letter cycles
    // through the matches. With Ant, Bee, Bat and Bee selected, "b" goes to Bat and the next "b"
    // back to Bee.
    LRESULT i = ToList(s, LB_FINDSTRING, static_cast<WPARAM>(CurSel(s)), reinterpret_cast<LPARAM>(text));
    if (i < 0 || i == CurSel(s))
        return;
    ToList(s, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    if (!s.dropped) {
        ShowSelection(hwnd, s);
        Notify(hwnd, CBN_SELCHANGE);
    }
}

void OnChildCommand(HWND hwnd, ComboState& s, HWND from, WORD code)
{
    // Commands from menus and accelerators carry no window handle. The null tests keep them from
    // matching an edit or list that does not exist.
    if (from && from == s.list) {
        if (code == LBN_SELCHANGE)
            CloseUp(hwnd, s, true);
        else if (code == LBN_SELCANCEL)
            CloseUp(hwnd, s, false);
        return;
    }
    if (from && from == s.edit) {
        if (code == kEnChange)
            Notify(hwnd, CBN_EDITCHANGE);
        else if (code == kEnUpdate)
            Notify(hwnd, CBN_EDITUPDATE);
    }
}

// A drop list's text is its selected entry's.
LRESULT DropListText(ComboState& s, UINT message, WPARAM capacity, LPARAM out)
{
    int sel = CurSel(s);
    std::u16string text = sel >= 0 ? ItemText(s, sel) : std::u16string();
    if (message == WM_GETTEXTLENGTH)
        return static_cast<LRESULT>(text.size());
    auto* buffer = reinterpret_cast<LPWSTR>(out);
    // A capacity of 0 has to stop here, because the subtraction below would wrap to a huge value.
    if (!buffer || capacity == 0)
        return 0;
    // The capacity includes the terminating zero: "Green" with a capacity of 4 is copied as "Gre"
    // and the result is 3.
    size_t n = std::min(text.size(), static_cast<size_t>(capacity) - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT GetText(HWND hwnd, ComboState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (s.edit)
        return SendMessageW(s.edit, message, wParam, lParam);
    if (IsDropList(hwnd))
        return DropListText(s, message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT DeleteString(HWND hwnd, ComboState& s, WPARAM index)
{
    // Compared before the deletion, since the list's selection may be different afterwards. The
    // field is refreshed only if its own entry went.
    bool current = static_cast<int>(index) == CurSel(s);
    LRESULT r = ToList(s, LB_DELETESTRING, index, 0);
    if (current && r != LB_ERR)
        ShowSelection(hwnd, s);
    return r;
}

LRESULT ResetContent(HWND hwnd, ComboState& s)
{
    ToList(s, LB_RESETCONTENT, 0, 0);
    if (s.edit)
        SetWindowTextW(s.edit, u"");
    InvalidateRect(hwnd, nullptr, TRUE);
    return CB_OKAY;
}

// A selection set by the program sends no CBN_SELCHANGE; only the user's changes do.
LRESULT SetCurSel(HWND hwnd, ComboState& s, WPARAM index)
{
    LRESULT r = ToList(s, LB_SETCURSEL, index, 0);
    // With the list open, the new item also becomes the starting point: a cancel returns to it,
    // and accepting it is not reported as a change.
    if (s.dropped && r != LB_ERR)
        s.selAtDrop = static_cast<int>(r);
    ShowSelection(hwnd, s);
    return r;
}

LRESULT SelectString(HWND hwnd, ComboState& s, WPARAM after, LPARAM prefix)
{
    LRESULT r = ToList(s, LB_SELECTSTRING, after, prefix);
    if (r != LB_ERR)
        ShowSelection(hwnd, s);
    return r;
}

// Hiding the list this way undoes a choice not yet accepted and sends CBN_CLOSEUP, but no
// CBN_SELENDCANCEL.
LRESULT ShowDropDown(HWND hwnd, ComboState& s, bool show)
{
    if (show)
        DropDown(hwnd, s);
    else
        CloseUp(hwnd, s, false, false);
    return TRUE;
}

int DroppedWidth(HWND hwnd, const ComboState& s)
{
    RECT wr {};
    GetWindowRect(hwnd, &wr);
    return std::max(static_cast<int>(wr.right - wr.left), s.droppedWidth);
}

// Describes the field plus the requested drop height below it, in screen coordinates, whether or
// not the list is open and even if PlaceList would put it above.
LRESULT GetDroppedRect(HWND hwnd, const ComboState& s, RECT* r)
{
    if (!r)
        return CB_ERR;
    RECT wr {};
    GetWindowRect(hwnd, &wr);
    *r = { wr.left, wr.top, wr.left + DroppedWidth(hwnd, s), wr.bottom + s.dropHeight };
    return CB_OKAY;
}

// Item -1 is the field itself; the others are the list's.
LRESULT SetItemHeight(HWND hwnd, ComboState& s, WPARAM index, LPARAM height)
{
    if (static_cast<int>(index) != -1)
        return ToList(s, LB_SETITEMHEIGHT, index, height);
    // Zero is refused because OnPosChanging reads a fieldHeight of 0 as not yet measured and would
    // stop fixing the window's height.
    if (LOWORD(height) == 0)
        return CB_ERR;
    s.fieldHeight = LOWORD(height);
    Relayout(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return CB_OKAY;
}

LRESULT SetEditSel(ComboState& s, LPARAM range)
{
    if (!s.edit)
        return CB_ERR;
    // Both halves are widened as signed values so that 0xFFFF becomes -1. A range of 0xFFFF0000
    // thus means from 0 to -1, which selects the whole text.
    SendMessageW(
        s.edit, kEmSetSel, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(range))), static_cast<SHORT>(HIWORD(range)));
    return TRUE;
}

BOOL GetComboInfo(HWND hwnd, const ComboState& s, PCOMBOBOXINFO info)
{
    if (!info || info->cbSize != sizeof(COMBOBOXINFO))
        return FALSE;
    info->rcItem = ItemRect(hwnd);
    info->rcButton = ButtonRect(hwnd);
    info->stateButton = s.dropped ? STATE_SYSTEM_PRESSED : 0;
    info->hwndCombo = hwnd;
    info->hwndItem = s.edit ? s.edit : hwnd;
    info->hwndList = s.list;
    return TRUE;
}

// The state exists only between WM_NCCREATE and WM_NCDESTROY; messages outside that span go to
// DefWindowProcW.
LRESULT CALLBACK ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        OnNcCreate(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ComboState* s = StateOf<ComboState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const DWORD style = StyleOf(hwnd);
    switch (message) {
    case WM_CREATE: return Create(hwnd, *s, *reinterpret_cast<CREATESTRUCTW*>(lParam)) ? 0 : -1;
    case WM_DESTROY: OnDestroy(*s); return 0;
    case WM_NCDESTROY: OnNcDestroy(hwnd, *s); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_WINDOWPOSCHANGING:
        OnPosChanging(*s, reinterpret_cast<WINDOWPOS*>(lParam));
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SIZE: OnSize(hwnd, *s); return 0;
    // Claims the background as erased. Paint fills the whole client area itself, so erasing first
    // would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_SETFONT: OnSetFont(hwnd, *s, style, wParam, lParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // With the list open, DLGC_WANTMESSAGE keeps a dialog from taking Enter and Escape for its
    // default and cancel buttons.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (s->dropped ? DLGC_WANTMESSAGE : 0);
    case WM_SETFOCUS: OnSetFocus(hwnd, *s); return 0;
    case WM_KILLFOCUS: OnKillFocus(hwnd, *s, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_ENABLE: OnEnable(hwnd, *s, static_cast<BOOL>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: OnButtonDown(hwnd, *s, { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) }); return 0;
    case WM_KEYDOWN: OnKey(hwnd, *s, wParam); return 0;
    // Alt with an arrow arrives as WM_SYSKEYDOWN. Keys that OnKey leaves alone must go on to
    // DefWindowProcW, or the menu keys would stop working.
    case WM_SYSKEYDOWN: return OnKey(hwnd, *s, wParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_CHAR: OnChar(hwnd, *s, wParam); return 0;
    case WM_MOUSEWHEEL:
        // An open list scrolls. A closed one moves the selection by one entry per message,
        // whatever the size of the delta, and notifies as an arrow key would.
        if (s->dropped)
            return ToList(*s, message, wParam, lParam);
        OnKey(hwnd, *s, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? VK_UP : VK_DOWN);
        return 0;
    case WM_COMMAND: OnChildCommand(hwnd, *s, reinterpret_cast<HWND>(lParam), HIWORD(wParam)); return 0;
    case WM_SETTEXT:
        // On a drop list this does not change what WM_GETTEXT returns, which comes from the
        // selected entry.
        return s->edit ? SendMessageW(s->edit, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return GetText(hwnd, *s, message, wParam, lParam);
    // The list's results can be returned unchanged, because the CB_ and LB_ error codes have the
    // same values: -1 for an error and -2 for lack of space.
    case CB_ADDSTRING: return ToList(*s, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return ToList(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return DeleteString(hwnd, *s, wParam);
    case CB_RESETCONTENT: return ResetContent(hwnd, *s);
    case CB_GETCOUNT: return ToList(*s, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return CurSel(*s);
    case CB_SETCURSEL: return SetCurSel(hwnd, *s, wParam);
    case CB_GETLBTEXT: return ToList(*s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return ToList(*s, LB_GETTEXTLEN, wParam, 0);
    case CB_GETITEMDATA: return ToList(*s, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return ToList(*s, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING: return ToList(*s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return ToList(*s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: return SelectString(hwnd, *s, wParam, lParam);
    case CB_GETTOPINDEX: return ToList(*s, LB_GETTOPINDEX, 0, 0);
    case CB_SETTOPINDEX: return ToList(*s, LB_SETTOPINDEX, wParam, 0);
    case CB_SHOWDROPDOWN: return ShowDropDown(hwnd, *s, wParam != 0);
    case CB_GETDROPPEDSTATE: return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: return GetDroppedRect(hwnd, *s, reinterpret_cast<RECT*>(lParam));
    // Takes effect the next time the list drops; one that is already open keeps its size.
    case CB_SETDROPPEDWIDTH: s->droppedWidth = static_cast<int>(wParam); return s->droppedWidth;
    case CB_GETDROPPEDWIDTH: return DroppedWidth(hwnd, *s);
    case CB_SETITEMHEIGHT: return SetItemHeight(hwnd, *s, wParam, lParam);
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? s->fieldHeight : ToList(*s, LB_GETITEMHEIGHT, wParam, 0);
    case CB_LIMITTEXT: return s->edit ? SendMessageW(s->edit, kEmLimitText, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return s->edit ? SendMessageW(s->edit, kEmGetSel, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL: return SetEditSel(*s, lParam);
    case CB_GETCOMBOBOXINFO: return GetComboInfo(hwnd, *s, reinterpret_cast<PCOMBOBOXINFO>(lParam));
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterComboBoxClass()
{
    // CS_DBLCLKS turns the second of two quick clicks into WM_LBUTTONDBLCLK, which ComboProc
    // treats as another press. The redraw styles repaint everything on a resize, as the button's
    // place depends on the width.
    RegisterControlClass(WC_COMBOBOXW, ComboProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail

BOOL GetComboBoxInfo(HWND combo, PCOMBOBOXINFO info)
{
    // The size is checked here and again in GetComboInfo, because CB_GETCOMBOBOXINFO can also be
    // sent directly.
    if (!info || info->cbSize != sizeof(COMBOBOXINFO) || !IsWindow(combo))
        return FALSE;
    return static_cast<BOOL>(SendMessageW(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)));
}
