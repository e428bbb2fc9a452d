#pragma once

// The upgrader's state machine: check, close the running programs, show the window of the
// run mode, download, verify, install, and end completed (504), with nothing to update (505),
// in error (506) or stopped by the user (507). Every state change and every window update
// happens on the thread that runs it (the UI thread); the workers (closing, download,
// installation) report by messages to the hidden main window and are joined before clean-up.

#include "upgrader/UpdateInfo.h"
#include "upgrader/UpgraderServices.h"
#include "usericonresource.h"

#include "wintypes.h"

#include <atomic>
#include <string>
#include <thread>

namespace upgrader {

// Run modes.
constexpr int kModeSilent = 0;
constexpr int kModeDownView = 2;
constexpr int kModeUpdateInfo = 3;
constexpr int kModeInstall = 4;
constexpr int kModeUnknown = -1;

// States.
constexpr int kStateStart = 500;
constexpr int kStateShowInfo = 501;
constexpr int kStateDownload = 502;
constexpr int kStateExecute = 503;
constexpr int kStateCompleted = 504;
constexpr int kStateNothing = 505;
constexpr int kStateError = 506;
constexpr int kStateStopped = 507;

// The first argument, lower-cased and compared whole; only it counts.
int ModeFromArgument(const char* firstArgument);

// The hidden main window's class: a window of it means an upgrader runs. Its icons are the
// program's icon resource kProgramIcon, registered by RegisterProgramIcon at start-up.
extern const char16_t kUpgraderClass[];
constexpr WORD kProgramIcon = 128;
// Registers the program's icon resource (the system's application picture).
void RegisterProgramIcon();

struct ControllerOptions {
    std::string server; // the update server's base address, "https://host[:port]"
    PublicKey key { kUpdatePublicKey };
    std::string downloadParent; // where the private download folder is made ("": $TMPDIR)
    unsigned installTickMs { 500 }; // one gauge step per tick while installing
};

class MainController final : public ViewEventListener {
public:
    MainController(UpdateServer& server, Installation& installation, UpgraderView& view, ControllerOptions options);
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The whole run on the calling thread; the process's exit code (0 after a completed run).
    int Run(int mode);

    // From the windows, on the UI thread: 1 go on, 2 stop.
    void OnViewEvent(int type) override;
    // InformWnd's update button.
    void StartDownload() override;

    int State() const { return m_state; }
    int Mode() const { return m_mode; }
    const std::u16string& ErrorDetail() const { return m_errorDetail; }
    // The private folder of this run's download ("" before it is made and after clean-up).
    const std::string& DownloadFolder() const { return m_downloadFolder; }

    // The main window's messages (public for its window procedure).
    LRESULT OnMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    bool QueryNeedUpgrade();
    void Start();
    void SetState(int value);
    void RunHandler();
    void OnStartProcessing();
    void OnShowUpdateInfo();
    void OnDownloadModule();
    void OnExecuteSetup();
    void OnEndProcessing(int state);
    void OnProgramsClosed(bool closed);
    void OnDownloadEnd(int result);
    void OnInstallEnd(int code);
    void EndWithError(const char* detailId);
    void RequestEnd();
    void StartViewerOnce();
    void JoinWorker();
    void CleanUp();
    std::string ArchiveUrl() const;
    std::u16string FetchNotes();

    UpdateServer& m_server;
    Installation& m_installation;
    UpgraderView& m_view;
    ControllerOptions m_options;
    UpdateInfo m_info;
    HWND m_main { nullptr };
    int m_state { -1 };
    int m_mode { kModeUpdateInfo };
    bool m_ended { false };
    bool m_windowOpen { false };
    bool m_viewerStarted { false };
    std::u16string m_errorDetail;
    int m_exitCode { -1 };
    int m_percentage { 0 };
    std::atomic<bool> m_running { false };
    std::thread m_worker;
    std::string m_downloadFolder;
    std::string m_archive;
};

} // namespace upgrader
