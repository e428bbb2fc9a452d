/*
 * Turns an existing window into a label with its own font, colours, gradient, turned text,
 * flashing and click action. BindToControl subclasses the window and decides whether the label
 * paints it; after that the setters change stored state and, where the look depends on it, redraw
 * at once. Painting runs from OnPaint through Draw to PaintGradient and DrawTurnedText, while the
 * timer only flips a state that Draw reads. Bind before setting the font or window styles: binding
 * may overwrite m_logFont with the parent's font, and style changes without a window are dropped.
 */
#include "core/control/CLabel.h"

#include "core/frame/DibSurface.h"

#include "atlgdi.h"
#include "processthreadsapi.h"
#include "winstring.h"
#include "winuserctl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace viewer {

namespace {

constexpr int kGradientBands = 100;
// Buffer size in Draw, terminator included, so at most 1999 characters of a label are drawn.
constexpr int kTextChars = 2000;

} // namespace

CLabel::~CLabel()
{
    // A control that outlives its label goes back to its own procedure.
    if (m_hWnd && ::IsWindow(m_hWnd))
        UnsubclassWindow(TRUE);
    // The label owns this font and both brushes. Draw selects the earlier font back before it
    // returns, so m_font is not left in a device context when it is deleted.
    if (m_font)
        DeleteObject(m_font);
    if (m_defaultBrush)
        DeleteObject(m_defaultBrush);
    if (m_background)
        DeleteObject(m_background);
}

int CLabel::BindToControl(HWND control)
{
    if (!SubclassWindow(control))
        return 0;
    WCHAR className[64] {};
    GetClassNameW(m_hWnd, className, 64);
    if (lstrcmpiW(className, u"static") == 0) {
        const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        // A static control lets mouse clicks fall through to its parent unless it has SS_NOTIFY,
        // so OnLButtonDown depends on this bit.
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, style | SS_NOTIFY);
        const DWORD kind = static_cast<DWORD>(style & 0xFF);
        // For these kinds OnPaint passes WM_PAINT on to the control's own procedure, and the
        // parent's font is not taken over below.
        if ((kind >= 3 && kind <= 9) || (kind >= 13 && kind <= 15))
            m_selfPaint = 0;
    }
    if (m_selfPaint) {
        const HWND parent = GetParent();
        const HFONT parentFont = parent ? reinterpret_cast<HFONT>(::SendMessageW(parent, WM_GETFONT, 0, 0)) : nullptr;
        // Only the description of the parent's font is copied and a new font made from it, so the
        // label never deletes a font the parent owns. If the parent reports none, m_logFont stays
        // as it was.
        if (parentFont && GetObjectW(parentFont, sizeof m_logFont, &m_logFont))
            RebuildFont();
    }
    return 1;
}

// Each font setter changes its fields in m_logFont and calls this, so earlier choices survive:
// italic set after bold gives both. The old font is deleted first because m_font holds the only
// handle to it.
void CLabel::RebuildFont()
{
    if (m_font)
        DeleteObject(m_font);
    m_font = CreateFontIndirectW(&m_logFont);
}

