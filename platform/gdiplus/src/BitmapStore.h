#pragma once

#include "gdiplus.h"

#include <cairo.h>

#include <vector>

namespace Gdiplus::detail {

// One property item of a decoded file: its tag, GDI+ type and value bytes.
struct PropertyValue {
    PROPID id;
    WORD type;
    std::vector<uint8_t> value;
};

// The EXIF tags of an encoded file; empty when it has none or they cannot be read.
std::vector<PropertyValue> ReadProperties(const std::vector<uint8_t>& bytes);

// A bitmap's pixels, premultiplied 32-bit as cairo draws them. Bitmaps over a caller's
// straight-alpha or 24-bit memory keep a premultiplied copy that is brought in before
// and written back after each use.
struct BitmapStore {
    int width { 0 };
    int height { 0 };
    PixelFormat format { PixelFormat32bppARGB };
    GUID raw = ImageFormatMemoryBMP;
    REAL dpiX { 96 };
    REAL dpiY { 96 };
    std::vector<uint32_t> owned;
    uint8_t* top { nullptr };
    int stride { 0 };
    uint8_t* external { nullptr }; // caller memory kept in `format`
    int externalStride { 0 };
    bool locked { false };
    int graphics { 0 }; // Graphics objects drawing on these pixels
    Rect lockRect;
    UINT lockFlags { 0 };
    PixelFormat lockFormat { 0 };
    std::vector<uint8_t> lockBuffer;
    std::vector<PropertyValue> properties;

    static std::unique_ptr<BitmapStore> Create(int width, int height, PixelFormat format);
    uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(top + static_cast<ptrdiff_t>(y) * stride); }
    bool NeedsSync() const { return external && top != external; }
    void SyncIn();
    void SyncOut();
    // A cairo surface over the premultiplied pixels (caller destroys it).
    cairo_surface_t* Surface() const;
    std::unique_ptr<BitmapStore> Copy(const Rect& area, PixelFormat format) const;
};

// keepCut: see codecs::Pixels.
std::unique_ptr<BitmapStore> DecodeBytes(const std::vector<uint8_t>& bytes, Status& status, bool keepCut = false);
uint32_t Premultiply(uint32_t argb);
uint32_t Unpremultiply(uint32_t pargb);
bool HasAlpha(PixelFormat format);

} // namespace Gdiplus::detail
