/*
 * Runs ExploreFolderItem on shell item lists built from real temporary folders and checks who gets
 * to open them. One test swaps in its own launcher through SetFolderLauncher and records what
 * reaches it; the other leaves the default in place and reads what the fake xdg-open received. The
 * launcher is shared state that outlives a test, so the fixture clears it on the way out.
 */
#include "common/shell/ExploreFolderItem.h"

#include "FakeXdgOpen.h"

#include "shlobj.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

namespace {

// Owns the item list for one path and frees it on scope exit. A copy would free the same list
// twice, so keep it a plain local. The list may be null, which is why the tests assert it before
// use.
struct ItemList {
    explicit ItemList(const fs::path& path)
        : list(ILCreateFromPathW(win32::FromUtf8(path.string()).c_str()))
    {
    }
    ~ItemList() { ILFree(list); }
    LPITEMIDLIST list;
};

class ExploreFolder : public FakeXdgOpenTest {
protected:
    void TearDown() override
    {
        // The launcher set by a test captures that test's locals by reference, so it must not stay
        // installed once the test body has returned.
        SetFolderLauncher({});
        FakeXdgOpenTest::TearDown();
    }
};

TEST_F(ExploreFolder, HandsOnlyFoldersToTheLauncher)
{
    const fs::path folder = tempDir() / "a b";
    WriteFile(folder / "photo.jpg", "x");
    std::vector<std::u16string> launched;
    BOOL answer = TRUE;
    SetFolderLauncher([&](LPCWSTR path) {
        launched.emplace_back(path);
        return answer;
    });

    ItemList folderItem(folder);
    ASSERT_TRUE(folderItem.list);
    EXPECT_TRUE(ExploreFolderItem(folderItem.list));
    // The launcher reads this variable by reference, so the same folder now meets a launcher that
    // fails.
    answer = FALSE;
    EXPECT_FALSE(ExploreFolderItem(folderItem.list)) << "the launcher's failure is the result";
    ItemList fileItem(folder / "photo.jpg");
    EXPECT_FALSE(ExploreFolderItem(fileItem.list)) << "a file is not explored";
    EXPECT_FALSE(ExploreFolderItem(nullptr));
    const std::u16string wide = win32::FromUtf8(folder.string());
    // Two entries for four calls: the failed launch still counts, while the file and the null list
    // were turned down before the launcher was asked.
    EXPECT_EQ(launched, (std::vector<std::u16string> { wide, wide }));
}

// Without a launcher of the test's, xdg-open gets the folder as one argument, odd characters
// and all: no shell sees it.
TEST_F(ExploreFolder, StartsXdgOpenWithTheFolderAsOneArgument)
{
    const fs::path folder = tempDir() / "it's \"mine\" $HOME; `x`";
    fs::create_directories(folder);
    ItemList item(folder);
    ASSERT_TRUE(item.list);
    EXPECT_TRUE(ExploreFolderItem(item.list));
    // The whole path and a single newline are expected, with spaces, quotes, $HOME and backquotes
    // unchanged.
    EXPECT_EQ(Opened(), folder.string() + "\n");
}

} // namespace
