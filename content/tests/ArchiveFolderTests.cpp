/*
 * Exercises ContentManager and the folders it opens on real zip files and directories in a
 * temporary folder. The fixture builds the archives and records the files that the manager hands
 * on; the tests then open paths, load the folder and compare names, kinds, sizes and
 * notifications. A folder has to be loaded before its contents are listed, and sorted where the
 * order of several names matters. The later tests cover operations on several files at once and
 * the refresh of folders inside archives, where hooks on the shared observer count the changes
 * told.
 */
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/ContentManager.h"
#include "content/archive/IZPUnzipper.h"
#include "content/archive/ZipItems.h"
#include "content/folders/ContentId.h"
#include "content/folders/PidlUtil.h"
#include "TempEnv.h"
#include "ZipWriter.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

using namespace content;

namespace {

namespace fs = std::filesystem;

// Takes the path's narrow string as UTF-8 and gives the UTF-16 text that the content classes
// expect.
std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// Gives each test two archives in "photos", a fresh manager and the list of files handed on.
// trip.zip has photos at the top and in day1, and outer.zip has another archive inside.
class ArchiveFolders : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        // Only these two extensions are registered, so readme.txt in trip.zip is not expected in
        // any listing.
        for (const auto* ext : { u"jpg", u"png" })
            GetSupportFileFormat().AddFormat(ext, 0);
        m_dir = tempDir() / "photos";
        fs::create_directories(m_dir);
        // Stored entries keep the sizes readable: compressed equals uncompressed.
        ziptest::WriteZip(m_dir / "trip.zip",
            {
                { "a.jpg", std::string(1200, 'a') },
                { "B.jpg", std::string(300, 'b') },
                { "readme.txt", "text" },
                { "day1/", "" },
                { "day1/c.jpg", std::string(50, 'c') },
            });
        // Built outside m_dir, so that a listing of the photos folder shows outer.zip and trip.zip
        // only.
        ziptest::WriteZip(tempDir() / "inner-src.zip", { { "x.jpg", "x" } });
        std::ifstream in(tempDir() / "inner-src.zip", std::ios::binary);
        const std::string inner((std::istreambuf_iterator<char>(in)), {});
        ziptest::WriteZip(m_dir / "outer.zip", { { "inner.zip", inner }, { "y.jpg", "y" } });
        // Records the path instead of opening it, so a test can see what was handed on and how
        // often.
        m_manager.SetOpenExtracted([this](LPCWSTR file) { m_opened.push_back(win32::ToUtf8(file)); });
    }

    // Lists the names in the folder's current order, so a test that expects several has to call
    // Sort first.
    static std::vector<std::string> Names(CZPFolder& folder)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < folder.GetCount(); ++i)
            names.push_back(win32::ToUtf8(folder.GetAt(i)->GetName()));
        return names;
    }

    fs::path m_dir;
    ContentManager m_manager;
    std::vector<std::string> m_opened;
};

TEST_F(ArchiveFolders, AnArchiveListsItsPhotosAndFolders)
{
    auto folder = m_manager.OpenFolder(W(m_dir / "trip.zip").c_str(), 0, 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), kKindArchive);
    // Taken before Load, as the value that the size must still have after loading, reloading and
    // removing. Adding the two listed photos would raise it by 1200 + 300 = 1500.
    const int64_t archiveSize = folder->GetFileSize();
    EXPECT_EQ(archiveSize, static_cast<int64_t>(fs::file_size(m_dir / "trip.zip")));
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(0, 1);
    // Folders inside the archive (kind 3) before its photos (kind 4); names alphabetically before case.
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "day1", "a.jpg", "B.jpg" }));
    EXPECT_EQ(folder->GetCountOfKind(kKindArchivePhoto), 2);
    EXPECT_EQ(folder->GetFileSize(), archiveSize) << "an archive's size is its file's, its entries add nothing";
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(folder->GetFileSize(), archiveSize) << "nor on a reload";
    int32_t keep = 0;
    // Removes a photo of 1200 bytes. Since loading never added them to the archive's size, taking
    // them off would leave it too small.
    ASSERT_TRUE(folder->Remove(folder->IndexOfName(u"a.jpg"), keep));
    EXPECT_EQ(folder->GetFileSize(), archiveSize) << "nor does a removal take any";
}

