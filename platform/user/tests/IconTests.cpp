#include "UserFixture.h"
#include "usertest_paint.h"

#include <SDL.h>

#include <cstring>
#include <vector>

using namespace usertest;

namespace {

constexpr uint32_t kBack = 0xFF0000FFu; // the blue every canvas starts as
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A memory DC over 32-bit pixels to draw icons on and read back.
struct Canvas {
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    HGDIOBJ old { nullptr };
    uint32_t* bits { nullptr };
    int width;
    Canvas(int w, int h, uint32_t fill = kBack)
        : width(w)
    {
        BITMAPINFO info {};
        info.bmiHeader = { sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void* p = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<uint32_t*>(p);
        std::fill_n(bits, w * h, fill);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y)
    {
        GdiFlush();
        return bits[y * width + x];
    }
};

// A 32-bit DIB section holding `pixels` (BGRA, straight alpha, top-down).
HBITMAP Colour(int w, int h, const std::vector<uint32_t>& pixels)
{
    BITMAPINFO info {};
    info.bmiHeader = { sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    std::memcpy(p, pixels.data(), pixels.size() * 4);
    return b;
}

// A 1-bit mask from rows of '1' (keep the background) and '0'.
HBITMAP Mask(const std::vector<const char*>& rows)
{
    const int w = static_cast<int>(std::strlen(rows[0]));
    const int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * rows.size(), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] == '1')
                bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(w, static_cast<int>(rows.size()), 1, 1, bits.data());
}

HICON Make(HBITMAP colour, HBITMAP mask)
{
    ICONINFO ii { TRUE, 0, 0, mask, colour };
    HICON icon = CreateIconIndirect(&ii);
    if (colour)
        DeleteObject(colour);
    DeleteObject(mask); // the icon keeps its own copy
    return icon;
}

class Icons : public UserTest { };

TEST_F(Icons, AlphaIconsBlendAndMaskIconsAndThenXor)
{
    // Alpha: clear, opaque red, half-covered green.
    HICON alpha = Make(Colour(3, 1, { 0x00000000u, kRed, 0x8000FF00u }), Mask({ "000" }));
    // Mask: kept background, the colour, and a background XOR the colour.
    HICON masked = Make(Colour(3, 1, { 0xFF000000u, kGreen, 0xFFFFFFFFu }), Mask({ "101" }));
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(masked, nullptr);
    struct Case {
        const char* name;
        HICON icon;
        UINT flags;
        uint32_t want[3];
    };
    const Case cases[] = {
        { "alpha", alpha, DI_NORMAL, { kBack, kRed, 0xFF00807Fu } },
        { "mask and colour", masked, DI_NORMAL, { kBack, kGreen, 0xFFFFFF00u } },
        { "mask only", masked, DI_MASK, { 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu } },
        { "image only", masked, DI_IMAGE, { 0xFF000000u, kGreen, 0xFFFFFFFFu } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(3, 1);
        EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, c.icon, 0, 0, 0, nullptr, c.flags));
        for (int x = 0; x < 3; ++x) {
            const uint32_t got = canvas.At(x, 0) | 0xFF000000u;
            for (int shift : { 0, 8, 16 })
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((c.want[x] >> shift) & 0xFF), 2)
                    << "pixel " << x << std::hex << " got " << got;
        }
    }
    DestroyIcon(alpha);
    DestroyIcon(masked);
}

TEST_F(Icons, StretchingMonochromeAndTheFlickerFreeBrush)
{
    // 2 x 2: red, green / green, red; drawn at 8 x 8 each pixel covers a 4 x 4 square.
    HICON icon = Make(Colour(2, 2, { kRed, kGreen, kGreen, kRed }), Mask({ "00", "00" }));
    Canvas canvas(10, 10);
    ASSERT_TRUE(DrawIconEx(canvas.dc, 1, 1, icon, 8, 8, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.At(0, 0), kBack);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(4, 4), kRed);
    EXPECT_EQ(canvas.At(5, 4), kGreen);
    EXPECT_EQ(canvas.At(8, 8), kRed);
    EXPECT_EQ(canvas.At(9, 9), kBack);
    EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 8, 8, 1, nullptr, DI_NORMAL)) << "no animation steps";

    // Monochrome: AND mask over XOR bits in one bitmap; a brush fills the rectangle first.
    HICON mono = Make(nullptr, Mask({ "10", "00", "00", "10" }));
    ASSERT_NE(mono, nullptr);
    ICONINFO ii {};
    ASSERT_TRUE(GetIconInfo(mono, &ii));
    EXPECT_EQ(ii.hbmColor, nullptr);
    BITMAP bm {};
    GetObjectW(ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 4);
    DeleteObject(ii.hbmMask);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    Canvas small(2, 2);
    ASSERT_TRUE(DrawIconEx(small.dc, 0, 0, mono, 0, 0, 0, green, DI_NORMAL));
    EXPECT_EQ(small.At(0, 0), kGreen) << "kept: the brush";
    EXPECT_EQ(small.At(1, 0), 0xFF000000u);
    EXPECT_EQ(small.At(0, 1), 0xFFFFFFFFu);
    DeleteObject(green);
    DestroyIcon(icon);
    DestroyIcon(mono);
}

