#pragma once

// The GDI object table and the objects behind the handles.

#include "gdi/Surface.h"
#include "win32/PixelMemory.h"
#include "wingdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace gdi {

enum class Kind { Bitmap, DC, Pen, Brush, Font, Region, Palette };

struct Object {
    explicit Object(Kind k)
        : kind(k)
    {
    }
    virtual ~Object() = default;
    Kind kind;
    bool stock { false };
};

// Pixels as a premultiplied 32-bit view. 24-bit DIB sections keep a 32-bit shadow that is
// loaded before and stored after each drawing call.
struct Bitmap : Object {
    Bitmap()
        : Object(Kind::Bitmap)
    {
    }
    int width { 0 };
    int height { 0 };
    int bitsPixel { 32 }; // what GetObject reports
    bool dib { false };
    bool topDown { true };
    bool external { false }; // a window surface owned by someone else
    std::vector<uint8_t, win32::PixelAllocator<uint8_t>> owned; // 32-bit pixels when the memory is ours
    uint8_t* userBits { nullptr }; // what CreateDIBSection handed out
    int userStride { 0 };
    std::vector<uint8_t> shadow; // 32-bit copy of an 8-, 16- or 24-bit DIB
    std::vector<RGBQUAD> colors; // colour table of an 8-bit DIB
    bool rgb565 { false }; // 16-bit DIB with 5-6-5 bit fields (else 5-5-5)
    SurfaceView view;

    void Load(); // user bits -> shadow
    void Store(); // shadow -> user bits
    bool HasShadow() const { return bitsPixel != 32 && dib; }
};

struct Pen : Object {
    Pen()
        : Object(Kind::Pen)
    {
    }
    int style { PS_SOLID };
    int width { 1 };
    COLORREF color { 0 };
    bool dcPen { false };
    int Kind() const { return style & PS_STYLE_MASK; }
};

struct Brush : Object {
    Brush()
        : Object(Kind::Brush)
    {
    }
    UINT style { BS_SOLID };
    COLORREF color { 0 };
    int hatch { 0 };
    int patternWidth { 0 };
    int patternHeight { 0 };
    std::vector<uint32_t> pattern; // top-down, opaque
    bool dcBrush { false };
};

struct FontData;
struct Font : Object {
    Font()
        : Object(Kind::Font)
    {
    }
    LOGFONTW logfont {};
    std::shared_ptr<FontData> realized; // made on first use by the text engine, shared by equal fonts
};

// Banded list of rectangles: sorted by top then left, no overlaps, bands coalesced.
struct RegionData {
    std::vector<RECT> rects;
    RECT Bounds() const;
    int Type() const { return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION; }
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);
    static RegionData FromRect(const RECT& r);
    // Rows of spans, one entry per scan line starting at `top`.
    static RegionData FromSpans(int top, const std::vector<std::vector<std::pair<int, int>>>& rows);
    static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
    bool operator==(const RegionData& other) const;
};

struct Region : Object {
    Region()
        : Object(Kind::Region)
    {
    }
    RegionData data;
};

struct Palette : Object {
    Palette()
        : Object(Kind::Palette)
    {
    }
    std::vector<PALETTEENTRY> entries;
};

struct DCState {
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    std::shared_ptr<Bitmap> bitmap;
    std::shared_ptr<Palette> palette;
    COLORREF bkColor { RGB(255, 255, 255) };
    COLORREF textColor { 0 };
    COLORREF dcBrushColor { RGB(255, 255, 255) };
    COLORREF dcPenColor { 0 };
    int bkMode { OPAQUE };
    UINT textAlign { TA_LEFT | TA_TOP };
    int charExtra { 0 };
    int rop2 { R2_COPYPEN };
    int stretchMode { BLACKONWHITE };
    int polyFillMode { ALTERNATE };
    int mapMode { MM_TEXT };
    int graphicsMode { GM_COMPATIBLE };
    POINT brushOrg {};
    POINT viewportOrg {};
    POINT windowOrg {};
    SIZE viewportExt { 1, 1 };
    SIZE windowExt { 1, 1 };
    POINT position {};
    std::optional<RegionData> clip; // device coordinates, relative to the DC origin
};

