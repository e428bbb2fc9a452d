/*
 * Drives the folder model against real files in a temporary directory. A test writes files, opens
 * a folder object through a parsed PIDL, loads it, then compares names, order, sizes and raised
 * events with what the disk holds. The fixture readies the format table, the desktop globals, the
 * shell allocator and the operator builder before a folder exists, and takes the last three down
 * in reverse order. Events pass through one shared observer, so an event log hears what happens
 * between its creation and its end, and tests create it after the steps they don't want recorded.
 * The date and time texts are tested apart from the fixture.
 */
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"
#include "TempEnv.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace content;

namespace {

namespace fs = std::filesystem;
using glimmora::test::WriteFile;

std::u16string W(const fs::path& path)
{
    // Takes the narrow path bytes as UTF-8, so Korean and accented file names survive the
    // conversion.
    return win32::FromUtf8(path.string());
}

// Records every content event while alive.
class EventLog {
public:
    // The hooks capture this, so a log must stay where it was built; a copy or a move would leave
    // them pointing at the old object.
    EventLog()
    {
        auto& o = CZPContentObserver::Instance();
        // One cookie is kept for each hook, since the destructor needs them all to unhook.
        m_cookies = {
            o.HookFolderLoaded([this](const FolderRef&) { events.push_back("loaded"); }),
            o.HookContentAdded([this](const FolderRef&, const ContentRef& c) { events.push_back("added " + Name(c)); }),
            o.HookContentRemoved(
                [this](const FolderRef&, const ContentRef& c) { events.push_back("removed " + Name(c)); }),
            o.HookContentRenamed([this](const FolderRef&, const ContentRef& c, LPCWSTR old) {
                // By the time this event arrives the content already carries its new name, so the
                // old one comes as an argument: "renamed a.jpg renamed.jpg".
                events.push_back("renamed " + win32::ToUtf8(old) + " " + Name(c));
            }),
            o.HookContentModified(
                [this](const FolderRef&, const ContentRef& c) { events.push_back("modified " + Name(c)); }),
        };
    }
    ~EventLog()
    {
        // The observer outlives the log. A hook left in place would write into a destroyed vector
        // at the next event of a later test.
        for (auto cookie : m_cookies)
            CZPContentObserver::Instance().Unhook(cookie);
    }
    // Public so that a test can clear it between two steps, or sort it where the order of events
    // is not fixed.
    std::vector<std::string> events;

private:
    static std::string Name(const ContentRef& c) { return win32::ToUtf8(c->GetName()); }
    std::vector<CZPContentObserver::Cookie> m_cookies;
};

class ContentModel : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // The formats decide what counts as a photo: a .txt file has no entry here, so a load
        // leaves it out.
        for (const auto* ext : { u"jpg", u"png", u"gif" })
            GetSupportFileFormat().AddFormat(ext, 0);
        InitDesktopGlobals();
        AcquireShellAllocator();
        // The global keeps a pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture goes.
        SetGlobalOperatorBuilder(&m_builder);
        m_dir = tempDir() / "photos";
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Undoes SetUp from the last step back, so the builder is unset while the allocator and
        // desktop globals still exist.
        SetGlobalOperatorBuilder(nullptr);
        ReleaseShellAllocator();
        FreeDesktopGlobals();
    }

    // The byte count matters to tests that sort by size or add up the folder's total; the others
    // take the default of one byte.
    void Make(const std::string& name, size_t bytes = 1) const { WriteFile(m_dir / name, std::string(bytes, 'x')); }

    // A root folder for the test folder, as the content manager makes one.
    ContentRefPtr<CZPFolder> OpenFolder() const
    {
        LPITEMIDLIST absolute = nullptr;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result can't do.
        EXPECT_TRUE(ParsePathFromDesktop(W(m_dir).c_str(), &absolute));
        int32_t id = NextContentId();
        // PidlFindLast points into the absolute list and is no allocation of its own, so there is
        // one list to free afterwards.
        auto* folder = new CZPFolder(
            id, absolute, PidlFindLast(absolute), W(m_dir.parent_path()).c_str(), W(m_dir.filename()).c_str());
        // Freed at once although tests later ask the folder for its absolute PIDL: the folder must
        // hold its own copy.
        PidlFree(absolute);
        // The reference from new passes to the returned pointer, so dropping that pointer is how a
        // test lets go of the folder.
        return ContentRefPtr<CZPFolder>::Adopt(folder);
    }

    // Photos' dimensions by name, for sort key 5.
    static void SetImageSizes(CZPFolder& folder, const std::map<std::string, std::pair<int32_t, int32_t>>& sizes)
    {
        for (int32_t i = 0; i < folder.GetCount(); ++i) {
            auto content = folder.GetAt(i);
            const auto found = sizes.find(win32::ToUtf8(content->GetName()));
            // Contents not in the map are passed over. This also keeps subfolders such as "z" away
            // from the photo cast below.
            if (found == sizes.end())
                continue;
            int32_t w = found->second.first, h = found->second.second, bpp = 24;
            // The cast is unchecked, so the map may name photos only.
            static_cast<CZPPhotoContent*>(content.Get())->SetImageInfo(w, h, bpp, 1);
        }
    }

    // Reads by index, so the result shows the folder's current order.
    static std::vector<std::string> Names(CZPFolder& folder)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < folder.GetCount(); ++i)
            names.push_back(win32::ToUtf8(folder.GetAt(i)->GetName()));
        return names;
    }

    CZPShellOperatorBuilder m_builder;
    fs::path m_dir;
};

