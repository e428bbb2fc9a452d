#include "CSupportFileFormat.h"
#include "CZPContentObserver.h"
#include "CZPZipFolder.h"
#include "ContentManager.h"
#include "TempEnv.h"
#include "ZipWriter.h"

#include "winutf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

std::u16string W(const fs::path& path) { return win32::FromUtf8(path.string()); }

class ArchiveFolders : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override
    {
        for (const auto* ext : { u"jpg", u"png" })
            GetSupportFileFormat().AddFormat(ext, 0);
        m_dir = tempDir() / "photos";
        fs::create_directories(m_dir);
        // Stored entries keep the sizes readable: compressed equals uncompressed.
        ziptest::WriteZip(m_dir / "trip.zip", {
            { "a.jpg", std::string(1200, 'a') },
            { "B.jpg", std::string(300, 'b') },
            { "readme.txt", "text" },
            { "day1/", "" },
            { "day1/c.jpg", std::string(50, 'c') },
        });
        ziptest::WriteZip(tempDir() / "inner-src.zip", { { "x.jpg", "x" } });
        std::ifstream in(tempDir() / "inner-src.zip", std::ios::binary);
        const std::string inner((std::istreambuf_iterator<char>(in)), {});
        ziptest::WriteZip(m_dir / "outer.zip", { { "inner.zip", inner }, { "y.jpg", "y" } });
        m_manager.SetOpenExtracted([this](LPCWSTR file) { m_opened.push_back(win32::ToUtf8(file)); });
    }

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
    const int64_t archiveSize = folder->GetFileSize();
    EXPECT_EQ(archiveSize, static_cast<int64_t>(fs::file_size(m_dir / "trip.zip")));
    int32_t hidden = 0;
    ASSERT_TRUE(folder->Load(hidden));
    folder->Sort(0, 1);
    // Folders inside the archive (kind 3) before its photos (kind 4); names alphabetically before case.
    EXPECT_EQ(Names(*folder), (std::vector<std::string> { "day1", "a.jpg", "B.jpg" }));
    EXPECT_EQ(folder->GetCountOfKind(kKindArchivePhoto), 2);
    EXPECT_EQ(folder->GetFileSize() - archiveSize, 1500) << "the photos are added, not the folder";
}

TEST_F(ArchiveFolders, PathsInsideTheArchiveKeepItOpen)
{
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

    // A missing path keeps the archive folder that is shown.
    auto same = m_manager.OpenFolder(W(m_dir / "missing").c_str(), 0, 1);
    EXPECT_EQ(same.Get(), day1.Get());
}

TEST_F(ArchiveFolders, AnArchiveInsideAnArchiveIsExtractedAndHandedOn)
{
    // Two inner archives of the same name, one in a folder, and a stale file where a shared
    // folder would have put them.
    ziptest::WriteZip(tempDir() / "deep-src.zip", { { "z.jpg", "zz" } });
    std::ifstream top(tempDir() / "inner-src.zip", std::ios::binary), deep(tempDir() / "deep-src.zip", std::ios::binary);
    const std::string topBytes((std::istreambuf_iterator<char>(top)), {}), deepBytes((std::istreambuf_iterator<char>(deep)), {});
    ziptest::WriteZip(m_dir / "nested.zip", { { "inner.zip", topBytes }, { "sub/", "" }, { "sub/inner.zip", deepBytes } });
    glimmora::test::WriteFile(tempDir() / "kelvo" / "inner.zip", "stale");
    struct Case {
        const char* name;
        fs::path path;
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
        EXPECT_FALSE(m_manager.OpenFolder(W(c.path).c_str(), 0, 1));
        ASSERT_EQ(m_opened.size(), 1u);
        const fs::path handed = m_opened[0];
        EXPECT_EQ(glimmora::test::ReadFile(handed), c.bytes);
        // A folder of its own in the temporary folder, for this operation only.
        const fs::path folder = handed.parent_path().filename() == "sub" ? handed.parent_path().parent_path()
                                                                         : handed.parent_path();
        EXPECT_EQ(folder.parent_path(), tempDir());
        EXPECT_EQ(folder.filename().string().rfind("kelvo-", 0), 0u) << folder;
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(std::count(folders.begin(), folders.end(), folder), 0);
        folders.push_back(folder);
    }
    EXPECT_EQ(glimmora::test::ReadFile(tempDir() / "kelvo" / "inner.zip"), "stale");
}

TEST_F(ArchiveFolders, ADamagedInnerArchiveIsNotHandedOn)
{
    ziptest::WriteZip(tempDir() / "big-src.zip", { { "p.jpg", std::string(20000, 'p') } });
    std::ifstream in(tempDir() / "big-src.zip", std::ios::binary);
    const std::string inner((std::istreambuf_iterator<char>(in)), {});
    ziptest::WriteZip(m_dir / "broken.zip", { { "inner.zip", inner, false, 0 } });   // stored: bytes as they are
    std::string outer = glimmora::test::ReadFile(m_dir / "broken.zip");
    const size_t at = outer.find(inner.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    outer[at + inner.size() / 2] = static_cast<char>(outer[at + inner.size() / 2] ^ 0x55);   // the CRC no longer matches
    glimmora::test::WriteFile(m_dir / "broken.zip", outer);
    EXPECT_FALSE(m_manager.OpenFolder(W(m_dir / "broken.zip" / "inner.zip").c_str(), 0, 1));
    EXPECT_TRUE(m_opened.empty());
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
    EXPECT_FALSE(m_manager.OpenFolder(W(m_dir / "nothing").c_str(), 0, 1)) << "a plain folder is not kept for a bad path";
}

} // namespace
