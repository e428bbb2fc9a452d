/*
 * Makes icons and cursors from literal pixels and checks how they are drawn, copied, shared,
 * resized, loaded and destroyed. Colour and Mask build the bitmaps, Make turns them into an icon,
 * Canvas is a surface to draw on and read back, and Read fetches an icon's own pixels. The
 * resource tests register picture sources with user::RegisterIconResource and load them through
 * LoadIconW or LoadImageW. Registrations are not undone here, so each of these tests registers ids
 * of its own, and ids 9135 and 9139 must stay unregistered for the failure checks.
 */
#include "UserFixture.h"
#include "libloaderapi.h"
#include "usertest_paint.h"
#include "usericonresource.h"

#include <SDL.h>

#include <cstring>
#include <vector>

using namespace usertest;

namespace {

// Pixel values are written as 0xAARRGGBB, which lies in little-endian memory as the blue, green,
// red, alpha order of a 32-bit DIB.
constexpr uint32_t kBack = 0xFF0000FFu; // the blue every canvas starts as
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// A memory DC over 32-bit pixels to draw icons on and read back.
struct Canvas {
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    // The bitmap the new DC came with; the destructor has to select it back.
    HGDIOBJ old { nullptr };
    // Points into the memory of the DIB section, so it is valid only as long as the bitmap exists.
    uint32_t* bits { nullptr };
    int width;
    Canvas(int w, int h, uint32_t fill = kBack)
        : width(w)
    {
        BITMAPINFO info {};
        // The negative height makes the bitmap top-down, so row 0 comes first in memory and At can
        // index with y * width + x. Rows of 32-bit pixels need no padding.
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
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first and the DC goes before the bitmap.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    uint32_t At(int x, int y)
    {
        // Drawing calls may be batched; flushing finishes them before the memory is read directly.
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
    // Copies as many pixels as the list holds, so the list must not be longer than w * h. Rows
    // have no padding, which is why one copy is enough.
    std::memcpy(p, pixels.data(), pixels.size() * 4);
    return b;
}

// A 1-bit mask from rows of '1' (keep the background) and '0'.
HBITMAP Mask(const std::vector<const char*>& rows)
{
    // The first row sets the width, so there must be at least one row and all rows must be equally
    // long.
    const int w = static_cast<int>(std::strlen(rows[0]));
    // CreateBitmap expects each row padded to 16 bits: a width of 3 gives (3 + 15) / 16 = 1 word,
    // which is 2 bytes.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * rows.size(), 0);
    // The leftmost pixel is the highest bit of its byte, so the row "101" becomes 0x80 | 0x20 =
    // 0xA0.
    for (size_t y = 0; y < rows.size(); ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] == '1')
                bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return CreateBitmap(w, static_cast<int>(rows.size()), 1, 1, bits.data());
}

// Takes over both bitmaps and deletes them whether or not the icon could be made, so callers can
// pass freshly made ones and must not use them afterwards. A null colour makes a monochrome icon,
// whose mask then holds both halves.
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
    // The half-covered green mixes 128 parts of green with 127 of the blue canvas, giving
    // 0xFF00807F. A masked pixel is the canvas AND the mask, then XOR the colour: blue kept and
    // XORed with white becomes yellow, 0xFFFFFF00. DI_MASK shows mask bits as white or black, and
    // DI_IMAGE copies the colours without regard to the mask.
    const Case cases[] = {
        { "alpha", alpha, DI_NORMAL, { kBack, kRed, 0xFF00807Fu } },
        { "mask and colour", masked, DI_NORMAL, { kBack, kGreen, 0xFFFFFF00u } },
        { "mask only", masked, DI_MASK, { 0xFFFFFFFFu, 0xFF000000u, 0xFFFFFFFFu } },
        { "image only", masked, DI_IMAGE, { 0xFF000000u, kGreen, 0xFFFFFFFFu } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case, because blending and XOR depend on what is already there.
        Canvas canvas(3, 1);
        EXPECT_TRUE(DrawIconEx(canvas.dc, 0, 0, c.icon, 0, 0, 0, nullptr, c.flags));
        for (int x = 0; x < 3; ++x) {
            // Only the three colour channels are compared, each with a tolerance of 2 for rounding
            // in the blend; the alpha byte takes no part.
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
    // The icon covers 1 to 8 in both directions. Its first source column ends at 4 and the second
    // starts at 5, so these points sit on both sides of each boundary, and (0,0) and (9,9) lie
    // just outside.
    EXPECT_EQ(canvas.At(0, 0), kBack);
    EXPECT_EQ(canvas.At(1, 1), kRed);
    EXPECT_EQ(canvas.At(4, 4), kRed);
    EXPECT_EQ(canvas.At(5, 4), kGreen);
    EXPECT_EQ(canvas.At(8, 8), kRed);
    EXPECT_EQ(canvas.At(9, 9), kBack);
    // The icon has a single frame, so asking for step 1 fails.
    EXPECT_FALSE(DrawIconEx(canvas.dc, 0, 0, icon, 8, 8, 1, nullptr, DI_NORMAL)) << "no animation steps";

    // Monochrome: AND mask over XOR bits in one bitmap; a brush fills the rectangle first.
    HICON mono = Make(nullptr, Mask({ "10", "00", "00", "10" }));
    ASSERT_NE(mono, nullptr);
    ICONINFO ii {};
    ASSERT_TRUE(GetIconInfo(mono, &ii));
    // A monochrome icon reports no colour bitmap. Its mask is 2 x 4, twice the icon's height, as
    // the AND rows lie above the XOR rows.
    EXPECT_EQ(ii.hbmColor, nullptr);
    BITMAP bm {};
    GetObjectW(ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 4);
    // GetIconInfo hands out bitmaps that the caller has to delete.
    DeleteObject(ii.hbmMask);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    Canvas small(2, 2);
    ASSERT_TRUE(DrawIconEx(small.dc, 0, 0, mono, 0, 0, 0, green, DI_NORMAL));
    // The AND rows are "10" and "00", the XOR rows "00" and "10". AND 1 with XOR 0 keeps the
    // brush's green, 0 with 0 gives black, and 0 with 1 gives white.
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
    // These bitmaps are not deleted here, since they go to Make below, which takes them over.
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

    // The copy has a handle and a life of its own, which the checks after the original's
    // destruction depend on.
    HICON copy = CopyIcon(icon);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, icon);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon)) << "already gone";
    // The destroyed handle is no longer known, so asking for its info fails just like destroying
    // it again.
    EXPECT_FALSE(GetIconInfo(icon, &ii));
    Canvas c(2, 1);
    EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, copy, 0, 0, 0, nullptr, DI_NORMAL)) << "the copy outlives the original";
    EXPECT_EQ(c.At(1, 0), kRed);
    DestroyIcon(copy);
    DestroyIcon(again);

    // A zeroed structure has no mask bitmap, and no icon comes without one.
    ICONINFO none {};
    EXPECT_EQ(CreateIconIndirect(&none), nullptr) << "an icon needs a mask";
    EXPECT_EQ(CreateIconIndirect(nullptr), nullptr);
}

