#include "ltkrn.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <system_error>
#include <thread>

#include <gif_lib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Raster.h"

LTBITMAP::LTBITMAP(LTBITMAP&& other) noexcept
{
    *this = std::move(other);
}

LTBITMAP& LTBITMAP::operator=(LTBITMAP&& other) noexcept
{
    if (this == &other)
        return *this;
    StructSize = other.StructSize;
    Width = other.Width;
    Height = other.Height;
    BitsPerPixel = other.BitsPerPixel;
    BytesPerLine = other.BytesPerLine;
    Flags = other.Flags;
    Order = other.Order;
    ViewPerspective = other.ViewPerspective;
    MemoryType = other.MemoryType;
    Size = other.Size;
    Palette = std::move(other.Palette);
    Left = other.Left;
    Top = other.Top;
    DelayMs = other.DelayMs;
    Disposal = other.Disposal;
    Transparency = other.Transparency;
    // A vector's heap block survives the move, so Data stays valid for the kit's own memory.
    Storage = std::move(other.Storage);
    Data = other.Data;
    other.Data = nullptr;
    other.Flags = 0;
    other.Size = 0;
    other.Storage.clear();
    return *this;
}

int32_t LtBytesPerLine(int32_t width, int32_t bits)
{
    if (width <= 0 || bits <= 0)
        return 0;
    int64_t bytes = (int64_t(width) * bits + 31) / 32 * 4;
    return bytes > std::numeric_limits<int32_t>::max() ? 0 : int32_t(bytes);
}

