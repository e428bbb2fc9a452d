#pragma once

// A top-down DIB section (32 bits per pixel unless asked otherwise) selected into a memory DC:
// the off-screen surface that a frame composes its layers into, that a layer keeps its drawing
// in and that the overlay controls draw into before they copy to the window.

#include "wingdi.h"
#include "wintypes.h"

#include <cstddef>

namespace viewer {

class DibSurface {
public:
    DibSurface() = default;
    ~DibSurface() { Release(); }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // Makes the surface |width| × |height| (a negative size gives the same top-down surface),
    // its pixels zeroed, compatible with `reference` (the screen when null). 16, 24 or 32 bits
    // per pixel.
    bool Create(HDC reference, int width, int height, int bitsPerPixel = 32);
    // Lets go of the surface; false when there was none or its DC could not be deleted.
    bool Release();
    // Sets every pixel byte to 0.
    void Clear();
    // Copies width × height pixels from the surface's origin to (x, y) of `target`.
    bool BlitTo(HDC target, int x, int y, int width, int height) const;

    bool IsValid() const { return m_dc != nullptr; }
    HDC GetDC() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    // Bytes of one row as the DIB lays them out (rounded up to whole 4-byte units).
    int RowBytes() const { return (m_width * m_bitsPerPixel + 31) / 32 * 4; }
    size_t ByteLength() const { return size_t(RowBytes()) * size_t(m_height); }
    void* Bits() { return m_bits; }
    // The pixels (BGRA, rows top down), null without a surface.
    const DWORD* Pixels() const { return static_cast<const DWORD*>(m_bits); }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    void* m_bits { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_bitsPerPixel { 0 };
};

} // namespace viewer