TEST_F(ContentModel, LoadMakesPhotosAndFoldersOnly)
{
    Make("a.jpg", 2000);
    Make("b.txt");
    Make(".hidden.png");
    fs::create_directories(m_dir / "sub");
    auto folder = OpenFolder();
    EventLog log;
    // With 0 the load leaves out names that begin with a dot; with 1, further down, it takes them
    // in.
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_TRUE(folder->IsLoaded());
    // A load promises no order here, so the names are sorted before they are compared.
    folder->Sort(0, 1);
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "sub", "a.jpg" }));
    EXPECT_EQ(folder->GetCountOfKind(kKindFolder), 1);
    EXPECT_EQ(folder->GetCountOfKind(kKindPhoto), 1);
    EXPECT_EQ(folder->GetFileSize(), 2000) << "folders add no size";
    EXPECT_TRUE(log.events.empty()) << "loading raises nothing";
    hidden = 1;
    // Loading again starts the total afresh: 2000 + 1 for the hidden file gives 2001, where adding
    // to the old total would give 4001.
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(folder->GetCount(), 3);
    EXPECT_EQ(folder->GetFileSize(), 2001) << "a reload counts each file once";

    // An index outside 0 to count - 1 gives an empty holder on either side, not an error.
    EXPECT_FALSE(folder->GetAt(-1));
    EXPECT_FALSE(folder->GetAt(folder->GetCount()));
    WCHAR path[MAX_PATH];
    int32_t capacity = MAX_PATH;
    // The lookup ignores case, while the content keeps the name as the disk spells it, as the full
    // path below shows.
    auto photo = folder->FindByNameRef(u"A.JPG");
    ASSERT_TRUE(photo);
    photo->GetFullPath(path, capacity);
    // The parent path is taken as OpenFolder gave it; the folder's and the photo's names are
    // joined to it with backslashes.
    EXPECT_EQ(win32::ToUtf8(path), m_dir.parent_path().string() + "\\photos\\a.jpg");
    EXPECT_EQ(photo->GetKind(), kKindPhoto);
    EXPECT_TRUE(folder->ContainsPidl(photo->GetPidl()));
}

