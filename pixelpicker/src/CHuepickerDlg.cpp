/*
 * Enlarges the screen around the cursor and shows its colour, driven by a timer. A tick reads the
 * pointer and the pixels into m_pixels and m_colour, draws them and fills the three value fields;
 * WM_PAINT draws again from m_pixels without reading the screen. The hex box just sets flags that
 * the next tick acts on, and copying takes the texts back out of the fields. Setup in OnInitDialog
 * is undone in OnDestroy, so the message loop must outlive the window.
 */
#include "pixelpicker/CHuepickerDlg.h"

#include "pixelpicker/ColourText.h"
#include "pixelpicker/HuepickerProgram.h"
#include "pixelpicker/ScreenSource.h"

#include "commctrl.h"
#include "winmem.h"
#include "winuserdlg.h"

#include <cstring>
#include <mutex>

namespace pixelpicker {

const char16_t kPickerCaption[] = u"픽셀정보 보기";

namespace {

constexpr DWORD kDialogStyle = 0x90C800CC; // visible popup, caption, system menu, modal frame
// Shared by the R, G and B labels and the frame, none of which is looked up by id.
constexpr WORD kGroupBox = 0xFFFF;

struct ToolText {
    int control;
    const char16_t* text;
};
constexpr ToolText kToolTexts[] = {
    { kHexCheck, u"RGB값을 16진수로 보여줍니다." },
    { kCopyButton, u"RGB값을 클립보드에 복사합니다.     단축키:Ctrl+C" },
    { kCloseButton, u"프로그램을 종료합니다." },
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
// Same value as CLR_INVALID. A real COLORREF has a zero top byte, so no colour can be mistaken for
// it.
constexpr uint32_t kOffScreen = 0xFFFFFFFF;

RECT Grown(RECT r, int by)
{
    return RECT { r.left - by, r.top - by, r.right + by, r.bottom + by };
}

// FrameRect draws a border one pixel wide just inside the rectangle; the brush belongs to this
// call and is deleted here.
void Frame(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FrameRect(dc, &r, brush);
    DeleteObject(brush);
}

} // namespace

// Must run before the dialog is created, since Create finds the template by its id; the
// constructor sees to that. Item order is also the tab order: close, copy, hex box, then the
// fields.
void RegisterHuepickerDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_READONLY | ES_AUTOHSCROLL;
        constexpr DWORD kPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
        user::DialogTemplateBuilder b(kDialogStyle, 0, 0, 159, 184, kPickerCaption, WS_EX_APPWINDOW);
        b.Font(8, u"MS Shell Dlg");
        b.Item(u"Button", u"닫기", kCloseButton, kPush, 91, 162, 59, 17);
        b.Item(u"Button", u"픽셀값 복사(&C)", kCopyButton, kPush, 9, 162, 76, 17);
        b.Item(u"Button", u"16진 값으로 보기", kHexCheck, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 17,
            139, 121, 12);
        b.Item(u"Edit", u"", kRedField, kEdit, 25, 119, 26, 12);
        b.Item(u"Edit", u"", kGreenField, kEdit, 67, 119, 26, 12);
        b.Item(u"Edit", u"", kBlueField, kEdit, 110, 119, 26, 12);
        b.Item(u"Static", u"R", kGroupBox, WS_CHILD | WS_VISIBLE, 17, 121, 8, 8);
        b.Item(u"Static", u"G", kGroupBox, WS_CHILD | WS_VISIBLE, 59, 121, 8, 8);
        b.Item(u"Static", u"B", kGroupBox, WS_CHILD | WS_VISIBLE, 102, 121, 8, 8);
        b.Item(u"Button", u"", kGroupBox, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 9, 3, 141, 154);
        user::RegisterDialogResource(MAKEINTRESOURCEW(kDialogId), b.BuildEx());
    });
}

// Keeps a reference to the screen, which must therefore outlive the dialog.
CHuepickerDlg::CHuepickerDlg(ScreenSource& screen, CMessageLoop* loop)
    : m_screen(screen)
    , m_loop(loop)
{
    // With FVIRTKEY the 'C' is a key code, not a character, so caps lock makes no difference.
    ACCEL copy { FCONTROL | FVIRTKEY, 'C', kCopyButton };
    m_accel = CreateAcceleratorTableW(&copy, 1);
    RegisterHuepickerDialog();
}

