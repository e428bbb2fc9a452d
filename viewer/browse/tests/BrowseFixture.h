/*
 * Sets up and tears down everything a pane test needs around one top-level host window. SetUp
 * switches to the manual clock before any window exists, and Pump then moves queued messages and
 * painting forward on demand, so a test decides when things happen. A derived fixture calls this
 * SetUp first and this TearDown last, because its panes are children of m_host.
 */
#pragma once

// A host window on the null backend for the panes' tests, a temporary folder tree, and a way
// to keep what a pane drew as a PNG for a person to look at.

#include "TempEnv.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"
#include "xamlui/ZipManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace viewer {

namespace browsetest {

inline LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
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

class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_env = std::make_unique<glimmora::test::ScopedTempEnv>();
        user::test::UseManualClock();
        user::test::ResetInputState();
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = u"BrowseTestHost";
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        // The result is not checked: a second test in the same process finds the class already
        // registered and can still create its window from it.
        RegisterClassExW(&wc);
        m_host = CreateWindowExW(0, u"BrowseTestHost", u"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 480,
            360, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        SetForegroundWindow(m_host);
        Pump();
    }
    void TearDown() override
    {
        // A test may have destroyed the host itself, and a failed SetUp leaves the handle null.
        if (m_host && IsWindow(m_host))
            DestroyWindow(m_host);
        Pump();
        if (m_package)
            XamlUi::ZipManager::ReleaseInstance();
        user::test::ResetInputState();
        user::test::UseSystemClock();
        // Released last, after the windows that may use paths below it are gone.
        m_env.reset();
    }
    // Messages posted while others are dispatched are handled in the same loop; those posted by
    // the painting wait for the next Pump.
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        user::test::PaintPending();
    }
    // Draws with the built asset package's pictures until the test ends.
    void UsePackage()
    {
        const std::u16string package = std::filesystem::path(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip").u16string();
        ASSERT_TRUE(XamlUi::ZipManager::GetInstance()->OpenPackage(package)) << "build the assets target first";
        m_package = true;
    }
    std::filesystem::path Root() const { return m_env->root() / "files"; }
    // Makes missing parent folders and replaces an existing file; the default text keeps the file
    // from being empty.
    static void MakeFile(const std::filesystem::path& path, const std::string& text = "x")
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Keeps the host's picture where a person can look at it (GLIMMORA_SCREENSHOT_DIR).
    void KeepPicture(const std::string& name) const
    {
        const char* dir = std::getenv("GLIMMORA_SCREENSHOT_DIR");
        if (dir && *dir)
            user::WriteWindowPng(m_host, std::string(dir) + "/" + name + ".png");
    }
    // Takes client coordinates. The move is pumped before the click so that the window under the
    // mouse has seen it.
    static void ClickAt(HWND hwnd, int x, int y)
    {
        POINT p { x, y };
        ClientToScreen(hwnd, &p);
        user::test::MouseMove(p.x, p.y);
        Pump();
        user::test::Click();
        Pump();
    }

    std::unique_ptr<glimmora::test::ScopedTempEnv> m_env;
    HWND m_host { nullptr };
    bool m_package { false };
};

inline std::u16string U16(const std::filesystem::path& path)
{
    return path.u16string();
}

} // namespace browsetest

} // namespace viewer