// An archive deeper than 260 characters is its own file by its whole path.
TEST_F(ArchiveFolders, AnArchiveDeepInFoldersKeepsItsWholePath)
{
    // Two names of 150 characters give more than 300 in all, past the 260 limit, while each stays
    // below the 255 that common file systems allow for one name.
    const fs::path deep = m_dir / std::string(150, 'd') / std::string(150, 'e');
    fs::create_directories(deep);
    ziptest::WriteZip(deep / "deep.zip", { { "a.jpg", std::string(70, 'a') } });
    auto folder = m_manager.OpenFolder(W(deep / "deep.zip").c_str(), 0, 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetFileSize(), static_cast<int64_t>(fs::file_size(deep / "deep.zip")));
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "a.jpg" }));
    // Checked again after Load, because reading the entries must not replace the size of the file
    // with the 70 bytes of its photo.
    EXPECT_EQ(folder->GetFileSize(), static_cast<int64_t>(fs::file_size(deep / "deep.zip")));
}

TEST_F(ArchiveFolders, PathsInsideTheArchiveKeepItOpen)
{
    // This path does not exist on disk: the manager has to find trip.zip within it and take the
    // rest as a folder inside. The archive stays open for that, which the unzipper below shows.
    auto day1 = m_manager.OpenFolder(W(m_dir / "trip.zip" / "day1").c_str(), 0, 1);
    ASSERT_TRUE(day1);
    IZPUnzipper* unzipper = m_manager.GetOpenUnzipper();
    ASSERT_NE(unzipper, nullptr);
    int32_t hidden = 0;
    ASSERT_TRUE(day1->Load(hidden));
    EXPECT_EQ(Names(*day1), (std::vector<std::string> { "c.jpg" }));
    auto photo = day1->GetAt(0);
    EXPECT_EQ(photo->GetKind(), kKindArchivePhoto);
    EXPECT_EQ(photo->GetFileSize(), 50);
    // A folder inside the archive has no size of its own: that of its photos.
    EXPECT_EQ(day1->GetFileSize(), 50);
    int32_t notify = 0;
    day1->RefreshFileInfo(notify);
    EXPECT_EQ(day1->GetFileSize(), 50) << "a refresh keeps its photos' size";
    // Loading again has to start the sum afresh; adding to the old one would give 100.
    ASSERT_TRUE(day1->Load(hidden));
    EXPECT_EQ(day1->GetFileSize(), 50) << "a reload counts them once";

    // A missing path keeps the archive folder that is shown.
    auto same = m_manager.OpenFolder(W(m_dir / "missing").c_str(), 0, 1);
    EXPECT_EQ(same.Get(), day1.Get());
}

