// Which photos a page view asks the loader to decode ahead: the range around the shown photo
// or pair, by the folder's number of photos, in one- and two-photo mode, right after a showing
// and in an archive.

#include "ZipWriter.h"
#include "common/settings/CZPRegData.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"
#include "core/app/ViewerStartup.h"
#include "imageview/page/CZPVImagePageView.h"
#include "imageview/page/CZPVPageView.h"
#include "suitelists/CZPCacheManager.h"
#include "tests/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace {

namespace fs = std::filesystem;

struct Asked {
    int first, last, shownFirst, shownLast;
    bool operator==(const Asked& other) const
    {
        return std::tie(first, last, shownFirst, shownLast)
            == std::tie(other.first, other.last, other.shownFirst, other.shownLast);
    }
};

std::ostream& operator<<(std::ostream& out, const Asked& asked)
{
    return out << "range " << asked.first << ".." << asked.last << " shown " << asked.shownFirst << ","
               << asked.shownLast;
}

// A page view that keeps what it asks the loader instead of asking it, placed where a test wants.
template <class Page> class RecordingPage : public Page {
public:
    RecordingPage(ContentManager* contents, CZPCacheManager* loader, CZPRegData* settings)
        : Page(nullptr, contents, loader, nullptr, settings)
    {
    }
    void Place(int mode, int left, int right, int firstShow)
    {
        this->m_mode = mode;
        this->m_left = left;
        this->m_right = right;
        this->m_firstShow = firstShow;
    }
    std::vector<Asked> asked;
    int Navigating() const { return this->m_navigating; }

protected:
    void RequestRange(int first, int last, int shownFirst, int shownLast) override
    {
        asked.push_back({ first, last, shownFirst, shownLast });
    }
};

class PrefetchTest : public viewertest::ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        LoadFormatSettings();
        m_settings.SetChangeLeftRightPhoto(0, 0);
    }

    // A folder of `subfolders` folders (listed first) and `photos` photos.
    ContentRefPtr<CZPFolder> Folder(int subfolders, int photos)
    {
        const fs::path dir = tempDir() / ("f" + std::to_string(subfolders) + "_" + std::to_string(photos));
        for (int i = 0; i < subfolders; ++i)
            fs::create_directories(dir / ("d" + std::to_string(i)));
        for (int i = 0; i < photos; ++i)
            Make((dir / ("p" + std::to_string(10 + i) + ".jpg")).lexically_relative(tempDir()).string());
        return Open(dir);
    }
    ContentRefPtr<CZPFolder> Open(const fs::path& path)
    {
        auto folder = ContentRefPtr<CZPFolder>::Adopt(m_contents.CreateFolderForPath(W(path).c_str()));
        int32_t hidden = 0;
        EXPECT_TRUE(folder && folder->Load(hidden));
        folder->Sort(CZPFolder::kSortByName, 1);
        return folder;
    }

    template <class Page> std::vector<Asked> Prefetch(CZPFolder* folder, int mode, int left, int right, int firstShow)
    {
        RecordingPage<Page> page(&m_contents, &m_loader, &m_settings);
        page.SetFolder(folder, 0);
        page.Place(mode, left, right, firstShow);
        page.Prefetch(-1);
        return page.asked;
    }

    ContentManager m_contents;
    CZPCacheManager m_loader;
    CZPRegData m_settings;
};

struct Case {
    const char* name;
    int subfolders, photos;
    int mode, left, right, firstShow;
    Asked asked;
};

// One photo: fewer than 3 photos, all of them; fewer than 6, the whole folder; else 2 back and
// 4 forward of the shown photo, wrapping and stepping over folders. The shown photo alone right
// after a showing.
const Case kOnePhoto[] = {
    { "2 photos: first to last photo", 2, 2, 0, 3, -1, 0, { 2, 3, 3, 3 } },
    { "3 photos: the whole folder", 1, 3, 0, 1, -1, 0, { 0, 4, 1, 1 } },
    { "5 photos: the whole folder", 0, 5, 0, 2, -1, 0, { 0, 5, 2, 2 } },
    { "6 photos: 2 back and 4 forward, wrapping", 0, 6, 0, 2, -1, 0, { 0, 0, 2, 2 } },
    { "7 photos from 3: 1 to 0", 0, 7, 0, 3, -1, 0, { 1, 0, 3, 3 } },
    { "over the folder at the start", 1, 7, 0, 1, -1, 0, { 6, 5, 1, 1 } },
    { "right after a showing", 0, 7, 0, 3, -1, 1, { 3, 3, 3, 3 } },
};

TEST_F(PrefetchTest, OnePhotoRangesOfBothPageViews)
{
    for (const Case& c : kOnePhoto) {
        SCOPED_TRACE(c.name);
        auto folder = Folder(c.subfolders, c.photos);
        const std::vector<Asked> expected = { c.asked };
        EXPECT_EQ((Prefetch<CZPVPageView>(folder.Get(), c.mode, c.left, c.right, c.firstShow)), expected) << "base";
        EXPECT_EQ((Prefetch<CZPVImagePageView>(folder.Get(), c.mode, c.left, c.right, c.firstShow)), expected)
            << "docked";
    }
}

