/*
 * Checks the functions that say where the program and its data live, what the registry holds about
 * the product and the browser, and which system version is running. The registry fixtures clear
 * remembered answers before each test, because some of these functions keep their first answer and
 * would carry it into the next test. A test then plants registry values, a module or a text file,
 * calls the function, and compares the result and, in many cases, what is left in the caller's
 * buffer.
 */
#include "common/files/AppFolders.h"
#include "common/system/COsVersion.h"
#include "common/system/InstallInfo.h"

#include "RegistryTestSupport.h"

#include "libloaderapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace common;

namespace fs = std::filesystem;

namespace {

constexpr const char16_t* kProductKey = u"SOFTWARE\\Tessaly Corporation\\Glimmora";

// Remembered values are cleared after the base class has set up and again before it tears down, so
// an answer read from one test's registry cannot reach the next test.
class Folders : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        glimmora::detail::ResetRememberedValuesForTests();
    }
    void TearDown() override
    {
        glimmora::detail::ResetRememberedValuesForTests();
        RegistryTest::TearDown();
    }
    std::u16string ProgramFolder() const
    {
        // The link is resolved, so this is the folder of the running binary itself. It has no
        // trailing separator; the tests add their own.
        return win32::FromUtf8(fs::canonical("/proc/self/exe").parent_path().string());
    }
};

TEST_F(Folders, ProgramFolderAndFileName)
{
    EXPECT_EQ(GetAppFolder(), ProgramFolder());
    EXPECT_EQ(GetAppFileName(), u"common_tests");
    EXPECT_EQ(GetAppPath(), ProgramFolder() + u"/common_tests");
    EXPECT_EQ(GetBgmFolder(), ProgramFolder() + u"/BGM");
}

TEST_F(Folders, DataFolderLivesUnderTheLocalDataHome)
{
    std::u16string expected = win32::FromUtf8(m_env.dataHome().string()) + u"/Velora/Glimmora/";
    EXPECT_EQ(GetUserDataFolder(), expected);
    EXPECT_FALSE(fs::exists(m_env.dataHome() / "Velora")); // not created here

    WCHAR history[MAX_PATH] {};
    GetHistoryImageFolder(history, MAX_PATH);
    EXPECT_EQ(std::u16string(history), expected + u"HistoryImageFile");
    // Eight units hold seven characters and the terminator: a path that does not fit is cut here,
    // not refused.
    WCHAR cut[8] {};
    GetHistoryImageFolder(cut, 8);
    EXPECT_EQ(std::u16string(cut), expected.substr(0, 7));

    // The folder for low-integrity writers is the same one, without the separator, and made.
    WCHAR low[MAX_PATH] {};
    EXPECT_EQ(GetLocalLowDataFolder(low, MAX_PATH), 1u);
    EXPECT_EQ(std::u16string(low) + u"/", expected);
    EXPECT_TRUE(fs::is_directory(m_env.dataHome() / "Velora" / "Glimmora"));
    // Made again when it disappeared.
    fs::remove_all(m_env.dataHome() / "Velora");
    GetLocalLowDataFolder(low, MAX_PATH);
    EXPECT_TRUE(fs::is_directory(m_env.dataHome() / "Velora" / "Glimmora"));
}

TEST_F(Folders, InstallFolderIsTheProgramFolder)
{
    // Even a stale registry value does not move it.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kProductKey, u"InstallDir", REG_SZ, u"/elsewhere", 22);
    WCHAR buffer[MAX_PATH] {};
    // This size is in bytes, while GetViewerInstallDir below takes a count of characters.
    EXPECT_TRUE(ReadInstallDir(buffer, sizeof buffer));
    EXPECT_EQ(std::u16string(buffer), ProgramFolder());
    EXPECT_FALSE(ReadInstallDir(nullptr, sizeof buffer));
    WCHAR tiny[4] = { u'x' };
    // Eight bytes cannot hold the folder, and the refused read empties the buffer instead of
    // leaving part of a path.
    EXPECT_FALSE(ReadInstallDir(tiny, sizeof tiny));
    EXPECT_EQ(tiny[0], 0);

    EXPECT_EQ(GetViewerInstallDir(buffer, MAX_PATH), ProgramFolder().size());
    EXPECT_EQ(std::u16string(buffer), ProgramFolder());
}

