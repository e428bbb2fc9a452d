// Icons: pixels copied out of the caller's bitmaps at creation, drawn with GDI blits.

#include "Icon.h"
#include "user/UserBackend.h"
#include "winuser.h"
#include "gdi/DibInfo.h"
#include "libloaderapi.h"
#include "usericonresource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// One image as the functions below share it, for icons and cursors alike. It is filled in once,
// then stored in the table as a pointer to const, so several handles and threads can use the same
// pixels without copying them. `colour` and `mask` both hold width * height entries in top-down
// rows. When `alpha` is set, drawing uses the alpha byte and the mask is only a summary of it.
// Otherwise the mask decides which pixels show.
struct Icon {
    int width { 0 };
    int height { 0 }; // of the image, not of a monochrome mask
    BOOL isIcon { TRUE };
    DWORD xHot { 0 };
    DWORD yHot { 0 };
    bool monochrome { false };
    bool alpha { false };
    std::vector<uint32_t> colour; // BGRA, straight alpha; the XOR bits (white/black) when monochrome
    std::vector<uint8_t> mask; // 1 keeps the background
};

// Stock icon handles run from 0x37F00 to 0x37F06 and stock cursors from 0x27F00 to 0x27F8B. Both
// ranges lie below the first handle Register gives out, 0x40004, so a handle's value alone tells
// its kind.
constexpr ULONG_PTR kStockBase = 0x30000; // LoadIconW's fixed handles
constexpr ULONG_PTR kFirstStock = 32512;
constexpr ULONG_PTR kLastStock = 32518;
constexpr ULONG_PTR kStockCursorBase = 0x20000; // LoadCursorW's fixed handles
constexpr ULONG_PTR kFirstStockCursor = 32512;
constexpr ULONG_PTR kLastStockCursor = 32651;

std::mutex& Lock()
{
    // Allocated and left alive, so the mutex and the table it guards still work while other static
    // objects are being destroyed.
    static auto* lock = new std::mutex;
    return *lock;
}

std::map<HICON, std::shared_ptr<const Icon>>& Icons()
{
    static auto* icons = new std::map<HICON, std::shared_ptr<const Icon>>;
    return *icons;
}

bool IsStock(HICON icon)
{
    const auto v = reinterpret_cast<ULONG_PTR>(icon);
    return v >= kStockBase + kFirstStock && v <= kStockBase + kLastStock;
}

// Takes Lock() itself, and the mutex is not recursive, so a caller must not hold it already. The
// table shares ownership of the icon with whoever else holds the pointer.
HICON Register(std::shared_ptr<const Icon> icon)
{
    static ULONG_PTR next = 0x40000;
    std::lock_guard g(Lock());
    // The counter moves under the lock, so two threads cannot get the same value. Destroying an
    // icon does not give its value back, which keeps a stale handle from soon naming another icon.
    next += 4;
    auto handle = reinterpret_cast<HICON>(next);
    Icons()[handle] = std::move(icon);
    return handle;
}

