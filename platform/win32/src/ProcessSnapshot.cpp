/*
 * Lists running processes through the Toolhelp calls, with /proc as the source.
 * CreateToolhelp32Snapshot reads every numeric folder once and stores the results in a
 * SnapshotObject behind a handle. Process32FirstW and Process32NextW both go through Walk, which
 * checks the handle and the entry before Next copies out one record. Later starts and exits do not
 * show in an existing snapshot, since the list is fixed at creation.
 */
#include "processthreadsapi.h"

#include "win32/KernelObject.h"
#include "ProcessInternal.h"
#include "winutf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

using namespace win32;
namespace fs = std::filesystem;

namespace {

struct ProcessInfo {
    DWORD id;
    DWORD parent;
    DWORD threads;
    std::u16string exeFile;
};

// The list does not change after construction; m_next is the shared position, so two threads
// walking one handle divide the entries between them.
class SnapshotObject final : public KernelObject {
public:
    explicit SnapshotObject(std::vector<ProcessInfo> processes)
        : m_processes(std::move(processes))
    {
    }

    bool Next(PROCESSENTRY32W* entry, bool first)
    {
        std::lock_guard lock(m_lock);
        // Starting over is allowed at any time, even after the end was reached.
        if (first)
            m_next = 0;
        if (m_next >= m_processes.size())
            return false;
        const auto& p = m_processes[m_next++];
        // The caller's size survives the clearing, so the same entry passes Walk's size check on
        // the next call.
        DWORD size = entry->dwSize;
        memset(entry, 0, sizeof(*entry));
        entry->dwSize = size;
        entry->cntUsage = 0;
        entry->th32ProcessID = p.id;
        entry->cntThreads = p.threads;
        entry->th32ParentProcessID = p.parent;
        entry->pcPriClassBase = 8; // normal
        // One place is left for the terminator, which the memset has already written.
        size_t length = std::min<size_t>(p.exeFile.size(), MAX_PATH - 1);
        std::copy_n(p.exeFile.begin(), length, entry->szExeFile);
        return true;
    }

private:
    std::mutex m_lock;
    std::vector<ProcessInfo> m_processes;
    size_t m_next { 0 };
};

// Reads to the end of the stream instead of asking for a size, because /proc files report a size
// of 0. A file that cannot be opened also gives an empty string, so callers treat missing,
// unreadable and empty alike.
std::string ReadSmallFile(const fs::path& path)
{
    // A process that ends while it is read makes the read fail with ESRCH, which the file
    // buffer throws: it is simply gone from the list.
    try {
        std::ifstream file(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

// The executable's file name, as Windows lists it: with ".exe".
std::u16string ExeFileOf(const fs::path& folder)
{
    std::error_code error;
    std::string name;
    auto exe = fs::read_symlink(folder / "exe", error);
    if (!error) {
        name = exe.filename().string();
        // Linux adds this to the link when the file was removed or replaced under a running
        // process: /usr/bin/app (deleted) still yields app.
        constexpr std::string_view deleted = " (deleted)";
        if (name.ends_with(deleted))
            name.resize(name.size() - deleted.size());
    }
    if (name.empty()) {
        // Another user's process: its first argument, else the kernel's short name.
        std::string command = ReadSmallFile(folder / "cmdline");
        name = fs::path(command.substr(0, command.find('\0'))).filename().string();
    }
    if (name.empty()) {
        // Kernel threads have an empty command line and end up here. The file ends with a newline,
        // which must go before the suffix is added.
        name = ReadSmallFile(folder / "comm");
        while (!name.empty() && name.back() == '\n')
            name.pop_back();
    }
    auto wide = FromUtf8(name);
    // bash is listed as bash.exe, while setup.exe keeps its name.
    if (!detail::EndsWithNoCase(wide, u".exe"))
        wide += u".exe";
    return wide;
}

bool ReadStat(const fs::path& folder, DWORD& parent, DWORD& threads)
{
    // Fields after the command name, which may itself hold spaces and parentheses.
    std::string stat = ReadSmallFile(folder / "stat");
    // The last ')' is the one that ends the name, as no later field contains one. In "42 (my app)
    // S 1" it is at 10, so the fields start at 12, with S.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<std::string> fields;
    size_t i = close + 2;
    while (i < stat.size()) {
        size_t space = stat.find(' ', i);
        fields.push_back(stat.substr(i, space == std::string::npos ? std::string::npos : space - i));
        if (space == std::string::npos)
            break;
        i = space + 1;
    }
    // fields[0] is the state, [1] the parent, [17] the thread count.
    if (fields.size() < 18)
        return false;
    parent = static_cast<DWORD>(std::stoul(fields[1]));
    threads = static_cast<DWORD>(std::stoul(fields[17]));
    return true;
}

// The shared pointer keeps the snapshot alive for the whole call, even if another thread closes
// the handle meanwhile.
std::shared_ptr<SnapshotObject> Snapshot(HANDLE snapshot)
{
    auto object = LookupHandleAs<SnapshotObject>(snapshot);
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

BOOL Walk(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    auto object = Snapshot(snapshot);
    if (!object)
        return FALSE;
    // dwSize must be set by the caller beforehand; a smaller structure would be overrun by the
    // copy in Next.
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W))
        return FailWith(ERROR_INVALID_PARAMETER);
    // Running out of entries is reported as a failure with its own code, which is how a caller's
    // loop recognises the end.
    return object->Next(entry, first) ? TRUE : FailWith(ERROR_NO_MORE_FILES);
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD)
{
    if (!(flags & TH32CS_SNAPPROCESS)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    std::vector<ProcessInfo> processes;
    std::error_code error;
    for (const auto& item : fs::directory_iterator("/proc", error)) {
        std::string name = item.path().filename().string();
        // Process folders have purely numeric names; this skips entries such as self and meminfo.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        ProcessInfo info {};
        info.id = static_cast<DWORD>(std::stoul(name));
        // A process that ended while we looked is left out.
        if (!ReadStat(item.path(), info.parent, info.threads))
            continue;
        info.exeFile = ExeFileOf(item.path());
        processes.push_back(std::move(info));
    }
    // If /proc cannot be opened, the loop runs zero times and ends here too. Failure is
    // INVALID_HANDLE_VALUE, not null, so callers must compare with that.
    if (processes.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return RegisterHandle(std::make_shared<SnapshotObject>(std::move(processes)));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return Walk(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return Walk(snapshot, entry, false);
}
