/*
 * Answers Windows queries about version, processor, memory, host and user names and system
 * folders, partly with fixed values and partly with what Linux reports through /proc, sysconf, the
 * password database and the environment. The older or narrower calls lean on shared helpers: both
 * version functions fill their structures through the same templates, and GlobalMemoryStatus
 * converts the result of GlobalMemoryStatusEx. The functions that return text refuse to write a
 * partial string and report the needed size instead, but they differ in whether the terminator is
 * counted, so their conventions must not be merged. No state is kept between calls.
 */
#include "sysinfoapi.h"

#include "winutf.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <string>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

constexpr DWORD kMajorVersion = 10;
constexpr DWORD kMinorVersion = 0;
constexpr DWORD kBuildNumber = 19045;

// Fixed at 64 KiB and independent of the page size that GetSystemInfo reads from the kernel.
constexpr DWORD kAllocationGranularity = 0x10000;
constexpr uintptr_t kMinimumApplicationAddress = 0x10000;
constexpr uintptr_t kMaximumApplicationAddress = 0x7FFFFFFEFFFF;
// Windows' 64-bit user address space, which is also Linux's on x86-64.
constexpr DWORDLONG kTotalVirtual = 0x7FFFFFFE0000;

// A template because the wide and narrow structures are separate types with the same field names.
// The size field is left alone, since the callers read it again afterwards to decide whether the
// extended fields exist.
template <typename Info> void FillVersion(Info& info)
{
    info.dwMajorVersion = kMajorVersion;
    info.dwMinorVersion = kMinorVersion;
    info.dwBuildNumber = kBuildNumber;
    info.dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(info.szCSDVersion, 0, sizeof(info.szCSDVersion)); // no service pack
}

// Call this only when the caller's size field names the extended structure; these fields lie
// beyond the end of the basic one.
template <typename Ex> void FillVersionEx(Ex& info)
{
    info.wServicePackMajor = 0;
    info.wServicePackMinor = 0;
    info.wSuiteMask = VER_SUITE_SINGLEUSERTS;
    info.wProductType = VER_NT_WORKSTATION;
    info.wReserved = 0;
}

// Values of /proc/meminfo in bytes; missing ones stay 0.
struct MemInfo {
    DWORDLONG total { 0 };
    DWORDLONG available { 0 };
    DWORDLONG swapTotal { 0 };
    DWORDLONG swapFree { 0 };
};

MemInfo ReadMemInfo()
{
    MemInfo info;
    std::ifstream in("/proc/meminfo");
    std::string name;
    DWORDLONG kb = 0;
    std::string unit;
    bool haveAvailable = false;
    // A line such as "MemTotal: 16384 kB" yields the name and the number, and getline then drops
    // the unit. Lines without a unit work too, because getline reads just the rest of that line.
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == "MemTotal:")
            info.total = kb * 1024;
        else if (name == "MemAvailable:") {
            info.available = kb * 1024;
            haveAvailable = true;
        } else if (name == "SwapTotal:")
            info.swapTotal = kb * 1024;
        else if (name == "SwapFree:")
            info.swapFree = kb * 1024;
    }
    // Without a total or a MemAvailable line, all four figures are taken from sysinfo so that they
    // come from one source. If that call fails as well, whatever was parsed stays.
    if (info.total == 0 || !haveAvailable) {
        struct sysinfo si { };
        if (sysinfo(&si) == 0) {
            // The counts are in units of mem_unit bytes; widening before the multiplication keeps
            // the product from being computed in a narrower type.
            info.total = DWORDLONG(si.totalram) * si.mem_unit;
            info.available = DWORDLONG(si.freeram + si.bufferram) * si.mem_unit;
            info.swapTotal = DWORDLONG(si.totalswap) * si.mem_unit;
            info.swapFree = DWORDLONG(si.freeswap) * si.mem_unit;
        }
    }
    return info;
}

