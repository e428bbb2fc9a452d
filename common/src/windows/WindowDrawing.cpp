/*
 * Draws skin images and text runs, creates interface fonts and turns a bitmap with a key colour
 * into a window region. For the region, ReadDibPixels fetches the pixels in the bitmap's own
 * depth, KeyInDibOrder converts the key to that layout, OpaqueRuns collects the runs that differ
 * from it and RegionFromRects builds the region from them. DibPixels carries header and rows
 * through these steps, so the depth is settled once, when it is read.
 */
#include "common/windows/WindowDrawing.h"

#include "common/windows/FontKey.h"
#include "win32/UniqueHandle.h"
#include "xamlui/FontManager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace common {

int SkinImageStateWidth(Gdiplus::Image* image)
{
    if (!image)
        return 0;
    int width = static_cast<int>(image->GetWidth());
    // The image holds four states side by side, and a remainder is ignored: 103 pixels give 25 per
    // state.
    return width > 0 ? width / 4 : 0;
}

void DrawSkinImageState(Gdiplus::Image* image, HDC hdc, int state, int x, int y)
{
    if (!image || !hdc)
        return;
    int frame = SkinImageStateWidth(image);
    int height = static_cast<int>(image->GetHeight());
    auto graphics = std::make_unique<Gdiplus::Graphics>(hdc);
    // The state picks the source column: with a 100-pixel image, state 2 reads from x = 50. The
    // state is not range-checked here.
    graphics->DrawImage(
        image, Gdiplus::Rect(x, y, frame, height), state * frame, 0, frame, height, Gdiplus::UnitPixel, nullptr);
}

int DrawTextItem(HDC hdc, const TextItem& item, const RECT& rect)
{
    if (!item.font)
        return 0;
    HGDIOBJ oldFont = SelectObject(hdc, item.font);
    COLORREF oldColour = SetTextColor(hdc, item.colour);
    // DrawTextW may write to its rectangle, as with DT_CALCRECT, so it gets a copy.
    RECT r = rect;
    int length = static_cast<int>(item.text.size());
    DrawTextW(hdc, item.text.c_str(), length, &r, item.format);
    SIZE extent {};
    // Measured while the item's font is still selected. The width is that of the whole text, even
    // where the rectangle clips the drawing.
    GetTextExtentPoint32W(hdc, item.text.c_str(), length, &extent);
    SetTextColor(hdc, oldColour);
    SelectObject(hdc, oldFont);
    return extent.cx;
}

int DrawTextItems(HDC hdc, const std::vector<TextItem>& items, int left, int top, int right, int bottom)
{
    // Each item starts where the previous one's measured width ends, all with the same right edge.
    // An item without a font adds 0.
    for (const auto& item : items)
        left += DrawTextItem(hdc, item, RECT { left, top, right, bottom });
    return left;
}

HFONT CreateUiFont(LPCWSTR faceReference, int height, int weight, int underline)
{
    std::u16string face = XamlUi::FontManager::GetInstance()->ResolveFamily(faceReference ? faceReference : u"");
    // The key uses the resolved face, not the reference, so two references that resolve to one
    // family give equal keys.
    CString key = FormatFontKey(height, weight, underline, face.c_str());
    return XamlUi::CreateCachedFont(
        height, weight, underline, face, std::u16string_view(key.GetString(), static_cast<size_t>(key.GetLength())));
}

// ---- window shapes ------------------------------------------------------------------------

namespace {

// Header, three colour masks; an 8-bit read needs the 256-entry colour table instead.
constexpr size_t kInfoWithMasks = sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD);
constexpr size_t kInfoWithTable = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

uint32_t ReadWord(const uint8_t* p)
{
    // Copied because a 24-bit pixel may start at an address that is not aligned for a 32-bit read.
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

} // namespace

namespace {

using InformationContext = UniqueHandle<HDC, DeleteDC>;

// A bitmap's pixels as GetDIBits describes them, in the bitmap's own format: the header with
// its colour masks (or, for 8 bits, the colour table), and every row.
struct DibPixels {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;