TEST_F(ArchiveFolders, AnArchiveInsideAnArchiveIsExtractedAndHandedOn)
{
    // Two inner archives of the same name, one in a folder, and a stale file where a shared
    // folder would have put them.
    ziptest::WriteZip(tempDir() / "deep-src.zip", { { "z.jpg", "zz" } });
    // The archives' bytes are read into strings, both to be packed as entries and to be compared
    // with the extracted files later.
    std::ifstream top(tempDir() / "inner-src.zip", std::ios::binary),
        deep(tempDir() / "deep-src.zip", std::ios::binary);
    const std::string topBytes((std::istreambuf_iterator<char>(top)), {}),
        deepBytes((std::istreambuf_iterator<char>(deep)), {});
    ziptest::WriteZip(
        m_dir / "nested.zip", { { "inner.zip", topBytes }, { "sub/", "" }, { "sub/inner.zip", deepBytes } });
    // Has the name an extraction into a fixed "kelvo" folder would use. It must be neither handed
    // on nor overwritten, which the last check of the test confirms.
    glimmora::test::WriteFile(tempDir() / "kelvo" / "inner.zip", "stale");
    struct Case {
        const char* name;
        fs::path path;
        // Refers to topBytes or deepBytes, which are declared earlier and so outlive the table.
        const std::string& bytes;
    } cases[] = {
        { "at the top", m_dir / "nested.zip" / "inner.zip", topBytes },
        { "in a folder", m_dir / "nested.zip" / "sub" / "inner.zip", deepBytes },
        { "the first one again", m_dir / "nested.zip" / "inner.zip", topBytes },
    };
    std::vector<fs::path> folders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_opened.clear();
        // No folder comes back, because the extracted archive goes to the callback instead of
        // being shown by this manager.
        EXPECT_FALSE(m_manager.OpenFolder(W(c.path).c_str(), 0, 1));
        ASSERT_EQ(m_opened.size(), 1u);
        const fs::path handed = m_opened[0];
        EXPECT_EQ(glimmora::test::ReadFile(handed), c.bytes);
        // A folder of its own in the temporary folder, for this operation only.
        const fs::path folder
            = handed.parent_path().filename() == "sub" ? handed.parent_path().parent_path() : handed.parent_path();
        EXPECT_EQ(folder.parent_path(), tempDir());
        EXPECT_EQ(folder.filename().string().rfind("kelvo-", 0), 0u) << folder;
        // Exactly 0700: the owner may do everything, while group and others have no access to the
        // extracted files.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        // The folder must not be among those of the earlier cases, which would mean two
        // extractions share one.
        EXPECT_EQ(std::count(folders.begin(), folders.end(), folder), 0);
        folders.push_back(folder);
    }
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "kelvo" / "inner.zip"), "stale");
}

// The folders an inner archive was extracted to live as long as their manager (the program):
// nothing is left in the temporary folder after it.
TEST_F(ArchiveFolders, ExtractedArchivesAreRemovedWithTheirManager)
{
    // Declared outside the block, so the paths can still be checked once the manager is gone.
    std::vector<fs::path> handed;
    {
        // A manager of its own, since the fixture's lives until the end of the test. The closing
        // brace of this block destroys it and with it the extracted folders.
        ContentManager manager;
        manager.SetOpenExtracted([&](LPCWSTR file) { handed.push_back(win32::ToUtf8(file)); });
        // Two openings give two extraction folders, so the test would notice if only the latest
        // were removed.
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE(manager.OpenFolder(W(m_dir / "outer.zip" / "inner.zip").c_str(), 0, 1));
        ASSERT_EQ(handed.size(), 2u);
        for (const fs::path& file : handed)
            EXPECT_TRUE(fs::is_regular_file(file)) << "there while the program runs";
    }
    for (const fs::path& file : handed)
        EXPECT_FALSE(fs::exists(file.parent_path())) << "left behind: " << file.parent_path();
    EXPECT_TRUE(fs::exists(m_dir / "outer.zip"));
}

