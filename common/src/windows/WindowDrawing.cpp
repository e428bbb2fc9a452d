#include "common/windows/WindowDrawing.h"

#include "windows/FontKey.h"
#include "xamlui/FontManager.h"

#include <algorithm>
#include <cstring>
#include <memory>

int SkinImageStateWidth(Gdiplus::Image* image)
{
    if (!image)
        return 0;
    int width = static_cast<int>(image->GetWidth());
    return width > 0 ? width / 4 : 0;
}

void DrawSkinImageState(Gdiplus::Image* image, HDC hdc, int state, int x, int y)
{
    if (!image || !hdc)
        return;
    int frame = SkinImageStateWidth(image);
    int height = static_cast<int>(image->GetHeight());
    auto graphics = std::make_unique<Gdiplus::Graphics>(hdc);
    graphics->DrawImage(image, Gdiplus::Rect(x, y, frame, height), state * frame, 0, frame, height,
        Gdiplus::UnitPixel, nullptr);
}

int DrawTextItem(HDC hdc, const TextItem& item, const RECT& rect)
{
    if (!item.font)
        return 0;
    HGDIOBJ oldFont = SelectObject(hdc, item.font);
    COLORREF oldColour = SetTextColor(hdc, item.colour);
    RECT r = rect;
    int length = static_cast<int>(item.text.size());
    DrawTextW(hdc, item.text.c_str(), length, &r, item.format);
    SIZE extent {};
    GetTextExtentPoint32W(hdc, item.text.c_str(), length, &extent);
    SetTextColor(hdc, oldColour);
    SelectObject(hdc, oldFont);
    return extent.cx;
}

int DrawTextItems(HDC hdc, const std::vector<TextItem>& items, int left, int top, int right, int bottom)
{
    for (const auto& item : items)
        left += DrawTextItem(hdc, item, RECT { left, top, right, bottom });
    return left;
}

HFONT CreateUiFont(LPCWSTR faceReference, int height, int weight, int underline)
{
    std::u16string face = XamlUi::FontManager::GetInstance()->ResolveFamily(faceReference ? faceReference : u"");
    CString key = FormatFontKey(height, weight, underline, face.c_str());
    return XamlUi::CreateCachedFont(height, weight, underline, face,
        std::u16string_view(key.GetString(), static_cast<size_t>(key.GetLength())));
}

// ---- window shapes ------------------------------------------------------------------------

namespace {

// Header, three colour masks; an 8-bit read needs the 256-entry colour table instead.
constexpr size_t kInfoWithMasks = sizeof(BITMAPINFOHEADER) + 3 * sizeof(DWORD);
constexpr size_t kInfoWithTable = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);

uint32_t ReadWord(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

} // namespace

HRGN CreateRegionFromBitmap(HBITMAP bitmap, COLORREF transparent)
{
    BITMAP bm {};
    if (!bitmap || GetObjectW(bitmap, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return nullptr;

    // 1. Let GetDIBits describe the bitmap in its own format.
    std::vector<uint8_t> info(kInfoWithMasks, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return nullptr;
    auto height = static_cast<UINT>(bm.bmHeight);
    if (GetDIBits(ic, bitmap, 0, height, nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS) == 0) {
        DeleteDC(ic);
        return nullptr;
    }
    int bpp = header->biBitCount;
    // Pixels of fewer bits are never compared with the key: refuse them instead of giving a
    // region that means nothing.
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        DeleteDC(ic);
        return nullptr;
    }

    // 2. Room for the pixels, 4 bytes more so that a 24-bit pixel reads as a 32-bit word.
    // Rows follow the DIB's own layout, which need not be the bitmap's.
    const int width = header->biWidth;
    const int rows = std::abs(header->biHeight);
    const size_t stride = static_cast<size_t>(((width * bpp + 31) / 32) * 4);
    std::vector<uint8_t> pixels(std::max<size_t>(header->biSizeImage, stride * rows) + 4, 0);
    if (bpp == 8) {
        std::vector<uint8_t> table(kInfoWithTable, 0);
        std::memcpy(table.data(), info.data(), sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
        info.swap(table);
        header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    }

    // 3. Read all rows.
    int read = GetDIBits(ic, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    DeleteDC(ic);
    if (read == 0)
        return nullptr;

    // 4. The key in DIB byte order (blue, green, red), packed like the pixels for 16 bits.
    uint32_t key = ((transparent & 0xFF) << 16) | (transparent & 0xFF00) | ((transparent >> 16) & 0xFF);
    const auto* masks = reinterpret_cast<const DWORD*>(info.data() + sizeof(BITMAPINFOHEADER));
    if (bpp == 16) {
        uint32_t r = GetRValue(transparent), g = GetGValue(transparent), b = GetBValue(transparent);
        bool rgb565 = header->biCompression == BI_BITFIELDS && masks[1] == 0x07E0;
        key = rgb565 ? (b >> 3) | ((g >> 2) << 5) | ((r >> 3) << 11) : (b >> 3) | ((g >> 3) << 5) | ((r >> 3) << 10);
    }
    const auto* colours = reinterpret_cast<const uint32_t*>(info.data() + sizeof(BITMAPINFOHEADER));
    const int tableSize = bpp == 8 ? static_cast<int>(header->biClrUsed ? std::min<DWORD>(header->biClrUsed, 256) : 256) : 0;

    // 5.–7. One rectangle per run of opaque pixels, rows from the top of the image.
    std::vector<RECT> rects;
    rects.reserve(static_cast<size_t>(rows));
    const bool bottomUp = header->biHeight > 0;
    for (int y = 0; y < rows; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(bottomUp ? rows - 1 - y : y) * stride;
        int start = -1;
        for (int x = 0; x < width; ++x) {
            bool opaque;
            if (bpp == 8) {
                int index = row[x];
                opaque = index >= tableSize || colours[index] != key;
            } else if (bpp == 16) {
                opaque = static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8)) != (key & 0xFFFF);
            } else if (bpp == 24) {
                opaque = (ReadWord(row + 3 * x) & 0xFFFFFF) != key;
            } else {
                // Our 32-bit pixels carry alpha: compare the colour bytes only.
                opaque = (ReadWord(row + 4 * x) & 0xFFFFFF) != key;
            }
            if (opaque && start < 0) {
                start = x;
            } else if (!opaque && start >= 0) {
                rects.push_back({ start, y, x, y + 1 });
                start = -1;
            }
        }
        if (start >= 0)
            rects.push_back({ start, y, width, y + 1 });
    }

    // 8. The region from the rectangles.
    std::vector<uint8_t> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* rd = reinterpret_cast<RGNDATA*>(data.data());
    rd->rdh.dwSize = sizeof(RGNDATAHEADER);
    rd->rdh.iType = RDH_RECTANGLES;
    rd->rdh.nCount = static_cast<DWORD>(rects.size());
    rd->rdh.nRgnSize = 0;
    rd->rdh.rcBound = {};
    if (!rects.empty())
        std::memcpy(data.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), rd);
}
