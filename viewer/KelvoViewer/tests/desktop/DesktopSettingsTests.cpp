// The real-display tier: a setting changed in the settings dialog acts as soon as "확인" is
// clicked, on the window that is open, without a restart.

#include "DesktopSession.h"

#include "ExifFiles.h"
#include "thumbs/tests/ThumbsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace viewer {

namespace {

namespace fs = std::filesystem;
using viewertest::DesktopSession;
using viewertest::DesktopWindow;
using Wm = DesktopSession::Wm;
using DesktopSettingsTest = viewertest::DesktopTest;

// Spots of the settings dialog, from its top-left corner.
constexpr int kViewPageX = 27, kViewPageY = 103; // "보기"
constexpr int kAutoRotateX = 163, kAutoRotateY = 87; // "사진 방향 정보대로 자동 회전"
constexpr int kThumbRoundX = 163, kThumbRoundY = 109; // "썸네일 모서리를 둥글게"
constexpr int kOkX = 327, kOkY = 393; // "확인"
// The dot of a chosen page's round button.
constexpr uint32_t kChosenDot = 0x2F80ED;

bool Near(uint32_t pixel, uint32_t rgb)
{
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    for (int shift : { 16, 8, 0 })
        if (std::abs(channel(pixel, shift) - channel(rgb, shift)) > 30)
            return false;
    return true;
}

struct Box {
    int left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
};

// The bounding box of the pixels of about this colour in the area (screen coordinates), empty
// when there are none.
Box ColourBox(DesktopSession& desk, const DesktopWindow& area, uint32_t rgb)
{
    Box box { area.width, area.height, 0, 0 };
    const auto pixels = desk.Grab(area.x, area.y, area.width, area.height);
    if (pixels.size() != size_t(area.width) * area.height)
        return {};
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
            if (Near(pixels[size_t(y) * area.width + x], rgb)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    if (box.right <= box.left)
        return {};
    return { box.left + area.x, box.top + area.y, box.right + area.x, box.bottom + area.y };
}

bool Taller(const Box& r)
{
    return r.bottom - r.top > r.right - r.left + 20;
}

bool Wider(const Box& r)
{
    return r.right - r.left > r.bottom - r.top + 20;
}

// Whether the box about this point shows its tick (the box fills with the chosen blue).
bool Ticked(DesktopSession& desk, int x, int y)
{
    const auto pixels = desk.Grab(x - 4, y - 4, 9, 9);
    return std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return Near(p, kChosenDot); });
}

// F8, "보기", a click on one box of that page (ticked at first), "확인" once the box shows the
// change: the dialog is gone after.
void ToggleViewSetting(DesktopSession& desk, const DesktopWindow& frame, int boxX, int boxY)
{
    desk.Click(frame.x + frame.width / 2, frame.y + frame.height / 2);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == frame.id; }))
        << "the frame never got the keyboard";
    desk.Key("F8");
    const auto settings = desk.WaitForWindow(DesktopSession::DialogOver(frame));
    ASSERT_TRUE(settings) << "F8 opened nothing";
    ASSERT_TRUE(desk.WaitDrawnAt(settings->x + kOkX, settings->y + kOkY));
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return desk.FocusWindow() == settings->id; }))
        << "the settings never got the keyboard";
    desk.Click(settings->x + kViewPageX, settings->y + kViewPageY);
    ASSERT_TRUE(DesktopSession::WaitUntil(
        [&] { return desk.Pixel(settings->x + kViewPageX, settings->y + kViewPageY) == kChosenDot; }))
        << "the View page did not come";
    const int x = settings->x + boxX, y = settings->y + boxY;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return Ticked(desk, x, y); })) << "the box is not shown ticked";
    desk.Click(x, y);
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return !Ticked(desk, x, y); })) << "the click left the box ticked";
    desk.Click(settings->x + kOkX, settings->y + kOkY);
    ASSERT_TRUE(desk.WaitForNoWindow(DesktopSession::DialogOver(frame))) << "확인 did not close the settings";
}

// A photo turned by its EXIF shows upright while automatic rotation is on; unticking it turns
// the open photo back at once.
TEST_P(DesktopSettingsTest, AutomaticRotationActsOnTheOpenPhotoAtOnce)
{
    ASSERT_DESKTOP_READY(m_desk);
    constexpr uint32_t kRed = 0xC82828;
    const fs::path photo = m_desk.Photos() / "turned.jpg";
    ASSERT_TRUE(thumbstest::WritePhoto(photo, 480, 240, 0xC8, 0x28, 0x28));
    glimmora::test::WriteExif(photo, { { "Exif.Image.Orientation", "6" } });
    m_desk.MarkViewerAsDefault();
    m_desk.StartViewer({ photo.string() });
    const auto frame = m_desk.WaitForWindow(
        [](const DesktopWindow& w) { return DesktopSession::MainFrame()(w) && w.title.rfind("turned.jpg", 0) == 0; });
    ASSERT_TRUE(frame) << "no photo window";
    // The page above the bars: the strip below shows the photo's thumbnail too.
    DesktopWindow page = *frame;
    page.y += 30;
    page.height -= 150;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] { return Taller(ColourBox(m_desk, page, kRed)); }))
        << "the photo is not shown upright";
    ToggleViewSetting(m_desk, *frame, kAutoRotateX, kAutoRotateY);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(DesktopSession::WaitUntil([&] { return Wider(ColourBox(m_desk, page, kRed)); }))
        << "the open photo kept its turn";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

// Unticking rounded thumbnails squares the corners of the list's thumbnails at once.
TEST_P(DesktopSettingsTest, SquareThumbnailCornersShowAtOnce)
{
    ASSERT_DESKTOP_READY(m_desk);
    const auto frame = m_desk.StartOnOnePhoto();
    ASSERT_TRUE(frame) << "no main window";
    Box thumb;
    ASSERT_TRUE(DesktopSession::WaitUntil([&] {
        thumb = ColourBox(m_desk, *frame, DesktopSession::kPhotoRed);
        return thumb.right - thumb.left > 40;
    })) << "no thumbnail";
    // Rounded: the corner of the thumbnail's box is not the photo's.
    EXPECT_NE(m_desk.Pixel(thumb.left, thumb.top), DesktopSession::kPhotoRed);
    ToggleViewSetting(m_desk, *frame, kThumbRoundX, kThumbRoundY);
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(DesktopSession::WaitUntil([&] {
        const Box now = ColourBox(m_desk, *frame, DesktopSession::kPhotoRed);
        return now.right > now.left && m_desk.Pixel(now.left, now.top) == DesktopSession::kPhotoRed;
    })) << "the corners stayed round";
    EXPECT_EQ(m_desk.EndViewer(), 0);
}

INSTANTIATE_TEST_SUITE_P(Desktop, DesktopSettingsTest, testing::Values(Wm::Bare, Wm::Openbox), viewertest::DesktopWmName);

} // namespace

} // namespace viewer
