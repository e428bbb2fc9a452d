// The "ListBox" class and "ComboLBox", the list a combo box drops down.

#include "Controls.h"
#include "ComboListBox.h"
#include "winstring.h"

#include <algorithm>
#include <vector>

using namespace user::ctl;

namespace {

// Items scrolled per wheel notch; WM_MOUSEWHEEL scales it by the delta it receives.
constexpr int kWheelLines = 3;

// Lists with strings fill text from the inserted string, the others fill data from the raw lParam.
// The selected flag counts in multiple-selection lists; a single-selection list uses
// ListState::sel instead.
struct Item {
    std::u16string text;
    ULONG_PTR data { 0 };
    bool selected { false };
    int height { 0 }; // variable owner-draw only
};

// One per window, created on WM_NCCREATE and destroyed on WM_NCDESTROY. sel, caret, anchor and top
// are indices into items, so code that inserts or removes items has to keep them in step.
struct ListState {
    std::vector<Item> items;
    int sel { -1 }; // single selection
    // Stays 0 in an empty list, so it is not a valid index until the item count has been checked.
    int caret { 0 }; // focus item
    int anchor { 0 }; // start of a shift selection
    // Index of the first item drawn. Scrolling counts in whole items, not pixels.
    int top { 0 };
    // Height shared by the items unless the list is LBS_OWNERDRAWVARIABLE. It can come from the
    // owner's answer, so readers raise it to at least 1.
    int itemHeight { 0 };
    HFONT font { nullptr };
    bool focus { false };
    bool tracking { false }; // the mouse button is down on us
    int selAtPress { -1 };
    HWND combo { nullptr }; // ComboLBox: the combo box it belongs to
    bool wantsBar { false }; // created with WS_VSCROLL: the bar comes and goes with the need
};

DWORD Style(HWND hwnd)
{
    return StyleOf(hwnd);
}

bool OwnerDraw(DWORD style)
{
    return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
}

// Decides whether an lParam is read as a string pointer or kept as a plain value. An owner-draw
// list without LBS_HASSTRINGS stores values.
bool HasStrings(DWORD style)
{
    return !OwnerDraw(style) || (style & LBS_HASSTRINGS);
}

// In both of these modes the selection lives in the items' selected flags, and sel is not
// consulted.
bool MultiSel(DWORD style)
{
    return style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL);
}

// Where owner-draw messages go and what they name: the combo box's parent for a drop-down list.
struct Owner {
    HWND target;
    UINT type;
    UINT id;
    HWND item;
};

// For a drop-down list the messages carry the combo box's id and window, so the combo box's parent
// sees the combo box as the sender and not the list.
Owner OwnerOf(HWND hwnd, const ListState& s)
{
    if (s.combo)
        return { GetParent(s.combo), ODT_COMBOBOX, static_cast<UINT>(GetDlgCtrlID(s.combo)), s.combo };
    return { GetParent(hwnd), ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(hwnd)), hwnd };
}

