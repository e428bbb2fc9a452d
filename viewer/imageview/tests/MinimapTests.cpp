/*
 * Checks the minimap and its slider in two layers: first the arithmetic alone, then the controls
 * on a shown page window. The geometry and slider mapping tests call plain functions with sizes
 * small enough to work out by hand. The page tests lay a control over a FakePage, which supplies
 * the scroll ranges and records what the control does to it. The mouse handlers are called with
 * zero coordinates and take their point from the cursor, so Cursor has to run before a handler.
 * Painting is checked by reading pixels back after PaintNow, and a control is taken off the frame
 * before its test ends, because the frame outlives it.
 */
#include "OverlayFixture.h"

#include "core/app/CViewerApplication.h"
#include "core/frame/CVirtualFrame.h"
#include "common/settings/CZPRegData.h"
#include "imageview/minimap/CZPBitmapMiniMap.h"
#include "imageview/minimap/CZPBitmapSliderBar.h"
#include "imageview/minimap/IMiniMapPage.h"
#include "imageview/minimap/MiniMapGeometry.h"

#include <cstring>

namespace viewer {

using namespace common;

using namespace imageviewtest;

namespace {

// Exact equality of all four edges, with no tolerance: a rounding change of one pixel in the
// geometry makes a test fail.
bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Printed after a failed SameRect, which by itself would report nothing but false.
std::string Text(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom) + ")";
}

// ---- geometry ---------------------------------------------------------------------------------

// A 142 × 168 minimap: a 128 × 128 inner area at (7, 20), so the scales are exact.
TEST(MinimapGeometry, FitsThePhotoIntoTheInnerAreaAndFramesTheVisiblePart)
{
    // The ranges are written as minimum, maximum, page and position. In the first case 128 / 512
    // gives the scale 0.25, so the photo is 256 * 0.25 = 64 high and starts at 20 + (128 - 64) / 2
    // = 52. The view starts at 7 + 64 * 0.25 = 23 and is 128 * 0.25 = 32 wide.
    struct Case {
        const char* name;
        ScrollRange h, v;
        RECT map, view;
        double scale;
    };
    const Case cases[] = {
        { "twice as wide: full width, centred vertically", { 0, 512, 128, 64 }, { 0, 256, 64, 32 }, { 7, 52, 135, 116 },
            { 23, 60, 55, 76 }, 0.25 },
        { "four times as high: full height, centred across", { 0, 256, 256, 0 }, { 0, 1024, 256, 768 },
            { 55, 20, 87, 148 }, { 55, 116, 87, 148 }, 0.125 },
        { "same shape as the area: the height decides", { 0, 128, 64, 0 }, { 0, 128, 64, 64 }, { 7, 20, 135, 148 },
            { 7, 84, 71, 148 }, 1.0 },
        { "a one-pixel page still shows a one-pixel frame", { 0, 1024, 1, 0 }, { 0, 1024, 1, 0 }, { 7, 20, 135, 148 },
            { 7, 20, 8, 21 }, 0.125 },
        { "positions count from the minimum", { 100, 612, 128, 164 }, { 50, 306, 64, 50 }, { 7, 52, 135, 116 },
            { 23, 52, 55, 68 }, 0.25 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniMapGeometry g;
        // An ASSERT leaves the whole test, so no later check reads a geometry that was not filled
        // in.
        ASSERT_TRUE(ComputeMiniMapGeometry(142, 168, c.h, c.v, g));
        EXPECT_TRUE(SameRect(g.map, c.map)) << Text(g.map);
        EXPECT_TRUE(SameRect(g.view, c.view)) << Text(g.view);
        EXPECT_DOUBLE_EQ(g.scale, c.scale);
    }
    // An empty range keeps what was there.
    MiniMapGeometry kept;
    // Marker values: the two refused calls below have to return false and leave them alone. One
    // has an empty horizontal range, the other a vertical range whose maximum equals its minimum.
    kept.map = { 1, 2, 3, 4 };
    EXPECT_FALSE(ComputeMiniMapGeometry(142, 168, { 0, 0, 0, 0 }, { 0, 100, 10, 0 }, kept));
    EXPECT_FALSE(ComputeMiniMapGeometry(142, 168, { 0, 100, 10, 0 }, { 5, 5, 0, 0 }, kept));
    EXPECT_EQ(kept.map.left, 1);
}

// The view is placed with its middle on the press, then pushed back inside the map. For the press
// at (134, 115) the 32 × 16 view would start at (118, 107), but the map ends at (135, 116), so it
// stops at (103, 100). Dividing the offset from the map's corner by the scale gives the scroll
// position: (103 - 7) / 0.25 = 384, which is 512 - 128.
TEST(MinimapGeometry, APressCentresTheViewOnlyAsFarAsTheMapAndNeverScrollsPastTheEnd)
{
    const ScrollRange h { 0, 512, 128, 64 };
    const ScrollRange v { 0, 256, 64, 32 };
    MiniMapGeometry g;
    ASSERT_TRUE(ComputeMiniMapGeometry(142, 168, h, v, g));
    struct Case {
        const char* name;
        POINT press;
        RECT view;
        POINT scroll;
    };
    const Case cases[] = {
        { "bottom-right corner: held at the edge, at maximum - page", { 134, 115 }, { 103, 100, 135, 116 },
            { 384, 192 } },
        { "top-left corner", { 7, 52 }, { 7, 52, 39, 68 }, { 0, 0 } },
        { "on the centre: nothing moves", { 39, 68 }, { 23, 60, 55, 76 }, { 64, 32 } },
        { "one pixel right of the centre", { 40, 68 }, { 24, 60, 56, 76 }, { 68, 32 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniMapGeometry moved = g;
        // Only the view is replaced. ScrollPositionsFor needs the map's corner and the scale as
        // well, so it gets the whole geometry. One minimap pixel is worth four photo pixels here,
        // which is why a press one pixel off the centre scrolls from 64 to 68.
        moved.view = CentreViewOn(g.view, g.map, c.press.x, c.press.y);
        EXPECT_TRUE(SameRect(moved.view, c.view)) << Text(moved.view);
        const POINT p = ScrollPositionsFor(moved, h, v);
        EXPECT_EQ(p.x, c.scroll.x);
        EXPECT_EQ(p.y, c.scroll.y);
    }
}

// The furthest position that keeps the panel inside is 400 - 100 = 300 across and 300 - 80 = 220
// down. Snapping includes the limit itself: 288 is exactly 12 from 300 and jumps, 287 is 13 away
// and stays. With a snap distance of 0 the position is merely held between 0 and those limits.
TEST(MinimapGeometry, ADraggedMinimapSnapsWithinTwelvePixelsOfAnEdgeAndStaysInside)
{
    struct Case {
        const char* name;
        int x, y, snap;
        POINT expected;
    };
    // A 100 × 80 minimap in a 400 × 300 window.
    const Case cases[] = {
        { "right edge reached at 288", 288, 100, 12, { 300, 100 } },
        { "287 stays", 287, 100, 12, { 287, 100 } },
        { "bottom edge reached at 208", 50, 208, 12, { 50, 220 } },
        { "207 stays", 50, 207, 12, { 50, 207 } },
        { "left and top within 12", 12, 12, 12, { 0, 0 } },
        { "13 stays", 13, 13, 12, { 13, 13 } },
        { "not dragged: only the window holds it", 350, -5, 0, { 300, 0 } },
        { "not dragged: one pixel in stays", 1, 1, 0, { 1, 1 } },
        { "not dragged: at the right edge exactly", 299, 219, 0, { 299, 219 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const POINT p = SnapMiniMapPosition(c.x, c.y, 100, 80, 400, 300, c.snap);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

// Both directions drop the fraction. Value 2 lies at 2 * 90 / 100 = 1.8, so at pixel 1. Going
// back, half a thumb is taken off first: x = 93 gives (93 - 5) * 100 / 90 = 97.7, so 97. Input
// beyond either end is held at that end.
TEST(MinimapSlider, ValueAndPositionMapOverTheTrackWithHalfAThumbAtTheEnds)
{
    // A 100-pixel slider, 10-pixel thumb, range 0 to 100: the thumb travels 90 pixels.
    struct Case {
        int in;
        int out;
    };
    const Case toPos[] = { { -5, 0 }, { 0, 0 }, { 1, 0 }, { 2, 1 }, { 50, 45 }, { 99, 89 }, { 100, 90 }, { 150, 90 } };
    for (const Case& c : toPos)
        EXPECT_EQ(CZPBitmapSliderBar::ValueToPos(c.in, 100, 10, 0, 100), c.out) << "value " << c.in;
    const Case toValue[]
        = { { 0, 0 }, { 5, 0 }, { 6, 1 }, { 50, 50 }, { 93, 97 }, { 94, 98 }, { 95, 100 }, { 120, 100 } };
    for (const Case& c : toValue)
        EXPECT_EQ(CZPBitmapSliderBar::PosToValue(c.in, 100, 10, 0, 100), c.out) << "x " << c.in;
    // The thumb never goes past the right end and never steps back as the value grows; the
    // value read at its middle is the value it shows.
    int last = 0;
    // Walks the whole range, since dropped fractions make neighbouring values share a pixel: 0 and
    // 1 both give position 0. Equal positions are therefore allowed, a step back is not.
    for (int value = 0; value <= 100; ++value) {
        const int pos = CZPBitmapSliderBar::ValueToPos(value, 100, 10, 0, 100);
        EXPECT_GE(pos, last) << "value " << value;
        EXPECT_LE(pos + 10, 100) << "value " << value;
        last = pos;
    }
    // Multiples of ten survive the round trip because 90 / 100 of them is a whole number: 10 goes
    // to pixel 9, and 9 * 100 / 90 is 10 again. Value 1 would come back as 0.
    for (int value : { 0, 10, 50, 90, 100 })
        EXPECT_EQ(CZPBitmapSliderBar::PosToValue(CZPBitmapSliderBar::ValueToPos(value, 100, 10, 0, 100) + 5, 100, 10, 0, 100), value);
    // A range that does not start at 0.
    EXPECT_EQ(CZPBitmapSliderBar::PosToValue(55, 100, 10, 10, 410), 232);
    // The minimum is taken off before scaling and added again on the way back. 210 is 200 above
    // the minimum, and 200 * 90 / 400 = 45. In the other direction (55 - 5) * 400 / 90 = 222, plus
    // 10 makes 232.
    EXPECT_EQ(CZPBitmapSliderBar::ValueToPos(210, 100, 10, 10, 410), 45);
    // A slider no wider than its thumb has one place.
    EXPECT_EQ(CZPBitmapSliderBar::PosToValue(7, 10, 10, 0, 100), 100);
}

// ---- the controls on a page -------------------------------------------------------------------

// A page whose photo is a red left half and a green right half, 512 × 256.
class FakePage : public IMiniMapPage, public CVirtualBaseLayer {
public:
    // Axis 0 is horizontal and any other value is vertical, here and in SetScrollRange. Both work
    // on the public h and v, so a test can read the scroll position straight after a mouse call.
    bool GetScrollRange(int axis, ScrollRange& out) override
    {
        out = axis == 0 ? h : v;
        return true;
    }
    void SetScrollRange(int axis, const ScrollRange& range) override { (axis == 0 ? h : v) = range; }
    // Adds the distances up instead of keeping the last one, so a test can compare the total with
    // the change in scroll position.
    void PanSelected(int dx, int dy) override
    {
        panned.x += dx;
        panned.y += dy;
    }
    void Repaint() override { ++repaints; }
    void RepaintRect(const RECT&) override { ++repaints; }
    // Splits the rectangle it is given rather than a fixed one, so the colour border falls in the
    // middle of the thumbnail at whatever size the minimap asks for. The brushes are GDI objects
    // and have to be deleted after use.
    void DrawPhotoInto(HDC dc, int x, int y, int width, int height) override
    {
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
        const RECT left { x, y, x + width / 2, y + height };
        const RECT right { x + width / 2, y, x + width, y + height };
        FillRect(dc, &left, red);
        FillRect(dc, &right, green);
        DeleteObject(red);
        DeleteObject(green);
    }
    bool IsAnimated() override { return false; }
    void SetDragRunning(bool running) override { dragRunning = running; }
    // The grey 200 is the 0xC8 the pixel checks expect beside the minimap and mix into its blended
    // frame. The rectangle is larger than the 400 × 300 page, so no part is left unpainted.
    void Paint(HDC dc) override
    {
        HBRUSH brush = CreateSolidBrush(RGB(200, 200, 200));
        const RECT all { 0, 0, 1000, 1000 };
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    // Starting ranges match the first geometry case, which puts the map at (7, 52)-(135, 116) and
    // the view at (23, 60)-(55, 76). Changing them moves the pixels probed in the tests below.
    ScrollRange h { 0, 512, 128, 64 };
    ScrollRange v { 0, 256, 64, 32 };
    POINT panned {};
    int repaints { 0 };
    bool dragRunning { false };
};

class MinimapOnPage : public PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        // The package holds the close button's picture with four 12 × 12 states, so it is opened
        // before a test creates a minimap.
        OpenPackage({ { "/Assets/Images/Main/NaviLayer/btn_layer_close_01.png", 12, 12,
            { 0xFFE0E0E0, 0xFFFFFF00, 0xFF00FFFF, 0xFF808080 } } });
        OpenPage(100, 100, 400, 300);
        m_page.SetRect(0, 0, 400, 300);
        m_frame.AddLayer(&m_page);
    }
    void TearDown() override
    {
        // The page layer is a member of this class and is destroyed before the frame in the base
        // class. Taking it off first means the frame never holds a pointer to a dead layer.
        m_frame.RemoveLayer(&m_page);
        PageTest::TearDown();
        CViewerApplication::DestroyInstance();
    }

    FakePage m_page;
};

TEST_F(MinimapOnPage, DrawsTheDimmedPhotoWithTheVisiblePartBrightAndFramed)
{
    CZPBitmapMiniMap map(nullptr, &m_page);
    CZPRegData settings;
    map.SetSettings(&settings);
    // The rectangle is given by its edges: 342 - 200 = 142 wide and 268 - 100 = 168 high, the same
    // size that OnSize is told below.
    map.Attach(&m_frame, nullptr, 1, 200, 100, 342, 268);
    map.SetOpacity(179);
    map.OnSize(142, 168);
    map.SetLabel(u"125%");
    map.SetVisible(1);
    ASSERT_TRUE(map.HasThumbnail());
    m_frame.AddLayer(&map);
    PaintNow();
    Screenshot(m_window, "minimap");
    // Map (7, 52)-(135, 116) and view (23, 60)-(55, 76) inside the minimap at (200, 100).
    EXPECT_EQ(At(200 + 30, 100 + 70), 0xFF0000u); // red, unblended, inside the view
    EXPECT_EQ(At(200 + 23, 100 + 60), 0x1B90FFu); // the view's outline
    // The right and bottom edges of a RECT lie outside it, so the view's last pixel is (54, 75),
    // not (55, 76).
    EXPECT_EQ(At(200 + 54, 100 + 75), 0x1B90FFu);
    // x = 100 is right of the map's middle at 7 + 64 = 71, hence green. The checks accept a band
    // of brightness, not one exact value: clearly darker than the photo's 0xFF, with little red.
    const uint32_t dimmed = At(200 + 100, 100 + 100); // green half, outside the view
    EXPECT_GT((dimmed >> 8) & 0xFF, 0x70u);
    EXPECT_LT((dimmed >> 8) & 0xFF, 0xA0u);
    EXPECT_LT((dimmed >> 16) & 0xFF, 0x30u);
    EXPECT_EQ(At(199, 99), 0xC8C8C8u); // the page outside the minimap
    // 229 of 256 parts are black, so 27 parts of the page's 0xC8 remain: 200 * 27 / 256 = 21, or
    // 0x15 in the three channels.
    EXPECT_EQ(At(200, 100), 0x000000u + ((0xC8 * 27) >> 8) * 0x010101u); // black frame blended at 229
    // The close button (12 wide) sits 6 from the right and 7 from the top.
    EXPECT_EQ(At(200 + 142 - 6 - 6, 100 + 12), 0xE0E0E0u);
    // The label is drawn in white somewhere in its strip.
    bool white = false;
    for (int x = 7; x < 135; ++x)
        for (int y = 168 - 16; y < 168 - 5; ++y)
            white = white || At(200 + x, 100 + y) > 0xD0D0D0u;
    EXPECT_TRUE(white);
    m_frame.RemoveLayer(&map);
}

TEST_F(MinimapOnPage, PressingAndDraggingScrollThePageAndClosingFitsThePhoto)
{
    CZPBitmapMiniMap map(nullptr, &m_page);
    CZPRegData settings;
    // Both settings start at values other than the ones expected after closing, so the checks at
    // the end prove that the close button wrote them.
    settings.SetLockShowingPhoto(0, 1);
    settings.SetHowToFitShowingPhoto(0, 4);
    map.SetSettings(&settings);
    map.Attach(&m_frame, nullptr, 1, 200, 100, 342, 268);
    map.SetOpacity(179);
    map.OnSize(142, 168);
    m_frame.AddLayer(&map);

    // A press on the bottom-right corner of the map: at the end of both ranges.
    Cursor(200 + 134, 100 + 115);
    EXPECT_EQ(map.HitTest(200 + 134, 100 + 115), CZPBitmapMiniMap::kHitMap);
    EXPECT_EQ(map.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    EXPECT_EQ(m_page.h.position, 384);
    EXPECT_EQ(m_page.v.position, 192);
    // The page is told the distance as well as the new position: from 64 to 384 is 320 across,
    // from 32 to 192 is 160 down.
    EXPECT_EQ(m_page.panned.x, 384 - 64);
    EXPECT_EQ(m_page.panned.y, 192 - 32);
    EXPECT_EQ(m_frame.GetCaptureLayer(), &map);
    RECT r {};
    map.GetRect(&r);
    EXPECT_EQ(r.left, 200); // the panel did not move
    // Dragging left by 40 pixels: the view follows, the page scrolls back.
    Cursor(200 + 94, 100 + 115);
    map.OnMouseMove(MK_LBUTTON, 0, 0);
    EXPECT_TRUE(m_page.dragRunning);
    // A drag shifts the view by the cursor's own movement, here 134 - 94 = 40 pixels. It does not
    // centre the view on the cursor again, which would give 94 - 16 = 78 instead of 63. The page
    // then stands at (63 - 7) * 4 = 224.
    EXPECT_EQ(map.Geometry().view.left, 103 - 40);
    EXPECT_EQ(m_page.h.position, (103 - 40 - 7) * 4);
    map.OnLButtonUp(0, 0, 0);
    EXPECT_FALSE(m_page.dragRunning);
    EXPECT_EQ(m_frame.GetCaptureLayer(), nullptr);

    // Released over the close button: fit the photo, lock off.
    const RECT close = map.CloseButtonRect();
    // The rectangle is in page coordinates already, so the minimap's position is not added.
    Cursor(close.left + 2, close.top + 2);
    map.OnMouseMove(0, 0, 0);
    EXPECT_EQ(map.IsCloseHot(), 1);
    map.OnLButtonDown(MK_LBUTTON, 0, 0);
    map.OnLButtonUp(0, 0, 0);
    EXPECT_EQ(settings.GetLockShowingPhoto(), 0);
    EXPECT_EQ(settings.GetHowToFitShowingPhoto(), 1);

    // Elsewhere on the panel (hit code 1) the whole minimap is dragged.
    Cursor(200 + 3, 100 + 150);
    EXPECT_EQ(map.HitTest(200 + 3, 100 + 150), 1);
    map.OnLButtonDown(MK_LBUTTON, 0, 0);
    EXPECT_EQ(map.IsDragging(), 1);
    Cursor(10, 100 + 150);
    // The panel keeps its distance from the cursor: 3 pixels in when pressed, so with the cursor
    // at 10 its left edge would be at 7. That is within the snap distance, so it ends at 0.
    map.OnMouseMove(MK_LBUTTON, 0, 0);
    map.GetRect(&r);
    EXPECT_EQ(r.left, 0); // within 12 of the left edge: snapped
    map.OnLButtonUp(0, 0, 0);
    m_frame.RemoveLayer(&map);
}

TEST_F(MinimapOnPage, SliderFollowsTheDragAndTellsMovesAndTheRelease)
{
    ATL::CImage track;
    track.Create(200, 10, 32, ATL::CImage::createAlphaChannel);
    ATL::CImage thumb;
    thumb.Create(40, 10, 32, ATL::CImage::createAlphaChannel);
    // The track picture holds two halves of 100 pixels, first the empty look and then the filled
    // one. The thumb picture holds four states of 10 pixels, with the normal one first and the
    // disabled one last.
    const uint32_t trackColours[2] = { 0xFF404040, 0xFF0080FF };
    const uint32_t thumbColours[4] = { 0xFFFFFFFF, 0xFFFFFF00, 0xFFFF8000, 0xFF808080 };
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 200; ++x)
            std::memcpy(
                static_cast<uint8_t*>(track.GetBits()) + y * track.GetPitch() + x * 4, &trackColours[x / 100], 4);
        for (int x = 0; x < 40; ++x)
            std::memcpy(
                static_cast<uint8_t*>(thumb.GetBits()) + y * thumb.GetPitch() + x * 4, &thumbColours[x / 10], 4);
    }
    CZPBitmapSliderBar slider(nullptr, 10, 10);
    slider.Attach(&m_frame, nullptr, 1010, 50, 50, 150, 60);
    ASSERT_EQ(slider.SetTrackImage(&track), 1);
    ASSERT_EQ(slider.SetImage(&thumb), 1);
    slider.SetRange(0, 100);
    slider.SetValue(50);
    slider.SetOpacity(179);
    m_frame.AddLayer(&slider);
    PaintNow();
    // Blended colours end one step short of the picture: 0xFF shows as 0xFE and 0x80 as 0x7F. The
    // empty track further right shows its 0x40 unchanged.
    EXPECT_EQ(At(50 + 20, 55), 0x007FFEu); // filled up to the thumb
    EXPECT_EQ(At(50 + 46, 55), 0xFEFEFEu); // the thumb at 45, halfway along its 90-pixel travel
    EXPECT_EQ(At(50 + 44, 55), 0x007FFEu);
    EXPECT_EQ(At(50 + 80, 55), 0x404040u); // the empty track after it

    // The press alone already moves the thumb: 3 is less than half a thumb, so the value jumps
    // from 50 to 0 and the first message is sent. Dragging to 97, past the last thumb middle at
    // 95, gives 100.
    Cursor(50 + 3, 55); // within half a thumb of the left end
    EXPECT_EQ(slider.OnLButtonDown(MK_LBUTTON, 0, 0), 1);
    EXPECT_EQ(slider.GetValue(), 0);
    EXPECT_EQ(slider.GetVisualState(), CZPBitmapSliderBar::kDragging);
    Cursor(50 + 97, 55);
    slider.OnMouseMove(MK_LBUTTON, 0, 0);
    EXPECT_EQ(slider.GetValue(), 100);
    slider.OnLButtonUp(0, 0, 0);
    // The filter takes just the two slider messages off the queue. Expected are one move for the
    // press, one for the drag and one release, with the control's id in wParam and the value in
    // lParam.
    auto seen = Drain(m_window, 33768, 33769);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, UINT(kNotifySliderMoved));
    EXPECT_EQ(seen[0].wParam, 1010u);
    EXPECT_EQ(seen[0].lParam, 0);
    EXPECT_EQ(seen[1].lParam, 100);
    EXPECT_EQ(seen[2].message, UINT(kNotifySliderReleased));
    EXPECT_EQ(seen[2].lParam, 100);

    slider.SetEnabled(0);
    EXPECT_EQ(slider.OnLButtonDown(MK_LBUTTON, 0, 0), 0);
    PaintNow();
    // The value is still 100, so the thumb covers pixels 90 to 99 and 95 lies inside it.
    EXPECT_EQ(At(50 + 95, 55), 0x7F7F7Fu); // disabled thumb frame at the right end
    m_frame.RemoveLayer(&slider);
}

} // namespace

} // namespace viewer
