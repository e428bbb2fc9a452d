/*
 * Checks the helpers for unique file names, drive letters, file managers, named mutexes and
 * opening documents, using real files in a temporary folder. Paths are built as UTF-8, turned into
 * UTF-16 for the call and turned back for comparison. The tests that open something read Opened()
 * right after a successful call, so its text must belong to that call.
 */
#include "common/shell/AppShell.h"

#include "FakeXdgOpen.h"

#include "handleapi.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

namespace {

class UniqueFileName : public glimmora::test::TempEnvTest {
protected:
    // Full path of a name inside the temporary folder, in the UTF-16 form the helpers take.
    std::u16string Wide(const std::string& name) const { return win32::FromUtf8((tempDir() / name).string()); }
};

TEST_F(UniqueFileName, CountsCopiesBeforeTheExtension)
{
    struct Case {
        std::vector<std::string> existing;
        std::string asked;
        std::string expected;
    };
    const Case cases[] = {
        { {}, "photo.jpg", "photo.jpg" },
        { { "photo.jpg" }, "photo.jpg", "photo (1).jpg" },
        { { "photo.jpg", "photo (1).jpg", "photo (2).jpg" }, "photo.jpg", "photo (3).jpg" },
        { { "x (9).jpg" }, "x (9).jpg", "x (10).jpg" },
        { { "x (99).jpg" }, "x (99).jpg", "x (99) (1).jpg" },
        { { "x (98).jpg", "x (99).jpg" }, "x (98).jpg", "x (99) (1).jpg" },
        // "()" and text between the brackets are no counters.
        { { "a().png" }, "a().png", "a() (1).png" },
        { { "a(b).png" }, "a(b).png", "a(b) (1).png" },
        // Only the last dot counts, and trailing dots are not an extension.
        { { "a.b.tar.gz" }, "a.b.tar.gz", "a.b.tar (1).gz" },
        { { "name.jpg." }, "name.jpg.", "name (1).jpg." },
        { { "folder" }, "folder", "folder (1)" },
    };
    // A free name stays as it is. A taken one gets " (1)", or its existing counter goes up: x (9)
    // becomes x (10). Counters stop at 99, after which a new one is added: with x (98) and x (99)
    // taken, the result is x (99) (1).
    for (const Case& c : cases) {
        // Each row starts with an empty folder, as files left by an earlier row would shift the
        // count.
        fs::remove_all(tempDir() / "u");
        fs::create_directories(tempDir() / "u");
        for (const std::string& name : c.existing)
            WriteFile(tempDir() / "u" / name, "x");
        std::u16string path = Wide("u/" + c.asked);
        MakeUniqueFileName(path);
        EXPECT_EQ(win32::ToUtf8(path), (tempDir() / "u" / c.expected).string()) << c.asked;
    }
}

TEST_F(UniqueFileName, BufferFormRefusesWhatDoesNotFit)
{
    WriteFile(tempDir() / "p.jpg", "x");
    std::u16string path = Wide("p.jpg");
    // Room for the old name and its terminator, but not for the four extra characters of " (1)".
    // The call must fail and leave the name intact.
    std::vector<WCHAR> exact(path.size() + 1);
    std::copy(path.begin(), path.end(), exact.begin());
    EXPECT_FALSE(MakeUniqueFileName(exact.data(), static_cast<DWORD>(exact.size())));
    EXPECT_EQ(std::u16string(exact.data()), path);

    WCHAR roomy[MAX_PATH] {};
    std::copy(path.begin(), path.end(), roomy);
    EXPECT_TRUE(MakeUniqueFileName(roomy, MAX_PATH));
    EXPECT_EQ(std::u16string(roomy), Wide("p (1).jpg"));
}

TEST(DriveLetters, CompareFirstLettersIgnoringCase)
{
    EXPECT_TRUE(IsSameDriveLetter(u"c:\\a", u"C:\\b"));
    EXPECT_FALSE(IsSameDriveLetter(u"c:\\a", u"d:\\a"));
    // Two empty strings are equal, yet have no drive letter to share.
    EXPECT_FALSE(IsSameDriveLetter(u"", u""));
    EXPECT_FALSE(IsSameDriveLetter(nullptr, u"c"));
}

class OpenInFileManager : public FakeXdgOpenTest { };

TEST_F(OpenInFileManager, OpensFoldersFilesAndFileFolders)
{
    // Quotes and spaces in the folder name show that the path arrives whole.
    fs::path folder = tempDir() / "my \"photos\"";
    WriteFile(folder / "a b.jpg", "x");
    std::u16string wideFolder = win32::FromUtf8(folder.string());
    std::u16string wideFile = wideFolder + u"/a b.jpg";

    // TRUE asks for the folder: a folder path opens itself, and a file path opens the folder that
    // holds it. With FALSE the file itself is opened.
    EXPECT_TRUE(OpenInExplorer(wideFolder.c_str(), TRUE));
    EXPECT_EQ(Opened(), folder.string() + "\n");
    EXPECT_TRUE(OpenInExplorer(wideFile.c_str(), TRUE));
    EXPECT_EQ(Opened(), folder.string() + "\n");
    EXPECT_TRUE(OpenInExplorer(wideFile.c_str(), FALSE));
    EXPECT_EQ(Opened(), (folder / "a b.jpg").string() + "\n");

    EXPECT_FALSE(OpenInExplorer((wideFolder + u"/none.jpg").c_str(), FALSE));
    // A missing file is refused even though its folder exists.
    EXPECT_FALSE(OpenInExplorer((wideFolder + u"/none.jpg").c_str(), TRUE));
    EXPECT_FALSE(OpenInExplorer(u"", FALSE));
    EXPECT_FALSE(OpenInExplorer(u"", TRUE));
    EXPECT_FALSE(OpenInExplorer(nullptr, FALSE));
    EXPECT_FALSE(OpenInExplorer(nullptr, TRUE));
}

class NamedMutexes : public glimmora::test::TempEnvTest { };

TEST_F(NamedMutexes, TellWhetherTheMutexExisted)
{
    HANDLE none = nullptr;
    EXPECT_FALSE(TryOpenMutex(u"Global_GlimmoraUtilTest", none));
    EXPECT_EQ(none, nullptr);

    HANDLE first = nullptr;
    // FALSE means the mutex is new, not that the call failed; success shows in the handle.
    EXPECT_FALSE(CreateNamedMutex(u"Global_GlimmoraUtilTest", first));
    ASSERT_NE(first, nullptr);
    HANDLE second = nullptr;
    EXPECT_TRUE(CreateNamedMutex(u"Global_GlimmoraUtilTest", second));
    ASSERT_NE(second, nullptr);
    HANDLE opened = nullptr;
    EXPECT_TRUE(TryOpenMutex(u"Global_GlimmoraUtilTest", opened));
    ASSERT_NE(opened, nullptr);
    // Three separate handles to one mutex, so each is closed.
    CloseHandle(first);
    CloseHandle(second);
    CloseHandle(opened);
}

} // namespace

#include "common/system/ProcessUtil.h"

using namespace common;

namespace {

class ShellOpen : public FakeXdgOpenTest { };

TEST_F(ShellOpen, DocumentsAndAddressesGoToTheDesktop)
{
    WriteFile(tempDir() / "help page.html", "<p/>");
    // Success is 0 here.
    EXPECT_EQ(ShellOpenFile(win32::FromUtf8((tempDir() / "help page.html").string()).c_str()), 0);
    EXPECT_EQ(Opened(), (tempDir() / "help page.html").string() + "\n");
    // The address must pass through unchanged, query included.
    EXPECT_EQ(ShellOpenFile(u"https://example.invalid/ops/step2/faq.tessaly?parentId=13069&depth=2"), 0);
    EXPECT_EQ(Opened(), "https://example.invalid/ops/step2/faq.tessaly?parentId=13069&depth=2\n");
}

TEST_F(ShellOpen, ViewerLaunchNeedsTheViewerBesideThePrograms)
{
    // The test program's folder holds no viewer.
    EXPECT_FALSE(LaunchViewer(u"-import /tmp"));
}

} // namespace
