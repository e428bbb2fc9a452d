/*
 * Turns an existing push button into an owner-drawn colour button with a popup colour picker.
 * SubclassButton enters it in a process-wide map and hooks the parent, whose draw and click
 * messages are routed to the right button through that map. Click runs the picker as a modal loop
 * in RunPicker and reports to the parent by WM_NOTIFY. In the loop, mouse and keys meet in
 * MakeHot, which moves the highlight and sets the candidate colour; m_colour takes it on a pick,
 * or at once while tracking.
 */
#include "color/CColorButton.h"

#include "common/windows/WindowDrawing.h"
#include "commctrl.h"
#include "commdlg.h"
#include "libloaderapi.h"
#include "winuserctl.h"
#include "winuserpaint.h"

#include <map>

using namespace common;

namespace skin {

namespace {

constexpr WCHAR kPickerClass[] = u"ColorPicker";
// Pixels on each side of a text row and of a colour cell. RunPicker adds 2 * (2 + 3) = 10 to the
// text size, and DrawCell takes the same 5 off each side again.
constexpr int kTextMargin = 2, kTextBorder = 3, kCellBorder = 2;

// Finds the object for a button window. The map does not own the objects; Forget takes an entry
// out.
std::map<HWND, CColorButton*>& Buttons()
{
    static std::map<HWND, CColorButton*> map;
    return map;
}

// The 16 custom colours of the colour dialog, kept for the life of the process.
COLORREF g_customColours[16] { 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
    0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF };

void Fill(HDC dc, RECT r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Blends roughly four parts menu colour with one part highlight, channel by channel. The weights
// add up to 255 while the shift divides by 256, so a result cannot overflow a byte: 240 and 120
// give 55440 >> 8 = 216.
COLORREF Mix(COLORREF menu, COLORREF highlight)
{
    auto channel = [](int a, int b) { return BYTE((a * 207 + b * 48) >> 8); };
    return RGB(channel(GetRValue(menu), GetRValue(highlight)), channel(GetGValue(menu), GetGValue(highlight)),
        channel(GetBValue(menu), GetBValue(highlight)));
}

LRESULT CALLBACK PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Null until RunPicker stores the pointer after creation, so messages sent while the window is
    // being created get the default handling.
    auto* button = reinterpret_cast<CColorButton*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_PAINT && button) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        button->PaintPicker(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

CColorButton::CColorButton() = default;

CColorButton::~CColorButton()
{
    // Done first, so that the parent's messages can no longer be routed to this object through the
    // map.
    Forget();
    if (m_parent.m_hWnd && ::IsWindow(m_parent.m_hWnd)) {
        const HWND parent = m_parent.m_hWnd;
        m_parent.UnsubclassWindow();
        // Another colour button of the same parent takes over routing its parent's messages.
        for (auto& [window, button] : Buttons()) {
            // Picks a button that lives, has the same parent and does not hook a parent yet.
            // Without this handover the remaining buttons would no longer be drawn or opened
            // through the parent.
            if (button != this && !button->m_parent.m_hWnd && ::IsWindow(window) && ::GetParent(window) == parent) {
                button->m_parent.SubclassWindow(parent);
                break;
            }
        }
    }
    if (m_popupFont)
        DeleteObject(m_popupFont);
}

void CColorButton::Forget()
{
    // The process-wide map never keeps a button whose window or object is gone.
    if (m_subclassed) {
        // The entry goes only if it is still this object's; another object may have been
        // registered for the same window since.
        auto it = Buttons().find(m_subclassed);
        if (it != Buttons().end() && it->second == this)
            Buttons().erase(it);
    }
    m_subclassed = nullptr;
}

CColorButton* CColorButton::FromButton(HWND button)
{
    auto it = Buttons().find(button);
    return it == Buttons().end() ? nullptr : it->second;
}

// The button must already have its parent, which is read once here. The low four style bits hold
// the button type and are replaced by BS_OWNERDRAW, so that the parent receives WM_DRAWITEM for
// it.
BOOL CColorButton::SubclassButton(HWND button)
{
    const HWND parent = ::GetParent(button);
    // One subclass of a parent serves all its colour buttons (its handlers find each button
    // through the map); a second one on the same window would call itself without end.
    bool parentServed = false;
    for (const auto& [window, other] : Buttons())
        parentServed = parentServed || (other != this && other->m_parent.m_hWnd == parent);
    Buttons()[button] = this;
    m_subclassed = button;
    SubclassWindow(button);
    if (!parentServed)
        m_parent.SubclassWindow(parent);
    ::SetWindowLongPtrW(button, GWL_STYLE, (::GetWindowLongPtrW(button, GWL_STYLE) & ~0x0FL) | BS_OWNERDRAW);
    return TRUE;
}

// Sets the colour from code; unlike a pick, this sends no notification.
void CColorButton::SetColor(COLORREF colour)
{
    m_colour = colour;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Null counts as empty, and an empty text leaves the default row out of the picker.
void CColorButton::SetDefaultText(LPCWSTR text)
{
    m_defaultText = text ? text : u"";
}

// As above, an empty text leaves out the custom colour row, and with it the way to the colour
// dialog.
void CColorButton::SetCustomText(LPCWSTR text)
{
    m_customText = text ? text : u"";
}

// The destructor does not delete the image, so it must stay alive as long as the button may paint.
// Mode 1 makes DrawButton draw this picture and nothing else.
void CColorButton::SetSkinImage(Gdiplus::Image* image, int mode)
{
    m_skin = image;
    m_skinMode = mode;
}

// Sends the current m_colour, so callers change it first. The structure lives on the stack and the
// call is synchronous: a parent that needs the data later has to copy it.
void CColorButton::Notify(UINT code, bool valid)
{
    ColorButtonNotify n {};
    n.hdr.hwndFrom = m_hWnd;
    n.hdr.idFrom = UINT_PTR(::GetDlgCtrlID(m_hWnd));
    n.hdr.code = code;
    n.colourValid = valid;
    n.colour = m_colour;
    ::SendMessageW(::GetParent(m_hWnd), WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n));
}

// The parent gets CLRBN_DROPDOWN, then CLRBN_SELCHANGE if the colour changed, then CLRBN_CLOSEUP,
// and last CLRBN_SELENDOK or CLRBN_SELENDCANCEL. While tracking, more CLRBN_SELCHANGE messages
// come in between, from MakeHot.
void CColorButton::Click()
{
    m_popupOpen = 1;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    Notify(CLRBN_DROPDOWN);
    // Read after the drop-down notification, so a colour the parent sets in answer to it counts as
    // the starting one.
    const COLORREF before = m_colour;
    const bool picked = RunPicker();
    m_popupOpen = 0;
    UINT end = CLRBN_SELENDCANCEL;
    if (picked) {
        if (m_colour != before)
            Notify(CLRBN_SELCHANGE);
        end = CLRBN_SELENDOK;
    } else if (m_track && m_colour != before) {
        m_colour = before; // a cancelled track puts the colour back
        Notify(CLRBN_SELCHANGE);
    }
    Notify(CLRBN_CLOSEUP);
    Notify(end);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Shows the popup and runs its own message loop until a cell is picked or the picker is cancelled.
// True means m_colour holds the pick. If the popup cannot be created the result is false, which
// Click reports as a cancel.
bool CColorButton::RunPicker()
{
    m_hot = m_start = kCellNone;
    m_pickerColour = m_colour;
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    m_popupFont = CreateFontIndirectW(&metrics.lfMessageFont);

    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_CLASSDC | CS_SAVEBITS;
    wc.lpfnWndProc = PickerProc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A window class takes a system colour as its index plus one, because 0 would mean no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
    wc.lpszClassName = kPickerClass;
    wc.hInstance = GetModuleHandleW(nullptr);
    RegisterClassExW(&wc);

    RECT button {};
    ::GetWindowRect(m_hWnd, &button);
    // Created hidden at a stand-by size; the real size needs the text extents, which are measured
    // next.
    m_picker = ::CreateWindowExW(0, kPickerClass, u"", WS_POPUP, button.left, button.bottom, 100, 100,
        ::GetParent(m_hWnd), nullptr, wc.hInstance, nullptr);
    bool picked = false;
    if (m_picker) {
        ::SetWindowLongPtrW(m_picker, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Layout: the larger text extent of the two rows, plus highlight border and margin.
        SIZE text {};
        HDC dc = ::GetDC(m_picker);
        HGDIOBJ old = SelectObject(dc, m_popupFont);
        for (const std::u16string* t : { &m_defaultText, &m_customText }) {
            if (t->empty())
                continue;
            SIZE s {};
            GetTextExtentPoint32W(dc, t->c_str(), int(t->size()), &s);
            text.cx = std::max(text.cx, s.cx);
            text.cy = std::max(text.cy, s.cy);
        }
        SelectObject(dc, old);
        ::ReleaseDC(m_picker, dc);
        const bool hasDefault = !m_defaultText.empty(), hasCustom = !m_customText.empty();
        if (hasDefault || hasCustom) {
            text.cx += 2 * (kTextMargin + kTextBorder);
            text.cy += 2 * (kTextMargin + kTextBorder);
        }
        m_layout = LayOutColorPicker(text, hasDefault, hasCustom);
        const int mx = GetSystemMetrics(SM_CXEDGE), my = GetSystemMetrics(SM_CYEDGE);
        // Sized before OffsetLayout moves the cells inward by one edge. Measured afterwards, the
        // right and bottom would count that edge a third time.
        RECT window { button.left, button.bottom, button.left + m_layout.customRow.right + 2 * mx,
            button.bottom + m_layout.customRow.bottom + 2 * my };
        OffsetLayout(m_layout, mx, my);
        MONITORINFO info {};
        info.cbSize = sizeof info;
        // The primary screen serves as the work area if the monitor query fails.
        RECT work { 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) };
        if (GetMonitorInfoW(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &info))
            work = info.rcWork;
        window = FitOnWorkArea(window, work, button.bottom - button.top);
        ::MoveWindow(m_picker, window.left, window.top, window.right - window.left, window.bottom - window.top, FALSE);
        // The cell of the current colour, which DrawCell marks with a blended fill.
        m_start = StartCellOf(m_colour, hasDefault, hasCustom);
        AddCellTips();
        ::ShowWindow(m_picker, SW_SHOWNA);
        ::UpdateWindow(m_picker);

        ::SetCapture(m_picker);
        bool done = false;
        MSG msg {};
        // Losing the capture to another window also ends the loop, with picked still false.
        while (!done && ::GetCapture() == m_picker) {
            if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
                // Puts the quit message back so that the outer message loop ends too.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            // The loop handles mouse moves without dispatching them, so the tooltip sees them only
            // by this relay.
            if (m_tips)
                ::SendMessageW(m_tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
            switch (msg.message) {
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP: {
                // Signed coordinates matter: under capture the mouse can be left of or above the
                // window, which gives negative values.
                POINT p { GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam) };
                if (msg.hwnd != m_picker)
                    ::MapWindowPoints(msg.hwnd, m_picker, &p, 1);
                const int cell = HitTestColorPicker(m_layout, p);
                if (cell != m_hot)
                    MakeHot(cell);
                // Any release closes the picker; one that hits no cell counts as a cancel.
                if (msg.message == WM_LBUTTONUP) {
                    picked = cell != kCellNone;
                    done = true;
                }
                break;
            }
            case WM_RBUTTONDOWN: done = true; break;
            case WM_KEYDOWN: OnPickerKey(msg.wParam, done, picked); break;
            case WM_KEYUP: break;
            // Everything else is dispatched, so the popup and other windows of the thread go on
            // painting.
            default: DispatchMessageW(&msg); break;
            }
        }
        // Released only if still held here, so as not to take it from a window that has captured
        // the mouse since.
        if (::GetCapture() == m_picker)
            ::ReleaseCapture();
        if (m_tips)
            ::DestroyWindow(m_tips);
        m_tips = nullptr;
        ::DestroyWindow(m_picker);
        m_picker = nullptr;
        // The dialog opens after the popup is gone. Cancelling it cancels the whole pick.
        if (picked && m_hot == kCellCustom) {
            CHOOSECOLORW cc {};
            cc.lStructSize = sizeof cc;
            cc.hwndOwner = m_hWnd;
            cc.lpCustColors = g_customColours;
            // Without CC_RGBINIT the dialog starts at black, so colour 0 needs no flag.
            cc.Flags = CC_FULLOPEN | CC_ANYCOLOR | (m_colour != 0 ? CC_RGBINIT : 0);
            cc.rgbResult = m_colour;
            if (ChooseColorW(&cc))
                m_colour = cc.rgbResult;
            else
                picked = false;
        } else if (picked) {
            m_colour = m_pickerColour;
        }
    }
    if (m_popupFont)
        DeleteObject(m_popupFont);
    // Cleared so that the destructor does not delete the font a second time.
    m_popupFont = nullptr;
    // Works only once the popup is destroyed; the next opening registers the class again.
    UnregisterClassW(kPickerClass, GetModuleHandleW(nullptr));
    return picked;
}

// Each colour cell names its colour. The cells share the popup window, so each tool has an id
// of its own (one shared id would leave only the last cell's name).
void CColorButton::AddCellTips()
{
    m_tips = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_picker, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Without a tooltip window the picker still works, only without the colour names.
    if (!m_tips)
        return;
    for (int i = 0; i < kColorCount; ++i) {
        TOOLINFOW tool {};
        tool.cbSize = sizeof tool;
        tool.hwnd = m_picker;
        tool.uId = UINT_PTR(i + 1);
        // Relies on m_layout being already shifted inside the window edge, so RunPicker calls this
        // after OffsetLayout.
        tool.rect = CellRect(i);
        // lpszText wants a writable buffer; this copy lasts until the message has been handled.
        std::u16string name = kColorTable[size_t(i)].name;
        tool.lpszText = name.data();
        ::SendMessageW(m_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// Cells are numbered row by row: index kColorColumns is the first cell of the second row.
RECT CColorButton::CellRect(int index) const
{
    const int x = m_layout.grid.left + (index % kColorColumns) * kColorCell;
    const int y = m_layout.grid.top + (index / kColorColumns) * kColorCell;
    return { x, y, x + kColorCell, y + kColorCell };
}

void CColorButton::OnPickerKey(WPARAM key, bool& done, bool& picked)
{
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        // With no cell hot, Enter and Space close the picker as a cancel.
        if (m_hot == kCellNone)
            m_pickerColour = m_colour;
        picked = m_hot != kCellNone;
        done = true;
        return;
    case VK_ESCAPE:
        m_pickerColour = m_colour;
        picked = false;
        done = true;
        return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        // Left and right move by one cell, up and down by a whole grid row.
        const int step = key == VK_LEFT ? -1 : key == VK_RIGHT ? 1 : key == VK_UP ? -kColorColumns : kColorColumns;
        MakeHot(StepColorPicker(m_hot, step, m_layout.hasDefault, m_layout.hasCustom));
        return;
    }
    default: return;
    }
}

// Moves the highlight to a cell and makes its colour the candidate. An index past the grid stands
// for the custom row.
void CColorButton::MakeHot(int index)
{
    if (index >= kColorCount)
        index = kCellCustom;
    const int old = m_hot;
    // Set before the redraws, because DrawCell compares with m_hot: the old cell then loses its
    // highlight and the new one gains it.
    m_hot = index;
    if (m_picker) {
        HDC dc = ::GetDC(m_picker);
        DrawCell(dc, old);
        DrawCell(dc, m_hot);
        ::ReleaseDC(m_picker, dc);
    }
    // The "More Colors..." cell stands for its own colour while hot; the colour a pick applies
    // stays until the colour dialog gives one.
    bool hasColour = true;
    if (index == kCellDefault)
        m_pickerColour = kColorAutomatic;
    else if (index >= 0)
        m_pickerColour = kColorTable[size_t(index)].colour;
    else if (index != kCellCustom)
        hasColour = false;
    // While tracking, the button takes on the hot colour at once and the parent is told; Click
    // restores the former colour if the picker is cancelled.
    if (m_track && hasColour) {
        m_colour = index == kCellCustom ? m_customCellColour : m_pickerColour;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        Notify(CLRBN_SELCHANGE, hasColour);
    }
}

// Draws one text row or colour cell. An index that names no cell, or a row left out of the layout,
// draws nothing, so MakeHot can pass kCellNone.
void CColorButton::DrawCell(HDC dc, int index)
{
    RECT r {};
    bool text = true;
    if (index == kCellCustom && m_layout.hasCustom)
        r = m_layout.customRow;
    else if (index == kCellDefault && m_layout.hasDefault)
        r = m_layout.defaultRow;
    else if (index >= 0 && index < kColorCount) {
        text = false;
        r = CellRect(index);
    } else {
        return;
    }
    const COLORREF menu = GetSysColor(COLOR_MENU), highlight = GetSysColor(COLOR_HIGHLIGHT);
    const int margin = text ? kTextMargin : 0, border = text ? kTextBorder : kCellBorder;
    COLORREF textColour = GetSysColor(COLOR_MENUTEXT);
    const bool hot = index == m_hot, start = index == m_start;
    if (hot || start) {
        if (margin) {
            Fill(dc, r, menu);
            InflateRect(&r, -margin, -margin);
        }
        Fill(dc, r, highlight);
        InflateRect(&r, -1, -1);
        // The hot cell is filled with the full highlight. The starting cell gets the blend inside
        // a highlight outline.
        Fill(dc, r, hot ? highlight : Mix(menu, highlight));
        // One pixel of the border went to the outline, so only the rest is taken off. Both
        // branches thus inset equally: 5 pixels for text, 2 for a colour cell.
        InflateRect(&r, -(border - 1), -(border - 1));
        if (hot)
            textColour = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        Fill(dc, r, menu);
        InflateRect(&r, -(margin + border), -(margin + border));
    }
    if (text) {
        const std::u16string& label = index == kCellCustom ? m_customText : m_defaultText;
        HGDIOBJ old = SelectObject(dc, m_popupFont);
        SetBkMode(dc, TRANSPARENT);
        ::SetTextColor(dc, textColour);
        DrawTextW(dc, label.c_str(), int(label.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        SelectObject(dc, old);
    } else {
        // A one-pixel shadow frame around the colour sample.
        Fill(dc, r, GetSysColor(COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
        Fill(dc, r, kColorTable[size_t(index)].colour);
    }
}

// Draws the raised edge and then every cell, with the hot and start marks as they stand now.
void CColorButton::PaintPicker(HDC dc)
{
    RECT client {};
    ::GetClientRect(m_picker, &client);
    DrawEdge(dc, &client, EDGE_RAISED, BF_RECT);
    if (m_layout.hasDefault)
        DrawCell(dc, kCellDefault);
    for (int i = 0; i < kColorCount; ++i)
        DrawCell(dc, i);
    if (m_layout.hasCustom)
        DrawCell(dc, kCellCustom);
}

void CColorButton::DrawButton(const DRAWITEMSTRUCT* item)
{
    HDC dc = item->hDC;
    RECT r = item->rcItem;
    // The button stays drawn as pressed while the popup is open, although the mouse button is up
    // by then.
    const bool selected = (item->itemState & ODS_SELECTED) || m_popupOpen;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    if (m_skinMode == 1) {
        DrawSkinImageState(m_skin, dc, (item->itemState & ODS_SELECTED) ? 2 : 0, 0, 0);
        return;
    }
    if (m_fill != kColorNone)
        Fill(dc, r, m_fill);
    DrawFrameControl(
        dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (selected ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
    InflateRect(&r, -2, -2); // inside the push-button frame
    if (selected)
        OffsetRect(&r, 1, 1);
    if ((item->itemState & ODS_FOCUS) || m_popupOpen) {
        RECT focus = r;
        focus.right -= 1;
        DrawFocusRect(dc, &focus);
    }
    const int ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
    InflateRect(&r, -ex, -ey);
    // With right = 50 and c = 10 the arrow's corners are (46, 9), (50, 9) and (48, 11): 4 pixels
    // wide, 2 high, pointing down.
    const int right = r.right - ex / 2, c = (r.top + r.bottom) / 2;
    const POINT arrow[3] { { right - 4, c - 1 }, { right, c - 1 }, { right - 2, c + 1 } };
    const COLORREF ink = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    HBRUSH brush = CreateSolidBrush(ink);
    HPEN pen = CreatePen(PS_SOLID, 1, ink);
    HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
    Polygon(dc, arrow, 3);
    // The old objects go back first, since GDI objects must not be deleted while selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
    // From here r shrinks leftwards from the arrow. With ex = 2 and right = 50 the etched line
    // ends at 45 and the colour sample at 40.
    r.right = right - 4 - ex / 2;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RIGHT);
    r.right -= 2 * ex + 1;
    // A disabled button and the automatic colour show no sample.
    if (!disabled && m_colour != kColorAutomatic) {
        Fill(dc, r, m_colour);
        FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
}

LRESULT CColorButton::OnMouseMove(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Asks for the leave message once per visit; OnMouseLeave clears the flag so that the next
    // visit asks again.
    if (!m_mouseOver) {
        m_mouseOver = 1;
        TRACKMOUSEEVENT track { sizeof track, TME_LEAVE, m_hWnd, 0 };
        TrackMouseEvent(&track);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    // Passes the message on, as the button's own mouse handling is still needed.
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnMouseLeave(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_mouseOver = 0;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    handled = FALSE;
    return 0;
}

LRESULT CColorButton::OnDrawItem(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    DrawButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    // Tells the sender of WM_DRAWITEM that the item has been drawn.
    return 1;
}

LRESULT CColorButton::OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // Other notification codes are passed on unhandled.
    if (HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    Click();
    return 0;
}

LRESULT CColorButton::OnOpen(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    // A wParam wider than 16 bits is passed on instead of opening the picker.
    if (wParam > 0xFFFF) {
        handled = FALSE;
        return 0;
    }
    Click();
    return 0;
}

LRESULT CColorButton::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // Windows can reuse a handle, so the map entry goes together with the window.
    Forget();
    handled = FALSE;
    return 0;
}

// Receives the draw requests of all the parent's controls through the one hook. Those of controls
// missing from the map go on to the parent itself.
LRESULT CColorButton::OnParentDrawItem(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    CColorButton* owner = item ? FromButton(item->hwndItem) : nullptr;
    if (!owner) {
        handled = FALSE;
        return 0;
    }
    if (owner != this) {
        LRESULT result = 0;
        // The item belongs to a sibling without a hook of its own, so it goes to that button's
        // message map 2 and the sibling's result is returned.
        owner->ProcessWindowMessage(owner->m_parent.m_hWnd, msg, wParam, lParam, result, 2);
        return result;
    }
    DrawButton(item);
    return 1;
}

LRESULT CColorButton::OnParentCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled)
{
    // A click of one of the parent's colour buttons opens that button's picker.
    CColorButton* button = FromButton(reinterpret_cast<HWND>(lParam));
    // Menu commands carry no control handle, so they find no button and go on to the parent.
    if (!button || HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    button->Click();
    return 0;
}

} // namespace skin