TEST_F(ArchiveFolders, ADamagedInnerArchiveIsNotHandedOn)
{
    ziptest::WriteZip(tempDir() / "big-src.zip", { { "p.jpg", std::string(20000, 'p') } });
    std::ifstream in(tempDir() / "big-src.zip", std::ios::binary);
    const std::string inner((std::istreambuf_iterator<char>(in)), {});
    ziptest::WriteZip(m_dir / "broken.zip", { { "inner.zip", inner, false, 0 } }); // stored: bytes as they are
    std::string outer = glimmora::test::ReadFile(m_dir / "broken.zip");
    // Finds the inner archive by its first 64 bytes, which works because a stored entry appears in
    // the outer file unchanged.
    const size_t at = outer.find(inner.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Flipping bits with a non-zero mask is sure to change the byte. The file keeps its length and
    // the middle of the entry's data is hit, so the outer headers stay intact and the damage shows
    // only in the checksum.
    outer[at + inner.size() / 2] = static_cast<char>(outer[at + inner.size() / 2] ^ 0x55); // the CRC no longer matches
    glimmora::test::WriteFile(m_dir / "broken.zip", outer);
    EXPECT_FALSE(m_manager.OpenFolder(W(m_dir / "broken.zip" / "inner.zip").c_str(), 0, 1));
    EXPECT_TRUE(m_opened.empty());
    // A failed extraction must also clear up after itself: no folder with the "kelvo-" prefix may
    // remain, even while the manager still lives.
    for (const auto& entry : fs::directory_iterator(tempDir()))
        EXPECT_NE(entry.path().filename().string().rfind("kelvo-", 0), 0u) << "left behind: " << entry.path();
}

TEST_F(ArchiveFolders, ShellFoldersListArchivesAsFolders)
{
    auto folder = m_manager.OpenFolder(W(m_dir).c_str(), 0, 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), kKindFolder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(0, 1);
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "outer.zip", "trip.zip" }));
    EXPECT_EQ(folder->GetCountOfKind(kKindArchive), 2);
    // The opposite of the case inside an archive: with a plain folder current, a path that does
    // not exist gives an empty result instead of the folder shown.
    EXPECT_FALSE(m_manager.OpenFolder(W(m_dir / "nothing").c_str(), 0, 1))
        << "a plain folder is not kept for a bad path";
}

// Every listener hears each notified open with its flags; a quiet open changes the current
// folder without a word; a failed one keeps what is shown.
TEST_F(ArchiveFolders, ManagerTellsListenersAndKeepsTheCurrentFolder)
{
    // Each listener notes the folder's name and the flags it was given, so the two lists can be
    // compared with one expected history.
    std::vector<std::pair<std::string, int32_t>> first, second;
    m_manager.AddListener([&](const ContentManager::FolderHolder& f, int32_t flags) {
        first.push_back({ win32::ToUtf8(f->GetName()), flags });
    });
    m_manager.AddListener([&](const ContentManager::FolderHolder& f, int32_t flags) {
        second.push_back({ win32::ToUtf8(f->GetName()), flags });
    });
    EXPECT_FALSE(m_manager.GetCurrentFolder());
    auto photos = m_manager.OpenFolder(W(m_dir).c_str(), 7, 1);
    ASSERT_TRUE(photos);
    EXPECT_EQ(m_manager.GetCurrentFolder().Get(), photos.Get());
    // The last argument is 0, which makes this open a quiet one. Its flags of 3 must therefore
    // appear in neither list.
    auto trip = m_manager.OpenFolder(W(m_dir / "trip.zip").c_str(), 3, 0);
    ASSERT_TRUE(trip);
    EXPECT_EQ(m_manager.GetCurrentFolder().Get(), trip.Get()) << "current, though nobody was told";
    const std::vector<std::pair<std::string, int32_t>> heard { { "photos", 7 } };
    EXPECT_EQ(first, heard);
    EXPECT_EQ(second, heard);
    // Asks for notification but fails: the archive that is shown comes back, and the listeners
    // hear nothing more.
    EXPECT_EQ(m_manager.OpenFolder(W(m_dir / "missing").c_str(), 1, 1).Get(), trip.Get());
    EXPECT_EQ(m_manager.GetCurrentFolder().Get(), trip.Get());
    EXPECT_EQ(first.size(), 1u);
}