TEST_F(Icons, InfoCopiesAndDestruction)
{
    HICON icon = Make(Colour(2, 1, { 0x00000000u, 0xFFFF0000u }), Mask({ "10" }));
    ASSERT_NE(icon, nullptr);
    ICONINFO ii {};
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    EXPECT_TRUE(ii.fIcon);
    ASSERT_NE(ii.hbmColor, nullptr);
    BITMAP bm {};
    GetObjectW(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // Rebuilt from its own info, the icon draws the same.
    HICON again = Make(ii.hbmColor, ii.hbmMask);
    Canvas a(2, 1), b(2, 1);
    DrawIconEx(a.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DrawIconEx(b.dc, 0, 0, again, 0, 0, 0, nullptr, DI_NORMAL);
    EXPECT_EQ(a.At(0, 0), b.At(0, 0));
    EXPECT_EQ(a.At(1, 0), b.At(1, 0));
    EXPECT_EQ(a.At(1, 0), kRed);

    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon)) << "already gone";
    EXPECT_FALSE(GetIconInfo(icon, &ii));
    Canvas c(2, 1);
    EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL)) << "the copy outlives the original";
    EXPECT_EQ(c.At(1, 0), kRed);
    DestroyIcon(copy);
    DestroyIcon(again);

    ICONINFO none {};
    EXPECT_EQ(CreateIconIndirect(&none), nullptr) << "an icon needs a mask";
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST_F(Icons, StockIconsAreDrawnAndNeverDestroyed)
{
    const int n = GetSystemMetrics(SM_CXICON);
    struct Case {
        LPCWSTR id;
        int dominant; // 16 red, 8 green, 0 blue: the strongest channel at the middle
    };
    const Case cases[] = {
        { IDI_ERROR, 16 },
        { IDI_INFORMATION, 0 },
        { IDI_QUESTION, 0 },
        { IDI_WARNING, 16 },
        { IDI_APPLICATION, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(reinterpret_cast<ULONG_PTR>(c.id));
        HICON icon = LoadIconW(nullptr, c.id);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(LoadIconW(nullptr, c.id), icon);
        Canvas canvas(n, n, 0xFF808080u);
        ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon));
        EXPECT_EQ(canvas.At(0, 0), 0xFF808080u) << "the corner stays clear";
        EXPECT_TRUE(DestroyIcon(icon));
        // The disc or triangle shows just off the middle, left of any glyph.
        const uint32_t p = canvas.At(n / 4, n * 3 / 5);
        EXPECT_NE(p, 0xFF808080u);
        for (int other : { 0, 8, 16 }) {
            if (c.dominant >= 0 && other != c.dominant) {
                EXPECT_GT((p >> c.dominant) & 0xFF, (p >> other) & 0xFF) << std::hex << p;
            }
        }
    }
}

