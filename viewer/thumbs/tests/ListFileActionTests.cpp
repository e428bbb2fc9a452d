/*
 * Checks what a thumbnail list does to the files on disk: which effect a drop gets, how a batch
 * turn or flip changes photos, and how a rename runs inline or through a dialog. The drop tests
 * only need paths. The others write photos into a temporary folder, open it through
 * ContentManager, hand it to a CThumbList, act on it and then look at the files or the list.
 * Questions and messages reach the tests through callbacks. Some of these are static and outlive a
 * list, so they are set before the action and cleared after it.
 */
#include "ThumbsTestSupport.h"
#include "ViewerTestSupport.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/ContentManager.h"
#include "oleidl.h"
#include "core/control/PhotoRecordStore.h"
#include "thumbs/browser/BatchTransform.h"
#include "thumbs/lists/CThumbList.h"
#include "thumbs/lists/DropEffect.h"
#include "core/app/ViewerStartup.h"
#include "winuser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace viewer {

using namespace common;

using namespace content;

namespace {

using namespace viewertest;

class ListFileActionTest : public ViewerTest { };

// Keeps the renames of records the list asks for, as file names.
class RenamedRecords : public IPhotoRecordStore {
public:
    // This and the other fixed-answer overrides only satisfy the interface. RenameRecords is the
    // one that leaves a trace.
    bool SetImportant(const std::u16string&, int) override { return true; }
    void CarryRecords(const std::u16string&, const std::u16string&, bool) override { }
    void RenameRecords(const std::u16string& from, const std::u16string& to) override
    {
        // Each call becomes one line of text, so a move of x/photo.jpg to x/renamed.jpg reads
        // "photo.jpg > renamed.jpg". The tests can then compare names without knowing the
        // temporary directory.
        renames.push_back(std::filesystem::path(win32::ToUtf8(from)).filename().string() + " > "
            + std::filesystem::path(win32::ToUtf8(to)).filename().string());
        // The folder is kept apart from the name because the text above drops it. Only the
        // target's parent is stored, at the same index as its rename.
        folders.push_back(std::filesystem::path(win32::ToUtf8(to)).parent_path());
    }
    void RemoveRecords(const std::u16string&) override { }
    int ClearRecent() override { return 0; }
    int AddToBasket(const std::u16string&) override { return 0; }
    void ClearHandOver() override { }
    bool AddToHandOver(const std::u16string&) override { return false; }
    bool BasketHasPhotos() override { return false; }
    std::vector<std::string> renames;
    std::vector<std::filesystem::path> folders;
};

// The folder names are chosen so that "a" is a textual prefix of "abc" without being its parent. A
// comparison that ignores separators would take one for the other.
TEST_F(ListFileActionTest, DropEffectsFollowVolumesAndAncestry)
{
    const auto a = tempDir() / "a";
    const auto ab = tempDir() / "a" / "b";
    const auto abc = tempDir() / "abc";
    std::filesystem::create_directories(ab);
    std::filesystem::create_directories(abc);
    Make("a/photo.jpg");
    Make("abc/other.jpg");
    // One row per drop: the folder dropped on, the paths dragged, the MK_ key flags held down and
    // the effect that must come back.
    struct Case {
        const char* name;
        std::filesystem::path target;
        std::vector<std::filesystem::path> dropped;
        DWORD keys;
        DWORD expected;
    };
    // All paths share one volume, so a plain drop that is allowed means a move. DROPEFFECT_NONE
    // stands for a drop that would do nothing or cannot work: the source is already there, the
    // target lies in the dragged folder, or the source is gone. One such path among several is
    // enough to refuse the whole drop.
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
    // The possible ancestor comes first. /a/b is an ancestor of /a/b/c because a separator follows
    // the shared part. With /a/bc the shared part is followed by "c", so it is a sibling.
    EXPECT_TRUE(IsSameOrAncestorPath(u"/a/b", u"/a/b/c"));
    // Backslashes and slashes count as the same separator, and a path counts as its own ancestor.
    EXPECT_TRUE(IsSameOrAncestorPath(u"\\a\\b", u"/a/b"));
    EXPECT_FALSE(IsSameOrAncestorPath(u"/a/b", u"/a/bc"));
}

TEST_F(ListFileActionTest, DropEffectsAcrossFileSystems)
{
    // /dev/shm is a file system of its own on most machines; without it there is nothing to test.
    struct stat here { };
    struct stat shm { };
    // The order matters: the st_dev fields hold real values only once both stat calls have
    // succeeded. Equal device numbers mean the drop would stay on one file system, which the test
    // above already covers.
    if (stat(tempDir().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev
        || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second file system to drop across";
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/dev/shm/thumbs-drop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path other(pattern);
    const auto photo = Make("photo.jpg");
    const std::vector<std::u16string> dropped { W(photo) };
    // The same drop gives a copy here and a move within one volume. Shift turns it into a move,
    // and Ctrl asks for the copy it would be anyway.
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, 0), DROPEFFECT_COPY);
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, MK_SHIFT), DROPEFFECT_MOVE);
    EXPECT_EQ(ComputeDropEffect(W(other), dropped, MK_CONTROL), DROPEFFECT_COPY);
    // This folder lies outside the test's temporary directory, so it is removed here by hand.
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
    // Declaration order sets the lifetimes: the list is destroyed first, then the folder
    // reference, and the manager last.
    ContentManager manager;
    auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
    ASSERT_TRUE(shown);
    CThumbList list;
    list.OpenFolder(shown.Get());
    ASSERT_EQ(list.GetItemCount(), 3);
    list.SelectAll();

    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> reports;
    std::vector<int> progress;
    // Reads the size from the file itself, so the checks below see what was written to disk and
    // not what the list remembers.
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
        // Rotate returns the number of files it turned. One read-only photo in the selection stops
        // the batch before the first file, so the two writable photos stay as they are too.
        EXPECT_EQ(batch.Rotate(false), 0);
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, u"NOT_ALLOW_READONL");
    // The report carries bare file names without their folder, and only those of the photos that
    // block the batch.
    EXPECT_EQ(reports[0].second, std::vector<std::u16string> { u"locked.jpg" });
    EXPECT_EQ(sizes("one.jpg"), std::make_pair(64, 32)); // nothing changed
    EXPECT_TRUE(progress.empty());

    // Without the read-only photo every file turns and the progress reaches 100.
    list.UnselectAll(0);
    // The selection is rebuilt by name because an item's index depends on the list's order.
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
    // A quarter turn swaps the sides: 64 × 32 becomes 32 × 64, and 48 × 16 becomes 16 × 48.
    EXPECT_EQ(sizes("one.jpg"), std::make_pair(32, 64));
    EXPECT_EQ(sizes("two.png"), std::make_pair(16, 48));
    // With two files each one is worth 50 percent, so the calls are 50 and 100, followed by a
    // closing 0. The vector was not cleared after the first batch, so this also relies on that
    // batch having reported no progress.
    EXPECT_EQ(progress, (std::vector<int> { 50, 100, 0 }));
    // No temporary file is left beside the photos.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.is_regular_file() ? 1 : 0;
    // The three are one.jpg, two.png and the untouched locked.jpg; a leftover from writing would
    // make it four.
    EXPECT_EQ(files, 3);
}

