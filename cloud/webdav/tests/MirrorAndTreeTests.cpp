// The local mirror's path checks against hostile server names, and the transfer item tree.

#include "fakes/FakeDrive.h"

#include "TempEnv.h"

#include "webdav/records/FileSize.h"
#include "webdav/session/CSockMgr.h"
#include "webdav/tree/CTransItemTree.h"
#include "webdav/tree/DriveMirror.h"
#include "webdav/util/TextRoutines.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace webdav {
namespace {

namespace fs = std::filesystem;

// The mirror and the tree take UTF-16 texts while the tests build file system paths; the
// conversion goes through the path's UTF-8 bytes.
std::u16string U(const fs::path& p)
{
    return Utf8ToUtf16(p.string());
}

// Dots are refused only when they are the whole name, so "..a" and "a..b" pass. Either kind of
// slash, a colon, a control character or an embedded zero refuses the name wherever it stands.
TEST(DriveMirrorNames, HostileNamesAreRefused)
{
    struct Case {
        std::u16string name;
        bool safe;
    };
    const Case cases[] = {
        { u"사진.jpg", true },
        { u"..a", true },
        { u"a..b", true },
        { u".hidden", true },
        { u"", false },
        { u".", false },
        { u"..", false },
        { u"a/b", false },
        { u"..\\..\\etc", false },
        { u"C:evil", false },
        { u"a\nb", false },
        { std::u16string(u"a\0b", 3), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        EXPECT_EQ(DriveMirror::IsSafeName(c.name), c.safe);
    }
}

// The mirror's root is a folder inside the temporary one, and outside.txt lies next to it. Its
// content "keep" shows whether an operation reached past the root.
class MirrorTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        root = tempDir() / "drive";
        fs::create_directories(root / "photos");
        std::ofstream(tempDir() / "outside.txt") << "keep";
    }
    fs::path root;
};

// LocalPathFor maps a server path below the root and fails if a component is no safe name.
// Contains judges a complete local path, with its links resolved.
TEST_F(MirrorTest, PathsFromTheServerStayUnderTheRoot)
{
    DriveMirror mirror(root);
    std::u16string out;
    EXPECT_TRUE(mirror.LocalPathFor(u"/photos/a.jpg", out));
    EXPECT_EQ(out, U(root / "photos" / "a.jpg"));
    // The last two, "/" and an empty path, name no item at all, so there is nothing to place.
    for (std::u16string hostile :
        { u"/photos/../../outside.txt", u"/../outside.txt", u"/photos/..\\..\\x", u"/C:x", u"/", u"" }) {
        SCOPED_TRACE(Utf16ToUtf8(hostile));
        EXPECT_FALSE(mirror.LocalPathFor(hostile, out));
    }
    EXPECT_TRUE(mirror.Contains(U(root / "photos")));
    EXPECT_TRUE(mirror.Contains(U(root)));
    // A sibling whose name begins with the root's text: comparing the paths as plain strings would
    // take it for inside.
    EXPECT_FALSE(mirror.Contains(U(tempDir() / "drive-other")));
    EXPECT_FALSE(mirror.Contains(U(root / ".." / "outside.txt")));
    // A link inside the mirror that leads out of it does not count as inside.
    fs::create_symlink(tempDir(), root / "link");
    EXPECT_FALSE(mirror.Contains(U(root / "link" / "outside.txt")));
    // The name itself is safe; the call fails because the parent folder really lies outside.
    EXPECT_FALSE(mirror.ChildPath(U(root / "link"), u"outside.txt", out));
}

// A failed query says nothing about the server's copy, so only DoesNotExist may delete. The root
// itself and paths outside it are kept even then.
TEST_F(MirrorTest, OnlyADefiniteNoDeletesAndNeverAboveTheRoot)
{
    DriveMirror mirror(root);
    fs::path copy = root / "photos" / "a.jpg";
    std::ofstream(copy) << "x";
    EXPECT_FALSE(mirror.RemoveStaleCopy(U(copy), DriveMirror::ServerAnswer::Failed));
    EXPECT_FALSE(mirror.RemoveStaleCopy(U(copy), DriveMirror::ServerAnswer::Exists));
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(mirror.RemoveStaleCopy(U(copy), DriveMirror::ServerAnswer::DoesNotExist));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(mirror.RemoveStaleCopy(U(root), DriveMirror::ServerAnswer::DoesNotExist));
    EXPECT_FALSE(mirror.RemoveStaleCopy(U(root / ".." / "outside.txt"), DriveMirror::ServerAnswer::DoesNotExist));
    EXPECT_TRUE(fs::exists(tempDir() / "outside.txt"));
    // Removing a link takes away the link and not the file it points to, so the call succeeds and
    // outside.txt stays.
    fs::create_symlink(tempDir() / "outside.txt", root / "link.txt");
    EXPECT_TRUE(mirror.RemoveStaleCopy(U(root / "link.txt"), DriveMirror::ServerAnswer::DoesNotExist));
    EXPECT_TRUE(fs::exists(tempDir() / "outside.txt"));
    EXPECT_TRUE(fs::exists(root));
}