void CLabel::Refresh()
{
    if (!m_hWnd)
        return;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    const HWND parent = GetParent();
    if (!parent)
        return;
    RECT rect {};
    // The rectangle comes in screen coordinates and is mapped to the parent's client area as two
    // corner points. The parent is asked to repaint that area because a transparent label fills no
    // background, so its old text would otherwise stay under the new.
    GetWindowRect(&rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    ::InvalidateRect(parent, &rect, TRUE);
    ::UpdateWindow(parent);
}

CLabel& CLabel::SetBackground(COLORREF colour, COLORREF endColour, int gradient)
{
    m_gradientStart = colour;
    m_gradientEnd = endColour;
    m_gradient = gradient;
    m_backgroundColour = colour;
    if (m_background)
        DeleteObject(m_background);
    // A gradient needs no brush. Without a gradient, Draw takes a null m_background to mean that
    // no colour was chosen and fills with m_defaultBrush.
    m_background = gradient ? nullptr : CreateSolidBrush(colour);
    Refresh();
    return *this;
}

CLabel& CLabel::SetForeground(COLORREF colour)
{
    m_text = colour;
    Refresh();
    return *this;
}

CLabel& CLabel::SetLabelText(LPCWSTR text)
{
    if (m_hWnd)
        SetWindowTextW(m_hWnd, text);
    Refresh();
    return *this;
}

CLabel& CLabel::SetBold(int bold)
{
    m_logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    RebuildFont();
    Refresh();
    return *this;
}

CLabel& CLabel::SetUnderline(int on)
{
    m_logFont.lfUnderline = static_cast<BYTE>(on ? 1 : 0);
    RebuildFont();
    Refresh();
    return *this;
}

CLabel& CLabel::SetItalic(int on)
{
    m_logFont.lfItalic = static_cast<BYTE>(on ? 1 : 0);
    RebuildFont();
    Refresh();
    return *this;
}

CLabel& CLabel::SetFace(LPCWSTR face, BYTE charSet)
{
    m_logFont.lfCharSet = charSet;
    // Clearing the whole name first keeps it terminated, as the loop copies at most LF_FACESIZE -
    // 1 characters and leaves the last one zero. A null face leaves the name empty, and the system
    // then picks a font by the other fields.
    std::fill(std::begin(m_logFont.lfFaceName), std::end(m_logFont.lfFaceName), u'\0');
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        m_logFont.lfFaceName[i] = face[i];
    RebuildFont();
    Refresh();
    return *this;
}

CLabel& CLabel::SetPointSize(int points)
{
    LOGFONTW sized = m_logFont;
    // The WTL call expects tenths of a point and converts them to device units: 12 points go in as
    // 120 and come back as a height of -16 at 96 dots per inch. Only height and width are taken
    // from the probe, so weight, slant and face stay; if it fails, the old size stays too.
    sized.lfHeight = points * 10;
    WTL::CFont probe;
    probe.CreatePointFontIndirect(&sized);
    LOGFONTW made {};
    if (probe.m_hFont && probe.GetLogFont(made)) {
        m_logFont.lfHeight = made.lfHeight;
        m_logFont.lfWidth = made.lfWidth;
    }
    RebuildFont();
    Refresh();
    return *this;
}

void CLabel::ChangeStyle(int index, LONG_PTR bit, int on)
{
    if (!m_hWnd)
        return;
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, index);
    const LONG_PTR changed = on ? style | bit : style & ~bit;
    if (changed == style)
        return;
    SetWindowLongPtrW(m_hWnd, index, changed);
    // Windows keeps using the old frame after a style change until SWP_FRAMECHANGED makes it
    // recalculate; the other flags keep position, size, stacking order and activation as they are.
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

CLabel& CLabel::SetStaticEdge(int on)
{
    ChangeStyle(GWL_EXSTYLE, WS_EX_STATICEDGE, on);
    return *this;
}

CLabel& CLabel::SetFrameBorder(int on)
{
    ChangeStyle(GWL_STYLE, WS_BORDER, on);
    return *this;
}

// Both kinds of blinking share one timer and one state, so starting either replaces the other, and
// turning either off stops whichever is running.
void CLabel::StartFlash(int on, int kind)
{
    if (m_flashRunning && m_hWnd)
        KillTimer(kFlashTimer);
    m_flashRunning = false;
    m_flashKind = 0;
    if (!on)
        return;
    m_flashState = 0;
    m_flashRunning = true;
    m_flashKind = kind;
    if (m_hWnd)
        SetTimer(kFlashTimer, kFlashMs);
}

CLabel& CLabel::BlinkText(int on)
{
    StartFlash(on, 1);
    return *this;
}

CLabel& CLabel::BlinkBackground(int on)
{
    StartFlash(on, 2);
    return *this;
}

CLabel& CLabel::UseHandCursor()
{
    // A system cursor loaded with a null instance is shared, so the destructor has no cursor to
    // release.
    m_linkCursor = LoadCursorW(nullptr, IDC_HAND);
    return *this;
}

CLabel& CLabel::SetTransparentMode(int on)
{
    m_transparent = on;
    if (m_hWnd)
        SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    Refresh();
    return *this;
}

CLabel& CLabel::SetClickMode(int link, int notify)
{
    m_link = link;
    m_notify = notify;
    if (m_hWnd) {
        const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
        SetWindowLongPtrW(m_hWnd, GWL_STYLE, link ? style | SS_NOTIFY : style & ~static_cast<LONG_PTR>(SS_NOTIFY));
    }
    return *this;
}

CLabel& CLabel::SetShadowText(int on, int direction)
{
    m_secondPass = on;
    m_secondDirection = direction;
    Refresh();
    return *this;
}

CLabel& CLabel::SetShadowColor(COLORREF colour)
{
    m_highlight = colour;
    Refresh();
    return *this;
}

CLabel& CLabel::SetAngle(int degrees, int on)
{
    // Both fields count tenths of a degree, so 90 is stored as 900. They get the same value so
    // that the letters turn together with the line.
    m_logFont.lfEscapement = degrees * 10;
    m_logFont.lfOrientation = degrees * 10;
    m_rotated = on;
    RebuildFont();
    Refresh();
    return *this;
}

CLabel& CLabel::SetLinkTarget(const std::u16string& target)
{
    m_linkTarget = target;
    return *this;
}

void CLabel::PaintGradient(HDC dc, const RECT& rect, COLORREF start, COLORREF end, int bands)
{
    const int width = rect.right - rect.left;
    // Limits the bands to one per pixel and keeps at least one, so an empty width cannot lead to a
    // division by zero. A width of 40 gives 40 bands of one pixel.
    bands = std::max(1, std::min(bands, width));
    const int bandWidth = width / bands;
    // Colours step in 8.8 fixed point.
    int r = GetRValue(start) << 8, g = GetGValue(start) << 8, b = GetBValue(start) << 8;
    // From 0 to 255 in 100 bands the step is 65280 / 100 = 652, and the last band, after 99 steps,
    // shows 64548 >> 8 = 252, just short of the end colour.
    const int dr = ((GetRValue(end) - GetRValue(start)) << 8) / bands;
    const int dg = ((GetGValue(end) - GetGValue(start)) << 8) / bands;
    const int db = ((GetBValue(end) - GetBValue(start)) << 8) / bands;
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int i = 0; i < bands; ++i) {
        const int left = rect.left + i * bandWidth;
        // The last band takes what the division leaves over: at a width of 305 each band is 3
        // pixels wide, 99 of them cover 297, and the last covers 8.
        const int right = i == bands - 1 ? rect.right : left + bandWidth;
        HBRUSH brush = CreateSolidBrush(RGB(r >> 8, g >> 8, b >> 8));
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        // With the null pen Rectangle fills one pixel less at the right and bottom, which the two
        // + 1 make up for.
        Rectangle(dc, left, rect.top, right + 1, rect.bottom + 1);
        SelectObject(dc, oldBrush);
        DeleteObject(brush);
        r += dr;
        g += dg;
        b += db;
    }
    SelectObject(dc, oldPen);
}

