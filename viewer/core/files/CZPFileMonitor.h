#pragma once

// Tells the registered viewer windows about changes to files. The folder the viewer shows and
// its parent are watched with inotify, and mounted volumes through /proc/self/mountinfo; each
// change is posted to every registered window as message 0x81F4 (wParam a ticket, lParam the
// shell event code), and the window hands both to OnShellNotify, which raises the matching
// event of CZPFileMonitorObserver on the window's thread.

#include "wintypes.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace viewer {

// Shell event codes, as the windows receive them in lParam.
constexpr LPARAM SHCNE_RENAMEITEM = 0x1;
constexpr LPARAM SHCNE_CREATE = 0x2;
constexpr LPARAM SHCNE_DELETE = 0x4;
constexpr LPARAM SHCNE_MKDIR = 0x8;
constexpr LPARAM SHCNE_RMDIR = 0x10;
constexpr LPARAM SHCNE_MEDIAINSERTED = 0x20;
constexpr LPARAM SHCNE_MEDIAREMOVED = 0x40;
constexpr LPARAM SHCNE_DRIVEREMOVED = 0x80;
constexpr LPARAM SHCNE_DRIVEADD = 0x100;
constexpr LPARAM SHCNE_ATTRIBUTES = 0x800;
constexpr LPARAM SHCNE_UPDATEDIR = 0x1000;
constexpr LPARAM SHCNE_UPDATEITEM = 0x2000;
constexpr LPARAM SHCNE_RENAMEFOLDER = 0x20000;

constexpr UINT WM_ZP_SHELLNOTIFY = 0x81F4;

class CZPFileMonitor {
public:
    CZPFileMonitor();
    virtual ~CZPFileMonitor();
    CZPFileMonitor(const CZPFileMonitor&) = delete;
    CZPFileMonitor& operator=(const CZPFileMonitor&) = delete;

    // 1 when the window will get notifications (a second call keeps one registration),
    // 0 when the monitor cannot watch.
    int Register(HWND window);
    // 1 when the window was registered, else 0.
    int Unregister(HWND window);
    // Watches this folder and its parent from now on (empty: nothing).
    void SetWatchedFolder(const std::u16string& folder);
    // Raises the event of a notification the window received. A ticket is used once.
    void OnShellNotify(WPARAM ticket, LPARAM code);
    // Ends the watching thread; notifications not yet handled are dropped.
    void Shutdown();

private:
    struct Change {
        LPARAM code;
        std::u16string first;
        std::u16string second;
    };

    void Run();
    void ReadInotify();
    void CheckMounts();
    void Post(LPARAM code, const std::u16string& first, const std::u16string& second = {});
    void Watch(const std::string& path);

    std::mutex m_lock;
    std::map<HWND, int> m_registrations;
    int m_nextId { 1 };
    std::map<WPARAM, Change> m_pending;
    WPARAM m_nextTicket { 1 };
    std::map<int, std::string> m_watches; // watch descriptor → folder
    std::u16string m_folder;
    std::vector<std::pair<std::u16string, bool>> m_mounts;

    int m_inotify { -1 };
    int m_wakeFd { -1 };
    int m_mountFd { -1 };
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

} // namespace viewer