TEST_F(MirrorTest, ListingWithHostileNamesPlacesOnlySafeItems)
{
    test::FakeDrive drive;
    // The type is written exactly as given, which lets the listing below carry "Collection" with a
    // capital.
    auto entry = [](const std::string& href, const char* type) {
        return "<response><href>" + href + "</href><propstat><prop><resourcetype>" + type
            + "</resourcetype><getcontentlength>3</getcontentlength></prop></propstat></response>";
    };
    // Seven entries: the listed folder itself, four whose names must be refused, and two that can
    // be placed.
    drive.SetListing(test::FakeDriveServer::ResultXml(0, "ok",
        entry("/photos/", "collection") + entry("/photos/..", "collection") + entry("/photos/../../evil", "file")
            + entry("/photos/..\\..\\evil2", "file") + entry("/photos/C:evil3", "file")
            + entry("/photos/ok.jpg", "file") + entry("/photos/Collection", "Collection")));
    CSockMgr manager;
    manager.Init(kSockFile);
    // Logs in directly at the fake drive, so this test needs no lookup server or settings.
    ASSERT_EQ(manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"q"), 0);
    CTransItemTree tree(&manager);
    // The fourth argument false asks for a folder, which is then listed and filled. The call
    // returns kAddOk although some of its entries are refused.
    EXPECT_EQ(tree.AddDownPath(nullptr, u"/photos/", U(root) + u"/", false, 0), kAddOk);
    CTransItem* photos = tree.root()->folders.at(0).get();
    EXPECT_EQ(photos->destinationPath, U(root / "photos") + u"/");
    std::vector<std::u16string> placed;
    for (auto& f : photos->files)
        placed.push_back(f->destinationPath);
    // "Collection" in another case is a file; the folder itself is not its own child.
    EXPECT_EQ(
        placed, (std::vector<std::u16string> { U(root / "photos" / "Collection"), U(root / "photos" / "ok.jpg") }));
    EXPECT_TRUE(photos->folders.empty());
    // Each refused entry is kept here with its own error, so it can be reported while the rest
    // goes on.
    EXPECT_EQ(tree.failedItems().size(), 4u);
    for (auto& failed : tree.failedItems())
        EXPECT_EQ(failed->errorCode, kAddUnsafeName);
    // Two placed files of 3 bytes each; the refused entries add nothing.
    EXPECT_EQ(photos->size, 6);
}

// A missing file also reads as an empty text, so a check for "" needs separate proof that the file
// exists.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Follows links, as stat does, and gives whole seconds, or -1 when the path cannot be read.
time_t ModifiedTime(const fs::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

// Links are handled by where they stand. One in the place of the file is replaced by a new regular
// file, while one among the parent folders refuses the call.
TEST_F(MirrorTest, WritesInsideNeverFollowALinkOut)
{
    const fs::path outsideFolder = tempDir() / "elsewhere";
    fs::create_directories(outsideFolder);
    // Taken before any write, to be compared at the end.
    const time_t outsideTime = ModifiedTime(tempDir() / "outside.txt");
    fs::create_symlink(tempDir() / "outside.txt", root / "photos" / "to-file.jpg");
    // The target does not exist, so an open that followed the link would create it outside the
    // mirror.
    fs::create_symlink(tempDir() / "made-outside.jpg", root / "photos" / "dangling.jpg");
    fs::create_symlink(outsideFolder, root / "linked");
    // A hard link is no symbolic link but the same file under a second name. Truncating it in
    // place would empty outside.txt, so the name has to be given a new file.
    fs::create_hard_link(tempDir() / "outside.txt", root / "photos" / "hard.jpg");
    DriveMirror mirror(root);

    struct Case {
        const char* name;
        fs::path path;
        bool opened;
    };
    const Case cases[] = {
        { "plain", root / "photos" / "new.jpg", true },
        { "link to a file", root / "photos" / "to-file.jpg", true },
        { "dangling link", root / "photos" / "dangling.jpg", true },
        { "hard link", root / "photos" / "hard.jpg", true },
        { "linked folder", root / "linked" / "x.jpg", false },
        { "through a linked folder to be made", root / "linked" / "deeper" / "x.jpg", false },
        { "outside", root / ".." / "outside.txt", false },
        { "the root", root, false },
        { "a folder", root / "photos", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument allows missing parent folders to be made; even so, nothing may be made
        // below the linked folder.
        MirrorFile file = mirror.OpenForWriting(c.path, DriveMirror::Write::Truncate, true);
        ASSERT_EQ(file != nullptr, c.opened);
        if (!file)
            continue;
        std::fputs("new", file.get());
        // Closes the file, which writes out the buffered text before it is read back.
        file.reset();
        // symlink_status does not follow links, so this fails if the link is still in place and
        // the text went through it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.path)));
        EXPECT_EQ(Read(c.path), "new");
    }
    // The linked folder resolves to a place outside, so neither a folder below it nor its own time
    // may be changed.
    EXPECT_FALSE(mirror.MakeFolders(root / "linked" / "sub"));
    EXPECT_FALSE(mirror.SetModifiedTime(root / "linked", 1000));
    // A fresh link is needed, as the loop has turned to-file.jpg into a regular file.
    fs::create_symlink(tempDir() / "outside.txt", root / "photos" / "again.jpg");
    EXPECT_FALSE(mirror.SetModifiedTime(root / "photos" / "again.jpg", 1000));

    EXPECT_EQ(Read(tempDir() / "outside.txt"), "keep");
    EXPECT_EQ(ModifiedTime(tempDir() / "outside.txt"), outsideTime);
    EXPECT_FALSE(fs::exists(tempDir() / "made-outside.jpg"));
    EXPECT_TRUE(fs::is_empty(outsideFolder));
}

// OpenForWriting makes missing parents only when asked, and Write decides what becomes of an
// existing file's content.
TEST_F(MirrorTest, FoldersAreMadeAndFilesKeptOrEmptiedAsAsked)
{
    DriveMirror mirror(root);
    const fs::path deep = root / "a" / "b" / "c.jpg";
    // The folders a and b do not exist yet, and without leave to make them there is no file.
    EXPECT_EQ(mirror.OpenForWriting(deep, DriveMirror::Write::Truncate, false), nullptr);
    MirrorFile file = mirror.OpenForWriting(deep, DriveMirror::Write::Truncate, true);
    ASSERT_NE(file, nullptr);
    std::fputs("content", file.get());
    file.reset();
    // The returned file is a temporary and is closed at the end of the statement; opening it this
    // way without writing must leave the content as it was.
    EXPECT_NE(mirror.OpenForWriting(deep, DriveMirror::Write::KeepContent, false), nullptr);
    EXPECT_EQ(Read(deep), "content");
    EXPECT_NE(mirror.OpenForWriting(deep, DriveMirror::Write::Truncate, false), nullptr);
    EXPECT_EQ(Read(deep), "");

    EXPECT_TRUE(mirror.MakeFolders(root / "x" / "y"));
    EXPECT_TRUE(fs::is_directory(root / "x" / "y"));
    EXPECT_TRUE(mirror.SetModifiedTime(deep, 1000000000));
    EXPECT_EQ(ModifiedTime(deep), 1000000000);
    // A folder's time can be set as well as a file's; a path that does not exist fails.
    EXPECT_TRUE(mirror.SetModifiedTime(root / "x", 1000000000));
    EXPECT_FALSE(mirror.SetModifiedTime(root / "missing.jpg", 1000000000));
    // A root reached through a link of its own is still the root.
    fs::create_symlink(root, tempDir() / "alias");
    // The root itself may be reached through a link. Paths written through the link and through
    // the real folder are both inside, and n.jpg appears in the real root.
    const DriveMirror alias(tempDir() / "alias");
    EXPECT_NE(alias.OpenForWriting(tempDir() / "alias" / "n.jpg", DriveMirror::Write::Truncate, false), nullptr);
    EXPECT_NE(alias.OpenForWriting(root / "m.jpg", DriveMirror::Write::Truncate, false), nullptr);
    EXPECT_TRUE(fs::exists(root / "n.jpg"));
}

// The limit is 4611686018427387904, two to the 62nd. One more is unknown although it would still
// fit in 64 bits, as is a number too long for them. Blanks around the digits are dropped, but a
// sign, an exponent or a blank between digits makes the size unknown.
TEST(FileSizes, OnlyPlainNumbersUpToTwoToTheSixtySecond)
{
    struct Case {
        const char* text;
        int64_t size;
    };
    const Case cases[] = {
        { "0", 0 },
        { "12", 12 },
        { " 12\r\n", 12 },
        { "4611686018427387904", kMaxFileBytes },
        { "4611686018427387905", kUnknownSize },
        { "9223372036854775807", kUnknownSize },
        { "99999999999999999999999", kUnknownSize },
        { "-1", kUnknownSize },
        { "+5", kUnknownSize },
        { "", kUnknownSize },
        { "1e3", kUnknownSize },
        { "12 3", kUnknownSize },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseSize(c.text), c.size);
    }
    // A missing text is treated like an unreadable one.
    EXPECT_EQ(ParseSize(nullptr), kUnknownSize);
    EXPECT_TRUE(IsKnownSize(0));
    EXPECT_TRUE(IsKnownSize(kMaxFileBytes));
    EXPECT_FALSE(IsKnownSize(kMaxFileBytes + 1));
    EXPECT_FALSE(IsKnownSize(-1));
}

// Totals are 64-bit sums over many items, and signed overflow is undefined in C++. AddSizes and
// SubtractSizes therefore stay at the nearest limit instead of wrapping.
TEST(FileSizes, SumsHoldAtTheLimitsInsteadOfOverflowing)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    CTransItem root(true);
    // The items know their parent but are not in its lists: the setters climb through the parent
    // pointers alone. Parents are declared first, so they are destroyed last.
    CTransItem folder(true, &root);
    CTransItem a(false, &folder);
    CTransItem b(false, &folder);
    a.SetFileSize(kMax - 1);
    b.SetFileSize(kMax - 1);
    // Twice the maximum less one would overflow; the folder and the root above it both stay at the
    // maximum.
    EXPECT_EQ(folder.size, kMax);
    EXPECT_EQ(root.size, kMax);
    a.SetBytesDone(kMax);
    b.SetBytesDone(kMax);
    EXPECT_EQ(root.bytesDone, kMax);
    // The item's own value is set exactly, even after the sums above it have reached their limit.
    a.SetBytesDone(5);
    EXPECT_EQ(a.bytesDone, 5);
    a.SetBytesTotal(kMax);
    b.SetBytesTotal(kMax);
    EXPECT_EQ(root.countedTotal, kMax);
    folder.AddSizeToAncestors(kMax);
    EXPECT_EQ(root.size, kMax);
    folder.AddToParentTotals();
    EXPECT_EQ(root.countedTotal, kMax);
    // Both ends hold: going below the minimum stays there, and subtracting -1 from the maximum,
    // which is an addition, stays at the maximum.
    EXPECT_EQ(AddSizes(kMin, -1), kMin);
    EXPECT_EQ(AddSizes(2, 3), 5);
    EXPECT_EQ(SubtractSizes(kMin, 1), kMin);
    EXPECT_EQ(SubtractSizes(kMax, -1), kMax);
    EXPECT_EQ(SubtractSizes(5, 3), 2);
}