enum class DCKind { Memory, Surface, Display };

struct DC : Object {
    DC()
        : Object(Kind::DC)
    {
    }
    DCKind dcKind { DCKind::Memory };
    DCState state;
    std::vector<DCState> saved;
    POINT origin {}; // where a child window sits on its surface
    std::optional<RECT> visible; // surface coordinates
    std::optional<RegionData> visibleRgn; // surface coordinates, on top of `visible`

    // logical -> target pixel coordinates
    int DX(int x) const { return x - state.windowOrg.x + state.viewportOrg.x + origin.x; }
    int DY(int y) const { return y - state.windowOrg.y + state.viewportOrg.y + origin.y; }
    Bitmap* Target() const;
    // The clip in target coordinates; always includes the target bounds.
    RegionData EffectiveClip() const;
    RECT TargetBounds() const;
};

// ---- table -------------------------------------------------------------------------------

HGDIOBJ Register(std::shared_ptr<Object> object);
std::shared_ptr<Object> Lookup(HGDIOBJ handle);
HGDIOBJ HandleOf(const Object* object);
std::shared_ptr<DC> LookupDC(HDC hdc);
template <typename T> std::shared_ptr<T> LookupAs(HGDIOBJ handle, Kind kind)
{
    auto object = Lookup(handle);
    if (!object || object->kind != kind)
        return nullptr;
    return std::static_pointer_cast<T>(object);
}
std::shared_ptr<Brush> BrushFromHandle(HBRUSH brush); // also system colour index + 1
std::shared_ptr<Font> DefaultFont();

void InitDCState(DCState& state);

// ---- pixels ------------------------------------------------------------------------------

inline uint32_t PixelFromColor(COLORREF c)
{
    return 0xFF000000u | (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8)
        | GetBValue(c);
}
inline COLORREF ColorFromPixel(uint32_t p)
{
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
inline uint32_t Mul255(uint32_t a, uint32_t b)
{
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Holds a DC's target open for pixel work (24-bit shadows loaded, written back at the end).
class TargetAccess {
public:
    TargetAccess(DC& dc, bool write);
    ~TargetAccess();
    TargetAccess(const TargetAccess&) = delete;
    TargetAccess& operator=(const TargetAccess&) = delete;
    Bitmap* bitmap() const { return m_bitmap; }
    explicit operator bool() const { return m_bitmap && m_bitmap->view.top; }

private:
    Bitmap* m_bitmap { nullptr };
    bool m_write { false };
};

// Applies a paint to every pixel of `area` (target coordinates) that lies in the clip.
// `coverage`, when given, is an 8-bit mask over `maskRect`: 0 leaves the pixel alone,
// 255 paints fully, values between blend (text).
struct Mask {
    RECT rect {};
    int stride { 0 };
    std::vector<uint8_t> data;
    uint8_t At(int x, int y) const { return data[static_cast<size_t>(y - rect.top) * stride + (x - rect.left)]; }
};

struct Paint {
    enum class Type { Color, Brush, Invert } type { Type::Color };
    uint32_t color { 0 }; // opaque pixel
    const Brush* brush { nullptr };
    COLORREF bkColor { 0 };
    bool bkOpaque { true };
    POINT brushOrg {}; // target coordinates
    int rop2 { R2_COPYPEN };
    bool ropIsRop3 { false };
    uint8_t rop3 { 0xF0 };
};

// The colour a brush gives at a target pixel, or nullopt for a transparent hatch gap.
std::optional<uint32_t> BrushPixel(
    const Brush& brush, int x, int y, POINT org, COLORREF bk, bool bkOpaque, COLORREF dcBrushColor);
void PaintRegion(DC& dc, const RegionData& area, const Paint& paint);
void PaintMask(DC& dc, const Mask& mask, const Paint& paint);
Paint BrushPaint(const DC& dc, const Brush& brush);
Paint PenPaint(const DC& dc, const Pen& pen);

} // namespace gdi
