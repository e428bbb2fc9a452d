/*
 * Starts a program given by absolute path and returns a process handle. The request carries UTF-8
 * strings, with the program's path as first argument; AdoptChild turns the new pid into the
 * handle.
 */
#include "win32/ProgramStart.h"

#include "ProcessInternal.h"
#include "winerror.h"
#include "winutf.h"

namespace win32 {

HANDLE StartProgram(const ProgramStart& start)
{
    if (start.program.empty() || start.program.front() != u'/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    detail::SpawnRequest request;
    request.program = ToUtf8(start.program);
    request.arguments.push_back(request.program);
    for (const auto& a : start.arguments)
        request.arguments.push_back(ToUtf8(a));
    request.newSession = start.detached;
    request.closeDescriptors = true;
    pid_t pid = 0;
    // Spawn reports an errno value, zero for success, hence the translation.
    if (int err = detail::Spawn(request, pid)) {
        SetLastError(ErrorFromErrno(err));
        return nullptr;
    }
    HANDLE process = nullptr;
    detail::AdoptChild(pid, &process, nullptr);
    SetLastError(ERROR_SUCCESS);
    return process;
}

} // namespace win32
