// Kit calls of the image processor and of the progressive load: the status callback, the
// recursive Gaussian and painting the rows a decode has delivered so far.

#include "ltdis.h"
#include "ltefx.h"
#include "ltkrn.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace {

// A function-local static is built on first use, so the lock is ready even for calls made while
// other globals are being initialised.
std::mutex& StatusLock()
{
    static std::mutex lock;
    return lock;
}
// Callback and user pointer belong together; StatusLock must be held to read or change them.
LTSTATUSCALLBACK g_status = nullptr;
void* g_statusUser = nullptr;

// Coefficients of the fourth-order approximation of the Gaussian for one sigma.
struct Deriche {
    double n[4]; // causal numerator
    double m[5]; // anti-causal numerator (m[1..4])
    double d[5]; // denominator (d[1..4])
    // Scale applied once, to the sum of both passes.
    double norm;
};

// The kernel is a sum of two damped cosine terms, run as a recursion, so the cost per sample does
// not grow with sigma. sigma must be positive and finite, because everything here divides by it.
Deriche Coefficients(double sigma)
{
    constexpr double a0 = 1.6803, a1 = 3.735, b0 = 1.783, b1 = 1.723, c0 = -0.6803, c1 = -0.2598, w0 = 0.6318,
                     w1 = 1.997;
    const double cos0 = std::cos(w0 / sigma), sin0 = std::sin(w0 / sigma);
    const double cos1 = std::cos(w1 / sigma), sin1 = std::sin(w1 / sigma);
    const double e0 = std::exp(-b0 / sigma), e1 = std::exp(-b1 / sigma);
    Deriche k {};
    k.n[0] = a0 + c0;
    k.n[1] = e1 * (c1 * sin1 - (c0 + 2 * a0) * cos1) + e0 * (a1 * sin0 - (2 * c0 + a0) * cos0);
    k.n[2]
        = 2 * e0 * e1 * ((a0 + c0) * cos1 * cos0 - a1 * cos1 * sin0 - c1 * cos0 * sin1) + c0 * e0 * e0 + a0 * e1 * e1;
    k.n[3] = e1 * e0 * e0 * (c1 * sin1 - c0 * cos1) + e0 * e1 * e1 * (a1 * sin0 - a0 * cos0);
    k.d[0] = 1;
    k.d[1] = -2 * e1 * cos1 - 2 * e0 * cos0;
    k.d[2] = 4 * cos1 * cos0 * e0 * e1 + e1 * e1 + e0 * e0;
    k.d[3] = -2 * cos0 * e0 * e1 * e1 - 2 * cos1 * e1 * e0 * e0;
    k.d[4] = e0 * e0 * e1 * e1;
    k.m[0] = 0;
    // Makes the anti-causal half the mirror image of the causal one without the centre sample,
    // which n[0] already counts. There is no n[4], so the fourth term is only -d[4] * n[0].
    for (int i = 1; i <= 3; ++i)
        k.m[i] = k.n[i] - k.d[i] * k.n[0];
    k.m[4] = -k.d[4] * k.n[0];
    k.norm = 1.0 / (sigma * std::sqrt(2 * std::numbers::pi));
    return k;
}

// One line of samples `step` bytes apart; `causal` and `anti` are scratch of `count` values.
void FilterLine(
    const Deriche& k, uint8_t* line, int32_t count, size_t step, std::vector<double>& causal, std::vector<double>& anti)
{
    // A constant input v settles at v * sum(n) / sumD in the causal pass, and likewise with m in
    // the other. Both start values below come from this, which keeps the edges from darkening.
    const double sumD = k.d[1] + k.d[2] + k.d[3] + k.d[4] + 1;
    // Indices are clamped, so x(-3) reads sample 0. count must be at least 1.
    auto x = [&](int32_t i) { return double(line[size_t(std::clamp(i, 0, count - 1)) * step]); };
    // Causal pass: before the start the edge value has always been there (steady state).
    const double first = x(0);
    const double yc = first * (k.n[0] + k.n[1] + k.n[2] + k.n[3]) / sumD;
    auto yPrev = [&](int32_t i) { return i < 0 ? yc : causal[size_t(i)]; };
    for (int32_t i = 0; i < count; ++i)
        causal[size_t(i)] = k.n[0] * x(i) + k.n[1] * x(i - 1) + k.n[2] * x(i - 2) + k.n[3] * x(i - 3)
            - k.d[1] * yPrev(i - 1) - k.d[2] * yPrev(i - 2) - k.d[3] * yPrev(i - 3) - k.d[4] * yPrev(i - 4);
    const double last = x(count - 1);
    const double ya = last * (k.m[1] + k.m[2] + k.m[3] + k.m[4]) / sumD;
    auto yNext = [&](int32_t i) { return i >= count ? ya : anti[size_t(i)]; };
    // Runs backwards because each value needs the four after it. Sample i itself is left out, as
    // the causal pass includes it.
    for (int32_t i = count - 1; i >= 0; --i)
        anti[size_t(i)] = k.m[1] * x(i + 1) + k.m[2] * x(i + 2) + k.m[3] * x(i + 3) + k.m[4] * x(i + 4)
            - k.d[1] * yNext(i + 1) - k.d[2] * yNext(i + 2) - k.d[3] * yNext(i + 3) - k.d[4] * yNext(i + 4);
    // The line is overwritten only now, since both passes read the original samples.
    for (int32_t i = 0; i < count; ++i) {
        const double v = (causal[size_t(i)] + anti[size_t(i)]) * k.norm;
        // The clamp must precede the cast: converting a double outside the range of uint8_t is
        // undefined.
        line[size_t(i) * step] = uint8_t(std::clamp(v, 0.0, 255.0));
    }
}

} // namespace

