/*
 * Builds and takes down the surroundings of each panel test. SetUp prepares the environment, asset
 * package and host window before it hands the fakes to PanelHub; TearDown destroys the windows
 * while the hub can still answer, then clears its pointers. The drop-down variant adds two child
 * windows, one of which records its WM_COMMANDs.
 */
#include "PanelFixture.h"

#include "usertest.h"
#include "usertest_paint.h"
#include "xamlui/ZipManager.h"

namespace editor::panels::test {

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK SideBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND) {
        // The user data is null until SetUp stores the vector, and stays null for the anchor,
        // which shares this class; such commands are swallowed unrecorded.
        auto* commands = reinterpret_cast<std::vector<WPARAM>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (commands)
            commands->push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

void DropDownTest::SetUp()
{
    PanelTest::SetUp();
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = SideBarProc;
    wc.lpszClassName = u"DropDownSideBar";
    RegisterClassExW(&wc);
    m_sideBar = CreateWindowExW(
        0, u"DropDownSideBar", u"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 40, Host(), nullptr, nullptr, nullptr);
    SetWindowLongPtrW(m_sideBar, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_commands));
    // Spans x 250 to 290 and y 10 to 40 within the host, which stands at 100, 100 on the screen.
    m_anchor = CreateWindowExW(
        0, u"DropDownSideBar", u"", WS_CHILD | WS_VISIBLE, 250, 10, 40, 30, Host(), nullptr, nullptr, nullptr);
}

void DropDownTest::TearDown()
{
    // Must precede the base TearDown, which destroys the window; commands sent during that are no
    // longer recorded.
    SetWindowLongPtrW(m_sideBar, GWLP_USERDATA, 0);
    PanelTest::TearDown();
}

void PanelTest::SetUp()
{
    m_env = std::make_unique<glimmora::test::ScopedTempEnv>();
    user::test::ResetInputState();
    // Drops any instance left from before, so the package is opened on a fresh one.
    XamlUi::ZipManager::ReleaseInstance();
    ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(GLIMMORA_PACKAGE_DIR u"/GlimmoraApp.zip"));
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"PanelTestHost";
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassExW(&wc);
    m_host = CreateWindowExW(0, u"PanelTestHost", u"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 300, 600,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_host, nullptr);
    PanelHub::SetHost(&m_window);
    PanelHub::SetStatistics(&m_stats);
    Pump();
}

void PanelTest::TearDown()
{
    // TearDown also runs after a failed SetUp, when there may be no host, and a test may have
    // destroyed it itself.
    if (m_host && IsWindow(m_host))
        DestroyWindow(m_host);
    Pump();
    // The fakes are members of the fixture and die with it, so the hub must not keep their
    // addresses.
    PanelHub::SetHost(nullptr);
    PanelHub::SetStatistics(nullptr);
    XamlUi::ZipManager::ReleaseInstance();
    user::test::ResetInputState();
    m_env.reset();
}

void PanelTest::Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Painting comes after the queue is empty, so it shows the state those messages left.
    user::test::PaintPending();
}

uint32_t PanelTest::Pixel(HWND hwnd, int x, int y) { return user::test::SurfacePixel(hwnd, x, y); }

void PanelTest::Command(HWND panel, int id, bool fromButton)
{
    HWND control = fromButton ? GetDlgItem(panel, id) : nullptr;
    // A panel without such a control still gets a non-zero lParam, which marks the command as a
    // button's.
    if (fromButton && !control)
        control = panel;
    SendMessageW(panel, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

} // namespace editor::panels::test
