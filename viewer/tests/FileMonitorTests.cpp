/*
 * Checks that real changes on disk in a watched folder come out as the right events with the right
 * paths. The fixture attaches a recorder for the events in a table, then registers a window with
 * the monitor, and each event raised becomes a line of text in one shared list. The list fills
 * only while messages are run: a test changes the folder, then calls Events, which hands the
 * window's notifications to the monitor and returns what was recorded. Each call empties the list,
 * so a test must wait for all events of one change before it makes the next.
 */
#include "core/files/CZPFileMonitor.h"
#include "core/files/CZPFileMonitorObserver.h"
#include "ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <thread>

using namespace viewer;

namespace {

using namespace viewertest;
namespace fs = std::filesystem;

// Tells the timer that ends a wait from other timer messages.
constexpr UINT_PTR kSafetyTimer = 77;

struct EventName {
    FileEvent event;
    const char* name;
};
// An event left out of this table is not recorded, so a test would not notice it being raised by
// mistake.
constexpr EventName kEvents[] = {
    { FileEvent::FileRename, "FileRename" },
    { FileEvent::FileCreate, "FileCreate" },
    { FileEvent::FileDelete, "FileDelete" },
    { FileEvent::FileUpdated, "FileUpdated" },
    { FileEvent::DirRename, "DirRename" },
    { FileEvent::DirCreate, "DirCreate" },
    { FileEvent::DirDelete, "DirDelete" },
    { FileEvent::DirUpdated, "DirUpdated" },
    { FileEvent::MediaInserted, "MediaInserted" },
    { FileEvent::MediaRemoved, "MediaRemoved" },
    { FileEvent::DriveAdded, "DriveAdded" },
    { FileEvent::DriveRemoved, "DriveRemoved" },
    { FileEvent::ChangeAttributes, "ChangeAttributes" },
};

class FileMonitorTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_folder = tempDir() / "shown";
        fs::create_directories(m_folder);
        for (const EventName& e : kEvents) {
            // The handler keeps a pointer to the fixture and the observer is shared, so the cookie
            // is kept for TearDown to detach it.
            m_cookies.push_back(CZPFileMonitorObserver::Instance().Attach(
                e.event, [this, e](const std::u16string& first, const std::u16string& second) {
                    std::string text = std::string(e.name) + " " + Relative(first);
                    // Renames carry two paths, the new one first: "FileRename b.jpg a.jpg" means
                    // that a.jpg became b.jpg. Other events leave the second path empty.
                    if (!second.empty())
                        text += " " + Relative(second);
                    m_seen.push_back(text);
                }));
        }
        m_window = MakeTestWindow();
        // The folder is set before the window is registered, so that changes made by the test body
        // are already watched.
        m_monitor.SetWatchedFolder(W(m_folder));
        ASSERT_EQ(m_monitor.Register(m_window), 1);
    }
    void TearDown() override
    {
        // The monitor stops first, while the window and the handlers it reports to still exist.
        m_monitor.Shutdown();
        for (auto cookie : m_cookies)
            CZPFileMonitorObserver::Instance().Detach(cookie);
        DestroyWindow(m_window);
        ViewerTest::TearDown();
    }

    // Shortens a path inside the watched folder and returns other paths whole. The slash at the
    // end of the base keeps a neighbour such as "shown2" from matching.
    std::string Relative(const std::u16string& path) const
    {
        const std::string text = win32::ToUtf8(path);
        const std::string base = m_folder.string() + "/";
        return text.rfind(base, 0) == 0 ? text.substr(base.size()) : text;
    }

    // Runs the window's messages until `count` events were raised (a timer ends the wait
    // should they never come).
    std::vector<std::string> Events(size_t count)
    {
        SetTimer(m_window, kSafetyTimer, 10000, nullptr);
        MSG message {};
        // The count is checked before each wait, so GetMessageW does not block once enough events
        // are in. A quit message or an error ends the loop too.
        while (m_seen.size() < count && GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_TIMER && message.wParam == kSafetyTimer)
                break;
            // The notification is handed to the monitor here instead of being dispatched to the
            // window.
            if (message.message == WM_ZP_SHELLNOTIFY)
                m_monitor.OnShellNotify(message.wParam, message.lParam);
        }
        KillTimer(m_window, kSafetyTimer);
        // Returns the list and leaves it empty, so the next call counts from zero.
        return std::exchange(m_seen, {});
    }

    fs::path m_folder;
    HWND m_window { nullptr };
    CZPFileMonitor m_monitor;
    std::vector<int> m_cookies;
    std::vector<std::string> m_seen;
};