TEST_F(Icons, StaticAndButtonShowTheirIcons)
{
    HWND top = Top(WS_POPUP | WS_VISIBLE, { 0, 0, 200, 200 });
    HICON icon = Make(Colour(2, 2, { kRed, kRed, kRed, kRed }), Mask({ "00", "00" }));
    HWND still = CreateWindowExW(
        0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_ICON, 10, 10, 40, 40, top, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(still, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    RECT r {};
    GetClientRect(still, &r);
    EXPECT_EQ(r.right, 2) << "the static takes the icon's size";
    HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_ICON, 60, 10, 40, 40,
        top, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    Pump();
    user::test::PaintPending();
    EXPECT_EQ(user::test::SurfacePixel(still, 0, 0), kRed);
    EXPECT_EQ(user::test::SurfacePixel(still, 1, 1), kRed);
    EXPECT_EQ(user::test::SurfacePixel(button, 19, 19), kRed) << "centred in the button";
    EXPECT_EQ(user::test::SurfacePixel(button, 20, 20), kRed);
    EXPECT_NE(user::test::SurfacePixel(button, 10, 20), kRed);
    DestroyWindow(top);
    DestroyIcon(icon);
}

// The display is told of a new cursor only, in the form it can show: the system's own look for
// LoadCursorW's cursors, pixels with straight alpha and the hot spot for made ones.
TEST_F(Icons, SetCursorHandsTheDisplayTheNewLookOnly)
{
    using Kind = user::CursorLook::Kind;
    SetCursor(nullptr);
    // Alpha: kept as it is, the mask does not count.
    ICONINFO alphaInfo { FALSE, 2, 1, Mask({ "111" }), Colour(3, 1, { 0x00000000u, kRed, 0x8000FF00u }) };
    HCURSOR alpha = CreateIconIndirect(&alphaInfo);
    // Colour without alpha: the mask says what is transparent.
    ICONINFO maskInfo { FALSE, 0, 0, Mask({ "101" }), Colour(3, 1, { 0xFF000000u, kGreen, 0xFFFFFFFFu }) };
    HCURSOR masked = CreateIconIndirect(&maskInfo);
    // Monochrome (AND over XOR): clear, black, white, and the inverting pixel shown black.
    ICONINFO monoInfo { FALSE, 3, 0, Mask({ "1001", "0011" }), nullptr };
    HCURSOR mono = CreateIconIndirect(&monoInfo);
    for (ICONINFO* i : { &alphaInfo, &maskInfo, &monoInfo }) {
        DeleteObject(i->hbmMask);
        if (i->hbmColor)
            DeleteObject(i->hbmColor);
    }
    ASSERT_TRUE(alpha && masked && mono);
    struct Case {
        const char* name;
        HCURSOR cursor;
        Kind kind;
        WORD stock;
        POINT hot;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        { "arrow", LoadCursorW(nullptr, IDC_ARROW), Kind::Stock, 32512, {}, {} },
        { "hand", LoadCursorW(nullptr, IDC_HAND), Kind::Stock, 32649, {}, {} },
        { "help, the last stock id", LoadCursorW(nullptr, IDC_HELP), Kind::Stock, 32651, {}, {} },
        { "alpha", alpha, Kind::Pixels, 0, { 2, 1 }, { 0x00000000u, kRed, 0x8000FF00u } },
        { "masked", masked, Kind::Pixels, 0, { 0, 0 }, { 0x00000000u, kGreen, 0x00000000u } },
        { "monochrome", mono, Kind::Pixels, 0, { 3, 0 }, { 0x00000000u, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u } },
        { "none hides the pointer", nullptr, Kind::Hidden, 0, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SetCursor(c.cursor);
        auto shown = user::test::ShownCursor();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->kind, c.kind);
        EXPECT_EQ(shown->key, reinterpret_cast<ULONG_PTR>(c.cursor));
        EXPECT_EQ(shown->stock, c.stock);
        EXPECT_EQ(shown->hot.x, c.hot.x);
        EXPECT_EQ(shown->hot.y, c.hot.y);
        EXPECT_EQ(shown->bgra, c.pixels);
        // The same cursor again (every WM_SETCURSOR sets it) is no news for the display.
        user::CursorLook marker;
        marker.key = 0xABC;
        user::Backend().ShowCursorLook(marker);
        SetCursor(c.cursor);
        EXPECT_EQ(user::test::ShownCursor()->key, 0xABCu);
    }
    // A handle that names no cursor leaves the pointer as it was, also one just past the last
    // system cursor's.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32652)), nullptr);
    for (ULONG_PTR handle : { ULONG_PTR { 0x7777 }, ULONG_PTR { 0x20000 + 32652 }, ULONG_PTR { 0x20000 + 32511 } }) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetCursor(reinterpret_cast<HCURSOR>(handle));
        EXPECT_EQ(user::test::ShownCursor()->stock, 32649) << handle;
    }
    SetCursor(nullptr);
    for (HCURSOR made : { alpha, masked, mono })
        DestroyIcon(made);
}

TEST(SdlCursors, StockCursorsMapToSystemCursors)
{
    struct Case {
        int stock;
        int sdl;
    };
    const Case cases[] = {
        { 32511, -1 },
        { 32512, SDL_SYSTEM_CURSOR_ARROW },
        { 32513, SDL_SYSTEM_CURSOR_IBEAM },
        { 32514, SDL_SYSTEM_CURSOR_WAIT },
        { 32515, SDL_SYSTEM_CURSOR_CROSSHAIR },
        { 32516, SDL_SYSTEM_CURSOR_ARROW },
        { 32642, SDL_SYSTEM_CURSOR_SIZENWSE },
        { 32643, SDL_SYSTEM_CURSOR_SIZENESW },
        { 32644, SDL_SYSTEM_CURSOR_SIZEWE },
        { 32645, SDL_SYSTEM_CURSOR_SIZENS },
        { 32646, SDL_SYSTEM_CURSOR_SIZEALL },
        { 32647, -1 },
        { 32648, SDL_SYSTEM_CURSOR_NO },
        { 32649, SDL_SYSTEM_CURSOR_HAND },
        { 32650, SDL_SYSTEM_CURSOR_WAITARROW },
        { 32651, SDL_SYSTEM_CURSOR_ARROW },
        { 32652, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(user::detail::SdlSystemCursorFor(c.stock), c.sdl) << c.stock;
}

} // namespace
