/*
 * Gives callers the C++ drawing classes, and the enums and plain structs they exchange, with
 * results reported as Status values. A caller starts up with GdiplusStartup, makes a Graphics over
 * an HDC or an Image, passes it pens, brushes, paths and text, and shuts down with the token.
 * Overloads taking a point or rectangle object mostly unpack it and call the form with separate
 * coordinates. Brushes turn into cairo patterns through MakePattern, while pens and paths write
 * themselves into a cairo context. Images hold their pixels in a detail::BitmapStore, and streams
 * are read into memory whole before decoding. Clone methods and the From factories hand back new
 * objects that the caller deletes.
 */
#pragma once

// GDI+ (namespace Gdiplus): graphics, bitmaps, pens, brushes, paths, regions, matrices and text,
// drawn by cairo and pango on the same 32-bit surfaces as GDI.

#include "wingdi.h"
#include "wintypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Naming cairo's structs here is enough for the pointers used below, so code that includes this
// header does not need cairo's own headers.
struct _cairo;
struct _cairo_pattern;
struct _cairo_surface;

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PixelFormat = INT;
using GraphicsState = UINT;
using GraphicsContainer = UINT;
using PROPID = ULONG;
using DrawImageAbort = BOOL (*)(VOID*);
using GetThumbnailImageAbort = BOOL (*)(VOID*);

// The numbers are written out because callers may compare or log them. Ok is zero, so a Status
// used as a condition is true on failure.
enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
    ProfileNotFound = 21,
};

enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };
enum FillMode { FillModeAlternate, FillModeWinding };
// Default, Low and High have the numbers 0, 1 and 2, and the smoothing, interpolation, pixel
// offset and compositing quality enums below give their first three settings the same numbers.
enum QualityMode { QualityModeInvalid = -1, QualityModeDefault = 0, QualityModeLow = 1, QualityModeHigh = 2 };
enum SmoothingMode {
    SmoothingModeInvalid = -1,
    SmoothingModeDefault = 0,
    SmoothingModeHighSpeed = 1,
    SmoothingModeHighQuality = 2,
    SmoothingModeNone = 3,
    SmoothingModeAntiAlias = 4,
    // Shares the value 4 with SmoothingModeAntiAlias, so a switch can have a case for one of the
    // two names but not both.
    SmoothingModeAntiAlias8x4 = 4,
    SmoothingModeAntiAlias8x8 = 5,
};
enum InterpolationMode {
    InterpolationModeInvalid = -1,
    InterpolationModeDefault = 0,
    InterpolationModeLowQuality = 1,
    InterpolationModeHighQuality = 2,
    InterpolationModeBilinear = 3,
    InterpolationModeBicubic = 4,
    InterpolationModeNearestNeighbor = 5,
    InterpolationModeHighQualityBilinear = 6,
    InterpolationModeHighQualityBicubic = 7,
};
enum PixelOffsetMode {
    PixelOffsetModeInvalid = -1,
    PixelOffsetModeDefault = 0,
    PixelOffsetModeHighSpeed = 1,
    PixelOffsetModeHighQuality = 2,
    PixelOffsetModeNone = 3,
    PixelOffsetModeHalf = 4,
};
enum CompositingMode { CompositingModeSourceOver, CompositingModeSourceCopy };
enum CompositingQuality {
    CompositingQualityInvalid = -1,
    CompositingQualityDefault = 0,
    CompositingQualityHighSpeed = 1,
    CompositingQualityHighQuality = 2,
    CompositingQualityGammaCorrected = 3,
    CompositingQualityAssumeLinear = 4,
};
// Numbered by position from 0, which makes ClearTypeGridFit 5; inserting a name in the middle
// would shift the later values.
enum TextRenderingHint {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit,
    TextRenderingHintSingleBitPerPixel,
    TextRenderingHintAntiAliasGridFit,
    TextRenderingHintAntiAlias,
    TextRenderingHintClearTypeGridFit,
};
// Prepend applies the new transform to a point before the existing one, Append after it. The
// public transform methods default to Prepend.
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };
// Exclude and Complement are the two that are easily swapped: Exclude keeps the old area minus the
// new one, Complement keeps the new area minus the old one.
enum CombineMode {
    CombineModeReplace,
    CombineModeIntersect,
    CombineModeUnion,
    CombineModeXor,
    CombineModeExclude,
    CombineModeComplement,
};
enum WrapMode { WrapModeTile, WrapModeTileFlipX, WrapModeTileFlipY, WrapModeTileFlipXY, WrapModeClamp };
enum LinearGradientMode {
    LinearGradientModeHorizontal,
    LinearGradientModeVertical,
    LinearGradientModeForwardDiagonal,
    LinearGradientModeBackwardDiagonal,
};
// The values jump from 6 to 18, so they cannot index a table with one row per named style.
// LargeGrid is another name for Cross and cannot have its own case in a switch.
enum HatchStyle {
    HatchStyleHorizontal = 0,
    HatchStyleVertical = 1,
    HatchStyleForwardDiagonal = 2,
    HatchStyleBackwardDiagonal = 3,
    HatchStyleCross = 4,
    HatchStyleDiagonalCross = 5,
    HatchStyle05Percent = 6,
    HatchStyle50Percent = 18,
    HatchStyleLargeGrid = HatchStyleCross,
};
enum DashStyle { DashStyleSolid, DashStyleDash, DashStyleDot, DashStyleDashDot, DashStyleDashDotDot, DashStyleCustom };
// The plain caps are 0 to 3 and the anchors start at 0x10, so testing the 0x10 bit tells an anchor
// from a plain cap.
enum LineCap {
    LineCapFlat = 0,
    LineCapSquare = 1,
    LineCapRound = 2,
    LineCapTriangle = 3,
    LineCapNoAnchor = 0x10,
    LineCapSquareAnchor = 0x11,
    LineCapRoundAnchor = 0x12,
    LineCapDiamondAnchor = 0x13,
    LineCapArrowAnchor = 0x14,
};
// Skips 1 so that its three values equal those of the flat, round and triangle entries in LineCap.
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum LineJoin { LineJoinMiter, LineJoinBevel, LineJoinRound, LineJoinMiterClipped };
enum PenAlignment { PenAlignmentCenter, PenAlignmentInset };
enum BrushType {
    BrushTypeSolidColor,
    BrushTypeHatchFill,
    BrushTypeTextureFill,
    BrushTypePathGradient,
    BrushTypeLinearGradient,
};
// Values are bits: BoldItalic is 1 | 2 = 3. Methods take the style as INT because a mix such as
// bold with underline, 1 | 4 = 5, has no name here.
enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};
enum StringAlignment { StringAlignmentNear, StringAlignmentCenter, StringAlignmentFar };
enum StringTrimming {
    StringTrimmingNone,
    StringTrimmingCharacter,
    StringTrimmingWord,
    StringTrimmingEllipsisCharacter,
    StringTrimmingEllipsisWord,
    StringTrimmingEllipsisPath,
};
// Single bits to be combined with |, such as NoWrap | NoClip = 0x5000; StringFormat holds them as
// a plain INT for that reason.
enum StringFormatFlags {
    StringFormatFlagsDirectionRightToLeft = 0x0001,
    StringFormatFlagsDirectionVertical = 0x0002,
    StringFormatFlagsNoFitBlackBox = 0x0004,
    StringFormatFlagsDisplayFormatControl = 0x0020,
    StringFormatFlagsNoFontFallback = 0x0400,
    StringFormatFlagsMeasureTrailingSpaces = 0x0800,
    StringFormatFlagsNoWrap = 0x1000,
    StringFormatFlagsLineLimit = 0x2000,
    StringFormatFlagsNoClip = 0x4000,
};
enum HotkeyPrefix { HotkeyPrefixNone, HotkeyPrefixShow, HotkeyPrefixHide };
enum ImageType { ImageTypeUnknown, ImageTypeBitmap, ImageTypeMetafile };
// Bits again: reading and writing together is 1 | 2 = 3, which is why LockBits takes its flags as
// UINT.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };
// The low two bits count quarter turns clockwise and bit 4 adds a horizontal flip after the turn,
// so Rotate270FlipX is 4 + 3 = 7. That makes eight distinct results.
enum RotateFlipType {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
    // The names from here on are aliases. A vertical flip equals a half turn plus a horizontal
    // flip, and flipping both ways equals a half turn, so each case reduces to one of the eight
    // values above. A switch must use one name for each value.
    RotateNoneFlipY = Rotate180FlipX,
    Rotate90FlipY = Rotate270FlipX,
    Rotate180FlipY = RotateNoneFlipX,
    Rotate270FlipY = Rotate90FlipX,
    RotateNoneFlipXY = Rotate180FlipNone,
    Rotate90FlipXY = Rotate270FlipNone,
    Rotate180FlipXY = RotateNoneFlipNone,
    Rotate270FlipXY = Rotate90FlipNone,
};
enum ColorAdjustType {
    ColorAdjustTypeDefault,
    ColorAdjustTypeBitmap,
    ColorAdjustTypeBrush,
    ColorAdjustTypePen,
    ColorAdjustTypeText,
};
enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };
// Goes in EncoderParameter::Type and says what kind of element Value points to, so a wrong type
// makes the encoder misread the memory.
enum EncoderParameterValueType {
    EncoderParameterValueTypeByte = 1,
    EncoderParameterValueTypeASCII = 2,
    EncoderParameterValueTypeShort = 3,
    EncoderParameterValueTypeLong = 4,
    EncoderParameterValueTypeRational = 5,
};
enum GenericFontFamily { GenericFontFamilySerif, GenericFontFamilySansSerif, GenericFontFamilyMonospace };