TEST_F(Icons, StockIconsAreDrawnAndNeverDestroyed)
{
    const int n = GetSystemMetrics(SM_CXICON);
    struct Case {
        LPCWSTR id;
        // The number is also the shift that brings the channel down to the low byte. -1 leaves the
        // colour check out for an icon with no expected colour.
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
        // Loading a stock icon again gives the same handle and not a new icon.
        EXPECT_EQ(LoadIconW(nullptr, c.id), icon);
        // The grey canvas has equal channels, so a stronger channel can only come from the icon,
        // and an unchanged pixel is easy to tell.
        Canvas canvas(n, n, 0xFF808080u);
        ASSERT_TRUE(DrawIcon(canvas.dc, 0, 0, icon));
        EXPECT_EQ(canvas.At(0, 0), 0xFF808080u) << "the corner stays clear";
        // Destroying a stock icon reports success; the caller need not treat it differently from
        // one of its own.
        EXPECT_TRUE(DestroyIcon(icon));
        // The disc or triangle shows just off the middle, left of any glyph.
        const uint32_t p = canvas.At(n / 4, n * 3 / 5);
        // With icons of 32 x 32 the sampled point is (8,19).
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
    // The message returns the icon that was set before, which is none here; the same holds for
    // BM_SETIMAGE below.
    EXPECT_EQ(SendMessageW(still, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    RECT r {};
    GetClientRect(still, &r);
    // The control was created 40 x 40 and shrinks to the 2 x 2 icon.
    EXPECT_EQ(r.right, 2) << "the static takes the icon's size";
    HWND button = CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_ICON, 60, 10, 40, 40,
        top, nullptr, nullptr, nullptr);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    Pump();
    // The surfaces are read only after the outstanding painting is done, since the controls do not
    // have to draw at the moment they receive the icon.
    user::test::PaintPending();
    EXPECT_EQ(user::test::SurfacePixel(still, 0, 0), kRed);
    EXPECT_EQ(user::test::SurfacePixel(still, 1, 1), kRed);
    // An icon of 2 pixels centred in 40 starts at (40 - 2) / 2 = 19, so it covers 19 and 20, and x
    // 10 is outside it.
    EXPECT_EQ(user::test::SurfacePixel(button, 19, 19), kRed) << "centred in the button";
    EXPECT_EQ(user::test::SurfacePixel(button, 20, 20), kRed);
    EXPECT_NE(user::test::SurfacePixel(button, 10, 20), kRed);
    // Destroying the parent takes both controls with it, so nothing uses the icon any more when it
    // is destroyed.
    DestroyWindow(top);
    DestroyIcon(icon);
}

// The display is told of a new cursor only, in the form it can show: the system's own look for
// LoadCursorW's cursors, pixels with straight alpha and the hot spot for made ones.
TEST_F(Icons, SetCursorHandsTheDisplayTheNewLookOnly)
{
    using Kind = user::CursorLook::Kind;
    // Starts from no cursor, whatever an earlier test has left.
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
    // The cursors have their own copies by now, so the bitmaps made for them are released here.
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
        // The resource id for a system cursor, and 0 for made cursors and for none.
        WORD stock;
        POINT hot;
        std::vector<uint32_t> pixels;
    };
    // In the "masked" case the last pixel has mask 1 and a white colour, yet it is expected clear
    // and not inverted. In the monochrome one AND 1 with XOR 1 is expected black. Hot spots are
    // passed on exactly as they were given.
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
        // The waiting cursor is none of the cases, so the next call is a real change that the
        // display has to be told about.
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        SetCursor(c.cursor);
        auto shown = user::test::ShownCursor();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->kind, c.kind);
        // The look carries the cursor's handle as its key, and this is 0 for no cursor.
        EXPECT_EQ(shown->key, reinterpret_cast<ULONG_PTR>(c.cursor));
        EXPECT_EQ(shown->stock, c.stock);
        EXPECT_EQ(shown->hot.x, c.hot.x);
        EXPECT_EQ(shown->hot.y, c.hot.y);
        EXPECT_EQ(shown->bgra, c.pixels);
        // The same cursor again (every WM_SETCURSOR sets it) is no news for the display.
        user::CursorLook marker;
        // A made-up key is planted as the look on show. If setting the same cursor again reached
        // the display, the real handle would replace it.
        marker.key = 0xABC;
        user::Backend().ShowCursorLook(marker);
        SetCursor(c.cursor);
        EXPECT_EQ(user::test::ShownCursor()->key, 0xABCu);
    }
    // A handle that names no cursor leaves the pointer as it was, also one just past the last
    // system cursor's.
    EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32652)), nullptr);
    // The last two lie just outside the range of system cursors, whose handles are 0x20000 plus an
    // id from 32512 to 32651. The first is a number no cursor has.
    for (ULONG_PTR handle : { ULONG_PTR { 0x7777 }, ULONG_PTR { 0x20000 + 32652 }, ULONG_PTR { 0x20000 + 32511 } }) {
        // The hand is set anew for each handle, so its id 32649 must still be on show after the
        // bad handle was refused.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        SetCursor(reinterpret_cast<HCURSOR>(handle));
        EXPECT_EQ(user::test::ShownCursor()->stock, 32649) << handle;
    }
    // No cursor is in use when the made ones are destroyed.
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
    // -1 means there is no system cursor for the id: 32511 and 32652 are just outside the range,
    // and 32647 is a gap within it. SDL has no upward arrow or help pointer, so 32516 and 32651
    // fall back to the plain arrow.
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