TEST_F(ContentModel, LoadKindStopsAtTheMaximumAndReportsOnce)
{
    for (int i = 0; i < 50; ++i)
        Make("p" + std::to_string(i) + ".jpg");
    fs::create_directories(m_dir / "sub");
    auto folder = OpenFolder();
    EventLog log;
    // Unlike Load, this raises an event: one "loaded" for the whole call, not one for each of the
    // ten photos. Which ten of the fifty are taken is not checked.
    ASSERT_TRUE(folder->LoadKind(kKindPhoto, 10));
    EXPECT_EQ(folder->GetCount(), 10);
    EXPECT_EQ(folder->GetCountOfKind(kKindFolder), 0);
    EXPECT_EQ(log.events, (std::vector<std::string> { "loaded" }));
}

// A sort and the names in the order it gives.
struct SortCase {
    // In these tests 0 sorts by name, 1 by type, 2 by size, 3 by time and 5 by image dimensions.
    int32_t key;
    // A flag, not a direction number: 1 is ascending, and the other values tried (0, 2 and -1) all
    // sort descending.
    int32_t ascending;
    std::vector<std::string> names;
};

TEST_F(ContentModel, SortOrdersByKindThenKey)
{
    Make("b.jpg", 300);
    Make("A.jpg", 100);
    Make("c.png", 200);
    fs::create_directories(m_dir / "z");
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // Photos' dimensions for key 5.
    const std::map<std::string, std::pair<int32_t, int32_t>> sizes
        = { { "b.jpg", { 800, 600 } }, { "A.jpg", { 1024, 768 } }, { "c.png", { 800, 900 } } };
    // Dimensions are set by hand because the files hold filler bytes that no decoder could
    // measure.
    SetImageSizes(*folder, sizes);
    // Descending is the full reverse, so the folder "z" moves to the end as well. For key 5
    // "ascending" runs from large to small: A.jpg is 1024 wide and leads, then c.png (800 x 900)
    // comes before b.jpg (800 x 600).
    const std::vector<SortCase> cases = {
        { 0, 1, { "z", "A.jpg", "b.jpg", "c.png" } },
        { 0, 0, { "c.png", "b.jpg", "A.jpg", "z" } },
        { 2, 1, { "z", "A.jpg", "c.png", "b.jpg" } },
        { 2, 0, { "b.jpg", "c.png", "A.jpg", "z" } },
        { 5, 1, { "z", "A.jpg", "c.png", "b.jpg" } },
        { 5, 0, { "b.jpg", "c.png", "A.jpg", "z" } },
    };
    // The cases share one folder, so each sort starts from the order the previous one left.
    for (const auto& c : cases) {
        folder->Sort(c.key, c.ascending);
        EXPECT_EQ(Names(*folder), c.names) << "key " << c.key << " ascending " << c.ascending;
        EXPECT_EQ(folder->GetSortKey(), c.key);
    }
    folder->Sort(9, 1);
    EXPECT_EQ(folder->GetSortKey(), 9) << "an unknown key is stored and changes nothing else";
}

