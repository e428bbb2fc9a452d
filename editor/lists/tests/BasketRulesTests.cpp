/*
 * Checks the basket and edit-list rules by feeding them small inputs and comparing the results
 * with expected values. The first tests need no files: they run tables of cases through functions
 * for upload percentages, button positions, thumbnail steps and the choice of a neighbouring
 * photo, or compare sorted file names and filter text directly. The later tests share a fixture
 * that builds paths in a temporary folder and creates files there when asked, because the listing
 * rules depend on which photos exist.
 */
#include "lists/basket/BasketRules.h"
#include "lists/edit/EditListRules.h"

#include "TempEnv.h"
#include "common/files/AppFolders.h"
#include "winutf.h"
#include "cells/ThumbSizeSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace common;

using namespace editorlists;

namespace {

TEST(BasketRulesTest, UploadReportsShowAPercentOnlyWhenOneCanBeFormed)
{
    struct Case {
        const char* name;
        int state;
        uint64_t total;
        uint64_t transferred;
        std::vector<int> shown;
    };
    // A zero total or nothing transferred yields no report. Percentages round down: 9999 of 10000
    // gives 99, not 100. State 2 at full size reports 99 and then 100, while the other states
    // tested report 100 alone. The 8'000'000'000 case needs 64-bit arithmetic.
    const Case cases[] = {
        { "nothing to send", 1, 0, 0, {} },
        { "nothing to send, finished", 2, 0, 10, {} },
        { "not started", 1, 300, 0, {} },
        { "a third", 1, 300, 100, { 33 } },
        { "just short of done", 1, 10000, 9999, { 99 } },
        { "all sent, not finished: cleared", 1, 300, 300, { 100 } },
        { "finished", 2, 300, 300, { 99, 100 } },
        { "another state at 100 %", 3, 300, 300, { 100 } },
        { "beyond 4 GiB", 1, 8'000'000'000ull, 2'000'000'000ull, { 25 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UploadProgressReports(c.state, c.total, c.transferred), c.shown);
    }
}

TEST(BasketRulesTest, RightButtonsCloseUpFromTheRightAndHideTheEditButtonFirst)
{
    struct Case {
        int clientWidth;
        std::vector<int> placed; // collage 100 wide, then edit 80 wide; limit 300
    };
    // Positions are left edges, and -1 means hidden. At width 600 the collage button starts at 600
    // - 14 - 100 = 486 and the edit button directly beside it at 486 - 80 = 406. At 414 the
    // collage button would start at 300, which is not beyond the limit, so both are hidden.
    const Case cases[] = {
        { 600, { 486, 406 } },
        { 495, { 381, 301 } }, // the edit button's left edge 301 lies right of the limit
        { 494, { 380, -1 } }, // 300 is not right of it
        { 415, { 301, -1 } },
        { 414, { -1, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clientWidth);
        EXPECT_EQ(PlaceRightButtons(c.clientWidth, 300, { 100, 80 }), c.placed);
    }
}

TEST(BasketRulesTest, ChosenFilesAndTheOpenFilter)
{
    // Only the last extension counts, whatever its case, so d.tif.jpg is accepted; both lists keep
    // the input order.
    const ChosenPhotos chosen = SortChosenPhotos({ u"/p/a.PSD", u"/p/b.jpg", u"/p/c.Tiff", u"/p/d.tif.jpg", u"/p/e.tif" });
    EXPECT_EQ(chosen.accepted, (std::vector<std::u16string> { u"/p/b.jpg", u"/p/d.tif.jpg" }));
    EXPECT_EQ(chosen.refused, (std::vector<std::u16string> { u"/p/a.PSD", u"/p/c.Tiff", u"/p/e.tif" }));

    constexpr char16_t kExpected[] = u"지원하는 모든 이미지 파일\0*.jpg;*.png\0"
                                     u"비트맵 파일 (*.bmp)\0*.bmp\0"
                                     u"JPEG 파일 (*.jpeg, *.jpg, *.jpe)\0*.jpg;*.jpeg;*.jpe\0"
                                     u"PNG 파일 (*.png)\0*.png\0\0";
    // The text contains embedded nulls, so the string is built with an explicit length.
    // Subtracting 1 drops the literal's implicit terminator but keeps the double null that ends
    // the filter. The spaces and tab around the extensions must be trimmed.
    EXPECT_EQ(BuildOpenFilter({ u" jpg", u"png\t" }), std::u16string(kExpected, std::size(kExpected) - 1));
    // The question says what it asks about (saving), not closing the editor.
    EXPECT_EQ(std::u16string(kCollageSavePrompt.caption), u"편집 중인 사진 저장");
    EXPECT_EQ(kCollageSavePrompt.style, static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));
}

TEST(BasketRulesTest, ThumbnailSizeSteps)
{
    struct Case {
        int from;
        int up;
        int down;
    };
    // Outside the range both directions lead to the nearest end: 90 goes to 103 and 271 to 265.
    const Case cases[] = {
        { 90, 103, 103 },
        { 102, 103, 103 },
        { 103, 130, 103 },
        { 135, 150, 103 }, // within 5 px above 130 counts as 130
        { 136, 150, 130 },
        { 264, 265, 240 },
        { 265, 265, 240 },
        { 271, 265, 265 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(ThumbSizeSteps::Up(c.from), c.up);
        EXPECT_EQ(ThumbSizeSteps::Down(c.from), c.down);
    }
}

TEST(EditListRulesTest, TheStripMovesToTheNextPhotoOrThePreviousAtTheEnd)
{
    struct Case {
        int index;
        int count;
        Neighbour expected;
    };
    // The index is the neighbour's place before the removal, selectAfter its place afterwards.
    // Removing 1 of 3 picks photo 2, which then slides down to 1. A sole photo or an index out of
    // range gives -1 for both.
    const Case cases[] = {
        { 0, 3, { 1, 0 } },
        { 1, 3, { 2, 1 } },
        { 2, 3, { 1, 1 } },
        { 0, 2, { 1, 0 } },
        { 1, 2, { 0, 0 } },
        { 0, 1, { -1, -1 } },
        { 3, 3, { -1, -1 } },
        { -1, 3, { -1, -1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count));
        const Neighbour got = NeighbourOfRemoved(c.index, c.count);
        EXPECT_EQ(got.index, c.expected.index);
        EXPECT_EQ(got.selectAfter, c.expected.selectAfter);
    }
}

class EditListRulesFiles : public glimmora::test::TempEnvTest {
protected:
    // With create set to false this only builds the path; it does not delete a file made earlier.
    std::u16string Photo(const std::string& name, bool create = true) const
    {
        const std::filesystem::path path = tempDir() / name;
        if (create)
            glimmora::test::WriteFile(path, "jpeg");
        return path.u16string();
    }
};

// The cache folder, with or without its slash, holds photos but is none; a path that climbs out
// of it is not in it, as the shell's sign-out asks of the same rule.
TEST_F(EditListRulesFiles, TheCloudCacheIsWhatLiesBelowItsFolder)
{
    const std::u16string cache = GetUserDataFolder() + u"/Stovia";
    // In the climbing case, the first ".." cancels kim and the second leaves Stovia, so a.jpg lies
    // outside the cache.
    const struct {
        std::u16string path;
        bool inside;
    } cases[] = {
        { cache + u"/kim/Org/Stovia/사진/b.jpg", true },
        { cache + u"/x", true },
        { cache, false },
        { cache + u"/", false },
        { cache + u"/kim/../../a.jpg", false },
        { u"", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInCloudDriveCache(c.path), c.inside) << win32::ToUtf8(c.path);
}

TEST_F(EditListRulesFiles, ListsShowPhotosThatAreThereAndWithEditedOnlyTheEditedOnes)
{
    // gone.jpg is marked modified but never created, and notes.txt exists but is no photo, so
    // neither may be listed.
    const std::vector<EditEntry> entries {
        { Photo("a.jpg"), kStateNormal },
        { Photo("b.jpg"), kStateModified },
        { Photo("gone.jpg", false), kStateModified },
        { Photo("notes.txt"), kStateNormal },
        { Photo("c.png"), kStateModified },
    };
    const auto names = [](const std::vector<EditEntry>& listed) {
        std::vector<std::string> out;
        for (const EditEntry& entry : listed)
            out.push_back(std::filesystem::path(entry.path).filename().string());
        return out;
    };
    EXPECT_EQ(names(ListedEntries(entries, 0)), (std::vector<std::string> { "a.jpg", "b.jpg", "c.png" }));
    EXPECT_EQ(names(ListedEntries(entries, 1)), (std::vector<std::string> { "b.jpg", "c.png" }));

    // a.jpg still exists but is unmodified, so it drops out of the selection once only edited
    // photos are listed.
    EXPECT_EQ(StillListed({ Photo("c.png", false), Photo("a.jpg", false) }, ListedEntries(entries, 1)),
        std::vector<std::u16string> { Photo("c.png", false) });

    // One acceptable photo is enough for a mixed drop.
    EXPECT_TRUE(AcceptsDrop({ Photo("x.psd"), Photo("y.jpg") }));
    EXPECT_FALSE(AcceptsDrop({ Photo("x.tif"), Photo("y.TIFF"), Photo("z.txt") }));
    EXPECT_FALSE(AcceptsDrop({}));
}

} // namespace
