// The colour dialog: 16 basic and 16 custom swatches (owner-drawn buttons), the colour
// spectrum (hue across, saturation up) with its luminance bar, the chosen colour, hue/
// saturation/luminance and red/green/blue fields, and "add to custom colours".

#include "CommonDialogs.h"

#include "shlwapi.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace shell::detail;

// The length of both swatch rows and of the caller's lpCustColors array. Control ids run
// COLOR_BOX1 + i and COLOR_CUSTOM1 + i for i from 0 to 15, so each id block must stay consecutive.
constexpr int kSwatches = 16;

// The position here is the control's offset from COLOR_BOX1; painting and clicking both index with
// it, so reordering moves the swatches on screen.
constexpr std::array<COLORREF, kSwatches> kBasic = {
    RGB(0, 0, 0),
    RGB(128, 128, 128),
    RGB(128, 0, 0),
    RGB(128, 128, 0),
    RGB(0, 128, 0),
    RGB(0, 128, 128),
    RGB(0, 0, 128),
    RGB(128, 0, 128),
    RGB(255, 255, 255),
    RGB(192, 192, 192),
    RGB(255, 0, 0),
    RGB(255, 255, 0),
    RGB(0, 255, 0),
    RGB(0, 255, 255),
    RGB(0, 0, 255),
    RGB(255, 0, 255),
};

std::mutex g_customLock;
// The custom row kept for the life of the process, white at first. Dialogs work on a copy: it is
// read when a caller gives no colours of its own and written only by OK, both under g_customLock.
std::array<COLORREF, kSwatches> g_custom = [] {
    std::array<COLORREF, kSwatches> a {};
    a.fill(RGB(255, 255, 255));
    return a;
}();

constexpr int kHlsMax = 240;
constexpr int kHueMax = kHlsMax - 1; // 240 would be red again

enum class Drag { None, Spectrum, Luminance };

// The state of one open dialog. It lives on the stack of ChooseColorW, and the window finds it
// through DWLP_USER. `current` is the answer; hue, luminance and saturation are the same colour as
// the spectrum and bar show it, so code that changes one side has to bring the other along.
struct ColorDialog {
    LPCHOOSECOLORW cc;
    COLORREF current;
    // Kept apart from `current` so that a grey, or black and white, keep the hue and
    // saturation the user was on.
    WORD hue { 0 };
    WORD luminance { 0 };
    WORD saturation { 0 };
    std::array<COLORREF, kSwatches> custom;
    // The swatch that "add" overwrites next, 0 to 15. Clicking a custom swatch moves it there.
    int nextCustom { 0 };
    // True while ShowCurrent fills the fields, so that the EN_CHANGE this causes is not taken for
    // typing.
    bool updating { false };
    Drag drag { Drag::None };
    std::vector<DWORD> spectrum; // the spectrum's pixels, made once for its size
    SIZE spectrumSize {};
};

