/*
 * Sets up the window and the input world that the skin tests run in. SetUp switches to a manual
 * clock and opens a host window whose HostProc appends selected messages to g_seen; SeenBetween
 * filters that list and ClearSeen empties it. Posted messages, timers and paints take effect only
 * when a test calls Pump, so a test acts, pumps and then looks at messages or pixels. TearDown
 * destroys the host before it restores the system clock.
 */
#include "SkinFixture.h"

namespace skintest {

const std::vector<COLORREF> kStateColours { RGB(200, 0, 0), RGB(0, 200, 0), RGB(0, 0, 200), RGB(90, 90, 90) };

namespace {

std::vector<Seen> g_seen;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg >= WM_USER || msg == WM_COMMAND || msg == WM_NOTIFY || msg == WM_VSCROLL || msg == WM_HSCROLL
        || msg == WM_SYSCOMMAND)
        // A notification's record lives only during the call: keep its code.
        g_seen.push_back(
            { msg, wParam, msg == WM_NOTIFY ? LPARAM(reinterpret_cast<const NMHDR*>(lParam)->code) : lParam });
    // Recorded above, then swallowed: default handling of a scroll command could start scrolling
    // of its own in the middle of a test.
    if (msg == WM_SYSCOMMAND)
        return 0;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void SkinTest::SetUp()
{
    m_env = std::make_unique<glimmora::test::ScopedTempEnv>();
    user::test::UseManualClock();
    user::test::ResetInputState();
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"SkinTestHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    m_host = CreateWindowExW(0, u"SkinTestHost", u"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 400, 300,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_host, nullptr);
    SetForegroundWindow(m_host);
    // Creating and activating the host causes messages too; they are dispatched first and then
    // forgotten, so a test starts with an empty record.
    Pump();
    g_seen.clear();
}

void SkinTest::TearDown()
{
    if (m_host && IsWindow(m_host))
        DestroyWindow(m_host);
    Pump();
    user::test::ResetInputState();
    user::test::UseSystemClock();
    g_seen.clear();
    m_env.reset();
}

void SkinTest::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    user::test::PaintPending();
}

std::vector<Seen> SkinTest::SeenBetween(UINT first, UINT last) const
{
    std::vector<Seen> out;
    for (const Seen& s : g_seen)
        if (s.message >= first && s.message <= last)
            out.push_back(s);
    return out;
}

void SkinTest::ClearSeen()
{
    g_seen.clear();
}

void SkinTest::MouseAt(HWND hwnd, int x, int y)
{
    POINT p { x, y };
    ClientToScreen(hwnd, &p);
    user::test::MouseMove(p.x, p.y);
}

COLORREF SkinTest::Pixel(HWND hwnd, int x, int y)
{
    const uint32_t argb = user::test::SurfacePixel(hwnd, x, y);
    // The surface holds red in bits 16 to 23, a COLORREF in the lowest byte: 0xFFC80000 becomes
    // RGB(200, 0, 0), comparable with kStateColours.
    return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
}

std::unique_ptr<CImage> Strip(int frameWidth, int height, int frames, std::vector<COLORREF> colours, bool stacked)
{
    auto image = std::make_unique<CImage>();
    const int w = stacked ? frameWidth : frameWidth * frames;
    const int h = stacked ? height * frames : height;
    image->Create(w, h, 32);
    // The frame index comes from the axis the frames are laid along: with frameWidth 8, side by
    // side, x = 9 lies in frame 1.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->SetPixel(x, y, colours[size_t(stacked ? y / height : x / frameWidth) % colours.size()]);
    return image;
}

} // namespace skintest
