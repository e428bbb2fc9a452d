#pragma once

// Drives KelvoViewer in-process on the null display: start it on a photo or folder, pump its
// messages until nothing is left to do, press keys, and look at what its main frame shows.
// Tests that follow the user through the viewer (thumbnails shown, a photo opened, the next
// one, back to the list) build on these steps.

#include "core/frame/CMainFrame.h"
#include "core/app/CViewerApplication.h"
#include "core/model/CViewerModel.h"
#include "CViewerProgram.h"
#include "atlapp.h"
#include "fileapi.h"
#include "userscreen.h"
#include "usertest.h"
#include "usertest_paint.h"
#include "winuser.h"
#include "winusermenu.h"
#include "winutf.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <thread>
#include <string>

namespace viewer {

namespace viewertest {

class ViewerAppDriver {
public:
    ViewerAppDriver() = default;
    ~ViewerAppDriver() { Stop(); }
    ViewerAppDriver(const ViewerAppDriver&) = delete;
    ViewerAppDriver& operator=(const ViewerAppDriver&) = delete;

    // Starts the program as `KelvoViewer <target>` run from `startFolder` (the target may be
    // relative to it); an empty target starts it without arguments. True when the main frame
    // is shown.
    bool StartOn(const std::filesystem::path& target, const std::filesystem::path& startFolder = {})
    {
        CViewerProgram::Options options;
        options.programFolder = win32::FromUtf8(GLIMMORA_PACKAGE_DIR);
        options.startFolder = win32::WidePath(startFolder.string());
        options.prompts.askUpdate = [](const std::u16string&, const std::u16string&) { return IDCANCEL; };
        options.prompts.tellUpdateFailed = [](int) {};
        NoCacheNotices() = 0;
        options.prompts.tellNoThumbnailCache = [](HWND) { ++NoCacheNotices(); };
        options.windows = m_windows;
        // As the program's main makes it: names keep a backslash they hold.
        std::u16string commandLine = win32::WidePath(target.string());
        if (commandLine.find(u' ') != std::u16string::npos)
            commandLine = u"\"" + commandLine + u"\"";
        m_started = true;
        m_quit = false;
        if (!m_program.Start(commandLine, SW_SHOWNORMAL, options))
            return false;
        PumpUntilIdle();
        return Frame() != nullptr;
    }

    // Runs messages, paints and idle handlers until a round finds nothing to do (the cache
    // manager's worker included), or the program quits.
    void PumpUntilIdle(int maxRounds = 200)
    {
        for (int round = 0; round < maxRounds && !m_quit; ++round) {
            if (CViewerModel* model = Model())
                model->GetCacheManager().WaitUntilIdle(5000);
            bool worked = false;
            MSG msg;
            while (!m_quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                worked = true;
                if (msg.message == WM_QUIT) {
                    m_quit = true;
                    break;
                }
                if (!m_program.Loop().PreTranslateMessage(&msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            }
            user::test::PaintPending();
            m_program.Loop().OnIdle(0);
            if (!worked)
                return;
        }
    }

    // Runs the program until `done` answers true, also through its timers (a photo window shows
    // its first photo from a timer); false when `timeoutMs` passes first, a safety net only.
    template <typename Done> bool PumpUntil(Done done, int timeoutMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            PumpUntilIdle();
            if (done())
                return true;
            if (m_quit || std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // A key pressed and released as the user would, then the program runs until idle.
    void SendKey(int vk)
    {
        user::test::Key(vk, true);
        user::test::Key(vk, false);
        PumpUntilIdle();
    }

    // Opens a menu owned by `owner` with `open`; while it runs, `look` sees the popup and its
    // menu, then `key` is pressed in it (0 closes it). False when no menu was shown.
    bool RunMenu(HWND owner, const std::function<void()>& open, const std::function<void(HWND, HMENU)>& look, int key)
    {
        struct Run {
            std::function<void(HWND, HMENU)> look;
            int key;
            int idles { 0 };
            bool shown { false };
            WNDPROC proc { nullptr };
        };
        static Run* s_run;
        Run run { look, key };
        s_run = &run;
        run.proc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(owner, GWLP_WNDPROC,
            reinterpret_cast<LONG_PTR>(+[](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_ENTERIDLE && s_run->idles++ == 0) {
                    HWND popup = FindWindowExW(nullptr, nullptr, u"#32768", nullptr);
                    HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)) : nullptr;
                    s_run->shown = popup && menu;
                    if (s_run->shown)
                        s_run->look(popup, menu);
                    const int vk = s_run->key ? s_run->key : VK_ESCAPE;
                    user::test::Key(vk, true);
                    user::test::Key(vk, false);
                    PostMessageW(hwnd, WM_NULL, 0, 0);
                } else if (message == WM_ENTERIDLE && s_run->idles > 20) {
                    EndMenu();
                }
                return CallWindowProcW(s_run->proc, hwnd, message, wParam, lParam);
            })));
        open();
        PumpUntilIdle();
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(run.proc));
        s_run = nullptr;
        return run.shown;
    }

    bool Screenshot(const std::filesystem::path& png) const
    {
        CMainFrame* frame = Frame();
        return frame && user::WriteWindowPng(frame->GetHwnd(), png.string());
    }

    // The frame written to `png`; with GLIMMORA_SHOT_KEEP naming a folder, a copy of the same
    // name is kept there for people to look at.
    bool KeptScreenshot(const std::filesystem::path& png) const
    {
        if (!Screenshot(png))
            return false;
        if (const char* keep = std::getenv("GLIMMORA_SHOT_KEEP"))
            std::filesystem::copy_file(
                png, std::filesystem::path(keep) / png.filename(), std::filesystem::copy_options::overwrite_existing);
        return true;
    }

    // The frame's pixel as drawn (0xAARRGGBB), client coordinates.
    uint32_t Pixel(int x, int y) const
    {
        CMainFrame* frame = Frame();
        return frame ? user::test::SurfacePixel(frame->GetHwnd(), x, y) : 0;
    }

    // The close button's click, or any close: the program leaves its loop and shuts down.
    void Stop()
    {
        if (!m_started)
            return;
        if (CMainFrame* frame = Frame(); frame && IsWindow(frame->GetHwnd())) {
            PostMessageW(frame->GetHwnd(), WM_CLOSE, 0, 0);
            PumpUntilIdle();
        }
        m_program.Shutdown();
        m_started = false;
    }

    // The viewer windows the program makes; its own when not set. Set before StartOn.
    void SetWindowFactory(ViewerWndFactory windows) { m_windows = std::move(windows); }

    // How often the last start told that thumbnails cannot be kept.
    static int& NoCacheNotices()
    {
        static int count = 0;
        return count;
    }

    CMainFrame* Frame() const { return m_program.Frame(); }
    HWND FrameHwnd() const { return Frame() ? Frame()->GetHwnd() : nullptr; }
    bool Quit() const { return m_quit; }
    CViewerProgram& Program() { return m_program; }
    CViewerModel* Model() const
    {
        return m_program.Frame() ? CViewerApplication::GetInstance()->GetViewerModel() : nullptr;
    }

private:
    CViewerProgram m_program;
    ViewerWndFactory m_windows;
    bool m_started { false };
    bool m_quit { false };
};

} // namespace viewertest

} // namespace viewer