// ---- Icons registered as resources --------------------------------------------------------

// An icon's own pixels (BGRA, straight alpha) and size.
struct IconPixels {
    int width { 0 };
    int height { 0 };
    // Rows from the top without padding, width * height values; empty when the icon could not be
    // read.
    std::vector<uint32_t> px;
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Gives 0 x 0 with no pixels for a handle that is not an icon, so check the size before calling
// At. It reads the colour bitmap and therefore expects a colour icon, not a monochrome one.
IconPixels Read(HICON icon)
{
    IconPixels out;
    ICONINFO info {};
    if (!GetIconInfo(icon, &info))
        return out;
    BITMAP bm {};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    out.width = bm.bmWidth;
    out.height = bm.bmHeight;
    out.px.assign(static_cast<size_t>(out.width) * out.height, 0);
    BITMAPINFO bi {};
    // The negative height asks for the rows from the top, in the order At expects.
    bi.bmiHeader = { sizeof(BITMAPINFOHEADER), out.width, -out.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HDC dc = CreateCompatibleDC(nullptr);
    GetDIBits(dc, info.hbmColor, 0, static_cast<UINT>(out.height), out.px.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // Both bitmaps from GetIconInfo belong to this function and have to be released on the way
    // out.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

// A picture source making a new alpha icon of `pixels` (rows of `w`) and counting its calls.
user::IconPicture Picture(int w, std::vector<uint32_t> pixels, int* calls = nullptr)
{
    // The pixels are captured by value, so the source can still be called long after Picture has
    // returned. The counter is captured as a pointer and has to live as long as the source is in
    // use.
    return [w, pixels, calls]() -> HICON {
        if (calls)
            ++*calls;
        // The height follows from the number of pixels, which must be a multiple of w: 16 pixels
        // in rows of 4 give 4 rows.
        const int h = static_cast<int>(pixels.size()) / w;
        HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
        ICONINFO ii { TRUE, 0, 0, mask, Colour(w, h, pixels) };
        HICON icon = CreateIconIndirect(&ii);
        // The colour bitmap was made inside the initialiser, and the structure is the only thing
        // holding its handle.
        DeleteObject(ii.hbmColor);
        DeleteObject(mask);
        return icon;
    };
}

constexpr uint32_t kClear = 0x00000000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// 4 x 4: red left half, green right half, the bottom-right quarter clear.
std::vector<uint32_t> Quarters()
{
    return { kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen, //
        kRed, kRed, kClear, kClear, kRed, kRed, kClear, kClear };
}

TEST_F(Icons, ResourceIconsLoadAtTheAskedSize)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    // Registering with a null module files the picture under the program itself, which is why the
    // loads below pass the program's handle.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9128), Picture(4, Quarters()));
    struct Case {
        int cx, cy;
        UINT flags;
        int width, height; // expected
    };
    // Each direction is settled by itself. A zero means the picture's own extent, or 32 with
    // LR_DEFAULTSIZE, so { 0, 2 } gives 4 x 2 and { 1, 0 } with the flag gives 1 x 32.
    const Case cases[] = {
        { 0, 0, 0, 4, 4 }, // the picture's own size
        { 0, 0, LR_DEFAULTSIZE, 32, 32 }, // SM_CXICON x SM_CYICON
        { 16, 16, 0, 16, 16 },
        { 2, 2, 0, 2, 2 },
        { 0, 2, 0, 4, 2 },
        { 1, 0, LR_DEFAULTSIZE, 1, 32 },
        { 8, 1, 0, 8, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " flags " << c.flags);
        auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9128), IMAGE_ICON, c.cx, c.cy, c.flags));
        ASSERT_NE(icon, nullptr);
        const IconPixels p = Read(icon);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.height, c.height);
        // A load at 4 x 4 hands out the picture without resizing, so the middle is not expected
        // there. The halves round down: a width of 1 puts the hot spot at 0.
        if (c.width != 4 || c.height != 4) {
            // A resized icon's hot spot is its middle.
            ICONINFO info {};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            EXPECT_EQ(info.xHotspot, static_cast<DWORD>(c.width / 2));
            EXPECT_EQ(info.yHotspot, static_cast<DWORD>(c.height / 2));
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
        EXPECT_TRUE(DestroyIcon(icon));
    }
    // LoadIconW is the shared icon at the system size.
    const IconPixels big = Read(LoadIconW(program, MAKEINTRESOURCEW(9128)));
    EXPECT_EQ(big.width, 32);
    EXPECT_EQ(big.height, 32);
}

