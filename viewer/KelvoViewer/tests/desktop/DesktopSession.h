#pragma once

// The real-display tier: KelvoViewer on its own Xvfb server, with openbox or without a window
// manager, driven by real X input (XTest) and checked on the screen's pixels and the X windows'
// state. One session per test: its own display, its own temporary HOME and XDG folders.
//
//   DesktopSession desk(DesktopSession::Wm::Openbox);
//   desk.StartViewer({ desk.Photos().string() });
//   auto frame = desk.WaitForWindow(DesktopSession::MainFrame());
//   desk.Click(frame->x + 17, frame->y + 12);
//
// Every wait is a bounded poll on state (a window mapped, a pixel changed, the program ended);
// the time-outs are a safety net only.

#include "TempEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace viewer {

namespace viewertest {

// A mapped top-level window of the program as the X server has it (root coordinates).
struct DesktopWindow {
    unsigned long id { 0 };
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    bool overrideRedirect { false };
    std::string title;
    unsigned long transientFor { 0 };
    // Index in the stacking order of the root's children: higher is nearer the viewer.
    int stackIndex { 0 };
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

class DesktopSession {
public:
    enum class Wm { Bare, Openbox };
    using Clock = std::chrono::steady_clock;
    // Generous: a sanitizer build on a loaded machine took over a minute to draw its first list.
    static constexpr std::chrono::milliseconds kWait { 180000 };
    static constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

    explicit DesktopSession(Wm wm);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return m_display != nullptr; }
    const std::string& Failure() const { return m_failure; }
    Wm WindowManager() const { return m_wm; }

    // The session's folders: HOME, XDG_CONFIG_HOME, and a Pictures folder (empty at start).
    std::filesystem::path Home() const { return m_env.home(); }
    std::filesystem::path ConfigHome() const { return m_env.configHome(); }
    std::filesystem::path Photos() const { return m_env.root() / "photos"; }
    // Writes a solid-colour PNG (0xRRGGBB) into Photos().
    std::filesystem::path AddPhoto(const std::string& name, int width, int height, uint32_t rgb);
    // Makes the viewer the default of every image type, so that a start without a folder does
    // not ask the first-run question.
    void MarkViewerAsDefault();

    // Starts KelvoViewer (the sanitizer build) with these arguments on the session's display.
    void StartViewer(const std::vector<std::string>& args);
    // The same without the power to pass over file modes when the test runs as root, who reads
    // every folder whatever its mode: the program keeps its user (so it can still reach its build
    // tree, wherever that lies), but a folder of mode 000 is closed to it.
    void StartViewerUnprivileged(const std::vector<std::string>& args);
    // The usual start: one photo of kPhotoRed in Photos(), the viewer started on that folder;
    // its main window once mapped.
    static constexpr uint32_t kPhotoRed = 0xD02020;
    std::optional<DesktopWindow> StartOnOnePhoto();
    bool ViewerRunning();
    // Waits for the program to end by itself; its exit status, or nullopt on time-out.
    std::optional<int> WaitViewerExit(std::chrono::milliseconds timeout = kWait);
    // Ends it as a desktop session does (SIGTERM) and gives its exit status.
    std::optional<int> EndViewer();

    // Mapped top-level windows of the program, bottom to top.
    std::vector<DesktopWindow> ViewerWindows();
    static std::function<bool(const DesktopWindow&)> MainFrame();
    // A window of the program that is neither this frame nor a menu: a dialog over it.
    static std::function<bool(const DesktopWindow&)> DialogOver(const DesktopWindow& frame);
    // A popup menu of the program (override-redirect, larger than a tooltip).
    static bool IsMenu(const DesktopWindow& w);
    // A window covering the whole screen: full screen.
    static bool WholeScreen(const DesktopWindow& w);
    std::optional<DesktopWindow> WaitForWindow(
        const std::function<bool(const DesktopWindow&)>& match, std::chrono::milliseconds timeout = kWait);
    // Waits until no mapped window of the program matches.
    bool WaitForNoWindow(
        const std::function<bool(const DesktopWindow&)>& match, std::chrono::milliseconds timeout = kWait);
    // The window of the program that has the X input focus (or one of its ancestors has), 0 for none.
    unsigned long FocusWindow();
    // Gives the keyboard to no window, as another program does that takes it and lets it go.
    void DropFocus();
    // Asks the window manager to activate the window, as a task bar does when its entry is
    // clicked (a minimised window comes back).
    void ActivateFromTaskBar(unsigned long window);

    // The screen as shown (0xRRGGBB), read from the root window.
    uint32_t Pixel(int x, int y);
    std::vector<uint32_t> Grab(int x, int y, int width, int height);
    // Waits for a pixel of this colour in the window's area; where it was first seen.
    std::optional<std::pair<int, int>> FindColour(
        const DesktopWindow& area, uint32_t rgb, std::chrono::milliseconds timeout = kWait);
    // Waits until the program has drawn at the point: a window's area the program has not yet
    // painted shows black.
    bool WaitDrawnAt(int x, int y, std::chrono::milliseconds timeout = kWait);
    // Whether some client (a window manager moving a window) holds the pointer grabbed now.
    bool PointerGrabbed();
    // Writes the whole screen as a PNG, for looking at a failure.
    void SaveScreen(const std::filesystem::path& path);
    // Once a test has failed, the screen as it was then: "desktop-<suite>-<test>.png" in the
    // working folder (taken once, before the program is ended).
    void SaveFailureScreen();

    // Real input through XTest.
    void MoveTo(int x, int y);
    void Click(int x, int y, int button = 1);
    void Press(int button, bool down);
    void DoubleClick(int x, int y);
    void Wheel(int x, int y, int notches); // positive: away from the user
    // A key by its X keysym name ("F8", "Escape", "Return"…), with modifiers held ("Control_L").
    void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});

    // Polls the condition until it holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kWait);

private:
    void Fail(const std::string& why);
    void WaitClickDelivered();
    bool StartServer();
    int SpawnServer(int number);
    bool StartOpenbox();
    void Sync();
    // Starts a child with its output in the log; keepFd stays open in it.
    pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& log,
        int keepFd = -1);
    std::vector<std::string> ChildEnvironment() const;
    void StartViewerWith(std::vector<std::string> argv);

    glimmora::test::ScopedTempEnv m_env;
    Wm m_wm;
    std::string m_failure;
    int m_displayNumber { -1 };
    ::_XDisplay* m_display { nullptr };
    pid_t m_server { 0 };
    pid_t m_openbox { 0 };
    pid_t m_viewer { 0 };
    std::optional<int> m_viewerStatus;
    bool m_failureShot { false };
};

// Fails the test at once when the session could not be set up (scripts/install-deps.sh installs
// Xvfb, openbox and the XTest library).
#define ASSERT_DESKTOP_READY(session) ASSERT_TRUE((session).Ready()) << (session).Failure()

// A test run once with openbox and once without a window manager, each on a session of its
// own; a failing test leaves a screenshot "desktop-<test>.png" in the test's temporary folder.
class DesktopTest : public testing::TestWithParam<DesktopSession::Wm> {
protected:
    DesktopSession m_desk { GetParam() };
    void TearDown() override;
};
std::string DesktopWmName(const testing::TestParamInfo<DesktopSession::Wm>& info);

} // namespace viewertest

} // namespace viewer