// Folders get no length element, as they have no size of their own. The size is a text, so a test
// can pass values that ParseSize rejects.
std::string Entry(const std::string& href, bool folder, const std::string& size = "3")
{
    return "<response><href>" + href + "</href><propstat><prop><resourcetype>" + (folder ? "collection" : "file")
        + "</resourcetype>" + (folder ? "" : "<getcontentlength>" + size + "</getcontentlength>")
        + "</prop></propstat></response>";
}

// Adds a logged-in manager to the mirror's folders, so a tree can list folders from the fake
// drive.
class DriveWalkTest : public MirrorTest {
protected:
    void SetUp() override
    {
        // Makes the root first; the fixture's own SetUp would otherwise hide it and leave the root
        // empty.
        MirrorTest::SetUp();
        manager.Init(kSockFile);
        // A failed login here is fatal, so the test body is not run without a session.
        ASSERT_EQ(manager.LoginToServer("127.0.0.1", static_cast<uint16_t>(drive.server().port()), u"kim", u"q"), 0);
    }
    test::FakeDrive drive;
    CSockMgr manager;
};

TEST_F(DriveWalkTest, ListingsThatPointBackUpEndTheWalk)
{
    // Every folder lists itself, its parent, the root, another branch, a grandchild, and one child.
    drive.SetListings([](const std::string& folder) {
        return test::FakeDriveServer::ResultXml(0, "ok",
            Entry(folder, true) + Entry("/", true) + Entry("/a/", true) + Entry("/other/", true)
                + Entry(folder + "b/c/", true) + Entry(folder + "b/", true) + Entry(folder + "f.jpg", false));
    });
    // Set above the walk's own limit, so the count below shows where the walk stopped and not
    // where the fake did.
    drive.listingLimit = 3 * CTransItemTree::kMaxWalkDepth;
    CTransItemTree tree(&manager);
    // Reaching the depth limit is reported by the return code and by WalkStopped, while the levels
    // already read stay in the tree.
    EXPECT_EQ(tree.AddDownPath(nullptr, u"/a/", U(root) + u"/", false, 0), kAddNoListing);
    EXPECT_TRUE(tree.WalkStopped());
    // Each level has one child folder and one file; the walk stops at its depth limit.
    EXPECT_EQ(drive.listingsServed, CTransItemTree::kMaxWalkDepth);
    CTransItem* a = tree.root()->folders.at(0).get();
    // Of the six folder entries, only the direct child b/ is placed.
    ASSERT_EQ(a->folders.size(), 1u);
    EXPECT_EQ(a->folders[0]->sourcePath, u"/a/b/");
    ASSERT_EQ(a->files.size(), 1u);
    EXPECT_EQ(a->files[0]->sourcePath, u"/a/f.jpg");
    for (auto& failed : tree.failedItems())
        EXPECT_EQ(failed->errorCode, kAddUnsafeName);
}