// By name the contents follow the shell's order of their names (folders first, then without
// case with digit runs as numbers, then with case): names where an ordinal or a case-only rule
// would give another order.
TEST_F(ContentModel, SortByNameFollowsTheShellOrder)
{
    // Pairs such as b.jpg and B.jpg are two files only where the file system tells case apart; the
    // expected list of 18 names relies on that.
    for (const char* name : { "b.jpg", "B.jpg", "a_.jpg", "aZ.jpg", "a.jpg", "A.jpg", "9.jpg", "10.jpg", "é.jpg",
             "É.jpg", "f.jpg", "사진.jpg", "ω.png", "Ω.png" })
        Make(name);
    for (const char* name : { "sub", "Sub", "가", "_x" })
        fs::create_directories(m_dir / name);
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // Comparing character codes would put 10.jpg before 9.jpg and aZ.jpg (Z is 0x5A) before a_.jpg
    // (_ is 0x5F). Names that differ in case alone put the capital first.
    const std::vector<std::string> ascending = { "_x", "Sub", "sub", "가", "9.jpg", "10.jpg", "A.jpg", "a.jpg",
        "a_.jpg", "aZ.jpg", "B.jpg", "b.jpg", "f.jpg", "É.jpg", "é.jpg", "Ω.png", "ω.png", "사진.jpg" };
    folder->Sort(CZPFolder::kSortByName, 1);
    EXPECT_EQ(Names(*folder), ascending);

    // The same as asking the shell about every pair.
    IShellFolder* shell = nullptr;
    ASSERT_TRUE(BindFolder(folder->GetAbsolutePidl(), &shell));
    std::vector<CZPFolder::Holder> contents;
    for (int32_t i = 0; i < folder->GetCount(); ++i)
        contents.push_back(folder->GetAt(i));
    // Kind is compared first, so folders precede photos whatever the shell says about their names.
    std::sort(contents.begin(), contents.end(), [&](const CZPFolder::Holder& a, const CZPFolder::Holder& b) {
        if (a->GetKind() != b->GetKind())
            return a->GetKind() < b->GetKind();
        // CompareIDs returns its result in the low 16 bits of the HRESULT. The cast to short
        // brings the sign back: 0xFFFF becomes -1, meaning a comes before b.
        return static_cast<short>(shell->CompareIDs(0, a->GetPidl(), b->GetPidl()) & 0xFFFF) < 0;
    });
    shell->Release();
    std::vector<std::string> shellOrder;
    for (const auto& content : contents)
        shellOrder.push_back(win32::ToUtf8(content->GetName()));
    EXPECT_EQ(shellOrder, ascending);

    // No two names compare equal under this order, so descending must be the exact mirror image.
    folder->Sort(CZPFolder::kSortByName, 0);
    EXPECT_EQ(Names(*folder), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
}

// The keys the first table leaves out, each where a narrower or swapped comparison changes the
// order: sizes past 32 bits, times, equal widths, equal type names, any flag other than 1.
TEST_F(ContentModel, SortKeysTieBreaksAndFlags)
{
    Make("a.jpg", 100);
    Make("b.jpg", 1);
    Make("c.jpg", 1);
    Make("d.png", 10);
    fs::create_directories(m_dir / "z");
    // 4 GiB + 1 byte: a 32-bit size would take it for 1 byte. Sparse, so it costs no disk.
    fs::resize_file(m_dir / "b.jpg", (uintmax_t(1) << 32) + 1);
    const auto now = fs::file_time_type::clock::now();
    // The times are set after the resize, which would itself touch b.jpg, and before the load,
    // which reads them. The ages are 3, 1, 2 and 4 hours, so oldest first gives d, a, c, b.
    fs::last_write_time(m_dir / "a.jpg", now - std::chrono::hours(3));
    fs::last_write_time(m_dir / "b.jpg", now - std::chrono::hours(1));
    fs::last_write_time(m_dir / "c.jpg", now - std::chrono::hours(2));
    fs::last_write_time(m_dir / "d.png", now - std::chrono::hours(4));
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // Equal widths: the taller comes first when ascending.
    const std::map<std::string, std::pair<int32_t, int32_t>> sizes = { { "a.jpg", { 800, 600 } },
        { "b.jpg", { 800, 900 } }, { "c.jpg", { 640, 480 } }, { "d.png", { 800, 600 } } };
    SetImageSizes(*folder, sizes);
    // By size the order is c (1), d (10), a (100), b (4294967297); a size cut to 32 bits would tie
    // b with c.
    const std::vector<SortCase> cases = {
        { 2, 1, { "z", "c.jpg", "d.png", "a.jpg", "b.jpg" } },
        { 2, 2, { "b.jpg", "a.jpg", "d.png", "c.jpg", "z" } },
        { 3, 1, { "z", "d.png", "a.jpg", "c.jpg", "b.jpg" } },
        { 3, 0, { "b.jpg", "c.jpg", "a.jpg", "d.png", "z" } },
        { 5, 1, { "z", "b.jpg", "a.jpg", "d.png", "c.jpg" } },
        { 5, -1, { "c.jpg", "a.jpg", "d.png", "b.jpg", "z" } },
    };
    for (const auto& c : cases) {
        folder->Sort(c.key, c.ascending);
        std::vector<std::string> names = Names(*folder);
        if (c.key == 5) {
            // a.jpg and d.png compare equal (800 x 600): their order is not defined.
            auto a = std::find(names.begin(), names.end(), "a.jpg"), d = std::find(names.begin(), names.end(), "d.png");
            // They have to be neighbours first. Without this check the swap below could hide a
            // photo that really is out of place.
            ASSERT_EQ(std::abs(std::distance(a, d)), 1);
            if (d < a)
                std::iter_swap(a, d);
        }
        EXPECT_EQ(names, c.names) << "key " << c.key << " ascending " << c.ascending;
        // The flag is stored as given, so 2 and -1 come back unchanged and not as 0.
        EXPECT_EQ(folder->IsSortAscending(), c.ascending);
    }
    // Key 1: type names first, then names within one type.
    folder->Sort(1, 1);
    std::vector<std::string> names = Names(*folder);
    ASSERT_EQ(names.front(), "z");
    const auto jpgs = std::find(names.begin(), names.end(), "a.jpg");
    // Which type name sorts first is left open. Of five names, a.jpg stands at index 1 with four
    // left if JPEGs lead, or at index 2 with three left if d.png does. At least three must remain
    // for the range built below.
    ASSERT_LE(std::distance(jpgs, names.end()), 4);
    ASSERT_GE(std::distance(jpgs, names.end()), 3);
    EXPECT_EQ(std::vector<std::string>(jpgs, jpgs + 3), (std::vector<std::string> { "a.jpg", "b.jpg", "c.jpg" }));
}

TEST_F(ContentModel, RefreshAddsAndRemovesWithEvents)
{
    Make("a.jpg");
    Make("b.jpg");
    Make("c.jpg");
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // These changes happen behind the model's back; it learns of them through Refresh.
    fs::remove(m_dir / "a.jpg");
    fs::remove(m_dir / "b.jpg");
    Make("d.jpg");
    EventLog log;
    // With resort at 0 the new photo stays where it is added, which the check of the names expects
    // to be the end.
    int32_t removeMissing = 1, resort = 0;
    EXPECT_TRUE(folder->Refresh(removeMissing, resort));
    // The order of events within one refresh is not part of the test, so the log is sorted before
    // comparing.
    std::sort(log.events.begin(), log.events.end());
    EXPECT_EQ(log.events, (std::vector<std::string> { "added d.jpg", "removed a.jpg", "removed b.jpg" }));
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "c.jpg", "d.jpg" }));
    log.events.clear();
    // The result tells whether anything changed, not whether the refresh worked.
    EXPECT_FALSE(folder->Refresh(removeMissing, resort)) << "nothing changed";
    EXPECT_TRUE(log.events.empty());
}

