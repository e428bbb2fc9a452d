/*
 * Paints window frames and captions, prints and scrolls window content, and applies regions and
 * layered images to a top-level window's pixel surface. Functions that touch window state copy or
 * change it under Lock(), then let the lock go before they send messages, move windows or present.
 * A window may vanish in between, so those that need it again look it up by handle a second time.
 * Pixel changes are recorded in the surface's dirty area, and PresentTop follows once the lock is
 * free.
 */
#include "WindowSurface.h"
#include "Controls.h"
#include "Icon.h"

#include "gdi/Surface.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

using namespace user::detail;

namespace user::detail {

// Gives the gdi layer its source of system colours and the size of the primary monitor. call_once
// makes repeated and concurrent calls harmless, so GetSysColorBrush can call this each time.
void EnsureSystemHooks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gdi::SetSysColorSource([](int index) -> COLORREF { return GetSysColor(index); });
        for (const auto& m : user::Backend().Monitors())
            if (m.primary)
                gdi::SetDisplaySize(m.bounds.right - m.bounds.left, m.bounds.bottom - m.bounds.top);
    });
}

LRESULT DefEraseBackground(HWND hwnd, HDC hdc)
{
    // A class without a brush yields 0, meaning the background was not erased. With a brush the
    // answer is 1, even when there is no DC to draw on.
    auto brush = reinterpret_cast<HBRUSH>(GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND));
    if (!brush)
        return 0;
    if (!hdc)
        return 1;
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, brush);
    return 1;
}

// Lays the buttons out from the right edge inwards, in window coordinates. With a 4-pixel frame,
// 36-pixel buttons and a window 300 wide, close spans 260 to 296, maximize 224 to 260 and minimize
// 188 to 224. Either box style alone reserves both places; DefNcPaint then draws the one the style
// lacks as disabled.
CaptionButtonRects CaptionButtons(DWORD style, DWORD exStyle, int windowWidth)
{
    CaptionButtonRects r;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
    // window with just a border has no caption.
    if ((style & WS_CAPTION) != WS_CAPTION || !(style & WS_SYSMENU))
        return r;
    // Scroll bars and the client and static edges are taken out of the styles, so the left inset
    // is the thickness of the outer frame alone.
    const RECT in
        = NonClientInsets(style & ~(WS_VSCROLL | WS_HSCROLL), exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), false);
    const int frame = in.left;
    const int top = frame;
    const int bottom
        = frame + ((exStyle & WS_EX_TOOLWINDOW) ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION));
    const int button = GetSystemMetrics(SM_CXSIZE);
    int right = windowWidth - frame;
    r.close = { right - button, top, right, bottom };
    if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
        right -= button;
        r.maximize = { right - button, top, right, bottom };
        right -= button;
        r.minimize = { right - button, top, right, bottom };
    }
    return r;
}

// Records which button is hot and which is held, as hit-test codes such as HTCLOSE that
// DrawCaptionButton compares with its own. An unchanged pair returns early, so moving the mouse
// within one button does not repaint the frame.
void SetCaptionButtonState(HWND hwnd, int hot, int pressed)
{
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w || (w->captionHot == hot && w->captionPressed == pressed))
            return;
        w->captionHot = hot;
        w->captionPressed = pressed;
    }
    DefNcPaint(hwnd);
}