namespace {

bool ValidBits(int32_t bits)
{
    return bits == 8 || bits == 24 || bits == 32;
}

int BytesPerPixel(const LTBITMAP* b)
{
    return b->BitsPerPixel / 8;
}

uint8_t* RowPtr(LTBITMAP* b, int32_t y)
{
    return b->Data + size_t(b->BytesPerLine) * y;
}
const uint8_t* RowPtr(const LTBITMAP* b, int32_t y)
{
    return b->Data + size_t(b->BytesPerLine) * y;
}

// Same layout fields, no pixels.
void CopyLayout(LTBITMAP* dst, const LTBITMAP* src)
{
    dst->Order = src->Order;
    dst->ViewPerspective = src->ViewPerspective;
    dst->Palette = src->Palette;
    dst->Left = src->Left;
    dst->Top = src->Top;
    dst->DelayMs = src->DelayMs;
    dst->Disposal = src->Disposal;
    dst->Transparency = src->Transparency;
}

// Every caller writes all the pixels of the bitmap it makes.
int MakeLike(LTBITMAP* dst, const LTBITMAP* like, int32_t width, int32_t height, int32_t bits)
{
    LTBITMAP made;
    int r = imaging::AllocateBitmapUncleared(&made, width, height, bits, like->Order, like->ViewPerspective);
    if (r != LT_SUCCESS)
        return r;
    int vp = made.ViewPerspective;
    CopyLayout(&made, like);
    made.ViewPerspective = vp;
    *dst = std::move(made);
    return LT_SUCCESS;
}

bool IsTransposing(int orientation)
{
    return orientation >= LEFT_TOP && orientation <= LEFT_BOTTOM;
}

int InverseOrientation(int orientation)
{
    if (orientation == RIGHT_TOP)
        return LEFT_BOTTOM;
    if (orientation == LEFT_BOTTOM)
        return RIGHT_TOP;
    return orientation;
}

// Upright picture of the stored pixels for a view perspective: out(x, y) = in(source).
// 6 turns clockwise by a quarter, 8 anticlockwise; 2 mirrors, 4 flips, 5 transposes.
int Reorient(LTBITMAP* bitmap, int orientation)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (orientation < TOP_LEFT || orientation > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    if (orientation == TOP_LEFT)
        return LT_SUCCESS;
    const int32_t w = bitmap->Width, h = bitmap->Height;
    const int32_t ow = IsTransposing(orientation) ? h : w;
    const int32_t oh = IsTransposing(orientation) ? w : h;
    LTBITMAP out;
    int r = MakeLike(&out, bitmap, ow, oh, bitmap->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    const int bpp = BytesPerPixel(bitmap);
    const LTBITMAP* in = bitmap;
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
    for (int32_t y = 0; y < oh; ++y) {
        uint8_t* dst = RowPtr(&out, y);
        for (int32_t x = 0; x < ow; ++x) {
            int32_t sx = x, sy = y;
            switch (orientation) {
            case TOP_RIGHT: sx = w - 1 - x; break;
            case BOTTOM_RIGHT:
                sx = w - 1 - x;
                sy = h - 1 - y;
                break;
            case BOTTOM_LEFT: sy = h - 1 - y; break;
            case LEFT_TOP:
                sx = y;
                sy = x;
                break;
            case RIGHT_TOP:
                sx = y;
                sy = h - 1 - x;
                break;
            case RIGHT_BOTTOM:
                sx = w - 1 - y;
                sy = h - 1 - x;
                break;
            case LEFT_BOTTOM:
                sx = w - 1 - y;
                sy = x;
                break;
            default: break;
            }
            std::memcpy(dst + size_t(x) * bpp, RowPtr(in, sy) + size_t(sx) * bpp, bpp);
        }
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

} // namespace

int LtInitBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits)
{
    if (!bitmap)
        return LTERR_INV_PARAMETER;
    *bitmap = LTBITMAP();
    if (width < 0 || height < 0 || (bits != 0 && !ValidBits(bits)))
        return LTERR_INV_PARAMETER;
    bitmap->Width = width;
    bitmap->Height = height;
    bitmap->BitsPerPixel = bits;
    bitmap->BytesPerLine = LtBytesPerLine(width, bits);
    bitmap->Size = size_t(bitmap->BytesPerLine) * size_t(height);
    return LT_SUCCESS;
}

int LtAllocateBitmap(LTBITMAP* bitmap, int memoryType)
{
    if (!bitmap || bitmap->Width <= 0 || bitmap->Height <= 0 || !ValidBits(bitmap->BitsPerPixel))
        return LTERR_INV_PARAMETER;
    if (imaging::TooManyPixels(bitmap->Width, bitmap->Height))
        return LTERR_IMAGE_TOO_LARGE;
    bitmap->BytesPerLine = LtBytesPerLine(bitmap->Width, bitmap->BitsPerPixel);
    bitmap->Size = size_t(bitmap->BytesPerLine) * size_t(bitmap->Height);
    try {
        decltype(bitmap->Storage) fresh;
        fresh.resize(bitmap->Size);
        bitmap->Storage = std::move(fresh);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
    bitmap->Data = bitmap->Storage.data();
    // A new bitmap is blank; freshly mapped memory is so already.
    if (!win32::PixelsComeCleared(bitmap->Size))
        std::memset(bitmap->Data, 0, bitmap->Size);
    bitmap->MemoryType = memoryType == TYPE_USER ? TYPE_CONV : memoryType;
    bitmap->Flags |= BITMAP_ALLOCATED;
    return LT_SUCCESS;
}

int LtCreateBitmap(LTBITMAP* bitmap, int memoryType, int32_t width, int32_t height, int32_t bits, int order,
    const LTRGBQUAD* palette, int viewPerspective, uint8_t* buffer, size_t size)
{
    if (!bitmap || width <= 0 || height <= 0 || !ValidBits(bits))
        return LTERR_INV_PARAMETER;
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    int r = LtInitBitmap(bitmap, width, height, bits);
    if (r != LT_SUCCESS)
        return r;
    bitmap->Order = order;
    bitmap->ViewPerspective = viewPerspective;
    if (bits == 8 && palette)
        bitmap->Palette.assign(palette, palette + 256);
    if (memoryType == TYPE_USER) {
        if (!buffer || size < bitmap->Size)
            return LTERR_INV_PARAMETER;
        bitmap->Data = buffer;
        bitmap->MemoryType = TYPE_USER;
        bitmap->Flags |= BITMAP_ALLOCATED;
        return LT_SUCCESS;
    }
    return LtAllocateBitmap(bitmap, TYPE_CONV);
}

namespace imaging {

int AllocateBitmapUncleared(
    LTBITMAP* bitmap, int32_t width, int32_t height, int32_t bits, int order, int viewPerspective)
{
    if (!bitmap || width <= 0 || height <= 0 || !ValidBits(bits))
        return LTERR_INV_PARAMETER;
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    if (TooManyPixels(width, height))
        return LTERR_IMAGE_TOO_LARGE;
    LTBITMAP made;
    int r = LtInitBitmap(&made, width, height, bits);
    if (r != LT_SUCCESS)
        return r;
    made.Order = order;
    made.ViewPerspective = viewPerspective;
    try {
        made.Storage.resize(made.Size);
    } catch (const std::bad_alloc&) {
        return LTERR_NO_MEMORY;
    }
    made.Data = made.Storage.data();
    made.MemoryType = TYPE_CONV;
    made.Flags |= BITMAP_ALLOCATED;
    // The bytes that pad each row are never written by a decoder; keep them defined.
    const size_t used = size_t(width) * size_t(bits / 8);
    if (size_t(made.BytesPerLine) > used && !win32::PixelsComeCleared(made.Size))
        for (int32_t y = 0; y < height; ++y)
            std::memset(made.Data + size_t(made.BytesPerLine) * y + used, 0, size_t(made.BytesPerLine) - used);
    *bitmap = std::move(made);
    return LT_SUCCESS;
}

} // namespace imaging

int LtFreeBitmap(LTBITMAP* bitmap)
{
    if (!bitmap)
        return LTERR_INV_PARAMETER;
    *bitmap = LTBITMAP();
    return LT_SUCCESS;
}

int LtCopyBitmap(LTBITMAP* dst, const LTBITMAP* src)
{
    if (!dst || !LtIsAllocated(src))
        return LTERR_NO_BITMAP;
    if (dst == src)
        return LT_SUCCESS;
    LTBITMAP copy;
    int r = MakeLike(&copy, src, src->Width, src->Height, src->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    std::memcpy(copy.Data, src->Data, src->Size);
    *dst = std::move(copy);
    return LT_SUCCESS;
}

int LtCopyBitmapRect(LTBITMAP* dst, const LTBITMAP* src, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!dst || !LtIsAllocated(src))
        return LTERR_NO_BITMAP;
    // Clip the rectangle to the bitmap.
    int64_t l = std::max<int64_t>(left, 0), t = std::max<int64_t>(top, 0);
    int64_t r = std::min<int64_t>(int64_t(left) + width, src->Width);
    int64_t b = std::min<int64_t>(int64_t(top) + height, src->Height);
    if (width <= 0 || height <= 0 || r <= l || b <= t)
        return LTERR_INV_PARAMETER;
    LTBITMAP part;
    int res = MakeLike(&part, src, int32_t(r - l), int32_t(b - t), src->BitsPerPixel);
    if (res != LT_SUCCESS)
        return res;
    const int bpp = BytesPerPixel(src);
    for (int32_t y = 0; y < part.Height; ++y)
        std::memcpy(RowPtr(&part, y), RowPtr(src, int32_t(t) + y) + size_t(l) * bpp, size_t(part.Width) * bpp);
    *dst = std::move(part);
    return LT_SUCCESS;
}

int LtCropBitmap(LTBITMAP* bitmap, int32_t left, int32_t top, int32_t width, int32_t height)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    LTBITMAP part;
    int r = LtCopyBitmapRect(&part, bitmap, left, top, width, height);
    if (r == LT_SUCCESS)
        *bitmap = std::move(part);
    return r;
}

int LtRectToBitmap(const LTBITMAP* bitmap, int viewPerspective, RECT* rect)
{
    if (!bitmap || !rect)
        return LTERR_INV_PARAMETER;
    if (viewPerspective != TOP_LEFT)
        return LTERR_NOT_SUPPORTED;
    // Map the corners of the upright rectangle back through the bitmap's orientation.
    const int32_t w = bitmap->Width, h = bitmap->Height;
    auto map = [&](int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
        switch (bitmap->ViewPerspective) {
        case TOP_RIGHT:
            *sx = w - x;
            *sy = y;
            break;
        case BOTTOM_RIGHT:
            *sx = w - x;
            *sy = h - y;
            break;
        case BOTTOM_LEFT:
            *sx = x;
            *sy = h - y;
            break;
        case LEFT_TOP:
            *sx = y;
            *sy = x;
            break;
        case RIGHT_TOP:
            *sx = y;
            *sy = h - x;
            break;
        case RIGHT_BOTTOM:
            *sx = w - y;
            *sy = h - x;
            break;
        case LEFT_BOTTOM:
            *sx = w - y;
            *sy = x;
            break;
        default:
            *sx = x;
            *sy = y;
            break;
        }
    };
    int32_t x1, y1, x2, y2;
    map(rect->left, rect->top, &x1, &y1);
    map(rect->right, rect->bottom, &x2, &y2);
    rect->left = std::min(x1, x2);
    rect->right = std::max(x1, x2);
    rect->top = std::min(y1, y2);
    rect->bottom = std::max(y1, y2);
    return LT_SUCCESS;
}

int LtApplyOrientation(LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    int r = Reorient(bitmap, bitmap->ViewPerspective);
    if (r == LT_SUCCESS)
        bitmap->ViewPerspective = TOP_LEFT;
    return r;
}

int LtChangeBitmapViewPerspective(LTBITMAP* bitmap, int viewPerspective)
{
    if (viewPerspective < TOP_LEFT || viewPerspective > LEFT_BOTTOM)
        return LTERR_INV_PARAMETER;
    int r = LtApplyOrientation(bitmap);
    if (r != LT_SUCCESS)
        return r;
    r = Reorient(bitmap, InverseOrientation(viewPerspective));
    if (r == LT_SUCCESS)
        bitmap->ViewPerspective = viewPerspective;
    return r;
}

int32_t LtDisplayWidth(const LTBITMAP* bitmap)
{
    return IsTransposing(bitmap->ViewPerspective) ? bitmap->Height : bitmap->Width;
}

int32_t LtDisplayHeight(const LTBITMAP* bitmap)
{
    return IsTransposing(bitmap->ViewPerspective) ? bitmap->Width : bitmap->Height;
}

int LtFlipBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, BOTTOM_LEFT) : r;
}

int LtReverseBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, TOP_RIGHT) : r;
}

int LtTransposeBitmap(LTBITMAP* bitmap)
{
    int r = LtApplyOrientation(bitmap);
    return r == LT_SUCCESS ? Reorient(bitmap, LEFT_TOP) : r;
}

int LtRotateBitmap(LTBITMAP* bitmap, int32_t angleHundredths, uint32_t flags, COLORREF fill)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    int r = LtApplyOrientation(bitmap);
    if (r != LT_SUCCESS)
        return r;
    int32_t angle = angleHundredths % 36000;
    if (angle < 0)
        angle += 36000;
    if (angle == 0)
        return LT_SUCCESS;
    if (angle % 9000 == 0 && (flags & ROTATE_RESIZE))
        return Reorient(bitmap, angle == 9000 ? RIGHT_TOP : angle == 18000 ? BOTTOM_RIGHT : LEFT_BOTTOM);

    // Free angle: each target pixel looks back into the source (clockwise on screen).
    const double rad = angle / 100.0 * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int32_t w = bitmap->Width, h = bitmap->Height;
    int32_t ow = w, oh = h;
    if (flags & ROTATE_RESIZE) {
        ow = int32_t(std::ceil(std::abs(w * c) + std::abs(h * s) - 1e-6));
        oh = int32_t(std::ceil(std::abs(w * s) + std::abs(h * c) - 1e-6));
    }
    LTBITMAP out;
    r = MakeLike(&out, bitmap, std::max(ow, 1), std::max(oh, 1), bitmap->BitsPerPixel);
    if (r != LT_SUCCESS)
        return r;
    const int bpp = BytesPerPixel(bitmap);
    uint8_t fillPixel[4] = { GetBValue(fill), GetGValue(fill), GetRValue(fill), 255 };
    if (bitmap->Order == ORDER_RGB)
        std::swap(fillPixel[0], fillPixel[2]);
    if (bpp == 1) {
        // Nearest palette entry (or grey level) for the fill.
        int best = 0, bestDist = std::numeric_limits<int>::max();
        for (int i = 0; i < 256; ++i) {
            LTRGBQUAD q = bitmap->Palette.empty() ? LTRGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 }
                                                  : bitmap->Palette[size_t(i) % bitmap->Palette.size()];
            int d = std::abs(q.rgbRed - GetRValue(fill)) + std::abs(q.rgbGreen - GetGValue(fill))
                + std::abs(q.rgbBlue - GetBValue(fill));
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        fillPixel[0] = uint8_t(best);
    }
    const bool bilinear = (flags & ROTATE_RESAMPLE) && bpp > 1;
    const double cx = w / 2.0, cy = h / 2.0, ocx = ow / 2.0, ocy = oh / 2.0;
    const LTBITMAP* in = bitmap;
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
    for (int32_t y = 0; y < out.Height; ++y) {
        uint8_t* dst = RowPtr(&out, y);
        for (int32_t x = 0; x < out.Width; ++x) {
            const double dx = x + 0.5 - ocx, dy = y + 0.5 - ocy;
            const double sx = c * dx + s * dy + cx - 0.5, sy = -s * dx + c * dy + cy - 0.5;
            uint8_t* p = dst + size_t(x) * bpp;
            if (bilinear) {
                const int32_t x0 = int32_t(std::floor(sx)), y0 = int32_t(std::floor(sy));
                if (x0 < -1 || y0 < -1 || x0 >= w || y0 >= h) {
                    std::memcpy(p, fillPixel, bpp);
                    continue;
                }
                const double fx = sx - x0, fy = sy - y0;
                for (int ch = 0; ch < bpp; ++ch) {
                    auto at = [&](int32_t xx, int32_t yy) -> double {
                        if (xx < 0 || yy < 0 || xx >= w || yy >= h)
                            return fillPixel[ch];
                        return RowPtr(in, yy)[size_t(xx) * bpp + ch];
                    };
                    double v = at(x0, y0) * (1 - fx) * (1 - fy) + at(x0 + 1, y0) * fx * (1 - fy)
                        + at(x0, y0 + 1) * (1 - fx) * fy + at(x0 + 1, y0 + 1) * fx * fy;
                    p[ch] = uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
                }
            } else {
                const int32_t ix = int32_t(std::lround(sx)), iy = int32_t(std::lround(sy));
                if (ix < 0 || iy < 0 || ix >= w || iy >= h)
                    std::memcpy(p, fillPixel, bpp);
                else
                    std::memcpy(p, RowPtr(in, iy) + size_t(ix) * bpp, bpp);
            }
        }
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

namespace {

struct Contribution {
    int32_t first { 0 };
    std::vector<float> weights;
};

double CubicKernel(double x)
{
    x = std::abs(x);
    const double a = -0.5;
    if (x < 1)
        return (a + 2) * x * x * x - (a + 3) * x * x + 1;
    if (x < 2)
        return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
    return 0;
}

// Weights of each output sample; the support widens when shrinking so every source pixel counts.
std::vector<Contribution> Contributions(int32_t in, int32_t out, uint32_t flags)
{
    std::vector<Contribution> list(out);
    const double scale = double(out) / in;
    const bool cubic = flags & SIZE_BICUBIC;
    const double support = (cubic ? 2.0 : 1.0) * (scale < 1 ? 1 / scale : 1);
    for (int32_t i = 0; i < out; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        int32_t lo = int32_t(std::floor(centre - support)) + 1, hi = int32_t(std::ceil(centre + support)) - 1;
        lo = std::max(lo, 0);
        hi = std::min(hi, in - 1);
        if (hi < lo)
            hi = lo = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
        Contribution& c = list[i];
        c.first = lo;
        double sum = 0;
        for (int32_t j = lo; j <= hi; ++j) {
            double d = (j - centre) * (scale < 1 ? scale : 1);
            double wgt = cubic ? CubicKernel(d) : std::max(0.0, 1 - std::abs(d));
            c.weights.push_back(float(wgt));
            sum += wgt;
        }
        if (sum == 0) {
            c.weights.assign(1, 1.0f);
            c.first = std::clamp(int32_t(std::lround(centre)), 0, in - 1);
            sum = 1;
        }
        for (float& f : c.weights)
            f = float(f / sum);
    }
    return list;
}

// The same weights in fixed point: 14 fractional bits, each sample's weights summing to
// exactly 1 << 14, so a flat colour stays exactly that colour.
constexpr int kWeightBits = 14;

struct Taps {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<int16_t> weights; // maxTaps per sample
    int32_t maxTaps { 1 };
    const int16_t* Weights(int32_t i) const { return weights.data() + size_t(i) * maxTaps; }
};

Taps FixedTaps(const std::vector<Contribution>& list)
{
    Taps t;
    for (const Contribution& c : list)
        t.maxTaps = std::max<int32_t>(t.maxTaps, int32_t(c.weights.size()));
    t.first.resize(list.size());
    t.count.resize(list.size());
    t.weights.assign(list.size() * size_t(t.maxTaps), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        const Contribution& c = list[i];
        t.first[i] = c.first;
        t.count[i] = int32_t(c.weights.size());
        int16_t* w = t.weights.data() + i * size_t(t.maxTaps);
        int32_t sum = 0;
        size_t largest = 0;
        for (size_t k = 0; k < c.weights.size(); ++k) {
            w[k] = int16_t(std::lround(c.weights[k] * (1 << kWeightBits)));
            sum += w[k];
            if (std::abs(c.weights[k]) > std::abs(c.weights[largest]))
                largest = k;
        }
        w[largest] = int16_t(w[largest] + ((1 << kWeightBits) - sum));
    }
    return t;
}

inline uint8_t ClampByte(int32_t v)
{
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

#if defined(__SSE2__)
// One output sample of a three- or four-channel row: two source pixels a step, their channels
// interleaved (b0 b1 g0 g1 ...) as 16-bit values, so one multiply-add takes both taps of every
// channel. Exactly the scalar sums: 32-bit accumulators, an arithmetic shift, and two packs that
// clamp to 0..255 as ClampByte does.
template <int kBpp> inline void FilterSample(const uint8_t* p, uint8_t* d, const int16_t* w, int32_t n)
{
    constexpr int32_t kHalf = 1 << (kWeightBits - 1);
    const __m128i zero = _mm_setzero_si128();
    // Read within the pixel (the last of a row may end the bitmap), put together in a register:
    // through memory the narrow stores would stall the wide load.
    auto pixel = [](const uint8_t* at) {
        uint32_t v;
        if constexpr (kBpp == 4) {
            std::memcpy(&v, at, 4);
        } else {
            uint16_t low;
            std::memcpy(&low, at, 2);
            v = uint32_t(low) | (uint32_t(at[2]) << 16);
        }
        return _mm_cvtsi32_si128(int32_t(v));
    };
    __m128i a = _mm_set1_epi32(kHalf);
    int32_t k = 0;
    for (; k + 1 < n; k += 2, p += 2 * kBpp) {
        const __m128i pair = _mm_unpacklo_epi8(pixel(p), pixel(p + kBpp));
        const __m128i taps = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w[k])) | (uint32_t(uint16_t(w[k + 1])) << 16)));
        a = _mm_add_epi32(a, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), taps));
    }
    if (k < n) {
        // The last tap, paired with a zero pixel of weight zero.
        const __m128i pair = _mm_unpacklo_epi8(pixel(p), zero);
        const __m128i taps = _mm_set1_epi32(int32_t(uint32_t(uint16_t(w[k]))));
        a = _mm_add_epi32(a, _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), taps));
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_srai_epi32(a, kWeightBits), zero), zero);
    const int32_t packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(d, &packed, kBpp);
}
#endif