void CLabel::Draw(HDC dc, const RECT& rect)
{
    WCHAR text[kTextChars] {};
    GetWindowTextW(m_hWnd, text, kTextChars);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF colour = m_text;
    // The text's off tick: it takes the background's colour (black without a chosen one).
    if (m_flashKind == 1 && m_flashState == 0)
        colour = m_background ? m_backgroundColour : RGB(0, 0, 0);
    HGDIOBJ oldFont = m_font ? SelectObject(dc, m_font) : nullptr;
    if (!m_transparent) {
        if (m_gradient)
            PaintGradient(dc, rect, m_gradientStart, m_gradientEnd, kGradientBands);
        else
            FillRect(dc, &rect, m_background ? m_background : m_defaultBrush);
    }
    const LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    UINT format = DT_WORDBREAK;
    switch (style & 0x1F) {
    case SS_CENTER: format = DT_WORDBREAK | DT_CENTER; break;
    case SS_RIGHT: format = DT_WORDBREAK | DT_RIGHT; break;
    case SS_LEFTNOWORDWRAP: format = DT_LEFT; break;
    default: break;
    }
    // DT_VCENTER works only together with DT_SINGLELINE, so text with a line break is centred
    // sideways only and starts at the top.
    if (style & SS_CENTERIMAGE)
        format = std::u16string_view(text).find(u"\r\n") != std::u16string_view::npos
            ? DT_CENTER
            : DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    const COLORREF oldColour = SetTextColor(dc, colour);
    RECT area = rect;
    if (m_rotated)
        DrawTurnedText(dc, rect, text, colour);
    else
        DrawTextW(dc, text, -1, &area, format);
    // The second pass comes after the main text and so lies over it, one pixel down and right or
    // up and left. Turned text gets no second pass.
    if (m_secondPass && !m_rotated) {
        SetTextColor(dc, m_highlight);
        RECT shifted = rect;
        OffsetRect(&shifted, m_secondDirection ? 1 : -1, m_secondDirection ? 1 : -1);
        DrawTextW(dc, text, -1, &shifted, format);
    }
    SetTextColor(dc, oldColour);
    if (oldFont)
        SelectObject(dc, oldFont);
    SetBkMode(dc, oldMode);
}

