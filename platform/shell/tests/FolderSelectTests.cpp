// Showing files selected in the file manager: the FileManager1 call on the session bus, the
// URIs it carries, and opening the folder when no file manager answers.

#include "shlobj.h"

#include "FakeFileManager.h"
#include "FakeXdgOpen.h"
#include "PrivateSessionBus.h"
#include "TempEnv.h"
#include "shell/ItemIdList.h"
#include "winutf.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using glimmora::test::FakeFileManager;

// Each test starts with a folder whose name holds a space, a comma, double quotes and Korean
// letters, so one path exercises both URI escaping and UTF-8 conversion. The fake xdg-open stands
// in for the real one and gives back through Opened() the folder that would have been shown.
class FolderSelect : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        TempEnvTest::SetUp();
        m_xdgOpen.emplace(tempDir());
        m_folder = tempDir() / "사진 모음, \"여름\"";
        glimmora::test::WriteFile(m_folder / "a b#1%.jpg", "x");
        glimmora::test::WriteFile(m_folder / "둘.jpg", "x");
    }
    void TearDown() override { m_xdgOpen.reset(); }

    // Gives an empty pointer when the path cannot be turned into a list, so a caller that needs
    // the item must check the result before using it.
    static ItemIdListPtr ListOf(const fs::path& path)
    {
        return ItemIdListPtr(ILCreateFromPathW(win32::FromUtf8(path.string()).c_str()));
    }
    // The folder's path as a URI: every byte but letters, digits and "/-_.~" escaped.
    std::string FolderUri() const
    {
        std::string uri = "file://";
        // The bytes are read as unsigned char: a UTF-8 byte such as 0xEB would otherwise be
        // negative on many platforms, and both isalnum and the shift into kHex need a value from 0
        // to 255. The syllable in the second file's name, bytes EB 91 98, becomes %EB%91%98.
        for (unsigned char c : m_folder.string()) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            if (isalnum(c) && c < 0x80)
                uri += char(c);
            else if (c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
                uri += char(c);
            else
                uri += std::string("%") + kHex[c >> 4] + kHex[c & 15];
        }
        return uri;
    }

    // Optional because the fake needs tempDir(), which is asked for only after the base SetUp has
    // run.
    std::optional<FakeXdgOpen> m_xdgOpen;
    fs::path m_folder;
};

TEST_F(FolderSelect, AFileIsShownSelectedByTheFileManagerWithItsNameEscaped)
{
    glimmora::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Started());
    FakeFileManager manager(bus.Address(), false);
    ItemIdListPtr file = ListOf(m_folder / "a b#1%.jpg");
    ASSERT_TRUE(file);
    // With a count of zero the list itself names the item to select, and its parent is the folder
    // to show.
    EXPECT_EQ(SHOpenFolderAndSelectItems(file.Get(), 0, nullptr, 0), S_OK);
    const auto calls = manager.Calls();
    ASSERT_EQ(calls.size(), 1u);
    // Space is 0x20, # is 0x23 and % is 0x25. Left bare, # would start a fragment and % would be
    // read as the start of an escape.
    EXPECT_EQ(calls[0], std::vector<std::string> { FolderUri() + "/a%20b%231%25.jpg" });
    // Space, comma and quote are escaped too: no list the URI travels in can split it.
    EXPECT_EQ(FolderUri().find_first_of(" ,\""), std::string::npos);

    // A folder and two of its items: both items, in order, in one call.
    ItemIdListPtr folder = ListOf(m_folder);
    ItemIdListPtr whole = ListOf(m_folder / "둘.jpg");
    // ILFindLastID points into the full list, so the clone makes a separate one-item list,
    // relative to the folder, as the item array requires.
    ItemIdListPtr first(ILClone(ILFindLastID(file.Get())));
    ItemIdListPtr second(ILClone(ILFindLastID(whole.Get())));
    const ITEMIDLIST* items[] = { first.Get(), second.Get() };
    EXPECT_EQ(SHOpenFolderAndSelectItems(folder.Get(), 2, items, 0), S_OK);
    const auto after = manager.Calls();
    // Calls() adds up over the life of the fake, so the second request is at index 1.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(
        after[1], (std::vector<std::string> { FolderUri() + "/a%20b%231%25.jpg", FolderUri() + "/%EB%91%98.jpg" }));
    EXPECT_EQ(m_xdgOpen->Opened(), "") << "the folder is not opened besides";
}

TEST_F(FolderSelect, WithoutAnAnsweringFileManagerTheHoldingFolderOpens)
{
    struct Case {
        const char* name;
        bool bus;
        // Has an effect only together with bus, since the fake manager needs a bus to sit on.
        bool refuse;
    };
    const Case cases[] = { { "no bus", false, false }, { "nobody owns the name", true, false },
        { "the file manager refuses", true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bus is declared before the manager so that the manager is destroyed first, while its
        // bus still exists.
        std::optional<glimmora::test::PrivateSessionBus> bus;
        std::optional<FakeFileManager> manager;
        if (c.bus) {
            bus.emplace();
            ASSERT_TRUE(bus->Started());
            if (c.refuse)
                manager.emplace(bus->Address(), true);
        } else {
            // Unsetting the address is not enough: GIO also looks for a socket named "bus" under
            // XDG_RUNTIME_DIR, so that is pointed at a directory that was not created.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            setenv("XDG_RUNTIME_DIR", (tempDir() / "no-runtime").c_str(), 1);
        }
        ItemIdListPtr file = ListOf(m_folder / "둘.jpg");
        EXPECT_EQ(SHOpenFolderAndSelectItems(file.Get(), 0, nullptr, 0), S_OK);
        EXPECT_EQ(m_xdgOpen->Opened(), m_folder.string() + "\n");
        // A lone folder opens itself rather than its parent.
        ItemIdListPtr folder = ListOf(m_folder);
        EXPECT_EQ(SHOpenFolderAndSelectItems(folder.Get(), 0, nullptr, 0), S_OK);
        EXPECT_EQ(m_xdgOpen->Opened(), m_folder.string() + "\n");
        // Both requests reached the manager and were refused there before the folder was opened
        // through xdg-open.
        if (manager)
            EXPECT_EQ(manager->Calls().size(), 2u);
    }
}

TEST_F(FolderSelect, MissingItemsAndBadArgumentsAreRefusedWithoutOpeningAnything)
{
    glimmora::test::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Started());
    FakeFileManager manager(bus.Address(), false);
    ItemIdListPtr folder = ListOf(m_folder);
    ItemIdListPtr gone = ListOf(m_folder / "없음.jpg");
    // A missing file may already fail to become a list, and then there is no item left to refuse.
    if (gone)
        EXPECT_EQ(SHOpenFolderAndSelectItems(gone.Get(), 0, nullptr, 0), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(SHOpenFolderAndSelectItems(nullptr, 0, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(SHOpenFolderAndSelectItems(folder.Get(), 1, nullptr, 0), E_INVALIDARG);
    // A null entry inside a valid array is a separate case from the null array above.
    const ITEMIDLIST* none[] = { nullptr };
    EXPECT_EQ(SHOpenFolderAndSelectItems(folder.Get(), 1, none, 0), E_INVALIDARG);
    // A willing manager is on the bus throughout, so an empty record shows that the checks come
    // before any request is sent.
    EXPECT_TRUE(manager.Calls().empty());
}

} // namespace
