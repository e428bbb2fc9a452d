#pragma once

// Wraps the viewer's run with a crash handler. On this system nothing is sent anywhere: a
// fatal signal writes a local report (program, version, signal, backtrace) into the user's
// state folder, "$XDG_STATE_HOME/Velora/Glimmora/crash" (default ~/.local/state/…), and the
// program then ends as the signal would have ended it.

#include <string>

namespace viewer {

class CCrashMonitor {
public:
    CCrashMonitor() = default;
    virtual ~CCrashMonitor();
    CCrashMonitor(const CCrashMonitor&) = delete;
    CCrashMonitor& operator=(const CCrashMonitor&) = delete;

    // True when the handler runs. Any argument null, or a report folder that cannot be made:
    // false, and the run goes on without crash reports.
    bool StartA(const char* project, const char* version, const char* displayName);
    // Gives the signals back to what handled them before.
    void Stop();
    bool IsRunning() const { return m_running; }

    // Where the reports go.
    static std::string ReportFolder();

private:
    bool m_running { false };
};

} // namespace viewer