namespace {

constexpr COLORREF kCloseHot = RGB(232, 17, 35);
constexpr COLORREF kClosePressed = RGB(241, 112, 122);

enum class Glyph { Close, Maximize, Restore, Minimize };

void DrawGlyph(HDC hdc, const RECT& box, Glyph glyph, COLORREF colour)
{
    // The glyph takes a third of the box's shorter side, but at least 4 pixels, and is centred. A
    // box of 36 by 22 gives size 7, placed 14 from the left and 7 from the top.
    const int size = std::max(4, std::min(box.right - box.left, box.bottom - box.top) / 3);
    const int x = (box.left + box.right - size) / 2, y = (box.top + box.bottom - size) / 2;
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    switch (glyph) {
    case Glyph::Close:
        // LineTo leaves out its end point, so each diagonal aims one pixel further to include its
        // last corner.
        MoveToEx(hdc, x, y, nullptr);
        LineTo(hdc, x + size + 1, y + size + 1);
        MoveToEx(hdc, x + size, y, nullptr);
        LineTo(hdc, x - 1, y + size + 1);
        break;
    case Glyph::Maximize: Rectangle(hdc, x, y, x + size + 1, y + size + 1); break;
    case Glyph::Restore:
        // The front square is drawn whole, two pixels lower and narrower than the glyph. The lines
        // after it trace just the parts of the rear square that show behind it.
        Rectangle(hdc, x, y + 2, x + size - 1, y + size + 1);
        MoveToEx(hdc, x + 2, y + 2, nullptr);
        LineTo(hdc, x + 2, y);
        LineTo(hdc, x + size, y);
        LineTo(hdc, x + size, y + size - 2);
        LineTo(hdc, x + size - 2, y + size - 2);
        break;
    case Glyph::Minimize:
        MoveToEx(hdc, x, y + size, nullptr);
        LineTo(hdc, x + size + 1, y + size);
        break;
    }
    // The pen must be out of the DC before it is deleted, and the caller gets its own pen and
    // brush back.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}

// One caption button: flat on the caption, lit under the mouse, darker while held.
void DrawCaptionButton(
    HDC hdc, const RECT& box, int hit, Glyph glyph, int hot, int pressed, bool enabled, COLORREF text)
{
    if (IsRectEmpty(&box))
        return;
    const bool close = hit == HTCLOSE;
    COLORREF glyphColour = enabled ? text : GetSysColor(COLOR_GRAYTEXT);
    // Held is tested before hot, so a pressed button under the mouse shows the pressed colour. A
    // disabled button skips both and keeps its grey glyph.
    if (enabled && pressed == hit) {
        HBRUSH b = CreateSolidBrush(close ? kClosePressed : GetSysColor(COLOR_BTNSHADOW));
        FillRect(hdc, &box, b);
        DeleteObject(b);
        glyphColour = close ? RGB(255, 255, 255) : text;
    } else if (enabled && hot == hit) {
        HBRUSH b = CreateSolidBrush(close ? kCloseHot : GetSysColor(COLOR_BTNFACE));
        FillRect(hdc, &box, b);
        DeleteObject(b);
        glyphColour = close ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNTEXT);
    }
    DrawGlyph(hdc, box, glyph, glyphColour);
}

} // namespace

// What the caption shows at its left: the window's small icon, else its big one, else its
// class's; none without a system menu.
HICON CaptionIcon(HWND hwnd, DWORD style)
{
    if (!(style & WS_SYSMENU))
        return nullptr;
    for (LPCWSTR prop : { kSmallIconProp, kBigIconProp })
        if (HANDLE icon = GetPropW(hwnd, prop))
            return static_cast<HICON>(icon);
    for (int index : { GCLP_HICONSM, GCLP_HICON })
        if (ULONG_PTR icon = GetClassLongPtrW(hwnd, index))
            return reinterpret_cast<HICON>(icon);
    return nullptr;
}