    const BITMAPINFOHEADER& Header() const { return *reinterpret_cast<const BITMAPINFOHEADER*>(info.data()); }
    int Bpp() const { return Header().biBitCount; }
    int Width() const { return Header().biWidth; }
    // The height is negative for a top-down DIB, so only its absolute value counts rows.
    int Rows() const { return std::abs(Header().biHeight); }
    // Rows follow the DIB's own layout, which need not be the bitmap's.
    size_t Stride() const { return static_cast<size_t>(((Width() * Bpp() + 31) / 32) * 4); }
    const uint8_t* Row(int y) const
    {
        // A positive height means that the last image row is stored first: with 10 rows, y = 0
        // reads stored row 9.
        const bool bottomUp = Header().biHeight > 0;
        return bits.data() + static_cast<size_t>(bottomUp ? Rows() - 1 - y : y) * Stride();
    }
};

// Pixels of fewer bits are never compared with the key: they are refused instead of giving a
// region that means nothing.
bool ComparableDepth(int bpp)
{
    return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
}

std::optional<DibPixels> ReadDibPixels(HBITMAP bitmap, int height)
{
    DibPixels dib;
    dib.info.assign(kInfoWithMasks, 0);
    // Only the size is set. With a zero bit count and no pixel buffer, the first GetDIBits call
    // just fills in the header, which tells the depth and the buffer size for the second.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.info.data())->biSize = sizeof(BITMAPINFOHEADER);
    const InformationContext ic(CreateICW(u"DISPLAY", nullptr, nullptr, nullptr));
    if (!ic)
        return std::nullopt;
    const auto rows = static_cast<UINT>(height);
    if (GetDIBits(ic.Get(), bitmap, 0, rows, nullptr, reinterpret_cast<BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS)
        == 0)
        return std::nullopt;
    if (!ComparableDepth(dib.Bpp()))
        return std::nullopt;

    // 4 bytes more than the rows, so that a 24-bit pixel reads as a 32-bit word.
    dib.bits.assign(std::max<size_t>(dib.Header().biSizeImage, dib.Stride() * dib.Rows()) + 4, 0);
    if (dib.Bpp() == 8) {
        // The second read writes a colour table of up to 256 entries for 8 bits, more than the
        // first buffer holds, so the header moves to a larger one.
        std::vector<uint8_t> table(kInfoWithTable, 0);
        std::memcpy(table.data(), dib.info.data(), sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
        dib.info.swap(table);
    }
    if (GetDIBits(
            ic.Get(), bitmap, 0, rows, dib.bits.data(), reinterpret_cast<BITMAPINFO*>(dib.info.data()), DIB_RGB_COLORS)
        == 0)
        return std::nullopt;
    return dib;
}

// The key in DIB byte order (blue, green, red), packed like the pixels for 16 bits.
uint32_t KeyInDibOrder(const DibPixels& dib, COLORREF transparent)
{
    // COLORREF keeps red in the lowest byte and a DIB pixel keeps blue there. Red 255, green 0,
    // blue 128 is 0x8000FF as COLORREF and 0xFF0080 here.
    if (dib.Bpp() != 16)
        return ((transparent & 0xFF) << 16) | (transparent & 0xFF00) | ((transparent >> 16) & 0xFF);
    const auto* masks = reinterpret_cast<const DWORD*>(dib.info.data() + sizeof(BITMAPINFOHEADER));
    const uint32_t r = GetRValue(transparent), g = GetGValue(transparent), b = GetBValue(transparent);
    // A green mask of 0x07E0 means six green bits; otherwise five bits per colour are assumed. Red
    // 255, green 0, blue 128 packs to 0xF810 in the first case and to 0x7C10 in the second.
    const bool rgb565 = dib.Header().biCompression == BI_BITFIELDS && masks[1] == 0x07E0;
    return rgb565 ? (b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11) : (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
}

bool IsOpaque(const DibPixels& dib, const uint8_t* row, int x, uint32_t key)
{
    switch (dib.Bpp()) {
    case 8: {
        const auto* colours = reinterpret_cast<const uint32_t*>(dib.info.data() + sizeof(BITMAPINFOHEADER));
        // A zero biClrUsed means the full table of 256 colours. An index past the used entries has
        // no colour to compare and counts as opaque.
        const DWORD used = dib.Header().biClrUsed;
        const int tableSize = static_cast<int>(used ? std::min<DWORD>(used, 256) : 256);
        const int index = row[x];
        return index >= tableSize || colours[index] != key;
    }
    case 16: return static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8)) != (key & 0xFFFF);
    case 24: return (ReadWord(row + 3 * x) & 0xFFFFFF) != key;
    default: return (ReadWord(row + 4 * x) & 0xFFFFFF) != key; // our 32-bit pixels carry alpha: colour bytes only
    }
}

// One rectangle per run of opaque pixels, rows from the top of the image.
std::vector<RECT> OpaqueRuns(const DibPixels& dib, uint32_t key)
{
    std::vector<RECT> rects;
    const int width = dib.Width();
    const int rows = dib.Rows();
    rects.reserve(static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = dib.Row(y);
        int start = -1;
        for (int x = 0; x < width; ++x) {
            const bool opaque = IsOpaque(dib, row, x, key);
            if (opaque && start < 0) {
                start = x;
            } else if (!opaque && start >= 0) {
                // The right edge is exclusive: with pixels 1, 2 and 5 opaque in a row of 6, the
                // runs are 1 to 3 and 5 to 6.
                rects.push_back({ start, y, x, y + 1 });
                start = -1;
            }
        }
        // A run that reaches the right edge meets no transparent pixel to close it, so it is
        // closed here.
        if (start >= 0)
            rects.push_back({ start, y, width, y + 1 });
    }
    return rects;
}

HRGN RegionFromRects(const std::vector<RECT>& rects)
{
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh.dwSize = sizeof(RGNDATAHEADER);
    rd->rdh.iType = RDH_RECTANGLES;
    rd->rdh.nCount = static_cast<DWORD>(rects.size());
    rd->rdh.nRgnSize = 0;
    rd->rdh.rcBound = {};
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!rects.empty())
        std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}

} // namespace

// An empty result means that there was no usable bitmap, that its pixels could not be read or that
// its depth is not comparable.
GdiObject<HRGN> CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent)
{
    BITMAP bm {};
    if (!bitmap || GetObjectW(bitmap, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return {};
    const std::optional<DibPixels> dib = ReadDibPixels(bitmap, bm.bmHeight);
    if (!dib)
        return {};
    return GdiObject<HRGN>(RegionFromRects(OpaqueRuns(*dib, KeyInDibOrder(*dib, transparent))));
}

} // namespace common