// Null until WM_INITDIALOG has stored the pointer; the dialog procedure leaves messages that come
// earlier unhandled.
ColorDialog* Of(HWND dialog)
{
    return reinterpret_cast<ColorDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

// Derives hue, luminance and saturation from `current`. Luminance is always taken. A mid grey such
// as RGB(128, 128, 128) sets saturation to 0 but leaves the hue, so the spectrum's cross drops
// straight down instead of jumping sideways.
void TakeHls(ColorDialog& d)
{
    WORD h = 0, l = 0, s = 0;
    ColorRGBToHLS(d.current, &h, &l, &s);
    d.luminance = l;
    if (s != 0) { // a grey says nothing of hue or saturation
        d.hue = std::min<WORD>(h, kHueMax);
        d.saturation = s;
    } else if (l == 0 || l == kHlsMax) {
        // black and white keep the hue and saturation the user was on
    } else {
        d.saturation = 0;
    }
}

// Writes the fields that show the chosen colour, except those being typed into.
void ShowCurrent(HWND dialog, ColorDialog& d, bool rgbFields = true, bool hlsFields = true)
{
    // SetDlgItemInt makes an edit control send EN_CHANGE before it returns. Without the flag, each
    // field written here would be read back as typed input while its neighbours still hold old
    // numbers.
    d.updating = true;
    if (rgbFields) {
        SetDlgItemInt(dialog, COLOR_RED, GetRValue(d.current), FALSE);
        SetDlgItemInt(dialog, COLOR_GREEN, GetGValue(d.current), FALSE);
        SetDlgItemInt(dialog, COLOR_BLUE, GetBValue(d.current), FALSE);
    }
    if (hlsFields) {
        SetDlgItemInt(dialog, COLOR_HUE, d.hue, FALSE);
        SetDlgItemInt(dialog, COLOR_SAT, d.saturation, FALSE);
        SetDlgItemInt(dialog, COLOR_LUM, d.luminance, FALSE);
    }
    d.updating = false;
    // The swatch shows the colour, the spectrum its cross, and the luminance bar both its arrow
    // and a column tinted by hue and saturation, so all three depend on what just changed.
    for (int id : { COLOR_CURRENT, COLOR_RAINBOW, COLOR_LUMSCROLL })
        InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void Choose(HWND dialog, ColorDialog& d, COLORREF colour)
{
    d.current = colour;
    TakeHls(d);
    ShowCurrent(dialog, d);
}

// Reads a number and caps it at `most`: with a limit of 255, a typed 300 counts as 255. An empty
// field, or text that is no number, counts as 0, so clearing a field to retype it passes through
// 0.
int Field(HWND dialog, int id, int most)
{
    BOOL ok = FALSE;
    UINT value = GetDlgItemInt(dialog, id, &ok, FALSE);
    return ok ? static_cast<int>(std::min<UINT>(value, static_cast<UINT>(most))) : 0;
}

int Channel(HWND dialog, int id)
{
    return Field(dialog, id, 255);
}

// A level 0..most for a position along a span of `length` pixels.
int LevelAt(int offset, int length, int most)
{
    // A span of one pixel would divide by zero below.
    if (length <= 1)
        return 0;
    // The clamp lets a drag run past the control and stay at its edge. Dividing by length - 1
    // makes the last pixel reach `most` exactly: for 192 pixels and 239 levels, offset 191 gives
    // 239 and offset 100 gives 125.
    return std::clamp(offset, 0, length - 1) * most / (length - 1);
}

// The reverse of LevelAt. Both round down, so a round trip can lose a pixel: level 125 of 239 over
// 192 pixels gives 99, though offset 100 produced it.
int PositionOf(int level, int length, int most)
{
    return length <= 1 ? 0 : level * (length - 1) / most;
}

RECT ClientRectOf(HWND dialog, int id)
{
    RECT r {};
    HWND item = GetDlgItem(dialog, id);
    GetWindowRect(item, &r);
    // Maps the rectangle's two corners from the screen to the dialog's client area, the
    // coordinates in which mouse messages arrive.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The luminance bar's colour column; the rest of its control is the arrow's lane.
constexpr int kArrowLane = 8;

// Turns a mouse position into a colour for whichever control the drag began in, even if the
// pointer is now over the other one. Vertical levels are subtracted from 240 because y grows
// downwards: the top row is 240, the bottom row 0.
void PickAt(HWND dialog, ColorDialog& d, POINT p)
{
    if (d.drag == Drag::Spectrum) {
        RECT r = ClientRectOf(dialog, COLOR_RAINBOW);
        d.hue = static_cast<WORD>(LevelAt(p.x - r.left, r.right - r.left, kHueMax));
        d.saturation = static_cast<WORD>(kHlsMax - LevelAt(p.y - r.top, r.bottom - r.top, kHlsMax));
    } else if (d.drag == Drag::Luminance) {
        RECT r = ClientRectOf(dialog, COLOR_LUMSCROLL);
        d.luminance = static_cast<WORD>(kHlsMax - LevelAt(p.y - r.top, r.bottom - r.top, kHlsMax));
    } else {
        return;
    }
    // The colour is computed from the three levels and not converted back with TakeHls, so
    // rounding cannot shift the cross under the pointer.
    d.current = ColorHLSToRGB(d.hue, d.luminance, d.saturation);
    ShowCurrent(dialog, d);
}

void DrawSpectrum(const DRAWITEMSTRUCT& draw, ColorDialog& d)
{
    const int w = draw.rcItem.right - draw.rcItem.left;
    const int h = draw.rcItem.bottom - draw.rcItem.top;
    if (w <= 0 || h <= 0)
        return;
    // The pixels depend on the size alone, since luminance is fixed at 120, half of the scale.
    // They are therefore not rebuilt for the repaint that follows every mouse move.
    if (d.spectrumSize.cx != w || d.spectrumSize.cy != h) {
        d.spectrum.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        for (int y = 0; y < h; ++y) {
            const WORD s = static_cast<WORD>(kHlsMax - LevelAt(y, h, kHlsMax));
            for (int x = 0; x < w; ++x) {
                const COLORREF c = ColorHLSToRGB(static_cast<WORD>(LevelAt(x, w, kHueMax)), kHlsMax / 2, s);
                // A COLORREF keeps red in its low byte, a 32-bit DIB pixel keeps blue there, so
                // the channels are swapped: RGB(255, 0, 0), which is 0x000000FF, becomes
                // 0xFFFF0000.
                d.spectrum[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]
                    = 0xFF000000u | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | GetBValue(c);
            }
        }
        d.spectrumSize = { w, h };
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height means the first row is the top one, matching the loop above, where y = 0
    // has full saturation.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(draw.hDC, draw.rcItem.left, draw.rcItem.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0,
        0, static_cast<UINT>(h), d.spectrum.data(), &info, DIB_RGB_COLORS);

    // A cross at the hue and saturation the user is on.
    const int cx = draw.rcItem.left + PositionOf(d.hue, w, kHueMax);
    const int cy = draw.rcItem.top + PositionOf(kHlsMax - d.saturation, h, kHlsMax);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Four arms, five pixels long and three thick, leave the five pixels around the chosen point
    // open so that its colour stays visible.
    const RECT arms[] = { { cx - 7, cy - 1, cx - 2, cy + 2 }, { cx + 3, cy - 1, cx + 8, cy + 2 },
        { cx - 1, cy - 7, cx + 2, cy - 2 }, { cx - 1, cy + 3, cx + 2, cy + 8 } };
    for (const RECT& arm : arms) {
        RECT clipped {};
        // Near an edge an arm can lie partly or wholly outside the control; only the part inside
        // is painted.
        if (IntersectRect(&clipped, &arm, &draw.rcItem))
            FillRect(draw.hDC, &clipped, black);
    }
}

void DrawLuminance(const DRAWITEMSTRUCT& draw, const ColorDialog& d)
{
    RECT face = draw.rcItem;
    FillRect(draw.hDC, &face, GetSysColorBrush(COLOR_BTNFACE));
    const int h = draw.rcItem.bottom - draw.rcItem.top;
    const int barRight = draw.rcItem.right - kArrowLane;
    for (int y = 0; y < h; ++y) {
        const WORD l = static_cast<WORD>(kHlsMax - LevelAt(y, h, kHlsMax));
        // Each row needs its own brush, as the colours follow the current hue and saturation. It
        // is deleted within the loop, or every repaint would leak one GDI object per row.
        HBRUSH brush = CreateSolidBrush(ColorHLSToRGB(d.hue, l, d.saturation));
        RECT row { draw.rcItem.left, draw.rcItem.top + y, barRight, draw.rcItem.top + y + 1 };
        FillRect(draw.hDC, &row, brush);
        DeleteObject(brush);
    }
    // The arrow points at the luminance the user is on.
    const int ay = draw.rcItem.top + PositionOf(kHlsMax - d.luminance, h, kHlsMax);
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (int i = 0; i < kArrowLane - 2; ++i) {
        // One-pixel columns growing to the right form a triangle with its tip towards the bar.
        // After a gap of two pixels, column i is 2i + 1 high: 1 pixel for i = 0, 11 for i = 5,
        // which fills the 8-pixel lane.
        RECT column { barRight + 2 + i, ay - i, barRight + 3 + i, ay + i + 1 };
        FillRect(draw.hDC, &column, black);
    }
}

void DrawSwatch(const DRAWITEMSTRUCT& draw, COLORREF colour)
{
    RECT r = draw.rcItem;
    HBRUSH frame = GetSysColorBrush(COLOR_BTNSHADOW);
    FrameRect(draw.hDC, &r, frame);
    InflateRect(&r, -1, -1);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(draw.hDC, &r, brush);
    DeleteObject(brush);
    if (draw.itemState & ODS_FOCUS) {
        RECT f = draw.rcItem;
        InflateRect(&f, -2, -2);
        DrawFocusRect(draw.hDC, &f);
    }
}

INT_PTR OnInitDialog(HWND dialog, ColorDialog& d, LPARAM lParam, bool hooked)
{
    // Stored first, because filling the fields already sends messages back to ColorDialogProc,
    // which looks the state up here.
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    ShowCurrent(dialog, d);
    // The hook gets its WM_INITDIALOG only now, with the fields filled and the caller's structure
    // as lParam. Its result is not used.
    if (hooked)
        d.cc->lpfnHook(dialog, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(d.cc));
    return TRUE;
}

bool InRow(int id, int first)
{
    return id >= first && id < first + kSwatches;
}

INT_PTR OnDrawItem(const DRAWITEMSTRUCT& draw, ColorDialog& d)
{
    const int id = static_cast<int>(draw.CtlID);
    if (InRow(id, COLOR_BOX1))
        DrawSwatch(draw, kBasic[static_cast<size_t>(id - COLOR_BOX1)]);
    else if (InRow(id, COLOR_CUSTOM1))
        DrawSwatch(draw, d.custom[static_cast<size_t>(id - COLOR_CUSTOM1)]);
    else if (id == COLOR_CURRENT)
        DrawSwatch(draw, d.current);
    else if (id == COLOR_RAINBOW)
        DrawSpectrum(draw, d);
    else if (id == COLOR_LUMSCROLL)
        DrawLuminance(draw, d);
    else
        return FALSE;
    return TRUE;
}

// A press in the spectrum or the luminance bar starts a drag there.
INT_PTR OnButtonDown(HWND dialog, ColorDialog& d, POINT p)
{
    // Plain static controls let mouse presses through to the dialog, so the hit test is done here
    // against their rectangles.
    const RECT spectrum = ClientRectOf(dialog, COLOR_RAINBOW);
    const RECT luminance = ClientRectOf(dialog, COLOR_LUMSCROLL);
    if (PtInRect(&spectrum, p))
        d.drag = Drag::Spectrum;
    else if (PtInRect(&luminance, p))
        d.drag = Drag::Luminance;
    else
        return FALSE;
    // With the capture held, moves and the release still arrive when the pointer leaves the
    // dialog. `drag` must be set before PickAt, which does nothing without it.
    SetCapture(dialog);
    PickAt(dialog, d, p);
    return TRUE;
}

INT_PTR EndDrag(ColorDialog& d, bool release)
{
    if (d.drag == Drag::None)
        return FALSE;
    // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back here; that nested
    // call must find no drag. When the capture was lost to another window there is nothing to
    // release.
    d.drag = Drag::None;
    if (release)
        ReleaseCapture();
    return TRUE;
}

// The only place where results leave the dialog. Cancelling skips it, so the caller's structure
// and the kept custom colours stay as they were, added swatches included.
void OnOk(HWND dialog, ColorDialog& d)
{
    d.cc->rgbResult = d.current;
    {
        std::lock_guard lock(g_customLock);
        g_custom = d.custom;
    }
    if (d.cc->lpCustColors)
        std::copy(d.custom.begin(), d.custom.end(), d.cc->lpCustColors);
    EndDialog(dialog, IDOK);
}

// The current colour goes into the next custom swatch, round the row.
void AddCustom(HWND dialog, ColorDialog& d)
{
    d.custom[static_cast<size_t>(d.nextCustom)] = d.current;
    InvalidateRect(GetDlgItem(dialog, COLOR_CUSTOM1 + d.nextCustom), nullptr, TRUE);
    // After swatch 15 comes swatch 0 again.
    d.nextCustom = (d.nextCustom + 1) % kSwatches;
}

void TakeTypedRgb(HWND dialog, ColorDialog& d)
{
    // Runs on each change of a field and reads all three channels. The red, green and blue fields
    // are not rewritten, which would disturb the text and caret of the one being typed in.
    d.current = RGB(Channel(dialog, COLOR_RED), Channel(dialog, COLOR_GREEN), Channel(dialog, COLOR_BLUE));
    TakeHls(d);
    ShowCurrent(dialog, d, false, true);
}

void TakeTypedHls(HWND dialog, ColorDialog& d)
{
    // The typed levels are kept as they are; deriving them again from the rounded RGB colour could
    // change a number the user has just entered.
    d.hue = static_cast<WORD>(Field(dialog, COLOR_HUE, kHueMax));
    d.saturation = static_cast<WORD>(Field(dialog, COLOR_SAT, kHlsMax));
    d.luminance = static_cast<WORD>(Field(dialog, COLOR_LUM, kHlsMax));
    d.current = ColorHLSToRGB(d.hue, d.luminance, d.saturation);
    ShowCurrent(dialog, d, true, false);
}

INT_PTR OnCommand(HWND dialog, ColorDialog& d, int id, WORD code)
{
    const bool clicked = code == BN_CLICKED;
    const bool typed = code == EN_CHANGE && !d.updating;
    if (id == IDOK) {
        OnOk(dialog, d);
    } else if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
    } else if (InRow(id, COLOR_BOX1) && clicked) {
        Choose(dialog, d, kBasic[static_cast<size_t>(id - COLOR_BOX1)]);
    } else if (InRow(id, COLOR_CUSTOM1) && clicked) {
        // A following "add" replaces the swatch clicked last.
        d.nextCustom = id - COLOR_CUSTOM1;
        Choose(dialog, d, d.custom[static_cast<size_t>(d.nextCustom)]);
    } else if (id == COLOR_ADD && clicked) {
        AddCustom(dialog, d);
    } else if ((id == COLOR_RED || id == COLOR_GREEN || id == COLOR_BLUE) && typed) {
        TakeTypedRgb(dialog, d);
    } else if ((id == COLOR_HUE || id == COLOR_SAT || id == COLOR_LUM) && typed) {
        TakeTypedHls(dialog, d);
    }
    return TRUE;
}

INT_PTR ColorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    ColorDialog* d = message == WM_INITDIALOG ? reinterpret_cast<ColorDialog*>(lParam) : Of(dialog);
    if (!d)
        return FALSE;
    const bool hooked = (d->cc->Flags & CC_ENABLEHOOK) && d->cc->lpfnHook;
    // The hook sees messages first, and a non-zero result ends their handling. WM_INITDIALOG is
    // left out because OnInitDialog passes it on itself.
    if (hooked && message != WM_INITDIALOG && d->cc->lpfnHook(dialog, message, wParam, lParam))
        return TRUE;
    // Meaningful for the mouse messages only. The macros keep the sign, so a drag left of or above
    // the dialog gives negative coordinates, which LevelAt clamps to 0.
    const POINT at { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog(dialog, *d, lParam, hooked);
    case WM_ENTERIDLE: RelayIdle(dialog, wParam, lParam); return TRUE;
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<DRAWITEMSTRUCT*>(lParam), *d);
    case WM_LBUTTONDOWN: return OnButtonDown(dialog, *d, at);
    case WM_MOUSEMOVE:
        if (d->drag == Drag::None)
            return FALSE;
        PickAt(dialog, *d, at);
        return TRUE;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: return EndDrag(*d, message == WM_LBUTTONUP);
    case WM_COMMAND: return OnCommand(dialog, *d, LOWORD(wParam), HIWORD(wParam));
    default: return FALSE;
    }
}

} // namespace