// Follows the item-id routes of the manager: opening a folder, finding a child of the current one,
// and creating a folder with and without an id while an archive is open.
TEST_F(ArchiveFolders, ManagerOpensFoldersFromItemIdsAndFindsChildren)
{
    // Has to exist before the folder is loaded, so that it is among the contents when
    // FindChildFolder looks for it.
    fs::create_directories(m_dir / "sub");
    std::vector<int32_t> flags;
    m_manager.AddListener([&](const ContentManager::FolderHolder&, int32_t f) { flags.push_back(f); });
    LPITEMIDLIST absolute = nullptr;
    ASSERT_TRUE(ParsePathFromDesktop(W(m_dir).c_str(), &absolute));
    auto folder = m_manager.OpenFolderFromPidl(absolute, PidlFindLast(absolute), W(m_dir).c_str());
    PidlFree(absolute);
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->GetKind(), kKindFolder);
    EXPECT_EQ(m_manager.GetCurrentFolder().Get(), folder.Get());
    // This way of opening takes no flags from the caller, and the listener is told once, with 0.
    EXPECT_EQ(flags, std::vector<int32_t> { 0 });
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));

    LPITEMIDLIST sub = nullptr;
    ASSERT_TRUE(ParsePathFromDesktop(W(m_dir / "sub").c_str(), &sub));
    // With 1 as second argument the item itself is looked up and gives a folder for "sub". With 0,
    // as below, its parent is meant, and that is the current folder itself.
    auto child = m_manager.FindChildFolder(sub, 1);
    ASSERT_TRUE(child);
    EXPECT_NE(child.Get(), folder.Get());
    EXPECT_EQ(win32::ToUtf8(child->GetName()), "sub");
    EXPECT_EQ(m_manager.FindChildFolder(sub, 0).Get(), folder.Get()) << "the item's parent is no child";
    PidlFree(sub);
    LPITEMIDLIST elsewhere = nullptr;
    ASSERT_TRUE(ParsePathFromDesktop(W(tempDir()).c_str(), &elsewhere));
    // The temporary folder lies above the current one, so no child matches and the current folder
    // comes back.
    EXPECT_EQ(m_manager.FindChildFolder(elsewhere, 1).Get(), folder.Get());
    PidlFree(elsewhere);

    // Without an item id, inside an open archive: an archive folder for the path.
    ASSERT_TRUE(m_manager.OpenFolder(W(m_dir / "trip.zip").c_str(), 0, 0));
    CZPFolder* inside = m_manager.CreateFolderForPidl(nullptr, nullptr, W(m_dir / "trip.zip" / "day1").c_str());
    ASSERT_TRUE(inside);
    // The call returns a bare pointer, and Adopt takes over its reference so that the folder is
    // released when the test ends.
    auto insideRef = ContentManager::FolderHolder::Adopt(inside);
    EXPECT_EQ(inside->GetKind(), kKindArchive);
    ASSERT_TRUE(inside->Load(hidden));
    EXPECT_EQ(Names(*inside), (std::vector<std::string> { "c.jpg" }));
    // With an item id the archive is closed: a shell folder takes over.
    ASSERT_TRUE(ParsePathFromDesktop(W(m_dir).c_str(), &absolute));
    auto shell = ContentManager::FolderHolder::Adopt(
        m_manager.CreateFolderForPidl(absolute, PidlFindLast(absolute), W(m_dir).c_str()));
    PidlFree(absolute);
    EXPECT_EQ(shell->GetKind(), kKindFolder);
    EXPECT_EQ(m_manager.GetOpenUnzipper(), nullptr);
}

// Only one archive is open at a time: opening another replaces the unzipper, and a path inside the
// first one switches back to it.
TEST_F(ArchiveFolders, ManagerSwitchesBetweenArchives)
{
    ASSERT_TRUE(m_manager.OpenFolder(W(m_dir / "trip.zip").c_str(), 0, 1));
    ASSERT_NE(m_manager.GetOpenUnzipper(), nullptr);
    EXPECT_EQ(win32::ToUtf8(m_manager.GetOpenUnzipper()->GetArchivePath()), (m_dir / "trip.zip").string());
    auto outer = m_manager.OpenFolder(W(m_dir / "outer.zip").c_str(), 0, 1);
    ASSERT_TRUE(outer);
    EXPECT_EQ(win32::ToUtf8(m_manager.GetOpenUnzipper()->GetArchivePath()), (m_dir / "outer.zip").string());
    int32_t hidden = 0;
    // Loaded after the switch, so entries left over from trip.zip would show up in this list.
    ASSERT_TRUE(outer->Load(hidden));
    outer->Sort(0, 1);
    EXPECT_EQ(Names(*outer), (std::vector<std::string> { "inner.zip", "y.jpg" }))
        << "the other archive's entries, not the first's";
    auto back = m_manager.OpenFolder(W(m_dir / "trip.zip" / "day1").c_str(), 0, 1);
    ASSERT_TRUE(back);
    EXPECT_EQ(win32::ToUtf8(m_manager.GetOpenUnzipper()->GetArchivePath()), (m_dir / "trip.zip").string());
}

