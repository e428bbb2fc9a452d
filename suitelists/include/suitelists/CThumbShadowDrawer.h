#pragma once

// Soft drop shadows around thumbnails, the blue selection stroke with its rounded corner
// pieces, and thumbnails drawn with rounded corners. One object for the process; its pictures
// come from the asset package once.

#include "wingdi.h"

#include <array>
#include <map>
#include <tuple>
#include <vector>

namespace Gdiplus {
class Image;
}
namespace ATL {
class CImage;
}

namespace suitelists {

// Eight pieces: top left, top, top right, left, right, bottom left, bottom, bottom right.
struct ShadowFrameImages {
    std::array<ATL::CImage*, 8> pieces {};
};

// Seven pieces: left top, right top, left, right, bottom left, bottom, bottom right.
struct OpenShadowImages {
    std::array<ATL::CImage*, 7> pieces {};
};

// Per rounding style 24 (x, y, alpha) triples: 12 for the top corners, 12 for the bottom ones.
struct CornerAlpha {
    int x;
    int y;
    BYTE alpha;
};
using CornerAlphaTable = std::array<CornerAlpha, 24>;

class CThumbShadowDrawer {
public:
    static constexpr COLORREF kStrokeColour = RGB(27, 144, 255);
    static constexpr int kStrokeWidth = 4;
    // Regions this small or smaller in either direction keep their corners.
    static constexpr int kMinRoundedSide = 12;
    // Every corner table entry lies within this many pixels of its corner.
    static constexpr int kCornerSide = 5;

    static CThumbShadowDrawer& GetInstance();
    static const CornerAlphaTable& CornerTable(int style);

    CThumbShadowDrawer();
    ~CThumbShadowDrawer();
    CThumbShadowDrawer(const CThumbShadowDrawer&) = delete;
    CThumbShadowDrawer& operator=(const CThumbShadowDrawer&) = delete;

    void LoadImages();
    // Forgets the pictures (they belong to the asset package); the next LoadImages reads again.
    // Called when the package closes.
    void Unload();

    // The frame's pieces round `rect`; drawn from the frame kept for the style and size (the
    // same pixels, a few blends instead of one per piece).
    void DrawShadowFrame(HDC dc, const RECT& rect, int style);
    // The same frame, each piece drawn by itself.
    void DrawShadowFrameOneByOne(HDC dc, const RECT& rect, int style);
    // How many kept frames there are (one per style and box size drawn, at most kMaxCapturedFrames).
    size_t CapturedFrames() const { return m_capturedFrames.size(); }
    static constexpr size_t kMaxCapturedFrames = 64;
    void DrawOpenShadowFrame(HDC dc, const RECT& rect, int style);
    void DrawStrokeFrame(HDC dc, const RECT& rect, bool withCorners);
    // Copies `sourceSize` of `bitmap` to `offset` inside a transparent buffer of `bufferSize`,
    // rounds the copy's corners and blends the whole buffer onto `dc` at `dest`.
    void DrawRounded(HDC dc, HBITMAP bitmap, POINT dest, SIZE bufferSize, SIZE sourceSize, POINT offset, int style);
    // Rounds the corners of premultiplied 32-bit pixels (rows of `pitch` bytes).
    static void RoundCorners(BYTE* bits, int pitch, int width, int height, int style);

    // How many rounding buffers were made so far (a list of equal cells makes one per style).
    int BuffersMade() const { return m_buffersMade; }

private:
    struct Buffer {
        HDC dc { nullptr };
        HBITMAP bitmap { nullptr };
        HGDIOBJ old { nullptr };
        BYTE* bits { nullptr };
        SIZE size {};
        void Free();
    };
    Buffer* BufferFor(int style, SIZE size);

    struct FramePiece {
        const ATL::CImage* image;
        RECT at;
    };
    // A frame's pieces drawn once onto transparent pixels, and the bands that hold them
    // (relative to the box's top left).
    struct CapturedFrame {
        Buffer pixels;
        POINT origin {};
        RECT bands[4] {};
        int bandCount { 0 };
    };
    static std::vector<FramePiece> PlaceFrame(const ShadowFrameImages& set, const RECT& rect);
    // Null when the pieces cannot be drawn as one (they overlap, or there are none).
    const CapturedFrame* CapturedFrameFor(int style, const ShadowFrameImages& set, SIZE size);
    void ForgetCapturedFrames();

    std::array<Buffer, 2> m_buffers {};
    HPEN m_strokePen { nullptr };
    std::map<int, ShadowFrameImages> m_frames;
    std::map<std::tuple<int, int, int>, CapturedFrame> m_capturedFrames;
    std::map<int, OpenShadowImages> m_openFrames;
    std::array<Gdiplus::Image*, 4> m_strokeCorners {};
    bool m_loaded { false };
    int m_buffersMade { 0 };
    int m_packageListener { 0 };
};

} // namespace suitelists
