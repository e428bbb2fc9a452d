#pragma once

// What the update controller needs from the world, so that tests can stand in for each part:
// the update server, the installed programs, the installation itself and the windows.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace upgrader {

// Download results.
constexpr int kDownloaded = 0;
constexpr int kDownloadFailed = 1;
constexpr int kDownloadStopped = 2;

class UpdateServer {
public:
    virtual ~UpdateServer() = default;
    // The text at the URL; false when it could not be fetched.
    virtual bool FetchText(const std::string& url, std::string& text) = 0;
    // Writes the body to `target`, reporting percentages; stops after the current chunk once
    // `running` is cleared. kDownloaded only when every announced byte arrived.
    virtual int Download(const std::string& url, const std::string& target, const std::atomic<bool>& running,
        const std::function<void(int)>& progress)
        = 0;
};

class Installation {
public:
    virtual ~Installation() = default;
    // The folder the suite is installed in ("" when unknown) and the installed version ("" when
    // it cannot be read).
    virtual std::string Folder() = 0;
    virtual std::string InstalledVersion() = 0;
    // Installed by the distribution's package manager: updates come from there.
    virtual bool FromPackageManager() = 0;
    // Asks the suite's running programs (of this user, running the installed executables) to
    // close and waits for them with a bound; true when none is left.
    virtual bool CloseRunningPrograms() = 0;
    // Unpacks the verified archive beside the installed folder and swaps it in; 0 or an error.
    virtual int Install(const std::string& archive) = 0;
    virtual bool StartViewer() = 0;
};

// What the windows tell the run: 1 go on, 2 stop (OnViewEvent); the notes window's update
// button (StartDownload).
class ViewEventListener {
public:
    virtual ~ViewEventListener() = default;
    virtual void OnViewEvent(int type) = 0;
    virtual void StartDownload() = 0;
};

// The windows of a run (DownloadWnd, InformWnd) and its message box.
class UpgraderView {
public:
    virtual ~UpgraderView() = default;
    virtual bool OpenDownloadWindow() = 0;
    // The update notes as text, the remote version; false when the window cannot be made.
    virtual bool OpenInformWindow(const std::u16string& notes, const std::string& version) = 0;
    virtual void SetProgress(int percentage) = 0;
    virtual void ShowMessage(const std::u16string& text, const std::u16string& caption) = 0;
    virtual void CloseWindows() = 0;
};

} // namespace upgrader