TEST_F(DriveWalkTest, AFolderWithChildrenOnlyIsWalkedOnceEach)
{
    drive.SetListings([](const std::string& folder) {
        std::string body = Entry(folder, true) + Entry("/", true) + Entry("/a/", true);
        // The folder b is listed twice, with and without its final slash, and must still be walked
        // once. Of the three files, two have sizes that cannot be used: -1 and one above the
        // limit.
        if (folder == "/a/")
            body += Entry("/a/b/", true) + Entry("/a/b", true) + Entry("/a/x.jpg", false, "-1")
                + Entry("/a/big.jpg", false, "4611686018427387905") + Entry("/a/ok.jpg", false, "5");
        return test::FakeDriveServer::ResultXml(0, "ok", body);
    });
    drive.listingLimit = 50;
    // The answer to a size query then carries no size, so asking does not help the two files.
    drive.SetSizeElement("");
    CTransItemTree tree(&manager);
    // Files that fail do not fail the folder; the call still returns kAddOk.
    EXPECT_EQ(tree.AddDownPath(nullptr, u"/a/", U(root) + u"/", false, 0), kAddOk);
    EXPECT_FALSE(tree.WalkStopped());
    // One listing for /a/ and one for /a/b/.
    EXPECT_EQ(drive.listingsServed, 2);
    CTransItem* a = tree.root()->folders.at(0).get();
    ASSERT_EQ(a->files.size(), 1u);
    EXPECT_EQ(a->files[0]->sourcePath, u"/a/ok.jpg");
    EXPECT_EQ(a->size, 5);
    // The two files of unknown size had theirs asked, and the answer was no size either.
    size_t unknown = 0;
    for (auto& failed : tree.failedItems())
        unknown += failed->errorCode == kAddNoListing ? 1 : 0;
    EXPECT_EQ(unknown, 2u);
}

// The tree has no manager, so uploads and refusals are tested without any server.
class TreeTest : public glimmora::test::TempEnvTest {
protected:
    // The file is made empty and then stretched to its size, so even several gigabytes need no
    // data to be written. Parent folders in the name are made too.
    fs::path File(const std::string& name, uintmax_t size)
    {
        fs::path p = tempDir() / "up" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p).close();
        fs::resize_file(p, size);
        return p;
    }
    CTransItemTree tree { nullptr };
};

// The default limit for one file is 209715200 bytes, 200 times 1024 times 1024. That size is
// accepted and one byte more is refused.
TEST_F(TreeTest, SizeLimitOnTheBoundaryAndFilesOfFourGigabytesAndMore)
{
    EXPECT_EQ(tree.AddLocalFile(U(File("limit.bin", 209715200)), u"/d", nullptr, nullptr), kAddOk);
    EXPECT_EQ(tree.AddLocalFile(U(File("over.bin", 209715201)), u"/d", nullptr, nullptr), kAddTooLarge);
    EXPECT_EQ(tree.AddLocalFile(U(File("huge.bin", 5368709120ULL)), u"/d", nullptr, nullptr), kAddTooLarge);
    ASSERT_EQ(tree.failedItems().size(), 2u);
    // The failure added last comes first. Its size is kept in full: cut to 32 bits, 5368709120
    // would read 1073741824.
    EXPECT_EQ(tree.failedItems()[0]->size, 5368709120LL);
    // Both limits have to be raised, since a file must fit the largest size and also the total.
    tree.largestFile = 8LL << 30;
    tree.quotaTotal = 16LL << 30;
    EXPECT_EQ(tree.AddLocalFile(U(File("huge.bin", 5368709120ULL)), u"/d", nullptr, nullptr), kAddOk);
    // The sum of the two accepted files; the refused ones count neither here nor in fileCount.
    EXPECT_EQ(tree.root()->size, 209715200LL + 5368709120LL);
    EXPECT_EQ(tree.root()->fileCount, 2);
}

// The first file of 100 bytes fits in 150 and the second does not, whichever is met first.
TEST_F(TreeTest, FolderWalkStopsAtTheQuotaAndSkipsDotFolders)
{
    File("a.bin", 100);
    File("b.bin", 100);
    File(".hidden/c.bin", 100);
    File(".dotfile", 1);
    tree.quotaTotal = 150;
    int32_t code = tree.AddLocalPath(U(tempDir() / "up"), u"/d", nullptr, nullptr);
    EXPECT_EQ(code, kAddQuotaExceeded);
    CTransItem* folder = tree.root()->folders.at(0).get();
    EXPECT_TRUE(folder->folders.empty());
    // The order of a directory is not fixed: .dotfile may or may not be taken before the walk
    // ends, so the folder holds one file or two.
    EXPECT_LE(folder->files.size(), 2u);
    EXPECT_EQ(folder->destinationPath, u"/d/up");
}

