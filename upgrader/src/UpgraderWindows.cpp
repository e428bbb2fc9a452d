/*
 * Draws and runs the upgrader's two popup windows, one for a plain download and one with notes and
 * an update button. Messages arrive at a shared window procedure, which finds the object through
 * the window's user data and passes painting, commands and destruction on to it. Button presses go
 * to the listener, while SetProgress stores the percentage and has the open windows repainted from
 * it. The handles double as state: null means that window is not open, and Paint and Command
 * compare them to tell the two apart.
 */
#include "upgrader/UpgraderWindows.h"

#include "upgrader/UpgraderTexts.h"

#include "winuser.h"

#include <algorithm>
#include <cstdio>

namespace upgrader {
namespace {

constexpr COLORREF kBackground = RGB(246, 246, 247);
constexpr COLORREF kMessageText = RGB(115, 124, 136);
constexpr COLORREF kPercentText = RGB(56, 183, 13);
constexpr COLORREF kFrame = RGB(185, 190, 198);
constexpr COLORREF kGaugeBack = RGB(222, 225, 230);
constexpr int kTitleHeight = 38;
constexpr char16_t kDownloadClass[] = u"KelvoUpgraderDownloadWnd";
constexpr char16_t kInformClass[] = u"KelvoUpgraderInformWnd";

struct Box {
    int left, top, right, bottom;
};
constexpr Box kDownloadGauge { 43, 111, 195, 119 };
constexpr Box kInformGauge { 122, 262, 304, 270 };
constexpr RECT kDownloadMessage { 60, 63, 210, 77 };
constexpr RECT kDownloadMessageSub { 67, 79, 217, 93 };
constexpr RECT kDownloadPercent { 197, 108, 230, 120 };
constexpr RECT kInformMessage { 20, 60, 330, 100 };
constexpr RECT kInformPercent { 306, 259, 336, 271 };
// One pixel larger on each side than the notes box at 20,113 with size 310 by 127, so filling it
// leaves a thin border: 20 + 310 = 330 against 331, and 113 + 127 = 240 against 241.
constexpr RECT kNotesFrame { 19, 112, 331, 241 };
constexpr int kCloseButtonSize = 16;

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Uses the font already in the device context when font is null, and puts the old one back
// afterwards so that the window fonts are not left selected when they are deleted.
void Label(HDC dc, const std::u16string& text, RECT r, COLORREF colour, UINT format, HFONT font)
{
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    DrawTextW(dc, text.c_str(), -1, &r, format);
    if (old)
        SelectObject(dc, old);
}

// The labels sit on the bottom of their boxes, one line each, clipped to them.
constexpr UINT kLabelFormat = DT_SINGLELINE | DT_BOTTOM;

// The windows' text is the system's menu font; the percentages take a bold copy of it.
HFONT MenuFont(bool bold)
{
    NONCLIENTMETRICSW metrics {};
    metrics.cbSize = sizeof metrics;
    // A null result is allowed for: Label then draws with the context's own font, and MakeFonts
    // tries again at the next open.
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return nullptr;
    LOGFONTW font = metrics.lfMenuFont;
    if (bold)
        font.lfWeight = FW_BOLD;
    return CreateFontIndirectW(&font);
}

void Gauge(HDC dc, const Box& b, int percentage)
{
    Fill(dc, RECT { b.left, b.top, b.right, b.bottom }, kGaugeBack);
    // The drawn bar is 6 pixels longer than the fill, the part GaugeFill holds back from the
    // width. For the download gauge, 152 wide, 50 percent gives 73, so the bar runs from 43 to
    // 122; 100 percent gives 146 and ends at 195, the right edge.
    const int fill = GaugeFill(percentage, b.right - b.left);
    if (fill > 0)
        Fill(dc, RECT { b.left, b.top, b.left + fill + 6, b.bottom }, kPercentText);
}

UpgraderWindows* Owner(HWND hwnd)
{
    return reinterpret_cast<UpgraderWindows*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE carries the object given to CreateWindowExW. Messages sent before it find no
    // owner, hence the null checks below; it still goes on to DefWindowProcW, whose result lets
    // the creation continue.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrW(
            hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    UpgraderWindows* windows = Owner(hwnd);
    switch (msg) {
    // Paint covers the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Drawn whole in memory first, so the screen never shows a half-drawn window.
        RECT client {};
        GetClientRect(hwnd, &client);
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, client.right, client.bottom) : nullptr;
        if (bitmap) {
            HGDIOBJ old = SelectObject(memory, bitmap);
            if (windows)
                windows->Paint(hwnd, memory);
            BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteObject(bitmap);
        } else if (windows) {
            windows->Paint(hwnd, dc);
        }
        if (memory)
            DeleteDC(memory);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCHITTEST: {
        // The title strip drags the window like a caption.
        POINT pt { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        ScreenToClient(hwnd, &pt);
        // The close button is a child window with its own hit test, so it stays clickable inside
        // the strip.
        return pt.y < kTitleHeight ? HTCAPTION : HTCLIENT;
    }
    // Posts no quit message, so the loss of a window does not end the message loop by itself.
    case WM_DESTROY:
        if (windows)
            windows->Destroyed(hwnd);
        return 0;
    case WM_COMMAND:
        if (windows)
            windows->Command(hwnd, LOWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && windows)
            windows->Command(hwnd, kCancelButtonId);
        return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

void Register(const char16_t* name)
{
    WNDCLASSW wc {};
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = name;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Runs for each window made; once the class exists the call fails and the existing class
    // serves, so the result is not checked.
    RegisterClassW(&wc);
}

HWND MakeWindow(const char16_t* cls, int width, int height, HWND owner, UpgraderWindows* self)
{
    Register(cls);
    // Stays in use if the work area cannot be read. A window 300 wide is then placed at x = (1920
    // - 300) / 2 = 810.
    RECT work { 0, 0, 1920, 1080 };
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;
    // Created hidden, so the first paint comes from Show, after the caller has stored the handle
    // that Paint compares. WS_CLIPCHILDREN keeps the parent's drawing off the buttons and the
    // notes box.
    return CreateWindowExW(0, cls, Text("app.title").c_str(), WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, x, y,
        width, height, owner, nullptr, nullptr, self);
}

void Button(HWND parent, int id, const std::u16string& text, int x, int y, int w, int h)
{
    CreateWindowExW(0, u"Button", text.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, x, y, w, h, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

void Show(HWND hwnd)
{
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
}

} // namespace

int GaugeFill(int percentage, int width)
{
    if (percentage <= 0)
        return 0;
    return percentage < 100 ? percentage * (width - 6) / 100 : width - 6;
}

void UpgraderWindows::MakeFonts()
{
    if (!m_font)
        m_font = MenuFont(false);
    if (!m_boldFont)
        m_boldFont = MenuFont(true);
}

UpgraderWindows::~UpgraderWindows()
{
    // The windows go first: their WM_DESTROY still calls into this object, and no paint may use a
    // deleted font.
    CloseWindows();
    for (HFONT font : { m_font, m_boldFont })
        if (font)
            DeleteObject(font);
}

bool UpgraderWindows::OpenDownloadWindow()
{
    MakeFonts();
    m_download = MakeWindow(kDownloadClass, kDownloadWidth, kDownloadHeight, m_owner, this);
    if (!m_download)
        return false;
    Button(m_download, kCloseButtonId, u"×", kDownloadWidth - 3 - kCloseButtonSize, 3, kCloseButtonSize,
        kCloseButtonSize);
    Show(m_download);
    return true;
}

bool UpgraderWindows::OpenInformWindow(const std::u16string& notes, const std::string& version)
{
    (void)version;
    MakeFonts();
    m_inform = MakeWindow(kInformClass, kInformWidth, kInformHeight, m_owner, this);
    if (!m_inform)
        return false;
    // Notes as plain text in a read-only box; line ends as the edit control wants them.
    std::u16string text;
    // A lone \n becomes \r\n and an existing \r\n is kept, so "a\nb" turns into "a\r\nb".
    for (char16_t c : notes) {
        if (c == u'\n' && (text.empty() || text.back() != u'\r'))
            text += u'\r';
        text += c;
    }
    CreateWindowExW(0, u"Edit", text.c_str(),
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 20, 113, 310, 127, m_inform,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kNotesId)), nullptr, nullptr);
    Button(m_inform, kUpdateButtonId, Text("button.update"), 98, 301, 102, 31);
    Button(m_inform, kCancelButtonId, Text("button.cancel"), 204, 301, 48, 31);
    Show(m_inform);
    return true;
}

void UpgraderWindows::SetProgress(int percentage)
{
    percentage = std::clamp(percentage, 0, 100);
    // Done before the check for an unchanged value, so that a window opened while progress already
    // stands at 90 or more loses its button too.
    if (percentage >= 90) {
        // No stop once the installation is under way.
        if (HWND close = m_download ? GetDlgItem(m_download, kCloseButtonId) : nullptr)
            EnableWindow(close, FALSE);
        if (HWND cancel = m_inform ? GetDlgItem(m_inform, kCancelButtonId) : nullptr)
            EnableWindow(cancel, FALSE);
    }
    if (percentage == m_percentage)
        return;
    m_percentage = percentage;
    for (HWND hwnd : { m_download, m_inform })
        if (hwnd)
            InvalidateRect(hwnd, nullptr, FALSE);
}

void UpgraderWindows::ShowMessage(const std::u16string& text, const std::u16string& caption)
{
    MessageBoxW(m_owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

void UpgraderWindows::CloseWindows()
{
    for (HWND* hwnd : { &m_download, &m_inform }) {
        // DestroyWindow delivers WM_DESTROY before it returns, so Destroyed clears the handle
        // first; the line after also clears one that no longer names a window.
        if (*hwnd && IsWindow(*hwnd))
            DestroyWindow(*hwnd);
        *hwnd = nullptr;
    }
}

void UpgraderWindows::Paint(HWND hwnd, HDC dc)
{
    RECT client {};
    GetClientRect(hwnd, &client);
    Fill(dc, client, kBackground);
    Fill(dc, RECT { 0, 0, client.right, kTitleHeight }, kFrame);
    Label(dc, Text("app.title"), RECT { 12, 11, client.right - 12, 27 }, RGB(0, 0, 0),
        DT_LEFT | DT_VCENTER | DT_SINGLELINE, m_font);
    const std::string digits = std::to_string(m_percentage) + "%";
    const std::u16string percent(digits.begin(), digits.end());
    if (hwnd == m_download) {
        Label(dc, Text("dialog.download.message"), kDownloadMessage, kMessageText, kLabelFormat | DT_CENTER, m_font);
        Label(dc, Text("dialog.download.messagesub"), kDownloadMessageSub, kMessageText, kLabelFormat | DT_CENTER,
            m_font);
        Gauge(dc, kDownloadGauge, m_percentage);
        Label(dc, percent, kDownloadPercent, kPercentText, kLabelFormat | DT_RIGHT, m_boldFont);
    } else {
        Label(dc, Text("dialog.download.message"), kInformMessage, kMessageText, DT_CENTER | DT_SINGLELINE, m_font);
        Fill(dc, kNotesFrame, kFrame);
        Gauge(dc, kInformGauge, m_percentage);
        Label(dc, percent, kInformPercent, kPercentText, kLabelFormat | DT_RIGHT, m_boldFont);
    }
}

void UpgraderWindows::Destroyed(HWND hwnd)
{
    for (HWND* window : { &m_download, &m_inform })
        if (*window == hwnd)
            *window = nullptr;
}

void UpgraderWindows::Command(HWND hwnd, int id)
{
    // Escape sends the cancel id from either window. In the download window, or from 90 percent
    // on, it matches no case in the switch below and does nothing.
    if (id == kCancelButtonId && hwnd == m_inform && m_percentage < 90) {
        // The notes window goes at once; the controller ends the run.
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (m_listener)
            m_listener->OnViewEvent(2);
        return;
    }
    if (!m_listener)
        return;
    switch (id) {
    case kCloseButtonId: m_listener->OnViewEvent(2); break;
    case kUpdateButtonId:
        // Disabled before the listener is called, so a second click cannot start a second
        // download.
        EnableWindow(GetDlgItem(hwnd, kUpdateButtonId), FALSE);
        m_listener->StartDownload();
        break;
    }
}

} // namespace upgrader