// One source row filtered across into ow samples of bpp bytes.
void FilterRow(const uint8_t* in, uint8_t* out, int32_t ow, int bpp, const Taps& cols)
{
    constexpr int32_t kHalf = 1 << (kWeightBits - 1);
    for (int32_t x = 0; x < ow; ++x) {
        const int16_t* w = cols.Weights(x);
        const int32_t n = cols.count[size_t(x)];
        const uint8_t* p = in + size_t(cols.first[size_t(x)]) * bpp;
        uint8_t* d = out + size_t(x) * bpp;
        switch (bpp) {
        case 1: {
            int32_t a = kHalf;
            for (int32_t k = 0; k < n; ++k)
                a += w[k] * p[k];
            d[0] = ClampByte(a >> kWeightBits);
            break;
        }
#if defined(__SSE2__)
        case 3: FilterSample<3>(p, d, w, n); break;
        default: FilterSample<4>(p, d, w, n); break;
#else
        case 3: {
            int32_t a0 = kHalf, a1 = kHalf, a2 = kHalf;
            for (int32_t k = 0; k < n; ++k, p += 3) {
                a0 += w[k] * p[0];
                a1 += w[k] * p[1];
                a2 += w[k] * p[2];
            }
            d[0] = ClampByte(a0 >> kWeightBits);
            d[1] = ClampByte(a1 >> kWeightBits);
            d[2] = ClampByte(a2 >> kWeightBits);
            break;
        }
        default: {
            int32_t a0 = kHalf, a1 = kHalf, a2 = kHalf, a3 = kHalf;
            for (int32_t k = 0; k < n; ++k, p += 4) {
                a0 += w[k] * p[0];
                a1 += w[k] * p[1];
                a2 += w[k] * p[2];
                a3 += w[k] * p[3];
            }
            d[0] = ClampByte(a0 >> kWeightBits);
            d[1] = ClampByte(a1 >> kWeightBits);
            d[2] = ClampByte(a2 >> kWeightBits);
            d[3] = ClampByte(a3 >> kWeightBits);
            break;
        }
#endif
        }
    }
}

} // namespace