void CLabel::DrawTurnedText(HDC dc, const RECT& rect, LPCWSTR text, COLORREF colour)
{
    // The drawing layer writes text level only: the line is drawn level, white on black, into a
    // surface of its own, which then serves as the coverage mask of the turned text.
    const int length = lstrlenW(text);
    SIZE extent {};
    TEXTMETRICW metrics {};
    if (length == 0 || !GetTextExtentPoint32W(dc, text, length, &extent) || !GetTextMetricsW(dc, &metrics))
        return;
    DibSurface level;
    if (!level.Create(dc, extent.cx, extent.cy))
        return;
    const HDC levelDc = level.GetDC();
    HGDIOBJ oldFont = m_font ? SelectObject(levelDc, m_font) : nullptr;
    SetBkMode(levelDc, TRANSPARENT);
    SetTextColor(levelDc, RGB(255, 255, 255));
    SetTextAlign(levelDc, TA_LEFT | TA_TOP);
    TextOutW(levelDc, 0, 0, text, length);
    // GDI may hold drawing calls back in a batch; without the flush the pixels could be read
    // before the text is in them.
    GdiFlush();
    if (oldFont)
        SelectObject(levelDc, oldFont);
    const DWORD* coverage = level.Pixels();

    // The baseline starts at the centre and runs counter-clockwise by the escapement; each
    // pixel of the label looks up the level pixel it shows.
    const double radians = m_logFont.lfEscapement / 10.0 * std::numbers::pi / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const double u = x + 0.5 - cx, v = y + 0.5 - cy;
            // At 90 degrees the cosine is 0 and the sine 1, so a pixel 10 rows above the centre
            // has v = -9.5 and looks up column 9 on the baseline row: the text runs upwards.
            // Rounding with floor keeps the values either side of 0 from landing on the same level
            // pixel.
            const int sx = static_cast<int>(std::floor(u * c - v * s));
            const int sy = static_cast<int>(std::floor(u * s + v * c)) + metrics.tmAscent;
            if (sx < 0 || sy < 0 || sx >= level.Width() || sy >= level.Height())
                continue;
            // Grey or coloured edges alike: the strongest channel is the coverage.
            const DWORD p = coverage[sy * level.Width() + sx];
            const int a = std::max({ static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                static_cast<int>((p >> 16) & 0xFF) });
            if (a == 0)
                continue;
            // A fully covered pixel does not need what lies beneath, which saves a GetPixel call;
            // only the edges are blended.
            const COLORREF under = a == 255 ? colour : GetPixel(dc, x, y);
            // Adding 127 rounds to the nearest value: 100 over 0 at a coverage of 130 gives 13127
            // / 255 = 51, where plain division would give 50.
            auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
            SetPixelV(dc, x, y,
                RGB(mix(GetRValue(colour), GetRValue(under)), mix(GetGValue(colour), GetGValue(under)),
                    mix(GetBValue(colour), GetBValue(under))));
        }
    }
}

LRESULT CLabel::OnPaint(UINT, WPARAM, LPARAM, BOOL& handled)
{
    if (!m_selfPaint) {
        handled = FALSE;
        return 0;
    }
    PAINTSTRUCT paint {};
    HDC dc = BeginPaint(&paint);
    RECT rect {};
    GetClientRect(&rect);
    // A transparent label draws straight onto the window, since a copied bitmap would cover what
    // lies behind it. Otherwise the label is built in memory and copied in one go, so the fill is
    // not seen before the text.
    if (m_transparent) {
        Draw(dc, rect);
    } else {
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, rect.right, rect.bottom);
        HGDIOBJ old = SelectObject(memory, bitmap);
        Draw(memory, rect);
        BitBlt(dc, 0, 0, rect.right, rect.bottom, memory, 0, 0, SRCCOPY);
        // The bitmap has to be selected out first, as DeleteObject fails on one still held by a
        // device context.
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(&paint);
    return 0;
}

LRESULT CLabel::OnSysColorChange(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_defaultBrush)
        DeleteObject(m_defaultBrush);
    m_defaultBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    Refresh();
    return 0;
}

LRESULT CLabel::OnSetCursor(UINT, WPARAM, LPARAM, BOOL&)
{
    if (!m_linkCursor)
        return 0;
    SetCursor(m_linkCursor);
    // A nonzero result tells Windows that the cursor is set and stops further processing, which
    // could replace it.
    return 1;
}

LRESULT CLabel::OnTimer(UINT, WPARAM, LPARAM, BOOL&)
{
    m_flashState = !m_flashState;
    Refresh();
    return 0;
}

LRESULT CLabel::OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&)
{
    // Notifying the parent takes precedence: with m_notify set, the link target is not opened. The
    // header lives on the stack, which is enough because SendMessageW returns only after the
    // parent has handled it.
    if (m_notify) {
        NMHDR header {};
        header.hwndFrom = m_hWnd;
        header.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
        header.code = kLabelClickNotify;
        ::SendMessageW(GetParent(), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
    } else if (!m_linkTarget.empty()) {
        ShellExecuteW(nullptr, u"open", m_linkTarget.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
    return 0;
}

} // namespace viewer