// Takes a snapshot of geometry, style and button state under the lock and paints from that copy.
// Painting goes from back to front: face, caption band, icon and title, buttons, border, then
// scroll bars.
void DefNcPaint(HWND hwnd)
{
    RECT window, client;
    DWORD style, exStyle;
    bool active;
    int hot, pressed;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        window = ScreenRect(w);
        POINT o = ClientOrigin(w);
        client = { o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top) };
        style = w->style;
        exStyle = w->exStyle;
        active = w->ncActive;
        hot = w->captionHot;
        pressed = w->captionPressed;
    }
    // Equal rectangles mean the window has no non-client area, so there is nothing to paint.
    if (EqualRect(&window, &client))
        return;
    HDC hdc = GetWindowDC(hwnd);
    if (!hdc)
        return;
    // Moves both rectangles from screen to window coordinates, as the window DC starts at the
    // window's corner. The client goes first, because the second call zeroes the window offsets
    // that the first one needs. A window at (100, 50) with its client at (104, 80) ends with the
    // client at (4, 30).
    OffsetRect(&client, -window.left, -window.top);
    OffsetRect(&window, -window.left, -window.top);
    // With the client area clipped out, the fills below can use the full window rectangle without
    // painting over the content.
    ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
    FillRect(hdc, &window, GetSysColorBrush(COLOR_BTNFACE));
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const CaptionButtonRects buttons = CaptionButtons(style, exStyle, window.right);
        RECT caption { window.left, window.top, window.right, client.top };
        FillRect(hdc, &caption, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        // Holds 255 characters and the terminator; a longer title is cut before DT_END_ELLIPSIS
        // sees it.
        WCHAR title[256] {};
        GetWindowTextW(hwnd, title, 256);
        SetBkMode(hdc, TRANSPARENT);
        const COLORREF text = GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        SetTextColor(hdc, text);
        HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
        // The icon sits where a press opens the system menu; the title follows it.
        if (HICON icon = CaptionIcon(hwnd, style)) {
            const int size = GetSystemMetrics(SM_CXSMICON);
            // Centred in the height above the client area, and held at 0 when the icon is taller
            // than that space.
            const int y = std::max(0, (static_cast<int>(client.top) - size) / 2);
            DrawIconEx(hdc, client.left, y, icon, size, size, 0, nullptr, DI_NORMAL);
            caption.left = client.left + size + 4;
        } else {
            caption.left += 8;
        }
        // The title stops at the leftmost button, so that long text ends in an ellipsis instead of
        // running under the buttons. Minimize lies furthest left when the box buttons exist;
        // otherwise that is close.
        if (!IsRectEmpty(&buttons.close))
            caption.right = (IsRectEmpty(&buttons.minimize) ? buttons.close : buttons.minimize).left;
        DrawTextW(hdc, title, -1, &caption, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
        SelectObject(hdc, old);
        DrawCaptionButton(
            hdc, buttons.minimize, HTMINBUTTON, Glyph::Minimize, hot, pressed, (style & WS_MINIMIZEBOX) != 0, text);
        DrawCaptionButton(hdc, buttons.maximize, HTMAXBUTTON, (style & WS_MAXIMIZE) ? Glyph::Restore : Glyph::Maximize,
            hot, pressed, (style & WS_MAXIMIZEBOX) != 0, text);
        DrawCaptionButton(hdc, buttons.close, HTCLOSE, Glyph::Close, hot, pressed, true, text);
    }
    // A one-pixel border outlines a field on the dialog face; sizing and dialog frames show
    // whether their window is active.
    const bool thin = (style & WS_BORDER) && !(style & (WS_DLGFRAME | WS_THICKFRAME));
    const int frameColour = thin ? COLOR_WINDOWFRAME : active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER;
    FrameRect(hdc, &window, GetSysColorBrush(frameColour));
    // Comes last, since the face fill at the start would paint over the scroll bars.
    PaintWindowScrollBars(hwnd, hdc);
    ReleaseDC(hwnd, hdc);
}

// Draws a window into a given DC by sending it messages in painting order: background, then client
// area, then children on top.
void DefPrint(HWND hwnd, HDC hdc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd))
        return;
    if (flags & PRF_ERASEBKGND)
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    if (flags & PRF_CLIENT)
        SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(hdc), flags);
    if (!(flags & PRF_CHILDREN))
        return;
    std::vector<std::pair<HWND, POINT>> children; // back to front, client origins in the parent
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w)
            return;
        // Walking the list backwards prints the rearmost child first, so nearer siblings cover it.
        // Handles and positions are copied because the messages below run without the lock and may
        // change the list.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            if ((*it)->style & WS_VISIBLE)
                children.push_back({ (*it)->handle, { (*it)->client.left, (*it)->client.top } });
    }
    for (auto [child, at] : children) {
        RECT rc;
        GetClientRect(child, &rc);
        // Shifts the origin to the child's client corner and clips to its size, so the child draws
        // as if at (0, 0). Restoring afterwards keeps the shift and the clip from building up
        // across siblings.
        int saved = SaveDC(hdc);
        OffsetViewportOrgEx(hdc, at.x, at.y, nullptr);
        IntersectClipRect(hdc, 0, 0, rc.right, rc.bottom);
        // Hidden children were left out above, so the visibility check is dropped. PRF_CHILDREN
        // stays set, so a child whose WM_PRINT ends up here prints its own children too.
        SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(hdc), flags & ~PRF_CHECKVISIBLE);
        RestoreDC(hdc, saved);
    }
}

