/*
 * Checks the archive item tree by building it by hand from items and entry records, with no zip
 * file involved. Folder items own their children and hand back raw pointers, which the tests use
 * to compare identity. Covered are names copied into fixed buffers, child lookup and order,
 * resolving a path that runs through the archive into the tree, and the process-wide last error
 * code.
 */
#include "content/archive/IZPUnzipper.h"
#include "content/archive/ZipItems.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace content;

namespace {

// The fixed numbers differ from one another so that a getter returning the wrong field shows up in
// the first test.
std::unique_ptr<CZPZIPEntryInfo> Info(std::u16string stored)
{
    auto info = std::make_unique<CZPZIPEntryInfo>();
    info->storedName = std::move(stored);
    info->key = 7;
    info->compressedSize = 10;
    info->uncompressedSize = 20;
    info->modificationTime = FILETIME { 1, 2 };
    return info;
}

TEST(ZipItems, NamesCopyOnlyWhenTheyFit)
{
    CZPZIPFolderItem root;
    EXPECT_EQ(root.GetKind(), kZipItemRoot);
    EXPECT_EQ(root.GetParent(), nullptr);
    WCHAR buffer[8];
    // Two characters are just enough: the backslash and its terminator.
    EXPECT_TRUE(root.GetName(buffer, 2));
    EXPECT_EQ(std::u16string(buffer), u"\\");
    EXPECT_FALSE(root.GetStoredName(buffer, 8)) << "the root has no entry information";
    EXPECT_EQ(root.GetKey(), -1);

    CZPZIPFileItem file(&root, u"abcdefg", kZipItemFile, Info(u"dir/abcdefg"));
    EXPECT_FALSE(file.GetName(buffer, 7)) << "no room for the terminator";
    EXPECT_TRUE(file.GetName(buffer, 8));
    EXPECT_EQ(std::u16string(buffer), u"abcdefg");
    // The stored name has 11 characters and needs 12 with the terminator, so it fails in a buffer
    // that holds the display name.
    EXPECT_FALSE(file.GetStoredName(buffer, 8));
    EXPECT_EQ(file.GetKey(), 7);
    uint32_t compressed = 0, uncompressed = 0;
    file.GetSizes(compressed, uncompressed);
    EXPECT_EQ(compressed, 10u);
    EXPECT_EQ(uncompressed, 20u);
    EXPECT_EQ(file.GetFileTime().dwHighDateTime, 2u);
    EXPECT_EQ(file.GetParent(), &root);
}

TEST(ZipItems, AddChildReturnsTheFirstOfTheName)
{
    CZPZIPFolderItem root;
    // Both items are kept, as the count of 2 shows, but AddChild answers with the earlier one. A
    // caller must not take the result for the item it has just passed in.
    CZPZIPBaseItem* first = root.AddChild(std::make_unique<CZPZIPFileItem>(&root, u"a.jpg", kZipItemFile, Info(u"")));
    CZPZIPBaseItem* again = root.AddChild(std::make_unique<CZPZIPFileItem>(&root, u"a.jpg", kZipItemFile, Info(u"")));
    EXPECT_EQ(first, again);
    EXPECT_EQ(root.GetChildCount(), 2);
    EXPECT_NE(root.GetChild(1), first);
    EXPECT_EQ(root.FindChild(u"A.jpg"), nullptr) << "case-sensitive";
    EXPECT_EQ(root.GetChild(2), nullptr);
    EXPECT_EQ(root.FindChildFolder(u"a.jpg"), nullptr);
}

TEST(ZipItems, SortPutsFoldersFirstThenShortNames)
{
    CZPZIPFolderItem root;
    for (auto name : { u"bbb.jpg", u"a.jpg", u"B.jpg", u"zz", u"c.png" })
        root.AddChild(std::make_unique<CZPZIPFileItem>(&root, name, kZipItemFile, Info(u"")));
    root.AddChild(std::make_unique<CZPZIPFolderItem>(&root, u"long folder", Info(u"")));
    root.AddChild(std::make_unique<CZPZIPFolderItem>(&root, u"f", Info(u"")));
    root.SortChildren();
    std::vector<std::u16string> order;
    for (int i = 0; i < root.GetChildCount(); ++i)
        order.push_back(root.GetChild(i)->Name());
    // Folders lead, and within each group length decides first: zz (2), the three names of 5, then
    // bbb.jpg (7). Equal lengths compare without case, since by character code B.jpg would come
    // before a.jpg.
    EXPECT_EQ(
        order, (std::vector<std::u16string> { u"f", u"long folder", u"zz", u"a.jpg", u"B.jpg", u"c.png", u"bbb.jpg" }));
}

TEST(ZipItems, FindWalksTheTree)
{
    CZPZIPFolderItem root;
    auto* dir = static_cast<CZPZIPFolderItem*>(
        root.AddChild(std::make_unique<CZPZIPFolderItem>(&root, u"dir", Info(u"dir/"))));
    auto* x = dir->AddChild(std::make_unique<CZPZIPFileItem>(dir, u"x.jpg", kZipItemFile, Info(u"dir/x.jpg")));
    // The archive part ignores case when it is the whole path, but must match exactly once an
    // inner path follows. Repeated separators between parts are skipped and parts after a file are
    // ignored, yet a lone trailing separator finds nothing.
    const char16_t* archive = u"/home/u/a.zip";
    struct Case {
        const char16_t* path;
        CZPZIPBaseItem* expected;
    } cases[] = {
        { u"/home/u/a.zip", &root },
        { u"/HOME/U/A.ZIP", &root },
        { u"/home/u/a.zip\\dir", dir },
        { u"/home/u/a.zip\\dir\\x.jpg", x },
        { u"/home/u/a.zip/dir/x.jpg", x },
        { u"/home/u/a.zip\\dir\\\\x.jpg", x },
        { u"/home/u/a.zip\\dir\\x.jpg\\more\\parts", x },
        { u"/home/u/A.zip\\dir\\x.jpg", nullptr },
        { u"/home/u/a.zip\\DIR\\x.jpg", nullptr },
        { u"/home/u/a.zip\\", nullptr },
        { u"/home/u/a.zipx\\dir", nullptr },
        { u"/home/u/a.zip\\missing", nullptr },
        { u"", nullptr },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindZipItem(&root, archive, c.path, false), c.expected) << win32::ToUtf8(c.path);
    EXPECT_EQ(FindZipItem(nullptr, archive, archive, false), nullptr);
    EXPECT_EQ(FindZipItem(&root, nullptr, archive, false), nullptr);
}

TEST(ZipItems, LastErrorIsProcessWide)
{
    // Sets a known start value, because earlier tests in the process may have left another code.
    // The last call puts the success code back.
    SetUnZipLastError(kUnzipOk);
    EXPECT_EQ(SetUnZipLastError(kUnzipDamaged), kUnzipOk);
    EXPECT_EQ(GetUnZipLastError(), kUnzipDamaged);
    EXPECT_EQ(SetUnZipLastError(kUnzipOk), kUnzipDamaged);
}

} // namespace
