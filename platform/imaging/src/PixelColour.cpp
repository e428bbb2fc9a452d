// Per-pixel colour operations over 32-bit buffers. Operations that treat each channel alike
// go through one 256-entry table.

#include "PixelBands.h"

#include <array>
#include <cmath>
#include <new>

namespace imaging {

using namespace detail;

namespace {

using Table = std::array<uint8_t, 256>;

// Looks up each channel in its own table and keeps the alpha byte of p, so no operation built on
// this changes transparency. The tables must be complete before the call, since rows only read
// them.
int ApplyTables(const PixelBuffer& image, const Table& red, const Table& green, const Table& blue,
    const Progress& progress)
{
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            row[x] = (p & 0xFF000000u) | (uint32_t(red[Red(p)]) << 16) | (uint32_t(green[Green(p)]) << 8)
                | blue[Blue(p)];
        }
    });
}

// Calls value once for each of the 256 possible inputs, before any pixel is read, so even a costly
// formula such as a power adds nothing per pixel. Clamp8 is applied while the table is filled,
// which lets value return results outside 0..255.
template <typename Fn> int ApplyTable(const PixelBuffer& image, const Progress& progress, Fn value)
{
    Table table {};
    for (int32_t v = 0; v < 256; ++v)
        table[size_t(v)] = Clamp8(value(v));
    return ApplyTables(image, table, table, table, progress);
}

// Maps each value to itself, for a channel that must pass through ApplyTables unchanged.
Table Identity()
{
    Table t {};
    for (int32_t v = 0; v < 256; ++v)
        t[size_t(v)] = uint8_t(v);
    return t;
}

// Integer division truncates towards zero, so a negative num is negated, rounded and negated back:
// 5 / 2 gives 3 and -5 / 2 gives -3. Equal steps up and down therefore have equal size.
int32_t RoundDiv(int64_t num, int64_t den)
{
    // Rounds half away from zero; den > 0.
    return int32_t(num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den));
}

} // namespace

// Bad sizes, sizes over the pixel limit and a failed allocation all give an image whose pixels are
// null, which callers must test. The product is taken in 64 bits so that it cannot wrap below the
// limit. The new pixels are uninitialised: the caller has to write every one.
PixelImage PixelImage::Make(int32_t width, int32_t height)
{
    PixelImage image;
    if (width <= 0 || height <= 0 || int64_t(width) * height > LtGetMaxPixels())
        return image;
    image.pixels.reset(new (std::nothrow) uint32_t[size_t(width) * size_t(height)]);
    if (image.pixels) {
        image.width = width;
        image.height = height;
    }
    return image;
}

// A refusal by the callback sticks: m_stopped stays set, and later calls return false without
// asking the callback again. With no callback, nothing here sets m_stopped.
bool Progress::Report(int32_t percent) const
{
    if (m_stopped)
        return false;
    if (m_fn && !m_fn(std::clamp(percent, 0, 100)))
        m_stopped = true;
    return !m_stopped;
}

int ChangeBrightness(const PixelBuffer& image, int32_t amount, const Progress& progress)
{
    // The amount is in thousandths of the full range: 500 gives a shift of 128 (127.5 rounded),
    // -500 gives -128, and 1000 turns every channel to 255.
    const int32_t shift = RoundDiv(int64_t(std::clamp(amount, -1000, 1000)) * 255, 1000);
    return ApplyTable(image, progress, [&](int32_t v) { return v + shift; });
}

int ChangeContrast(const PixelBuffer& image, int32_t amount, const Progress& progress)
{
    // The upper bound is 999 because 1000 would divide by zero below. Values spread around 127.5:
    // amount 500 gives factor 2 and takes 100 to 73, while -1000 gives factor 0 and takes
    // everything to 128.
    amount = std::clamp(amount, -1000, 999);
    const double factor = amount >= 0 ? 1000.0 / (1000 - amount) : (1000.0 + amount) / 1000.0;
    return ApplyTable(
        image, progress, [&](int32_t v) { return int32_t(std::lround((v - 127.5) * factor + 127.5)); });
}

int ChangeSaturation(const PixelBuffer& image, int32_t amount, const Progress& progress)
{
    const int32_t scale = 1000 + std::clamp(amount, -1000, 1000);
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const int32_t r = Red(p), g = Green(p), b = Blue(p);
            // The weights add up to 1000, so grey stays within 0..255. Each channel's distance
            // from it is then scaled: 0 leaves plain grey, 1000 returns the channel exactly, and
            // 2000 doubles the distance. For (200, 100, 50) grey is 124, and doubling puts red at
            // 276 before Pack.
            const int32_t grey = (299 * r + 587 * g + 114 * b + 500) / 1000;
            row[x] = Pack(p, grey + (r - grey) * scale / 1000, grey + (g - grey) * scale / 1000,
                grey + (b - grey) * scale / 1000);
        }
    });
}

int ApplyGamma(const PixelBuffer& image, int32_t gammaHundredths, const Progress& progress)
{
    if (gammaHundredths <= 0)
        return LTERR_INV_PARAMETER;
    // A gamma of 100 is neutral and larger values brighten: 200 gives exponent 0.5, which takes 64
    // to 128. The ends 0 and 255 stay fixed.
    const double exponent = 100.0 / gammaHundredths;
    return ApplyTable(
        image, progress, [&](int32_t v) { return int32_t(std::lround(255.0 * std::pow(v / 255.0, exponent))); });
}