// Pixels of any bitmap as 32-bit top-down rows.
bool ReadPixels(HBITMAP bitmap, int& width, int& height, int& bits, std::vector<uint32_t>& out)
{
    BITMAP bm {};
    if (!bitmap || GetObjectW(bitmap, sizeof bm, &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight == 0)
        return false;
    width = bm.bmWidth;
    height = std::abs(bm.bmHeight);
    // This is the depth of the source bitmap, although the output is 32-bit. CreateIconIndirect
    // needs it to decide whether the top byte can be alpha.
    bits = bm.bmBitsPixel;
    BITMAPINFO info = gdi::TopDownDibInfo(width, height);
    out.assign(static_cast<size_t>(width) * height, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), out.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    // A partial read counts as failure. The output arguments have been overwritten by then, so
    // callers must go by the result.
    return lines == height;
}

// A 32-bit DIB section over `pixels` (top-down), selected into a new memory DC.
struct PixelDC {
    HDC dc { nullptr };
    HBITMAP bitmap { nullptr };
    HGDIOBJ old { nullptr };
    PixelDC(HDC like, int width, int height, const std::vector<uint32_t>& pixels)
    {
        BITMAPINFO info = gdi::TopDownDibInfo(width, height);
        void* bits = nullptr;
        bitmap = CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        // On failure `dc` stays null while `bitmap` may be set, and the destructor copes with
        // either.
        if (!bitmap || !bits)
            return;
        // Copies as many pixels as the vector holds, so it must not hold more than width * height.
        std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
        dc = CreateCompatibleDC(like);
        old = SelectObject(dc, bitmap);
    }
    ~PixelDC()
    {
        if (dc) {
            // The bitmap has to leave the DC before it can be deleted, hence the order: restore
            // the old object, delete the DC, delete the bitmap.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bitmap)
            DeleteObject(bitmap);
    }
    // A copy would delete the same DC and bitmap a second time.
    PixelDC(const PixelDC&) = delete;
    PixelDC& operator=(const PixelDC&) = delete;
};

// ---- Stock icons, drawn here ---------------------------------------------------------------

float Coverage(float distanceInside)
{
    // Turns a signed distance from an edge, in pixels, into antialiased coverage: 0 on the edge
    // gives 0.5, 0.25 inside gives 0.75, and half a pixel outside gives 0.
    return std::clamp(distanceInside + 0.5f, 0.0f, 1.0f);
}

// Source-over blending with straight alpha on both sides. Only `amount` sets the opacity, and the
// alpha byte of `colour` is ignored. White at 0.5 over 0xFF000000 gives 0xFF808080. Over a clear
// pixel, 0.25 gives alpha 64 and the colour unchanged.
uint32_t Over(uint32_t under, uint32_t colour, float amount)
{
    if (amount <= 0)
        return under;
    const float ua = static_cast<float>(under >> 24) / 255.0f;
    const float a = amount + ua * (1 - amount);
    auto channel = [&](int shift) {
        const float c = static_cast<float>((colour >> shift) & 0xFF);
        const float u = static_cast<float>((under >> shift) & 0xFF);
        // Dividing by the resulting alpha takes the premultiplied sum back to straight colour.
        // Without it, edges over clear pixels would come out dark.
        return static_cast<uint32_t>(std::lround((c * amount + u * ua * (1 - amount)) / std::max(a, 1e-6f)));
    };
    return (static_cast<uint32_t>(std::lround(a * 255)) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// A glyph's coverage, drawn white on black with the UI font in bold.
std::vector<float> GlyphCoverage(char16_t glyph, int size)
{
    std::vector<uint32_t> black(static_cast<size_t>(size) * size, 0xFF000000u);
    PixelDC canvas(nullptr, size, size, black);
    std::vector<float> cover(black.size(), 0.0f);
    if (!canvas.dc)
        return cover;
    LOGFONTW lf {};
    // A negative height asks for the character height rather than the cell height. For size 32
    // this is -22.
    lf.lfHeight = -size * 11 / 16;
    lf.lfWeight = FW_BOLD;
    const std::u16string face = u"DejaVu Sans";
    // No terminator is copied. The zeroed LOGFONTW supplies it, as the name is shorter than the
    // field.
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(255, 255, 255));
    RECT r { 0, 0, size, size };
    DrawTextW(canvas.dc, &glyph, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The font must be out of the DC before it is deleted.
    SelectObject(canvas.dc, oldFont);
    DeleteObject(font);
    std::vector<uint32_t> drawn;
    int w = 0, h = 0, bits = 0;
    // For white text on black the green byte runs from 0 to 255 with the ink, so one channel is
    // enough. If the read fails the coverage stays zero and the icon simply lacks its glyph.
    if (ReadPixels(canvas.bitmap, w, h, bits, drawn))
        for (size_t i = 0; i < cover.size(); ++i)
            cover[i] = static_cast<float>((drawn[i] >> 8) & 0xFF) / 255.0f;
    return cover;
}

// Draws onto a clear n x n canvas and derives the mask at the end. Find calls this while holding
// Lock(), so nothing in here may call Find or Register, or the thread would deadlock on itself.
std::shared_ptr<const Icon> MakeStock(ULONG_PTR id)
{
    const int n = GetSystemMetrics(SM_CXICON);
    auto icon = std::make_shared<Icon>();
    icon->width = icon->height = n;
    icon->alpha = true;
    icon->colour.assign(static_cast<size_t>(n) * n, 0);
    icon->mask.assign(static_cast<size_t>(n) * n, 1);
    auto& px = icon->colour;
    const float c = static_cast<float>(n) / 2.0f;
    // Leaves a one pixel margin for the soft edge. With n = 32 the centre is 16 and the radius 15,
    // so a pixel centre 15.25 away gets coverage 0.25.
    const float radius = static_cast<float>(n) / 2.0f - 1.0f;
    auto disc = [&](uint32_t colour) {
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - c, static_cast<float>(y) + 0.5f - c);
                px[static_cast<size_t>(y) * n + x]
                    = Over(px[static_cast<size_t>(y) * n + x], colour, Coverage(radius - d));
            }
    };
    auto glyph = [&](char16_t g, uint32_t colour) {
        const auto cover = GlyphCoverage(g, n);
        // Clear pixels are skipped, so a glyph cannot spill outside the shape already drawn. The
        // shape therefore has to be drawn first.
        for (size_t i = 0; i < px.size(); ++i)
            if (px[i] >> 24)
                px[i] = Over(px[i], colour, cover[i]);
    };
    // The right and bottom bounds are exclusive and all four are clipped to the canvas. Pixels are
    // replaced, not blended.
    auto box = [&](int l, int t, int r, int b, uint32_t colour) {
        for (int y = std::max(0, t); y < std::min(n, b); ++y)
            for (int x = std::max(0, l); x < std::min(n, r); ++x)
                px[static_cast<size_t>(y) * n + x] = colour;
    };
    switch (id) {
    case 32513: // error
        disc(0xFFD83B3Bu);
        glyph(u'\u2715', 0xFFFFFFFFu);
        break;
    case 32514: // question
        disc(0xFF2F6FD0u);
        glyph(u'?', 0xFFFFFFFFu);
        break;
    case 32515: { // warning: a triangle
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
                // The apex is at row 1 and each row down adds 0.58 to either side. With n = 32,
                // row 16 has fy = 16.5 and a half width of 8.99.
                const float half = (fy - 1.0f) * 0.58f; // the triangle's half width at this row
                // The smallest of the distances to the slanted sides, the base and the top
                // decides, so a pixel must be inside all of them to be filled.
                const float inside
                    = std::min({ half - std::abs(fx - c), static_cast<float>(n) - 1.0f - fy, fy - 1.0f });
                px[static_cast<size_t>(y) * n + x] = Over(0, 0xFFF2C511u, Coverage(inside));
            }
        glyph(u'!', 0xFF202020u);
        break;
    }
    case 32516: // information
        disc(0xFF2F6FD0u);
        glyph(u'i', 0xFFFFFFFFu);
        break;
    case 32518: // shield
        disc(0xFF2F6FD0u);
        // Two opposite quarters of the middle square. With n = 32 they cover 16..23 by 8..15 and
        // 8..15 by 16..23.
        box(n / 2, n / 4, n * 3 / 4, n / 2, 0xFFF2C511u);
        box(n / 4, n / 2, n / 2, n * 3 / 4, 0xFFF2C511u);
        break;
    // Ids 32512 and 32517 end up here. The white box is one pixel smaller on each side than the
    // grey one, which leaves a border, and the blue strip then covers its top n / 6 rows.
    default: // application and logo: a small window
        box(2, 4, n - 2, n - 4, 0xFF606060u);
        box(3, 5, n - 3, n - 5, 0xFFFFFFFFu);
        box(3, 5, n - 3, 5 + n / 6, 0xFF2F6FD0u);
        break;
    }
    // Runs after all drawing, since it depends on the final alpha. A partly covered edge pixel
    // counts as image, not as background.
    for (size_t i = 0; i < px.size(); ++i)
        icon->mask[i] = (px[i] >> 24) == 0 ? 1 : 0;
    return icon;
}

// Declared ahead because DestroyIcon needs it before the resource tables are defined.
bool IsSharedResourceIcon(HICON handle);

// Looks up any handle, stock ones included. The returned pointer keeps the pixels alive even if
// another thread destroys the handle meanwhile. Null means the handle is unknown, and the last
// error is left for the caller to set.
std::shared_ptr<const Icon> Find(HICON handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard g(Lock());
    auto it = Icons().find(handle);
    if (it != Icons().end())
        return it->second;
    if (!IsStock(handle))
        return nullptr;
    // A stock icon is drawn on first request and kept in the table, so later lookups end at the
    // search above.
    auto stock = MakeStock(reinterpret_cast<ULONG_PTR>(handle) - kStockBase);
    Icons()[handle] = stock;
    return stock;
}

} // namespace