// Names are limited to 200 characters and whole destinations to 253, with an error code for each.
TEST_F(TreeTest, NamesPathsAndFilters)
{
    // A target ending in a backslash already has its separator and gets no slash, while "/d" below
    // gets one.
    EXPECT_EQ(tree.AddLocalFile(U(File("b.txt", 1)), u"/d\\", nullptr, nullptr), kAddOk);
    EXPECT_EQ(tree.AddLocalFile(U(File("B.txt", 1)), u"/d", nullptr, nullptr), kAddOk);
    ASSERT_EQ(tree.root()->files.size(), 2u);
    // The capital B sorts before the small b, so the file added second comes first.
    EXPECT_EQ(tree.root()->files[0]->destinationPath, u"/d/B.txt");
    EXPECT_EQ(tree.root()->files[1]->destinationPath, u"/d\\b.txt");
    EXPECT_EQ(tree.AddLocalFile(U(File(std::string(201, 'n'), 1)), u"/d", nullptr, nullptr), kAddNameTooLong);
    // 250 characters, a slash and the five of x.txt make 256, over the limit of 253.
    EXPECT_EQ(tree.AddLocalFile(U(File("x.txt", 1)), std::u16string(250, u'p'), nullptr, nullptr), kAddPathTooLong);
    EXPECT_EQ(tree.AddLocalPath(U(tempDir() / "missing"), u"/d", nullptr, nullptr), kAddMissing);
    // An entry counts only with its closing semicolon, so the final .gif is not accepted. The .PNG
    // entry does not accept a.png.
    tree.SetExtensionFilter(u".jpg;.PNG;.gif");
    EXPECT_EQ(tree.IsExtensionAccepted(u"a.jpg"), 1);
    EXPECT_EQ(tree.IsExtensionAccepted(u"a.png"), 0);
    EXPECT_EQ(tree.IsExtensionAccepted(u"a.gif"), 0);
}

TEST_F(TreeTest, SharedTargetsCountersAndRefusals)
{
    // A shared target's destination is built on the descriptor's sub-path.
    const std::u16string descriptor = u"12|34|x|y|/shared/pics|owner|5";
    EXPECT_EQ(tree.AddLocalFile(U(File("s.jpg", 10)), u"/mine", &descriptor, nullptr), kAddOk);
    ASSERT_EQ(tree.root()->files.size(), 1u);
    EXPECT_EQ(tree.root()->files[0]->destinationPath, u"/shared/pics/s.jpg");
    EXPECT_EQ(tree.root()->files[0]->shareDescriptor, u"12|34|x|y|/shared/pics|owner|5");
    // Counter 1 counts as used space: one byte over the quota is refused and freed.
    tree.quotaTotal = 100;
    // 50 bytes used, the 10 of s.jpg and the 40 of fits.bin make exactly 100, which is accepted;
    // the single byte after that is not.
    tree.SetCounters(50, 0);
    EXPECT_EQ(tree.AddLocalFile(U(File("fits.bin", 40)), u"/d", nullptr, nullptr), kAddOk);
    EXPECT_EQ(tree.AddLocalFile(U(File("over.bin", 1)), u"/d", nullptr, nullptr), kAddQuotaExceeded);
    EXPECT_EQ(tree.HasFailedItems(), 0) << "a quota refusal keeps no item";
    // A filter refuses before anything is made; a file gone is not kept either.
    tree.SetExtensionFilter(u".jpg;");
    EXPECT_EQ(tree.AddLocalFile(U(File("n.txt", 1)), u"/d", nullptr, nullptr), kAddFilteredOut);
    // The name passes the filter, so the missing file is what refuses it. AddLocalFile reports
    // kAddNotFound here, whereas AddLocalPath gives kAddMissing for a path that does not exist.
    EXPECT_EQ(tree.AddLocalFile(U(tempDir() / "up" / "gone.jpg"), u"/d", nullptr, nullptr), kAddNotFound);
    EXPECT_EQ(tree.HasFailedItems(), 0);
    // Download items need a parent.
    EXPECT_EQ(tree.AddDownFile(u"/a.jpg", nullptr, false, 5), kAddNoParent);
    EXPECT_EQ(tree.AddDownFolder(u"/a", nullptr, false), kAddNoParent);
    EXPECT_EQ(tree.InsertDownSubDirItem(tree.root()), kAddNoListing) << "no manager to list with";
}

// Items carry running totals: a change to the file is passed on to folder a and to the root, so no
// total has to be summed up again.
TEST(TreeItems, TotalsMoveEveryAncestor)
{
    CTransItemTree tree(nullptr);
    CTransItem* a = tree.AddRootFolder(u"/r/", u"a");
    ASSERT_NE(a, nullptr);
    auto owned = std::make_unique<CTransItem>(false, a);
    // The tree takes ownership on insertion, so the plain pointer is taken before the move and
    // stays valid while the tree holds the item.
    CTransItem* file = owned.get();
    file->sourcePath = u"a/f";
    tree.InsertItemWithSort(true, std::move(owned));
    EXPECT_EQ(a->fileCount, 1);
    EXPECT_EQ(tree.root()->fileCount, 1);

    file->SetFileSize(100);
    EXPECT_EQ(a->size, 100);
    EXPECT_EQ(tree.root()->size, 100);
    file->SetBytesDone(40);
    // The second value replaces the first: the ancestors get 40 and then 20 more, which makes 60
    // and not 100.
    file->SetBytesDone(60);
    EXPECT_EQ(a->bytesDone, 60) << "ancestors move by the difference";
    EXPECT_EQ(tree.root()->bytesDone, 60);
    // Moves the file from the running count to the finished one: its 60 bytes done are taken back
    // from the ancestors, and its full size of 100 and one item are added to their totals.
    file->AddToParentTotals();
    EXPECT_EQ(file->bytesDone, 0);
    EXPECT_EQ(tree.root()->bytesDone, 0);
    EXPECT_EQ(tree.root()->countedTotal, 100);
    EXPECT_EQ(tree.root()->itemCount, 1);

    // The flag set on the root reaches the file two levels below.
    tree.root()->SetFlagRecursive(2);
    EXPECT_EQ(file->transferMode, 2);
    file->MarkPathExpanded();
    // Both ancestors are marked, one each.
    EXPECT_EQ(a->expanded + tree.root()->expanded, 2);

    // Only the item's own state and its topmost ancestor's count.
    a->state = kItemCancelled;
    EXPECT_EQ(file->IsTransferable(), 1);
    EXPECT_EQ(file->GetRootState(), 0);
    tree.root()->state = kItemCancelled;
    EXPECT_EQ(file->IsTransferable(), 0);
    EXPECT_EQ(file->GetRootState(), kItemCancelled);

    // A null parent stands for the root, and the name has to match in case.
    EXPECT_EQ(tree.FindChildFolder(nullptr, u"a"), a);
    EXPECT_EQ(tree.FindChildFolder(nullptr, u"A"), nullptr);
    // The returned list now owns the folder, so the pointer a stays valid only as long as the list
    // does. The parent is cleared because the folder no longer hangs in the tree.
    const auto detached = tree.DetachRootChildren();
    EXPECT_TRUE(tree.root()->folders.empty());
    ASSERT_EQ(detached.size(), 1u);
    EXPECT_EQ(detached[0].get(), a);
    EXPECT_EQ(a->parent(), nullptr);
}