BOOL NonClientMetrics(UINT size, void* out)
{
    auto* m = static_cast<NONCLIENTMETRICSW*>(out);
    // Accepted with and without the trailing padded-border field, as older callers size it.
    constexpr UINT full = sizeof(NONCLIENTMETRICSW);
    constexpr UINT older = full - sizeof(int);
    // cbSize must be filled in by the caller and tells which layout its buffer has. A size
    // argument of 0 is accepted; any other value has to match cbSize.
    if (!m || (m->cbSize != full && m->cbSize != older) || (size && size != m->cbSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Saved first because the memset wipes cbSize. Clearing just cb bytes stays inside the buffer
    // of a caller that uses the shorter layout.
    UINT cb = m->cbSize;
    std::memset(m, 0, cb);
    m->cbSize = cb;
    LOGFONTW ui {};
    ui.lfHeight = -12; // 9 pt at 96 dpi
    ui.lfWeight = FW_NORMAL;
    ui.lfCharSet = HANGUL_CHARSET;
    ui.lfQuality = CLEARTYPE_QUALITY;
    std::u16string face = u"맑은 고딕";
    // The copy writes no terminator; the zero-initialised LOGFONTW supplies it.
    std::copy(face.begin(), face.end(), ui.lfFaceName);
    m->iBorderWidth = 1;
    m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
    m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    m->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
    m->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
    m->lfCaptionFont = ui;
    m->iSmCaptionWidth = GetSystemMetrics(SM_CXSIZE);
    m->iSmCaptionHeight = GetSystemMetrics(SM_CYSIZE);
    m->lfSmCaptionFont = ui;
    m->iMenuWidth = GetSystemMetrics(SM_CXMENUSIZE);
    m->iMenuHeight = GetSystemMetrics(SM_CYMENUSIZE);
    m->lfMenuFont = ui;
    m->lfStatusFont = ui;
    m->lfMessageFont = ui;
    // This field lies beyond the end of the shorter layout, so writing it there would overrun the
    // caller's buffer.
    if (cb == full)
        m->iPaddedBorderWidth = 4;
    return TRUE;
}

} // namespace user::detail

// Creates each brush on first use and returns the same handle from then on. Callers share these
// brushes and must not delete them. An index outside 0 to COLOR_MENUBAR gives null.
HBRUSH GetSysColorBrush(int index)
{
    constexpr int count = COLOR_MENUBAR + 1;
    static std::array<HBRUSH, count> brushes {};
    static std::mutex lock;
    if (index < 0 || index >= count)
        return nullptr;
    EnsureSystemHooks();
    std::lock_guard g(lock);
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(GetSysColor(index));
    return brushes[index];
}

BOOL PrintWindow(HWND hwnd, HDC hdc, UINT)
{
    if (!IsWindow(hwnd) || !hdc)
        return FALSE;
    // Leaves out PRF_CHECKVISIBLE, so a hidden window is printed as well.
    SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(hdc), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    return TRUE;
}

// ---- Window regions ----------------------------------------------------------------------

void user::detail::ApplyNativeShape(HWND hwnd, bool onlyWhenShaped)
{
    // Stays without a value when the window has no region, which tells the backend that there is
    // no shape to apply. The rectangles are copied under the lock, so the backend call can run
    // outside it.
    std::optional<std::vector<RECT>> shape;
    {
        Guard g(Lock());
        Window* w = Find(hwnd);
        if (!w || !w->native || (onlyWhenShaped && !w->region))
            return;
        if (w->region)
            shape = RegionRects(w->region.Get());
    }
    user::Backend().SetShape(hwnd, shape);
}

// On success the window takes ownership of the region, and the caller must no longer use or delete
// it. When the window is not found, 0 is returned and the region still belongs to the caller. A
// null region removes the current one.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw)
{
    GdiObject<HRGN> old;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return 0;
        // The old region is deleted once the lock is let go.
        old = std::exchange(w->region, GdiObject<HRGN>(region));
        // For a top-level window the region changes what part of the whole surface is shown, so
        // all of it is marked for presenting.
        if (Window* root = Root(w))
            if (root == w)
                SurfaceOf(w)->dirty.Add({ 0, 0, w->window.right - w->window.left, w->window.bottom - w->window.top });
    }
    old.Reset();
    // Passing false makes this run even when the region was just removed, so the native window
    // loses its old shape.
    ApplyNativeShape(hwnd, false);
    if (redraw)
        RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    HWND root = GetAncestor(hwnd, GA_ROOT);
    if (root)
        PresentTop(root);
    return 1;
}

int GetWindowRgn(HWND hwnd, HRGN region)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !w->region || !region)
        return ERROR;
    // Copies into the caller's region, so the window's own handle is not given away.
    return CombineRgn(region, w->region.Get(), nullptr, RGN_COPY);
}