// Two photos, the base page view (the slideshow's): fewer than 6 photos, all of them; else 2 back
// of the left photo to 2 forward of the right one.
TEST_F(PrefetchTest, TwoPhotoRangesOfTheBasePageView)
{
    const Case cases[] = {
        { "5 photos: first to last", 0, 5, 1, 1, 2, 0, { 0, 4, 1, 2 } },
        { "6 photos: 2 back, 2 forward", 0, 6, 1, 1, 2, 0, { 5, 4, 1, 2 } },
        { "right after a showing", 0, 6, 1, 1, 2, 1, { 1, 2, 1, 2 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = Folder(c.subfolders, c.photos);
        const std::vector<Asked> expected = { c.asked };
        EXPECT_EQ((Prefetch<CZPVPageView>(folder.Get(), c.mode, c.left, c.right, c.firstShow)), expected);
    }
}

// Two photos, the docked page view: fewer than 12 photos, from the first to 5 back of photo 0;
// else 5 back of the pair's first photo to 5 forward of its second. With the sides swapped the
// pair runs from the right photo to the left one.
TEST_F(PrefetchTest, TwoPhotoRangesOfTheDockedPageView)
{
    const Case cases[] = {
        { "10 photos showing 4 and 5", 0, 10, 1, 4, 5, 0, { 0, 5, 4, 5 } },
        { "11 photos", 0, 11, 1, 4, 5, 0, { 0, 6, 4, 5 } },
        { "12 photos: 5 back, 5 forward", 0, 12, 1, 4, 5, 0, { 11, 10, 4, 5 } },
        { "right after a showing", 0, 12, 1, 4, 5, 1, { 4, 5, 4, 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto folder = Folder(c.subfolders, c.photos);
        const std::vector<Asked> expected = { c.asked };
        EXPECT_EQ((Prefetch<CZPVImagePageView>(folder.Get(), c.mode, c.left, c.right, c.firstShow)), expected);
    }

    m_settings.SetChangeLeftRightPhoto(0, 1);
    auto twelve = Folder(0, 12);
    const std::vector<Asked> swapped = { { 11, 10, 4, 5 } };
    EXPECT_EQ((Prefetch<CZPVImagePageView>(twelve.Get(), 1, 5, 4, 0)), swapped) << "photo 4 on the right";
    auto ten = Folder(0, 10);
    const std::vector<Asked> swappedFew = { { 0, 5, 4, 5 } };
    EXPECT_EQ((Prefetch<CZPVImagePageView>(ten.Get(), 1, 5, 4, 0)), swappedFew);
}

// The photos of an archive are counted as archive photos; a folder without photos asks nothing
// of the docked page view's loader.
TEST_F(PrefetchTest, ArchivePhotosCountAndAFolderWithoutPhotosAsksNothing)
{
    const fs::path zip = tempDir() / "three.zip";
    ziptest::WriteZip(zip, { { "a.jpg", "x" }, { "b.jpg", "x" }, { "c.jpg", "x" } });
    auto archive = Open(zip);
    ASSERT_EQ(archive->GetCount(), 3);
    const std::vector<Asked> whole = { { 0, 3, 1, 1 } };
    EXPECT_EQ((Prefetch<CZPVPageView>(archive.Get(), 0, 1, -1, 0)), whole) << "base";
    EXPECT_EQ((Prefetch<CZPVImagePageView>(archive.Get(), 0, 1, -1, 0)), whole) << "docked";

    auto folders = Folder(2, 0);
    EXPECT_TRUE((Prefetch<CZPVImagePageView>(folders.Get(), 0, -1, -1, 0)).empty());
}

// Stepping needs a photo, and in two-photo mode a second one: otherwise nothing moves and
// nothing is asked of the loader.
TEST_F(PrefetchTest, StepsNeedAPhotoAndAPairNeedsTwo)
{
    struct Step {
        const char* name;
        int subfolders, photos, mode, left, right;
        bool steps;
        int newLeft, newRight;
    };
    const Step steps[] = {
        { "no photo", 2, 0, 0, -1, -1, false, -1, -1 },
        { "one photo", 1, 1, 0, 1, -1, true, 1, -1 },
        { "one photo, two-photo mode", 1, 1, 1, 1, 1, false, 1, 1 },
        { "two photos, two-photo mode", 1, 2, 1, 1, 2, true, 1, 2 },
        { "three photos, two-photo mode", 0, 3, 1, 0, 1, true, 2, 0 },
    };
    for (const Step& c : steps) {
        SCOPED_TRACE(c.name);
        auto folder = Folder(c.subfolders, c.photos);
        RecordingPage<CZPVImagePageView> page(&m_contents, &m_loader, &m_settings);
        page.SetFolder(folder.Get(), 0);
        page.Place(c.mode, c.left, c.right, 0);
        page.ShowNext(1);
        EXPECT_EQ(page.asked.size(), c.steps ? 1u : 0u);
        EXPECT_EQ(page.Navigating(), c.steps ? 1 : 0);
        EXPECT_EQ(page.GetLeftIndex(), c.newLeft);
        EXPECT_EQ(page.GetRightIndex(), c.newRight);
    }
}

} // namespace

} // namespace viewer
