/*
 * Checks how a system version is turned into a code or a description, and how the Restart Manager
 * is driven to restart one program. The version tests build their own version records, so old
 * systems can be tried anywhere. The Restart Manager tests register a fake library whose entry
 * points log their names and can fail at a chosen step; the log then shows which steps ran and in
 * what order. The fake's state is static, so a test that reads the log clears it first.
 */
#include "common/system/COsVersion.h"
#include "common/system/CZPRestartManager.h"
#include "system/OsVersionDescription.h"

#include "libloaderapi.h"
#include "processthreadsapi.h"
#include "winstring.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace common;

namespace {

// Fields without a parameter stay zero. The service pack text matters for Windows 98, where a
// letter in it tells the second edition apart.
OSVERSIONINFOEXW Version(DWORD platform, DWORD major, DWORD minor, DWORD build, const char16_t* servicePack = u"")
{
    OSVERSIONINFOEXW v {};
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwBuildNumber = build;
    wcscpy_s(v.szCSDVersion, servicePack);
    return v;
}

// The platform is looked at first, so 4.90 is 5 on platform 1 but 6 on platform 2. For 4.10 the
// letter counts as the second character: " A " gives 4, while "A" gives 3. On platform 2, majors
// below 5 give 6, and versions newer than the listed ones give 11.
TEST(OsVersionCode, EachRowOfTheTable)
{
    struct Case {
        const char* name;
        OSVERSIONINFOEXW version;
        int code;
    } cases[] = {
        { "Win32s", Version(0, 3, 11, 0), 1 },
        { "9x 4.0", Version(1, 4, 0, 950), 2 },
        { "9x 4.10 A", Version(1, 4, 10, 2222, u" A "), 4 },
        { "9x 4.10 A first", Version(1, 4, 10, 2222, u"A"), 3 },
        { "9x 4.10 B", Version(1, 4, 10, 1998, u" B"), 3 },
        { "9x 4.10", Version(1, 4, 10, 1998), 3 },
        { "9x 4.90", Version(1, 4, 90, 3000), 5 },
        { "9x 4.1", Version(1, 4, 1, 0), 5 },
        { "NT 7.0", Version(2, 7, 0, 0), 11 },
        { "NT 6.0", Version(2, 6, 0, 6000), 10 },
        { "NT 6.1", Version(2, 6, 1, 7600), 11 },
        { "NT 5.2", Version(2, 5, 2, 3790), 7 },
        { "NT 5.1", Version(2, 5, 1, 2600), 8 },
        { "NT 5.0", Version(2, 5, 0, 2195), 7 },
        { "NT 5.3", Version(2, 5, 3, 0), 11 },
        { "NT 4.0", Version(2, 4, 0, 1381), 6 },
        { "NT 4.90", Version(2, 4, 90, 0), 6 },
        { "NT 3.51", Version(2, 3, 51, 1057), 6 },
        { "NT 7.1", Version(2, 7, 1, 0), 11 },
        { "NT 10.0", Version(2, 10, 0, 19045), 11 },
        { "CE", Version(3, 5, 0, 0), 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(COsVersion::CodeFrom(c.version), c.code);
    }
}

// For the versions with a name of their own this code is one below that of CodeFrom: Vista is 9
// here and 10 there. Code 0 does not always mean an empty name, as the first row shows. The text
// is platform, major, minor and build, so XP reads " (2.5.1.2600)" and its service pack is left
// out.
TEST(DescribeOsVersion, KnownVersionsByTable)
{
    struct Case {
        OSVERSIONINFOEXW version;
        LONG code;
        const char* name;
        const char* text;
    } cases[] = {
        { Version(0, 3, 11, 0), 0, "Ms Windows", " (0.3.11.0)" },
        { Version(1, 4, 0, 950), 1, "Ms Windows 95", " (1.4.0.950)" },
        { Version(1, 4, 10, 2222, u" A "), 3, "Ms Windows 98 SE", " (1.4.10.2222)" },
        { Version(1, 4, 10, 1998, u" B"), 2, "Ms Windows 98", " (1.4.10.1998)" },
        { Version(1, 4, 10, 1998), 2, "Ms Windows 98", " (1.4.10.1998)" },
        { Version(1, 4, 90, 3000), 4, "Ms Windows ME", " (1.4.90.3000)" },
        { Version(2, 4, 0, 1381), 5, "Ms Windows NT", " (2.4.0.1381)" },
        { Version(2, 3, 51, 1057), 5, "Ms Windows NT", " (2.3.51.1057)" },
        { Version(2, 5, 0, 2195), 6, "Ms Windows 2000", " (2.5.0.2195)" },
        { Version(2, 5, 1, 2600, u"Service Pack 3"), 7, "Ms Windows XP", " (2.5.1.2600)" },
        { Version(2, 5, 2, 3790), 6, "Ms Windows 2003", " (2.5.2.3790)" },
        { Version(2, 6, 0, 6002), 9, "Ms Windows Vista", " (2.6.0.6002)" },
        { Version(2, 6, 1, 7601, u"Service Pack 1"), 0, "", " (2.6.1.7601)" },
        { Version(2, 10, 0, 19045), 0, "", " (2.10.0.19045)" },
        { Version(3, 1, 0, 0), 0, "", " (3.1.0.0)" },
    };
    for (const auto& c : cases) {
        OsVersionDescription d;
        // Filling the name first proves that an empty name is really written and not just left
        // over.
        std::fill(std::begin(d.osName), std::end(d.osName), u'x');
        ASSERT_TRUE(DescribeOsVersionFrom(c.version, &d));
        EXPECT_EQ(d.osCode, c.code) << c.text;
        EXPECT_EQ(win32::ToUtf8(d.osName), c.name) << c.text;
        EXPECT_EQ(win32::ToUtf8(d.versionText), c.text);
    }
    EXPECT_FALSE(DescribeOsVersionFrom(Version(2, 5, 1, 2600), nullptr));
}

TEST(DescribeOsVersion, TheSystemIsWindows10LaterThanAnyName)
{
    OsVersionDescription d;
    ASSERT_TRUE(DescribeOsVersion(&d));
    EXPECT_EQ(d.osCode, 0);
    EXPECT_EQ(win32::ToUtf8(d.osName), "");
    EXPECT_EQ(win32::ToUtf8(d.versionText), " (2.10.0.19045)");
    // A null target is refused with a false result and not written through.
    EXPECT_FALSE(DescribeOsVersion(nullptr));
}

// A stand-in Restart Manager that records its calls and fails the step it is told to.
struct FakeRestartManager {
    // Static because the entry points are plain functions without a context argument; a test reads
    // the log through the same members.
    static inline std::vector<std::string> calls;
    static inline std::string failStep;
    static inline DWORD failCode = 0;
    static inline std::u16string registeredFile;
    static constexpr DWORD kSession = 77;

    static DWORD Result(const char* step)
    {
        // Logged before the result is chosen, so a failing step appears in the list too. An empty
        // failStep matches no step.
        calls.push_back(step);
        return failStep == step ? failCode : 0;
    }
    static DWORD Start(DWORD* session, DWORD, WCHAR*)
    {
        // The session number is written only on success, so the checks in Register and End show
        // that the number from Start is passed on.
        const DWORD result = Result("start");
        if (result == 0)
            *session = kSession;
        return result;
    }
    static DWORD Register(DWORD session, UINT files, LPCWSTR* names, UINT, RM_UNIQUE_PROCESS*, UINT, LPCWSTR*)
    {
        EXPECT_EQ(session, kSession);
        EXPECT_EQ(files, 1u);
        registeredFile = names[0];
        return Result("register");
    }
    static DWORD GetList(DWORD, UINT*, UINT* count, RM_PROCESS_INFO* affected, LPDWORD)
    {
        // On entry the count is the capacity of the caller's array, which must be the full size
        // the class declares.
        EXPECT_EQ(*count, CZPRestartManager::kAffectedProcessCapacity);
        EXPECT_NE(affected, nullptr);
        return Result("list");
    }
    static DWORD Shutdown(DWORD, ULONG, RM_WRITE_STATUS_CALLBACK) { return Result("shutdown"); }
    static DWORD Restart(DWORD, DWORD, RM_WRITE_STATUS_CALLBACK) { return Result("restart"); }
    static DWORD End(DWORD session)
    {
        EXPECT_EQ(session, kSession);
        return Result("end");
    }

    static void RegisterAll()
    {
        win32::RegisterModule(u"FakeRstrtMgr",
            { { "RmStartSession", &Start }, { "RmRegisterResources", &Register }, { "RmGetList", &GetList },
                { "RmShutdown", &Shutdown }, { "RmRestart", &Restart }, { "RmEndSession", &End } });
        // Lacks the shutdown, restart and end entry points, to test a library that can be bound
        // only in part.
        win32::RegisterModule(u"PartialRstrtMgr",
            { { "RmStartSession", &Start }, { "RmRegisterResources", &Register }, { "RmGetList", &GetList } });
    }
};

// The first failing step stops the sequence and its code is returned. A session that was opened is
// still ended: a failure in "list" gives start, register, list, end. When "start" itself fails
// there is no session, so "end" is not called.
TEST(CZPRestartManager, StepsRunInOrderUntilOneFails)
{
    FakeRestartManager::RegisterAll();
    SetEnvironmentVariableW(u"ProgramFiles", u"/opt/programs");
    using Calls = std::vector<std::string>;
    struct Case {
        const char* failStep;
        DWORD code;
        LONG result;
        Calls calls;
    } cases[] = {
        { "", 0, 0, Calls { "start", "register", "list", "shutdown", "restart", "end" } },
        { "start", 87, 87, Calls { "start" } },
        { "register", 5, 5, Calls { "start", "register", "end" } },
        { "list", 234, 234, Calls { "start", "register", "list", "end" } },
        { "shutdown", 1223, 1223, Calls { "start", "register", "list", "shutdown", "end" } },
        { "restart", 6, 6, Calls { "start", "register", "list", "shutdown", "restart", "end" } },
    };
    for (const auto& c : cases) {
        FakeRestartManager::calls.clear();
        FakeRestartManager::failStep = c.failStep;
        FakeRestartManager::failCode = c.code;
        // The module was registered without the ".dll" ending and is found with it as well.
        CZPRestartManager manager(u"FakeRstrtMgr.dll");
        EXPECT_EQ(manager.RestartIEUser(), c.result) << c.failStep;
        EXPECT_EQ(FakeRestartManager::calls, c.calls) << c.failStep;
    }
    // The path is the ProgramFiles variable followed by a fixed tail with backslashes; the
    // variable is removed afterwards so that later tests do not see it.
    EXPECT_EQ(win32::ToUtf8(FakeRestartManager::registeredFile), "/opt/programs\\internet explorer\\ieuser.exe");
    SetEnvironmentVariableW(u"ProgramFiles", nullptr);
}

TEST(CZPRestartManager, WithoutTheLibraryItIsNotAvailable)
{
    FakeRestartManager::RegisterAll();
    FakeRestartManager::calls.clear();
    FakeRestartManager::failStep.clear();

    // The default library name has nothing registered under it here, so loading fails.
    CZPRestartManager system;
    EXPECT_FALSE(system.Load());
    EXPECT_EQ(system.RestartIEUser(), CZPRestartManager::kNotAvailable);

    CZPRestartManager partial(u"PartialRstrtMgr");
    EXPECT_FALSE(partial.Load()) << "every entry point is needed";
    EXPECT_EQ(partial.RestartIEUser(), CZPRestartManager::kNotAvailable);
    // Although three entry points of the partial library could be bound, none was called: no
    // session is opened that could not be ended.
    EXPECT_TRUE(FakeRestartManager::calls.empty());

    CZPRestartManager complete(u"FakeRstrtMgr");
    EXPECT_TRUE(complete.Load());
}

// Needs platform 2 and major version 6 or higher. The last row has major 6 on platform 1 and is
// refused.
TEST(CZPRestartManager, OnlyVistaAndLaterHaveIt)
{
    struct Case {
        OSVERSIONINFOEXW version;
        bool available;
    } cases[] = {
        { Version(2, 5, 1, 2600), false },
        { Version(2, 5, 2, 3790), false },
        { Version(2, 6, 0, 6002), true },
        { Version(2, 10, 0, 19045), true },
        { Version(1, 6, 0, 0), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CZPRestartManager::IsRestartManagerPlatform(c.version), c.available) << c.version.dwMajorVersion;
}

} // namespace

// Callers see -1 where no Restart Manager can be bound, apart from every step's own code.
TEST(CZPRestartManager, NotAvailableIsMinusOne)
{
    // The fake library is registered, yet a different name is asked for, so the result shows that
    // the lookup goes by name.
    FakeRestartManager::RegisterAll();
    CZPRestartManager absent(u"NoSuchRstrtMgr");
    EXPECT_EQ(absent.RestartIEUser(), -1);
    EXPECT_EQ(CZPRestartManager::kNotAvailable, -1);
}