TEST_F(Folders, ProductValuesAndTheLanguageDefault)
{
    std::u16string language = u"stale";
    ReadInstallLanguage(language);
    EXPECT_EQ(language, u"1042");
    // The size is in bytes with the terminator: "1033" is five units of two bytes. The next read
    // sees the new value, so the default returned above was not remembered.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, kProductKey, u"Install Language", REG_SZ, u"1033", 10);
    ReadInstallLanguage(language);
    EXPECT_EQ(language, u"1033");

    WCHAR buffer[16] = { u'x' };
    EXPECT_EQ(ReadProductRegistryValue(buffer, u"Missing", sizeof buffer), static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Folders, ProgramFilesFolderComesFromTheRegistry)
{
    WCHAR buffer[MAX_PATH] = { u'x' };
    EXPECT_EQ(GetProgramFilesDir(buffer, MAX_PATH), 0u);
    EXPECT_EQ(buffer[0], 0);
    RegSetKeyValueW(
        HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir", REG_SZ, u"/opt", 10);
    // The returned length includes the terminator, four characters and one, unlike
    // GetViewerInstallDir. The three-unit buffer below is too small and gets 0 and an empty
    // string.
    EXPECT_EQ(GetProgramFilesDir(buffer, MAX_PATH), 5u);
    EXPECT_EQ(std::u16string(buffer), u"/opt");
    WCHAR small[3] {};
    EXPECT_EQ(GetProgramFilesDir(small, 3), 0u);
    EXPECT_EQ(small[0], 0);
}

TEST_F(Folders, ComServerRegistration)
{
    WCHAR buffer[MAX_PATH] {};
    EXPECT_FALSE(IsComServerRegistered(buffer, MAX_PATH));
    // A null value name writes the key's default value, which is where COM keeps the path of an
    // in-process server.
    RegSetKeyValueW(HKEY_CLASSES_ROOT, u"CLSID\\{23CD56EA-EF2A-4888-9E4F-7E0E812294F2}\\InprocServer32", nullptr,
        REG_SZ, u"/opt/launcher.so", 34);
    EXPECT_TRUE(IsComServerRegistered(buffer, MAX_PATH));
    EXPECT_EQ(std::u16string(buffer), u"/opt/launcher.so");
}

TEST(SystemVersions, KernelAnswersMapToTheirCodes)
{
    // The kernel layer answers Windows 10: newer than every listed version.
    EXPECT_EQ(GetWindowsVersionCode(), 0);
    // The two functions number the versions differently: the same system is 0 for one and 11 for
    // the other.
    EXPECT_EQ(COsVersion().GetOsVersionCode(), 11);
    EXPECT_FALSE(IsWow64ProcessCached());
}

// Fails with E_ACCESSDENIED and leaves the BOOL unwritten, so a true answer can come from the
// result code alone.
HRESULT ProtectedAnswer(BOOL*)
{
    return static_cast<HRESULT>(0x80070005);
}

TEST(SystemVersions, ProtectedModeCountsAccessDenied)
{
    // No browser library: not protected.
    EXPECT_FALSE(IsIEProtectedModeProcess());
    win32::RegisterModule(u"ieframe.dll", { { "IEIsProtectedModeProcess", &ProtectedAnswer } });
    EXPECT_TRUE(IsIEProtectedModeProcess());
}

class BrowserVersions : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        glimmora::detail::ResetRememberedValuesForTests();
    }
};

TEST_F(BrowserVersions, ReadFromTheRegistryAndRemembered)
{
    RegSetKeyValueW(
        HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", REG_SZ, u"9.10.9200.16384", 32);
    RegSetKeyValueW(
        HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer\\Version Vector", u"IE", REG_SZ, u"5.50", 10);
    // The minor number 10 does not show in 900, while the vector's "5.50" keeps its minor part as
    // 550.
    EXPECT_EQ(GetIEVersion(), 900);
    EXPECT_EQ(GetIEVersionFromVector(), 550);
    // Remembered for the life of the process.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Internet Explorer", u"Version", REG_SZ, u"8.0", 8);
    EXPECT_EQ(GetIEVersion(), 900);
}

class VersionTextFile : public glimmora::test::TempEnvTest { };

// The four numbers fill the DWORD from the top byte down. Missing ones are zero and each keeps its
// low byte: 300 is 0x12C, so "!300,1" gives 0x2C010000. Blanks may precede the bang, but other
// text may not.
TEST_F(VersionTextFile, TakesTheFirstBangLine)
{
    struct Case {
        std::string contents;
        DWORD expected;
    };
    const Case cases[] = {
        { "[update]\n  \t!1,2,3,4\n!9,9,9,9\n", 0x01020304 },
        { "no version here\n", 0 },
        { "!300,1\r\n", 0x2C010000 },
        { "x!1,2\n!2,0,1,5", 0x02000105 },
        { "", 0 },
    };
    for (const Case& c : cases) {
        fs::path file = tempDir() / "update.txt";
        glimmora::test::WriteFile(file, c.contents);
        EXPECT_EQ(ReadVersionFromTextFile(win32::FromUtf8(file.string()).c_str()), c.expected) << c.contents;
    }
    // A file that cannot be opened gives the same 0 as one without a version line.
    EXPECT_EQ(ReadVersionFromTextFile(u"/no/such/file.txt"), 0u);
}

} // namespace