// These helpers accept a slash or a backslash as separator and work on the text alone, except for
// CreateLocalFolderPath, which makes folders on disk.
TEST(TreePaths, ParentsLastComponentsAndFolders)
{
    std::u16string path = u"/a/b/c";
    GetParentPath(path, false);
    EXPECT_EQ(path, u"/a/b");
    path = u"/a/b/c";
    GetParentPath(path, true);
    EXPECT_EQ(path, u"/a/b/");
    // Without a separator there is no parent to cut to, and the path stays as it is.
    path = u"plain";
    GetParentPath(path, false);
    EXPECT_EQ(path, u"plain");
    EXPECT_EQ(GetLastPathComponent(u"/a/b/"), u"b");
    // Only the last component counts against the 200 characters, not the folders before it.
    EXPECT_TRUE(IsNameLengthValid(u"/x/" + std::u16string(200, u'n')));
    EXPECT_FALSE(IsNameLengthValid(u"/x/" + std::u16string(201, u'n')));
    std::u16string folder = u"/a";
    EnsureTrailingSlash(folder);
    EXPECT_EQ(folder, u"/a/");
    folder = u"c:\\";
    // A backslash at the end is a separator already, so no slash is added.
    EnsureTrailingSlash(folder);
    EXPECT_EQ(folder, u"c:\\");
    glimmora::test::ScopedTempEnv env;
    const fs::path made = env.root() / "x" / "y" / "z";
    EXPECT_TRUE(CreateLocalFolderPath(U(made)));
    EXPECT_TRUE(fs::is_directory(made));
    std::ofstream(env.root() / "file").close();
    EXPECT_FALSE(CreateLocalFolderPath(U(env.root() / "file" / "sub"))) << "a file in the way";
    std::u16string output;
    // Takes the last component of the drive path, pics, and puts it below the local folder with a
    // final slash.
    EXPECT_TRUE(BuildLocalFolderPath(u"/local/", u"/drive/pics/", output));
    EXPECT_EQ(output, u"/local/pics/");
}

// Hour 0 and hour 12 are both written as 12 and differ only in the marker; 23 becomes 11. Minutes
// keep two digits.
TEST(TransDate, TwelveHourClockWithItsMarker)
{
    struct Case {
        WORD hour, minute;
        const char16_t* expected;
    };
    const Case cases[] = {
        { 0, 5, u"2012-03-01 오전12:05" },
        { 11, 59, u"2012-03-01 오전11:59" },
        { 12, 30, u"2012-03-01 오후12:30" },
        { 23, 59, u"2012-03-01 오후11:59" },
    };
    for (const auto& c : cases) {
        // SYSTEMTIME has the day of the week between month and day: the 4 is Thursday and the 1 is
        // the day of the month.
        SYSTEMTIME st { 2012, 3, 4, 1, c.hour, c.minute, 0, 0 };
        EXPECT_EQ(FormatTransDate(st), c.expected);
    }
}

// The fields are split at the bar: the first two are numbers, the fifth is the path, followed by
// the owner's name and one more number.
TEST(ShareDescriptor, FieldsAroundTheSubPath)
{
    WebDAVShareFileParam p;
    CSockMgr::ParseShareDescriptor(u"12|34|x|y|/shared/pics|owner|5", p);
    EXPECT_EQ(p.ownerIdx, 12);
    EXPECT_EQ(p.shareNo, 34);
    EXPECT_EQ(p.path, u"/shared/pics");
    EXPECT_EQ(p.ownerId, u"owner");
    EXPECT_EQ(p.ownerIdcNum, 5);
}

} // namespace
} // namespace webdav

namespace webdav {
namespace {

// Each First call starts a walk and the matching Next calls continue it until null. FirstChild
// goes through the folders and then the files, and without an argument the walk is over the root.
TEST(TreeWalk, IteratorsAndRebase)
{
    CTransItemTree tree(nullptr);
    CTransItem* a = tree.AddRootFolder(u"/r/", u"a");
    ASSERT_NE(a, nullptr);
    a->sourcePath = u"a";
    auto file = std::make_unique<CTransItem>(false, a);
    file->sourcePath = u"a/f";
    file->destinationPath = u"/r/a/f";
    tree.InsertItemWithSort(true, std::move(file));
    auto top = std::make_unique<CTransItem>(false, tree.root());
    top->sourcePath = u"t";
    tree.InsertItemWithSort(true, std::move(top));
    EXPECT_EQ(tree.FirstChild(), a);
    EXPECT_EQ(tree.NextChild()->sourcePath, u"t");
    EXPECT_EQ(tree.NextChild(), nullptr);
    EXPECT_EQ(tree.FirstFile(a)->sourcePath, u"a/f");
    EXPECT_EQ(tree.NextFile(), nullptr);
    EXPECT_EQ(tree.FirstFolder(), a);
    EXPECT_EQ(tree.NextFolder(), nullptr);
    // 250 and 4 characters make 254, one more than a destination may have, so no folder is made.
    EXPECT_EQ(tree.AddRootFolder(std::u16string(250, u'x'), u"abcd"), nullptr);

    // The new base has no final slash, yet one stands between it and the rest. The folder's own
    // path and that of the file in it are both rewritten.
    EXPECT_EQ(a->RebaseTree(u"/r/", u"/new"), 1);
    EXPECT_EQ(a->destinationPath, u"/new/a");
    EXPECT_EQ(a->files[0]->destinationPath, u"/new/a/f");
    std::u16string d = u"/r/a";
    // 252 characters and the remaining "/a" make 254. The refusal leaves the destination as it
    // was, not half rewritten.
    EXPECT_FALSE(RebaseDestination(u"/r", d, std::u16string(252, u'y')));
    EXPECT_EQ(d, u"/r/a");
}

} // namespace
} // namespace webdav

