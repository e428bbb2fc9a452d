/*
 * Tests the commands from verb to exit code, the real desktop services, and the menu files in
 * memory and on disk. The Command tests run InvokeOrbixCommand against FakeServices, which records
 * the calls and gives preset answers, so no program starts and no wallpaper changes.
 * DesktopServices uses the real implementation and starts a shell that leaves a file as proof.
 * MenuFilesTest first inspects the texts from ContextMenuFiles, then installs and removes the
 * files under a temporary data folder.
 */
#include "shellext/MenuFiles.h"
#include "shellext/OrbixCommand.h"

#include "content/folders/CSupportFileFormat.h"

#include "TempEnv.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace content;

using namespace shellext;
namespace fs = std::filesystem;

namespace {

// Stands in for the desktop. The first three fields are answers that a test sets before a command;
// the others collect what the command did. A recorded call says nothing about success: a start is
// stored even when startWorks is false.
class FakeServices final : public ShellServices {
public:
    bool hasInstallDir { true };
    bool startWorks { true };
    // What SetWallpaper returns; InvokeOrbixCommand takes only 1 for success.
    int wallpaperAnswer { 1 };
    std::vector<ProgramCall> started;
    std::vector<std::pair<std::u16string, int>> wallpapers;
    int clears { 0 };
    std::vector<std::u16string> messages;

