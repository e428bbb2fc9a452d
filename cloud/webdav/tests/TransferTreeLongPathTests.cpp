// Local paths longer than the transfer item's path field are refused whole, never cut.

#include "TempEnv.h"
#include "webdav/tree/CTransItemTree.h"
#include "webdav/util/TextRoutines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace webdav {
namespace {

namespace fs = std::filesystem;

class LongPathTreeTest : public glimmora::test::TempEnvTest {
protected:
    // A file whose whole path has exactly `length` characters.
    fs::path FileOfLength(const fs::path& folder, size_t length)
    {
        fs::create_directories(folder);
        const size_t base = folder.string().size() + 1;
        const fs::path p = folder / std::string(length - base, 'f');
        std::ofstream(p) << "x";
        return p;
    }
    CTransItemTree tree { nullptr };
};

TEST_F(LongPathTreeTest, APathOverTheFieldIsRefusedAndOneThatFitsIsTaken)
{
    // Deep folders with short names, so the name rule does not decide.
    fs::path folder = tempDir() / "up";
    while (folder.string().size() < 200)
        folder /= "dddddddddd";
    const fs::path fits = FileOfLength(folder, kPathFieldChars);
    const fs::path over = FileOfLength(folder, kPathFieldChars + 1);
    EXPECT_EQ(tree.AddLocalFile(Utf8ToUtf16(fits.string()), u"/d", nullptr, nullptr), kAddOk);
    EXPECT_EQ(tree.AddLocalFile(Utf8ToUtf16(over.string()), u"/d", nullptr, nullptr), kAddPathTooLong);
    ASSERT_EQ(tree.failedItems().size(), 1u);
    EXPECT_EQ(tree.failedItems()[0]->sourcePath, Utf8ToUtf16(over.string()));
    EXPECT_EQ(tree.failedItems()[0]->errorCode, kAddPathTooLong);
}

TEST_F(LongPathTreeTest, AFolderWalkRefusesTheEntriesThatDoNotFit)
{
    fs::path folder = tempDir() / "up";
    while (folder.string().size() < 200)
        folder /= "dddddddddd";
    const fs::path over = FileOfLength(folder, kPathFieldChars + 5);
    const fs::path fits = FileOfLength(folder, kPathFieldChars - 1);
    tree.AddLocalPath(Utf8ToUtf16((tempDir() / "up").string()), u"/d", nullptr, nullptr);
    // The walk goes down through the single-child folders to the two files.
    const CTransItem* at = tree.root();
    while (at && at->files.empty() && !at->folders.empty())
        at = at->folders.at(0).get();
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(at->files.size(), 1u);
    EXPECT_EQ(at->files[0]->sourcePath, Utf8ToUtf16(fits.string()));
    ASSERT_EQ(tree.failedItems().size(), 1u);
    EXPECT_EQ(tree.failedItems()[0]->sourcePath, Utf8ToUtf16(over.string()));
}

} // namespace
} // namespace webdav
