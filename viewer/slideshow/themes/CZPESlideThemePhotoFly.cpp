/*
 * Shows photos in batches of framed prints that fly in, take turns at the centre and fly out
 * again. LoadBatch collects the photos and their sizes, and Layout picks a table row that gives
 * the prints their frames and places. StartBatchDecodes follows the order of flight, so it has to
 * run after both the layout and the change of angle. RenderFrame draws through DrawFrame, which
 * chooses DrawFly or DrawShow by the frame count, and DrawPrint has a photo uploaded when its
 * print first comes into view. These steps share m_prints, m_pixelSize and g_flyAngle.
 */
#include "slideshow/themes/CZPESlideThemePhotoFly.h"

#include "slideshow/photos/IZPEPhotoResouce.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <memory>

namespace viewer {

namespace slideshow {
namespace {

constexpr float kFlyPi = 3.1415927f;
// Depth of the plane in which the background and the prints lie; m_pixelSize is worked out for
// this distance.
constexpr float kPrintZ = -6.0f;

// The direction of the next batch; one PhotoFly theme runs at a time.
std::atomic<int> g_flyAngle { 0 };

// Tangent of half the 60 degree view angle that Init sets: at distance d the view reaches about
// 0.577 d above and below its centre.
float Tan30()
{
    return static_cast<float>(std::tan(static_cast<double>(0.5235987901687622f)));
}

} // namespace

// A row is found by the number of photos, whether the first is landscape, and how many are. For n
// photos from 1 to 7 there are 2n rows, one for each possible mix. A slot gives its orientation,
// frame record, place and the slot it is placed against. That anchor must stand earlier in the
// row, because Layout places the slots in one pass. Landscape slots use frames 2 to 5 and portrait
// ones 6 to 10. The number of landscape slots must equal the row's third field, or Layout cannot
// seat the prints.
const std::vector<FlyLayoutRow>& CZPESlideThemePhotoFly::LayoutTable()
{
    static const std::vector<FlyLayoutRow> kRows = {
    { 1, true, 1, { { true, 2, kOrigin, 0 } } },
    { 1, false, 0, { { false, 6, kOrigin, 0 } } },
    { 2, true, 2, { { true, 2, kOrigin, 0 }, { true, 4, kRightTop, 0 } } },
    { 2, true, 1, { { true, 2, kOrigin, 0 }, { false, 8, kRightTop, 0 } } },
    { 2, false, 1, { { false, 6, kOrigin, 0 }, { true, 4, kRightTop, 0 } } },
    { 2, false, 0, { { false, 6, kOrigin, 0 }, { false, 8, kRightTop, 0 } } },
    { 3, true, 3, { { true, 2, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { true, 5, kLeftBottom, 0 } } },
    { 3, true, 2, { { true, 2, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { false, 10, kBelowLeft, 1 } } },
    { 3, true, 1, { { true, 2, kOrigin, 0 }, { false, 8, kRightTop, 0 }, { false, 10, kBelowLeft, 1 } } },
    { 3, false, 2, { { false, 6, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { true, 5, kLeftBottom, 0 } } },
    { 3, false, 1, { { false, 6, kOrigin, 0 }, { false, 8, kRightTop, 0 }, { true, 5, kLeftBottom, 0 } } },
    { 3, false, 0, { { false, 6, kOrigin, 0 }, { false, 8, kRightTop, 0 }, { false, 10, kBelowLeft, 1 } } },
    { 4, true, 4, { { true, 2, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { true, 4, kLeftTop, 0 }, { true, 5, kBelowRight, 2 } } },
    { 4, true, 3, { { true, 2, kOrigin, 0 }, { true, 4, kLeftTop, 0 }, { false, 8, kBelowRight, 1 }, { true, 5, kLeftTop, 2 } } },
    { 4, true, 2, { { true, 2, kOrigin, 0 }, { false, 10, kBelowRight, 0 }, { false, 10, kBelowLeft, 0 }, { true, 4, kRightTop, 2 } } },
    { 4, true, 1, { { true, 2, kOrigin, 0 }, { false, 8, kLeftTop, 0 }, { false, 8, kRightTop, 0 }, { false, 10, kBelowLeft, 2 } } },
    { 4, false, 3, { { false, 6, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { true, 5, kBelowLeft, 1 }, { true, 4, kLeftBottom, 0 } } },
    { 4, false, 2, { { false, 6, kOrigin, 0 }, { true, 4, kRightTop, 0 }, { true, 4, kBelowLeft, 1 }, { false, 8, kLeftTop, 0 } } },
    { 4, false, 1, { { false, 6, kOrigin, 0 }, { false, 8, kLeftTop, 0 }, { false, 10, kBelowRight, 1 }, { true, 4, kLeftTop, 2 } } },
    { 4, false, 0, { { false, 6, kOrigin, 0 }, { false, 8, kRightTop, 0 }, { false, 8, kLeftTop, 0 }, { false, 10, kBelowLeft, 1 } } },
    { 5, true, 5, { { true, 2, kOrigin, 0 }, { true, 4, kLeftTop, 0 }, { true, 5, kBelowRight, 1 }, { true, 4, kBelowRight, 0 }, { true, 5, kLeftTop, 3 } } },
    { 5, true, 4, { { true, 2, kOrigin, 0 }, { true, 4, kLeftTop, 0 }, { false, 10, kBelowRight, 1 }, { true, 4, kBelowRight, 0 }, { true, 5, kLeftTop, 3 } } },
    { 5, true, 3, { { true, 2, kOrigin, 0 }, { false, 8, kLeftBottom, 0 }, { false, 10, kAboveRight, 1 }, { true, 4, kBelowRight, 0 }, { true, 5, kLeftTop, 3 } } },
    { 5, true, 2, { { true, 2, kOrigin, 0 }, { false, 8, kLeftBottom, 0 }, { false, 10, kAboveRight, 1 }, { true, 4, kBelowRight, 0 }, { false, 10, kLeftTop, 3 } } },
    { 5, true, 1, { { true, 2, kOrigin, 0 }, { false, 8, kRightTop, 0 }, { false, 10, kBelowLeft, 1 }, { false, 8, kBelowLeft, 0 }, { false, 10, kRightTop, 3 } } },
    { 5, false, 4, { { false, 6, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { true, 5, kAboveLeft, 3 } } },
    { 5, false, 3, { { false, 6, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 4, kLeftBottom, 1 }, { false, 8, kAboveRight, 1 }, { true, 5, kLeftBottom, 3 } } },
    { 5, false, 2, { { false, 6, kOrigin, 0 }, { false, 7, kRightBottom, 0 }, { true, 4, kLeftBottom, 0 }, { false, 10, kBelowLeft, 0 }, { true, 4, kBelowRight, 0 } } },
    { 5, false, 1, { { false, 6, kOrigin, 0 }, { false, 8, kRightBottom, 0 }, { false, 10, kAboveLeft, 1 }, { false, 8, kLeftBottom, 0 }, { true, 4, kAboveRight, 3 } } },
    { 5, false, 0, { { false, 6, kOrigin, 0 }, { false, 8, kRightBottom, 0 }, { false, 10, kAboveLeft, 1 }, { false, 8, kLeftBottom, 0 }, { false, 10, kAboveRight, 3 } } },
    { 6, true, 6, { { true, 2, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kBelowRight, 1 }, { true, 4, kRightTop, 2 }, { true, 5, kRightTop, 3 }, { true, 5, kAboveRight, 1 } } },
    { 6, true, 5, { { true, 2, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kBelowRight, 1 }, { true, 4, kRightTop, 2 }, { true, 5, kRightTop, 3 }, { false, 9, kAboveRight, 1 } } },
    { 6, true, 4, { { true, 2, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kBelowRight, 1 }, { true, 4, kRightTop, 2 }, { false, 8, kRightTop, 3 }, { false, 9, kAboveRight, 1 } } },
    { 6, true, 3, { { true, 2, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { true, 4, kBelowLeft, 0 }, { false, 10, kBelowRight, 1 }, { false, 8, kRightTop, 2 }, { false, 9, kAboveRight, 1 } } },
    { 6, true, 2, { { true, 2, kOrigin, 0 }, { true, 4, kLeftBottom, 0 }, { false, 8, kBelowLeft, 0 }, { false, 10, kBelowRight, 1 }, { false, 8, kRightTop, 2 }, { false, 9, kAboveRight, 1 } } },
    { 6, true, 1, { { true, 2, kOrigin, 0 }, { false, 8, kLeftBottom, 0 }, { false, 8, kBelowLeft, 0 }, { false, 10, kBelowRight, 1 }, { false, 8, kRightTop, 2 }, { false, 9, kAboveRight, 1 } } },
    { 6, false, 5, { { false, 6, kOrigin, 0 }, { true, 4, kRightBottom, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kAboveRight, 2 }, { true, 4, kBelowLeft, 0 }, { true, 5, kLeftTop, 4 } } },
    { 6, false, 4, { { false, 6, kOrigin, 0 }, { true, 4, kRightBottom, 0 }, { true, 4, kLeftBottom, 0 }, { false, 8, kAboveLeft, 1 }, { true, 4, kBelowLeft, 0 }, { true, 5, kLeftTop, 4 } } },
    { 6, false, 3, { { false, 6, kOrigin, 0 }, { true, 4, kRightBottom, 0 }, { false, 8, kLeftBottom, 0 }, { false, 8, kAboveLeft, 1 }, { true, 4, kBelowLeft, 0 }, { true, 5, kLeftTop, 4 } } },
    { 6, false, 2, { { false, 6, kOrigin, 0 }, { false, 7, kRightBottom, 0 }, { false, 10, kBelowLeft, 0 }, { true, 4, kLeftBottom, 0 }, { true, 4, kBelowRight, 0 }, { false, 10, kAboveRight, 3 } } },
    { 6, false, 1, { { false, 6, kOrigin, 0 }, { false, 7, kRightBottom, 0 }, { false, 10, kBelowLeft, 0 }, { false, 8, kLeftBottom, 0 }, { true, 4, kBelowRight, 0 }, { false, 10, kAboveRight, 3 } } },
    { 6, false, 0, { { false, 6, kOrigin, 0 }, { false, 7, kRightBottom, 0 }, { false, 10, kBelowLeft, 0 }, { false, 8, kBelowRight, 0 }, { false, 8, kLeftBottom, 0 }, { false, 10, kAboveRight, 4 } } },
    { 7, true, 7, { { true, 2, kOrigin, 0 }, { true, 3, kLeftBottom, 0 }, { true, 5, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { true, 5, kAboveLeft, 3 }, { true, 4, kBelowRight, 0 }, { true, 5, kLeftTop, 5 } } },
    { 7, true, 6, { { true, 2, kOrigin, 0 }, { true, 3, kLeftBottom, 0 }, { true, 5, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { false, 8, kAboveLeft, 3 }, { true, 4, kBelowRight, 0 }, { true, 5, kLeftTop, 5 } } },
    { 7, true, 5, { { true, 2, kOrigin, 0 }, { false, 8, kRightBottom, 0 }, { true, 4, kLeftBottom, 0 }, { true, 5, kBelowRight, 2 }, { true, 5, kAboveRight, 2 }, { true, 4, kBelowLeft, 0 }, { false, 10, kRightTop, 5 } } },
    { 7, true, 4, { { true, 2, kOrigin, 0 }, { true, 5, kAboveRight, 0 }, { false, 7, kRightTop, 1 }, { false, 10, kBelowLeft, 2 }, { true, 4, kBelowLeft, 3 }, { true, 4, kBelowRight, 0 }, { false, 9, kLeftTop, 5 } } },
    { 7, true, 3, { { true, 2, kOrigin, 0 }, { true, 5, kLeftTop, 0 }, { false, 7, kBelowRight, 1 }, { false, 8, kBelowLeft, 0 }, { false, 10, kRightTop, 3 }, { true, 4, kRightBottom, 0 }, { false, 9, kAboveLeft, 5 } } },
    { 7, true, 2, { { true, 2, kOrigin, 0 }, { true, 5, kAboveRight, 0 }, { false, 7, kRightTop, 1 }, { false, 10, kBelowLeft, 2 }, { false, 8, kRightTop, 3 }, { false, 8, kBelowRight, 0 }, { false, 9, kLeftTop, 5 } } },
    { 7, true, 1, { { true, 2, kOrigin, 0 }, { false, 10, kAboveRight, 0 }, { false, 7, kRightTop, 1 }, { false, 10, kBelowLeft, 2 }, { false, 8, kRightTop, 3 }, { false, 8, kBelowRight, 0 }, { false, 9, kLeftTop, 5 } } },
    { 7, false, 6, { { false, 6, kOrigin, 0 }, { true, 3, kLeftBottom, 0 }, { true, 5, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { true, 5, kBelowLeft, 3 }, { true, 4, kBelowRight, 0 }, { true, 4, kAboveLeft, 3 } } },
    { 7, false, 5, { { false, 6, kOrigin, 0 }, { false, 7, kLeftBottom, 0 }, { true, 5, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { true, 5, kBelowLeft, 3 }, { true, 4, kBelowRight, 0 }, { true, 4, kAboveLeft, 3 } } },
    { 7, false, 4, { { false, 6, kOrigin, 0 }, { true, 3, kLeftBottom, 0 }, { true, 4, kAboveRight, 1 }, { true, 5, kLeftBottom, 2 }, { true, 4, kBelowLeft, 0 }, { false, 10, kLeftTop, 4 }, { false, 7, kRightBottom, 0 } } },
    { 7, false, 3, { { false, 6, kOrigin, 0 }, { false, 8, kLeftBottom, 0 }, { false, 10, kAboveRight, 1 }, { true, 3, kRightBottom, 0 }, { true, 4, kAboveLeft, 3 }, { false, 9, kBelowRight, 0 }, { true, 4, kLeftTop, 5 } } },
    { 7, false, 2, { { false, 6, kOrigin, 0 }, { false, 7, kLeftBottom, 0 }, { false, 9, kAboveRight, 1 }, { true, 4, kRightBottom, 0 }, { false, 10, kAboveLeft, 3 }, { false, 9, kBelowRight, 0 }, { true, 4, kLeftTop, 5 } } },
    { 7, false, 1, { { false, 6, kOrigin, 0 }, { false, 7, kLeftBottom, 0 }, { false, 9, kAboveRight, 1 }, { false, 8, kRightBottom, 0 }, { false, 10, kAboveLeft, 3 }, { false, 9, kBelowRight, 0 }, { true, 4, kLeftTop, 5 } } },
    { 7, false, 0, { { false, 6, kOrigin, 0 }, { false, 7, kLeftBottom, 0 }, { false, 9, kAboveRight, 1 }, { false, 8, kRightBottom, 0 }, { false, 10, kAboveLeft, 3 }, { false, 9, kBelowRight, 0 }, { false, 8, kLeftTop, 5 } } },
    };
    return kRows;
}

// The three keys must match exactly. Null means a count outside 1 to 7 or keys that contradict
// each other, such as a landscape first photo with no landscape photos.
const FlyLayoutRow* CZPESlideThemePhotoFly::FindLayout(int photos, bool firstLandscape, int landscapePhotos)
{
    for (const FlyLayoutRow& row : LayoutTable())
        if (row.photos == photos && row.firstLandscape == firstLandscape && row.landscapePhotos == landscapePhotos)
            return &row;
    return nullptr;
}

int CZPESlideThemePhotoFly::FlyAngle()
{
    return g_flyAngle;
}

// Leaves the centre of each print in x and y, in scene units, with the whole layout centred on the
// origin, and the layout's size in pixels in width and height. s is the number of scene units per
// pixel. When it returns false the prints are unchanged and the size is 0.
bool CZPESlideThemePhotoFly::Layout(
    FlyPrint* prints, int count, const ThemeFrameRecord* frames, float s, int& width, int& height)
{
    width = height = 0;
    if (count <= 0)
        return false;
    int landscapes = 0;
    for (int i = 0; i < count; ++i)
        landscapes += prints[i].Landscape() ? 1 : 0;
    const FlyLayoutRow* row = FindLayout(count, prints[0].Landscape(), landscapes);
    if (!row)
        return false;
    std::vector<int> slotPrint;
    // Prints are seated by orientation in their own order, and the two cursors just move forward,
    // so no print is seated twice. Landscape, portrait, landscape selects the row { 3, true, 2 },
    // whose slots ask for landscape, landscape, portrait, and slotPrint becomes 0, 2, 1.
    int cursor[2] = { 0, 0 }; // portrait, landscape
    for (const FlySlot& slot : row->slots) {
        int& c = cursor[slot.landscape ? 1 : 0];
        while (c < count && prints[c].Landscape() != slot.landscape)
            ++c;
        if (c >= count)
            return false;
        slotPrint.push_back(c++);
    }
    auto pw = [&](size_t j) { return frames[row->slots[j].frame].paddedWidth; };
    auto ph = [&](size_t j) { return frames[row->slots[j].frame].paddedHeight; };
    for (size_t j = 0; j < slotPrint.size(); ++j) {
        FlyPrint& p = prints[slotPrint[j]];
        p.frame = row->slots[j].frame;
        p.z = kPrintZ;
        // The first print fixes the origin, and the later ones are placed from it, directly or
        // through other anchors.
        if (j == 0) {
            p.x = p.y = 0.0f;
            width = pw(0);
            height = ph(0);
            continue;
        }
        const size_t a = static_cast<size_t>(row->slots[j].anchor);
        const FlyPrint& anchor = prints[slotPrint[a]];
        // Distance between two centres that leaves a gap of 3 pixels: widths of 200 and 100 give
        // 150 + 3 = 153.
        const float beside = s * static_cast<float>((pw(j) + pw(a)) / 2 + 3);
        const float stacked = s * static_cast<float>((ph(j) + ph(a)) / 2 + 3);
        // Half the difference in size brings edges level. With an anchor 300 high and a print 200
        // high it is 50 pixels, which is added to y for level tops and subtracted for level
        // bottoms, as y points up.
        const float topsLevel = s * static_cast<float>((ph(a) - ph(j)) / 2);
        const float edgesLevel = s * static_cast<float>((pw(a) - pw(j)) / 2);
        switch (row->slots[j].place) {
        case kRightTop: p.x = anchor.x + beside; p.y = anchor.y + topsLevel; break;
        case kLeftTop: p.x = anchor.x - beside; p.y = anchor.y + topsLevel; break;
        case kRightBottom: p.x = anchor.x + beside; p.y = anchor.y - topsLevel; break;
        case kLeftBottom: p.x = anchor.x - beside; p.y = anchor.y - topsLevel; break;
        case kAboveLeft: p.x = anchor.x - edgesLevel; p.y = anchor.y + stacked; break;
        case kBelowLeft: p.x = anchor.x - edgesLevel; p.y = anchor.y - stacked; break;
        case kAboveRight: p.x = anchor.x + edgesLevel; p.y = anchor.y + stacked; break;
        case kBelowRight: p.x = anchor.x + edgesLevel; p.y = anchor.y - stacked; break;
        default: break;
        }
        // Recentre: the part of the new print beyond the earlier ones' box is split evenly.
        float left = 0, right = 0, top = 0, bottom = 0;
        auto widen = [&](size_t i) {
            const FlyPrint& q = prints[slotPrint[i]];
            const float h = s * static_cast<float>(pw(i)) / 2, v = s * static_cast<float>(ph(i)) / 2;
            left = std::min(left, q.x - h);
            right = std::max(right, q.x + h);
            top = std::max(top, q.y + v);
            bottom = std::min(bottom, q.y - v);
        };
        for (size_t i = 0; i < j; ++i)
            widen(i);
        const float h = s * static_cast<float>(pw(j)) / 2, v = s * static_cast<float>(ph(j)) / 2;
        // With a first print 200 wide and one of 100 to its right, the new centre is at 153 and
        // its right edge at 203, which is 103 beyond the box. Everything moves left by 51.5 and
        // the box runs from -151.5 to 151.5, centred again. A print that sticks out on both sides
        // gets the difference of the two halves.
        float dx = p.x + h > right ? (p.x + h - right) / 2 : 0.0f;
        if (p.x - h < left)
            dx -= (left - (p.x - h)) / 2;
        float dy = p.y + v > top ? (p.y + v - top) / 2 : 0.0f;
        if (p.y - v < bottom)
            dy -= (bottom - (p.y - v)) / 2;
        for (size_t i = 0; i <= j; ++i) {
            prints[slotPrint[i]].x -= dx;
            prints[slotPrint[i]].y -= dy;
        }
        // The old bounds need no reset. Both boxes are centred on the origin and the new one is at
        // least as large, so widening ends exactly on it.
        for (size_t i = 0; i <= j; ++i)
            widen(i);
        // The box goes back from scene units to pixels, since DrawFly adds it to the view's size
        // in pixels.
        width = static_cast<int>((right - left) / s);
        height = static_cast<int>((top - bottom) / s);
    }
    return true;
}

// Puts the prints that lie furthest ahead in the direction of flight first, so that they can lead
// on the way in and on the way out. At angle 0 the flight goes right and the largest x leads; at
// 90 it goes down and the lowest print leads. The comparison is strict, so the lower index wins a
// tie. A count of 0 or less gives an empty order.
std::vector<int> CZPESlideThemePhotoFly::FlyOrder(const FlyPrint* prints, int count, int angle)
{
    // The remainder keeps the sign of the angle, hence the second step: -15 becomes 345 and 375
    // becomes 15.
    const int a = ((angle % 360) + 360) % 360;
    // The value that must be largest to fly first.
    auto key = [&](const FlyPrint& p) {
        if (a == 90)
            return -p.y;
        if (a == 270)
            return p.y;
        if (a > 90 && a < 270)
            return -p.x;
        return p.x;
    };
    std::vector<int> order;
    std::vector<bool> picked(static_cast<size_t>(std::max(count, 0)), false);
    for (int n = 0; n < count; ++n) {
        int best = -1;
        for (int i = 0; i < count; ++i)
            if (!picked[static_cast<size_t>(i)] && (best < 0 || key(prints[i]) > key(prints[best])))
                best = i;
        picked[static_cast<size_t>(best)] = true;
        order.push_back(best);
    }
    return order;
}

int CZPESlideThemePhotoFly::Init(const SlideThemeInit& init)
{
    BeginInit(init);
    SetViewportPerspective(init.width, init.height, init.width, init.height, 60.0);
    // Scene units per pixel at the depth of the prints: twice 6 times tan 30, divided by the
    // height, or about 0.0064 for 1080 lines. LoadBatch lays out with it, so it must be known
    // before.
    m_pixelSize = init.height > 0 ? Tan30() * 12.0f / static_cast<float>(init.height) : 0.0f;
    gl::GlCalls& gl = gl::Calls();
    gl.ShadeModel(GL_SMOOTH);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_TEXTURE_2D);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.GenTextures(1, &m_background);
    if (m_init.resource) {
        TextureImage bg = ArtTextureImage(m_init.resource->GetThemeArt(kBackgroundArt, 1));
        TextureParam size;
        if (bg.valid)
            UploadTexture(&size, bg, m_background);
        FreeTextureImage(bg);
    }
    m_firstBatch = 1;
    m_percentDone = 0;
    LoadThemeArt();
    LoadBatch();
    // LoadBatch has just added 15, so this sets the first flight back to straight right. The
    // decodes start afterwards because their order depends on the angle.
    g_flyAngle = 0;
    StartBatchDecodes();
    return 1;
}

int CZPESlideThemePhotoFly::Release()
{
    m_prefetch.Clear();
    gl::GlCalls& gl = gl::Calls();
    FreeThemeArt();
    if (m_background != 0)
        gl.DeleteTextures(1, &m_background);
    m_background = 0;
    // The full array can be passed because GL skips zeros and names that are no longer textures.
    gl.DeleteTextures(kMaxPrints, m_photoTextures);
    std::fill(std::begin(m_photoTextures), std::end(m_photoTextures), 0u);
    std::fill(std::begin(m_items), std::end(m_items), PhotoItem {});
    FreePixels();
    return 0;
}

void CZPESlideThemePhotoFly::LoadBatch()
{
    gl::GlCalls& gl = gl::Calls();
    // m_batch still holds the old batch's size here, so the old textures must go before it is
    // overwritten.
    if (m_batch > 0)
        gl.DeleteTextures(m_batch, m_photoTextures);
    IZPEPhotoResouce* r = m_init.resource;
    const int p = r ? r->GetCurrentIndex() : 0;
    const int c = r ? r->GetPhotoCount() : 0;
    // The sum takes the index as counting from 1. The first batch includes the current photo and
    // later ones begin after it: with 5 photos and index 3, the first batch has 3, 4 and 5. When
    // the index stands on the last photo, the walk begins again with the full count. kMaxPrints
    // caps the result.
    int n = c - p;
    if (m_firstBatch)
        n += 1;
    else if (p == c)
        n = c == 1 ? 1 : c;
    m_batch = c > 0 ? std::clamp(n, 0, kMaxPrints) : 0;
    if (m_batch > 0)
        gl.GenTextures(m_batch, m_photoTextures);
    // The layout chooses each print's frame by its photo's orientation, which the header tells;
    // the photos are decoded as their prints fly into view (frame 0 shows none of them).
    for (int i = 0; i < m_batch; ++i) {
        // r is not null in this loop, as m_batch is above 0 only when a resource has reported
        // photos.
        PhotoItem* item;
        if (m_firstBatch) {
            item = r->GetCurrentPhoto();
            m_firstBatch = 0;
        } else {
            item = r->GetNextPhoto();
        }
        // The item is kept without its two picture pointers; DecodePrint later gets the picture
        // from what remains.
        m_items[i] = PhotoItem {};
        if (item) {
            m_items[i] = *item;
            m_items[i].image = nullptr;
            m_items[i].artImage = nullptr;
        }
        m_decoded[i] = false;
        m_prints[i].size = TextureParam {};
        r->GetPhotoSize(m_items[i], &m_prints[i].size.width, &m_prints[i].size.height);
        m_prints[i].inset = 0.0f;
    }
    Layout(m_prints, m_batch, m_frameRecords, m_pixelSize, m_layoutWidth, m_layoutHeight);
    // Applies to the batch just loaded, from its fly-in on. The value keeps growing, and DrawFly
    // and FlyOrder bring it into 0 to 359 themselves.
    g_flyAngle += 15;
}

// The leaders of the flight are the first to be needed, so their decodes are started first. The
// print's index is the key under which DecodePrint takes the result. With a resource the prefetch
// does not serve, nothing is started and DecodePrint decodes for itself.
void CZPESlideThemePhotoFly::StartBatchDecodes()
{
    m_prefetch.Clear();
    IZPEPhotoResouce* r = m_init.resource;
    if (!PhotoPrefetch::Serves(r))
        return;
    for (int i : FlyOrder(m_prints, m_batch, FlyAngle()))
        m_prefetch.Start(r, i, m_items[i], PhotoPrefetch::Fit::Image, kTextureSideCap);
}

void CZPESlideThemePhotoFly::DecodePrint(int i)
{
    // Set before the attempt, so a photo that gives no picture is tried once and not again on each
    // frame.
    m_decoded[i] = true;
    IZPEPhotoResouce* r = m_init.resource;
    if (PhotoPrefetch::Serves(r)) {
        PreparedPhoto ready = m_prefetch.Take(i);
        UploadPictureWords(ready.words, m_photoTextures[i]);
        FreeTextureImage(ready.words);
        return;
    }
    std::unique_ptr<Gdiplus::Image> image(r ? r->DecodePhoto(m_items[i]) : nullptr);
    // Filled by the upload and then dropped: the frame, not the picture, decides how large a print
    // is drawn.
    TextureParam uploaded;
    if (image)
        ImageToTexture(image.get(), m_photoTextures[i], &uploaded, kTextureSideCap);
}

// Takes the picture's centre in pixels from the middle of the view, and splits odd sizes as
// DrawPrint does. In a view 800 wide, a picture 101 wide centred at 450 has its left edge at 400,
// inside the limit of 401 that the spare pixel gives; centred at 451 it counts as outside.
bool CZPESlideThemePhotoFly::PictureInView(float cx, float cy, int w, int h, int width, int height)
{
    constexpr float kSpare = 1.0f;
    const float left = cx - static_cast<float>(w / 2), right = cx + static_cast<float>(w - w / 2);
    const float bottom = cy - static_cast<float>(h / 2), top = cy + static_cast<float>(h - h / 2);
    const float halfWidth = static_cast<float>(width) / 2 + kSpare;
    const float halfHeight = static_cast<float>(height) / 2 + kSpare;
    return right > -halfWidth && left < halfWidth && top > -halfHeight && bottom < halfHeight;
}

int CZPESlideThemePhotoFly::RenderFrame()
{
    DrawFrame();
    Present();
    IZPEPhotoResouce* r = m_init.resource;
    const int p = r ? r->GetCurrentIndex() : 0;
    const int c = r ? r->GetPhotoCount() : 0;
    int percent = 0;
    if (c > 0) {
        // The photos before this batch count in full, and the batch's own share grows with the
        // frames. With 10 photos, a batch of 5 and the index at 10, half of the cycle gives 25 +
        // 50 = 75. The product is taken in 64 bits so that it cannot overflow an int.
        const int before = std::max(p - m_batch, 0);
        const int64_t span = static_cast<int64_t>(m_batch * kTurnFrames + 40) * c;
        percent = static_cast<int>(static_cast<int64_t>(m_batch) * m_transitionFrames * 100 / span) + before * 100 / c;
    }
    // Below the last value means the walk has wrapped to the first photo: the show is through.
    m_percentDone = percent < m_percentDone ? 100 : percent;
    // DrawFrame has already counted up, so frame m_batch * kTurnFrames + 40 is still drawn before
    // the change. LoadBatch comes first because it sets the items, places and angle that the
    // decodes are ordered by.
    if (m_transitionFrames > m_batch * kTurnFrames + 40) {
        m_transitionFrames = 0;
        LoadBatch();
        StartBatchDecodes();
    }
    return m_percentDone;
}

// The quad fills the view at the depth of the prints. They show over it because they are drawn
// later and the depth test lets equal depths pass, so this has to be the first draw of the frame.
void CZPESlideThemePhotoFly::DrawBackground()
{
    gl::GlCalls& gl = gl::Calls();
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.LoadIdentity();
    gl.Translatef(0.0f, 0.0f, kPrintZ);
    gl.BindTexture(GL_TEXTURE_2D, m_background);
    const float hw = static_cast<float>(m_init.width) * m_pixelSize / 2;
    const float hh = static_cast<float>(m_init.height) * m_pixelSize / 2;
    DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, -hw, hw, -hh, hh, 0.0f, 0.0f);
}

// Draws a print at its layout place shifted by ox, oy and oz. pw and ph are its outer size in
// pixels; DrawShow varies them to resize a print, while the border keeps its width in pixels.
void CZPESlideThemePhotoFly::DrawPrint(int i, float ox, float oy, float oz, float alpha, int pw, int ph)
{
    const FlyPrint& p = m_prints[i];
    gl::GlCalls& gl = gl::Calls();
    gl.LoadIdentity();
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4f(1.0f, 1.0f, 1.0f, alpha);
    gl.Translatef(ox, oy, oz);
    gl.BindTexture(GL_TEXTURE_2D, m_photoTextures[i]);
    gl.Translatef(p.x, p.y, p.z);
    // Scene units per pixel at the print's own depth, which equals m_pixelSize while oz is 0. It
    // is 0 for an output without height, and the test for u above 0 then keeps the division below
    // from running.
    const float u = m_init.height > 0 ? Tan30() * std::fabs(p.z + oz) * 2 / static_cast<float>(m_init.height) : 0.0f;
    // The picture: odd pixels go right and up.
    const int w = pw - kFramePadding, h = ph - kFramePadding;
    // A photo is decoded when its print can first be seen, so one that is faded out or still
    // outside the view waits. This happens before the quad is drawn, so the picture is there on
    // that same frame.
    if (!m_decoded[i] && alpha > 0.0f && u > 0.0f
        && PictureInView((ox + p.x) / u, (oy + p.y) / u, w, h, m_init.width, m_init.height))
        DecodePrint(i);
    const float pl = static_cast<float>(w / 2) * u, pr = static_cast<float>(w - w / 2) * u;
    const float pb = static_cast<float>(h / 2) * u, pt = static_cast<float>(h - h / 2) * u;
    // The inset narrows the texture window while the quad keeps its size, which enlarges the
    // picture inside its frame.
    DrawTexturedQuad(p.inset, 1.0f - p.inset, p.inset, 1.0f - p.inset, -pl, pr, -pb, pt, 0.0f, 0.0f);
    // The border: odd pixels go right and down.
    const float L = -static_cast<float>(pw / 2) * u, R = static_cast<float>(pw - pw / 2) * u;
    const float T = static_cast<float>(ph / 2) * u, B = -static_cast<float>(ph - ph / 2) * u;
    const float e = static_cast<float>(kFrameInset) * u;
    struct Piece {
        float x0, x1, y0, y1;
    };
    // The order must match m_artTextures, since piece k is drawn with texture k. The edges stop
    // short of the corners by e, so no two pieces overlap and blend twice while the print is
    // fading.
    const Piece pieces[kArtTextureCount] = {
        { L, L + e, B + e, T - e }, // left edge
        { R - e, R, B + e, T - e }, // right edge
        { L + e, R - e, T - e, T }, // top edge
        { L + e, R - e, B, B + e }, // bottom edge
        { L, L + e, T - e, T }, // top-left
        { R - e, R, T - e, T }, // top-right
        { R - e, R, B, B + e }, // bottom-right
        { L, L + e, B, B + e }, // bottom-left
    };
    for (int k = 0; k < kArtTextureCount; ++k) {
        gl.BindTexture(GL_TEXTURE_2D, m_artTextures[k]);
        DrawTexturedQuad(0.0f, 1.0f, 0.0f, 1.0f, pieces[k].x0, pieces[k].x1, pieces[k].y0, pieces[k].y1, 0.0f, 0.0f);
    }
    gl.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl.Disable(GL_BLEND);
}

void CZPESlideThemePhotoFly::DrawFly(bool in)
{
    const int a = ((g_flyAngle % 360) + 360) % 360;
    const float theta = static_cast<float>(a) * kFlyPi / 180.0f;
    const std::vector<int> order = FlyOrder(m_prints, m_batch, a);
    const float s = m_pixelSize;
    const float W = static_cast<float>(m_init.width), H = static_cast<float>(m_init.height);
    const float lw = static_cast<float>(m_layoutWidth), lh = static_cast<float>(m_layoutHeight);
    // Counts the frames since this flight began. wave follows a quarter of a sine from 0 to 1 over
    // kFlyFrames, fast at first and slow at the end.
    const int g = in ? m_transitionFrames : m_transitionFrames - m_batch * kTurnFrames - kFlyFrames;
    const float wave = std::sin(static_cast<float>(g) / kFlyFrames * kFlyPi / 2);
    for (size_t place = 0; place < order.size(); ++place) {
        const int i = order[place];
        // Share of the full distance at which a print stands from its place. The exponent staggers
        // the batch: with three prints and wave at 0.5, the leader of a fly-in is down to 0.125
        // while the last is still at 0.5. On the way out the leader is at 0.5 and the last at
        // 0.125.
        const float e = in ? std::pow(1.0f - wave, static_cast<float>(m_batch - static_cast<int>(place)))
                           : std::pow(wave, static_cast<float>(place + 1));
        float ox = 0, oy = 0;
        // Fly-in comes from (-cos, sin) of the angle; fly-out goes on toward (cos, -sin).
        const float cx = in ? std::cos(theta + kFlyPi) : std::cos(theta);
        const float sy = in ? std::sin(theta) : std::sin(theta + kFlyPi);
        if (a == 0 || a == 180) {
            // Half the view plus half the layout, so at e = 1 the layout lies just beyond the edge
            // of the view.
            ox = cx * (W + lw) * s / 2 * e;
        } else if (a == 90 || a == 270) {
            oy = sy * (H + lh) * s / 2 * e;
        } else {
            // Slanting flights use one distance, the larger of the two half sums, for both axes;
            // separate distances would bend the path away from the angle.
            const float D = std::ceil(std::max(H + lh, W + lw) / 2) * s * e;
            ox = cx * D;
            oy = sy * D;
        }
        const FlyPrint& p = m_prints[i];
        // A negative frame marks a print without a place in the layout and must not be used as an
        // index.
        if (p.frame < 0)
            continue;
        const ThemeFrameRecord& f = m_frameRecords[p.frame];
        DrawPrint(i, ox, oy, 0.0f, 1.0f, f.paddedWidth, f.paddedHeight);
    }
}

void CZPESlideThemePhotoFly::DrawShow()
{
    // Prints take turns in loading order: k is the print whose turn it is and g the frame within
    // the turn. Up to frame 4 the layout rests, from 5 to 14 the print moves to the centre, from
    // 15 to 95 it stays there alone, from 96 to 105 it returns while the others fade in, and then
    // the layout rests again.
    const int k = (m_transitionFrames - kFlyFrames) / kTurnFrames;
    const int g = (m_transitionFrames - kFlyFrames) % kTurnFrames;
    if (k >= m_batch || m_prints[k].frame < 0)
        return;
    FlyPrint& featured = m_prints[k];
    const ThemeFrameRecord& own = m_frameRecords[featured.frame];
    const int pw = own.paddedWidth, ph = own.paddedHeight;
    // Record 1 gives the featured size for prints at least as wide as they are high, record 0 for
    // higher ones; the rows of LayoutTable use neither.
    const ThemeFrameRecord& target = m_frameRecords[pw >= ph ? 1 : 0];
    const float x0 = featured.x, y0 = featured.y;
    float othersAlpha = 1.0f;
    int fw = pw, fh = ph;
    // e = 0 is the print's own place and size, e = 1 the centre and the target size. A width of
    // 200 with a target of 600 gives 400 at e = 0.5, with the print halfway to the centre.
    auto move = [&](float e) {
        featured.x = x0 * (1 - e);
        featured.y = y0 * (1 - e);
        fw = pw + static_cast<int>(e * static_cast<float>(target.paddedWidth - pw));
        fh = ph + static_cast<int>(e * static_cast<float>(target.paddedHeight - ph));
    };
    if (g >= 5 && g <= 14) {
        // Rises from 0 at frame 5 to about 0.988 at frame 14; frame 15 then sets the end values
        // outright.
        move(std::sin(static_cast<float>(g - 5) / 10 * kFlyPi / 2));
    } else if (g >= 15 && g <= 95) {
        featured.x = featured.y = 0.0f;
        fw = target.paddedWidth;
        fh = target.paddedHeight;
        // A slow zoom: the inset grows from 0 at frame 15 to 0.04 at frame 95, when the middle 92
        // percent of the picture fills the print.
        featured.inset = static_cast<float>(g - 15) * 0.0005f;
        othersAlpha = 0.0f;
    } else if (g >= 96 && g <= 105) {
        // The added quarter turn makes the sine fall: about 0.988 at frame 96 and 0 at frame 105,
        // when the print is back in place and the others are fully opaque.
        const float e = std::sin(static_cast<float>(g - 95) / 10 * kFlyPi / 2 + kFlyPi / 2);
        move(e);
        othersAlpha = 1.0f - e;
    }
    for (int i = 0; i < m_batch; ++i) {
        if (i == k || m_prints[i].frame < 0)
            continue;
        const ThemeFrameRecord& f = m_frameRecords[m_prints[i].frame];
        DrawPrint(i, 0.0f, 0.0f, 0.0f, othersAlpha, f.paddedWidth, f.paddedHeight);
    }
    // Drawn last so that it covers the other prints, which lie at the same depth.
    DrawPrint(k, 0.0f, 0.0f, 0.0f, 1.0f, fw, fh);
    // m_prints holds the layout for later frames and for the fly-out, so the changes made for this
    // frame are taken back.
    featured.x = x0;
    featured.y = y0;
    featured.inset = 0.0f;
}

// The frame count alone decides the phase: the fly-in, then kTurnFrames for each print, then the
// fly-out until RenderFrame sets the count back to 0. With an empty batch the two flights follow
// directly and just the background is drawn.
void CZPESlideThemePhotoFly::DrawFrame()
{
    DrawBackground();
    const int f = m_transitionFrames;
    if (f < kFlyFrames)
        DrawFly(true);
    else if (f < m_batch * kTurnFrames + kFlyFrames)
        DrawShow();
    else
        DrawFly(false);
    ++m_transitionFrames;
}

} // namespace slideshow

} // namespace viewer