int LtSetStatusCallback(LTSTATUSCALLBACK callback, void* user, LTSTATUSCALLBACK* previous, void** previousUser)
{
    // Both values are swapped under one lock, so no caller sees a callback with another's user
    // pointer. The old pair is handed out first, which lets the caller restore it later.
    std::lock_guard guard(StatusLock());
    if (previous)
        *previous = g_status;
    if (previousUser)
        *previousUser = g_statusUser;
    g_status = callback;
    g_statusUser = callback ? user : nullptr;
    return LT_SUCCESS;
}

int LtGetStatusCallback(LTSTATUSCALLBACK* callback, void** user)
{
    // The lock covers only the copying; it is released before the caller can invoke the callback.
    std::lock_guard guard(StatusLock());
    if (callback)
        *callback = g_status;
    if (user)
        *user = g_statusUser;
    return LT_SUCCESS;
}

// Blurs in place: first every column, then every row of that result, which together give the
// two-dimensional blur.
int LtRecursiveGaussian(LTBITMAP* mask, double sigma)
{
    if (!LtIsAllocated(mask))
        return LTERR_NO_BITMAP;
    if (mask->BitsPerPixel != 8)
        return LTERR_BPP;
    // Written as a negated comparison so that NaN is refused too.
    if (!(sigma > 0) || !std::isfinite(sigma))
        return LTERR_INV_PARAMETER;
    const Deriche k = Coefficients(sigma);
    const int32_t w = mask->Width, h = mask->Height;
    const size_t stride = size_t(mask->BytesPerLine);
    // 256 x 256 pixels still run on one thread; anything larger is shared out.
    constexpr int64_t kParallel = 1 << 16;
#pragma omp parallel if (int64_t(w) * h > kParallel)
    {
        // Declared inside the parallel region, so each thread has its own scratch. The longer side
        // serves both loops.
        std::vector<double> causal(size_t(std::max(w, h))), anti(size_t(std::max(w, h)));
#pragma omp for schedule(static)
        for (int32_t x = 0; x < w; ++x)
            FilterLine(k, mask->Data + x, h, stride, causal, anti);
#pragma omp for schedule(static)
        // The first loop ends with an implicit barrier, so no row starts before all columns are
        // done. Adding nowait there would mix finished and unfinished columns.
        for (int32_t y = 0; y < h; ++y)
            FilterLine(k, mask->Data + stride * size_t(y), w, 1, causal, anti);
    }
    return LT_SUCCESS;
}

namespace {

// Stored rectangle to the upright picture: the inverse of LtRectToBitmap's mapping.
RECT StoredToPicture(const LTBITMAP* b, const RECT& r)
{
    const int32_t w = b->Width, h = b->Height;
    // Maps edges, not pixels, hence w - sx without a -1. BOTTOM_LEFT with h 100 turns rows 0 to 10
    // into 100 to 90, which the sorting at the end makes 90 to 100.
    auto map = [&](int32_t sx, int32_t sy, int32_t* x, int32_t* y) {
        switch (b->ViewPerspective) {
        case TOP_RIGHT:
            *x = w - sx;
            *y = sy;
            break;
        case BOTTOM_RIGHT:
            *x = w - sx;
            *y = h - sy;
            break;
        case BOTTOM_LEFT:
            *x = sx;
            *y = h - sy;
            break;
        // From here on the picture lies on its side, so stored rows become columns: RIGHT_TOP with
        // h 100 turns rows 0 to 10 into columns 90 to 100.
        case LEFT_TOP:
            *x = sy;
            *y = sx;
            break;
        case RIGHT_TOP:
            *x = h - sy;
            *y = sx;
            break;
        case RIGHT_BOTTOM:
            *x = h - sy;
            *y = w - sx;
            break;
        case LEFT_BOTTOM:
            *x = sy;
            *y = w - sx;
            break;
        default:
            *x = sx;
            *y = sy;
            break;
        }
    };
    int32_t x1, y1, x2, y2;
    map(r.left, r.top, &x1, &y1);
    map(r.right, r.bottom, &x2, &y2);
    return RECT { std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2) };
}

} // namespace

int LtPaintBitmapRows(HDC hdc, const LTBITMAP* bitmap, const RECT* src, const RECT* srcClip, const RECT* dst,
    const RECT* dstClip, DWORD rop, const uint8_t* rows, int32_t firstRow, int32_t rowCount)
{
    if (!LtIsAllocated(bitmap) || !rows)
        return LTERR_NO_BITMAP;
    const int32_t count = rowCount < 0 ? -rowCount : rowCount;
    const int32_t top = std::clamp(firstRow, 0, bitmap->Height);
    // The sum is taken in 64 bits so it cannot overflow. With Height 100, firstRow 90 and 20 rows
    // give 90 to 100; firstRow -5 and 10 rows give 0 to 5.
    const int32_t bottom
        = std::clamp(int32_t(std::min<int64_t>(int64_t(firstRow) + count, bitmap->Height)), top, bitmap->Height);
    if (bottom <= top)
        return LT_SUCCESS;
    RECT band = StoredToPicture(bitmap, RECT { 0, top, bitmap->Width, bottom });
    // srcClip is in upright picture coordinates, so it can be intersected only after the mapping.
    // Nothing left to paint counts as success.
    if (srcClip) {
        band.left = std::max(band.left, srcClip->left);
        band.top = std::max(band.top, srcClip->top);
        band.right = std::min(band.right, srcClip->right);
        band.bottom = std::min(band.bottom, srcClip->bottom);
        if (band.right <= band.left || band.bottom <= band.top)
            return LT_SUCCESS;
    }
    // src and dst go on unchanged and only the clip narrows to the band, so the scaling is that of
    // the whole picture.
    return LtPaintBitmap(hdc, bitmap, src, &band, dst, dstClip, rop);
}
