// The main window's drop shadow: a layered picture around the owner that follows it.

#include "SkinFixture.h"

#include "libloaderapi.h"
#include "popup/CWndShadow.h"

using namespace skin;

using namespace skintest;

namespace {

// A grey shadow edge whose alpha grows towards the owner: `inward` tells which end is inner.
std::unique_ptr<CImage> Edge(int width, int height, bool vertical, bool innerAtEnd)
{
    auto image = std::make_unique<CImage>();
    image->Create(width, height, 32, CImage::createAlphaChannel);
    const int steps = vertical ? height : width;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int i = vertical ? y : x;
            const int fromInner = innerAtEnd ? steps - 1 - i : i;
            const uint32_t a = uint32_t(200 - fromInner * 180 / std::max(1, steps - 1));
            auto* row = reinterpret_cast<uint32_t*>(
                static_cast<uint8_t*>(image->GetBits()) + ptrdiff_t(y) * image->GetPitch());
            row[x] = a << 24; // black, premultiplied
        }
    return image;
}

uint32_t Alpha(uint32_t argb)
{
    return argb >> 24;
}

// The four 8-pixel bands of the tests' shadows.
struct Bands {
    std::unique_ptr<CImage> left { Edge(8, 4, false, true) }, right { Edge(8, 4, false, false) };
    std::unique_ptr<CImage> top { Edge(4, 8, true, true) }, bottom { Edge(4, 8, true, false) };
    ShadowImages Images() const
    {
        ShadowImages images;
        images.left = left.get();
        images.right = right.get();
        images.top = top.get();
        images.bottom = bottom.get();
        return images;
    }
};

// A 120 × 90 main window at (300, 200), the shadow's class registered.
HWND Owner(DWORD style = WS_POPUP | WS_VISIBLE)
{
    CWndShadow::Initialize(GetModuleHandleW(nullptr));
    return CreateWindowExW(0, u"SkinTestHost", u"main", style, 300, 200, 120, 90, nullptr, nullptr, nullptr, nullptr);
}

} // namespace