// Several contents in one shell operation: the names go as one list, each ended by a null
// and the list by one more, so every one of them is copied, moved or deleted.
TEST_F(ArchiveFolders, ManyContentsInOneOperation)
{
    const fs::path source = tempDir() / "many";
    // Each file contains its own name, so none is empty and no two are alike.
    for (const char* name : { "one.jpg", "two.jpg", "three.png" })
        glimmora::test::WriteFile(source / name, name);
    fs::create_directories(tempDir() / "copies");
    fs::create_directories(tempDir() / "moved");
    auto folder = m_manager.OpenFolder(W(source).c_str(), 0, 0);
    ASSERT_TRUE(folder);
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    ASSERT_EQ(folder->GetCount(), 3);
    // Bare pointers to the folder's contents, so the folder must be kept as long as the list is in
    // use.
    std::vector<IZPContentBase*> all;
    for (int32_t i = 0; i < folder->GetCount(); ++i)
        all.push_back(folder->GetAt(i).Get());
    IZPFileOperator* files = GetGlobalOperatorBuilder()->GetOperatorForFiles();
    ASSERT_TRUE(files);
    const std::set<std::string> names { "one.jpg", "two.jpg", "three.png" };
    auto listed = [](const fs::path& dir) {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.insert(entry.path().filename().string());
        return found;
    };

    EXPECT_TRUE(files->CopyMany(all, W(tempDir() / "copies").c_str()));
    EXPECT_EQ(listed(tempDir() / "copies"), names);
    EXPECT_EQ(listed(source), names) << "copies leave the sources";

    // Moves two of the three. The folder was not sorted, so which two is open, and only the counts
    // are compared.
    EXPECT_TRUE(files->MoveMany({ all[0], all[1] }, W(tempDir() / "moved").c_str()));
    EXPECT_EQ(listed(tempDir() / "moved").size(), 2u);
    EXPECT_EQ(listed(source).size(), 1u);

    std::vector<IZPContentBase*> copies;
    auto copied = m_manager.OpenFolder(W(tempDir() / "copies").c_str(), 0, 0);
    ASSERT_TRUE(copied->Load(hidden));
    for (int32_t i = 0; i < copied->GetCount(); ++i)
        copies.push_back(copied->GetAt(i).Get());
    // Works on the contents of the copies folder, which is opened and loaded for this; the
    // pointers in the first list belong to the source.
    EXPECT_TRUE(files->DeleteMany(copies));
    EXPECT_TRUE(listed(tempDir() / "copies").empty());
}