// Destroying a window that is still open runs OnDestroy, which takes this object out of the loop's
// lists before its memory goes.
CHuepickerDlg::~CHuepickerDlg()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
    if (m_accel)
        DestroyAcceleratorTable(m_accel);
}

// TRUE tells the loop that the message is used up. The accelerator comes before IsDialogMessageW,
// which would otherwise hand Ctrl+C to the focused control.
BOOL CHuepickerDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1)
        return FALSE;
    if (m_tooltip)
        ::SendMessageW(m_tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
    // Ctrl+C copies wherever the focus is in the dialog.
    if (m_accel && m_hWnd && TranslateAcceleratorW(m_hWnd, m_accel, msg))
        return TRUE;
    return m_hWnd && IsDialogMessageW(m_hWnd, msg);
}

LRESULT CHuepickerDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    CenterWindow();
    // Needs the icon that RunHuepicker registers before it creates the dialog.
    user::SetWindowIconsFromResource(m_hWnd, MAKEINTRESOURCEW(kProgramIcon));
    if (m_loop) {
        m_loop->AddMessageFilter(this);
        m_loop->AddIdleHandler(this);
    }
    // Owned by the dialog, so it is destroyed along with it. TTS_ALWAYSTIP shows tips even while
    // another window is active.
    m_tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr, nullptr, nullptr);
    if (m_tooltip) {
        ::SendMessageW(m_tooltip, TTM_ACTIVATE, TRUE, 0);
        for (const ToolText& t : kToolTexts)
            AddTool(t.control, t.text);
    }
    ::SetTimer(m_hWnd, kTimerId, kTimerMs, nullptr);
    // TRUE lets the system give the focus to the first control.
    return TRUE;
}