TEST_F(SkinTest, ShadowAlphaFallsOffAwayFromTheOwnerAndFollowsIt)
{
    Bands bands;
    ShadowImages images = bands.Images();
    HWND owner = Owner();
    CWndShadow shadow;
    shadow.Create(owner, images);
    ASSERT_TRUE(shadow.IsCreated());
    HWND layer = shadow.ShadowWindow();
    EXPECT_TRUE(GetWindowLongPtrW(layer, GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_TRUE(GetWindowLongPtrW(layer, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    RECT r {};
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.left, 300 - 8);
    EXPECT_EQ(r.top, 200 - 8);
    EXPECT_EQ(r.right - r.left, 120 + 16);
    EXPECT_EQ(r.bottom - r.top, 90 + 16);

    // Left band, half-way down: alpha grows towards the owner; the middle is clear.
    const int y = 8 + 45;
    EXPECT_LT(Alpha(user::test::ShownPixel(layer, 0, y)), Alpha(user::test::ShownPixel(layer, 4, y)));
    EXPECT_LT(Alpha(user::test::ShownPixel(layer, 4, y)), Alpha(user::test::ShownPixel(layer, 7, y)));
    EXPECT_GT(Alpha(user::test::ShownPixel(layer, 7, y)), 150u);
    EXPECT_LT(Alpha(user::test::ShownPixel(layer, 0, y)), 40u);
    EXPECT_EQ(Alpha(user::test::ShownPixel(layer, 70, 50)), 0u);
    // Right and bottom fall off outwards too.
    EXPECT_GT(Alpha(user::test::ShownPixel(layer, 8 + 120, y)), Alpha(user::test::ShownPixel(layer, 8 + 120 + 7, y)));
    EXPECT_GT(Alpha(user::test::ShownPixel(layer, 60, 8 + 90)), Alpha(user::test::ShownPixel(layer, 60, 8 + 90 + 7)));

    SetWindowPos(owner, nullptr, 350, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.left, 350 - 8);
    EXPECT_EQ(r.top, 260 - 8);

    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(layer));
    EXPECT_FALSE(shadow.Status() & CWndShadow::kShown);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(layer));
}

TEST_F(SkinTest, ShadowLeavesAMaximisedOwnerUntilItIsActivatedAgainAndComesBackAfterHiding)
{
    Bands bands;
    ShadowImages images = bands.Images();
    HWND owner = Owner(WS_POPUP | WS_VISIBLE | WS_MAXIMIZEBOX);
    CWndShadow shadow;
    shadow.Create(owner, images);
    HWND layer = shadow.ShadowWindow();
    ASSERT_TRUE(IsWindowVisible(layer));

    ShowWindow(owner, SW_MAXIMIZE);
    EXPECT_FALSE(IsWindowVisible(layer));
    // Restored and moved: still left alone until the owner is activated again.
    ShowWindow(owner, SW_RESTORE);
    SetWindowPos(owner, nullptr, 340, 220, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(IsWindowVisible(layer));
    SendMessageW(owner, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(IsWindowVisible(layer));
    RECT r {};
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.left, 340 - 8);
    EXPECT_EQ(r.top, 220 - 8);

    // Hidden with its owner, back at the owner's next position change.
    ShowWindow(owner, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(layer));
    ShowWindow(owner, SW_SHOWNA);
    SetWindowPos(owner, nullptr, 360, 230, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(layer));
    GetWindowRect(layer, &r);
    EXPECT_EQ(r.left, 360 - 8);
    DestroyWindow(owner);
}

TEST_F(SkinTest, ShadowGrowsAtTheOwnersNextPaintOrLoopEndAndShrinksAtOnce)
{
    Bands bands;
    ShadowImages images = bands.Images();
    HWND owner = Owner();
    CWndShadow shadow;
    shadow.Create(owner, images);
    HWND layer = shadow.ShadowWindow();
    UpdateWindow(owner);
    auto size = [&] {
        RECT r {};
        GetWindowRect(layer, &r);
        return SIZE { r.right - r.left, r.bottom - r.top };
    };
    auto resize = [&](int w, int h) { SetWindowPos(owner, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); };

    resize(150, 100);
    EXPECT_EQ(size().cx, 120 + 16) << "growing waits";
    SendMessageW(owner, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(size().cx, 150 + 16);
    EXPECT_EQ(size().cy, 100 + 16);

    resize(150, 130); // taller only
    EXPECT_EQ(size().cy, 100 + 16);
    UpdateWindow(owner);
    EXPECT_EQ(size().cy, 130 + 16);

    resize(100, 60);
    EXPECT_EQ(size().cx, 100 + 16) << "shrinking is at once";
    EXPECT_EQ(size().cy, 60 + 16);
    DestroyWindow(owner);
}

TEST_F(SkinTest, ShadowCornersSitAtTheirOwnSizeAndTheEdgesStartBesideThem)
{
    Bands bands;
    // Opaque 10 × 10 corners: two pixels larger than the band each way.
    std::vector<std::unique_ptr<Gdiplus::Bitmap>> corners;
    for (int i = 0; i < 4; ++i) {
        corners.push_back(std::make_unique<Gdiplus::Bitmap>(10, 10, Gdiplus::PixelFormat32bppARGB));
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                corners.back()->SetPixel(x, y, Gdiplus::Color(255, 0, 0, 255));
    }
    ShadowImages images = bands.Images();
    images.topLeft = corners[0].get();
    images.topRight = corners[1].get();
    images.bottomLeft = corners[2].get();
    images.bottomRight = corners[3].get();
    HWND owner = Owner();
    CWndShadow shadow;
    shadow.Create(owner, images);
    HWND layer = shadow.ShadowWindow();
    const int W = 120 + 16, H = 90 + 16;
    struct Probe {
        int x, y;
        bool corner;
    };
    const Probe probes[] = {
        { 0, 0, true }, { 9, 9, true }, { W - 10, 0, true }, { W - 11, 0, false }, { W - 1, H - 1, true },
        { 0, H - 10, true }, { 0, H - 11, false }, { 10, 0, false }, { 0, 10, false }, { 9, 10, false },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        const uint32_t shown = user::test::ShownPixel(layer, p.x, p.y);
        if (p.corner) {
            EXPECT_EQ(shown, 0xFF0000FFu);
        } else {
            EXPECT_LT(Alpha(shown), 255u);
        }
    }
    // The left edge runs between the corners: its inner column is dark there.
    EXPECT_GT(Alpha(user::test::ShownPixel(layer, 7, 10)), 150u);
    EXPECT_GT(Alpha(user::test::ShownPixel(layer, 7, H - 11)), 150u);
    DestroyWindow(owner);
}

TEST_F(SkinTest, AShadowMadeForAHiddenOwnerStaysHidden)
{
    Bands bands;
    HWND owner = Owner(WS_POPUP);
    CWndShadow shadow;
    shadow.Create(owner, bands.Images());
    ASSERT_TRUE(shadow.IsCreated());
    EXPECT_FALSE(IsWindowVisible(shadow.ShadowWindow()));
    EXPECT_EQ(shadow.Status(), CWndShadow::kEnabled);
    ShowWindow(owner, SW_SHOWNA);
    SetWindowPos(owner, nullptr, 310, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(IsWindowVisible(shadow.ShadowWindow()));
    // Hidden because something above it closes: the notice carries no position.
    SendMessageW(owner, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    EXPECT_FALSE(IsWindowVisible(shadow.ShadowWindow()));
    DestroyWindow(owner);
}

// Where the display cannot blend a layered window, the shadow would be an opaque band around its
// owner: none is made, and the owner keeps its own window procedure.
TEST_F(SkinTest, NoShadowWhereTheDisplayCannotBlendIt)
{
    Bands bands;
    HWND owner = Owner();
    const LONG_PTR proc = GetWindowLongPtrW(owner, GWLP_WNDPROC);
    const size_t windowsBefore = [] {
        size_t n = 0;
        EnumWindows([](HWND, LPARAM count) -> BOOL { ++*reinterpret_cast<size_t*>(count); return TRUE; },
            reinterpret_cast<LPARAM>(&n));
        return n;
    }();
    user::test::SetLayeredBlending(false);
    CWndShadow shadow;
    shadow.Create(owner, bands.Images());
    user::test::SetLayeredBlending(true);
    EXPECT_FALSE(shadow.IsCreated());
    EXPECT_EQ(shadow.ShadowWindow(), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), proc);
    size_t windowsAfter = 0;
    EnumWindows([](HWND, LPARAM count) -> BOOL { ++*reinterpret_cast<size_t*>(count); return TRUE; },
        reinterpret_cast<LPARAM>(&windowsAfter));
    EXPECT_EQ(windowsAfter, windowsBefore);
    // Moved and shown again, the owner still has nothing beside it.
    SetWindowPos(owner, nullptr, 310, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_FALSE(shadow.IsCreated());
    DestroyWindow(owner);

    // Blending again, the next shadow is made.
    HWND second = Owner();
    CWndShadow made;
    made.Create(second, bands.Images());
    EXPECT_TRUE(made.IsCreated());
    DestroyWindow(second);
}

namespace {

LRESULT CALLBACK LaterSubclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

} // namespace

// A shadow that goes before its owner gives the owner its procedure back, unless someone
// subclassed the owner after it: that later procedure stays.
TEST_F(SkinTest, AShadowGoneFirstGivesBackTheOwnersProcedureOnlyWhileItStillHoldsIt)
{
    Bands bands;
    HWND owner = Owner();
    const LONG_PTR own = GetWindowLongPtrW(owner, GWLP_WNDPROC);
    auto shadow = std::make_unique<CWndShadow>();
    shadow->Create(owner, bands.Images());
    ASSERT_TRUE(shadow->IsCreated());
    EXPECT_NE(GetWindowLongPtrW(owner, GWLP_WNDPROC), own);
    shadow.reset();
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), own);

    shadow = std::make_unique<CWndShadow>();
    shadow->Create(owner, bands.Images());
    ASSERT_TRUE(shadow->IsCreated());
    const LONG_PTR later = reinterpret_cast<LONG_PTR>(&LaterSubclass);
    SetWindowLongPtrW(owner, GWLP_WNDPROC, later);
    shadow.reset();
    EXPECT_EQ(GetWindowLongPtrW(owner, GWLP_WNDPROC), later);
    SetWindowLongPtrW(owner, GWLP_WNDPROC, own);
    DestroyWindow(owner);
}