int GetWindowRgnBox(HWND hwnd, LPRECT rect)
{
    Guard g(Lock());
    Window* w = FindOrFail(hwnd);
    if (!w || !w->region || !rect)
        return ERROR;
    return GetRgnBox(w->region.Get(), rect);
}

// ---- Layered windows ---------------------------------------------------------------------

BOOL UpdateLayeredWindow(
    HWND hwnd, HDC, POINT* dst, SIZE* size, HDC src, POINT* srcPt, COLORREF key, BLENDFUNCTION* blend, DWORD flags)
{
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w)
            return FALSE;
        // Checked in a lock scope of its own before SetWindowPos, so a call refused here leaves
        // the window where it was. The window must be top-level and layered with layeredSet unset,
        // and a given size must be positive.
        if (!(w->exStyle & WS_EX_LAYERED) || w->layeredSet || !IsTopLevel(w)
            || (size && (size->cx <= 0 || size->cy <= 0))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    if (dst || size) {
        UINT swp = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | (dst ? 0 : SWP_NOMOVE) | (size ? 0 : SWP_NOSIZE);
        SetWindowPos(hwnd, nullptr, dst ? dst->x : 0, dst ? dst->y : 0, size ? size->cx : 0, size ? size->cy : 0, swp);
    }
    {
        Guard g(Lock());
        // The lock was free during SetWindowPos, so the window may be gone by now. Fetching the
        // surface after the resize also makes the copy below use the new dimensions.
        Window* w = Find(hwnd);
        if (!w)
            return FALSE;
        auto surface = SurfaceOf(w);
        bool perPixelAlpha = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
        // Without a source DC the current pixels stay, and just the colour key, alpha and flags
        // are updated.
        if (src) {
            gdi::DirectAccess access;
            if (!gdi::BeginDirectAccess(src, access)) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            // Adds the DC's own offset, so that the given source point is found in the raw pixel
            // view.
            POINT from = srcPt ? *srcPt : POINT {};
            from.x += access.offset.x;
            from.y += access.offset.y;
            for (int y = 0; y < surface->height; ++y) {
                int sy = from.y + y;
                for (int x = 0; x < surface->width; ++x) {
                    int sx = from.x + x;
                    // Surface pixels with no source pixel behind them become 0: fully transparent
                    // with per-pixel alpha, opaque black without it.
                    uint32_t p = 0;
                    if (sx >= 0 && sy >= 0 && sx < access.view.width && sy < access.view.height)
                        p = access.view.Row(sy)[sx];
                    // Without per-pixel alpha the alpha byte is forced to full, so 0x00102030 is
                    // stored as 0xFF102030.
                    surface->pixels[static_cast<size_t>(y) * surface->width + x]
                        = perPixelAlpha ? p : (p | 0xFF000000u);
                }
            }
            gdi::EndDirectAccess(src);
        }
        w->perPixel = true;
        w->layeredKey = key;
        // The constant alpha counts only together with ULW_ALPHA; otherwise 255 leaves the window
        // at full opacity.
        w->layeredAlpha = blend && (flags & ULW_ALPHA) ? blend->SourceConstantAlpha : 255;
        w->layeredFlags = flags & (ULW_COLORKEY | ULW_ALPHA);
        surface->dirty.Add({ 0, 0, surface->width, surface->height });
    }
    PresentTop(hwnd);
    return TRUE;
}

// ---- Scrolling ---------------------------------------------------------------------------