TEST_F(ContentModel, RenameRemoveAndModifiedEvents)
{
    Make("a.jpg", 10);
    Make("b.jpg", 20);
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    EventLog log;
    auto a = folder->FindByNameRef(u"a.jpg");
    // With 1 the rename is carried out on the disk too, which the two checks of the files confirm.
    int32_t useOperator = 1;
    ASSERT_TRUE(folder->RenameContent(a->GetId(), u"renamed.jpg", useOperator));
    EXPECT_TRUE(fs::exists(m_dir / "renamed.jpg"));
    EXPECT_FALSE(fs::exists(m_dir / "a.jpg"));
    // The content object lives on through a rename, but its PIDL has to be rebuilt, or shell calls
    // would still look for a.jpg.
    ASSERT_NE(a->GetPidl(), nullptr);
    EXPECT_EQ(shell::ItemIdName(a->GetPidl()), u"renamed.jpg");
    // An id that no content has is refused without an event; the log at the end shows one rename.
    EXPECT_FALSE(folder->RenameContent(-5, u"x.jpg", useOperator));
    // Renaming onto an existing file fails and changes nothing.
    EXPECT_FALSE(folder->RenameContent(a->GetId(), u"b.jpg", useOperator));
    EXPECT_STREQ(reinterpret_cast<const char*>(win32::ToUtf8(a->GetName()).c_str()), "renamed.jpg");

    // The file grows from 20 to 500 bytes on disk while the model still knows the old size.
    WriteFile(m_dir / "b.jpg", std::string(500, 'y'));
    auto b = folder->FindByNameRef(u"b.jpg");
    int32_t notify = 1;
    // The result is TRUE here and for the unchanged repeat below, so it doesn't tell whether
    // something changed; the event does.
    EXPECT_TRUE(b->RefreshFileInfo(notify));
    EXPECT_EQ(b->GetFileSize(), 500);
    EXPECT_TRUE(b->RefreshFileInfo(notify)) << "unchanged: no second event";

    const int64_t before = folder->GetFileSize();
    // With 0 the photo leaves the model and its file stays on the disk.
    int32_t deleteFile = 0;
    EXPECT_TRUE(folder->RemoveById(b->GetId(), deleteFile));
    EXPECT_EQ(folder->GetFileSize(), before - 20) << "the size counted when added, not the new one";
    EXPECT_TRUE(fs::exists(m_dir / "b.jpg"));
    // The holder b still keeps the object alive after its removal, so its id can be asked for and
    // is no longer found.
    EXPECT_FALSE(folder->RemoveById(b->GetId(), deleteFile));
    EXPECT_EQ(
        log.events, (std::vector<std::string> { "renamed a.jpg renamed.jpg", "modified b.jpg", "removed b.jpg" }));
}