// A folder inside an archive finds its own entry on a refresh, not a child of its name, and the
// refresh tells no one of a change when nothing changed.
TEST_F(ArchiveFolders, AFolderInsideAnArchiveRefreshesFromItsOwnEntry)
{
    // The folder day2 holds another day2. Looking up the outer one by its name among its own
    // children would find the inner one and take over the wrong entry.
    ziptest::WriteZip(m_dir / "years.zip",
        {
            { "day1/", "" },
            { "day1/c.jpg", "c" },
            { "day2/", "" },
            { "day2/day2/", "" },
            { "day2/day2/d.jpg", std::string(40, 'd') },
        });
    int modified = 0;
    auto& observer = CZPContentObserver::Instance();
    // Unhooks at the end of the scope, also when an ASSERT leaves the test early. The observer is
    // shared by the whole program and would otherwise keep a callback that refers to a local
    // counter.
    struct Hooked {
        CZPContentObserver& observer;
        CZPContentObserver::Cookie cookie;
        ~Hooked() { observer.Unhook(cookie); }
    } hooked { observer, observer.HookContentModified([&modified](const auto&, const auto&) { ++modified; }) };
    for (const char16_t* inside : { u"\\day1", u"\\day2", u"\\day2\\day2" }) {
        SCOPED_TRACE(win32::ToUtf8(inside));
        auto folder = m_manager.OpenFolder((W(m_dir / "years.zip") + inside).c_str(), 0, 1);
        ASSERT_TRUE(folder);
        // Refreshes each folder once quietly and once with notification. Over three folders that
        // makes six refreshes, and the count must still be 0.
        for (int32_t notify : { 0, 1 })
            EXPECT_TRUE(folder->RefreshFileInfo(notify)) << notify;
    }
    EXPECT_EQ(modified, 0);
}

// Taking an entry's new time is told to listeners only when the caller asks for it.
TEST_F(ArchiveFolders, AnArchiveFolderTellsOfANewTimeOnlyWhenAsked)
{
    CZPZIPFolderItem root;
    // Two parents, one for each folder, so that both folders meet the new time for the first time.
    // The root is declared before them because they point to it.
    CZPZIPFolderItem quiet(&root, u"quiet", nullptr), told(&root, u"told", nullptr);
    std::vector<const IZPContentBase*> modified;
    auto& observer = CZPContentObserver::Instance();
    struct Hooked {
        CZPContentObserver& observer;
        CZPContentObserver::Cookie cookie;
        ~Hooked() { observer.Unhook(cookie); }
    } hooked { observer,
        observer.HookContentModified([&modified](const auto&, const auto& content) { modified.push_back(content.Get()); }) };
    // No such file exists, so the entries can come only from the tree built here.
    const std::u16string nowhere = W(tempDir() / "gone.zip");
    int32_t id = NextContentId();
    // Each folder's entry is found by its name under the parent entry, which has none yet.
    auto a = ContentManager::FolderHolder::Adopt(
        new CZPZipFolder(id, nullptr, nullptr, nowhere.c_str(), u"day", &quiet, 0));
    id = NextContentId();
    auto b = ContentManager::FolderHolder::Adopt(
        new CZPZipFolder(id, nullptr, nullptr, nowhere.c_str(), u"day", &told, 0));
    int32_t notify = 1;
    EXPECT_FALSE(a->RefreshFileInfo(notify)) << "no entry of its name yet";
    for (CZPZIPFolderItem* parent : { &quiet, &told }) {
        auto info = std::make_unique<CZPZIPEntryInfo>();
        // Two different halves, so that a swap of the low and high part would show in the checks
        // below.
        info->modificationTime = FILETIME { 5, 7 };
        parent->AddChild(std::make_unique<CZPZIPFolderItem>(parent, u"day", std::move(info)));
    }
    notify = 0;
    EXPECT_TRUE(a->RefreshFileInfo(notify));
    // The quiet folder took the new time without a word; that it did take it is checked further
    // down, together with the other one.
    EXPECT_TRUE(modified.empty());
    notify = 1;
    EXPECT_TRUE(b->RefreshFileInfo(notify));
    ASSERT_EQ(modified.size(), 1u);
    // The cast gives the pointer the type that the hook recorded, so the same base object is
    // compared.
    EXPECT_EQ(modified[0], static_cast<const IZPContentBase*>(b.Get()));
    for (const auto& folder : { a, b }) {
        EXPECT_EQ(folder->GetLastWriteTime().dwLowDateTime, 5u);
        EXPECT_EQ(folder->GetLastWriteTime().dwHighDateTime, 7u);
    }
    // Unchanged, a second refresh tells no one.
    EXPECT_TRUE(b->RefreshFileInfo(notify));
    EXPECT_EQ(modified.size(), 1u);
}

} // namespace