int LtResizeBitmap(const LTBITMAP* src, LTBITMAP* dst, uint32_t flags)
{
    if (!LtIsAllocated(src) || !LtIsAllocated(dst))
        return LTERR_NO_BITMAP;
    if (src->BitsPerPixel != dst->BitsPerPixel)
        return LTERR_BPP;
    const int bpp = BytesPerPixel(src);
    const int32_t iw = src->Width, ih = src->Height, ow = dst->Width, oh = dst->Height;
    if (!(flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) || (bpp == 1 && !src->Palette.empty())) {
#pragma omp parallel for schedule(static) if (int64_t(ow) * oh > (1 << 18))
        for (int32_t y = 0; y < oh; ++y) {
            const int32_t sy = int32_t(int64_t(y) * ih / oh);
            uint8_t* d = RowPtr(dst, y);
            for (int32_t x = 0; x < ow; ++x) {
                const int32_t sx = int32_t(int64_t(x) * iw / ow);
                std::memcpy(d + size_t(x) * bpp, RowPtr(src, sy) + size_t(sx) * bpp, bpp);
            }
        }
        dst->Palette = src->Palette;
        return LT_SUCCESS;
    }
    const auto cols = FixedTaps(Contributions(iw, ow, flags));
    const auto rows = FixedTaps(Contributions(ih, oh, flags));
    // Bands of output rows, one per thread. Each band filters the source rows it needs across
    // into a ring of a few rows (never a picture-sized buffer), then down into the output.
    const size_t rowBytes = size_t(ow) * bpp;
    const int32_t ring = rows.maxTaps;
    // Plain threads, one band each: they block rather than spin, so a busy machine loses no
    // time to threads waiting for a late one.
    auto band = [&](int me, int threads) {
        const int32_t y0 = int32_t(int64_t(oh) * me / threads), y1 = int32_t(int64_t(oh) * (me + 1) / threads);
        std::vector<uint8_t> across(size_t(ring) * rowBytes);
        std::vector<int32_t> acc(rowBytes);
        int32_t next = y0 < y1 ? rows.first[size_t(y0)] : 0; // first source row not yet in the ring
        for (int32_t y = y0; y < y1; ++y) {
            const int32_t first = rows.first[size_t(y)], count = rows.count[size_t(y)];
            next = std::max(next, first);
            for (; next < first + count; ++next)
                FilterRow(RowPtr(src, next), across.data() + size_t(next % ring) * rowBytes, ow, bpp, cols);
            const int16_t* w = rows.Weights(y);
            std::fill(acc.begin(), acc.end(), 1 << (kWeightBits - 1));
            for (int32_t k = 0; k < count; ++k) {
                const uint8_t* line = across.data() + size_t((first + k) % ring) * rowBytes;
                const int32_t wk = w[k];
                int32_t* a = acc.data();
#pragma omp simd
                for (size_t i = 0; i < rowBytes; ++i)
                    a[i] += wk * line[i];
            }
            uint8_t* d = RowPtr(dst, y);
#pragma omp simd
            for (size_t i = 0; i < rowBytes; ++i)
                d[i] = ClampByte(acc[i] >> kWeightBits);
        }
    };
    // Asked once: the system answers by reading a file, which a thumbnail's resize would notice.
    static const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = int64_t(ow) * oh > (1 << 18) ? int(std::min<int64_t>(cores, oh)) : 1;
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(band, t, threads);
        } catch (const std::system_error&) {
            band(t, threads); // no thread to be had: this one does the band
        }
    }
    band(0, threads);
    for (std::thread& t : helpers)
        t.join();
    dst->Palette = src->Palette;
    return LT_SUCCESS;
}

