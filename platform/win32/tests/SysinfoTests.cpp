/*
 * Checks the answers of the system information calls against fixed values, against the host's own
 * POSIX calls, or against each other. Much of it concerns the size contracts: the caller states a
 * record or buffer size, and the call must refuse a wrong one, report the size needed where it
 * can, and count the terminator in the way particular to that function. Buffers and flags are
 * often preset to a value the call must replace or leave alone.
 */
#include "sysinfoapi.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

TEST(Version, AnswersWindows10ForBothRecordSizes)
{
    OSVERSIONINFOEXW info;
    // The fill pattern makes a field the call did not write recognisable: a skipped 16-bit field
    // reads back as 0xCCCC.
    std::memset(&info, 0xCC, sizeof(info));
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwBuildNumber, 19045u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.szCSDVersion[0], 0);
    EXPECT_EQ(info.wServicePackMajor, 0);
    EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);

    // The basic record leaves what follows it untouched.
    std::memset(&info, 0xCC, sizeof(info));
    // The size field selects the record type, so the same storage is now treated as the shorter
    // record, and wServicePackMajor lies beyond its end.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 10u);
    EXPECT_EQ(info.wServicePackMajor, 0xCCCC);

    OSVERSIONINFOEXA narrow {};
    narrow.dwOSVersionInfoSize = sizeof(narrow);
    ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&narrow)));
    EXPECT_EQ(narrow.dwBuildNumber, 19045u);
    EXPECT_EQ(narrow.wProductType, VER_NT_WORKSTATION);
}

TEST(Version, RefusesOtherRecordSizes)
{
    // The wide records take 276 and 284 bytes. The values cover zero, the narrow basic record
    // (148), one byte short, a size between the two and one beyond both.
    for (DWORD size : { 0u, 148u, 275u, 280u, 300u }) {
        OSVERSIONINFOEXW info {};
        info.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_FALSE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&info))) << size;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER) << size;
        // A refused call must not have written to the record.
        EXPECT_EQ(info.dwMajorVersion, 0u) << size;
    }
    EXPECT_FALSE(GetVersionExW(nullptr));
}

TEST(SystemInfo, DescribesThisMachine)
{
    // Starts as TRUE so that the check proves the call stored FALSE.
    BOOL wow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(nullptr, &wow64));
    EXPECT_FALSE(wow64);

    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwNumberOfProcessors, static_cast<DWORD>(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(info.dwPageSize, static_cast<DWORD>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
#if defined(__x86_64__)
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#endif
    EXPECT_NE(info.dwActiveProcessorMask, 0u);
    EXPECT_LT(info.lpMinimumApplicationAddress, info.lpMaximumApplicationAddress);

    SYSTEM_INFO native;
    GetNativeSystemInfo(&native);
    // Compares whole records, so both calls must fill them byte for byte alike.
    EXPECT_EQ(std::memcmp(&info, &native, sizeof(info)), 0);
}

TEST(SystemInfo, MemoryStatusChecksItsLength)
{
    MEMORYSTATUSEX status {};
    // The caller must state the exact length; 8 bytes less is refused.
    status.dwLength = sizeof(status) - 8;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    status.dwLength = sizeof(status);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    // The page file total counts physical memory as well, so it cannot be the smaller of the two.
    EXPECT_GE(status.ullTotalPageFile, status.ullTotalPhys);
    EXPECT_GT(status.ullAvailVirtual, 0u);
    EXPECT_LT(status.ullAvailVirtual, status.ullTotalVirtual);
}

TEST(Names, ComputerNameIsShortCapitalHostName)
{
    DWORD size = 0;
    // A null buffer with size 0 is the size query: the call fails but stores the length needed,
    // terminator included.
    EXPECT_FALSE(GetComputerNameW(nullptr, &size));
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    ASSERT_GE(size, 2u);
    ASSERT_LE(size, MAX_COMPUTERNAME_LENGTH + 1);

    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1];
    // One character short of the need. The call must fail and put the full size back into the
    // variable.
    DWORD tooSmall = size - 1;
    EXPECT_FALSE(GetComputerNameW(name, &tooSmall));
    EXPECT_EQ(tooSmall, size);

    DWORD capacity = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(name, &capacity));
    EXPECT_EQ(capacity, size - 1); // length without the terminator

    char host[256] = {};
    // Passing one byte less keeps the last zero in place, as gethostname may leave a truncated
    // name unterminated.
    gethostname(host, sizeof(host) - 1);
    // Rebuilds the expected name from the host name: cut at the first dot, limit the length, then
    // capitalise. For example, studio.local becomes STUDIO.
    std::string expected(host, std::strcspn(host, "."));
    expected.resize(std::min<size_t>(expected.size(), MAX_COMPUTERNAME_LENGTH));
    for (char& c : expected)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(win32::ToUtf8(name), expected);
}

TEST(Names, UserNameCountsItsTerminator)
{
    const passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // Copied at once, because the record from getpwuid lives in static storage that a later lookup
    // may overwrite.
    const std::u16string expected = win32::FromUtf8(pw->pw_name);

    DWORD size = 1;
    WCHAR small[1];
    EXPECT_FALSE(GetUserNameW(small, &size));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size needed includes the terminator, and so does the size after success below, unlike
    // the computer name. A three-letter user name gives 4 both times.
    EXPECT_EQ(size, expected.size() + 1);

    WCHAR name[UNLEN + 1];
    size = UNLEN + 1;
    ASSERT_TRUE(GetUserNameW(name, &size));
    EXPECT_EQ(size, expected.size() + 1);
    EXPECT_EQ(std::u16string(name), expected);
}

// The base fixture supplies m_env, whose configHome() is the parent of the expected Windows
// directory.
class Folders : public glimmora::test::TempEnvTest { };

TEST_F(Folders, FollowTheirSizeRules)
{
    WCHAR buffer[MAX_PATH];
    // On success the result is the length without the terminator: /usr/lib has 8 characters. A
    // buffer of 8 has no room for the terminator, so the next call returns 9.
    EXPECT_EQ(GetSystemDirectoryW(buffer, MAX_PATH), 8u);
    EXPECT_EQ(std::u16string(buffer), u"/usr/lib");
    EXPECT_EQ(GetSystemDirectoryW(buffer, 8), 9u); // too small: the size needed
    EXPECT_EQ(GetSystemDirectoryW(nullptr, 0), 9u);

    const std::string expected = (m_env.configHome() / "glimmora").string();
    UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(win32::ToUtf8(buffer), expected);
    // The path must also exist as a directory once the call has returned it.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // A capacity equal to the length is one short, so the size needed comes back instead.
    EXPECT_EQ(GetWindowsDirectoryW(buffer, length), length + 1);
}

} // namespace