// Returns the whole file as raw bytes for comparing before and after. A file that cannot be opened
// gives an empty string, so callers make sure that it was written first.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The warning before a change that loses quality: asked only for a JPEG whose blocks are not
// whole and only while "SaveAlertAfterEdit" is 1; No leaves every file as it was.
TEST_F(ListFileActionTest, ALossyTurnAsksFirstAndNoLeavesTheFilesAlone)
{
    LoadFormatSettings();
    struct Case {
        const char* name;
        int width;
        int height;
        int alert; // "SaveAlertAfterEdit" before
        int answer; // 1 yes, 2 no
        int tick; // the dialog's check box
        bool flip;
        int asked;
        bool changed;
        int alertAfter;
    };
    // JPEG blocks are 8 pixels wide and high, often grouped to 16. 64 and 32 divide evenly by
    // both, whereas 60 and 36 each leave 4 over when divided by 8. In the 63 × 32 row one side
    // alone is enough to ask. The ticked rows show that the box switches the warning off whichever
    // answer is given.
    const Case cases[] = {
        { "partial blocks, No", 60, 36, 1, 2, 0, false, 1, false, 1 },
        { "partial blocks, No with the box ticked", 60, 36, 1, 2, 1, false, 1, false, 0 },
        { "partial blocks, Yes", 60, 36, 1, 1, 0, false, 1, true, 1 },
        { "partial blocks, Yes with the box ticked", 60, 36, 1, 1, 1, false, 1, true, 0 },
        { "partial blocks, flip, No", 60, 36, 1, 2, 0, true, 1, false, 1 },
        { "one pixel short of whole blocks", 63, 32, 1, 2, 0, false, 1, false, 1 },
        { "whole blocks are never asked about", 64, 32, 1, 2, 0, false, 0, true, 1 },
        { "warning turned off", 60, 36, 0, 2, 0, false, 0, true, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = tempDir() / "lossy";
        // Every case uses the same folder name, so what the previous case wrote must go before the
        // photo is written afresh.
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(thumbstest::WritePhoto(folder / "photo.jpg", c.width, c.height, 200, 30, 30));
        const std::string before = FileBytes(folder / "photo.jpg");
        ContentManager manager;
        auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
        ASSERT_TRUE(shown);
        CThumbList list;
        list.OpenFolder(shown.Get());
        list.SelectAll();
        CZPRegData settings;
        settings.SetSaveAlertAfterEdit(0, c.alert);
        int asked = 0;
        // The callback is static and captures this round's locals by reference. It must be cleared
        // before they go out of scope, which is why nothing between here and the reset may leave
        // the loop early.
        BatchTransform::SetLossConfirm([&](HWND, int& dontShowAgain) {
            ++asked;
            dontShowAgain = c.tick;
            return c.answer;
        });
        {
            BatchTransform batch(list, nullptr);
            batch.SetSettings(&settings);
            // Answering No is not an error, so a message in any of the cases fails the test.
            batch.SetReporter([](const std::u16string& key, const std::vector<std::u16string>&) {
                ADD_FAILURE() << "unexpected message " << win32::ToUtf8(key);
            });
            // The result counts changed files: 1 when the only photo was changed, 0 when the
            // answer was No.
            EXPECT_EQ(c.flip ? batch.Flip(1) : batch.Rotate(false), c.changed ? 1 : 0);
        }
        BatchTransform::SetLossConfirm(nullptr);
        EXPECT_EQ(asked, c.asked);
        // Checks both directions: the bytes must be identical after No and must differ after a
        // change.
        EXPECT_EQ(FileBytes(folder / "photo.jpg") == before, !c.changed);
        EXPECT_EQ(settings.GetSaveAlertAfterEdit(), c.alertAfter);
        LTFILEINFO info;
        ASSERT_EQ(LtFileInfo(W(folder / "photo.jpg").c_str(), &info, 0, nullptr), LT_SUCCESS);
        // Only a turn swaps the sides; a flip keeps the width. A turned 60 × 36 photo must now be
        // 36 wide, and one answered with No must still be 60.
        const bool turned = c.changed && !c.flip;
        EXPECT_EQ(info.Width, turned ? c.height : c.width);
    }
}

// While names are hidden the rename dialog asks; its answer is checked as one name like the
// inline edit's, and the file keeps its name on cancel or a refused name.
// A name asked for before the list shows it is selected and edited once it does; changes of
// the folder reported while the name is typed leave the edit open, and the cells follow them
// when it ends.
TEST_F(ListFileActionTest, ANewFolderIsRenamedOnceListedAndFolderChangesWaitForTheEdit)
{
    LoadFormatSettings();
    const auto folder = tempDir() / "made";
    ASSERT_TRUE(thumbstest::WritePhoto(folder / "photo.jpg", 64, 32, 200, 30, 30));
    ContentManager manager;
    auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
    ASSERT_TRUE(shown);
    const HWND host = MakeTestWindow();
    CThumbList list;
    ASSERT_TRUE(list.CreateList(host, RECT { 0, 0, 600, 400 }));
    ShowWindow(host, SW_SHOW);
    ShowWindow(list.m_hWnd, SW_SHOW);
    list.OpenFolder(shown.Get());
    // Stands in for a change reported from outside. The folder object is brought up to date first,
    // then the list is told by a posted message, and the loop runs until the queue is empty so
    // that follow-up messages are handled too.
    const auto changed = [&] {
        int32_t removeMissing = 1, resort = 0;
        shown->Refresh(removeMissing, resort);
        PostMessageW(list.m_hWnd, CThumbList::kContentsChangedMessage, 0, 0);
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    };

    // The folder does not exist yet, so the list can only remember the name. The edit opens during
    // the changed() call that follows the folder's creation.
    list.RenameWhenListed(u"새 폴더");
    EXPECT_FALSE(list.IsRenaming()) << "nothing of that name yet";
    std::filesystem::create_directory(folder / "새 폴더");
    changed();
    ASSERT_TRUE(list.IsRenaming());
    const auto selected = list.GetSelectedContents();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(std::u16string(selected.front()->GetName()), u"새 폴더");

    ASSERT_TRUE(thumbstest::WritePhoto(folder / "late.jpg", 64, 32, 30, 200, 30));
    changed();
    EXPECT_TRUE(list.IsRenaming()) << "a folder change ended the edit";
    // The folder object has already been refreshed, but the list holds back its cells while the
    // edit is open. A lookup in the list therefore still gives a negative index.
    EXPECT_LT(list.FindItemByPath(u"late.jpg"), 0);
    list.EndRename();
    // Checked only after another pass through the queue, so the cells may catch up while messages
    // are handled rather than inside EndRename itself.
    changed();
    EXPECT_GE(list.FindItemByPath(u"late.jpg"), 0) << "the cells did not follow after the edit";
    // The list's window goes before the host that contains it, the reverse of the order in which
    // they were made.
    list.DestroyWindow();
    DestroyWindow(host);
}

// The name's edit of a new folder opens over the folder's cell, also when the cell was never
// drawn before the edit opened (it lay below the part in view, or the list had not painted).
TEST_F(ListFileActionTest, TheNewFoldersEditOpensOverItsCell)
{
    LoadFormatSettings();
    const auto folder = tempDir() / "many";
    // Starting at 10 gives p10.jpg to p25.jpg, all names of equal length. Together with the folder
    // that makes 17 entries in a window 300 pixels high.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(thumbstest::WritePhoto(folder / ("p" + std::to_string(10 + i) + ".jpg"), 64, 32, 200, 30, 30));
    std::filesystem::create_directory(folder / "새 폴더");
    ContentManager manager;
    auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
    ASSERT_TRUE(shown);
    const HWND host = MakeTestWindow();
    CThumbList list;
    ASSERT_TRUE(list.CreateList(host, RECT { 0, 0, 600, 300 }));
    ShowWindow(host, SW_SHOW);
    ShowWindow(list.m_hWnd, SW_SHOW);
    list.OpenFolder(shown.Get());
    // The folder is already listed, so the edit must open within this call. No messages are
    // handled after OpenFolder, so the list cannot count on a paint having placed the cell.
    list.RenameWhenListed(u"새 폴더");
    ASSERT_TRUE(list.IsRenaming());
    const int index = list.FindItemByPath(u"새 폴더");
    ASSERT_GE(index, 0);
    // Taken after the edit has opened, so that any scrolling done to bring the cell into view is
    // already included.
    const RECT cell = list.ClientItemRect(index);
    RECT edit {};
    // The open edit holds the keyboard focus, which is how the test gets at its window.
    HWND editWindow = GetFocus();
    ASSERT_NE(editWindow, nullptr);
    GetWindowRect(editWindow, &edit);
    // GetWindowRect answers in screen coordinates while the cell is in the list's client
    // coordinates. The count of 2 converts both corners of the rectangle.
    MapWindowPoints(nullptr, list.m_hWnd, reinterpret_cast<POINT*>(&edit), 2);
    // The edit's top edge must fall within the cell's height, and its left edge may stand out by
    // at most 4 pixels.
    EXPECT_GE(edit.top, cell.top);
    EXPECT_LE(edit.top, cell.bottom);
    EXPECT_GE(edit.left, cell.left - 4);
    list.EndRename();
    list.DestroyWindow();
    DestroyWindow(host);
}

TEST_F(ListFileActionTest, RenameWithNamesHiddenGoesThroughTheDialog)
{
    LoadFormatSettings();
    struct Case {
        const char* name;
        bool confirm;
        std::u16string typed;
        const char* expected; // the file's name afterwards
        const char* records; // the records' rename, when they follow the file
    };
    // The cancelled row still supplies a usable name, which shows that the dialog's answer decides
    // and not the text. The refused rows are confirmed, so there it is the check of the name that
    // keeps the file.
    const Case cases[] = {
        { "confirmed", true, u"renamed.jpg", "renamed.jpg", "photo.jpg > renamed.jpg" },
        { "outer blanks trimmed", true, u"  spaced.jpg ", "spaced.jpg", "photo.jpg > spaced.jpg" },
        { "cancelled", false, u"renamed.jpg", "photo.jpg", nullptr },
        { "a path is refused", true, u"../escaped.jpg", "photo.jpg", nullptr },
        { "a dot name is refused", true, u"..", "photo.jpg", nullptr },
        { "an existing name is never replaced", true, u"other.jpg", "photo.jpg", nullptr },
    };
    const HWND host = MakeTestWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The test keeps its own shared reference so that it can read the recorded renames after
        // the list has used the store.
        auto records = std::make_shared<RenamedRecords>();
        SetPhotoRecordStore(records);
        const auto folder = tempDir() / "named";
        std::filesystem::remove_all(folder);
        ASSERT_TRUE(thumbstest::WritePhoto(folder / "photo.jpg", 64, 32, 200, 30, 30));
        ASSERT_TRUE(thumbstest::WritePhoto(folder / "other.jpg", 64, 32, 30, 200, 30));
        const std::string otherBytes = FileBytes(folder / "other.jpg");
        ContentManager manager;
        auto shown = manager.OpenFolder(W(folder).c_str(), 0, 0);
        ASSERT_TRUE(shown);
        CThumbList list;
        ASSERT_TRUE(list.CreateList(host, RECT { 0, 0, 600, 400 }));
        // Hidden names are what sends BeginRename to the dialog instead of the inline edit, so
        // this has to be set before it is called.
        list.SetShowName(0);
        list.OpenFolder(shown.Get());
        list.SelectContentIndex(shown.Get(), list.FindItemByPath(u"photo.jpg"), 1);
        std::u16string offered;
        CThumbList::SetRenameDialog([&](HWND owner, const std::u16string& oldName, std::u16string& newName) {
            EXPECT_EQ(owner, list.m_hWnd);
            offered = oldName;
            newName = c.typed;
            return c.confirm;
        });
        std::vector<std::u16string> told;
        CThumbList::SetRenameNotice([&](HWND, const std::u16string& text) { told.push_back(text); });
        // The dialog callback runs inside this call, so both static callbacks can be cleared
        // straight afterwards, before the locals they capture are gone.
        list.BeginRename();
        CThumbList::SetRenameDialog(nullptr);
        CThumbList::SetRenameNotice(nullptr);
        // Only a name taken in the folder is refused by the file system, and that is told.
        EXPECT_EQ(told.size(), std::string(c.name) == "an existing name is never replaced" ? 1u : 0u);
        // The string stays empty if the dialog is never called, so this also proves that every
        // case got as far as asking.
        EXPECT_EQ(offered, u"photo.jpg");
        EXPECT_FALSE(list.IsRenaming()); // no inline edit beside the dialog
        EXPECT_TRUE(std::filesystem::exists(folder / c.expected));
        EXPECT_EQ(FileBytes(folder / "other.jpg"), otherBytes);
        int files = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files += entry.is_regular_file() ? 1 : 0;
        // Still two files in this folder: a copy left under the old name would make three, and a
        // photo moved out by "../escaped.jpg" would leave one.
        EXPECT_EQ(files, 2);
        // The list must know the new name at once, without a refresh from the test. Cases that
        // keep photo.jpg have nothing new to find.
        if (std::string(c.expected) != "photo.jpg") {
            EXPECT_NE(list.FindItemByPath(win32::FromUtf8(c.expected).c_str()), -1);
        }
        // The star, tag, memo and recent-list row go with the file under its new name.
        EXPECT_EQ(records->renames, c.records ? std::vector<std::string> { c.records } : std::vector<std::string> {});
        // Compares the folders as file system entries, so a different spelling of the same path
        // passes. For a cancelled or refused name there are no entries to check.
        for (const auto& parent : records->folders)
            EXPECT_TRUE(std::filesystem::equivalent(parent, folder));
        // The store is global, so it is taken out before the next case installs its own.
        SetPhotoRecordStore(nullptr);
        list.DestroyWindow();
    }
    DestroyWindow(host);
}

} // namespace

} // namespace viewer