// Runs the dialog modally and returns TRUE only for OK. A non-null lpCustColors must point to 16
// colours: they are read here and written back by OnOk.
BOOL ChooseColorW(LPCHOOSECOLORW cc)
{
    // Cleared first so that a cancel, which also returns FALSE, is not mistaken for an earlier
    // failure.
    SetExtendedError(0);
    if (!cc || cc->lStructSize == 0) {
        SetExtendedError(CDERR_STRUCTSIZE);
        return FALSE;
    }
    ColorDialog d;
    d.cc = cc;
    // Without CC_RGBINIT the dialog starts at black. The mask drops the high byte, which holds no
    // colour.
    d.current = (cc->Flags & CC_RGBINIT) ? (cc->rgbResult & 0x00FFFFFF) : RGB(0, 0, 0);
    TakeHls(d);
    if (cc->lpCustColors) {
        std::copy(cc->lpCustColors, cc->lpCustColors + kSwatches, d.custom.begin());
    } else {
        // Held just for the copy, not while the dialog is open, so dialogs on other threads are
        // not blocked.
        std::lock_guard lock(g_customLock);
        d.custom = g_custom;
    }

    user::DialogTemplateBuilder b(
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK, 0, 0, 310, 170, u"색");
    SetDialogFont(b);
    b.Item(u"Static", u"기본 색(&B):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 5, 120, 9);
    // Two rows of eight: i = 9 lands at x = 7 + 16 = 23, y = 16 + 13 = 29. Only the first swatch
    // has WS_TABSTOP and WS_GROUP, so Tab enters the row once and the arrow keys move within it.
    for (int i = 0; i < kSwatches; ++i)
        b.Item(u"Button", u"", static_cast<WORD>(COLOR_BOX1 + i),
            WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            static_cast<short>(7 + (i % 8) * 16), static_cast<short>(16 + (i / 8) * 13), 14, 11);
    b.Item(u"Static", u"사용자 지정 색(&C):", 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, 7, 46, 120, 9);
    for (int i = 0; i < kSwatches; ++i)
        b.Item(u"Button", u"", static_cast<WORD>(COLOR_CUSTOM1 + i),
            WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | (i == 0 ? WS_TABSTOP | WS_GROUP : 0),
            static_cast<short>(7 + (i % 8) * 16), static_cast<short>(57 + (i / 8) * 13), 14, 11);
    b.Item(u"Static", u"", COLOR_RAINBOW, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 152, 5, 128, 96);
    b.Item(u"Static", u"", COLOR_LUMSCROLL, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 286, 5, 17, 96);
    b.Item(u"Static", u"", COLOR_CURRENT, WS_CHILD | WS_VISIBLE | SS_OWNERDRAW, 152, 106, 38, 38);
    const LPCWSTR labels[] = { u"색조(&E):", u"채도(&S):", u"광도(&L):", u"빨강(&R):", u"녹색(&G):", u"파랑(&U):" };
    // Runs parallel to `labels`. The first three go in the left column, the rest in the right one:
    // i = 4 is green at x = 250, y = 120. Each label is added just before its edit field, so its
    // Alt key leads to that field.
    const int ids[] = { COLOR_HUE, COLOR_SAT, COLOR_LUM, COLOR_RED, COLOR_GREEN, COLOR_BLUE };
    for (int i = 0; i < 6; ++i) {
        const short x = static_cast<short>(i < 3 ? 194 : 250);
        const short y = static_cast<short>(106 + (i % 3) * 14);
        b.Item(u"Static", labels[i], 0xFFFF, WS_CHILD | WS_VISIBLE | SS_LEFT, x, static_cast<short>(y + 2), 28, 9);
        b.Item(u"Edit", u"", static_cast<WORD>(ids[i]),
            WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_GROUP | ES_NUMBER | ES_AUTOHSCROLL,
            static_cast<short>(x + 29), y, 22, 12);
    }
    b.Item(u"Button", u"사용자 지정 색에 추가(&A)", COLOR_ADD,
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, 152, 149, 151, 14);
    b.Item(u"Button", u"확인", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 7, 149, 60, 14);
    b.Item(u"Button", u"취소", IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 73, 149, 60, 14);
    std::vector<WORD> words = b.Build();
    // Returns only once the dialog has closed, which is why `d` and `words` can be locals.
    INT_PTR result = DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), cc->hwndOwner,
        ColorDialogProc, reinterpret_cast<LPARAM>(&d));
    // -1 means the dialog could not be created, as opposed to being cancelled.
    if (result == -1) {
        SetExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    return result == IDOK ? TRUE : FALSE;
}