int LtSizeBitmap(LTBITMAP* bitmap, int32_t width, int32_t height, uint32_t flags)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (width <= 0 || height <= 0)
        return LTERR_INV_PARAMETER;
    if (width == bitmap->Width && height == bitmap->Height)
        return LT_SUCCESS;
    if ((flags & (SIZE_RESAMPLE | SIZE_BICUBIC)) && bitmap->BitsPerPixel == 8 && !bitmap->Palette.empty()) {
        int r = LtColorResBitmap(bitmap, 24, bitmap->Order);
        if (r != LT_SUCCESS)
            return r;
    }
    LTBITMAP out;
    int r = MakeLike(&out, bitmap, width, height, bitmap->BitsPerPixel);
    if (r == LT_SUCCESS)
        r = LtResizeBitmap(bitmap, &out, flags);
    if (r == LT_SUCCESS)
        *bitmap = std::move(out);
    return r;
}

COLORREF LtGetPixelColor(const LTBITMAP* bitmap, int32_t row, int32_t col, uint8_t* alpha)
{
    if (alpha)
        *alpha = 255;
    if (!LtIsAllocated(bitmap) || row < 0 || col < 0 || row >= bitmap->Height || col >= bitmap->Width)
        return 0;
    const uint8_t* p = RowPtr(bitmap, row) + size_t(col) * BytesPerPixel(bitmap);
    if (bitmap->BitsPerPixel == 8) {
        if (bitmap->Palette.empty())
            return RGB(p[0], p[0], p[0]);
        const LTRGBQUAD& q = bitmap->Palette[p[0] % bitmap->Palette.size()];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    if (alpha && bitmap->BitsPerPixel == 32)
        *alpha = p[3];
    return bitmap->Order == ORDER_RGB ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
}

int LtGetBitmapRow(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height)
        return LTERR_INV_PARAMETER;
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine));
    std::memcpy(buffer, RowPtr(bitmap, row), n);
    return int(n);
}