// The combo box is told whether or not LBS_NOTIFY is set; a standalone list stays silent without
// that style.
void Notify(HWND hwnd, const ListState& s, WORD code)
{
    if (s.combo) {
        // The combo box hears its list's notifications and translates them.
        SendMessageW(s.combo, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    if (Style(hwnd) & LBS_NOTIFY)
        NotifyCommand(hwnd, code);
}

int FontHeight(HWND hwnd, HFONT font)
{
    HDC hdc = GetDC(hwnd);
    // The previous font has to go back into the DC before it is released.
    HGDIOBJ old = SelectObject(hdc, DrawingFont(font));
    int h = TextHeight(hdc);
    SelectObject(hdc, old);
    ReleaseDC(hwnd, hdc);
    // At least 1, because PageSize divides by item heights.
    return std::max(h, 1);
}

// An index out of range gets the common height, which gives an empty list a usable row for item 0.
// The result is at least 1, so loops that add up heights make progress.
int HeightOf(HWND hwnd, const ListState& s, int index)
{
    if ((Style(hwnd) & LBS_OWNERDRAWVARIABLE) && index >= 0 && index < static_cast<int>(s.items.size()))
        return std::max(s.items[static_cast<size_t>(index)].height, 1);
    return std::max(s.itemHeight, 1);
}

int ClientHeight(HWND hwnd)
{
    RECT r = ClientRect(hwnd);
    return r.bottom - r.top;
}

// Items that fit whole from `top` down.
int PageSize(HWND hwnd, const ListState& s)
{
    int h = ClientHeight(hwnd), n = 0, y = 0;
    // With a client height of 100 and items of 30, y runs 30, 60, 90, 120 and the loop stops with
    // n at 3.
    for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
        y += HeightOf(hwnd, s, i);
        if (y > h)
            break;
        ++n;
    }
    // With no item from top down there is nothing to measure, so the page is estimated from the
    // common height.
    if (s.items.empty() || static_cast<int>(s.items.size()) <= s.top)
        n = std::max(1, h / std::max(s.itemHeight, 1));
    // An item taller than the window still counts as a page of one.
    return std::max(n, 1);
}

// The largest top that leaves no avoidable gap below the last item. It walks up from the end while
// items fit: ten items of 20 in a height of 100 take i from 10 down to 5, so items 5 to 9 fill the
// window.
int MaxTop(HWND hwnd, const ListState& s)
{
    int count = static_cast<int>(s.items.size());
    int h = ClientHeight(hwnd), y = 0, i = count;
    while (i > 0 && y + HeightOf(hwnd, s, i - 1) <= h) {
        y += HeightOf(hwnd, s, i - 1);
        --i;
    }
    // When even the last item is too tall to fit, i is still count, and this brings it back to the
    // last valid index. An empty list gives 0.
    return std::min(i, std::max(count - 1, 0));
}

// Positions are item indices. With ten items and a page of 5 the range is 0 to 9, and the furthest
// position the bar allows is 9 - 5 + 1 = 5, the same as MaxTop.
void UpdateScroll(HWND hwnd, const ListState& s)
{
    if (!s.wantsBar)
        return;
    SCROLLINFO si { sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(static_cast<int>(s.items.size()) - 1, 0),
        static_cast<UINT>(PageSize(hwnd, s)), s.top, 0 };
    // Keeps the bar shown but disabled when everything fits, instead of hiding it.
    if (Style(hwnd) & LBS_DISABLENOSCROLL)
        si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Callers may pass any index, even a negative one or one past the end, since it is clamped here.
// An unchanged position costs no repaint.
void SetTop(HWND hwnd, ListState& s, int top)
{
    top = std::clamp(top, 0, MaxTop(hwnd, s));
    if (top == s.top)
        return;
    s.top = top;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void EnsureVisible(HWND hwnd, ListState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size()))
        return;
    // An item above the window becomes the first one shown.
    if (index < s.top) {
        SetTop(hwnd, s, index);
        return;
    }
    // For an item further down, add up the heights from top through index, then drop items off the
    // top until the rest fits. With height 100, items of 30, top 0 and index 4, y goes 150, 120,
    // 90 and top ends at 2.
    int h = ClientHeight(hwnd), y = 0;
    for (int i = s.top; i <= index; ++i)
        y += HeightOf(hwnd, s, i);
    int top = s.top;
    // The test against index stops an item taller than the window from being scrolled past; it
    // ends up as the first one shown.
    while (y > h && top < index) {
        y -= HeightOf(hwnd, s, top);
        ++top;
    }
    SetTop(hwnd, s, top);
}

// Client coordinates, not clipped to the window. Items above top get negative positions: with top
// 3, height 20 and index 1, the rectangle runs from -40 to -20.
RECT ItemRect(HWND hwnd, const ListState& s, int index)
{
    RECT c = ClientRect(hwnd);
    int y = 0;
    if (index >= s.top) {
        for (int i = s.top; i < index; ++i)
            y += HeightOf(hwnd, s, i);
    } else {
        for (int i = index; i < s.top; ++i)
            y -= HeightOf(hwnd, s, i);
    }
    return { c.left, y, c.right, y + HeightOf(hwnd, s, index) };
}

// The item under a client point (nearest one when outside), and whether the point was outside.
int ItemAt(HWND hwnd, const ListState& s, POINT pt, bool* outside = nullptr)
{
    RECT c = ClientRect(hwnd);
    bool out = !PtInRect(&c, pt);
    int count = static_cast<int>(s.items.size());
    int found = -1;
    // Above the window the nearest item is the one just before top. Selecting it during a drag
    // makes EnsureVisible scroll up by one.
    if (pt.y < 0) {
        found = std::max(s.top - 1, 0);
    } else {
        int y = 0;
        // The walk does not stop at the window's bottom edge, so a point below it can find a
        // hidden item, which lets a drag scroll down.
        for (int i = s.top; i < count; ++i) {
            y += HeightOf(hwnd, s, i);
            if (pt.y < y) {
                found = i;
                break;
            }
        }
        // Empty space below the last item counts as outside even though it lies within the client
        // area.
        if (found < 0) {
            found = count - 1;
            out = true;
        }
    }
    if (outside)
        *outside = out;
    // An empty list has no nearest item and answers -1.
    return count ? std::clamp(found, 0, count - 1) : -1;
}

// The index must be valid: multiple-selection lists use it to read items directly.
bool IsSelected(HWND hwnd, const ListState& s, int i)
{
    if (MultiSel(Style(hwnd)))
        return s.items[static_cast<size_t>(i)].selected;
    return i == s.sel;
}

void InvalidateItem(HWND hwnd, const ListState& s, int i)
{
    // Lets callers pass -1 for "no selection", or the caret of an empty list.
    if (i < 0 || i >= static_cast<int>(s.items.size()))
        return;
    RECT r = ItemRect(hwnd, s, i);
    InvalidateRect(hwnd, &r, TRUE);
}

// Changes the single selection without scrolling or notifying; callers do that where it is wanted.
// The index must be -1 or valid, as it is not checked here.
void SetSel(HWND hwnd, ListState& s, int index)
{
    if (index == s.sel)
        return;
    InvalidateItem(hwnd, s, s.sel);
    s.sel = index;
    // Clearing the selection leaves the caret where it was, so keyboard focus keeps its place.
    if (index >= 0)
        s.caret = index;
    InvalidateItem(hwnd, s, index);
}

void PaintItem(HWND hwnd, HDC hdc, const ListState& s, int i, const RECT& r)
{
    DWORD style = Style(hwnd);
    bool selected = IsSelected(hwnd, s, i);
    bool caret = s.focus && i == s.caret;
    // The owner draws the whole item, including selection and focus, from the state flags, so
    // nothing is drawn here afterwards.
    if (OwnerDraw(style)) {
        Owner o = OwnerOf(hwnd, s);
        UINT state
            = (selected ? ODS_SELECTED : 0) | (caret ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        DRAWITEMSTRUCT dis { o.type, o.id, static_cast<UINT>(i), ODA_DRAWENTIRE, state, o.item, hdc, r,
            s.items[static_cast<size_t>(i)].data };
        SendMessageW(o.target, WM_DRAWITEM, o.id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    // The DC is shared by the items of one paint, so the colour is restored below; otherwise the
    // highlight text colour would carry over to the next item.
    COLORREF oldText = GetTextColor(hdc);
    if (selected) {
        FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else if (!IsWindowEnabled(hwnd)) {
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    }
    RECT text = r;
    text.left += 2;
    const auto& t = s.items[static_cast<size_t>(i)].text;
    DrawTextW(hdc, t.c_str(), static_cast<int>(t.size()), &text,
        DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((style & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
    SetTextColor(hdc, oldText);
    if (caret)
        DrawFocusRect(hdc, &r);
}

void Paint(HWND hwnd, HDC hdc, ListState& s)
{
    RECT c = ClientRect(hwnd);
    HBRUSH bg = ControlColor(s.combo ? s.combo : hwnd, hdc, WM_CTLCOLORLISTBOX);
    // The whole background is filled here because WM_ERASEBKGND is answered without erasing.
    FillRect(hdc, &c, bg);
    // Without this, text would be drawn on a box of the DC's background colour over the highlight.
    SetBkMode(hdc, TRANSPARENT);
    HGDIOBJ old = SelectObject(hdc, DrawingFont(s.font));
    for (int i = s.top; i < static_cast<int>(s.items.size()); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        // Testing the top edge, not the bottom, lets a last item that is partly visible be drawn.
        if (r.top >= c.bottom)
            break;
        PaintItem(hwnd, hdc, s, i, r);
    }
    // A focused empty list shows the focus where its first item would be.
    if (s.items.empty() && s.focus) {
        RECT r { c.left, c.top, c.right, c.top + std::max(s.itemHeight, 1) };
        DrawFocusRect(hdc, &r);
    }
    SelectObject(hdc, old);
}

// Index -1 asks for the common height, sent to the owner as item 0. A real index must already be
// in items, because its data is read and its height may be written.
void MeasureItem(HWND hwnd, ListState& s, int index)
{
    DWORD style = Style(hwnd);
    if (!OwnerDraw(style))
        return;
    Owner o = OwnerOf(hwnd, s);
    // The current height is filled in beforehand, so an owner that leaves the field alone keeps
    // it.
    MEASUREITEMSTRUCT mis { o.type, o.id, static_cast<UINT>(std::max(index, 0)),
        static_cast<UINT>(ClientRect(hwnd).right), static_cast<UINT>(s.itemHeight), 0 };
    if (index >= 0)
        mis.itemData = s.items[static_cast<size_t>(index)].data;
    SendMessageW(o.target, WM_MEASUREITEM, o.id, reinterpret_cast<LPARAM>(&mis));
    if (index >= 0 && (style & LBS_OWNERDRAWVARIABLE))
        s.items[static_cast<size_t>(index)].height = static_cast<int>(mis.itemHeight);
    else
        s.itemHeight = static_cast<int>(mis.itemHeight);
}

// Asks the owner for the order of two data values. A negative answer puts a before b; both item
// ids are -1 because the values are passed without positions.
int CompareOwnerItems(HWND hwnd, const ListState& s, ULONG_PTR a, ULONG_PTR b)
{
    Owner o = OwnerOf(hwnd, s);
    COMPAREITEMSTRUCT cis { o.type, o.id, o.item, static_cast<UINT>(-1), a, static_cast<UINT>(-1), b, 0 };
    return static_cast<int>(SendMessageW(o.target, WM_COMPAREITEM, o.id, reinterpret_cast<LPARAM>(&cis)));
}

// Returns the index the item ended up at. A sorted insert ignores the index passed in; otherwise a
// negative one appends and one past count fails.
LRESULT Insert(HWND hwnd, ListState& s, int index, LPARAM lParam, bool sorted)
{
    DWORD style = Style(hwnd);
    Item item;
    if (HasStrings(style))
        item.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
    else
        item.data = static_cast<ULONG_PTR>(lParam);
    int count = static_cast<int>(s.items.size());
    if (sorted) {
        index = 0;
        // Stops at the first item that sorts after the new one, so equal items keep their order of
        // insertion. Adding "b" to a, b, c compares 1, 0, -1 and gives index 2.
        while (index < count) {
            int cmp = HasStrings(style)
                ? lstrcmpiW(item.text.c_str(), s.items[static_cast<size_t>(index)].text.c_str())
                : CompareOwnerItems(hwnd, s, item.data, s.items[static_cast<size_t>(index)].data);
            if (cmp < 0)
                break;
            ++index;
        }
    } else if (index < 0) {
        index = count;
    } else if (index > count) {
        return LB_ERR;
    }
    s.items.insert(s.items.begin() + index, item);
    // An item at or after the insertion point moves down, and the selection moves with it: sel 2
    // becomes 3 after an insert at 1. With no selection, -1 is below any index and stays.
    if (s.sel >= index)
        ++s.sel;
    // count is the number before the insert, so the first item put into an empty list keeps the
    // caret at 0.
    if (s.caret >= index && count > 0)
        ++s.caret;
    // Has to come after the insert, since the item is looked up by index, and before UpdateScroll,
    // which uses its height.
    if (style & LBS_OWNERDRAWVARIABLE)
        MeasureItem(hwnd, s, index);
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

// Must run while the item is still in the list. Lists that are not owner-draw report a deletion
// when the item carries non-zero data.
void SendDeleteItem(HWND hwnd, ListState& s, int index)
{
    const Item& it = s.items[static_cast<size_t>(index)];
    if (!OwnerDraw(Style(hwnd)) && it.data == 0)
        return;
    Owner o = OwnerOf(hwnd, s);
    DELETEITEMSTRUCT dis { o.type, o.id, static_cast<UINT>(index), o.item, it.data };
    SendMessageW(o.target, WM_DELETEITEM, o.id, reinterpret_cast<LPARAM>(&dis));
}

// Returns the number of items left. No LBN_SELCHANGE is sent, even when the selected item goes.
LRESULT Delete(HWND hwnd, ListState& s, int index)
{
    if (index < 0 || index >= static_cast<int>(s.items.size()))
        return LB_ERR;
    SendDeleteItem(hwnd, s, index);
    s.items.erase(s.items.begin() + index);
    if (s.sel == index)
        s.sel = -1;
    else if (s.sel > index)
        --s.sel;
    // The caret follows its item up, or steps back when it would fall off the end: with three
    // items and the caret at 2, deleting item 2 moves it to 1. An emptied list gives 0.
    if (s.caret > index || s.caret >= static_cast<int>(s.items.size()))
        s.caret = std::max(s.caret - 1, 0);
    // Fewer items can lower MaxTop, so the old top may now be too far down.
    s.top = std::clamp(s.top, 0, MaxTop(hwnd, s));
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(s.items.size());
}

void Reset(HWND hwnd, ListState& s)
{
    // The owner hears about the items before the list is cleared, while their data can still be
    // read.
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        SendDeleteItem(hwnd, s, i);
    s.items.clear();
    s.sel = -1;
    s.caret = 0;
    s.anchor = 0;
    s.top = 0;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT Find(HWND hwnd, const ListState& s, int start, LPCWSTR text, bool exact)
{
    int count = static_cast<int>(s.items.size());
    if (!text || count == 0)
        return LB_ERR;
    DWORD style = Style(hwnd);
    std::u16string want = text;
    // A start out of range searches from item 0, as -1 does.
    if (start < -1 || start >= count)
        start = -1;
    // Begins after start and wraps, trying start itself last. With five items and start 3 the
    // order is 4, 0, 1, 2, 3.
    for (int n = 1; n <= count; ++n) {
        int i = (start + n) % count;
        const Item& it = s.items[static_cast<size_t>(i)];
        if (!HasStrings(style)) {
            if (it.data == reinterpret_cast<ULONG_PTR>(text))
                return i;
            continue;
        }
        // A prefix search cuts the item to the wanted length, so "ap" matches "Apple" without
        // regard to case. The size test then rejects items shorter than the wanted text.
        std::u16string candidate = exact ? it.text : it.text.substr(0, want.size());
        if (candidate.size() == want.size() && lstrcmpiW(candidate.c_str(), want.c_str()) == 0)
            return i;
    }
    return LB_ERR;
}

// Moves the selection (or caret) as a key or a click asks; notifies when it changed.
void SelectByUser(HWND hwnd, ListState& s, int index, bool extend, bool toggle)
{
    int count = static_cast<int>(s.items.size());
    if (count == 0)
        return;
    // Keys may ask for positions before the first or past the last item; they stop at the ends.
    index = std::clamp(index, 0, count - 1);
    DWORD style = Style(hwnd);
    if (style & LBS_NOSEL)
        return;
    bool changed = false;
    // In this mode moving the caret leaves the flags alone. A toggle flips one item, and that is
    // what triggers a notification.
    if (style & LBS_MULTIPLESEL) {
        InvalidateItem(hwnd, s, s.caret);
        s.caret = index;
        if (toggle) {
            s.items[static_cast<size_t>(index)].selected = !s.items[static_cast<size_t>(index)].selected;
            changed = true;
        }
        InvalidateItem(hwnd, s, index);
    } else if (style & LBS_EXTENDEDSEL) {
        // A plain action restarts the range here, so lo equals hi and one item is selected. With
        // Shift the old anchor stays: anchor 2 and index 5 select 2 to 5 and clear the rest.
        if (!extend)
            s.anchor = index;
        int lo = std::min(s.anchor, index), hi = std::max(s.anchor, index);
        for (int i = 0; i < count; ++i) {
            bool want = (toggle && i == index) ? !s.items[static_cast<size_t>(i)].selected : (i >= lo && i <= hi);
            // A toggle flips the clicked item and leaves the others as they are, whatever the
            // range says.
            if (toggle && i != index)
                want = s.items[static_cast<size_t>(i)].selected;
            if (s.items[static_cast<size_t>(i)].selected != want) {
                s.items[static_cast<size_t>(i)].selected = want;
                changed = true;
            }
        }
        s.caret = index;
        InvalidateRect(hwnd, nullptr, TRUE);
    } else {
        // Compared before SetSel overwrites the old value.
        changed = index != s.sel;
        SetSel(hwnd, s, index);
    }
    // Scrolls before notifying, so the receiver finds the list in its final position.
    EnsureVisible(hwnd, s, index);
    if (changed)
        Notify(hwnd, s, LBN_SELCHANGE);
}

void OnKey(HWND hwnd, ListState& s, WPARAM vk)
{
    int count = static_cast<int>(s.items.size());
    if (count == 0)
        return;
    DWORD style = Style(hwnd);
    // With no selection from is -1, so Down goes to item 0; Up is sent there explicitly.
    int from = MultiSel(style) ? s.caret : (s.sel < 0 ? -1 : s.sel);
    int page = PageSize(hwnd, s);
    int to = from;
    switch (vk) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    // Moves one less than a page: with five items showing, Page Down from the first visible item
    // lands on the last visible one.
    case VK_PRIOR: to = from - (page - 1); break;
    case VK_NEXT: to = from + (page - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_SPACE:
        if (style & LBS_MULTIPLESEL)
            SelectByUser(hwnd, s, s.caret, false, true);
        return;
    default: return;
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    // Shift extends in LBS_EXTENDEDSEL lists; elsewhere it makes no difference to the move.
    SelectByUser(hwnd, s, to, shift && (style & LBS_EXTENDEDSEL), false);
}

// Jumps to the next item starting with the typed character. The search begins after the current
// item and wraps, so repeating a letter steps through the matches.
void OnChar(HWND hwnd, ListState& s, WCHAR ch)
{
    if (ch < u' ' || !HasStrings(Style(hwnd)))
        return;
    WCHAR text[2] { ch, 0 };
    int start = MultiSel(Style(hwnd)) ? s.caret : s.sel;
    LRESULT i = Find(hwnd, s, start, text, false);
    if (i != LB_ERR)
        SelectByUser(hwnd, s, static_cast<int>(i), false, false);
}

void OnScroll(HWND hwnd, ListState& s, WORD code)
{
    int page = PageSize(hwnd, s);
    switch (code) {
    case SB_LINEUP: SetTop(hwnd, s, s.top - 1); break;
    case SB_LINEDOWN: SetTop(hwnd, s, s.top + 1); break;
    // Keeps one item of overlap between pages, but still moves by one when a single item fits.
    case SB_PAGEUP: SetTop(hwnd, s, s.top - std::max(page - 1, 1)); break;
    case SB_PAGEDOWN: SetTop(hwnd, s, s.top + std::max(page - 1, 1)); break;
    case SB_TOP: SetTop(hwnd, s, 0); break;
    case SB_BOTTOM: SetTop(hwnd, s, MaxTop(hwnd, s)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The position is read from the scroll bar because the one in the message has just 16
        // bits.
        SCROLLINFO si { sizeof si, SIF_TRACKPOS, 0, 0, 0, 0, 0 };
        GetScrollInfo(hwnd, SB_VERT, &si);
        SetTop(hwnd, s, si.nTrackPos);
        break;
    }
    default: break;
    }
}

int SelCount(const ListState& s)
{
    return static_cast<int>(std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; }));
}

// The cast turns a WPARAM made from -1 back into a negative number, which is then refused.
bool Valid(const ListState& s, WPARAM i)
{
    return static_cast<int>(i) >= 0 && static_cast<int>(i) < static_cast<int>(s.items.size());
}

void OnCreate(HWND hwnd, ListState& s, DWORD style, const CREATESTRUCTW* cs)
{
    // A drop-down list receives its combo box's window through the creation parameter. It must be
    // set before MeasureItem, which uses it to find the owner.
    if (style & LBS_COMBOBOX)
        s.combo = cs && cs->lpCreateParams ? static_cast<HWND>(cs->lpCreateParams) : nullptr;
    s.wantsBar = (style & WS_VSCROLL) != 0;
    // Set first, because MeasureItem offers this height to the owner as the default.
    s.itemHeight = FontHeight(hwnd, nullptr);
    // Fixed-height lists are measured once, here; variable ones are measured item by item in
    // Insert.
    if (style & LBS_OWNERDRAWFIXED)
        MeasureItem(hwnd, s, -1);
    UpdateScroll(hwnd, s);
}

void OnNcDestroy(HWND hwnd, ListState& s)
{
    const int count = static_cast<int>(s.items.size());
    for (int i = 0; i < count; ++i)
        SendDeleteItem(hwnd, s, i);
    // s refers to the state destroyed here, so nothing may use it afterwards.
    DestroyState<ListState>(hwnd);
}

void OnSetFont(HWND hwnd, ListState& s, DWORD style, HFONT font, bool redraw)
{
    s.font = font;
    // In owner-draw lists the height is the owner's choice, so a new font leaves it alone.
    if (!OwnerDraw(style))
        s.itemHeight = FontHeight(hwnd, s.font);
    UpdateScroll(hwnd, s);
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

void OnFocus(HWND hwnd, ListState& s, bool focus)
{
    s.focus = focus;
    // The caret item is repainted because its focus rectangle appears or disappears.
    InvalidateItem(hwnd, s, s.caret);
    Notify(hwnd, s, focus ? LBN_SETFOCUS : LBN_KILLFOCUS);
}

// The dropped list of a combo box: a press away from it closes it without a choice.
void OnComboButtonDown(HWND hwnd, ListState& s, POINT pt)
{
    bool outside = false;
    int i = ItemAt(hwnd, s, pt, &outside);
    // An empty list also counts as outside, so past this test i is a real item.
    if (outside) {
        SendMessageW(s.combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCANCEL), reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    // This just highlights the item; the choice is reported on release, in OnButtonUp.
    SetSel(hwnd, s, i);
    s.tracking = true;
}

void OnButtonDown(HWND hwnd, ListState& s, DWORD style, WPARAM keys, POINT pt)
{
    if (s.combo) {
        OnComboButtonDown(hwnd, s, pt);
        return;
    }
    SetFocus(hwnd);
    int i = ItemAt(hwnd, s, pt);
    if (i >= 0) {
        bool ctrl = (keys & MK_CONTROL) != 0, shift = (keys & MK_SHIFT) != 0;
        // LBS_MULTIPLESEL toggles on a plain click, while LBS_EXTENDEDSEL needs Ctrl for that and
        // Shift to extend the range.
        SelectByUser(hwnd, s, i, shift && (style & LBS_EXTENDEDSEL),
            (style & LBS_MULTIPLESEL) || (ctrl && (style & LBS_EXTENDEDSEL)));
    }
    s.tracking = true;
    // Capture keeps mouse moves coming once the pointer leaves the window, which dragging beyond
    // an edge relies on.
    SetCapture(hwnd);
}

void OnMouseMove(HWND hwnd, ListState& s, DWORD style, POINT pt)
{
    // In a drop-down list the highlight follows the pointer even with no button down, and the
    // combo box is not notified.
    if (s.combo) {
        bool outside = false;
        int i = ItemAt(hwnd, s, pt, &outside);
        if (!outside && i >= 0)
            SetSel(hwnd, s, i);
        return;
    }
    if (s.tracking && GetCapture() == hwnd && !(style & LBS_MULTIPLESEL)) {
        int i = ItemAt(hwnd, s, pt);
        // Moves within the current item are ignored. In LBS_EXTENDEDSEL lists the drag keeps the
        // anchor set by the press, so it selects the range from there.
        if (i >= 0 && i != (MultiSel(style) ? s.caret : s.sel))
            SelectByUser(hwnd, s, i, (style & LBS_EXTENDEDSEL) != 0, false);
    }
}

void OnButtonUp(HWND hwnd, ListState& s, POINT pt)
{
    if (s.combo) {
        bool outside = false;
        ItemAt(hwnd, s, pt, &outside);
        s.tracking = false;
        // A release on an item reports LBN_SELCHANGE even if the selection did not change, so
        // choosing the current item again still reaches the combo box.
        if (!outside)
            SendMessageW(s.combo, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
        return;
    }
    if (s.tracking) {
        s.tracking = false;
        if (GetCapture() == hwnd)
            ReleaseCapture();
    }
}

// Multiple-selection lists answer with the caret. In the others, no selection is -1, which equals
// LB_ERR.
LRESULT GetCurSel(const ListState& s, DWORD style)
{
    if (MultiSel(style))
        return s.items.empty() ? LB_ERR : s.caret;
    return s.sel;
}

LRESULT SetCurSel(HWND hwnd, ListState& s, DWORD style, WPARAM i)
{
    if (MultiSel(style))
        return LB_ERR;
    // Passing -1 is the way to clear the selection; the answer is LB_ERR in that case too.
    if (!Valid(s, i)) {
        SetSel(hwnd, s, -1);
        return LB_ERR;
    }
    SetSel(hwnd, s, static_cast<int>(i));
    EnsureVisible(hwnd, s, static_cast<int>(i));
    return static_cast<LRESULT>(i);
}

// Lists without strings hand out the item's data instead of its text.
LRESULT GetText(const ListState& s, DWORD style, WPARAM i, LPARAM out)
{
    if (!Valid(s, i) || !out)
        return LB_ERR;
    const Item& it = s.items[i];
    if (!HasStrings(style)) {
        *reinterpret_cast<ULONG_PTR*>(out) = it.data;
        return sizeof(ULONG_PTR);
    }
    // The buffer's size is not known here. The caller must provide room for the length
    // LB_GETTEXTLEN reports plus the terminating zero, which the returned length leaves out.
    auto* text = reinterpret_cast<LPWSTR>(out);
    std::copy(it.text.begin(), it.text.end(), text);
    text[it.text.size()] = 0;
    return static_cast<LRESULT>(it.text.size());
}

LRESULT GetTextLength(const ListState& s, DWORD style, WPARAM i)
{
    if (!Valid(s, i))
        return LB_ERR;
    return HasStrings(style) ? static_cast<LRESULT>(s.items[i].text.size()) : sizeof(ULONG_PTR);
}

// Works for string lists as well; non-zero data there makes a later deletion send WM_DELETEITEM.
LRESULT SetItemData(ListState& s, WPARAM i, LPARAM data)
{
    if (!Valid(s, i))
        return LB_ERR;
    s.items[i].data = static_cast<ULONG_PTR>(data);
    return TRUE;
}

LRESULT SelectString(HWND hwnd, ListState& s, DWORD style, int after, LPCWSTR prefix)
{
    LRESULT i = Find(hwnd, s, after, prefix, false);
    // A multiple-selection list still gets the index found, but its selection stays unchanged.
    if (i != LB_ERR && !MultiSel(style)) {
        SetSel(hwnd, s, static_cast<int>(i));
        EnsureVisible(hwnd, s, static_cast<int>(i));
    }
    return i;
}

LRESULT SetTopIndex(HWND hwnd, ListState& s, WPARAM i)
{
    // An empty list accepts any index, and SetTop brings it to 0.
    if (!s.items.empty() && !Valid(s, i))
        return LB_ERR;
    SetTop(hwnd, s, static_cast<int>(i));
    return LB_OKAY;
}

// Variable-height lists set one item's height, the others the height of all.
LRESULT SetItemHeight(HWND hwnd, ListState& s, DWORD style, WPARAM i, int height)
{
    // Accepts heights from 1 to 255.
    if (height <= 0 || height > 255)
        return LB_ERR;
    if (style & LBS_OWNERDRAWVARIABLE) {
        if (!Valid(s, i))
            return LB_ERR;
        s.items[i].height = height;
    } else {
        s.itemHeight = height;
    }
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// An empty list still answers for item 0.
LRESULT GetItemRect(HWND hwnd, const ListState& s, WPARAM i, LPARAM out)
{
    // In the empty case HeightOf falls back to the common height, so the answer is one blank row
    // at the top.
    if (!out || (!Valid(s, i) && !(s.items.empty() && i == 0)))
        return LB_ERR;
    *reinterpret_cast<RECT*>(out) = ItemRect(hwnd, s, static_cast<int>(i));
    return LB_OKAY;
}

LRESULT ItemFromPoint(HWND hwnd, const ListState& s, POINT pt)
{
    bool outside = false;
    int i = ItemAt(hwnd, s, pt, &outside);
    // The low word is the nearest item and the high word is 1 for a point outside. Below the last
    // of five items this gives 4 and 1; an empty list gives 0 and 1.
    return MAKELRESULT(static_cast<WORD>(std::max(i, 0)), outside ? 1 : 0);
}

// Item -1 selects or clears all.
LRESULT SetSelected(HWND hwnd, ListState& s, DWORD style, bool select, int i)
{
    if (!MultiSel(style))
        return LB_ERR;
    if (i == -1) {
        for (auto& it : s.items)
            it.selected = select;
    } else if (Valid(s, static_cast<WPARAM>(i))) {
        s.items[static_cast<size_t>(i)].selected = select;
        // Changing one item moves the caret to it; changing the whole list does not.
        s.caret = i;
    } else {
        return LB_ERR;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// Writes the selected indices in ascending order, stops at capacity, and returns how many were
// written. out needs room for capacity entries.
LRESULT GetSelItems(const ListState& s, DWORD style, WPARAM capacity, int* out)
{
    if (!MultiSel(style))
        return LB_ERR;
    const int count = static_cast<int>(s.items.size());
    int n = 0;
    for (int i = 0; i < count && n < static_cast<int>(capacity); ++i)
        if (s.items[static_cast<size_t>(i)].selected)
            out[n++] = i;
    return n;
}

// LB_SELITEMRANGE packs the range in lParam and says whether to select; LB_SELITEMRANGEEX
// selects from wParam to lParam, or clears when the range runs backwards.
LRESULT SelectRange(HWND hwnd, ListState& s, DWORD style, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!MultiSel(style))
        return LB_ERR;
    int from = message == LB_SELITEMRANGE ? LOWORD(lParam) : static_cast<int>(wParam);
    int to = message == LB_SELITEMRANGE ? HIWORD(lParam) : static_cast<int>(lParam);
    // Worked out before the swap below, which would hide the direction. For LB_SELITEMRANGEEX, 2
    // to 5 selects those items and 5 to 2 clears them.
    bool select = message == LB_SELITEMRANGE ? wParam != 0 : from <= to;
    if (from > to)
        std::swap(from, to);
    const int count = static_cast<int>(s.items.size());
    // Parts of the range outside the list are ignored; an empty list has an upper bound of -1 and
    // the loop does not run.
    for (int i = std::max(from, 0); i <= std::min(to, count - 1); ++i)
        s.items[static_cast<size_t>(i)].selected = select;
    InvalidateRect(hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// Moves and reveals the caret without touching the selection or notifying.
LRESULT SetCaretIndex(HWND hwnd, ListState& s, WPARAM i)
{
    if (!Valid(s, i))
        return LB_ERR;
    s.caret = static_cast<int>(i);
    EnsureVisible(hwnd, s, s.caret);
    InvalidateRect(hwnd, nullptr, TRUE);
    return LB_OKAY;
}

LRESULT SetAnchorIndex(ListState& s, WPARAM i)
{
    if (!Valid(s, i))
        return LB_ERR;
    s.anchor = static_cast<int>(i);
    return LB_OKAY;
}

// Serves both window classes. Messages that arrive before the state exists or after it is
// destroyed go to DefWindowProcW.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<ListState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ListState* s = StateOf<ListState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const DWORD style = Style(hwnd);
    // Decoded for every message but meaningful just in the cases that use them; text must not be
    // read elsewhere, as lParam may not be a pointer.
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    const auto* text = reinterpret_cast<LPCWSTR>(lParam);
    switch (message) {
    case WM_CREATE: OnCreate(hwnd, *s, style, reinterpret_cast<CREATESTRUCTW*>(lParam)); return 0;
    case WM_NCDESTROY: OnNcDestroy(hwnd, *s); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_SIZE:
        // A taller window fits more items, which can lower MaxTop below the current top.
        s->top = std::clamp(s->top, 0, MaxTop(hwnd, *s));
        UpdateScroll(hwnd, *s);
        return 0;
    case WM_SETFONT: OnSetFont(hwnd, *s, style, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    // Stops a dialog from using arrow keys and typed characters for its own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocus(hwnd, *s, message == WM_SETFOCUS); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, *s, style, wParam, at); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *s, style, at); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, *s, at); return 0;
    case WM_LBUTTONDBLCLK:
        // In a drop-down list the second click of a quick pair acts as an ordinary press, so it
        // can still choose an item.
        if (s->combo)
            return ListBoxProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
        Notify(hwnd, *s, LBN_DBLCLK);
        return 0;
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_KEYDOWN: OnKey(hwnd, *s, wParam); return 0;
    case WM_CHAR: OnChar(hwnd, *s, static_cast<WCHAR>(wParam)); return 0;
    case WM_VSCROLL: OnScroll(hwnd, *s, LOWORD(wParam)); return 0;
    // Rolling forward gives a positive delta and lowers top. Multiplying before dividing keeps
    // partial notches: a delta of 40 gives 40 * 3 / 120 = 1 item.
    case WM_MOUSEWHEEL: SetTop(hwnd, *s, s->top - GET_WHEEL_DELTA_WPARAM(wParam) * kWheelLines / WHEEL_DELTA); return 0;
    case LB_ADDSTRING: return Insert(hwnd, *s, -1, lParam, (style & LBS_SORT) != 0);
    // Goes in at the given index even when the list has LBS_SORT, unlike LB_ADDSTRING.
    case LB_INSERTSTRING: return Insert(hwnd, *s, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING: return Delete(hwnd, *s, static_cast<int>(wParam));
    case LB_RESETCONTENT: Reset(hwnd, *s); return 0;
    case LB_GETCOUNT: return static_cast<LRESULT>(s->items.size());
    case LB_GETCURSEL: return GetCurSel(*s, style);
    case LB_SETCURSEL: return SetCurSel(hwnd, *s, style, wParam);
    case LB_GETTEXT: return GetText(*s, style, wParam, lParam);
    case LB_GETTEXTLEN: return GetTextLength(*s, style, wParam);
    case LB_GETITEMDATA: return Valid(*s, wParam) ? static_cast<LRESULT>(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA: return SetItemData(*s, wParam, lParam);
    case LB_FINDSTRING: return Find(hwnd, *s, static_cast<int>(wParam), text, false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, *s, static_cast<int>(wParam), text, true);
    case LB_SELECTSTRING: return SelectString(hwnd, *s, style, static_cast<int>(wParam), text);
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: return SetTopIndex(hwnd, *s, wParam);
    case LB_GETITEMHEIGHT: return HeightOf(hwnd, *s, static_cast<int>(wParam));
    case LB_SETITEMHEIGHT: return SetItemHeight(hwnd, *s, style, wParam, LOWORD(lParam));
    case LB_GETITEMRECT: return GetItemRect(hwnd, *s, wParam, lParam);
    case LB_ITEMFROMPOINT: return ItemFromPoint(hwnd, *s, at);
    case LB_SETSEL: return SetSelected(hwnd, *s, style, wParam != 0, static_cast<int>(lParam));
    case LB_GETSEL: return Valid(*s, wParam) ? (IsSelected(hwnd, *s, static_cast<int>(wParam)) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: return MultiSel(style) ? SelCount(*s) : LB_ERR;
    case LB_GETSELITEMS: return GetSelItems(*s, style, wParam, reinterpret_cast<int*>(lParam));
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: return SelectRange(hwnd, *s, style, message, wParam, lParam);
    case LB_SETCARETINDEX: return SetCaretIndex(hwnd, *s, wParam);
    case LB_GETCARETINDEX: return s->caret;
    case LB_SETANCHORINDEX: return SetAnchorIndex(*s, wParam);
    case LB_GETANCHORINDEX: return s->anchor;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

// Both classes share ListBoxProc, which tells a combo box's list by its LBS_COMBOBOX style and not
// by class name. CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive.
void RegisterListBoxClasses()
{
    RegisterControlClass(WC_LISTBOXW, ListBoxProc, CS_DBLCLKS | CS_PARENTDC, 32512);
    RegisterControlClass(user::ctl::kComboListClass, ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, 32512);
}

} // namespace user::detail
