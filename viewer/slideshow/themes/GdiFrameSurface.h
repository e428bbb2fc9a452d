#pragma once

// A memory DC with a width x height, 32-bit bottom-up DIB section selected into it, and
// optionally a GDI+ Graphics object on it: the surfaces the 2D themes draw on.

#include "wingdi.h"

#include <memory>

namespace Gdiplus {
class Graphics;
}

namespace viewer {

namespace slideshow {

class GdiFrameSurface {
public:
    GdiFrameSurface();
    ~GdiFrameSurface();
    GdiFrameSurface(const GdiFrameSurface&) = delete;
    GdiFrameSurface& operator=(const GdiFrameSurface&) = delete;

    // Replaces an earlier surface; false when the DC or the DIB section cannot be made (the
    // surface is then empty). A new surface is black.
    bool Create(int width, int height, bool withGraphics);
    // Safe to repeat.
    void Free();

    bool Exists() const { return m_dc != nullptr; }
    HDC DC() const { return m_dc; }
    BYTE* Bits() const { return m_bits; }
    Gdiplus::Graphics* Graphics() const { return m_graphics.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    void FillBlack();
    // The whole surface onto `target` at (0, 0).
    void CopyTo(HDC target) const;

private:
    HDC m_dc { nullptr };
    HBITMAP m_dib { nullptr };
    HGDIOBJ m_previous { nullptr };
    BYTE* m_bits { nullptr };
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
    int m_width { 0 };
    int m_height { 0 };
};

} // namespace slideshow

} // namespace viewer