// Reads the process's mapped size in bytes. Returns 0 when the line is not found, which
// GlobalMemoryStatusEx then treats as nothing used.
DWORDLONG ProcessVirtualSize()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // rfind with position 0 is a prefix test. The 7 below skips "VmSize:", and strtoull passes
        // over the blanks and stops before the unit.
        if (line.rfind("VmSize:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    }
    return 0;
}

// CPU family, model and stepping as Windows reports them for x86 processors.
void FillProcessorModel(SYSTEM_INFO& info)
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    int family = -1, model = -1, stepping = -1;
    // Stops once all three values are known, so they normally describe the first processor listed.
    // Fields that never appear stay -1 and are reported as 0.
    while (std::getline(in, line) && (family < 0 || model < 0 || stepping < 0)) {
        auto value = [&](const char* key) -> int {
            if (line.rfind(key, 0) != 0)
                return -1;
            auto colon = line.find(':');
            return colon == std::string::npos ? -1 : std::atoi(line.c_str() + colon + 1);
        };
        // The tab in the "model" key below matters: it matches the line with the model number but
        // not "model name", whose text would be parsed as a number.
        if (int v = value("cpu family"); v >= 0)
            family = v;
        else if (int v = value("model\t"); v >= 0)
            model = v;
        else if (int v = value("stepping"); v >= 0)
            stepping = v;
    }
    info.wProcessorLevel = static_cast<WORD>(family > 0 ? family : 0);
    // Model goes in the high byte and stepping in the low one: model 142 (0x8E) with stepping 10
    // gives 0x8E0A.
    info.wProcessorRevision = static_cast<WORD>(((model > 0 ? model : 0) << 8) | (stepping > 0 ? stepping : 0));
}

// Copies text for the folder functions: the length copied, or the capacity needed
// (terminator included) when it does not fit.
UINT CopyFolderText(const std::u16string& text, LPWSTR buffer, UINT size)
{
    // Equality is too small because the terminator needs a place. For the 8 characters of
    // "/usr/lib", a size of 8 returns 9 and copies nothing, while a size of 9 copies and returns
    // 8.
    if (!buffer || size <= text.size())
        return static_cast<UINT>(text.size() + 1);
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return static_cast<UINT>(text.size());
}

std::string ConfigFolder()
{
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, because the result would depend on the current
    // directory. HOME comes next, and /tmp stands in when that is unset or empty.
    if (xdg && *xdg == '/')
        return std::string(xdg) + "/glimmora";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.config/glimmora";
}

} // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW info)
{
    if (!info)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    // The caller's size field tells which structure the pointer really refers to, so any other
    // value is refused before a single field is written.
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXW))
        return win32::FailWith(ERROR_INSUFFICIENT_BUFFER);
    FillVersion(*info);
    // The cast relies on the size check above: only a caller that announced the extended structure
    // gets its extra fields written.
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW))
        FillVersionEx(*reinterpret_cast<OSVERSIONINFOEXW*>(info));
    return TRUE;
}

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    if (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))
        return win32::FailWith(ERROR_INSUFFICIENT_BUFFER);
    FillVersion(*info);
    if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA))
        FillVersionEx(*reinterpret_cast<OSVERSIONINFOEXA*>(info));
    return TRUE;
}