    bool InstallDir(std::u16string& folder) override
    {
        // The folder is filled in even when the answer is false, so the command has to go by the
        // return value and not by the string.
        folder = u"/opt/g";
        return hasInstallDir;
    }
    bool Start(const ProgramCall& call) override
    {
        started.push_back(call);
        return startWorks;
    }
    int SetWallpaper(const std::u16string& path, int style) override
    {
        wallpapers.emplace_back(path, style);
        return wallpaperAnswer;
    }
    bool ClearWallpaper() override
    {
        ++clears;
        return true;
    }
    void Message(const std::u16string& text, const std::u16string& caption) override
    {
        // Caption and text are joined with a bar so that one comparison checks both.
        messages.push_back(caption + u"|" + text);
    }
};

// GoogleTest builds a new fixture object for each test, so the records start empty and the answers
// start at their defaults. The constructor fills the table from kDefaultFormats, without which
// every image path would give kCommandNoMenu.
class Command : public ::testing::Test {
protected:
    Command()
    {
        for (const DefaultFormat& f : kDefaultFormats)
            table.AddFormat(f.extension, f.value);
    }
    int Run(const std::string& verb, std::vector<std::u16string> files)
    {
        return InvokeOrbixCommand(verb, files, table, services);
    }
    CSupportFileFormat table;
    FakeServices services;
};

// The desktop's own services, not the stand-in: the install folder is the running program's,
// a start runs the program with its exact arguments, and a missing program is a failure.
class DesktopServices : public glimmora::test::TempEnvTest { };

TEST_F(DesktopServices, InstallFolderAndStartingPrograms)
{
    const std::unique_ptr<ShellServices> services = DesktopShellServices();
    std::u16string folder;
    ASSERT_TRUE(services->InstallDir(folder));
    // /proc/self/exe is a link to the running test binary, so it is resolved before its folder is
    // compared.
    EXPECT_EQ(fs::path(win32::ToUtf8(folder)), fs::canonical("/proc/self/exe").parent_path());

    const fs::path mark = tempDir() / "started with a space";
    // With sh -c, the argument after the script becomes $0 and the next one $1. The child thus
    // writes "a b" into the file named by the last argument, and both contain spaces that survive
    // only if no argument is split or joined on the way.
    EXPECT_TRUE(services->Start({ u"/bin/sh", { u"-c", u"echo \"$0\" > \"$1\"", u"a b", win32::FromUtf8(mark.string()) } }));
    // Start returns without waiting, so the file may be missing or still empty at first; the loop
    // therefore compares the content and not mere existence.
    for (int i = 0; i < 3000 && glimmora::test::ReadFile(mark) != "a b\n"; ++i)
        usleep(10000); // polls for the child's file, up to 30 s
    EXPECT_EQ(glimmora::test::ReadFile(mark), "a b\n");

    // A program that cannot be run must show in the answer of Start itself, because nobody looks
    // at the child later.
    EXPECT_FALSE(services->Start({ win32::FromUtf8((tempDir() / "missing").string()), {} }));
}

TEST_F(Command, ViewAndEditStartTheProgramsWithTheFirstFileOnly)
{
    // The second file leaves no trace: after three runs there are exactly three starts, and the
    // first holds one argument.
    EXPECT_EQ(Run("view", { u"/p/a b -import.jpg", u"/p/second.jpg" }), kCommandDone);
    EXPECT_EQ(Run("edit", { u"/p/c.png" }), kCommandDone);
    EXPECT_EQ(Run("view", { u"/p/album.zip" }), kCommandDone);
    ASSERT_EQ(services.started.size(), 3u);
    EXPECT_EQ(services.started[0].program, u"/opt/g/KelvoViewer");
    EXPECT_EQ(services.started[0].arguments, std::vector<std::u16string>({ u"/p/a b -import.jpg" }));
    EXPECT_EQ(services.started[1].program, u"/opt/g/KelvoEditor");
    EXPECT_EQ(services.started[1].arguments, std::vector<std::u16string>({ u"-add", u"/p/c.png" }));
    EXPECT_EQ(services.started[2].arguments, std::vector<std::u16string>({ u"/p/album.zip" }));
    EXPECT_TRUE(services.messages.empty());
}

TEST_F(Command, TiffAndPsdAreNotEdited)
{
    for (const char16_t* path : { u"/p/a.TIF", u"/p/a.tiff", u"/p/a.psd" }) {
        // The command reports kCommandDone although nothing starts, since showing the message
        // completes it. The upper-case TIF checks that the format is recognised whatever the case.
        EXPECT_EQ(Run("edit", { path }), kCommandDone);
    }
    EXPECT_TRUE(services.started.empty());
    ASSERT_EQ(services.messages.size(), 3u);
    EXPECT_EQ(services.messages[0], u"Glimmora|TIFF, PSD 파일은 편집할 수 없습니다. 다른 사진을 선택해주세요.");
}

TEST_F(Command, WallpaperStylesAndClearing)
{
    EXPECT_EQ(Run("center", { u"/p/a.jpg" }), kCommandDone);
    EXPECT_EQ(Run("stretch", { u"/p/a.jpg" }), kCommandDone);
    EXPECT_EQ(Run("tile", { u"/p/a.jpg" }), kCommandDone);
    EXPECT_EQ(Run("clear", { u"/p/a.jpg" }), kCommandDone);
    ASSERT_EQ(services.wallpapers.size(), 3u);
    // The styles come from DecideInvocation: center 2, stretch 0, tile 1. Clearing is counted
    // separately and adds no wallpaper entry.
    EXPECT_EQ(services.wallpapers[0].second, 2);
    EXPECT_EQ(services.wallpapers[1].second, 0);
    EXPECT_EQ(services.wallpapers[2].second, 1);
    EXPECT_EQ(services.clears, 1);
    // Any answer other than 1 has to end as a failure; -1 is one such value.
    services.wallpaperAnswer = -1;
    EXPECT_EQ(Run("center", { u"/p/a.jpg" }), kCommandFailed);
}

TEST_F(Command, WhatTheMenuWouldNotOffer)
{
    struct Case {
        const char* verb;
        std::vector<std::u16string> files;
        int code;
    };
    // The rows fall into three groups: no menu for the file, a menu without that command, and a
    // verb that does not exist. "--view" and the empty word are unknown verbs like any other,
    // because the lookup wants an exact match.
    const Case cases[] = {
        { "view", { u"/p/notes.txt" }, kCommandNoMenu },
        { "view", { u"/p/noext" }, kCommandNoMenu },
        { "view", {}, kCommandNoMenu },
        { "edit", { u"/p/album.zip" }, kCommandDone }, // the archive menu has no editor: nothing happens
        { "center", { u"/p/album.zip" }, kCommandDone },
        { "open", { u"/p/a.jpg" }, kCommandInvalid },
        { "--view", { u"/p/a.jpg" }, kCommandInvalid },
        // An unknown verb is refused before the files are looked at.
        { "open", {}, kCommandInvalid },
        { "open", { u"/p/notes.txt" }, kCommandInvalid },
        { "", { u"/p/a.jpg" }, kCommandInvalid },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        EXPECT_EQ(Run(c.verb, c.files), c.code);
    }
    // Whatever the code was, none of the rows may have reached the desktop.
    EXPECT_TRUE(services.started.empty());
    EXPECT_TRUE(services.wallpapers.empty());
}

// The exit codes are what the file manager's entries and scripts see: written down, not taken
// from the constants.
TEST_F(Command, ExitCodesAsTheProgramAnswers)
{
    EXPECT_EQ(Run("view", { u"/p/a.jpg" }), 0);
    EXPECT_EQ(Run("view", { u"/p/notes.txt" }), 1);
    EXPECT_EQ(Run("open", { u"/p/a.jpg" }), 2);
    // The path and verb are those of the first line, so only the failed start turns the 0 into a
    // 3.
    services.startWorks = false;
    EXPECT_EQ(Run("view", { u"/p/a.jpg" }), 3);
}

TEST_F(Command, NoInstallFolderShowsTheProgramsMessage)
{
    // The two messages differ in the product they name, which shows that the command picks the
    // text by the action. Both use the error caption.
    services.hasInstallDir = false;
    EXPECT_EQ(Run("view", { u"/p/a.jpg" }), kCommandFailed);
    EXPECT_EQ(Run("edit", { u"/p/a.jpg" }), kCommandFailed);
    ASSERT_EQ(services.messages.size(), 2u);
    EXPECT_EQ(services.messages[0], u"오류|Velora Glimmora 설치에 실패했습니다.\n잠시 후 다시 시도해 주세요.");
    EXPECT_EQ(services.messages[1], u"오류|Velora Brushwell 설치에 실패했습니다.\n잠시 후 다시 시도해 주세요.");
    services.hasInstallDir = true;
    // With the folder present but the start failing, the code is the same, though
    // InvokeOrbixCommand shows no message in that case.
    services.startWorks = false;
    EXPECT_EQ(Run("view", { u"/p/a.jpg" }), kCommandFailed);
}

class MenuFilesTest : public glimmora::test::TempEnvTest {
protected:
    MenuFilesTest()
    {
        for (const DefaultFormat& f : kDefaultFormats)
            table.AddFormat(f.extension, f.value);
    }
    CSupportFileFormat table;
};

// Returns a pointer into the caller's vector, valid as long as that vector lives unchanged, or
// null when no file has the path.
const MenuFile* Find(const std::vector<MenuFile>& files, const std::string& path)
{
    for (const MenuFile& f : files)
        if (f.path == path)
            return &f;
    return nullptr;
}

// Looks for a complete line, not a part of one: "Actions=view;" does not match
// "Actions=view;edit;". The newline put in front lets the first line match too, and a null file
// answers false, so the result of Find can be passed straight in.
bool Has(const MenuFile* f, const std::string& line)
{
    return f && ("\n" + f->text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(MenuFilesTest, ActionsAndServiceMenusCarryTheCommands)
{
    // The space and the dollar sign make the quoting visible. Inside quotes the dollar needs a
    // backslash, and a desktop file's string value needs that backslash doubled, so the file holds
    // two of them; the C++ literals below write four.
    const auto files = ContextMenuFiles("/opt/my g/Orbix$Ext", table);
    struct Case {
        const char* path;
        const char* line;
    };
    const Case cases[] = {
        { "file-manager/actions/orbixshellext-view.desktop", "Type=Action" },
        { "file-manager/actions/orbixshellext-view.desktop", "Name=Velora Glimmora로 보기" },
        { "file-manager/actions/orbixshellext-view.desktop", "Tooltip=Glimmora로 이미지를 봅니다." },
        { "file-manager/actions/orbixshellext-view.desktop", "Exec=\"/opt/my g/Orbix\\\\$Ext\" view %f" },
        { "file-manager/actions/orbixshellext-edit.desktop", "Name=Glimmora 편집기로 보기" },
        { "file-manager/actions/orbixshellext-edit.desktop", "Exec=\"/opt/my g/Orbix\\\\$Ext\" edit %f" },
        { "file-manager/actions/orbixshellext-center.desktop", "Name=가운데" },
        { "file-manager/actions/orbixshellext-stretch.desktop", "Name=늘리기" },
        { "file-manager/actions/orbixshellext-tile.desktop", "Name=바둑판" },
        { "file-manager/actions/orbixshellext-clear.desktop", "Name=지우기" },
        { "file-manager/actions/orbixshellext-clear.desktop", "Tooltip=설정된 바탕화면 이미지를 지웁니다." },
        { "file-manager/actions/orbixshellext-wallpaper.desktop", "Type=Menu" },
        { "file-manager/actions/orbixshellext-wallpaper.desktop", "Name=Glimmora 바탕화면" },
        { "file-manager/actions/orbixshellext-wallpaper.desktop",
            "ItemsList=orbixshellext-center;orbixshellext-stretch;orbixshellext-tile;SEPARATOR;orbixshellext-clear;" },
        { "kio/servicemenus/orbixshellext.desktop", "Actions=view;" },
        { "kio/servicemenus/orbixshellext-edit.desktop", "MimeType=image/*;" },
        { "kio/servicemenus/orbixshellext-wallpaper.desktop", "X-KDE-Submenu=Glimmora 바탕화면" },
        { "kio/servicemenus/orbixshellext-wallpaper.desktop", "Actions=center;stretch;tile;clear;" },
        { "kio/servicemenus/orbixshellext-wallpaper.desktop", "Exec=\"/opt/my g/Orbix\\\\$Ext\" tile %f" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + ": " + c.line);
        EXPECT_TRUE(Has(Find(files, c.path), c.line));
    }
    // Images from the format table for every entry; archives for the viewer entry only.
    const MenuFile* view = Find(files, "file-manager/actions/orbixshellext-view.desktop");
    const MenuFile* edit = Find(files, "file-manager/actions/orbixshellext-edit.desktop");
    // Both pointers are read directly below, so a missing file has to stop the test here.
    ASSERT_TRUE(view && edit);
    // The closing semicolon belongs to the search: without it, "*.jpg" would also be found inside
    // a longer extension.
    EXPECT_NE(view->text.find("*.jpg;"), std::string::npos);
    EXPECT_NE(view->text.find("*.zip;"), std::string::npos);
    EXPECT_NE(edit->text.find("*.wmf;"), std::string::npos);
    EXPECT_EQ(edit->text.find("*.zip;"), std::string::npos);
    EXPECT_EQ(Find(files, "kio/servicemenus/orbixshellext-edit.desktop")->text.find("application/zip"),
        std::string::npos);
}

TEST_F(MenuFilesTest, InstallWritesUnderTheDataFolderAndUninstallRemoves)
{
    ASSERT_TRUE(InstallContextMenu("/opt/g/OrbixShellExt", table, true));
    const fs::path service = m_env.dataHome() / "kio/servicemenus/orbixshellext-wallpaper.desktop";
    const fs::path action = m_env.dataHome() / "file-manager/actions/orbixshellext-view.desktop";
    EXPECT_TRUE(fs::exists(action));
    ASSERT_TRUE(fs::exists(service));
    // Service menus are written with the executable bit, which ContextMenuFiles requests by the
    // third value of their entries.
    EXPECT_NE(fs::status(service).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The temporary name must be gone, which shows that the rename took place.
    EXPECT_FALSE(fs::exists(service.string() + ".new"));
    ASSERT_TRUE(InstallContextMenu("/opt/g/OrbixShellExt", table, false));
    EXPECT_FALSE(fs::exists(action));
    EXPECT_FALSE(fs::exists(service));

    // A data folder that cannot hold the files: the install says so.
    fs::remove_all(m_env.dataHome() / "kio");
    glimmora::test::WriteFile(m_env.dataHome() / "kio", "a file where a folder should be");
    EXPECT_FALSE(InstallContextMenu("/opt/g/OrbixShellExt", table, true));
}

} // namespace