TEST_F(Icons, ResourceIconPixelsAreTheMeanOfTheAreaTheyCover)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9129), Picture(4, Quarters()));
    // Halving makes each target pixel cover exactly one 2 x 2 quarter of the picture, so no
    // colours mix.
    auto half = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9129), IMAGE_ICON, 2, 2, 0));
    const IconPixels p = Read(half);
    ASSERT_EQ(p.px.size(), 4u);
    EXPECT_EQ(p.At(0, 0), kRed);
    EXPECT_EQ(p.At(1, 0), kGreen);
    EXPECT_EQ(p.At(0, 1), kRed);
    // Only the alpha is checked, because the colour of a fully clear pixel has no meaning.
    EXPECT_EQ(p.At(1, 1) >> 24, 0u) << "the clear quarter stays clear";
    DestroyIcon(half);
    // Drawn, the clear quarter keeps the canvas and the rest shows.
    auto big = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9129), IMAGE_ICON, 16, 16, 0));
    Canvas canvas(16, 16);
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, big, 0, 0, 0, nullptr, DI_NORMAL));
    // Each quarter is now 8 x 8, and the points are taken well inside them.
    EXPECT_EQ(canvas.At(3, 3), kRed);
    EXPECT_EQ(canvas.At(12, 3), kGreen);
    EXPECT_EQ(canvas.At(3, 12), kRed);
    EXPECT_EQ(canvas.At(12, 12), kBack);
    DestroyIcon(big);

    // Mixing: half red and half green is their mean; a clear half leaves the colour as it is
    // and halves the cover.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9130), Picture(2, { kRed, kGreen }));
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9131), Picture(2, { kRed, kClear }));
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9132), Picture(3, { kRed, kRed, kGreen }));
    struct Case {
        int id;
        int cx;
        uint32_t expected;
    };
    // Half of 255 rounds to 0x80. For 9131 the colours are weighted by their alpha, so red stays
    // full and only the cover halves. Two thirds of 255 is 170, or 0xAA, and one third is 85, or
    // 0x55.
    const Case cases[] = {
        { 9130, 1, 0xFF808000u },
        { 9131, 1, 0x80FF0000u },
        { 9132, 1, 0xFFAA5500u }, // two thirds red, one third green
        { 9132, 2, 0xFFFF0000u }, // the left cell covers red and half of the second red
        { 9130, 4, 0xFFFF0000u }, // grown: the first two cells are red
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(c.id), IMAGE_ICON, c.cx, 1, 0));
        const IconPixels mixed = Read(icon);
        ASSERT_EQ(mixed.width, c.cx);
        EXPECT_EQ(mixed.At(0, 0), c.expected) << std::hex << mixed.At(0, 0);
        // Growing from 2 to 4 gives each source pixel two whole cells, with no blending where the
        // colours meet.
        if (c.cx == 4) {
            EXPECT_EQ(mixed.At(1, 0), kRed);
            EXPECT_EQ(mixed.At(2, 0), kGreen);
            EXPECT_EQ(mixed.At(3, 0), kGreen);
        }
        // Each cell spans one and a half source pixels. The right one takes half a red and a whole
        // green, so one third red (0x55) and two thirds green (0xAA).
        if (c.cx == 2) {
            EXPECT_EQ(mixed.At(1, 0), 0xFF55AA00u) << std::hex << mixed.At(1, 0);
        }
        DestroyIcon(icon);
    }
}