int LtPutBitmapRow(LTBITMAP* bitmap, const uint8_t* buffer, int32_t row, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height)
        return LTERR_INV_PARAMETER;
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine));
    std::memcpy(RowPtr(bitmap, row), buffer, n);
    return int(n);
}

int LtGetBitmapRowCol(const LTBITMAP* bitmap, uint8_t* buffer, int32_t row, int32_t col, uint32_t bytes)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!buffer || row < 0 || row >= bitmap->Height || col < 0 || col >= bitmap->Width)
        return LTERR_INV_PARAMETER;
    const size_t offset = size_t(col) * BytesPerPixel(bitmap);
    uint32_t n = std::min<uint32_t>(bytes, uint32_t(bitmap->BytesPerLine - offset));
    std::memcpy(buffer, RowPtr(bitmap, row) + offset, n);
    return int(n);
}

int LtGetBitmapAlpha(const LTBITMAP* bitmap, LTBITMAP* mask)
{
    if (!LtIsAllocated(bitmap) || !mask)
        return LTERR_NO_BITMAP;
    LTBITMAP m;
    int r
        = LtCreateBitmap(&m, TYPE_CONV, bitmap->Width, bitmap->Height, 8, ORDER_BGR, nullptr, bitmap->ViewPerspective);
    if (r != LT_SUCCESS)
        return r;
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        uint8_t* d = RowPtr(&m, y);
        const uint8_t* s = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            d[x] = bitmap->BitsPerPixel == 32 ? s[size_t(x) * 4 + 3] : 255;
    }
    *mask = std::move(m);
    return LT_SUCCESS;
}