constexpr BYTE PathPointTypeStart = 0;
constexpr BYTE PathPointTypeLine = 1;
constexpr BYTE PathPointTypeBezier = 3;
// Separates the kind of point from its flag bits: a closing line point is 0x81, and 0x81 & 0x07
// gives 1, PathPointTypeLine. Compare kinds after masking, or closing points will be missed.
constexpr BYTE PathPointTypePathTypeMask = 0x07;
// A flag added to the last point of a figure, not a kind of its own. A Bezier end point that
// closes its figure is 0x03 | 0x80 = 0x83.
constexpr BYTE PathPointTypeCloseSubpath = 0x80;

// A format packs three things: flags from bit 16 up, bits per pixel in bits 8 to 15, and an index
// in the low byte. PixelFormat32bppARGB, 0x0026200A, is Canonical | Alpha | GDI, then 0x20 = 32
// bits, then index 10.
constexpr PixelFormat PixelFormatIndexed = 0x00010000;
constexpr PixelFormat PixelFormatGDI = 0x00020000;
constexpr PixelFormat PixelFormatAlpha = 0x00040000;
constexpr PixelFormat PixelFormatPAlpha = 0x00080000;
constexpr PixelFormat PixelFormatExtended = 0x00100000;
constexpr PixelFormat PixelFormatCanonical = 0x00200000;
constexpr PixelFormat PixelFormatUndefined = 0;
// Has the same value as PixelFormatUndefined, so the two cannot be told apart once stored.
constexpr PixelFormat PixelFormatDontCare = 0;
constexpr PixelFormat PixelFormat1bppIndexed = 0x00030101;
constexpr PixelFormat PixelFormat4bppIndexed = 0x00030402;
constexpr PixelFormat PixelFormat8bppIndexed = 0x00030803;
constexpr PixelFormat PixelFormat16bppRGB555 = 0x00021005;
constexpr PixelFormat PixelFormat16bppRGB565 = 0x00021006;
constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
// Takes 32 bits per pixel but has no alpha flag, so the size of a format alone does not tell
// whether its fourth byte carries transparency.
constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;
constexpr PixelFormat PixelFormat48bppRGB = 0x0010300C;
constexpr PixelFormat PixelFormat64bppARGB = 0x0034400D;
constexpr PixelFormat PixelFormat64bppPARGB = 0x001A400E;

// Shifts the index away and masks the flags off: 0x00021808 >> 8 is 0x218, and & 0xFF leaves 0x18,
// or 24 bits. The result is in bits, not bytes, and is 0 for PixelFormatUndefined.
inline UINT GetPixelFormatSize(PixelFormat format)
{
    return (format >> 8) & 0xFF;
}
// The comparison with 0 turns the flag bit, 0x00010000, into a plain 1 or 0, so the result can be
// compared with TRUE.
inline BOOL IsIndexedPixelFormat(PixelFormat format)
{
    return (format & PixelFormatIndexed) != 0;
}
inline BOOL IsAlphaPixelFormat(PixelFormat format)
{
    return (format & PixelFormatAlpha) != 0;
}
// Among the 32-bit formats, PixelFormat32bppARGB has this flag while the premultiplied
// PixelFormat32bppPARGB does not.
inline BOOL IsCanonicalPixelFormat(PixelFormat format)
{
    return (format & PixelFormatCanonical) != 0;
}