// Every size between a quarter and twice the picture's: an opaque picture stays opaque and of
// its colour in every pixel, so each target pixel's shares of the source add up to one.
TEST_F(Icons, ResizedOpaquePicturesStayWhole)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    const int widths[] = { 1, 2, 3, 5, 7 };
    for (int w : widths) {
        // Every width gets an id of its own, from 9141 to 9147, so that no picture replaces
        // another.
        const auto id = static_cast<WORD>(9140 + w);
        user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(id), Picture(w, std::vector<uint32_t>(w * w, kRed)));
        for (int size = 1; size <= 2 * w; ++size) {
            SCOPED_TRACE(testing::Message() << w << " to " << size);
            auto icon = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
            const IconPixels p = Read(icon);
            ASSERT_EQ(p.width, size);
            int whole = 0;
            // The comparison covers the alpha as well, so shares adding up to slightly less than
            // one would show as a pixel that is not quite opaque.
            for (uint32_t px : p.px)
                whole += px == kRed ? 1 : 0;
            EXPECT_EQ(whole, size * size);
            DestroyIcon(icon);
        }
    }
    // A picture of no opaque pixel at all is still blended, not copied.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9150), Picture(2, { 0x80FF0000u, 0x80FF0000u }));
    auto faint = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9150), IMAGE_ICON, 1, 1, 0));
    Canvas canvas(1, 1, 0xFF0000FFu);
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, faint, 0, 0, 0, nullptr, DI_NORMAL));
    // Red at alpha 0x80 over blue gives about 128 red and 127 blue. Had the pixel been copied, red
    // would be 255 and blue 0.
    const uint32_t mixed = canvas.At(0, 0);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 2) << std::hex << mixed;
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 127, 2) << std::hex << mixed;
    DestroyIcon(faint);
}