int LtBitmapHasTransparency(const LTBITMAP* bitmap)
{
    if (!LtIsAllocated(bitmap) || bitmap->BitsPerPixel != 32)
        return 0;
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        const uint8_t* s = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            if (s[size_t(x) * 4 + 3] != 255)
                return 1;
    }
    return 0;
}

int LtFillBitmap(LTBITMAP* bitmap, COLORREF colour, uint8_t alpha)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    uint8_t px[4] = { GetBValue(colour), GetGValue(colour), GetRValue(colour), alpha };
    if (bitmap->Order == ORDER_RGB)
        std::swap(px[0], px[2]);
    if (bitmap->BitsPerPixel == 8)
        px[0] = uint8_t((GetRValue(colour) * 299 + GetGValue(colour) * 587 + GetBValue(colour) * 114) / 1000);
    const int bpp = BytesPerPixel(bitmap);
    for (int32_t y = 0; y < bitmap->Height; ++y) {
        uint8_t* d = RowPtr(bitmap, y);
        for (int32_t x = 0; x < bitmap->Width; ++x)
            std::memcpy(d + size_t(x) * bpp, px, bpp);
    }
    return LT_SUCCESS;
}

int LtColorResBitmap(LTBITMAP* bitmap, int32_t bits, int order)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!ValidBits(bits))
        return LTERR_BPP;
    if (order == ORDER_BGRORGRAY)
        order = ORDER_BGR;
    if (bits == bitmap->BitsPerPixel && (bits == 8 || order == bitmap->Order))
        return LT_SUCCESS;
    const int vp = bitmap->ViewPerspective;
    // Work on the stored picture: lie about the view perspective for the conversion.
    bitmap->ViewPerspective = TOP_LEFT;
    imaging::Raster raster;
    const bool ok = imaging::BitmapToRaster(bitmap, &raster);
    bitmap->ViewPerspective = vp;
    if (!ok)
        return LTERR_NO_MEMORY;
    LTBITMAP out;
    int r = imaging::RasterToBitmap(std::move(raster), bits, order, &out);
    if (r != LT_SUCCESS)
        return r;
    std::vector<LTRGBQUAD> palette = std::move(out.Palette);
    CopyLayout(&out, bitmap);
    out.Order = order;
    out.Palette = std::move(palette);
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

int LtConvertToDIB(const LTBITMAP* bitmap, std::vector<uint8_t>& dib)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    LTBITMAP copy;
    int r = LtCopyBitmap(&copy, bitmap);
    if (r == LT_SUCCESS)
        r = LtColorResBitmap(&copy, bitmap->BitsPerPixel, ORDER_BGR);
    if (r == LT_SUCCESS)
        r = LtChangeBitmapViewPerspective(&copy, BOTTOM_LEFT);
    if (r != LT_SUCCESS)
        return r;
    const uint32_t colours = copy.BitsPerPixel == 8 ? 256 : 0;
    dib.assign(40 + colours * 4 + copy.Size, 0);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(dib.data() + at, &v, 2); };
    put32(0, 40);
    put32(4, uint32_t(copy.Width));
    put32(8, uint32_t(copy.Height));
    put16(12, 1);
    put16(14, uint16_t(copy.BitsPerPixel));
    put32(20, uint32_t(copy.Size));
    put32(32, colours);
    for (uint32_t i = 0; i < colours; ++i) {
        LTRGBQUAD q = copy.Palette.empty() ? LTRGBQUAD { uint8_t(i), uint8_t(i), uint8_t(i), 0 }
                                           : (i < copy.Palette.size() ? copy.Palette[i] : LTRGBQUAD {});
        std::memcpy(dib.data() + 40 + i * 4, &q, 4);
    }
    std::memcpy(dib.data() + 40 + colours * 4, copy.Data, copy.Size);
    return LT_SUCCESS;
}