namespace webdav {
namespace {

// Every built destination holds at most 253 characters: one more is refused, in each form.
TEST(TreePaths, DestinationLengthsOnTheirBoundary)
{
    const std::u16string name = u"a.jpg";
    struct Case {
        const char* name;
        std::u16string folder;
        bool built;
        std::u16string output;
    };
    // One slash and 246 letters make 247; with another slash and the five characters of a.jpg that
    // is 253, the longest allowed. plain248 is one longer.
    const std::u16string plain247 = u"/" + std::u16string(246, u'p');
    const std::u16string plain248 = u"/" + std::u16string(247, u'p');
    // These two end in a separator of their own, so only the name is added: 248 and 5 make 253,
    // 249 and 5 make 254.
    const std::u16string slash248 = u"/" + std::u16string(246, u'q') + u"/";
    const std::u16string slash249 = u"/" + std::u16string(247, u'q') + u"\\";
    const Case cases[] {
        { "folder + '/' + name = 253", plain247, true, plain247 + u"/" + name },
        { "folder + '/' + name = 254", plain248, false, plain248 + u"/" },
        { "folder ending in '/' + name = 253", slash248, true, slash248 + name },
        { "folder ending in '\\' + name = 254", slash249, false, slash249 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::u16string output;
        EXPECT_EQ(BuildTransferPath(c.folder, u"/local/" + name, output), c.built);
        // After a refusal the output holds the folder with its separator but without the name, so
        // callers must go by the returned value.
        EXPECT_EQ(output, c.output);
    }

    // Local folders: parent + the folder's name with its separator.
    std::u16string output;
    const std::u16string parent248 = u"/" + std::u16string(247, u'l');
    // No separator is put between parent and name, so 248 and the five characters of "pics/" make
    // 253.
    EXPECT_TRUE(BuildLocalFolderPath(parent248, u"/drive/pics/", output));
    EXPECT_EQ(output, parent248 + u"pics/");
    EXPECT_FALSE(BuildLocalFolderPath(parent248 + u"l", u"/drive/pics/", output));
    // Here too a refusal leaves the parent alone in the output.
    EXPECT_EQ(output, parent248 + u"l");

    // Root folders: the two texts together.
    CTransItemTree tree(nullptr);
    EXPECT_NE(tree.AddRootFolder(std::u16string(249, u'r'), u"abcd"), nullptr);
    EXPECT_EQ(tree.AddRootFolder(std::u16string(250, u'r'), u"abcd"), nullptr);

    // Rebasing keeps what follows the old base and puts the new base before it.
    std::u16string moved = u"/r/abc";
    // The old base may end in a slash or not; "/abc" is what remains in both cases. With 249
    // characters before it the result has 253, with 250 it would have 254.
    EXPECT_TRUE(RebaseDestination(u"/r/", moved, std::u16string(249, u'n')));
    EXPECT_EQ(moved, std::u16string(249, u'n') + u"/abc");
    moved = u"/r/abc";
    EXPECT_FALSE(RebaseDestination(u"/r", moved, std::u16string(250, u'n')));
    EXPECT_EQ(moved, u"/r/abc");
}

TEST(TreePaths, ParentPathsWithAFinalSeparator)
{
    struct Case {
        std::u16string path;
        bool keep;
        std::u16string expected;
    };
    // The path is cut at its last separator, of either kind, and keep decides whether that
    // separator stays. A final separator is itself the cut, so "/a/b/" loses no component.
    const Case cases[] {
        { u"/a/b/", true, u"/a/b/" }, // the separator is already the last character
        { u"/a/b/", false, u"/a/b" },
        { u"a\\b", true, u"a\\" },
        { u"a\\b", false, u"a" },
        { u"/", false, u"" },
    };
    for (const Case& c : cases) {
        std::u16string path = c.path;
        GetParentPath(path, c.keep);
        EXPECT_EQ(path, c.expected) << Utf16ToUtf8(c.path) << " keep " << c.keep;
    }
}

class TreeWalkTest : public glimmora::test::TempEnvTest {
protected:
    // The relative path may hold folders, which are made on the way. Stretching the empty file
    // gives it its size without writing data.
    fs::path File(const fs::path& relative, uintmax_t size)
    {
        fs::path p = tempDir() / "up" / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p).close();
        fs::resize_file(p, size);
        return p;
    }
    CTransItemTree tree { nullptr };
};

// The walk adds files until the first that does not fit: that one is freed, the walk ends with
// 4 and what came before stays.
TEST_F(TreeWalkTest, TheFirstFileOverTheQuotaEndsTheWalk)
{
    // Three equal sizes make the result independent of the order in which the directory is read:
    // 100 and 100 fit in 250, and the third would make 300.
    File("one.bin", 100);
    File("two.bin", 100);
    File("three.bin", 100);
    tree.quotaTotal = 250;
    EXPECT_EQ(tree.AddLocalPath(U(tempDir() / "up"), u"/d", nullptr, nullptr), kAddQuotaExceeded);
    ASSERT_EQ(tree.root()->folders.size(), 1u);
    const CTransItem* folder = tree.root()->folders[0].get();
    EXPECT_EQ(folder->files.size(), 2u);
    EXPECT_EQ(folder->size, 200);
    EXPECT_EQ(tree.root()->size, 200);
    EXPECT_EQ(tree.root()->fileCount, 2);
    // The count used for the quota agrees with the folder's and the root's sizes, so the refused
    // file left nothing behind in any of them.
    EXPECT_EQ(tree.bytesAdded, 200);
    EXPECT_EQ(tree.HasFailedItems(), 0) << "the refused file is freed, not listed";
}

// A folder whose name starts with a dot is skipped with its content; a file so named is not.
TEST_F(TreeWalkTest, DotFoldersAreSkippedAndDotFilesTaken)
{
    File(".hidden/inside.bin", 3);
    File(".dotfile", 5);
    File("sub/.also", 7);
    // The target ends in a slash, and the destinations below show that it is not doubled.
    EXPECT_EQ(tree.AddLocalPath(U(tempDir() / "up"), u"/d/", nullptr, nullptr), kAddOk);
    ASSERT_EQ(tree.root()->folders.size(), 1u);
    const CTransItem* up = tree.root()->folders[0].get();
    EXPECT_EQ(up->destinationPath, u"/d/up");
    ASSERT_EQ(up->folders.size(), 1u);
    EXPECT_EQ(up->folders[0]->destinationPath, u"/d/up/sub");
    ASSERT_EQ(up->files.size(), 1u);
    EXPECT_EQ(up->files[0]->destinationPath, u"/d/up/.dotfile");
    ASSERT_EQ(up->folders[0]->files.size(), 1u);
    EXPECT_EQ(up->folders[0]->files[0]->destinationPath, u"/d/up/sub/.also");
    // 5 and 7 bytes; the 3 bytes in the hidden folder are not counted.
    EXPECT_EQ(tree.root()->size, 12);
    EXPECT_EQ(tree.root()->fileCount, 2);
}

// A drive file of known size is taken as listed; one of size 0 has its size asked, and without
// anyone to ask it goes to the failed list with error 8.
TEST_F(TreeWalkTest, DownloadedFilesOfUnknownSizeAreAskedAbout)
{
    fs::create_directories(tempDir() / "mirror");
    const std::u16string local = U(tempDir() / "mirror") + u"/";
    // True marks the path as a file. Its size is far above the 209715200 bytes allowed for an
    // upload by default, and it is still accepted.
    EXPECT_EQ(tree.AddDownPath(nullptr, u"/photos/a.jpg", local, true, 5000000000LL), kAddOk);
    ASSERT_EQ(tree.root()->files.size(), 1u);
    // The local folder becomes the root's destination, and the file's path is built on it.
    EXPECT_EQ(tree.root()->destinationPath, local);
    EXPECT_EQ(tree.root()->files[0]->destinationPath, local + u"a.jpg");
    EXPECT_EQ(tree.root()->size, 5000000000LL);
    // The call and the item report different things: the caller gets kAddNoListing, the item in
    // the failed list gets kItemSizeQueryFailed.
    EXPECT_EQ(tree.AddDownPath(nullptr, u"/photos/b.jpg", local, true, 0), kAddNoListing);
    ASSERT_EQ(tree.failedItems().size(), 1u);
    EXPECT_EQ(tree.failedItems()[0]->errorCode, kItemSizeQueryFailed);
    EXPECT_EQ(tree.failedItems()[0]->sourcePath, u"/photos/b.jpg");
    EXPECT_EQ(tree.root()->files.size(), 1u);
}

// Lists are sorted by code unit; an item equal to one already there goes before it.
TEST(TreeItems, SortedByCodeUnitWithEqualPathsFirst)
{
    CTransItemTree tree(nullptr);
    // Pointers are kept in the order of insertion, as the two items named "a" could not be told
    // apart by their paths.
    std::vector<CTransItem*> made;
    for (const char16_t* source : { u"b", u"a", u"B", u"a", u"가" }) {
        auto item = std::make_unique<CTransItem>(false, tree.root());
        item->sourcePath = source;
        made.push_back(item.get());
        tree.InsertItemWithSort(true, std::move(item));
    }
    std::vector<CTransItem*> order;
    for (const auto& item : tree.root()->files)
        order.push_back(item.get());
    // The capital B comes first and the Korean letter last. Of the two "a", made[3] was inserted
    // after made[1] and stands before it.
    EXPECT_EQ(order, (std::vector<CTransItem*> { made[2], made[3], made[1], made[0], made[4] }));
    EXPECT_EQ(tree.root()->fileCount, 5);
}

// A download needs the mirror its destination must stay in: without one nothing is placed.
TEST_F(TreeTest, DownloadItemsWithoutAMirrorAreRefused)
{
    // The parent is valid and the size is known, so the missing mirror is what stops the item; it
    // is reported as kAddPathTooLong.
    EXPECT_EQ(tree.AddDownFile(u"/a.jpg", tree.root(), false, 5), kAddPathTooLong);
    EXPECT_EQ(tree.AddDownFolder(u"/d", tree.root(), false), kAddPathTooLong);
    EXPECT_TRUE(tree.root()->files.empty());
    EXPECT_TRUE(tree.root()->folders.empty());
    ASSERT_EQ(tree.failedItems().size(), 2u);
    // The newest failure is first. The folder's source has gained a final slash, and its
    // destination stays empty because none could be built.
    EXPECT_EQ(tree.failedItems()[0]->sourcePath, u"/d/");
    EXPECT_EQ(tree.failedItems()[1]->sourcePath, u"/a.jpg");
    EXPECT_EQ(tree.failedItems()[0]->destinationPath, u"");
}

// A folder the system will not make (nothing can be made in /proc, not even by root) fails
// the call; nothing reads as made.
TEST(DriveMirrorFolders, AFolderThatCannotBeMadeFailsTheCall)
{
    const DriveMirror mirror(fs::path("/proc"));
    EXPECT_FALSE(mirror.MakeFolders(fs::path("/proc/glimmora-none/a")));
    // Leave to make folders is given, so null here means that the failure to make them was passed
    // on and not that it was never tried.
    EXPECT_EQ(mirror.OpenForWriting(fs::path("/proc/glimmora-none/a/b.jpg"), DriveMirror::Write::Truncate, true),
        nullptr);
    EXPECT_FALSE(fs::exists("/proc/glimmora-none"));
}

} // namespace
} // namespace webdav