// At its own size a picture is handed out as it is: a masked icon's inverting pixel still
// inverts (a resized one has only colours and cover).
TEST_F(Icons, APictureAtItsOwnSizeKeepsItsMask)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9151), [] {
        // Left: shown black; right: the background inverted.
        return Make(Colour(2, 1, { 0xFF000000u, 0xFFFFFFFFu }), Mask({ "01" }));
    });
    auto own = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9151), IMAGE_ICON, 0, 0, 0));
    Canvas canvas(2, 1, kBack);
    ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, own, 0, 0, 0, nullptr, DI_NORMAL));
    // Left: mask 0 and colour black replace the canvas with black. Right: mask 1 keeps the blue,
    // and XOR with white turns it into yellow.
    EXPECT_EQ(canvas.At(0, 0), 0xFF000000u);
    EXPECT_EQ(canvas.At(1, 0), 0xFFFFFF00u) << std::hex << canvas.At(1, 0);
    DestroyIcon(own);
}

TEST_F(Icons, SharedResourceIconsAreNeverDestroyedOthersAre)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9133), Picture(4, Quarters()));
    HICON shared = LoadIconW(program, MAKEINTRESOURCEW(9133));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(9133)), shared);
    // Shared icons are kept by size: 32 x 32 is the one LoadIconW gives, while 16 x 16 is another
    // handle that is also the same on every load.
    EXPECT_EQ(LoadImageW(program, MAKEINTRESOURCEW(9133), IMAGE_ICON, 32, 32, LR_SHARED), shared);
    HANDLE small = LoadImageW(program, MAKEINTRESOURCEW(9133), IMAGE_ICON, 16, 16, LR_SHARED);
    EXPECT_NE(small, shared);
    EXPECT_EQ(LoadImageW(program, MAKEINTRESOURCEW(9133), IMAGE_ICON, 16, 16, LR_SHARED), small);
    // Destroying a shared icon reports success as often as it is called, yet the handle keeps
    // working and later loads still return it.
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_TRUE(DestroyIcon(shared));
    EXPECT_EQ(Read(shared).width, 32) << "a shared icon outlives DestroyIcon";
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(9133)), shared);

    // Without LR_SHARED each load makes a new icon, even at the same size, and the caller has to
    // destroy it.
    auto own = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9133), IMAGE_ICON, 32, 32, 0));
    auto other = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9133), IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared);
    EXPECT_NE(own, other);
    EXPECT_TRUE(DestroyIcon(own));
    ICONINFO info {};
    EXPECT_FALSE(GetIconInfo(own, &info)) << "an icon not shared is gone after DestroyIcon";
    // Clearing the last error first proves that the code checked below was set by this call.
    SetLastError(0);
    EXPECT_FALSE(DestroyIcon(own));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Destroying one of the two separate icons must leave the other usable.
    EXPECT_EQ(Read(other).width, 32);
    DestroyIcon(other);
}