TEST_F(FileMonitorTest, ChangesInTheShownFolderRaiseTheirEventsByPath)
{
    // The number of expected events also tells Events how long to wait.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> change;
        std::vector<std::string> events;
    };
    // The rows follow one file and then one folder through their lives, so they cannot be
    // reordered: the photo created first is renamed, changed and deleted by the next three.
    const std::vector<Case> cases = {
        { "new file", [](const fs::path& f) { glimmora::test::WriteFile(f / "사진.jpg", "a"); },
            { "FileCreate 사진.jpg", "FileUpdated 사진.jpg" } },
        { "rename: new path first", [](const fs::path& f) { fs::rename(f / "사진.jpg", f / "b.jpg"); },
            { "FileRename b.jpg 사진.jpg" } },
        { "attributes", [](const fs::path& f) { chmod((f / "b.jpg").c_str(), 0400); }, { "ChangeAttributes b.jpg" } },
        { "delete", [](const fs::path& f) { fs::remove(f / "b.jpg"); }, { "FileDelete b.jpg" } },
        { "new folder", [](const fs::path& f) { fs::create_directory(f / "sub"); }, { "DirCreate sub" } },
        { "folder rename", [](const fs::path& f) { fs::rename(f / "sub", f / "sub2"); }, { "DirRename sub2 sub" } },
        { "folder delete", [](const fs::path& f) { fs::remove(f / "sub2"); }, { "DirDelete sub2" } },
        { "moved out of view",
            [](const fs::path& f) {
                glimmora::test::WriteFile(f / "c.jpg", "c");
                fs::rename(f / "c.jpg", f.parent_path() / "elsewhere.jpg");
            },
            { "FileCreate c.jpg", "FileUpdated c.jpg",
                "FileRename " + (fs::path("..") / "elsewhere.jpg").string() + " c.jpg" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(m_folder);
        auto events = Events(c.events.size());
        // A parent's event about the moved file names its full path.
        for (auto& e : events) {
            // The moved file lies outside the watched folder, so Relative left its path whole.
            // Replacing the parent gives "../elsewhere.jpg", whatever the temporary folder is
            // called in this run.
            const std::string parent = m_folder.parent_path().string() + "/";
            if (const size_t at = e.find(parent); at != std::string::npos)
                e.replace(at, parent.size(), "../");
        }
        EXPECT_EQ(events, c.events);
    }
}

// The reader can wake between the two halves of a rename; a rename must never come out as a
// delete (the viewer would drop the photo it shows).
TEST_F(FileMonitorTest, RenamesStayRenamesHoweverTheReaderWakes)
{
    glimmora::test::WriteFile(m_folder / "0.jpg", "a");
    // Takes the create and update events of the new file out of the way, so that the list below
    // holds renames alone.
    ASSERT_EQ(Events(2).size(), 2u);
    constexpr int kRenames = 200;
    // Each rename starts from the name the last one gave, and 0.jpg ends as 200.jpg. No message is
    // taken until all are done, so the events wait in order.
    for (int i = 0; i < kRenames; ++i) {
        fs::rename(m_folder / (std::to_string(i) + ".jpg"), m_folder / (std::to_string(i + 1) + ".jpg"));
        // Lets the reader go back to waiting, so that the next rename wakes it.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    const auto events = Events(kRenames);
    // Stops the test before the loop below could read past the end of a short list.
    ASSERT_EQ(events.size(), static_cast<size_t>(kRenames));
    for (int i = 0; i < kRenames; ++i)
        EXPECT_EQ(events[i], "FileRename " + std::to_string(i + 1) + ".jpg " + std::to_string(i) + ".jpg");
}

TEST_F(FileMonitorTest, RegistrationRules)
{
    // Registering a window again succeeds but is not counted: one Unregister ends it, and the
    // second finds nothing and returns 0.
    EXPECT_EQ(m_monitor.Register(m_window), 1);
    EXPECT_EQ(m_monitor.Unregister(m_window), 1);
    EXPECT_EQ(m_monitor.Unregister(m_window), 0);
    const HWND other = MakeTestWindow();
    EXPECT_EQ(m_monitor.Unregister(other), 0);
    // An unregistered window hears nothing: only `other` is told now.
    ASSERT_EQ(m_monitor.Register(other), 1);
    glimmora::test::WriteFile(m_folder / "x.jpg", "x");
    // Events takes messages for all windows of this thread, so it also serves the notifications
    // sent to the other window.
    const auto events = Events(2);
    EXPECT_EQ(events.size(), 2u);
    MSG message {};
    // Looks without removing whether a notification is still waiting for the window that was
    // unregistered.
    EXPECT_FALSE(PeekMessageW(&message, m_window, WM_ZP_SHELLNOTIFY, WM_ZP_SHELLNOTIFY, PM_NOREMOVE));
    // A ticket is good once, and only with its own code.
    m_monitor.OnShellNotify(1, SHCNE_CREATE);
    // Events has just emptied the list, so an entry here could only come from the call above.
    EXPECT_TRUE(m_seen.empty());
    DestroyWindow(other);
}

} // namespace