void CHuepickerDlg::AddTool(int controlId, const char16_t* text)
{
    HWND control = ::GetDlgItem(m_hWnd, controlId);
    if (!control)
        return;
    TOOLINFOW tool {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hWnd;
    // With TTF_IDISHWND the tool is identified by the control's window handle, not by its number.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<LPWSTR>(text);
    ::SendMessageW(m_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The timer is stopped during the update and started afresh after it, so the 5 ms count from the
// end of the work and a slow redraw does not pile up ticks. Other timer ids go on to default
// handling.
LRESULT CHuepickerDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled)
{
    if (wParam != kTimerId) {
        handled = FALSE;
        return 0;
    }
    ::KillTimer(m_hWnd, kTimerId);
    UpdateMagnifier();
    ::SetTimer(m_hWnd, kTimerId, kTimerMs, nullptr);
    return 0;
}

// m_repaint starts true so that the first tick draws even when the cursor is at (0, 0), the
// initial m_last. A failed pointer read returns before the flag is cleared, so a pending redraw is
// kept for a later tick.
bool CHuepickerDlg::UpdateMagnifier()
{
    POINT cursor {};
    if (!m_screen.Pointer(cursor))
        return false;
    if (cursor.x == m_last.x && cursor.y == m_last.y && !m_repaint)
        return false;
    m_repaint = false;
    m_last = cursor;
    std::vector<uint32_t> pixels;
    // A failed or wrongly sized read becomes a wholly off-screen picture. That keeps m_pixels at
    // 18 * 15 = 270 entries, which the index below and Draw rely on.
    if (!m_screen.Read(SourceRect(cursor), pixels) || pixels.size() != size_t(kSourceWidth * kSourceHeight))
        pixels.assign(size_t(kSourceWidth * kSourceHeight), kOffScreen);
    m_pixels = std::move(pixels);
    // Row 7, column 9 is entry 7 * 18 + 9 = 135.
    m_colour = m_pixels[size_t(kCursorRow * kSourceWidth + kCursorColumn)];
    if (HDC dc = ::GetDC(m_hWnd)) {
        Draw(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    ShowValues();
    return true;
}

void CHuepickerDlg::Draw(HDC dc) const
{
    // Empty until the first successful tick, so an earlier WM_PAINT draws no picture.
    if (m_pixels.size() != size_t(kSourceWidth * kSourceHeight))
        return;
    // COLORREF is 0x00BBGGRR; a 32-bit DIB wants 0x00RRGGBB. Off the screen shows black.
    std::vector<uint32_t> bits(m_pixels.size());
    for (size_t i = 0; i < bits.size(); ++i) {
        const uint32_t c = m_pixels[i];
        // Swaps red and blue: 0x00332211 (red 0x11, green 0x22, blue 0x33) becomes 0x00112233.
        bits[i] = c == kOffScreen ? 0 : ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSourceWidth;
    info.bmiHeader.biHeight = -kSourceHeight; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(dc, kImageLeft, kImageTop, kImageWidth, kImageHeight, 0, 0, kSourceWidth, kSourceHeight,
        bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    const RECT image { kImageLeft, kImageTop, kImageLeft + kImageWidth, kImageTop + kImageHeight };
    // The frames go on after the picture, which would cover the inner ones. The black one lies
    // just outside the image; the blue one takes the block's own edge, leaving 8 by 8 pixels of
    // colour, with a white ring around it.
    Frame(dc, Grown(image, 1), kBlack);
    Frame(dc, CursorBlockRect(), kBlue);
    Frame(dc, Grown(CursorBlockRect(), 1), kWhite);
}

LRESULT CHuepickerDlg::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    Draw(dc);
    ::EndPaint(m_hWnd, &ps);
    return 0;
}

void CHuepickerDlg::ShowValues()
{
    SetField(kRedField, ChannelText(RedOf(m_colour), m_hex));
    SetField(kGreenField, ChannelText(GreenOf(m_colour), m_hex));
    SetField(kBlueField, ChannelText(BlueOf(m_colour), m_hex));
}

// Selects the whole text (0 to -1) and replaces it; FALSE keeps the change out of the undo buffer.
void CHuepickerDlg::SetField(int id, const std::u16string& text)
{
    HWND field = ::GetDlgItem(m_hWnd, id);
    ::SendMessageW(field, EM_SETSEL, 0, -1);
    ::SendMessageW(field, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

// Copies what the fields show, so the hex box decides the number format on the clipboard too.
LRESULT CHuepickerDlg::OnCopy(WORD, WORD, HWND, BOOL&)
{
    std::u16string fields[3];
    const int ids[3] = { kRedField, kGreenField, kBlueField };
    for (int i = 0; i < 3; ++i) {
        WCHAR text[256] {};
        ::GetDlgItemTextW(m_hWnd, ids[i], text, 256);
        fields[i] = text;
    }
    const std::u16string line = ClipboardText(fields[0], fields[1], fields[2]);
    // Counts the terminating zero that CF_UNICODETEXT needs: "Red:255, Green:0, Blue:0" with its
    // line end is 26 characters, so 27 * 2 = 54 bytes.
    const size_t bytes = (line.size() + 1) * sizeof(char16_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!memory)
        return 0;
    if (void* p = GlobalLock(memory)) {
        std::memcpy(p, line.c_str(), bytes);
        GlobalUnlock(memory);
    }
    if (!OpenClipboard(m_hWnd)) {
        // The block is still ours until SetClipboardData succeeds; from then on the system owns it
        // and it must not be freed here.
        GlobalFree(memory);
        return 0;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory))
        GlobalFree(memory);
    CloseClipboard();
    return 0;
}

LRESULT CHuepickerDlg::OnHex(WORD, WORD, HWND, BOOL&)
{
    // The auto checkbox has already switched itself when this command arrives. m_repaint makes the
    // next tick rewrite the fields even if the cursor rests.
    m_hex = ::SendMessageW(::GetDlgItem(m_hWnd, kHexCheck), BM_GETCHECK, 0, 0) != 0;
    m_repaint = true;
    return 0;
}

// Id 2 is IDCANCEL, so Escape and the caption's close button end up here as well. The posted 2
// becomes the result of the loop's Run and so the program's exit code.
LRESULT CHuepickerDlg::OnClose(WORD, WORD, HWND, BOOL&)
{
    ::DestroyWindow(m_hWnd);
    PostQuitMessage(kCloseButton);
    return 0;
}

LRESULT CHuepickerDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_loop) {
        m_loop->RemoveMessageFilter(this);
        m_loop->RemoveIdleHandler(this);
    }
    ::KillTimer(m_hWnd, kTimerId);
    return 0;
}

} // namespace pixelpicker