TEST_F(Icons, UnknownResourceIconsFail)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    // Registered so that the rows with a wrong type fail because of the type and not because the
    // id is missing.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9134), Picture(4, Quarters()));
    struct Case {
        HINSTANCE instance;
        LPCWSTR name;
        UINT type;
        UINT flags;
        DWORD error;
    };
    // A null module looks only among the stock icons, so it does not find the program's 9134. The
    // ids 32511 and 32519 are the direct neighbours of the stock range 32512 to 32518.
    const Case cases[] = {
        { program, MAKEINTRESOURCEW(9135), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND },
        { program, u"NoSuchIcon", IMAGE_ICON, LR_SHARED, ERROR_RESOURCE_NAME_NOT_FOUND },
        { nullptr, MAKEINTRESOURCEW(9134), IMAGE_ICON, 0, ERROR_RESOURCE_NAME_NOT_FOUND }, // null: stock only
        { nullptr, MAKEINTRESOURCEW(32519), IMAGE_ICON, LR_SHARED, ERROR_RESOURCE_NAME_NOT_FOUND },
        { nullptr, MAKEINTRESOURCEW(32511), IMAGE_ICON, LR_SHARED, ERROR_RESOURCE_NAME_NOT_FOUND },
        { program, MAKEINTRESOURCEW(9134), IMAGE_BITMAP, 0, ERROR_RESOURCE_TYPE_NOT_FOUND },
        { program, MAKEINTRESOURCEW(9134), IMAGE_CURSOR, 0, ERROR_RESOURCE_TYPE_NOT_FOUND },
        { program, MAKEINTRESOURCEW(9134), IMAGE_ICON, LR_LOADFROMFILE, ERROR_RESOURCE_TYPE_NOT_FOUND },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << reinterpret_cast<ULONG_PTR>(c.name) << " type " << c.type);
        SetLastError(0);
        EXPECT_EQ(LoadImageW(c.instance, c.name, c.type, 0, 0, c.flags), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    SetLastError(0);
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(9135)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // A negative size is refused as a bad parameter although the icon exists.
    EXPECT_EQ(LoadImageW(program, MAKEINTRESOURCEW(9134), IMAGE_ICON, -1, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The boundaries of the stock ids load, as their fixed handles.
    for (ULONG_PTR id : { ULONG_PTR { 32512 }, ULONG_PTR { 32518 } }) {
        HANDLE loaded = LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, 0, 0, LR_SHARED);
        EXPECT_NE(loaded, nullptr) << id;
        // Stock icon handles are 0x30000 plus the id, so 32512, which is 0x7F00, gives 0x37F00.
        // Cursor handles start from 0x20000 instead and do not collide with them.
        EXPECT_EQ(loaded, reinterpret_cast<HANDLE>(0x30000 + id));
    }
}

TEST_F(Icons, StockIconsLoadAsImagesToo)
{
    HICON error = LoadIconW(nullptr, IDI_ERROR);
    ASSERT_NE(error, nullptr);
    // The size asked for is the stock icon's own, here directly and on the next line through
    // LR_DEFAULTSIZE, so the shared handle itself comes back.
    EXPECT_EQ(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 32, 32, LR_SHARED), error);
    EXPECT_EQ(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE), error);
    // Another size has to be made anew, and this icon really is destroyed below even though
    // LR_SHARED was passed.
    auto small = static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 16, 16, LR_SHARED));
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, error);
    const IconPixels p = Read(small);
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 16);
    const uint32_t middle = p.At(4, 10); // the red disc, left of the glyph
    EXPECT_GT((middle >> 16) & 0xFF, (middle >> 8) & 0xFF) << std::hex << middle;
    EXPECT_TRUE(DestroyIcon(small));
    ICONINFO info {};
    EXPECT_FALSE(GetIconInfo(small, &info)) << "a resized stock icon is the caller's";
    // Without LR_SHARED even the unchanged size is a separate copy.
    auto copy = static_cast<HICON>(LoadImageW(nullptr, IDI_ERROR, IMAGE_ICON, 0, 0, 0));
    EXPECT_NE(copy, error);
    EXPECT_EQ(Read(copy).width, 32);
    DestroyIcon(copy);
}

TEST_F(Icons, ResourceIconsBelongToTheirModule)
{
    // The library needs a module handle of its own, so that the same id can be registered for two
    // modules.
    win32::RegisterModule(u"IconLibrary", {});
    HMODULE library = GetModuleHandleW(u"IconLibrary");
    ASSERT_NE(library, nullptr);
    HINSTANCE program = GetModuleHandleW(nullptr);
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9136), Picture(1, { kRed }));
    user::RegisterIconResource(library, MAKEINTRESOURCEW(9136), Picture(1, { kBlue }));
    user::RegisterIconResource(library, u"Badge", Picture(1, { kGreen }));
    struct Case {
        HINSTANCE module;
        LPCWSTR name;
        uint32_t colour; // 0: none
    };
    // The id 9136 gives a different colour in each module, names match whatever their case, and a
    // name registered for the library is not found in the program.
    const Case cases[] = {
        { program, MAKEINTRESOURCEW(9136), kRed },
        { library, MAKEINTRESOURCEW(9136), kBlue },
        { library, u"BADGE", kGreen },
        { library, u"badge", kGreen },
        { program, u"Badge", 0 },
        { library, u"#9136", kBlue }, // "#id" names the id
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.module == program ? "program " : "library ")
                                        << (IS_INTRESOURCE(c.name) ? 1 : 0));
        auto icon = static_cast<HICON>(LoadImageW(c.module, c.name, IMAGE_ICON, 1, 1, 0));
        // A colour of 0 marks a load that must fail, so there is no icon to read or destroy.
        if (!c.colour) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(Read(icon).At(0, 0), c.colour);
        DestroyIcon(icon);
    }
}

