#pragma once

// The paint DC of a skinned control: BeginPaint for WM_PAINT, or the DC a WM_PRINTCLIENT hands
// over. Buffered, it draws into a memory bitmap of the client area copied out at the end.

#include "atlgdi.h"
#include "atlimage.h"
#include "winuser.h"

#include <optional>

namespace skin {

// The frame's corner masks in the package: top left, top right, bottom left, bottom right.
inline constexpr const char16_t* kFrameCornerMasks[4] = {
    u"/Assets/Images/Main/Background/bg_top_l_trans.png",
    u"/Assets/Images/Main/Background/bg_top_r_trans.png",
    u"/Assets/Images/Main/Background/bg_btm_l_trans.png",
    u"/Assets/Images/Main/Background/bg_btm_r_trans.png",
};

// The pixels of a mask that are magenta (255, 0, 255): what a window's corner cuts away. An
// empty region when the mask has none; null without a mask or when a region cannot be made.
HRGN MaskRegion(const ATL::CImage* mask);

class CSkinPaint {
public:
    CSkinPaint(HWND hwnd, HDC given = nullptr, bool buffered = true);
    ~CSkinPaint();
    CSkinPaint(const CSkinPaint&) = delete;
    CSkinPaint& operator=(const CSkinPaint&) = delete;

    // The DC to draw on (the buffer when buffered).
    HDC dc() const;
    const RECT& client() const { return m_client; }
    const RECT& paintRect() const { return m_paint.rcPaint; }

private:
    HWND m_hwnd;
    HDC m_target { nullptr };
    bool m_began { false };
    PAINTSTRUCT m_paint {};
    RECT m_client {};
    std::optional<WTL::CMemoryDC> m_buffer;
};

// A memory DC holding a copy of an area of another DC (a parent's painted background).
class CBackgroundCopy {
public:
    CBackgroundCopy() = default;
    ~CBackgroundCopy() { Reset(); }
    CBackgroundCopy(const CBackgroundCopy&) = delete;
    CBackgroundCopy& operator=(const CBackgroundCopy&) = delete;

    // Copies width × height of `source` at (x, y).
    void Capture(HDC source, int x, int y, int width, int height);
    void Reset();
    bool Exists() const { return m_dc != nullptr; }
    // Copies the background to (0, 0) of `dc`.
    void Draw(HDC dc, int width, int height) const;
    HDC dc() const { return m_dc; }

private:
    HDC m_dc { nullptr };
    HBITMAP m_bitmap { nullptr };
    HGDIOBJ m_old { nullptr };
};

// The rectangle of `child` in its parent's client coordinates.
RECT RectInParent(HWND child);

} // namespace skin