// Well-known identifiers of image formats and encoder parameters.
inline constexpr GUID ImageFormatUndefined { 0xb96b3ca9, 0x0728, 0x11d3,
    { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
// The ImageFormat identifiers differ in their first field and share the rest. They name a file
// format, not a codec: Image::Save wants the codec's CLSID, which ImageCodecInfo pairs with the
// format.
inline constexpr GUID ImageFormatMemoryBMP { 0xb96b3caa, 0x0728, 0x11d3,
    { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatBMP { 0xb96b3cab, 0x0728, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatEMF { 0xb96b3cac, 0x0728, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatJPEG { 0xb96b3cae, 0x0728, 0x11d3,
    { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatPNG { 0xb96b3caf, 0x0728, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatGIF { 0xb96b3cb0, 0x0728, 0x11d3, { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatTIFF { 0xb96b3cb1, 0x0728, 0x11d3,
    { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
inline constexpr GUID ImageFormatIcon { 0xb96b3cb5, 0x0728, 0x11d3,
    { 0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e } };
// The Encoder identifiers go in EncoderParameter::Guid to say which setting an entry carries.
inline constexpr GUID EncoderQuality { 0x1d5be4b5, 0xfa4a, 0x452d, { 0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb } };
inline constexpr GUID EncoderColorDepth { 0x66087055, 0xad66, 0x4c7c,
    { 0x9a, 0x18, 0x38, 0xa2, 0x31, 0x0b, 0x83, 0x37 } };
inline constexpr GUID EncoderCompression { 0xe09d739d, 0xccd4, 0x44ee,
    { 0x8e, 0xba, 0x3f, 0xbf, 0x8b, 0xe4, 0xfc, 0x58 } };

// The member initialisers already ask for version 1 with no callback, so a default-made value can
// be passed to GdiplusStartup as it is.
struct GdiplusStartupInput {
    UINT32 GdiplusVersion { 1 };
    void* DebugEventCallback { nullptr };
    BOOL SuppressBackgroundThread { FALSE };
    BOOL SuppressExternalCodecs { FALSE };
};
struct GdiplusStartupOutput {
    void* NotificationHook { nullptr };
    void* NotificationUnhook { nullptr };
};
// Counted: each successful start-up needs one shutdown with its token.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);
// Number of start-ups not yet shut down (for tests).
int GdiplusStartupCount();

// An empty base with no virtual destructor. Delete an object through its own type, not through a
// GdiplusBase pointer, or its destructor will not be the one that runs.
class GdiplusBase { };

// ---- simple value types -------------------------------------------------------------------

class Color {
public:
    // Gives opaque black, from the initialiser of m_argb, and not a transparent colour.
    Color() = default;
    Color(BYTE r, BYTE g, BYTE b)
        : m_argb(MakeARGB(255, r, g, b))
    {
    }
    Color(BYTE a, BYTE r, BYTE g, BYTE b)
        : m_argb(MakeARGB(a, r, g, b))
    {
    }
    // Left implicit so that the named constants below, which are plain ARGB numbers, can be passed
    // where a Color is expected. A COLORREF is also a bare number but has red and blue the other
    // way round, so bring it in through SetFromCOLORREF.
    Color(ARGB argb)
        : m_argb(argb)
    {
    }
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetAlpha() const { return GetA(); }
    // The cast keeps the low byte and drops the rest: for 0x80FF4020 the shift leaves 0x80FF and
    // the cast 0xFF. The other channel getters work the same way.
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetRed() const { return GetR(); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetGreen() const { return GetG(); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    BYTE GetBlue() const { return GetB(); }
    ARGB GetValue() const { return m_argb; }
    void SetValue(ARGB argb) { m_argb = argb; }
    // A COLORREF has no alpha, so the colour is made fully opaque.
    void SetFromCOLORREF(COLORREF c) { m_argb = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
    // Alpha is lost: half-transparent and opaque red give the same COLORREF, and going back
    // through SetFromCOLORREF makes either opaque.
    COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
    // The casts come before the shifts because a BYTE is promoted to signed int, where 255 << 24
    // would not fit. For example (255, 255, 165, 0) packs to 0xFFFFA500, the value of Orange.
    static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b)
    {
        return (static_cast<ARGB>(a) << 24) | (static_cast<ARGB>(r) << 16) | (static_cast<ARGB>(g) << 8) | b;
    }
    // The fixed ARGB type keeps values with the top bit set unsigned. Each name is a number and
    // not a Color object, so it has to be converted before a method such as GetR can be called on
    // it.
    enum : ARGB {
        // White with zero alpha, so its colour channels are 255 even though nothing shows.
        Transparent = 0x00FFFFFF,
        Black = 0xFF000000,
        White = 0xFFFFFFFF,
        Red = 0xFFFF0000,
        // Half-strength green, 0x80; the full-strength one is Lime.
        Green = 0xFF008000,
        Lime = 0xFF00FF00,
        Blue = 0xFF0000FF,
        Yellow = 0xFFFFFF00,
        Gray = 0xFF808080,
        DarkGray = 0xFFA9A9A9,
        LightGray = 0xFFD3D3D3,
        Silver = 0xFFC0C0C0,
        Orange = 0xFFFFA500,
        Cyan = 0xFF00FFFF,
        Magenta = 0xFFFF00FF,
        Navy = 0xFF000080,
        WhiteSmoke = 0xFFF5F5F5,
    };

private:
    ARGB m_argb { 0xFF000000 };
};

class SizeF;
class PointF {
public:
    PointF() = default;
    PointF(REAL x, REAL y)
        : X(x)
        , Y(y)
    {
    }
    PointF operator+(const PointF& o) const { return { X + o.X, Y + o.Y }; }
    PointF operator-(const PointF& o) const { return { X - o.X, Y - o.Y }; }
    // Compares exactly, with no tolerance, so points that should coincide after a transform may
    // still differ in the last bits.
    bool Equals(const PointF& o) const { return X == o.X && Y == o.Y; }
    REAL X { 0 };
    REAL Y { 0 };
};

class Point {
public:
    Point() = default;
    Point(INT x, INT y)
        : X(x)
        , Y(y)
    {
    }
    Point operator+(const Point& o) const { return { X + o.X, Y + o.Y }; }
    Point operator-(const Point& o) const { return { X - o.X, Y - o.Y }; }
    bool Equals(const Point& o) const { return X == o.X && Y == o.Y; }
    INT X { 0 };
    INT Y { 0 };
};

class SizeF {
public:
    SizeF() = default;
    SizeF(REAL w, REAL h)
        : Width(w)
        , Height(h)
    {
    }
    // True when both sides are 0: a size of 0 by 5 is not Empty, although a RectF of that size has
    // an empty area.
    bool Empty() const { return Width == 0 && Height == 0; }
    bool Equals(const SizeF& o) const { return Width == o.Width && Height == o.Height; }
    REAL Width { 0 };
    REAL Height { 0 };
};

class Size {
public:
    Size() = default;
    Size(INT w, INT h)
        : Width(w)
        , Height(h)
    {
    }
    bool Empty() const { return Width == 0 && Height == 0; }
    bool Equals(const Size& o) const { return Width == o.Width && Height == o.Height; }
    INT Width { 0 };
    INT Height { 0 };
};

// One body serves RectF and Rect; P and S supply the matching point and size types and need X, Y
// and Width, Height. The right and bottom edges lie outside the rectangle, and negative sizes are
// kept as given, not normalised.
template <typename T, typename P, typename S> class RectT {
public:
    RectT() = default;
    RectT(T x, T y, T w, T h)
        : X(x)
        , Y(y)
        , Width(w)
        , Height(h)
    {
    }
    RectT(const P& location, const S& size)
        : X(location.X)
        , Y(location.Y)
        , Width(size.Width)
        , Height(size.Height)
    {
    }
    // Returns a separate heap copy that the caller deletes.
    RectT* Clone() const { return new RectT(*this); }
    void GetLocation(P* p) const { *p = P(X, Y); }
    void GetSize(S* s) const { *s = S(Width, Height); }
    void GetBounds(RectT* r) const { *r = *this; }
    T GetLeft() const { return X; }
    T GetTop() const { return Y; }
    // The first coordinate past the rectangle: with X 10 and Width 5 this is 15, while the last
    // whole column inside is 14.
    T GetRight() const { return X + Width; }
    T GetBottom() const { return Y + Height; }
    // One side of zero or less is enough, so this also catches the negative sizes that Intersect
    // leaves for rectangles that do not meet.
    BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
    BOOL Equals(const RectT& r) const { return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height; }
    // Left and top edges count as inside, right and bottom do not: a rectangle at 10,10 of 5 by 5
    // contains (10,10) but not (15,10). Neighbours sharing an edge therefore never both claim a
    // point.
    BOOL Contains(T x, T y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
    BOOL Contains(const P& p) const { return Contains(p.X, p.Y); }
    // Edges may coincide here, so a rectangle contains itself, and one of zero size sitting on the
    // right edge counts as inside although the point there does not.
    BOOL Contains(const RectT& r) const
    {
        return X <= r.X && r.GetRight() <= GetRight() && Y <= r.Y && r.GetBottom() <= GetBottom();
    }
    // Moves each side outwards, hence twice the amount on the size: (10,10,20,20) inflated by 2,3
    // becomes (8,7,24,26). Negative amounts shrink it and can take the size below zero.
    void Inflate(T dx, T dy)
    {
        X -= dx;
        Y -= dy;
        Width += 2 * dx;
        Height += 2 * dy;
    }
    void Inflate(const P& p) { Inflate(p.X, p.Y); }
    // Passing the object as both input and result works because the static form computes the new
    // edges in locals before it assigns c.
    BOOL Intersect(const RectT& r) { return Intersect(*this, *this, r); }
    // Takes the inner edges of the two: (0,0,10,10) with (5,5,10,10) gives (5,5,5,5) and TRUE.
    // When they do not meet, c is still written: (0,0,10,10) with (20,0,5,5) gives right 10 and
    // left 20, so Width is -10 and the result FALSE. Test the result before using c.
    static BOOL Intersect(RectT& c, const RectT& a, const RectT& b)
    {
        T right = a.GetRight() < b.GetRight() ? a.GetRight() : b.GetRight();
        T bottom = a.GetBottom() < b.GetBottom() ? a.GetBottom() : b.GetBottom();
        T left = a.X > b.X ? a.X : b.X;
        T top = a.Y > b.Y ? a.Y : b.Y;
        c = RectT(left, top, right - left, bottom - top);
        return !c.IsEmptyArea();
    }
    // The tests are strict, so rectangles that merely touch, one ending at 10 and the next
    // starting at 10, do not intersect.
    BOOL IntersectsWith(const RectT& r) const
    {
        return GetLeft() < r.GetRight() && GetTop() < r.GetBottom() && GetRight() > r.GetLeft()
            && GetBottom() > r.GetTop();
    }
    // Gives the smallest rectangle around both, which can cover area in neither. An empty input
    // still counts by its position: (10,10,5,5) with a default rectangle gives (0,0,15,15).
    static BOOL Union(RectT& c, const RectT& a, const RectT& b)
    {
        T right = a.GetRight() > b.GetRight() ? a.GetRight() : b.GetRight();
        T bottom = a.GetBottom() > b.GetBottom() ? a.GetBottom() : b.GetBottom();
        T left = a.X < b.X ? a.X : b.X;
        T top = a.Y < b.Y ? a.Y : b.Y;
        c = RectT(left, top, right - left, bottom - top);
        return !c.IsEmptyArea();
    }
    void Offset(T dx, T dy)
    {
        X += dx;
        Y += dy;
    }
    void Offset(const P& p) { Offset(p.X, p.Y); }
    T X { 0 };
    T Y { 0 };
    T Width { 0 };
    T Height { 0 };
};
using RectF = RectT<REAL, PointF, SizeF>;
using Rect = RectT<INT, Point, Size>;

// Multiplies a colour written as the row red, green, blue, alpha, 1, with channels scaled to 0..1.
// Row is the source and column the result, so m[0][0] scales red and m[4][0] adds a constant to
// it.
struct ColorMatrix {
    REAL m[5][5];
};

// Describes locked pixels between LockBits and UnlockBits. Row y starts at Scan0 + y * Stride;
// Stride is in bytes and signed, since a bottom-up picture steps backwards in memory.
struct BitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    // Declared as INT because a member of this name hides the PixelFormat type inside the struct.
    INT PixelFormat; // a PixelFormat value
    VOID* Scan0;
    UINT_PTR Reserved;
};

// Value points to NumberOfValues elements of the kind given by Type; the memory stays the caller's
// and must last through the save.
struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    VOID* Value;
};
// The array has one slot but stands for Count entries. For more than one, allocate
// sizeof(EncoderParameters) plus (Count - 1) * sizeof(EncoderParameter) bytes.
struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};

// Clsid is what Image::Save expects as its encoder, and FormatID is the matching ImageFormat
// identifier. The usual way to find an encoder is to search the list by MimeType and take its
// Clsid.
struct ImageCodecInfo {
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};
// Call this first, allocate size bytes, then pass the same two numbers to GetImageEncoders. Size
// is a byte count for the whole buffer and should be used as given, not worked out from count.
Status GetImageEncodersSize(UINT* count, UINT* size);
Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);
// The same two steps for the formats that can be read.
Status GetImageDecodersSize(UINT* count, UINT* size);
Status GetImageDecoders(UINT count, UINT size, ImageCodecInfo* decoders);

// length counts the bytes at value, not its elements, and type says how to read them.
struct PropertyItem {
    PROPID id;
    ULONG length;
    WORD type;
    VOID* value;
};

// ---- Matrix --------------------------------------------------------------------------------

class Matrix : public GdiplusBase {
public:
    Matrix();
    // The elements come in the order they are stored: the two rows of the linear part, then the
    // offset.
    Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    // Maps rect onto a parallelogram given by three points: where its upper-left, upper-right and
    // lower-left corners go.
    Matrix(const RectF& rect, const PointF* destPoints);
    Matrix* Clone() const { return new Matrix(*this); }
    // Writes six values, so m needs room for six, in the order the six-argument constructor takes
    // them.
    Status GetElements(REAL* m) const;
    Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
    REAL OffsetX() const { return m_m[4]; }
    REAL OffsetY() const { return m_m[5]; }
    Status Reset();
    Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
    // Order changes the result. On a matrix that scales by 2, a prepended move by 10 takes x = 1
    // to 11 and then 22; an appended one takes it to 2 and then 12.
    Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    // The angle is in degrees, and positive turns look clockwise because y grows downwards.
    Status Rotate(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status RotateAt(REAL angle, const PointF& center, MatrixOrder order = MatrixOrderPrepend);
    Status Shear(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    // A matrix that flattens the plane, such as one scaling x by 0, has no inverse; IsInvertible
    // tells beforehand.
    Status Invert();
    Status TransformPoints(PointF* points, INT count = 1) const;
    Status TransformPoints(Point* points, INT count = 1) const;
    // Leaves out the offset, as a vector is a direction and length and not a place: under a pure
    // translation it comes back unchanged.
    Status TransformVectors(PointF* points, INT count = 1) const;
    BOOL IsInvertible() const;
    BOOL IsIdentity() const;
    BOOL Equals(const Matrix* other) const;
    Status GetLastStatus() const { return m_status; }

private:
    Status Combine(const REAL* other, MatrixOrder order);
    // Holds m11, m12, m21, m22, dx, dy and starts as the identity. A point maps to x * m11 + y *
    // m21 + dx and x * m12 + y * m22 + dy, so slots 4 and 5 are the offset.
    REAL m_m[6] { 1, 0, 0, 1, 0, 0 };
    // Mutable so that const methods can also record their outcome for GetLastStatus.
    mutable Status m_status { Ok };
};

// ---- GraphicsPath -------------------------------------------------------------------------

class FontFamily;
class StringFormat;
class Graphics;
class Pen;

class GraphicsPath : public GdiplusBase {
public:
    explicit GraphicsPath(FillMode fillMode = FillModeAlternate);
    GraphicsPath(const PointF* points, const BYTE* types, INT count, FillMode fillMode = FillModeAlternate);
    // The points and types are held by value in vectors, so the copy can be changed without
    // touching this path.
    GraphicsPath* Clone() const { return new GraphicsPath(*this); }
    Status Reset();
    FillMode GetFillMode() const { return m_fillMode; }
    Status SetFillMode(FillMode mode);
    // Makes the next segment begin a new figure and leaves the current one open; CloseFigure joins
    // the current one back to its start.
    Status StartFigure();
    Status CloseFigure();
    Status CloseAllFigures();
    Status AddLine(REAL x1, REAL y1, REAL x2, REAL y2);
    Status AddLine(const PointF& a, const PointF& b) { return AddLine(a.X, a.Y, b.X, b.Y); }
    // Give coordinates that are all INT or all REAL: a mix such as (1, 2.0f, 3, 4) fits neither
    // form better, so the call is ambiguous and does not compile.
    Status AddLine(INT x1, INT y1, INT x2, INT y2);
    Status AddLines(const PointF* points, INT count);
    Status AddLines(const Point* points, INT count);
    // The rectangle bounds the full ellipse and the angles are in degrees, clockwise from the x
    // axis. In the box (0,0,10,10), start 0 and sweep 90 runs from (10,5) to (5,10).
    Status AddArc(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddArc(const RectF& r, REAL startAngle, REAL sweepAngle)
    {
        return AddArc(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status AddArc(INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    // The first and last points are the ends of the curve; the middle two are control points that
    // it bends towards and need not touch.
    Status AddBezier(REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status AddBezier(const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
    {
        return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
    }
    // Each curve starts where the last one ended, so count is 1 plus 3 for each curve: 4, 7, 10
    // and so on.
    Status AddBeziers(const PointF* points, INT count);
    Status AddRectangle(const RectF& rect);
    Status AddRectangle(const Rect& rect);
    Status AddRectangles(const RectF* rects, INT count);
    Status AddEllipse(REAL x, REAL y, REAL width, REAL height);
    Status AddEllipse(const RectF& r) { return AddEllipse(r.X, r.Y, r.Width, r.Height); }
    Status AddEllipse(INT x, INT y, INT width, INT height);
    // An arc joined by straight lines to the centre of its ellipse, as a closed figure.
    Status AddPie(REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status AddPie(const RectF& r, REAL startAngle, REAL sweepAngle)
    {
        return AddPie(r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status AddPolygon(const PointF* points, INT count);
    Status AddPolygon(const Point* points, INT count);
    // connect asks for the first figure of the added path to be joined by a line to the last open
    // figure here.
    Status AddPath(const GraphicsPath* path, BOOL connect);
    // Outlines of text, laid out as DrawString would lay it out; emSize in world units.
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
        const RectF& layoutRect, const StringFormat* format);
    Status AddString(const WCHAR* text, INT length, const FontFamily* family, INT style, REAL emSize,
        const PointF& origin, const StringFormat* format);
    Status Transform(const Matrix* matrix);
    Status GetBounds(RectF* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    Status GetBounds(Rect* bounds, const Matrix* matrix = nullptr, const Pen* pen = nullptr) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
    BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const
    {
        // The casts pick the REAL overload; without them the call would choose this INT one again
        // and recurse without end.
        return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y), g);
    }
    // Tests the stroke the pen would leave, so a point well inside a closed shape can fail here
    // and pass IsVisible.
    BOOL IsOutlineVisible(REAL x, REAL y, const Pen* pen, const Graphics* g = nullptr) const;
    INT GetPointCount() const { return static_cast<INT>(m_points.size()); }
    // count is the room in the caller's array; take it from GetPointCount and use the same number
    // for GetPathTypes, so that entries line up.
    Status GetPathPoints(PointF* points, INT count) const;
    Status GetPathTypes(BYTE* types, INT count) const;
    Status GetLastPoint(PointF* point) const;
    Status GetLastStatus() const { return m_status; }

    // Replays the path into a cairo context (our own use).
    void AppendTo(struct _cairo* cr) const;
    void AppendPoint(const PointF& p, BYTE type);

private:
    void Continue(const PointF& p); // starts or joins the current figure at p
    // Runs in step with m_types: entry i of each describes the same point, so anything that adds
    // or removes points must change both.
    std::vector<PointF> m_points;
    std::vector<BYTE> m_types;
    FillMode m_fillMode;
    // Starts true because the first point of an empty path has no earlier point to join.
    bool m_newFigure { true };
    mutable Status m_status { Ok };
};

// ---- Region -------------------------------------------------------------------------------

namespace detail {
struct RegionNode;
}

// Holds its area as a tree of nodes reached from one root. The set operations differ in the shape
// they accept, and Combine takes the other shape as a node with the CombineMode to apply.
class Region : public GdiplusBase {
public:
    Region(); // infinite
    explicit Region(const RectF& rect);
    explicit Region(const Rect& rect);
    explicit Region(const GraphicsPath* path);
    explicit Region(HRGN hrgn);
    Region(const Region& other);
    Region& operator=(const Region& other);
    ~Region();
    Region* Clone() const { return new Region(*this); }
    Status MakeInfinite();
    Status MakeEmpty();
    Status Intersect(const RectF& r);
    Status Intersect(const Rect& r);
    Status Intersect(const GraphicsPath* p);
    Status Intersect(const Region* r);
    Status Union(const RectF& r);
    Status Union(const Rect& r);
    Status Union(const GraphicsPath* p);
    Status Union(const Region* r);
    // Xor has no Rect form, and a Rect does not turn into a RectF by itself, so build the RectF
    // first.
    Status Xor(const RectF& r);
    Status Xor(const GraphicsPath* p);
    Status Xor(const Region* r);
    // Removes r from this region: 0..10 with 5..15 excluded leaves 0..5. Complement on the same
    // pair leaves 10..15.
    Status Exclude(const RectF& r);
    Status Exclude(const Rect& r);
    Status Exclude(const GraphicsPath* p);
    Status Exclude(const Region* r);
    Status Complement(const RectF& r);
    Status Complement(const Region* r);
    Status Translate(REAL dx, REAL dy);
    // The casts send the call to the REAL form; with plain INT arguments it would call itself.
    Status Translate(INT dx, INT dy) { return Translate(static_cast<REAL>(dx), static_cast<REAL>(dy)); }
    Status Transform(const Matrix* matrix);
    Status GetBounds(RectF* rect, const Graphics* g) const;
    Status GetBounds(Rect* rect, const Graphics* g) const;
    BOOL IsEmpty(const Graphics* g) const;
    BOOL IsInfinite(const Graphics* g) const;
    BOOL IsVisible(REAL x, REAL y, const Graphics* g = nullptr) const;
    BOOL IsVisible(const PointF& p, const Graphics* g = nullptr) const { return IsVisible(p.X, p.Y, g); }
    BOOL IsVisible(INT x, INT y, const Graphics* g = nullptr) const
    {
        return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y), g);
    }
    BOOL Equals(const Region* other, const Graphics* g) const;
    // The region handle belongs to the caller, who frees it with DeleteObject.
    HRGN GetHRGN(const Graphics* g) const;
    Status GetLastStatus() const { return m_status; }

    // A borrowed pointer, good while the region exists and keeps this root; do not delete it.
    const detail::RegionNode* Root() const { return m_root.get(); }

private:
    Status Combine(std::shared_ptr<detail::RegionNode> other, CombineMode mode);
    // Shared ownership lets several holders refer to one node, so a node that may be shared must
    // be replaced and not edited in place, or the other holders change too.
    std::shared_ptr<detail::RegionNode> m_root;
    mutable Status m_status { Ok };
};

// ---- Images ---------------------------------------------------------------------------------

namespace detail {
struct BitmapStore;
// Takes the stream as an untyped pointer plus a read function, so that its body need not be a
// template. StreamRead, near the end, supplies the function for each stream type.
Status ReadWholeStream(void* context, size_t (*read)(void*, void*, size_t), std::vector<uint8_t>& out);
} // namespace detail

class Image : public GdiplusBase {
public:
    // Virtual because a Bitmap is often deleted through an Image pointer. It cannot be defaulted
    // here, since BitmapStore is incomplete at this point and the unique_ptr needs its full type
    // to delete it.
    virtual ~Image();
    static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
    // Any COM-style stream with Read(void*, ULONG, ULONG*).
    template <typename S>
    requires requires(S* s, void* b, ULONG n, ULONG* r) { s->Read(b, n, r); }
    static Image* FromStream(S* stream, BOOL useEmbeddedColorManagement = FALSE);
    // The stream form ends here too, with a null stream arriving as zero bytes.
    static Image* FromMemory(const void* data, size_t size);

    // Bitmap overrides this but still returns Image*, so a caller wanting the copy as a Bitmap has
    // to cast it.
    virtual Image* Clone() const;
    UINT GetWidth() const;
    UINT GetHeight() const;
    PixelFormat GetPixelFormat() const;
    Status GetRawFormat(GUID* format) const;
    ImageType GetType() const;
    UINT GetFlags() const;
    REAL GetHorizontalResolution() const;
    REAL GetVerticalResolution() const;
    Status GetBounds(RectF* rect, Unit* unit) const;
    Status GetPhysicalDimension(SizeF* size) const;
    // The thumbnail is a new image that the caller deletes.
    Image* GetThumbnailImage(
        UINT width, UINT height, GetThumbnailImageAbort callback = nullptr, VOID* callbackData = nullptr);
    Status RotateFlip(RotateFlipType type);
    // encoder is a codec's CLSID as found in ImageCodecInfo::Clsid. An ImageFormat identifier has
    // the same C++ type, so the compiler will not notice if one is passed instead.
    Status Save(const WCHAR* filename, const CLSID* encoder, const EncoderParameters* params = nullptr);
    template <typename S>
    requires requires(S* s, const void* b, ULONG n, ULONG* w) { s->Write(b, n, w); }
    Status Save(S* stream, const CLSID* encoder, const EncoderParameters* params = nullptr);
    Status SaveToMemory(std::vector<uint8_t>& out, const CLSID* encoder, const EncoderParameters* params = nullptr);
    // The file's EXIF tags; the id list and the item calls answer the same set.
    UINT GetPropertyCount() const;
    Status GetPropertyIdList(UINT count, PROPID* list) const;
    // Gives the number of bytes to allocate for one tag; pass that size on to GetPropertyItem. An
    // item can be larger than sizeof(PropertyItem), as its value takes room too.
    UINT GetPropertyItemSize(PROPID id) const;
    Status GetPropertyItem(PROPID id, UINT size, PropertyItem* item) const;
    // Fills both numbers that GetAllPropertyItems takes: totalSize for the buffer to allocate and
    // count for the items in it.
    Status GetPropertySize(UINT* totalSize, UINT* count) const;
    Status GetAllPropertyItems(UINT totalSize, UINT count, PropertyItem* items) const;
    Status SetPropertyItem(const PropertyItem*) { return PropertyNotSupported; }
    Status RemovePropertyItem(PROPID) { return PropertyNotFound; }
    UINT GetPaletteSize() const { return 0; }
    Status GetLastStatus() const;

    // The image stays the owner, so the pointer must not be deleted or kept after the image is
    // gone.
    detail::BitmapStore* Store() const { return m_store.get(); }

protected:
    Image();
    explicit Image(std::unique_ptr<detail::BitmapStore> store, Status status);
    // Returns what it stores, so a method can record its outcome and return it in one statement;
    // const methods may use it because m_status is mutable.
    Status SetStatus(Status s) const
    {
        m_status = s;
        return s;
    }
    // Fills an image that already exists. The stream constructor of Bitmap needs this, because a
    // constructor cannot return the separate object that FromMemory makes.
    void LoadBytes(const std::vector<uint8_t>& bytes);
    std::unique_ptr<detail::BitmapStore> m_store;
    mutable Status m_status { Ok };
};

// Adds ways to make a picture and to reach its pixels. A constructor has no return value, so check
// GetLastStatus after making one from a file, stream, handle or memory.
class Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    // Over the caller's pixels, which must outlive the bitmap; drawing shows in them.
    Bitmap(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0);
    Bitmap(INT width, INT height, Graphics* target);
    Bitmap(const WCHAR* filename, BOOL useIcm = FALSE);
    template <typename S>
    requires requires(S* s, void* b, ULONG n, ULONG* r) { s->Read(b, n, r); }
    Bitmap(S* stream, BOOL useIcm = FALSE);
    Bitmap(HBITMAP hbm, HPALETTE palette);
    Bitmap(const BITMAPINFO* info, VOID* bits);
    // A file that cannot be read still gives a non-null Bitmap, since new returns the object
    // whatever its status; test GetLastStatus, and delete it either way.
    static Bitmap* FromFile(const WCHAR* filename, BOOL useIcm = FALSE) { return new Bitmap(filename, useIcm); }
    template <typename S>
    requires requires(S* s, void* b, ULONG n, ULONG* r) { s->Read(b, n, r); }
    static Bitmap* FromStream(S* stream, BOOL useIcm = FALSE) { return new Bitmap(stream, useIcm); }
    static Bitmap* FromHBITMAP(HBITMAP hbm, HPALETTE palette) { return new Bitmap(hbm, palette); }
    static Bitmap* FromBITMAPINFO(const BITMAPINFO* info, VOID* bits) { return new Bitmap(info, bits); }
    static Bitmap* FromMemory(const void* data, size_t size);
    // The program's bitmap resource of that name or id (RT_BITMAP, any format the decoders
    // read); a missing resource gives a bitmap whose status is an error.
    static Bitmap* FromResource(HINSTANCE instance, const WCHAR* name);
    Bitmap(std::unique_ptr<detail::BitmapStore> store, Status status);

    Image* Clone() const override;
    // Copies the part of the picture inside rect, in the format asked for, as a new bitmap that
    // the caller deletes.
    Bitmap* Clone(const Rect& rect, PixelFormat format) const;
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const;
    Bitmap* Clone(const RectF& rect, PixelFormat format) const;
    Bitmap* Clone(REAL x, REAL y, REAL width, REAL height, PixelFormat format) const;
    // A null rect means the whole bitmap. data is filled in for the caller, except with
    // ImageLockModeUserInputBuf, where the caller sets Scan0 and Stride to its own buffer first.
    // Pair each successful lock with UnlockBits and stop using Scan0 after it.
    Status LockBits(const Rect* rect, UINT flags, PixelFormat format, BitmapData* data);
    // Needs the BitmapData that LockBits worked with; pixels changed under a write lock are sure
    // to be in the bitmap once this has returned.
    Status UnlockBits(BitmapData* data);
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    Status SetResolution(REAL dpiX, REAL dpiY);
    // A 32-bit DIB section of the picture over `background` (opaque when it is).
    Status GetHBITMAP(const Color& background, HBITMAP* out) const;

protected:
    Bitmap();
};

// ---- Brushes and pens -------------------------------------------------------------------------

class Brush : public GdiplusBase {
public:
    // Virtual because a Pen owns its brush through a Brush pointer and must run the destructor of
    // the actual kind.
    virtual ~Brush() = default;
    // Lets a holder copy a brush without knowing its kind, as a Pen must when it is copied.
    virtual Brush* Clone() const = 0;
    BrushType GetType() const { return m_type; }
    Status GetLastStatus() const { return m_status; }
    // A cairo pattern for this brush (our own use; the caller destroys it).
    virtual struct _cairo_pattern* MakePattern() const = 0;

protected:
    explicit Brush(BrushType type)
        : m_type(type)
    {
    }
    BrushType m_type;
    mutable Status m_status { Ok };
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color)
        : Brush(BrushTypeSolidColor)
        , m_color(color)
    {
    }
    Brush* Clone() const override { return new SolidBrush(*this); }
    Status GetColor(Color* color) const
    {
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        m_color = color;
        return Ok;
    }
    struct _cairo_pattern* MakePattern() const override;

private:
    Color m_color;
};

class HatchBrush : public Brush {
public:
    // Leaving out back gives opaque black, the default Color, so pass a transparent colour when
    // the gaps should show what lies beneath.
    HatchBrush(HatchStyle style, const Color& fore, const Color& back = Color())
        : Brush(BrushTypeHatchFill)
        , m_style(style)
        , m_fore(fore)
        , m_back(back)
    {
    }
    Brush* Clone() const override { return new HatchBrush(*this); }
    HatchStyle GetHatchStyle() const { return m_style; }
    Status GetForegroundColor(Color* c) const
    {
        *c = m_fore;
        return Ok;
    }
    Status GetBackgroundColor(Color* c) const
    {
        *c = m_back;
        return Ok;
    }
    struct _cairo_pattern* MakePattern() const override;

private:
    HatchStyle m_style;
    Color m_fore;
    Color m_back;
};

// Colours run along the line from m_p1 to m_p2, with the stops giving the colour at places on it.
// Constructors taking a rectangle derive that line from its size and the mode or angle.
class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
    LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
    LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    // The angle form exists for RectF alone; with a Rect, use a LinearGradientMode or convert the
    // rectangle first.
    LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);
    Brush* Clone() const override { return new LinearGradientBrush(*this); }
    Status SetLinearColors(const Color& c1, const Color& c2);
    // Writes the start and end colours, so the array needs room for two.
    Status GetLinearColors(Color* colors) const;
    // colors and positions both hold count entries. Positions rise from 0 at the start to 1 at the
    // end, for example 0, 0.5, 1 for three colours.
    Status SetInterpolationColors(const Color* colors, const REAL* positions, INT count);
    Status SetBlendBellShape(REAL focus, REAL scale = 1.0f);
    // focus is the place, from 0 to 1, where the end colour peaks: 0.5 ramps up to the middle and
    // back down again. scale says how much of the end colour is reached there, 1 being all of it.
    Status SetBlendTriangularShape(REAL focus, REAL scale = 1.0f);
    Status SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const { return m_wrap; }
    Status SetGammaCorrection(BOOL) { return Ok; }
    Status GetRectangle(RectF* rect) const;
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    struct _cairo_pattern* MakePattern() const override;

private:
    void FromAngle(const RectF& rect, REAL angle);
    PointF m_p1;
    PointF m_p2;
    RectF m_rect;
    // Pairs of a position along the line and the colour there.
    std::vector<std::pair<REAL, ARGB>> m_stops;
    WrapMode m_wrap { WrapModeTile };
    Matrix m_transform;
};

class Image;
class TextureBrush : public Brush {
public:
    explicit TextureBrush(Image* image, WrapMode wrap = WrapModeTile);
    TextureBrush(Image* image, WrapMode wrap, const RectF& source);
    TextureBrush(Image* image, WrapMode wrap, const Rect& source);
    // Writing class here also declares ImageAttributes, which is defined further down.
    TextureBrush(Image* image, const RectF& source, const class ImageAttributes* attributes = nullptr);
    // Written by hand because the unique_ptr member rules out a generated copy. Clone depends on
    // it.
    TextureBrush(const TextureBrush& other);
    ~TextureBrush() override;
    Brush* Clone() const override { return new TextureBrush(*this); }
    Status SetTransform(const Matrix* matrix);
    Status ResetTransform();
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);
    Status SetWrapMode(WrapMode mode);
    WrapMode GetWrapMode() const { return m_wrap; }
    Image* GetImage() const;
    struct _cairo_pattern* MakePattern() const override;

private:
    // Owned by the brush and deleted with it, so it must not point at the image the caller passed
    // in, which the caller still deletes.
    std::unique_ptr<Image> m_image;
    WrapMode m_wrap;
    Matrix m_transform;
};

// Keeps the bounds of the shape, a centre and two colours, but not the path itself, so later
// changes to the caller's path have no effect here.
class PathGradientBrush : public Brush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    PathGradientBrush(const PointF* points, INT count, WrapMode wrap = WrapModeClamp);
    Brush* Clone() const override { return new PathGradientBrush(*this); }
    Status SetCenterColor(const Color& c);
    Status GetCenterColor(Color* c) const;
    Status SetCenterPoint(const PointF& p);
    Status GetCenterPoint(PointF* p) const;
    // count goes both ways: the number of colours offered on entry and the number used on return,
    // so it has to be a variable.
    Status SetSurroundColors(const Color* colors, INT* count);
    Status SetFocusScales(REAL, REAL) { return Ok; }
    struct _cairo_pattern* MakePattern() const override;

private:
    RectF m_bounds;
    PointF m_center;
    Color m_centerColor { Color::White };
    // One colour stands for the whole edge; there is no room for a different one at each point.
    Color m_surround { Color::White };
};

// Strokes with a Brush that it owns, so a pen made from a colour and one made from a gradient are
// drawn the same way.
class Pen : public GdiplusBase {
public:
    Pen(const Color& color, REAL width = 1.0f);
    Pen(const Brush* brush, REAL width = 1.0f);
    // The owned brush cannot be copied by a generated constructor, so this one is written out;
    // Clone uses it.
    Pen(const Pen& other);
    // A pen cannot be assigned over another; copy-construct or Clone one instead.
    Pen& operator=(const Pen&) = delete;
    ~Pen();
    Pen* Clone() const { return new Pen(*this); }
    Status SetWidth(REAL width);
    REAL GetWidth() const { return m_width; }
    Status SetColor(const Color& color);
    Status GetColor(Color* color) const;
    Status SetBrush(const Brush* brush);
    // Returns the pen's own brush, not a copy: do not delete it, and do not keep it past SetBrush
    // or the end of the pen.
    Brush* GetBrush() const { return m_brush.get(); }
    Status SetDashStyle(DashStyle style);
    DashStyle GetDashStyle() const { return m_dash; }
    // Lengths alternate dash and gap and are multiples of the pen width: {3, 1} with a width of 2
    // gives dashes of 6 and gaps of 2.
    Status SetDashPattern(const REAL* pattern, INT count);
    Status SetDashOffset(REAL offset);
    Status SetDashCap(DashCap) { return Ok; }
    Status SetLineCap(LineCap start, LineCap end, DashCap dash);
    Status SetStartCap(LineCap cap);
    Status SetEndCap(LineCap cap);
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    Status SetLineJoin(LineJoin join);
    LineJoin GetLineJoin() const { return m_join; }
    Status SetMiterLimit(REAL limit);
    Status SetAlignment(PenAlignment alignment);
    PenAlignment GetAlignment() const { return m_alignment; }
    Status SetTransform(const Matrix*) { return Ok; }
    Status GetLastStatus() const { return m_status; }

    // Applies width, dashes, caps and join to a cairo context (our own use).
    void ApplyTo(struct _cairo* cr) const;

private:
    std::unique_ptr<Brush> m_brush;
    // Has no default, so each constructor must set it.
    REAL m_width;
    DashStyle m_dash { DashStyleSolid };
    std::vector<REAL> m_pattern;
    REAL m_dashOffset { 0 };
    LineCap m_startCap { LineCapFlat };
    LineCap m_endCap { LineCapFlat };
    LineJoin m_join { LineJoinMiter };
    // The longest mitre allowed, as a multiple of the line width, before a sharp corner is cut
    // short.
    REAL m_miterLimit { 10 };
    PenAlignment m_alignment { PenAlignmentCenter };
    mutable Status m_status { Ok };
};

// ---- Image attributes ------------------------------------------------------------------------

class ImageAttributes : public GdiplusBase {
public:
    ImageAttributes() = default;
    ImageAttributes* Clone() const { return new ImageAttributes(*this); }
    // The fields below hold one matrix and one key for the object, not a set for each
    // ColorAdjustType.
    Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
        ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault);
    // Colours whose channels all lie between low and high become transparent; giving the same
    // colour twice keys out just that one.
    Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault);
    Status SetWrapMode(WrapMode wrap, const Color& color = Color(), BOOL clamp = FALSE);
    Status SetGamma(REAL, ColorAdjustType = ColorAdjustTypeDefault) { return Ok; }
    Status Reset(ColorAdjustType type = ColorAdjustTypeDefault);
    Status GetLastStatus() const { return Ok; }

    // Applies the colour work to premultiplied pixels in place (our own use).
    void Apply(uint32_t* pixels, size_t count) const;
    // Lets drawing code skip Apply when there is neither a matrix nor a key. The wrap mode does
    // not count, as it leaves colours alone.
    bool HasColorWork() const { return m_hasMatrix || m_hasKey; }
    WrapMode GetWrapMode() const { return m_wrap; }

private:
    // Reads m_matrix, so it has to run again whenever the matrix changes, or Apply would work from
    // old tables.
    void MakeTables();

    bool m_hasMatrix { false };
    ColorMatrix m_matrix {};
    // A matrix mapping each channel on its own works through tables made when it is set: per
    // channel on straight values, and for opaque pixels straight to the premultiplied result.
    bool m_diagonal { false };
    // Indexed by channel and then by the old value. Halving red, for instance, puts 100 in its
    // entry for 200, so a pixel costs lookups instead of a matrix product.
    uint8_t m_table[4][256] {};
    // Three tables suffice because opaque pixels share one input alpha and so one output alpha,
    // which can be multiplied into the colour entries beforehand.
    uint8_t m_opaque[3][256] {};
    bool m_hasKey { false };
    Color m_keyLow;
    Color m_keyHigh;
    WrapMode m_wrap { WrapModeClamp };
};

// ---- Fonts and text -------------------------------------------------------------------------

class FontCollection : public GdiplusBase {
public:
    FontCollection() = default;
    virtual ~FontCollection() = default;
    INT GetFamilyCount() const { return static_cast<INT>(m_families.size()); }
    // families is the caller's array with room for count objects, and found receives how many were
    // filled in.
    Status GetFamilies(INT count, FontFamily* families, INT* found) const;
    Status GetLastStatus() const { return m_status; }

protected:
    std::vector<std::u16string> m_families;
    mutable Status m_status { Ok };
};

class InstalledFontCollection : public FontCollection {
public:
    InstalledFontCollection();
};

// Fonts the program brings itself. Pass the collection to a FontFamily or Font constructor so that
// a name is looked up in it.
class PrivateFontCollection : public FontCollection {
public:
    PrivateFontCollection() = default;
    ~PrivateFontCollection() override;
    Status AddFontFile(const WCHAR* filename);
    Status AddMemoryFont(const void* memory, INT length);

private:
    std::vector<std::string> m_files;
};

class FontFamily : public GdiplusBase {
public:
    FontFamily() = default;
    FontFamily(const WCHAR* name, const FontCollection* collection = nullptr);
    FontFamily* Clone() const { return new FontFamily(*this); }
    // The generic families are shared objects; do not delete them, and Clone one if a separate
    // object is needed.
    static const FontFamily* GenericSansSerif();
    static const FontFamily* GenericSerif();
    static const FontFamily* GenericMonospace();
    // The buffer must hold LF_FACESIZE characters, 32 with the ending null, since no length is
    // passed in.
    Status GetFamilyName(WCHAR* name, LANGID language = 0) const;
    // A default-made family has an empty name and so is not available until a real one is assigned
    // over it.
    BOOL IsAvailable() const { return !m_name.empty(); }
    BOOL IsStyleAvailable(INT) const { return IsAvailable(); }
    // This and the three metrics below are in the font's design units and mean something as
    // ratios. With an em height of 2048 and an ascent of 1854, a 16 pixel font has an ascent of 16
    // * 1854 / 2048, about 14.5 pixels.
    UINT16 GetEmHeight(INT style) const;
    UINT16 GetCellAscent(INT style) const;
    UINT16 GetCellDescent(INT style) const;
    UINT16 GetLineSpacing(INT style) const;
    Status GetLastStatus() const { return m_status; }
    const std::u16string& Name() const { return m_name; }

private:
    std::u16string m_name;
    mutable Status m_status { Ok };
};

class Font : public GdiplusBase {
public:
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const WCHAR* familyName, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint,
        const FontCollection* collection = nullptr);
    Font(HDC hdc, const LOGFONTW* logfont);
    Font(HDC hdc, HFONT hfont);
    explicit Font(HDC hdc);
    Font* Clone() const { return new Font(*this); }
    Status GetFamily(FontFamily* family) const;
    REAL GetSize() const { return m_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    REAL GetHeight(const Graphics* g) const;
    REAL GetHeight(REAL dpi) const;
    Status GetLogFontW(const Graphics* g, LOGFONTW* logfont) const;
    // Goes by the stored family name alone; GetLastStatus has the result of making the font.
    BOOL IsAvailable() const { return !m_family.empty(); }
    Status GetLastStatus() const { return m_status; }

    // Size of the em in pixels at 96 dpi (our own use).
    REAL EmPixels() const;
    const std::u16string& FamilyName() const { return m_family; }

private:
    std::u16string m_family;
    // Counted in m_unit and not in pixels. EmPixels does the conversion: 12 points at 96 dpi are
    // 12 * 96 / 72 = 16 pixels.
    REAL m_size;
    INT m_style;
    Unit m_unit;
    mutable Status m_status { Ok };
};

// Gathers the layout choices that path text, DrawString and MeasureString take. Use the same
// format for measuring and drawing, or the measured box will not fit the text.
class StringFormat : public GdiplusBase {
public:
    explicit StringFormat(INT flags = 0, LANGID language = 0);
    StringFormat(const StringFormat* format);
    StringFormat* Clone() const { return new StringFormat(*this); }
    // Shared and const: do not delete it. To alter it, construct a StringFormat from this pointer
    // and change that copy.
    static const StringFormat* GenericDefault();
    static const StringFormat* GenericTypographic();
    Status SetFormatFlags(INT flags);
    INT GetFormatFlags() const { return m_flags; }
    Status SetAlignment(StringAlignment align);
    StringAlignment GetAlignment() const { return m_align; }
    // Places the block of lines between the top and bottom of the layout rectangle, where
    // SetAlignment places text along the line.
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment() const { return m_lineAlign; }
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming() const { return m_trimming; }
    // Decides what happens to the ampersand in "&File": None prints it, Show drops it and
    // underlines the F, Hide drops it without an underline.
    Status SetHotkeyPrefix(HotkeyPrefix prefix);
    HotkeyPrefix GetHotkeyPrefix() const { return m_hotkey; }
    Status SetTabStops(REAL first, INT count, const REAL* stops);
    Status GetLastStatus() const { return Ok; }
    bool Typographic() const { return m_typographic; }
    REAL TabStop() const { return m_tab; }

private:
    INT m_flags;
    StringAlignment m_align { StringAlignmentNear };
    StringAlignment m_lineAlign { StringAlignmentNear };
    StringTrimming m_trimming { StringTrimmingCharacter };
    HotkeyPrefix m_hotkey { HotkeyPrefixNone };
    bool m_typographic { false };
    // Stays 0 until a tab stop is set.
    REAL m_tab { 0 };
};

// ---- Graphics -------------------------------------------------------------------------------

namespace detail {
struct GraphicsImpl;
}

// Draws on one target and keeps its settings, transform, clip and saved states behind m_impl. The
// drawing methods need a pen for outlines or a brush for fills, and coordinates go through the
// world transform and the page unit.
class Graphics : public GdiplusBase {
public:
    explicit Graphics(HDC hdc);
    // Draws into the image's own pixels, so the image must outlive this object.
    explicit Graphics(Image* image);
    // One object owns one m_impl, so copying is ruled out; pass a Graphics by reference or
    // pointer.
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    // Declared without a body because GraphicsImpl is incomplete here and the unique_ptr needs its
    // full type to delete it.
    ~Graphics();
    static Graphics* FromHDC(HDC hdc) { return new Graphics(hdc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }

    // Pair with ReleaseHDC, passing back the same handle, and do not draw through this object in
    // between.
    HDC GetHDC();
    void ReleaseHDC(HDC hdc);
    void Flush(INT intention = 0);

    Status SetSmoothingMode(SmoothingMode mode);
    SmoothingMode GetSmoothingMode() const;
    Status SetInterpolationMode(InterpolationMode mode);
    InterpolationMode GetInterpolationMode() const;
    Status SetPixelOffsetMode(PixelOffsetMode mode);
    PixelOffsetMode GetPixelOffsetMode() const;
    Status SetCompositingMode(CompositingMode mode);
    CompositingMode GetCompositingMode() const;
    Status SetCompositingQuality(CompositingQuality quality);
    CompositingQuality GetCompositingQuality() const;
    Status SetTextRenderingHint(TextRenderingHint hint);
    TextRenderingHint GetTextRenderingHint() const;
    Status SetTextContrast(UINT) { return Ok; }
    Status SetPageUnit(Unit unit);
    Unit GetPageUnit() const;
    Status SetPageScale(REAL scale);
    REAL GetPageScale() const;
    // Fixed at 96 both ways, so an inch is 96 pixels and a length of 36 points is 36 * 96 / 72 =
    // 48 pixels.
    REAL GetDpiX() const { return 96; }
    REAL GetDpiY() const { return 96; }
    Status SetRenderingOrigin(INT, INT) { return Ok; }

    Status SetTransform(const Matrix* matrix);
    Status GetTransform(Matrix* matrix) const;
    Status ResetTransform();
    // With the default order, the latest call acts on points first. After TranslateTransform(100,
    // 0) and RotateTransform(90), the point (10,0) turns to (0,10) and then moves to (100,10).
    Status MultiplyTransform(const Matrix* matrix, MatrixOrder order = MatrixOrderPrepend);
    Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
    Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
    Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend);

    // Without a mode this replaces the clip; the other modes combine the new shape with the clip
    // already set.
    Status SetClip(const Graphics* g, CombineMode mode = CombineModeReplace);
    Status SetClip(const RectF& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const Rect& rect, CombineMode mode = CombineModeReplace);
    Status SetClip(const GraphicsPath* path, CombineMode mode = CombineModeReplace);
    Status SetClip(const Region* region, CombineMode mode = CombineModeReplace);
    Status SetClip(HRGN hrgn, CombineMode mode = CombineModeReplace);
    Status IntersectClip(const RectF& rect);
    Status IntersectClip(const Rect& rect);
    Status IntersectClip(const Region* region);
    Status ExcludeClip(const RectF& rect);
    Status ExcludeClip(const Region* region);
    Status ResetClip();
    Status TranslateClip(REAL dx, REAL dy);
    Status GetClip(Region* region) const;
    Status GetClipBounds(RectF* rect) const;
    Status GetClipBounds(Rect* rect) const;
    // Narrower than GetClipBounds may be, as it is also limited to the visible area of the target.
    Status GetVisibleClipBounds(RectF* rect) const;
    BOOL IsClipEmpty() const;
    BOOL IsVisible(REAL x, REAL y) const;
    // Converting to REAL selects the other overload, where a call with INT values would come
    // straight back here.
    BOOL IsVisible(INT x, INT y) const { return IsVisible(static_cast<REAL>(x), static_cast<REAL>(y)); }
    BOOL IsVisible(const RectF& rect) const;

    // Keep the returned value for Restore. States nest: after a = Save() and b = Save(), restoring
    // a also discards b.
    GraphicsState Save();
    Status Restore(GraphicsState state);

    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillRectangle(const Brush* brush, const RectF& r)
    {
        return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
    }
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    // The members of a Rect are INT, so this forwards to the INT form, as the RectF one forwards
    // to the REAL form.
    Status FillRectangle(const Brush* brush, const Rect& r)
    {
        return FillRectangle(brush, r.X, r.Y, r.Width, r.Height);
    }
    Status FillRectangles(const Brush* brush, const RectF* rects, INT count);
    // The outline straddles the edges: with a 1 pixel pen, a width of 10 at x = 0 reaches columns
    // 0 to 10, while FillRectangle covers 0 to 9.
    Status DrawRectangle(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawRectangle(const Pen* pen, const RectF& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawRectangle(const Pen* pen, const Rect& r) { return DrawRectangle(pen, r.X, r.Y, r.Width, r.Height); }
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, const PointF& a, const PointF& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
    Status DrawLine(const Pen* pen, const Point& a, const Point& b) { return DrawLine(pen, a.X, a.Y, b.X, b.Y); }
    // Leaves the line open; DrawPolygon also joins the last point to the first.
    Status DrawLines(const Pen* pen, const PointF* points, INT count);
    Status DrawLines(const Pen* pen, const Point* points, INT count);
    Status DrawEllipse(const Pen* pen, REAL x, REAL y, REAL width, REAL height);
    Status DrawEllipse(const Pen* pen, const RectF& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
    Status DrawEllipse(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawEllipse(const Pen* pen, const Rect& r) { return DrawEllipse(pen, r.X, r.Y, r.Width, r.Height); }
    Status FillEllipse(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
    Status FillEllipse(const Brush* brush, const RectF& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
    Status FillEllipse(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillEllipse(const Brush* brush, const Rect& r) { return FillEllipse(brush, r.X, r.Y, r.Width, r.Height); }
    Status DrawPolygon(const Pen* pen, const PointF* points, INT count);
    Status DrawPolygon(const Pen* pen, const Point* points, INT count);
    // The mode matters where edges cross: for a five-pointed star drawn in one stroke, Alternate
    // leaves the middle empty and Winding fills it.
    Status FillPolygon(const Brush* brush, const PointF* points, INT count, FillMode mode = FillModeAlternate);
    Status FillPolygon(const Brush* brush, const Point* points, INT count, FillMode mode = FillModeAlternate);
    Status DrawArc(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status DrawArc(const Pen* pen, const RectF& r, REAL startAngle, REAL sweepAngle)
    {
        return DrawArc(pen, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status DrawArc(const Pen* pen, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawPie(const Pen* pen, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, REAL x, REAL y, REAL width, REAL height, REAL startAngle, REAL sweepAngle);
    Status FillPie(const Brush* brush, const RectF& r, REAL startAngle, REAL sweepAngle)
    {
        return FillPie(brush, r.X, r.Y, r.Width, r.Height, startAngle, sweepAngle);
    }
    Status FillPie(const Brush* brush, INT x, INT y, INT width, INT height, REAL startAngle, REAL sweepAngle);
    Status DrawBezier(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3, REAL x4, REAL y4);
    Status DrawBezier(const Pen* pen, const PointF& p1, const PointF& p2, const PointF& p3, const PointF& p4)
    {
        return DrawBezier(pen, p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
    }
    // Needs 4 points for the first curve and 3 for each further one, as in
    // GraphicsPath::AddBeziers.
    Status DrawBeziers(const Pen* pen, const PointF* points, INT count);
    Status DrawPath(const Pen* pen, const GraphicsPath* path);
    // The fill mode comes from the path, which is why there is no argument for it as FillPolygon
    // has.
    Status FillPath(const Brush* brush, const GraphicsPath* path);
    Status FillRegion(const Brush* brush, const Region* region);

    Status DrawImage(Image* image, REAL x, REAL y);
    Status DrawImage(Image* image, const PointF& p) { return DrawImage(image, p.X, p.Y); }
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const Point& p) { return DrawImage(image, p.X, p.Y); }
    Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
    Status DrawImage(Image* image, const RectF& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
    Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
    Status DrawImage(Image* image, const Rect& r) { return DrawImage(image, r.X, r.Y, r.Width, r.Height); }
    // Takes three points, where the upper-left, upper-right and lower-left corners go; the fourth
    // follows from them. (0,0), (100,0) and (20,50) put the last corner at (120,50), which gives a
    // slanted picture.
    Status DrawImage(Image* image, const PointF* destPoints, INT count);
    Status DrawImage(Image* image, const Point* destPoints, INT count);
    // x and y place the result, while the src values choose a part of the image; the result size
    // is not given but follows from that part.
    Status DrawImage(Image* image, REAL x, REAL y, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit srcUnit);
    Status DrawImage(Image* image, INT x, INT y, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit);
    // Stretches the chosen part of the image to fill dest, so a source of 50 by 50 in a dest of
    // 100 by 100 doubles in size. attributes may be null for plain drawing.
    Status DrawImage(Image* image, const RectF& dest, REAL srcx, REAL srcy, REAL srcwidth, REAL srcheight, Unit srcUnit,
        const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr, VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const Rect& dest, INT srcx, INT srcy, INT srcwidth, INT srcheight, Unit srcUnit,
        const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr, VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const PointF* destPoints, INT count, REAL srcx, REAL srcy, REAL srcwidth,
        REAL srcheight, Unit srcUnit, const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
        VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const Point* destPoints, INT count, INT srcx, INT srcy, INT srcwidth, INT srcheight,
        Unit srcUnit, const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
        VOID* callbackData = nullptr);
    Status DrawImage(Image* image, const RectF& dest, const RectF& source, Unit srcUnit,
        const ImageAttributes* attributes = nullptr);

    // length counts WCHAR units, and -1 means the text ends at its null.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const StringFormat* format,
        const Brush* brush);
    // Lines wrap at the width of layoutRect, and the format's alignments place the text within it.
    Status DrawString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
        const StringFormat* format, const Brush* brush);
    // The last two results are optional and can be left null. They tell how much of the text
    // fitted when layoutRect is too small for it.
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const RectF& layoutRect,
        const StringFormat* format, RectF* boundingBox, INT* codepointsFitted = nullptr,
        INT* linesFilled = nullptr) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
        const StringFormat* format, RectF* boundingBox) const;
    Status MeasureString(
        const WCHAR* text, INT length, const Font* font, const RectF& layoutRect, RectF* boundingBox) const;
    Status MeasureString(
        const WCHAR* text, INT length, const Font* font, const PointF& origin, RectF* boundingBox) const;
    Status MeasureString(const WCHAR* text, INT length, const Font* font, const SizeF& layoutArea,
        const StringFormat* format, SizeF* size, INT* codepointsFitted = nullptr, INT* linesFilled = nullptr) const;

    Status GetLastStatus() const;

    // Borrowed from this object, which still owns and deletes it.
    detail::GraphicsImpl* Impl() const { return m_impl.get(); }

private:
    // This class has no status field. A const method can still store through m_impl, because a
    // const unique_ptr does not make what it points to const.
    Status SetStatus(Status s) const;
    std::unique_ptr<detail::GraphicsImpl> m_impl;
};

// ---- streams -------------------------------------------------------------------------------------

namespace detail {
// Adapts a typed stream to the untyped callback of ReadWholeStream. S must be the very type whose
// pointer was passed as the context, since the cast back is unchecked; both callers below name the
// same S for the two.
template <typename S> size_t StreamRead(void* stream, void* buffer, size_t size)
{
    // Starts at 0 so that a Read that fails without setting its count is reported as no bytes. The
    // return value of Read is not looked at.
    ULONG read = 0;
    static_cast<S*>(stream)->Read(buffer, static_cast<ULONG>(size), &read);
    return read;
}
} // namespace detail

// Repeats the constraint on the declaration inside the class. If the two differed, the compiler
// would take this as another template and not as the body of that one.
template <typename S>
requires requires(S* s, void* b, ULONG n, ULONG* r)
{
    s->Read(b, n, r);
}
Image* Image::FromStream(S* stream, BOOL)
{
    std::vector<uint8_t> bytes;
    // A null stream skips the read, so bytes stays empty and the decoder gets a size of 0.
    if (stream)
        detail::ReadWholeStream(stream, &detail::StreamRead<S>, bytes);
    // bytes is freed on return, so FromMemory has to take what it needs from the data during this
    // call.
    return Image::FromMemory(bytes.data(), bytes.size());
}

template <typename S>
requires requires(S* s, void* b, ULONG n, ULONG* r)
{
    s->Read(b, n, r);
}
// Starts from an empty image and decodes into it. With no return value to use, the caller learns
// the outcome from GetLastStatus.
Bitmap::Bitmap(S* stream, BOOL)
{
    std::vector<uint8_t> bytes;
    if (stream)
        detail::ReadWholeStream(stream, &detail::StreamRead<S>, bytes);
    // Runs for a null or empty stream too, so one place decides what status such a bitmap ends up
    // with.
    LoadBytes(bytes);
}

template <typename S>
requires requires(S* s, const void* b, ULONG n, ULONG* w)
{
    s->Write(b, n, w);
}
// Encodes the whole picture in memory before touching the stream, so a failed encoding leaves the
// stream unwritten.
Status Image::Save(S* stream, const CLSID* encoder, const EncoderParameters* params)
{
    std::vector<uint8_t> bytes;
    Status status = SaveToMemory(bytes, encoder, params);
    if (status != Ok)
        return status;
    // Checked after encoding, so with both a bad encoder and a null stream the caller gets the
    // encoder's status.
    if (!stream)
        return SetStatus(InvalidParameter);
    // Zero beforehand, so a Write that fails without setting its count is seen as a short write.
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // A partial write is a failure and is not retried: if the stream takes 600 of 1000 bytes the
    // result is Win32Error, and those 600 bytes stay in the stream.
    return SetStatus(written == bytes.size() ? Ok : Win32Error);
}

} // namespace Gdiplus