int ScrollWindowEx(
    HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect, UINT flags)
{
    // Ends up holding the part of the client area that needs repainting. It feeds the redraw, both
    // outputs and the return value, so it is deleted after the last of these, and also on the
    // early exit.
    HRGN uncovered = CreateRectRgn(0, 0, 0, 0);
    std::vector<HWND> movedChildren;
    HWND root = nullptr;
    {
        Guard g(Lock());
        Window* w = FindOrFail(hwnd);
        if (!w) {
            DeleteObject(uncovered);
            return ERROR;
        }
        RECT full { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
        RECT area = full;
        if (scroll)
            IntersectRect(&area, scroll, &full);
        RECT target = area;
        if (clip)
            IntersectRect(&target, &target, clip);
        // The area shifts, and what remains of it inside the target is where pixels land. For a
        // 100 by 100 client with dy of -10 and no rectangles given, area is rows 0 to 100, moved
        // is -10 to 90, landed is 0 to 90, and rows 90 to 100 are left uncovered.
        RECT moved = area;
        OffsetRect(&moved, dx, dy);
        RECT landed;
        if (!IntersectRect(&landed, &moved, &target))
            landed = {};

        // Move the pixels that stay visible (client coordinates -> surface).
        Window* top = Root(w);
        root = top->handle;
        if (IsVisibleChain(w) && !IsRectEmpty(&landed)) {
            auto surface = SurfaceOf(top);
            RECT rootRect = ScreenRect(top);
            POINT o = ClientOrigin(w);
            int ox = o.x - rootRect.left, oy = o.y - rootRect.top;
            RECT bounds { 0, 0, surface->width, surface->height };
            RECT dest = landed;
            OffsetRect(&dest, ox, oy);
            // Keeps the writes within the surface when part of the window lies outside its
            // top-level window.
            IntersectRect(&dest, &dest, &bounds);
            int width = dest.right - dest.left;
            if (width > 0) {
                // Source and destination usually overlap, so pixels are read from a copy; moving
                // them in place could read rows that were already overwritten.
                std::vector<uint32_t> copy(surface->pixels.begin(), surface->pixels.end());
                for (int y = dest.top; y < dest.bottom; ++y) {
                    // Works back from the destination to the source: with dy of -10, row 0 is
                    // filled from row 10. Sources outside the surface are skipped and leave the
                    // pixel as it was.
                    int sy = y - dy, sx = dest.left - dx;
                    if (sy < 0 || sy >= surface->height)
                        continue;
                    for (int x = 0; x < width; ++x) {
                        int xx = sx + x;
                        if (xx >= 0 && xx < surface->width)
                            surface->pixels[static_cast<size_t>(y) * surface->width + dest.left + x]
                                = copy[static_cast<size_t>(sy) * surface->width + xx];
                    }
                }
                surface->dirty.Add(dest);
            }
        }

        // What is left uncovered, and the pending update region carried along.
        SetRectRgn(uncovered, target.left, target.top, target.right, target.bottom);
        HRGN landedRgn = CreateRectRgnIndirect(&landed);
        // When the shift is larger than the area, landed is empty and the whole target counts as
        // uncovered.
        CombineRgn(uncovered, uncovered, landedRgn, RGN_DIFF);
        DeleteObject(landedRgn);
        // Areas still waiting for a repaint move with their content: with dy of -10, a pending
        // strip at rows 40 to 50 becomes 30 to 40. Shifted pieces are gathered separately, since
        // one added at once could be removed again when a later rectangle is subtracted.
        Region shifted;
        for (RECT r : w->update.Rects()) {
            RECT inside;
            if (IntersectRect(&inside, &r, &area)) {
                w->update.Subtract(inside);
                OffsetRect(&inside, dx, dy);
                if (IntersectRect(&inside, &inside, &target))
                    shifted.Add(inside);
            }
        }
        for (const RECT& r : shifted.Rects())
            w->update.Add(r);
        SyncPaint(w);

        // Without a scroll rectangle each direct child moves; with one, just those that overlap
        // the scrolled area. The handles are collected here so that the moves happen after the
        // lock is released.
        if (flags & SW_SCROLLCHILDREN)
            for (Window* c : w->children) {
                RECT overlap;
                if (!scroll || IntersectRect(&overlap, &c->window, &area))
                    movedChildren.push_back(c->handle);
            }
    }
    for (HWND c : movedChildren) {
        RECT r;
        GetWindowRect(c, &r);
        // GetWindowRect gives screen coordinates, while SetWindowPos places a child relative to
        // its parent's client area.
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
        SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (flags & SW_INVALIDATE)
        RedrawWindow(hwnd, nullptr, uncovered,
            RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0)
                | ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    if (update)
        CombineRgn(update, uncovered, nullptr, RGN_COPY);
    if (updateRect)
        GetRgnBox(uncovered, updateRect);
    RECT box;
    // The return value is the region type, so a scroll that uncovers nothing gives NULLREGION,
    // which differs from ERROR and counts as success in ScrollWindow.
    int type = GetRgnBox(uncovered, &box);
    DeleteObject(uncovered);
    if (root)
        PresentTop(root);
    return type;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip)
{
    // Children move along only when the whole client area scrolls; with a scroll rectangle they
    // stay in place.
    return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr,
               SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN))
        != ERROR;
}