int ChangeColorTemperature(const PixelBuffer& image, int32_t redShift, int32_t blueShift, const Progress& progress)
{
    Table red {}, blue {};
    for (int32_t v = 0; v < 256; ++v) {
        // Shifts are in ten-thousandths of the value, so 1000 takes 200 to 220, and 250 to 275,
        // which is clamped to 255. Black stays black because this is a gain and not an offset.
        red[size_t(v)] = Clamp8(RoundDiv(int64_t(v) * (10000 + redShift), 10000));
        blue[size_t(v)] = Clamp8(RoundDiv(int64_t(v) * (10000 + blueShift), 10000));
    }
    return ApplyTables(image, red, Identity(), blue, progress);
}

int MixChannels(const PixelBuffer& image, const MixChannel& red, const MixChannel& green, const MixChannel& blue,
    const Progress& progress)
{
    // Weights are percentages, and the offset is added after the division, in channel units. All
    // three results come from the r, g and b read before the pixel is written, so channels can be
    // swapped.
    auto mix = [](const MixChannel& m, int32_t r, int32_t g, int32_t b) {
        return (r * m.red + g * m.green + b * m.blue) / 100 + m.offset;
    };
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const int32_t r = Red(p), g = Green(p), b = Blue(p);
            row[x] = Pack(p, mix(red, r, g, b), mix(green, r, g, b), mix(blue, r, g, b));
        }
    });
}

int WeightedGrey(const PixelBuffer& image, int32_t redWeight, int32_t greenWeight, int32_t blueWeight,
    const Progress& progress)
{
    int64_t sum = int64_t(redWeight) + greenWeight + blueWeight;
    // Weights that cancel out, such as 1, -1, 0, land here as well as three zeros. Otherwise
    // dividing by the sum makes only their proportions matter: 1, 1, 1 is a plain average.
    if (sum == 0) {
        redWeight = 299, greenWeight = 587, blueWeight = 114;
        sum = 1000;
    }
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            const int64_t weighted = int64_t(Red(p)) * redWeight + int64_t(Green(p)) * greenWeight
                + int64_t(Blue(p)) * blueWeight;
            const int32_t grey = Clamp8(int32_t(weighted / sum));
            row[x] = Pack(p, grey, grey, grey);
        }
    });
}

int TintedGrey(const PixelBuffer& image, int32_t redWeight, int32_t greenWeight, int32_t blueWeight, int32_t redTint,
    int32_t greenTint, int32_t blueTint, const Progress& progress)
{
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x) {
            const uint32_t p = row[x];
            // The divisor is fixed at 1000, unlike in WeightedGrey, so the total of the weights
            // also sets the brightness. Grey is clamped before tinting; a grey of 125 with a tint
            // of 200 becomes 150, and a tint of 0 leaves it.
            const int32_t grey
                = Clamp8((Red(p) * redWeight + Green(p) * greenWeight + Blue(p) * blueWeight) / 1000);
            row[x] = Pack(p, grey * (1000 + redTint) / 1000, grey * (1000 + greenTint) / 1000,
                grey * (1000 + blueTint) / 1000);
        }
    });
}

int Invert(const PixelBuffer& image, const Progress& progress)
{
    // Flipping all eight bits of a channel equals 255 - v, and the mask leaves alpha alone. A
    // second call restores the picture.
    return ForEachRow(image, progress, [&](uint32_t* row, int32_t) {
        for (int32_t x = 0; x < image.width; ++x)
            row[x] ^= 0x00FFFFFFu;
    });
}

int Posterize(const PixelBuffer& image, int32_t levels, const Progress& progress)
{
    // At least two levels keeps steps from being zero. With 4 levels steps is 3, so 100 falls on q
    // = 1 and comes out as 85; 0 and 255 always map to themselves, and 256 levels change nothing.
    const int32_t steps = std::clamp(levels, 2, 256) - 1;
    return ApplyTable(image, progress, [&](int32_t v) {
        const int32_t q = (v * steps + 127) / 255;
        return (q * 255 + steps / 2) / steps;
    });
}

int RemoveRedEye(const PixelBuffer& image, const RECT& area, COLORREF colour, int32_t threshold, int32_t lightness,
    const Progress& progress)
{
    if (!image.IsValid())
        return LTERR_INV_PARAMETER;
    const int32_t left = std::max<int32_t>(area.left, 0), right = std::min<int32_t>(area.right, image.width);
    const int32_t top = std::max<int32_t>(area.top, 0), bottom = std::min<int32_t>(area.bottom, image.height);
    // An area that misses the picture is a success with nothing to do, whereas Crop treats it as
    // an error.
    if (left >= right || top >= bottom)
        return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
    const int32_t cr = GetRValue(colour), cg = GetGValue(colour), cb = GetBValue(colour);
    const bool go = ForEachIndex(bottom - top, right - left, progress, 0, 100, [&](int32_t i) {
        uint32_t* row = image.Row(top + i);
        for (int32_t x = left; x < right; ++x) {
            const uint32_t p = row[x];
            const int32_t r = Red(p), g = Green(p), b = Blue(p);
            // Red must be more than twice green and more than twice blue, and above the threshold.
            // Red 200 with green 90 and blue 80 passes a threshold of 100; with green at 100 the
            // pixel is left alone.
            if (r <= threshold || r <= 2 * g || r <= 2 * b)
                continue;
            // Shading comes from green and blue only, as red is the channel being replaced. Green
            // 90 and blue 80 at lightness 50 add 42 to each part of the new colour; lightness 0
            // paints it flat.
            const int32_t light = (g + b) / 2 * lightness / 100;
            row[x] = Pack(p, cr + light, cg + light, cb + light);
        }
    });
    if (!go)
        return LTERR_USER_ABORT;
    return progress.Report(100) ? LT_SUCCESS : LTERR_USER_ABORT;
}

} // namespace imaging