// Reads both bitmaps into a new Icon and registers it. The caller's bitmaps are neither kept nor
// deleted. The mask bitmap is required even when the colour bitmap carries its own alpha.
HICON CreateIconIndirect(PICONINFO info)
{
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->isIcon = info->fIcon;
    int mw = 0, mh = 0, mbits = 0;
    std::vector<uint32_t> mask;
    if (!ReadPixels(info->hbmMask, mw, mh, mbits, mask)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (info->hbmColor) {
        int cw = 0, ch = 0, cbits = 0;
        if (!ReadPixels(info->hbmColor, cw, ch, cbits, icon->colour)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        icon->width = cw;
        icon->height = ch;
        // Alpha counts only from 32 bits and only when it says something: all clear or all
        // opaque leaves the mask in charge.
        if (cbits == 32) {
            bool anyShown = false, anyNotOpaque = false;
            for (uint32_t p : icon->colour) {
                anyShown = anyShown || (p >> 24) != 0;
                anyNotOpaque = anyNotOpaque || (p >> 24) != 0xFF;
            }
            icon->alpha = anyShown && anyNotOpaque;
        }
        // Without usable alpha the top byte is forced to opaque, so the stored pixels have one
        // form whatever the source depth was.
        if (!icon->alpha)
            for (uint32_t& p : icon->colour)
                p |= 0xFF000000u;
    } else {
        // Monochrome: the AND mask over the XOR bits in one bitmap twice as high.
        icon->monochrome = true;
        icon->width = mw;
        // A 32 x 64 mask makes a 32 x 32 icon. A mask one row high would give height 0 and is
        // refused below.
        icon->height = mh / 2;
        if (icon->height <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The rows are top-down, so the XOR half starts exactly `half` pixels into the buffer.
        const size_t half = static_cast<size_t>(mw) * icon->height;
        icon->colour.resize(half);
        for (size_t i = 0; i < half; ++i)
            icon->colour[i] = (mask[half + i] & 0x00FFFFFFu) ? 0xFFFFFFFFu : 0xFF000000u;
    }
    // Starts at 0, meaning the image shows, so any part of the image beyond a smaller mask stays
    // visible. Only the overlap is copied. For a monochrome icon that is the upper, AND half.
    icon->mask.assign(static_cast<size_t>(icon->width) * icon->height, 0);
    for (int y = 0; y < std::min(icon->height, mh); ++y)
        for (int x = 0; x < std::min(icon->width, mw); ++x)
            icon->mask[static_cast<size_t>(y) * icon->width + x]
                = (mask[static_cast<size_t>(y) * mw + x] & 0x00FFFFFFu) ? 1 : 0;
    // An icon's hotspot is its centre whatever the caller passed. Only cursors keep the given one.
    if (icon->isIcon) {
        icon->xHot = static_cast<DWORD>(icon->width / 2);
        icon->yHot = static_cast<DWORD>(icon->height / 2);
    } else {
        icon->xHot = info->xHotspot;
        icon->yHot = info->yHotspot;
    }
    return Register(std::move(icon));
}

// The reverse of CreateIconIndirect: rebuilds bitmaps from the stored pixels in the layout that
// function reads. Each call makes new bitmaps, and the caller has to delete them.
BOOL GetIconInfo(HICON handle, PICONINFO info)
{
    auto icon = Find(handle);
    if (!icon || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int w = icon->width;
    const int h = icon->height;
    const int maskHeight = icon->monochrome ? 2 * h : h;
    // CreateBitmap expects rows padded to 16 bits. A width of 16 takes 2 bytes, and 17 takes 4.
    const int stride = ((w + 15) / 16) * 2;
    std::vector<uint8_t> bits(static_cast<size_t>(stride) * maskHeight, 0);
    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x20 in byte 1.
    auto set
        = [&](int x, int y) { bits[static_cast<size_t>(y) * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (icon->mask[i])
                set(x, y);
            // The XOR bits go h rows further down, below the AND mask.
            if (icon->monochrome && (icon->colour[i] & 0x00FFFFFFu))
                set(x, h + y);
        }
    info->fIcon = icon->isIcon;
    info->xHotspot = icon->xHot;
    info->yHotspot = icon->yHot;
    info->hbmMask = CreateBitmap(w, maskHeight, 1, 1, bits.data());
    info->hbmColor = nullptr;
    if (!icon->monochrome) {
        BITMAPINFO bi = gdi::TopDownDibInfo(w, h);
        void* pixels = nullptr;
        // The pixels go out with straight alpha. An icon without alpha goes out fully opaque,
        // which CreateIconIndirect reads back as having none, so the mask keeps its role on a
        // round trip.
        info->hbmColor = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pixels, nullptr, 0);
        if (info->hbmColor && pixels)
            std::memcpy(pixels, icon->colour.data(), icon->colour.size() * sizeof(uint32_t));
    }
    return TRUE;
}

BOOL DestroyIcon(HICON handle)
{
    // Stock and shared icons report success but stay, since other holders may use the same handle.
    // The check takes and releases the resource lock before Lock() is taken, so the two are not
    // held together here.
    if (IsStock(handle) || IsSharedResourceIcon(handle))
        return TRUE;
    std::lock_guard g(Lock());
    if (Icons().erase(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HICON CopyIcon(HICON handle)
{
    auto icon = Find(handle);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The copy has its own pixels and an ordinary handle, so it can be destroyed even when the
    // source is a stock or shared icon.
    return Register(std::make_shared<Icon>(*icon));
}

BOOL DrawIconEx(
    HDC hdc, int x, int y, HICON handle, int width, int height, UINT step, HBRUSH flickerFreeBrush, UINT flags)
{
    auto icon = Find(handle);
    // An icon holds a single image, so any step but 0 is refused.
    if (!hdc || !icon || step != 0)
        return FALSE;
    // With neither the mask nor the image asked for, both are drawn.
    if (!(flags & DI_NORMAL))
        flags |= DI_NORMAL;
    // A zero size means the system size with DI_DEFAULTSIZE and the icon's own size without it.
    // Each axis is decided separately.
    if (width == 0)
        width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (height == 0)
        height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    if (flickerFreeBrush) {
        RECT r { x, y, x + width, y + height };
        FillRect(hdc, &r, flickerFreeBrush);
    }
    const int w = icon->width;
    const int h = icon->height;
    // COLORONCOLOR drops surplus rows and columns when shrinking. The default mode would combine
    // them with AND, which distorts both mask and colours. The DC belongs to the caller, so its
    // mode is restored at the end.
    const int oldMode = SetStretchBltMode(hdc, COLORONCOLOR);
    const bool both = (flags & DI_NORMAL) == DI_NORMAL;
    // An alpha icon asked for its mask alone takes the other branch.
    if (icon->alpha && (flags & DI_IMAGE)) {
        std::vector<uint32_t> premultiplied(icon->colour.size());
        for (size_t i = 0; i < premultiplied.size(); ++i) {
            const uint32_t p = icon->colour[i];
            const uint32_t a = p >> 24;
            // AlphaBlend needs premultiplied colours with AC_SRC_ALPHA. Adding 127 rounds to
            // nearest: 200 at alpha 128 gives 25727 / 255 = 100.
            auto mul = [&](int shift) { return (((p >> shift) & 0xFF) * a + 127) / 255; };
            premultiplied[i] = (a << 24) | (mul(16) << 16) | (mul(8) << 8) | mul(0);
        }
        PixelDC src(hdc, w, h, premultiplied);
        BLENDFUNCTION blend { AC_SRC_OVER, 0, 255, AC_SRC_ALPHA };
        AlphaBlend(hdc, x, y, width, height, src.dc, 0, 0, w, h, blend);
    } else {
        // The mask must go first. AND with white keeps the background and with black clears it,
        // then XOR puts the image into the cleared pixels. Where the mask keeps the background, a
        // black image pixel changes nothing and a white one inverts it. When only one of the two
        // is asked for, it is copied as it is.
        if (flags & DI_MASK) {
            std::vector<uint32_t> mask(icon->mask.size());
            for (size_t i = 0; i < mask.size(); ++i)
                mask[i] = icon->mask[i] ? 0xFFFFFFFFu : 0xFF000000u;
            PixelDC src(hdc, w, h, mask);
            StretchBlt(hdc, x, y, width, height, src.dc, 0, 0, w, h, both ? SRCAND : SRCCOPY);
        }
        if (flags & DI_IMAGE) {
            PixelDC src(hdc, w, h, icon->colour);
            StretchBlt(hdc, x, y, width, height, src.dc, 0, 0, w, h, both ? SRCINVERT : SRCCOPY);
        }
    }
    SetStretchBltMode(hdc, oldMode);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

// ---- Icon resources ----------------------------------------------------------------------

namespace {

// One registered name. `made` and `shared` change after registration and may only be touched under
// the lock in IconResources.
struct IconResource {
    user::IconPicture picture;
    std::shared_ptr<const Icon> made; // the picture, once made
    std::map<std::pair<int, int>, HICON> shared; // LR_SHARED icons by size
};

struct IconResources {
    std::mutex lock;
    // Shared pointers let a load already under way finish with its resource even if the name is
    // registered again meanwhile.
    std::map<std::pair<HMODULE, std::u16string>, std::shared_ptr<IconResource>> byName;
    std::set<HICON> shared; // every shared icon ever handed out: they live as long as the program
};

IconResources& Resources()
{
    static auto* r = new IconResources;
    return *r;
}

bool IsSharedResourceIcon(HICON handle)
{
    auto& r = Resources();
    std::lock_guard g(r.lock);
    return r.shared.count(handle) != 0;
}

// Straight-alpha pixels of any icon: a masked pixel is clear, an XOR pixel over black shows its colour.
std::vector<uint32_t> StraightPixels(const Icon& icon)
{
    std::vector<uint32_t> out = icon.colour;
    if (icon.alpha)
        return out;
    for (size_t i = 0; i < out.size(); ++i) {
        const bool keep = i < icon.mask.size() && icon.mask[i];
        out[i] = keep ? 0u : (out[i] | 0xFF000000u);
    }
    return out;
}

// Each target cell of an axis as the source cells it covers, with the share of each.
std::vector<std::vector<std::pair<int, float>>> Spans(int from, int to)
{
    // The shares of each target cell add up to 1. From 3 cells to 2, the step is 1.5 and the first
    // target takes source 0 with 0.667 and source 1 with 0.333. Enlarging works too: from 1 to 2,
    // each target takes source 0 with share 1.
    std::vector<std::vector<std::pair<int, float>>> spans(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int t = 0; t < to; ++t) {
        const double begin = t * step, end = (t + 1) * step;
        // Rounding may put the last cell's end a hair past the source.
        const int last = std::min(from, static_cast<int>(std::ceil(end - 1e-9)));
        for (int s = static_cast<int>(begin); s < last; ++s) {
            const double share = std::min<double>(end, s + 1) - std::max<double>(begin, s);
            spans[static_cast<size_t>(t)].push_back({ s, static_cast<float>(share / step) });
        }
    }
    return spans;
}

// The icon at width x height: each pixel the alpha-weighted mean of the source area it covers.
std::shared_ptr<const Icon> Resized(const std::shared_ptr<const Icon>& source, int width, int height)
{
    // At the same size the source itself is returned, not a copy. This is sound because an Icon no
    // longer changes once it is shared.
    if (source->width == width && source->height == height)
        return source;
    const std::vector<uint32_t> px = StraightPixels(*source);
    const auto xs = Spans(source->width, width);
    const auto ys = Spans(source->height, height);
    auto icon = std::make_shared<Icon>();
    icon->width = width;
    icon->height = height;
    icon->xHot = static_cast<DWORD>(width / 2);
    icon->yHot = static_cast<DWORD>(height / 2);
    icon->colour.assign(static_cast<size_t>(width) * height, 0);
    icon->mask.resize(icon->colour.size());
    // Kept as alpha even when all opaque: it blends as it would copy.
    icon->alpha = true;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float a = 0, r = 0, g = 0, b = 0;
            for (const auto& [sy, wy] : ys[static_cast<size_t>(y)])
                for (const auto& [sx, wx] : xs[static_cast<size_t>(x)]) {
                    const uint32_t p = px[static_cast<size_t>(sy) * source->width + sx];
                    // Weighting by alpha keeps the colour hidden in clear pixels from bleeding
                    // into the edges.
                    const float w = wx * wy * static_cast<float>(p >> 24) / 255.0f;
                    a += w;
                    r += w * static_cast<float>((p >> 16) & 0xFF);
                    g += w * static_cast<float>((p >> 8) & 0xFF);
                    b += w * static_cast<float>(p & 0xFF);
                }
            const uint32_t alpha = static_cast<uint32_t>(std::lround(std::clamp(a, 0.0f, 1.0f) * 255));
            uint32_t value = 0;
            if (alpha) {
                // Dividing by the summed alpha gives straight colour again. Half opaque red and
                // half clear gives a = 0.5 and r = 127.5, which becomes 0x80FF0000. The zero alpha
                // case is excluded above, so there is no division by zero.
                auto channel = [&](float c) { return static_cast<uint32_t>(std::lround(std::clamp(c / a, 0.0f, 255.0f))); };
                value = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
            const size_t i = static_cast<size_t>(y) * width + x;
            icon->colour[i] = value;
            icon->mask[i] = alpha ? 0 : 1;
        }
    return icon;
}

// The registered resource, or null with the last error set.
std::shared_ptr<IconResource> FindIconResource(HMODULE module, LPCWSTR name)
{
    if (name) {
        auto& r = Resources();
        std::lock_guard g(r.lock);
        // The key must be built by the same function RegisterIconResource uses, or names would not
        // match.
        auto it = r.byName.find({ module, user::detail::ResourceKey(name) });
        if (it != r.byName.end())
            return it->second;
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

// The resource's picture, made on first use; null (and asked again next time) while it cannot be.
std::shared_ptr<const Icon> PictureOf(IconResource& resource)
{
    user::IconPicture picture;
    {
        std::lock_guard g(Resources().lock);
        if (resource.made)
            return resource.made;
        // The callback is copied under the lock but called outside it. It creates an icon through
        // code that may take these locks, and DestroyIcon below takes this one as well.
        picture = resource.picture;
    }
    HICON made = picture ? picture() : nullptr;
    // The pixels have to be fetched before the handle is destroyed. The shared pointer then keeps
    // them without a table entry.
    auto icon = Find(made);
    if (made)
        DestroyIcon(made);
    std::lock_guard g(Resources().lock);
    // Two threads may both have made the picture, and the first one stored is used by both. A null
    // result is stored as null, so the next call tries again.
    if (!resource.made)
        resource.made = icon;
    return resource.made;
}

// Turns a picture into a handle of the asked size. Without LR_SHARED, or with a null `resource`,
// the caller gets a new handle of its own to destroy.
HICON LoadFromPicture(
    const std::shared_ptr<const Icon>& picture, IconResource* resource, int cx, int cy, UINT flags)
{
    if (cx == 0)
        cx = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : picture->width;
    if (cy == 0)
        cy = (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : picture->height;
    if (cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!(flags & LR_SHARED) || !resource)
        return Register(Resized(picture, cx, cy));
    // Made under the lock, so two threads asking for one size get one icon.
    auto& r = Resources();
    std::lock_guard g(r.lock);
    // A size not seen before is inserted here as a null handle, which the test below then fills.
    // Register takes Lock() while this lock is held, so code holding Lock() must never ask for the
    // resource lock.
    HICON& shared = resource->shared[{ cx, cy }];
    if (!shared) {
        shared = Register(Resized(picture, cx, cy));
        // Being in this set is what makes DestroyIcon leave the handle alone.
        r.shared.insert(shared);
    }
    return shared;
}

} // namespace

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    if (type != IMAGE_ICON || (flags & LR_LOADFROMFILE)) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (!instance) {
        // The stock icons: the shared handle at its own size, or a copy at the asked one.
        const auto id = reinterpret_cast<ULONG_PTR>(name);
        // The range check comes before the lookup, so other small ids and string names cannot
        // reach an unrelated handle.
        auto stock = IS_INTRESOURCE(name) && id >= kFirstStock && id <= kLastStock
            ? Find(reinterpret_cast<HICON>(kStockBase + id))
            : nullptr;
        if (!stock) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return nullptr;
        }
        const int n = GetSystemMetrics(SM_CXICON);
        const bool ownSize = (cx == 0 || cx == n) && (cy == 0 || cy == n);
        if ((flags & LR_SHARED) && ownSize)
            return reinterpret_cast<HICON>(kStockBase + id);
        // Sharing is dropped because there is no resource to keep the sized copies in. Each call
        // at another size makes a new icon.
        return LoadFromPicture(stock, nullptr, cx, cy, flags & ~LR_SHARED);
    }
    auto resource = FindIconResource(instance, name);
    if (!resource)
        return nullptr;
    auto picture = PictureOf(*resource);
    if (!picture) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return LoadFromPicture(picture, resource.get(), cx, cy, flags);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // Shared and at the default size, so repeated calls for one name return the same handle and
    // the caller need not destroy it.
    return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

namespace user {

// Only stores the callback, and the picture is made at the first load. A null name is ignored.
void RegisterIconResource(HMODULE module, LPCWSTR name, IconPicture picture)
{
    if (!name)
        return;
    auto resource = std::make_shared<IconResource>();
    resource->picture = std::move(picture);
    auto& r = Resources();
    std::lock_guard g(r.lock);
    // A null module stands for the program itself. Loading must then pass the program's handle, as
    // a null instance in LoadImageW means the stock icons. Registering a name again replaces its
    // entry, while shared handles already given out stay valid.
    r.byName[{ module ? module : GetModuleHandleW(nullptr), detail::ResourceKey(name) }] = std::move(resource);
}

bool SetWindowIconsFromResource(HWND hwnd, LPCWSTR name)
{
    // A window's start-up is no place to leave an error behind: callers report GetLastError
    // of their own work after it.
    const DWORD error = GetLastError();
    // The destructor puts the saved error back on every way out, including the early return.
    struct KeepError {
        DWORD error;
        ~KeepError() { SetLastError(error); }
    } keep { error };
    HINSTANCE program = GetModuleHandleW(nullptr);
    auto big = static_cast<HICON>(LoadImageW(
        program, name, IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED));
    auto small = static_cast<HICON>(LoadImageW(
        program, name, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    // Both icons must be there before either message is sent, so a window does not end up with
    // only one of them replaced.
    if (!big || !small || !IsWindow(hwnd))
        return false;
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    return true;
}

} // namespace user

namespace user::detail {

// An unknown handle gives 0 x 0, which DrawIconCentred takes as nothing to draw.
SIZE IconSize(HICON handle)
{
    auto icon = Find(handle);
    return icon ? SIZE { icon->width, icon->height } : SIZE { 0, 0 };
}

void ApplyNativeIcon(HWND hwnd)
{
    auto icon = Find(static_cast<HICON>(GetPropW(hwnd, kBigIconProp)));
    // Monochrome icons are left out, as their inverting pixels have no equivalent in plain alpha.
    if (!icon || icon->monochrome || icon->width <= 0 || icon->height <= 0)
        return;
    std::vector<uint32_t> pixels = icon->colour;
    if (!icon->alpha) {
        // Colour icons without alpha are opaque where their mask does not keep the background.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | (i < icon->mask.size() && icon->mask[i] ? 0u : 0xFF000000u);
    }
    user::Backend().SetIcon(hwnd, icon->width, icon->height, pixels);
}

// Describes a cursor as stock, as pixels or, for a null handle, as the default look with key 0.
// False means the handle is unknown or has no size, and the look is then not to be used.
bool CursorLookOf(HCURSOR cursor, CursorLook& shape)
{
    shape = CursorLook {};
    shape.key = reinterpret_cast<ULONG_PTR>(cursor);
    if (!cursor)
        return true;
    if (shape.key >= kStockCursorBase + kFirstStockCursor && shape.key <= kStockCursorBase + kLastStockCursor) {
        shape.kind = CursorLook::Kind::Stock;
        shape.stock = static_cast<WORD>(shape.key - kStockCursorBase);
        return true;
    }
    // Cursors made by CreateIconIndirect are in the same table as icons, so the same lookup
    // serves.
    auto icon = Find(cursor);
    if (!icon || icon->width <= 0 || icon->height <= 0)
        return false;
    shape.kind = CursorLook::Kind::Pixels;
    shape.width = icon->width;
    shape.height = icon->height;
    shape.hot = { static_cast<LONG>(icon->xHot), static_cast<LONG>(icon->yHot) };
    shape.bgra = icon->colour;
    for (size_t i = 0; i < shape.bgra.size(); ++i) {
        const bool keepsBackground = i < icon->mask.size() && icon->mask[i];
        uint32_t& p = shape.bgra[i];
        if (icon->alpha)
            continue;
        // In a monochrome cursor with the mask set, a white XOR pixel becomes 0xFF000000 and a
        // black one becomes clear. With the mask not set, either colour is kept and made opaque.
        if (icon->monochrome && keepsBackground)
            // Mask and image both set inverts the screen; a pointer cannot, so it is black.
            p = (p & 0x00FFFFFFu) ? 0xFF000000u : 0;
        else
            p = keepsBackground ? 0 : (p | 0xFF000000u);
    }
    return true;
}

void ApplyNativeCursor(HCURSOR cursor)
{
    CursorLook shape;
    // A handle that cannot be described leaves the current pointer as it is.
    if (CursorLookOf(cursor, shape))
        user::Backend().ShowCursorLook(shape);
}

void DrawIconCentred(HDC hdc, HICON icon, const RECT& area)
{
    const SIZE size = IconSize(icon);
    if (size.cx <= 0)
        return;
    // An icon larger than the area overhangs evenly: 32 wide in an area of 20 starts at left - 6.
    const int x = area.left + ((area.right - area.left) - size.cx) / 2;
    const int y = area.top + ((area.bottom - area.top) - size.cy) / 2;
    DrawIconEx(hdc, x, y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
}

} // namespace user::detail
