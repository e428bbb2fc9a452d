#pragma once

// A 32-bit top-down DIB section selected into a memory DC: the off-screen surface that a
// frame composes its layers into and that a layer keeps its drawing in.

#include "wingdi.h"
#include "wintypes.h"

class DibSurface {
public:
    DibSurface() = default;
    ~DibSurface() { Release(); }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    // Makes the surface width × height, compatible with `reference` (the screen when null).
    bool Create(HDC reference, int width, int height);
    void Release();

    bool IsValid() const { return m_dc != nullptr; }
    HDC GetDC() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The pixels (BGRA, rows top down), null without a surface.
    const DWORD* Pixels() const { return static_cast<const DWORD*>(m_bits); }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
    void* m_bits { nullptr };
    int m_width { 0 };
    int m_height { 0 };
};
