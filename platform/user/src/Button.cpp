// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons, with Windows' messages and notifications, drawn plainly.

#include "Controls.h"
#include "Icon.h"

#include <algorithm>

using namespace user::ctl;

namespace {

// Implements the button window class around one ButtonState per window, made at WM_NCCREATE and
// dropped at WM_NCDESTROY. ButtonProc hands mouse, key and focus messages to handlers that move
// the button up or down through SetPushed; a release that counts goes on to Click, which updates
// the check and then notifies with BN_CLICKED. Check changes travel as BM_SETCHECK messages, so
// input, dialog helpers and programs share SetCheck. Painting reads the state and picks a painter
// by button type. The font and image handles are borrowed: nothing here deletes them.
struct ButtonState {
    // SetCheck is the one writer after creation and keeps this within BST_UNCHECKED to
    // BST_INDETERMINATE, which Click and GetState rely on.
    WPARAM check { BST_UNCHECKED };
    // Drawn down. It is separate from mouseDown and spaceDown because BM_SETSTATE can set it with
    // no press, and dragging off the button clears it while the press goes on.
    bool pushed { false };
    bool focus { false };
    bool mouseDown { false }; // pressed by the mouse: the capture is ours
    // Stays set until the key is released or focus is lost, which lets OnKeyDown ignore
    // auto-repeat.
    bool spaceDown { false };
    HFONT font { nullptr };
    HBITMAP bitmap { nullptr };
    HICON icon { nullptr };
};

// The type is a number in the low bits, not a set of flags, so compare it with ==.
// BS_AUTORADIOBUTTON (9) contains the bit of BS_DEFPUSHBUTTON (1), and a bit test would confuse
// them.
DWORD TypeOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE
        || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void Redraw(HWND hwnd)
{
    // No erase is requested; ButtonProc answers WM_ERASEBKGND with 1 in any case.
    InvalidateRect(hwnd, nullptr, FALSE);
}

UINT OwnerDrawState(HWND hwnd, const ButtonState& s)
{
    UINT state = 0;
    if (s.pushed)
        state |= ODS_SELECTED;
    if (s.focus)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(hwnd))
        state |= ODS_DISABLED;
    return state;
}

// Owner-drawn buttons hear about state and focus changes as ODA_SELECT and ODA_FOCUS.
void DrawOwnerAction(HWND hwnd, const ButtonState& s, UINT action)
{
    // Draws at once on a window DC instead of waiting for WM_PAINT, since the owner must be told
    // which action happened and a later full paint would only say ODA_DRAWENTIRE.
    HDC hdc = GetDC(hwnd);
    if (!hdc)
        return;
    HFONT oldFont = static_cast<HFONT>(SelectObject(hdc, DrawingFont(s.font)));
    ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    SendDrawItem(hwnd, ODT_BUTTON, 0, action, OwnerDrawState(hwnd, s), hdc, ClientRect(hwnd), 0);
    SelectObject(hdc, oldFont);
    ReleaseDC(hwnd, hdc);
}

void SetPushed(HWND hwnd, ButtonState& s, bool pushed)
{
    // OnMouseMove calls this for every move during a press; without this return each one would
    // repaint or send the owner another ODA_SELECT.
    if (s.pushed == pushed)
        return;
    s.pushed = pushed;
    if (TypeOf(StyleOf(hwnd)) == BS_OWNERDRAW)
        DrawOwnerAction(hwnd, s, ODA_SELECT);
    else
        Redraw(hwnd);
}

