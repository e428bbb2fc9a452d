#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPContentObserver.h"
#include "content/archive/CZPZipFolder.h"
#include "content/folders/ContentManager.h"
#include "TempEnv.h"
#include "ZipWriter.h"

#include "winutf.h"

#include <gtest/gtest.h>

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
    auto none = m_manager.OpenFolder(W(m_dir / "outer.zip" / "inner.zip").c_str(), 0, 1);
    EXPECT_FALSE(none);
    ASSERT_EQ(m_opened.size(), 1u);
    const fs::path extracted = tempDir() / "kelvo" / "inner.zip";
    EXPECT_TRUE(fs::exists(extracted));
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
