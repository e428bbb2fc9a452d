#pragma once

// Closing the suite's running programs before their files are replaced. Only processes of
// this user whose executable is the installed one are considered. Each is first asked to
// close over the suite's channel (WM_CLOSE to its windows, so it may ask to save); only a
// process that was asked and did not end within the bound is then signalled (SIGTERM, then
// SIGKILL), each step waited for with a bound. A process that cannot be asked (no window on
// the channel) is never signalled.

#include <string>
#include <sys/types.h>
#include <vector>

namespace upgrader {

struct CloseBounds {
    unsigned askMs { 60000 };
    unsigned terminateMs { 5000 };
    unsigned killMs { 5000 };
};

// The processes of this user running `folder`/<name> for one of the names.
std::vector<pid_t> FindInstalledPrograms(const std::string& folder, const std::vector<std::string>& names);

// True when none of them is left.
bool CloseInstalledPrograms(const std::string& folder, const std::vector<std::string>& names, const CloseBounds& bounds);

} // namespace upgrader