BOOL IsWow64Process(HANDLE, PBOOL wow64)
{
    if (!wow64)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    *wow64 = FALSE;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    std::memset(info, 0, sizeof(*info));
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
    info->dwProcessorType = PROCESSOR_ARM64;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(kMinimumApplicationAddress);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(kMaximumApplicationAddress);
    // Counts the processors online now, not those configured; a failed query counts as one.
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = cpus > 0 ? static_cast<DWORD>(cpus) : 1;
    const DWORD maskBits = info->dwNumberOfProcessors < 64 ? info->dwNumberOfProcessors : 64;
    // Shifting by the full width of the type is undefined, so 64 processors get the all-ones mask
    // directly. With 8 processors the mask is 0xFF; beyond 64 the count keeps growing but the mask
    // does not.
    info->dwActiveProcessorMask = maskBits == 64 ? ~DWORD_PTR(0) : ((DWORD_PTR(1) << maskBits) - 1);
    info->dwAllocationGranularity = kAllocationGranularity;
    FillProcessorModel(*info);
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    GetSystemInfo(info);
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    // The caller has to set dwLength before the call, as on Windows.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX))
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    MemInfo mem = ReadMemInfo();
    // The subtraction below is unsigned and would wrap if more memory were available than exists.
    if (mem.available > mem.total)
        mem.available = mem.total;
    // With 16 GiB in total and 4 GiB available the load is 75 percent. An unknown total gives 0
    // instead of a division by zero.
    status->dwMemoryLoad = mem.total ? static_cast<DWORD>((mem.total - mem.available) * 100 / mem.total) : 0;
    status->ullTotalPhys = mem.total;
    status->ullAvailPhys = mem.available;
    // The page file figures cover memory plus swap, not swap alone.
    status->ullTotalPageFile = mem.total + mem.swapTotal;
    status->ullAvailPageFile = mem.available + mem.swapFree;
    status->ullTotalVirtual = kTotalVirtual;
    const DWORDLONG used = ProcessVirtualSize();
    status->ullAvailVirtual = used < kTotalVirtual ? kTotalVirtual - used : 0;
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    // The length must be set here, or GlobalMemoryStatusEx refuses the structure. This call has no
    // way to report an error, so the zeroed copy provides the values if it fails.
    MEMORYSTATUSEX ex {};
    ex.dwLength = sizeof(ex);
    GlobalMemoryStatusEx(&ex);
    status->dwLength = sizeof(MEMORYSTATUS);
    status->dwMemoryLoad = ex.dwMemoryLoad;
    status->dwTotalPhys = ex.ullTotalPhys;
    status->dwAvailPhys = ex.ullAvailPhys;
    status->dwTotalPageFile = ex.ullTotalPageFile;
    status->dwAvailPageFile = ex.ullAvailPageFile;
    status->dwTotalVirtual = ex.ullTotalVirtual;
    status->dwAvailVirtual = ex.ullAvailVirtual;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    char host[256] = {};
    // Passing one byte less than the zeroed array holds keeps the name terminated even if it is
    // cut short.
    if (gethostname(host, sizeof(host) - 1) != 0)
        std::strcpy(host, "localhost");
    // Only the part before the first dot is used, shortened to the Windows limit and upper-cased:
    // "build.lan" becomes "BUILD".
    std::string name(host, std::strcspn(host, "."));
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    // toupper is undefined for negative values, hence the detour through unsigned char.
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::u16string wide = win32::FromUtf8(name);
    // For "BUILD" a failing call stores 6, terminator included, while a successful one stores 5
    // without it.
    if (!buffer || *size <= wide.size()) {
        *size = static_cast<DWORD>(wide.size() + 1);
        return win32::FailWith(ERROR_BUFFER_OVERFLOW);
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(wide.size());
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size)
        return win32::FailWith(ERROR_INVALID_PARAMETER);
    std::string name;
    struct passwd pw { };
    struct passwd* found = nullptr;
    char scratch[4096];
    // The strings in pw point into scratch, so the name is copied at once. An unknown user id can
    // return 0 with found still null, which is why both are tested.
    if (getpwuid_r(geteuid(), &pw, scratch, sizeof(scratch), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    if (name.empty()) {
        const char* env = std::getenv("USER");
        if (!env || !*env)
            env = std::getenv("LOGNAME");
        // The numeric user id is the last resort, so the name is never empty.
        name = env && *env ? env : std::to_string(geteuid());
    }
    const std::u16string wide = win32::FromUtf8(name);
    // Unlike GetComputerNameW, the stored size includes the terminator on success too, and the
    // error code differs.
    if (!buffer || *size <= wide.size()) {
        *size = static_cast<DWORD>(wide.size() + 1);
        return win32::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
    *size = static_cast<DWORD>(wide.size() + 1);
    return TRUE;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return CopyFolderText(u"/usr/lib", buffer, size);
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    const std::string folder = ConfigFolder();
    std::error_code ec;
    // The folder is created so that callers can write to it straight away. An error is not
    // reported: the path is returned either way.
    std::filesystem::create_directories(folder, ec);
    return CopyFolderText(win32::FromUtf8(folder), buffer, size);
}

UINT GetSystemWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return GetWindowsDirectoryW(buffer, size);
}