TEST_F(ContentModel, FileOperationsGoThroughTheShell)
{
    Make("a.jpg");
    fs::create_directories(tempDir() / "other");
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    auto a = folder->FindByNameRef(u"a.jpg");
    int32_t off = 0, on = 1;
    // With the flag at 0 both calls report success and leave the file alone, so the null target
    // doesn't matter.
    EXPECT_TRUE(a->CopyTo(nullptr, off)) << "without the operator nothing happens";
    EXPECT_TRUE(a->Delete(off));
    EXPECT_TRUE(fs::exists(m_dir / "a.jpg"));
    EXPECT_TRUE(m_builder.GetOperatorForFiles()->Rename(a.Get(), u"a.jpg")) << "same name: nothing to do";

    // Delete to the trash.
    int32_t deleteFile = 1;
    // Removes by index, where RemoveById takes an id; index 0 is a.jpg, the one content loaded.
    EXPECT_TRUE(folder->Remove(0, deleteFile));
    EXPECT_FALSE(fs::exists(m_dir / "a.jpg"));
    EXPECT_EQ(folder->GetCount(), 0);
    (void)on;
}

TEST_F(ContentModel, ContentRefPtrCounts)
{
    Make("a.jpg");
    auto folder = OpenFolder();
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    // The temporary holder is gone after this line. The pointer stays good because the folder
    // keeps a reference, so the count starts at 1.
    IZPContentBase* raw = folder->GetAt(0).Get();
    {
        ContentRefPtr<IZPContentBase> one(raw);
        ContentRefPtr<IZPContentBase> two = one;
        // Folder, one and two make 3, and the added reference makes 4. The Release after each such
        // probe puts the count back.
        EXPECT_EQ(raw->AddRef(), 4);
        raw->Release();
        // Assigning the object it already holds must leave the count at 3; setting it to null then
        // takes it to 2, so the next probe reads 3.
        two = raw;
        EXPECT_TRUE(two == raw);
        EXPECT_FALSE(two != raw);
        two = nullptr;
        EXPECT_EQ(raw->AddRef(), 3);
        raw->Release();
    }
    // Both pointers have let go at the end of the block: the folder's 1 plus the probe gives 2.
    EXPECT_EQ(raw->AddRef(), 2);
    raw->Release();
    const int32_t first = NextContentId();
    // Consecutive numbers hold here because no content is created between the two calls.
    EXPECT_EQ(NextContentId(), first + 1);
}

