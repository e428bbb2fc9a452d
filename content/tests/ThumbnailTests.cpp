/*
 * Fakes stand in for real bitmaps so that a photo content's thumbnail rules can be checked through
 * the numbers it reports. SetUp installs the bitmap operations and an update hook, both global to
 * the content model, then makes one content. The tests pass fakes to SetThumbnail and read back
 * the size, the state, the recorded events and the rectangle handed to the draw operation.
 * TearDown must undo both registrations, because their lambdas hold the fixture's address.
 */
#include "content/folders/CZPContentBase.h"
#include "content/folders/CZPContentObserver.h"
#include "content/folders/ContentId.h"

#include <gtest/gtest.h>

#include <map>

using namespace content;

namespace {

// Stand-in bitmaps: the content model only hands them to the installed operations.
struct FakeBitmap {
    int32_t width;
    int32_t height;
};

// The deleter does nothing because the fake lives on the test's stack. The content may still hold
// this pointer when TearDown runs, after the fake is gone, so releasing it must not touch the
// memory.
BitmapPtr Make(FakeBitmap& fake)
{
    return BitmapPtr(reinterpret_cast<IZPBitmap*>(&fake), [](IZPBitmap*) {});
}

FakeBitmap& Fake(IZPBitmap& bitmap)
{
    return *reinterpret_cast<FakeBitmap*>(&bitmap);
}

class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        ThumbnailBitmapOps ops;
        ops.width = [](IZPBitmap& b) { return Fake(b).width; };
        ops.height = [](IZPBitmap& b) { return Fake(b).height; };
        // Ten times the bitmap size, so a source size can't be mistaken for the thumbnail size: a
        // 120 by 90 fake reports 1200 by 900.
        ops.fileWidth = [](IZPBitmap& b) { return Fake(b).width * 10; };
        ops.fileHeight = [](IZPBitmap& b) { return Fake(b).height * 10; };
        ops.draw = [this](IZPBitmap&, HDC, const RECT*, const RECT*, const RECT* dest, const RECT*, DWORD flags) {
            m_drawn = *dest;
            m_flags = flags;
            return TRUE;
        };
        SetThumbnailBitmapOps(std::move(ops));
        m_cookie = CZPContentObserver::Instance().HookThumbNailUpdated(
            [this](const FolderRef&, const ContentRef&, int32_t large) { m_events.push_back(large); });
        int32_t id = NextContentId();
        m_content = new CZPPhotoContent(id, nullptr, nullptr, u"a.jpg");
    }
    void TearDown() override
    {
        m_content->Release();
        CZPContentObserver::Instance().Unhook(m_cookie);
        SetThumbnailBitmapOps({});
    }

    CZPPhotoContent* m_content { nullptr };
    CZPContentObserver::Cookie m_cookie {};
    std::vector<int32_t> m_events;
    RECT m_drawn {};
    DWORD m_flags { 0 };
};

TEST_F(Thumbnails, ReplacedOnlyWhenBothDimensionsDiffer)
{
    FakeBitmap first { 100, 80 }, sameWidth { 100, 90 }, other { 120, 90 };
    int32_t large = 1, ignored = 0, state = 3;
    m_content->SetThumbnail(Make(first), large, ignored, state);
    EXPECT_TRUE(m_content->HasThumbnail(large));
    EXPECT_EQ(m_content->GetThumbnailState(), 3);
    // The new bitmap is 100 by 90 against the stored 100 by 80. The equal width is enough to keep
    // the old one, although the height changed.
    m_content->SetThumbnail(Make(sameWidth), large, ignored, state);
    int32_t w = 0, h = 0;
    m_content->GetThumbnailSize(large, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(100, 80)) << "kept";
    m_content->SetThumbnail(Make(other), large, ignored, state);
    m_content->GetThumbnailSize(large, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(120, 90));
    m_content->GetThumbnailSourceSize(large, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1200, 900));
    // Three calls give two events: the bitmap that was not taken sends none. Each value is the
    // large flag.
    EXPECT_EQ(m_events, (std::vector<int32_t> { 1, 1 }));

    int32_t small = 0;
    EXPECT_FALSE(m_content->HasThumbnail(small));
    m_content->ReleaseThumbnail(large);
    EXPECT_FALSE(m_content->HasThumbnail(large));
    EXPECT_EQ(m_content->GetThumbnailState(), 0);
    m_content->GetThumbnailSize(large, w, h);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(0, 0));
}

TEST_F(Thumbnails, FitCentresASmallerThumbnail)
{
    FakeBitmap bitmap { 100, 80 };
    int32_t large = 0, ignored = 0, state = 1, hq = 1, centre = 1;
    RECT out {};
    EXPECT_FALSE(m_content->DrawThumbnailFit(out, nullptr, 10, 10, 200, 200, large, hq, centre))
        << "nothing to draw yet";
    m_content->SetThumbnail(Make(bitmap), large, ignored, state);
    EXPECT_TRUE(m_content->DrawThumbnailFit(out, nullptr, 10, 10, 200, 200, large, hq, centre));
    // Centring keeps the 100 by 80 size inside the 200 by 200 area at 10,10: left is 10 + (200 -
    // 100) / 2 = 60 and top is 10 + (200 - 80) / 2 = 70.
    EXPECT_EQ(out.left, 60);
    EXPECT_EQ(out.top, 70);
    EXPECT_EQ(out.right, 160);
    EXPECT_EQ(out.bottom, 150);
    EXPECT_EQ(m_drawn.left, 60);
    EXPECT_EQ(m_flags, 512u);
    centre = 0;
    hq = 0;
    m_content->DrawThumbnailFit(out, nullptr, 10, 10, 200, 200, large, hq, centre);
    // Without centring the picture grows to the full width, so right is 10 + 200 = 210.
    EXPECT_EQ(out.right, 210);
    EXPECT_EQ(m_flags, 0u);
}

} // namespace