void SetCheck(HWND hwnd, ButtonState& s, WPARAM check)
{
    DWORD style = StyleOf(hwnd);
    DWORD type = TypeOf(style);
    if (!IsCheckType(type))
        return;
    // Two-state types stop at BST_CHECKED: a request for 2 on a plain check box gives min(2, 1) =
    // 1. On a three-state box a request for 3 gives min(3, 2) = 2.
    WPARAM limit = (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
    check = std::min(check & 3, limit);
    // A checked radio button is where Tab lands in its group.
    if (IsRadio(type)) {
        // Runs before the comparison of check values below, so the tab stop is brought into line
        // even when the check itself stays the same.
        DWORD next = check ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
        if (next != style)
            SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    }
    if (s.check != check) {
        s.check = check;
        Redraw(hwnd);
    }
}

// The sibling radio buttons of the group `hwnd` belongs to (groups start at WS_GROUP).
void UncheckGroupSiblings(HWND hwnd)
{
    HWND parent = GetParent(hwnd);
    if (!parent)
        return;
    // Walks back to the window that opens the group, or to the first sibling if none has WS_GROUP.
    HWND start = hwnd;
    while (!(StyleOf(start) & WS_GROUP)) {
        HWND prev = GetWindow(start, GW_HWNDPREV);
        if (!prev)
            break;
        start = prev;
    }
    for (HWND h = start; h; h = GetWindow(h, GW_HWNDNEXT)) {
        // The next WS_GROUP window starts another group. The start window has the style itself and
        // is exempt. With A(group), B, C, D(group) and a click on C, the start is A, then A and B
        // are cleared and D ends the loop.
        if (h != start && (StyleOf(h) & WS_GROUP))
            break;
        if (h == hwnd)
            continue;
        // Asks the window what it is instead of checking its class, so any control that answers
        // DLGC_RADIOBUTTON takes part; DlgCode gives that answer for both radio types.
        if (SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// What a completed click does before BN_CLICKED: automatic types change their own check.
void Click(HWND hwnd, ButtonState& s)
{
    switch (TypeOf(StyleOf(hwnd))) {
    case BS_AUTOCHECKBOX:
        // Sent as a message instead of calling SetCheck, so a procedure that subclasses the button
        // sees the change.
        SendMessageW(hwnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, and (2 + 1) % 3 back to 0.
    case BS_AUTO3STATE: SendMessageW(hwnd, BM_SETCHECK, (s.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON:
        SendMessageW(hwnd, BM_SETCHECK, BST_CHECKED, 0);
        UncheckGroupSiblings(hwnd);
        break;
    default: break;
    }
    // Comes last: the receiver should find the new check in place, and its handler may destroy the
    // window, after which `s` must not be touched.
    NotifyCommand(hwnd, BN_CLICKED);
}

UINT TextFormat(DWORD style, bool singleLineDefault)
{
    UINT f = 0;
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked field has four values. The default
    // case means no alignment was given: push buttons then centre, check boxes and radio buttons
    // go left.
    switch (style & BS_CENTER) {
    case BS_LEFT: f |= DT_LEFT; break;
    case BS_RIGHT: f |= DT_RIGHT; break;
    case BS_CENTER: f |= DT_CENTER; break;
    default: f |= singleLineDefault ? DT_CENTER : DT_LEFT; break;
    }
    if (style & BS_MULTILINE) {
        f |= DT_WORDBREAK;
    } else {
        // DrawTextW honours vertical alignment only for single-line text, so BS_TOP, BS_BOTTOM and
        // BS_VCENTER are not looked at for multiline labels.
        f |= DT_SINGLELINE;
        switch (style & BS_VCENTER) {
        case BS_TOP: f |= DT_TOP; break;
        case BS_BOTTOM: f |= DT_BOTTOM; break;
        default: f |= DT_VCENTER; break;
        }
    }
    return f;
}

void DrawLabel(HWND hwnd, HDC hdc, const ButtonState& s, RECT area, UINT format)
{
    DWORD style = StyleOf(hwnd);
    // An image needs both the style bit and a handle. With BS_BITMAP set but no bitmap given yet,
    // the window text is drawn instead.
    if ((style & BS_BITMAP) && s.bitmap) {
        DrawBitmapCentred(hdc, s.bitmap, area);
        return;
    }
    if ((style & BS_ICON) && s.icon) {
        user::detail::DrawIconCentred(hdc, s.icon, area);
        return;
    }
    std::u16string text = WindowText(hwnd);
    if (text.empty())
        return;
    SetBkMode(hdc, TRANSPARENT);
    // Overrides the text colour the caller chose, so it has to come after that choice and just
    // before the drawing.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &area, format);
}

// `down` is passed apart from s.pushed because push-like check boxes and radio buttons also look
// pressed while they are checked.
void PaintPush(HWND hwnd, HDC hdc, const ButtonState& s, bool down)
{
    DWORD style = StyleOf(hwnd);
    RECT r = ClientRect(hwnd);
    ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    if (TypeOf(style) == BS_DEFPUSHBUTTON) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Everything below works from the shrunken rectangle, which keeps the default button's
        // outline visible. A 75 by 23 client area becomes (1,1)-(74,22), and the label area
        // (4,4)-(71,19).
        InflateRect(&r, -1, -1);
    }
    UINT state = DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | ((style & BS_FLAT) ? DFCS_FLAT : 0);
    RECT frame = r;
    DrawFrameControl(hdc, &frame, DFC_BUTTON, state);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    RECT text = r;
    InflateRect(&text, -3, -3);
    // The label moves one pixel right and down with the press; the focus rectangle below is taken
    // from `r` and stays put.
    if (down)
        OffsetRect(&text, 1, 1);
    DrawLabel(hwnd, hdc, s, text, TextFormat(style, true));
    if (s.focus) {
        RECT f = r;
        InflateRect(&f, -3, -3);
        DrawFocusRect(hdc, &f);
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& s)
{
    DWORD style = StyleOf(hwnd);
    DWORD type = TypeOf(style);
    RECT r = ClientRect(hwnd);
    HBRUSH bg = ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    FillRect(hdc, &r, bg);
    constexpr int kBox = 13;
    const bool leftText = style & BS_LEFTTEXT;
    // Centres the box vertically: in a client area 20 high, (20 - 13) / 2 = 3, so the box covers
    // rows 3 to 15.
    int top = r.top + ((r.bottom - r.top) - kBox) / 2;
    RECT box = leftText ? RECT { r.right - kBox, top, r.right, top + kBox }
                        : RECT { r.left, top, r.left + kBox, top + kBox };
    UINT state = IsRadio(type) ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (s.check)
        state |= DFCS_CHECKED;
    // The indeterminate state has a nonzero check too, so it is drawn as checked and inactive
    // together.
    if (s.check == BST_INDETERMINATE || !IsWindowEnabled(hwnd))
        state |= DFCS_INACTIVE;
    if (style & BS_FLAT)
        state |= DFCS_FLAT;
    if (s.pushed)
        state |= DFCS_PUSHED;
    DrawFrameControl(hdc, &box, DFC_BUTTON, state);
    RECT text = r;
    if (leftText)
        text.right = box.left - 4;
    else
        text.left = box.right + 4;
    UINT format = TextFormat(style, false);
    if ((style & BS_CENTER) == 0)
        format = (format & ~(DT_CENTER | DT_RIGHT)) | DT_LEFT;
    DrawLabel(hwnd, hdc, s, text, format);
    if (s.focus) {
        std::u16string label = WindowText(hwnd);
        // With an empty label the focus rectangle takes the whole text area.
        RECT f = text;
        if (!label.empty()) {
            // DT_CALCRECT overwrites the rectangle it is given, so the measuring is done on a
            // copy. The result supplies the right edge, limited to the text area; the top and
            // bottom follow the box.
            RECT calc = text;
            DrawTextW(hdc, label.c_str(), static_cast<int>(label.size()), &calc, format | DT_CALCRECT);
            f = { text.left - 1, top - 1, std::min(text.right, calc.right + 1), top + kBox + 1 };
        }
        DrawFocusRect(hdc, &f);
    }
}

void PaintGroupBox(HWND hwnd, HDC hdc)
{
    RECT r = ClientRect(hwnd);
    HBRUSH bg = ControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    int h = TextHeight(hdc);
    // The top line runs through the middle of the caption: with a text height of 16 it starts 8
    // pixels down.
    RECT frame { r.left, r.top + h / 2, r.right, r.bottom };
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    std::u16string text = WindowText(hwnd);
    if (text.empty())
        return;
    RECT label { r.left + 8, r.top, r.right - 8, r.top + h };
    // Only measures: `label` shrinks to the extent of the caption.
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
    label.left -= 2;
    label.right += 2;
    // Clears the etched line behind the caption with 2 pixels to spare on each side, so it must
    // come after DrawEdge and before the text. The rest of the interior is not filled.
    FillRect(hdc, &label, bg);
    label.left += 2;
    SetBkMode(hdc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &label, DT_SINGLELINE | DT_LEFT);
}

void Paint(HWND hwnd, HDC hdc, const ButtonState& s)
{
    DWORD style = StyleOf(hwnd);
    // Selected before any painter runs, because TextHeight and the DT_CALCRECT calls measure with
    // the DC's current font. The old font goes back at the end.
    HFONT oldFont = static_cast<HFONT>(SelectObject(hdc, DrawingFont(s.font)));
    switch (TypeOf(style)) {
    case BS_OWNERDRAW: {
        RECT r = ClientRect(hwnd);
        FillRect(hdc, &r, ControlColor(hwnd, hdc, WM_CTLCOLORBTN));
        SendDrawItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, OwnerDrawState(hwnd, s), hdc, r, 0);
        break;
    }
    case BS_GROUPBOX: PaintGroupBox(hwnd, hdc); break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        if (style & BS_PUSHLIKE)
            PaintPush(hwnd, hdc, s, s.pushed || s.check != BST_UNCHECKED);
        else
            PaintCheck(hwnd, hdc, s);
        break;
    default: PaintPush(hwnd, hdc, s, s.pushed); break;
    }
    SelectObject(hdc, oldFont);
}

LRESULT DlgCode(DWORD style)
{
    switch (TypeOf(style)) {
    // The dialog manager recognises the default push button by this code, so it has to follow the
    // current type, which BM_SETSTYLE can change.
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_PUSHBUTTON:
    case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

bool SendsDoubleClicks(DWORD style)
{
    DWORD type = TypeOf(style);
    return (style & BS_NOTIFY) || IsRadio(type) || type == BS_OWNERDRAW || type == BS_USERBUTTON;
}

// A hidden button paints only when asked to print itself.
void PaintShown(HWND hwnd, HDC hdc, const ButtonState& s, bool printing)
{
    // `printing` is true when the message brought a DC in wParam.
    if (IsWindowVisible(hwnd) || printing)
        Paint(hwnd, hdc, s);
}

void OnSetFont(HWND hwnd, ButtonState& s, HFONT font, bool redraw)
{
    s.font = font;
    if (redraw)
        Redraw(hwnd);
}

LRESULT OnSetText(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The default procedure stores the text first; the repaint then reads the new text through
    // WindowText.
    LRESULT r = DefWindowProcW(hwnd, WM_SETTEXT, wParam, lParam);
    Redraw(hwnd);
    return r;
}

void OnButtonDown(HWND hwnd, ButtonState& s, DWORD style)
{
    if (TypeOf(style) == BS_GROUPBOX)
        return;
    // Focus moves before the press begins, so the messages it causes are handled while mouseDown
    // is still false.
    SetFocus(hwnd);
    SetCapture(hwnd);
    s.mouseDown = true;
    SetPushed(hwnd, s, true);
}

// Buttons that report double clicks say so; the others take the second click as a press.
void OnDoubleClick(HWND hwnd, ButtonState& s, DWORD style)
{
    // For these types the second click is no press: mouseDown stays false and the release that
    // follows is ignored by OnButtonUp. A plain automatic check box does take it as a press, so
    // two quick clicks toggle it twice.
    if (SendsDoubleClicks(style))
        NotifyCommand(hwnd, BN_DOUBLECLICKED);
    else
        OnButtonDown(hwnd, s, style);
}

bool InClient(HWND hwnd, POINT pt)
{
    RECT r = ClientRect(hwnd);
    // PtInRect leaves out the right and bottom edges: in a button 75 wide, x = 74 is inside and x
    // = 75 is not.
    return PtInRect(&r, pt) != FALSE;
}

void OnMouseMove(HWND hwnd, ButtonState& s, POINT pt)
{
    // Dragging off lifts the button and dragging back presses it again; the press itself lasts
    // until release or loss of capture.
    if (s.mouseDown && GetCapture() == hwnd)
        SetPushed(hwnd, s, InClient(hwnd, pt));
}

void OnButtonUp(HWND hwnd, ButtonState& s, POINT pt)
{
    if (!s.mouseDown)
        return;
    // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED would otherwise reach
    // OnCaptureChanged as a cancelled press.
    s.mouseDown = false;
    bool inside = InClient(hwnd, pt);
    SetPushed(hwnd, s, false);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    // Last step, since the click's notification may destroy the window and its state.
    if (inside)
        Click(hwnd, s);
}

void OnCaptureChanged(HWND hwnd, ButtonState& s)
{
    // Reached with mouseDown still set when the capture goes away before the button is released:
    // the press ends without a click.
    if (!s.mouseDown)
        return;
    s.mouseDown = false;
    SetPushed(hwnd, s, false);
}

void OnKeyDown(HWND hwnd, ButtonState& s, DWORD style, WPARAM vk)
{
    if (vk != VK_SPACE || s.spaceDown || TypeOf(style) == BS_GROUPBOX)
        return;
    s.spaceDown = true;
    SetPushed(hwnd, s, true);
}

void OnKeyUp(HWND hwnd, ButtonState& s, WPARAM vk)
{
    if (vk != VK_SPACE || !s.spaceDown)
        return;
    s.spaceDown = false;
    // If something else has already lifted the button, such as BM_SETSTATE with 0, releasing the
    // space bar does not click.
    bool wasPushed = s.pushed;
    SetPushed(hwnd, s, false);
    if (wasPushed)
        Click(hwnd, s);
}

// Focus going away ends a press by key or mouse without a click.
void CancelPress(HWND hwnd, ButtonState& s)
{
    if (!s.spaceDown && !s.mouseDown)
        return;
    s.spaceDown = false;
    SetPushed(hwnd, s, false);
    // mouseDown is left set here; OnCaptureChanged clears it when the release brings
    // WM_CAPTURECHANGED.
    if (s.mouseDown && GetCapture() == hwnd)
        ReleaseCapture();
}

void OnFocus(HWND hwnd, ButtonState& s, DWORD style, bool gained)
{
    // Set before anything is drawn, so both the owner's DRAWITEM state and the repaint show the
    // new focus.
    s.focus = gained;
    if (!gained)
        CancelPress(hwnd, s);
    if (TypeOf(style) == BS_OWNERDRAW)
        DrawOwnerAction(hwnd, s, ODA_FOCUS);
    else
        Redraw(hwnd);
    if (style & BS_NOTIFY)
        NotifyCommand(hwnd, gained ? BN_SETFOCUS : BN_KILLFOCUS);
}

LRESULT GetState(const ButtonState& s)
{
    // The check fills the low two bits, with BST_PUSHED (4) and BST_FOCUS (8) above it: a checked
    // button with focus answers 1 | 8 = 9.
    return static_cast<LRESULT>(s.check | (s.pushed ? BST_PUSHED : 0) | (s.focus ? BST_FOCUS : 0));
}

// BM_SETSTYLE replaces the low word of the style: the button's type and options.
void SetStyle(HWND hwnd, DWORD style, WPARAM buttonStyle, bool redraw)
{
    // The window styles in the high word survive: 0x50010000 with button style 1 becomes
    // 0x50010001.
    DWORD next = (style & ~static_cast<DWORD>(0xFFFF)) | (static_cast<DWORD>(buttonStyle) & 0xFFFF);
    SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(next));
    if (redraw)
        Redraw(hwnd);
}

// BM_CLICK presses and releases the button as the mouse would.
void ClickAsMouse(HWND hwnd)
{
    if (!IsWindowEnabled(hwnd))
        return;
    // The zero lParam is the point (0,0), which lies inside a client area that is not empty, so
    // OnButtonUp counts the release as a click.
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageW(hwnd, WM_LBUTTONUP, 0, 0);
}

// Answers the image the button had of that type.
LRESULT SetImage(HWND hwnd, ButtonState& s, WPARAM type, LPARAM image)
{
    // Stays 0 for any other image type, and nothing is replaced. The handle returned is the
    // caller's to deal with.
    LRESULT old = 0;
    if (type == IMAGE_BITMAP) {
        old = reinterpret_cast<LRESULT>(s.bitmap);
        s.bitmap = reinterpret_cast<HBITMAP>(image);
    } else if (type == IMAGE_ICON) {
        old = reinterpret_cast<LRESULT>(s.icon);
        s.icon = reinterpret_cast<HICON>(image);
    }
    Redraw(hwnd);
    return old;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state must exist before the default procedure and all later messages run.
    if (message == WM_NCCREATE) {
        CreateState<ButtonState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ButtonState* s = StateOf<ButtonState>(hwnd);
    // Covers messages that arrive before WM_NCCREATE or after the state is gone.
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    const DWORD style = StyleOf(hwnd);
    // Signed extraction matters while the mouse is captured: one pixel left of the button is -1,
    // where LOWORD would give 65535. Only the mouse cases use this.
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_NCDESTROY: DestroyState<ButtonState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE: return DlgCode(style);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { PaintShown(hwnd, hdc, *s, wParam != 0); });
    case WM_SETFONT: OnSetFont(hwnd, *s, reinterpret_cast<HFONT>(wParam), LOWORD(lParam) != 0); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return OnSetText(hwnd, wParam, lParam);
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(hwnd, *s, style); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(hwnd, *s, style); return 0;
    case WM_MOUSEMOVE: OnMouseMove(hwnd, *s, at); return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, *s, at); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(hwnd, *s); return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, *s, style, wParam); return 0;
    case WM_KEYUP: OnKeyUp(hwnd, *s, wParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocus(hwnd, *s, style, message == WM_SETFOCUS); return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(s->check);
    case BM_SETCHECK: SetCheck(hwnd, *s, wParam); return 0;
    case BM_GETSTATE: return GetState(*s);
    case BM_SETSTATE: SetPushed(hwnd, *s, wParam != 0); return 0;
    case BM_SETSTYLE: SetStyle(hwnd, style, wParam, lParam != 0); return 0;
    case BM_CLICK: ClickAsMouse(hwnd); return 0;
    case BM_GETIMAGE: return ImageOfType(*s, wParam);
    case BM_SETIMAGE: return SetImage(hwnd, *s, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterButtonClass()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive at all. The two redraw styles repaint
    // everything on a resize, which centred content needs.
    RegisterControlClass(WC_BUTTONW, ButtonProc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 32512);
}

} // namespace user::detail

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND h = GetDlgItem(dialog, id);
    if (!h)
        return FALSE;
    SendMessageW(h, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND h = GetDlgItem(dialog, id);
    // A missing control gives the same answer as an unchecked one.
    return h ? static_cast<UINT>(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    // Goes by id and not by WS_GROUP. Ids without a control are skipped, and a `check` outside
    // first to last leaves the whole range unchecked. No BN_CLICKED is sent.
    for (int id = first; id <= last; ++id) {
        if (HWND h = GetDlgItem(dialog, id))
            SendMessageW(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}