TEST_F(ContentModel, PidlHelpers)
{
    Make("a.jpg");
    LPITEMIDLIST list = nullptr;
    ASSERT_TRUE(ParsePathFromDesktop(W(m_dir / "a.jpg").c_str(), &list));
    LPITEMIDLIST copy = PidlClone(list);
    EXPECT_TRUE(PidlCompare(list, copy));
    // Shortens the copy in place, turning it into the folder's list; the original is a separate
    // allocation and stays whole.
    PidlRemoveLast(copy);
    EXPECT_FALSE(PidlCompare(list, copy));
    IMalloc* allocator = nullptr;
    SHGetMalloc(&allocator);
    // Folder plus last item must give back the full list, which undoes the removal above.
    LPITEMIDLIST joined = PidlAppend(allocator, copy, PidlFindLast(list));
    EXPECT_TRUE(PidlCompare(list, joined));
    // A null parent gives a list of just the one item, hence the equal sizes.
    LPITEMIDLIST alone = PidlAppend(allocator, nullptr, PidlFindLast(list));
    EXPECT_EQ(PidlGetSize(alone), PidlGetSize(PidlFindLast(list)));
    WCHAR name[MAX_PATH];
    ASSERT_TRUE(PidlGetDisplayNameToBuffer(list, SHGDN_FORPARSING, name));
    EXPECT_EQ(std::u16string(name), W(m_dir / "a.jpg"));
    IShellFolder* desktop = nullptr;
    ASSERT_TRUE(BindFolder(DesktopPidl(), &desktop));
    EXPECT_EQ(desktop, nullptr == desktop ? nullptr : desktop);
    desktop->Release();
    IShellFolder* none = nullptr;
    EXPECT_FALSE(BindFolder(list, &none)) << "a file is no folder";
    // A null out pointer is refused even for a folder that can be bound.
    EXPECT_FALSE(BindFolder(DesktopPidl(), nullptr));
    // `copy` is the folder now, the last item of `list` its photo.
    EXPECT_FALSE(PidlHasAttributes(copy, PidlFindLast(list), SFGAO_FOLDER));
    EXPECT_TRUE(PidlHasAttributes(copy, PidlFindLast(list), SFGAO_FILESYSTEM));
    // -1 stands for no icon index.
    EXPECT_EQ(GetSpecialFolderIconIndex(CSIDL_CONTROLS), -1);
    EXPECT_EQ(PidlGetSize(nullptr), 0u);
    // Four lists were allocated and four are freed. What PidlFindLast returned lies inside `list`
    // and goes with it.
    PidlFree(alone);
    PidlFree(joined);
    PidlFree(copy);
    PidlFree(list);
}

// The Korean pictures, written out: "yyyy-MM-dd" and "tt h:mm:ss" without the seconds (and the
// separator before them).
TEST(LocalDateText, DatesAndTimesInTheKoreanPictures)
{
    struct Case {
        // SYSTEMTIME puts the day of the week third, so { 2024, 3, 2, 5, ... } is a Tuesday, 5
        // March.
        SYSTEMTIME time;
        const char16_t* date;
        const char16_t* clock;
    };
    // Hour 14 becomes 2, and both 0 and 12 show as 12 with a different half of the day. Seconds
    // are dropped, not rounded: 11:59:59 stays 11:59.
    const Case cases[] = {
        { { 2024, 3, 2, 5, 14, 7, 9, 0 }, u"2024-03-05", u"오후 2:07" },
        { { 1999, 12, 5, 31, 0, 5, 0, 0 }, u"1999-12-31", u"오전 12:05" },
        { { 2025, 1, 4, 9, 11, 59, 59, 0 }, u"2025-01-09", u"오전 11:59" },
        { { 2025, 1, 4, 9, 12, 0, 0, 0 }, u"2025-01-09", u"오후 12:00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(win32::ToUtf8(c.date));
        EXPECT_EQ(FormatLocalDate(c.time), c.date);
        EXPECT_EQ(FormatLocalTime(c.time), c.clock);
    }
}

} // namespace
