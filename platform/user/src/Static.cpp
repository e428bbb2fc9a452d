// The "Static" class: text, frames and rectangles, bitmaps and owner-drawn statics.

#include "Controls.h"
#include "Icon.h"

using namespace user::ctl;

namespace {

// Per-window data, present from WM_NCCREATE until WM_NCDESTROY. The handles are stored without
// being deleted here; SetBitmap and SetIcon hand the replaced image back to the sender.
struct StaticState {
    HFONT font { nullptr };
    HBITMAP bitmap { nullptr };
    HICON icon { nullptr };
};

DWORD TypeOf(DWORD style)
{
    return style & SS_TYPEMASK;
}

bool IsTextType(DWORD type)
{
    return type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
}

UINT TextFormat(DWORD style)
{
    UINT f = 0;
    switch (TypeOf(style)) {
    case SS_CENTER: f = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: f = DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: f = DT_LEFT | DT_SINGLELINE; break;
    case SS_LEFTNOWORDWRAP: f = DT_LEFT | DT_EXPANDTABS; break;
    default: f = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS; break;
    }
    if (style & SS_NOPREFIX)
        f |= DT_NOPREFIX;
    // DrawTextW centres vertically only on a single line, so wrapping is dropped: SS_LEFT with
    // SS_CENTERIMAGE ends as left-aligned, tab-expanding, single-line and vertically centred.
    if (style & SS_CENTERIMAGE)
        f = (f & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: f |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: f |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: f |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    // An ellipsis also forces a single line, even for types that would otherwise wrap.
    if (f & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        f = (f & ~DT_WORDBREAK) | DT_SINGLELINE;
    return f;
}

void FillSys(HDC hdc, const RECT& r, int color)
{
    FillRect(hdc, &r, GetSysColorBrush(color));
}

void Paint(HWND hwnd, HDC hdc, const StaticState& s)
{
    const DWORD style = StyleOf(hwnd);
    RECT r = ClientRect(hwnd);
    const DWORD type = TypeOf(style);
    if (type == SS_OWNERDRAW) {
        SendDrawItem(hwnd, ODT_STATIC, 0, ODA_DRAWENTIRE, IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED, hdc, r, 0);
        return;
    }
    switch (type) {
    case SS_BLACKRECT: FillSys(hdc, r, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: FillSys(hdc, r, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: FillSys(hdc, r, COLOR_WINDOW); return;
    case SS_BLACKFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOW)); return;
    case SS_ETCHEDHORZ: DrawEdge(hdc, &r, EDGE_ETCHED, BF_TOP); return;
    case SS_ETCHEDVERT: DrawEdge(hdc, &r, EDGE_ETCHED, BF_LEFT); return;
    case SS_ETCHEDFRAME: DrawEdge(hdc, &r, EDGE_ETCHED, BF_RECT); return;
    default: break;
    }
    // WM_ERASEBKGND is answered without drawing, so for images and text this fill is what removes
    // the previous content.
    HBRUSH bg = ControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    FillRect(hdc, &r, bg);
    if (type == SS_BITMAP) {
        // Centred in the client area with SS_CENTERIMAGE. Otherwise the rectangle has exactly the
        // bitmap's size and starts at the origin, so the same helper puts the image in the top
        // left corner.
        if (style & SS_CENTERIMAGE) {
            DrawBitmapCentred(hdc, s.bitmap, r);
        } else if (s.bitmap) {
            BITMAP bm {};
            GetObjectW(s.bitmap, sizeof bm, &bm);
            DrawBitmapCentred(hdc, s.bitmap, RECT { 0, 0, bm.bmWidth, bm.bmHeight });
        }
        return;
    }
    if (type == SS_ICON) {
        const SIZE size = user::detail::IconSize(s.icon);
        // Without a width there is no icon to draw, and the control shows just its background.
        if (size.cx <= 0)
            return;
        // SS_REALSIZECONTROL is tested first, so it wins over SS_CENTERIMAGE and stretches the
        // icon over the client area.
        if (style & SS_REALSIZECONTROL)
            DrawIconEx(hdc, 0, 0, s.icon, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
        else if (style & SS_CENTERIMAGE)
            user::detail::DrawIconCentred(hdc, s.icon, r);
        else
            DrawIconEx(hdc, 0, 0, s.icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    if (!IsTextType(type))
        return;
    std::u16string text = WindowText(hwnd);
    if (text.empty())
        return;
    HFONT old = static_cast<HFONT>(SelectObject(hdc, DrawingFont(s.font)));
    // Comes after ControlColor, so that grey replaces any text colour chosen there while the
    // control is disabled.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &r, TextFormat(style));
    SelectObject(hdc, old);
}

// A bitmap static takes the bitmap's size unless it centres the image or keeps its own size.
void FitToBitmap(HWND hwnd, HBITMAP bitmap)
{
    DWORD style = StyleOf(hwnd);
    BITMAP bm {};
    // The control also keeps its size when there is no bitmap or its dimensions cannot be read, so
    // clearing the image does not collapse the window.
    if (!bitmap || (style & (SS_CENTERIMAGE | SS_REALSIZECONTROL)) || !GetObjectW(bitmap, sizeof bm, &bm))
        return;
    SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An icon static likewise takes the icon's size.
void FitToIcon(HWND hwnd, HICON icon)
{
    const SIZE size = user::detail::IconSize(icon);
    if (size.cx <= 0 || (StyleOf(hwnd) & (SS_CENTERIMAGE | SS_REALSIZECONTROL)))
        return;
    SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetFont(HWND hwnd, StaticState& s, HFONT font, bool redraw)
{
    s.font = font;
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT SetText(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The text has to be stored before the repaint is requested, because Paint reads it back from
    // the window.
    LRESULT r = DefWindowProcW(hwnd, WM_SETTEXT, wParam, lParam);
    InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

// Statics tell the parent about clicks and enabling only with SS_NOTIFY.
void NotifyIfAsked(HWND hwnd, WORD code)
{
    if (StyleOf(hwnd) & SS_NOTIFY)
        NotifyCommand(hwnd, code);
}

void OnEnable(HWND hwnd, bool enabled)
{
    // Redrawn with or without SS_NOTIFY, since the enabled state changes the text colour and the
    // state passed to an owner-drawn item.
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyIfAsked(hwnd, enabled ? STN_ENABLE : STN_DISABLE);
}

// Statics let clicks through to the parent unless they notify.
LRESULT HitTest(HWND hwnd)
{
    return (StyleOf(hwnd) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
}

LRESULT SetBitmap(HWND hwnd, StaticState& s, HBITMAP bitmap)
{
    // The new bitmap is stored whatever the control's type, but only an SS_BITMAP static resizes
    // to it. Storing comes before fitting, so a paint set off by the resize already finds the new
    // image. The old handle goes back to the sender.
    LRESULT old = reinterpret_cast<LRESULT>(s.bitmap);
    s.bitmap = bitmap;
    if (TypeOf(StyleOf(hwnd)) == SS_BITMAP)
        FitToBitmap(hwnd, s.bitmap);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

LRESULT SetIcon(HWND hwnd, StaticState& s, HICON icon)
{
    LRESULT old = reinterpret_cast<LRESULT>(s.icon);
    s.icon = icon;
    if (TypeOf(StyleOf(hwnd)) == SS_ICON)
        FitToIcon(hwnd, s.icon);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

// Bitmaps, icons and cursors are kept; other image types only redraw.
LRESULT SetImage(HWND hwnd, StaticState& s, WPARAM type, LPARAM image)
{
    if (type == IMAGE_BITMAP)
        return SetBitmap(hwnd, s, reinterpret_cast<HBITMAP>(image));
    // Icons and cursors share one slot, so setting a cursor replaces the icon and returns the
    // icon's handle.
    if (type == IMAGE_ICON || type == IMAGE_CURSOR)
        return SetIcon(hwnd, s, reinterpret_cast<HICON>(image));
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        CreateState<StaticState>(hwnd);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // Messages can arrive before WM_NCCREATE or after WM_NCDESTROY. They find no state and get the
    // default handling.
    StaticState* s = StateOf<StaticState>(hwnd);
    if (!s)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY: DestroyState<StaticState>(hwnd); return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_NCHITTEST: return HitTest(hwnd);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: return PaintClient(hwnd, wParam, [&](HDC hdc) { Paint(hwnd, hdc, *s); });
    case WM_SETFONT: SetFont(hwnd, *s, reinterpret_cast<HFONT>(wParam), LOWORD(lParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT: return SetText(hwnd, wParam, lParam);
    case WM_ENABLE: OnEnable(hwnd, wParam != 0); return 0;
    case WM_LBUTTONDOWN: NotifyIfAsked(hwnd, STN_CLICKED); return 0;
    case WM_LBUTTONDBLCLK: NotifyIfAsked(hwnd, STN_DBLCLK); return 0;
    case STM_GETIMAGE: return ImageOfType(*s, wParam);
    case STM_GETICON: return reinterpret_cast<LRESULT>(s->icon);
    // STM_SETICON carries the handle in wParam, whereas STM_SETIMAGE has the image type there and
    // the handle in lParam.
    case STM_SETICON: return SetIcon(hwnd, *s, reinterpret_cast<HICON>(wParam));
    case STM_SETIMAGE: return SetImage(hwnd, *s, wParam, lParam);
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

} // namespace

namespace user::detail {

void RegisterStaticClass()
{
    // CS_DBLCLKS is what makes WM_LBUTTONDBLCLK arrive, and with it the STN_DBLCLK notification.
    RegisterControlClass(WC_STATICW, StaticProc, CS_DBLCLKS | CS_PARENTDC, 32512);
}

} // namespace user::detail
