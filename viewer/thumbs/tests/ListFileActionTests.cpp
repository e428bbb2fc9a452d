#include "ThumbsTestSupport.h"
#include "ViewerTestSupport.h"
#include "content/folders/ContentManager.h"
#include "oleidl.h"
#include "thumbs/browser/BatchTransform.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/DropEffect.h"
#include "ViewerStartup.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace viewertest;

class ListFileActionTest : public ViewerTest { };

TEST_F(ListFileActionTest, DropEffectsFollowVolumesAndAncestry)
{
    const auto a = tempDir() / "a";
    const auto ab = tempDir() / "a" / "b";
    const auto abc = tempDir() / "abc";
    std::filesystem::create_directories(ab);
    std::filesystem::create_directories(abc);
    Make("a/photo.jpg");
    Make("abc/other.jpg");
    struct Case {
        const char* name;
        std::filesystem::path target;
        std::vector<std::filesystem::path> dropped;
        DWORD keys;
        DWORD expected;
    };
    const Case cases[] = {
        { "same volume moves", abc, { a / "photo.jpg" }, 0, DROPEFFECT_MOVE },
        { "Ctrl copies", abc, { a / "photo.jpg" }, MK_CONTROL, DROPEFFECT_COPY },
        { "into its own folder: nothing", a, { a / "photo.jpg" }, 0, DROPEFFECT_NONE },
        { "a folder into itself", a, { a }, 0, DROPEFFECT_NONE },
        { "a folder into its child", ab, { a }, 0, DROPEFFECT_NONE },
        { "a/b is not inside abc's sibling by prefix", abc, { ab }, 0, DROPEFFECT_MOVE },
        { "abc is not inside a by prefix", a / "b", { abc / "other.jpg" }, 0, DROPEFFECT_MOVE },
        { "any dragged path counts", ab, { abc / "other.jpg", a }, 0, DROPEFFECT_NONE },
        { "a vanished file", abc, { a / "gone.jpg" }, 0, DROPEFFECT_NONE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> dropped;
        for (const auto& path : c.dropped)
            dropped.push_back(W(path));
        EXPECT_EQ(ComputeDropEffect(W(c.target), dropped, c.keys), c.expected);
    }
    EXPECT_TRUE(IsSameOrAncestorPath(u"/a/b", u"/a/b/c"));
    EXPECT_TRUE(IsSameOrAncestorPath(u"\\a\\b", u"/a/b"));
    EXPECT_FALSE(IsSameOrAncestorPath(u"/a/b", u"/a/bc"));
}

TEST_F(ListFileActionTest, DropEffectsAcrossFileSystems)
{
    // /dev/shm is a file system of its own on most machines; without it there is nothing to test.
    struct stat here { };
    struct stat shm { };
    if (stat(tempDir().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev
        || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to drop across";
    char pattern[] = "/dev/shm/thumbs-drop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path other(pattern);
    const auto photo = Make("photo.jpg");
    const std::vector<std::u16string> dropped { W(photo) };
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, 0), DROPEFFECT_COPY);
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, MK_SHIFT), DROPEFFECT_MOVE);
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, MK_CONTROL), DROPEFFECT_COPY);
    std::filesystem::remove_all(other);
}

TEST_F(ListFileActionTest, RotateStopsForAReadOnlyPhotoAndOtherwiseTurnsEveryFile)
{
    LoadFormatSettings();
    const auto folder = tempDir() / "batch";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "one.jpg", 64, 32, 200, 30, 30));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "two.png", 48, 16, 30, 200, 30, FILE_PNG));
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "locked.jpg", 64, 32, 30, 30, 200));
    chmod((folder / "locked.jpg").c_str(), 0444);
    ContentManager manager;
    auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
    ASSERT_TRUE(shown);
    CThumbList list;
    list.OpenFolder(shown.Get());
    ASSERT_EQ(list.GetItemCount(), 3);
    list.SelectAll();

    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> reports;
    std::vector<int> progress;
    const auto sizes = [&](const char* name) {
        LTFILEINFO info;
        LtFileInfo(W(folder / name).c_str(), &info, 0, nullptr);
        return std::make_pair(info.Width, info.Height);
    };
    {
        BatchTransform batch(list, nullptr);
        batch.SetReporter([&](const std::u16string& key, const std::vector<std::u16string>& names) {
            reports.push_back({ key, names });
        });
        batch.SetProgress([&](int percent) { progress.push_back(percent); });
        EXPECT_EQ(batch.Rotate(false), 0);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, u"NOT_ALLOW_READONL");
    EXPECT_EQ(reports[0].second, std::vector<std::u16string> { u"locked.jpg" });
    EXPECT_EQ(sizes("one.jpg"), std::make_pair(64, 32)); // nothing changed
    EXPECT_TRUE(progress.empty());

    // Without the read-only photo every file turns and the progress reaches 100.
    list.UnselectAll(0);
    list.SelectContentIndex(shown.Get(), list.FindItemByPath(u"one.jpg"), 1);
    list.SelectContentIndex(shown.Get(), list.FindItemByPath(u"two.png"), 1);
    reports.clear();
    {
        BatchTransform batch(list, nullptr);
        batch.SetReporter([&](const std::u16string& key, const std::vector<std::u16string>& names) {
            reports.push_back({ key, names });
        });
        batch.SetProgress([&](int percent) { progress.push_back(percent); });
        EXPECT_EQ(batch.Rotate(false), 2);
    }
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(sizes("one.jpg"), std::make_pair(32, 64));
    EXPECT_EQ(sizes("two.png"), std::make_pair(16, 48));
    EXPECT_EQ(progress, (std::vector<int> { 50, 100, 0 }));
    // No temporary file is left beside the photos.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3);
}

} // namespace