TEST_F(Icons, ResourcePicturesAreMadeAtTheFirstLoadOnce)
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    int calls = 0;
    bool ready = false;
    auto red = Picture(1, { kRed });
    // The source refers to local variables, so it must not be called once the test has ended;
    // registering the id again further down replaces it.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9137), [&]() -> HICON {
        ++calls;
        return ready ? red() : nullptr;
    });
    EXPECT_EQ(calls, 0) << "registering makes nothing";
    SetLastError(0);
    // The source returns null here. The load fails with an error of its own, different from the
    // one for an unknown id, and the failure is not remembered.
    EXPECT_EQ(LoadIconW(program, MAKEINTRESOURCEW(9137)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
    EXPECT_EQ(calls, 1);
    ready = true;
    HICON shared = LoadIconW(program, MAKEINTRESOURCEW(9137));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(calls, 2) << "a picture not made yet is asked for again";
    // The new size is made from the picture already kept, so the counter stays at 2.
    auto own = static_cast<HICON>(LoadImageW(program, MAKEINTRESOURCEW(9137), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(Read(own).At(8, 8), kRed);
    DestroyIcon(own);
    EXPECT_EQ(calls, 2) << "a made picture is kept";

    // Registering again: later loads show the new picture, the old shared icon stays.
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9137), Picture(1, { kGreen }));
    HICON after = LoadIconW(program, MAKEINTRESOURCEW(9137));
    EXPECT_NE(after, shared);
    EXPECT_EQ(Read(after).At(0, 0), kGreen);
    // The old handle still shows the old picture, so windows already using it are not affected by
    // the new registration.
    EXPECT_EQ(Read(shared).At(0, 0), kRed);
}

TEST_F(Icons, WindowIconsFromAResource)
{
    user::RegisterIconResource(nullptr, MAKEINTRESOURCEW(9138), Picture(4, Quarters()));
    HWND top = Top();
    ASSERT_TRUE(user::SetWindowIconsFromResource(top, MAKEINTRESOURCEW(9138)));
    auto big = reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_BIG, 0));
    auto small = reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_SMALL, 0));
    HINSTANCE program = GetModuleHandleW(nullptr);
    // The window gets the shared icons, the same handles that separate loads at 32 and 16 return,
    // so it does not own them.
    EXPECT_EQ(big, LoadIconW(program, MAKEINTRESOURCEW(9138)));
    EXPECT_EQ(small, LoadImageW(program, MAKEINTRESOURCEW(9138), IMAGE_ICON, 16, 16, LR_SHARED));
    EXPECT_EQ(Read(big).width, 32);
    EXPECT_EQ(Read(small).width, 16);
    EXPECT_EQ(Read(small).At(2, 2), kRed);
    // Without such an icon the window keeps its icons.
    EXPECT_FALSE(user::SetWindowIconsFromResource(top, MAKEINTRESOURCEW(9139)));
    // Both icons are looked at again, because a failed call must change neither.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_BIG, 0)), big);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(top, WM_GETICON, ICON_SMALL, 0)), small);
    EXPECT_FALSE(user::SetWindowIconsFromResource(nullptr, MAKEINTRESOURCEW(9138)));
    // It leaves the caller's last error as it was, failing or not.
    for (WORD id : { WORD { 9138 }, WORD { 9139 } }) {
        // 1234 is an arbitrary mark. The id 9138 takes the successful path and 9139 the failing
        // one, and the mark must survive both.
        SetLastError(1234);
        user::SetWindowIconsFromResource(top, MAKEINTRESOURCEW(id));
        EXPECT_EQ(GetLastError(), 1234u) << id;
    }
    DestroyWindow(top);
}

} // namespace
