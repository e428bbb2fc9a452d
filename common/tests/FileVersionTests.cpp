/*
 * Builds programs that carry a version block and reads the versions back through the public
 * functions. Stamp writes the block to a file and has objcopy attach it to a copy of /bin/true as
 * an extra section, so the readers work on real executables. Tests that need a stamped program
 * skip themselves when objcopy cannot be run. Failure cases, the viewer's product version and the
 * browser version that falls back to a program file are covered too.
 */
#include "common/files/FileVersion.h"
#include "common/system/InstallInfo.h"

#include "RegistryTestSupport.h"

#include "winutf.h"
#include "winver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace common;

namespace fs = std::filesystem;

namespace {

// Linux programs stamped with a version block, as the build stamps the suite's programs.
class FileVersions : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // Drops values remembered from earlier tests in the same process, so each test looks its
        // answers up afresh.
        glimmora::detail::ResetRememberedValuesForTests();
    }

    std::u16string Wide(const fs::path& path) const { return win32::FromUtf8(path.string()); }

    // Returns false when objcopy fails or is absent, which callers treat as a reason to skip. The
    // four numbers go into the fixed part of the block, and the product version is a separate
    // string that need not match them.
    bool Stamp(const fs::path& program, WORD a, WORD b, WORD c, WORD d, const std::u16string& productVersion)
    {
        VS_FIXEDFILEINFO fixed {};
        fixed.dwSignature = VS_FFI_SIGNATURE;
        // Two 16-bit parts share each 32-bit field, the first in the high half: 2 and 3 give
        // 0x00020003.
        fixed.dwFileVersionMS = DWORD { a } << 16 | b;
        fixed.dwFileVersionLS = DWORD { c } << 16 | d;
        std::vector<BYTE> block
            = win32::BuildVersionResource(fixed, 0x0412, 0x04B0, { { u"ProductVersion", productVersion } });
        fs::path blob = tempDir() / "version.bin";
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before objcopy reads them.
        std::ofstream(blob, std::ios::binary)
            .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
        fs::create_directories(program.parent_path());
        // Both paths are quoted because the temporary folder or a program's folder may contain
        // spaces, as "Program Files" does below.
        std::string command = "objcopy --add-section .glimmora.version=\"" + blob.string() + "\" /bin/true \""
            + program.string() + "\" 2>/dev/null";
        return std::system(command.c_str()) == 0;
    }
};

TEST_F(FileVersions, ReadsTheFourParts)
{
    fs::path program = tempDir() / "bin" / "KelvoEditor";
    if (!Stamp(program, 2, 3, 4, 5, u"2.3"))
        GTEST_SKIP() << "objcopy is not available";
    FileVersion version;
    ASSERT_TRUE(GetFileVersion(Wide(program).c_str(), version));
    EXPECT_EQ(version.major, 2);
    EXPECT_EQ(version.minor, 3);
    EXPECT_EQ(version.build, 4);
    EXPECT_EQ(version.revision, 5);
    FileVersion narrow;
    EXPECT_TRUE(GetFileVersionA(program.c_str(), &narrow));
    EXPECT_EQ(narrow.revision, 5);
}

TEST_F(FileVersions, FailuresSayWhy)
{
    FileVersion version;
    // Cleared so that the code checked next must come from the refused call.
    SetLastError(0);
    EXPECT_FALSE(GetFileVersionW(nullptr, &version));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetFileVersionW(u"/bin/true", nullptr));
    // The program exists but has no version section, which is reported differently from a bad
    // argument.
    EXPECT_FALSE(GetFileVersionW(u"/bin/true", &version));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
    // The test program itself carries no stamp.
    EXPECT_FALSE(GetModuleVersion(nullptr, version));
    // The failed calls left no half-read numbers behind.
    EXPECT_EQ(version.major, 0);
}

TEST_F(FileVersions, ViewerProductVersionWithOrWithoutExe)
{
    // Starts with other text to show that a failure empties the output.
    std::u16string text = u"stale";
    EXPECT_FALSE(GetViewerProductVersion(Wide(tempDir()), text));
    EXPECT_EQ(text, u"");

    if (!Stamp(tempDir() / "viewer" / "KelvoViewer", 1, 5, 0, 9, u"1, 5, 0, 9"))
        GTEST_SKIP() << "objcopy is not available";
    EXPECT_TRUE(GetViewerProductVersion(Wide(tempDir() / "viewer"), text));
    EXPECT_EQ(text, u"1, 5, 0, 9");
    // Asserted instead of skipped, because the first stamp has already shown that objcopy works.
    // This folder holds only the name with .exe, and is passed with a trailing slash that must not
    // upset the lookup.
    ASSERT_TRUE(Stamp(tempDir() / "windows" / "KelvoViewer.exe", 1, 6, 0, 0, u"1.6"));
    EXPECT_TRUE(GetViewerProductVersion(Wide(tempDir() / "windows") + u"/", text));
    EXPECT_EQ(text, u"1.6");
}

TEST_F(FileVersions, BrowserVersionFromItsProgramWhenTheRegistryIsSilent)
{
    fs::path folder = tempDir() / "Program Files";
    if (!Stamp(folder / "Internet Explorer" / "iexplore.exe", 8, 0, 7601, 17514, u"8.00"))
        GTEST_SKIP() << "objcopy is not available";
    std::u16string wide = Wide(folder);
    // Points the program files folder at the temporary one. The size is in bytes and includes the
    // terminator, hence (length + 1) * 2 for UTF-16.
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", u"ProgramFilesDir",
                  REG_SZ, wide.c_str(), static_cast<DWORD>((wide.size() + 1) * 2)),
        ERROR_SUCCESS);
    // Version 8.0 of the stamped program is reported as 800; the build and revision numbers do not
    // show in it.
    EXPECT_EQ(GetIEVersion(), 800);
}

} // namespace
