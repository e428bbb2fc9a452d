/*
 * Checks the in-place colour and filter operations, the geometry operations that return a new
 * image, and the progress reporting they share. Pixels are 0xAARRGGBB values in a buffer described
 * by pointer, width, height and a stride in bytes. Most tests run an operation on a small
 * generated picture and compare it with an exact expected value, with a slow reference written
 * here, or with the untouched original. Progress objects wrap a sink that receives a percentage
 * and returns false to stop the work; the tests check both the sequence of reports and what is
 * left after a stop.
 */
#include "imaging/PixelOps.h"
#include "ltkrn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace imaging;

// An image owned by the test: red grows along x, green along y, blue fixed, alpha 0x80.
struct Image {
    // The buffer points into the vector, so the vector has to be built first; members are
    // initialised in declaration order, and pixels is declared before buffer. A copied Image would
    // still have its buffer pointing at the first one's pixels.
    Image(int w, int h)
        : pixels(size_t(w) * size_t(h))
        , buffer { pixels.data(), w, h, w * 4 }
    {
        // The ramps reach 255 at the last column and row. The max(1, ...) avoids dividing by zero
        // for a picture one pixel wide or tall, where the channel stays 0.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = 0x80000000u | uint32_t(x * 255 / std::max(1, w - 1)) << 16
                    | uint32_t(y * 255 / std::max(1, h - 1)) << 8 | 0x40u;
    }
    uint32_t At(int x, int y) const { return pixels[size_t(y) * buffer.width + x]; }
    std::vector<uint32_t> pixels;
    PixelBuffer buffer;
};

int Red(uint32_t p) { return int((p >> 16) & 0xFF); }
int Green(uint32_t p) { return int((p >> 8) & 0xFF); }
int Blue(uint32_t p) { return int(p & 0xFF); }

using Op = std::function<int(const PixelBuffer&, const Progress&)>;

TEST(PixelOpsTest, NeutralArgumentsLeaveThePicture)
{
    // Each entry is a setting at which the operation must change nothing and still succeed. The
    // last one has an effective strength, but its area lies wholly outside the 23 x 17 picture.
    struct Case {
        const char* name;
        Op op;
    } cases[] = {
        { "brightness 0", [](auto& b, auto& p) { return ChangeBrightness(b, 0, p); } },
        { "contrast 0", [](auto& b, auto& p) { return ChangeContrast(b, 0, p); } },
        { "saturation 0", [](auto& b, auto& p) { return ChangeSaturation(b, 0, p); } },
        { "gamma 100", [](auto& b, auto& p) { return ApplyGamma(b, 100, p); } },
        { "temperature 0", [](auto& b, auto& p) { return ChangeColorTemperature(b, 0, 0, p); } },
        { "mix identity", [](auto& b, auto& p) { return MixChannels(b, { 100, 0, 0, 0 }, { 0, 100, 0, 0 }, { 0, 0, 100, 0 }, p); } },
        { "blur 0", [](auto& b, auto& p) { return BoxBlur(b, 0, p); } },
        { "sharpen 0", [](auto& b, auto& p) { return Sharpen(b, 0, 1, p); } },
        { "mosaic 1", [](auto& b, auto& p) { return Mosaic(b, 1, p); } },
        { "noise 0", [](auto& b, auto& p) { return AddNoise(b, 0, 0, p); } },
        { "vignette 0", [](auto& b, auto& p) { return Vignette(b, 0, { 10, 10 }, p); } },
        { "posterize 256", [](auto& b, auto& p) { return Posterize(b, 256, p); } },
        { "red eye outside", [](auto& b, auto& p) { return RemoveRedEye(b, { 50, 50, 60, 60 }, 0, 150, 100, p); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(23, 17);
        // Whole pixels are compared, so a changed alpha fails just as a changed colour does.
        const std::vector<uint32_t> before = image.pixels;
        EXPECT_EQ(c.op(image.buffer, Progress()), LT_SUCCESS);
        EXPECT_EQ(image.pixels, before);
    }
}

TEST(PixelOpsTest, SlidersAreMonotonic)
{
    // A mid-grey pixel moves the way the slider moves, and alpha stays.
    struct Case {
        const char* name;
        std::function<int(const PixelBuffer&, int32_t)> op;
        int channel; // 0 red, 2 blue
        bool rising;
    } cases[] = {
        { "brightness", [](auto& b, int32_t v) { return ChangeBrightness(b, v, Progress()); }, 0, true },
        { "temperature red", [](auto& b, int32_t v) { return ChangeColorTemperature(b, v, 0, Progress()); }, 0, true },
        { "gamma", [](auto& b, int32_t v) { return ApplyGamma(b, 100 + v / 10, Progress()); }, 0, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int previous = -1;
        // Seven steps from -900 to 900. The gamma case turns them into 10 to 190, around its
        // neutral 100.
        for (int32_t v = -900; v <= 900; v += 300) {
            // A fresh grey for each step, so that the effects do not add up from one setting to
            // the next.
            uint32_t pixel = 0x7F808080u;
            c.op(PixelBuffer { &pixel, 1, 1, 4 }, v);
            const int value = c.channel == 0 ? Red(pixel) : Blue(pixel);
            EXPECT_EQ(pixel >> 24, 0x7Fu);
            if (previous >= 0) {
                // Equal neighbours are allowed, because strong settings may already have reached
                // the end of the range.
                EXPECT_GE(value, previous) << v;
            }
            previous = value;
        }
    }
    // Contrast spreads values away from the middle.
    uint32_t dark = 0xFF404040u, light = 0xFFC0C0C0u;
    ChangeContrast(PixelBuffer { &dark, 1, 1, 4 }, 500, Progress());
    ChangeContrast(PixelBuffer { &light, 1, 1, 4 }, 500, Progress());
    EXPECT_LT(Red(dark), 0x40);
    EXPECT_GT(Red(light), 0xC0);
    // Saturation -1000 gives grey.
    uint32_t colour = 0xFFC04020u;
    ChangeSaturation(PixelBuffer { &colour, 1, 1, 4 }, -1000, Progress());
    EXPECT_EQ(Red(colour), Green(colour));
    EXPECT_EQ(Green(colour), Blue(colour));
}

TEST(PixelOpsTest, ColourFormulas)
{
    uint32_t p = 0xFF646464u; // 100
    ChangeBrightness(PixelBuffer { &p, 1, 1, 4 }, 100, Progress());
    // 25.5 rounds up to 26.
    EXPECT_EQ(Red(p), 100 + 26); // 255 × 100 / 1000 rounded
    p = 0xFF00FF00u;
    // Only green is set, so the grey is its weighted share: 255 x 5 / (2 + 5 + 1) = 159.375, cut
    // to 159.
    WeightedGrey(PixelBuffer { &p, 1, 1, 4 }, 2, 5, 1, Progress());
    EXPECT_EQ(Red(p), 255 * 5 / 8);
    p = 0xFF00FF00u;
    // Three zero weights leave nothing to divide by; the luminance weights are used in their
    // place.
    WeightedGrey(PixelBuffer { &p, 1, 1, 4 }, 0, 0, 0, Progress());
    EXPECT_EQ(Red(p), 255 * 587 / 1000);
    p = 0xFF646464u;
    // The weights add up to 1000, so the grey stays 100. The last three values are per-mille
    // changes for red, green and blue: +350, +100 and -100 give 135, 110 and 90.
    TintedGrey(PixelBuffer { &p, 1, 1, 4 }, 500, 300, 200, 350, 100, -100, Progress());
    EXPECT_EQ(p, 0xFF876E5Au); // 100 × 1.35, × 1.1, × 0.9
    // Red 200 is above the threshold of 150 and more than twice the green of 50. The pixel becomes
    // the mean of green and blue, (50 + 50) / 2 = 50, or 0x32.
    p = 0xFFC83232u; // a red eye
    RemoveRedEye(PixelBuffer { &p, 1, 1, 4 }, { 0, 0, 1, 1 }, 0, 150, 100, Progress());
    EXPECT_EQ(p, 0xFF323232u);
    p = 0xFFC85A32u; // red 200 is above twice green 90
    RemoveRedEye(PixelBuffer { &p, 1, 1, 4 }, { 0, 0, 1, 1 }, 0, 150, 100, Progress());
    // All three channels take the mean of green and blue, (90 + 50) / 2 = 70, or 0x46, so green
    // and blue change as well as red.
    EXPECT_EQ(p, 0xFF464646u);
    p = 0xFF963232u; // red 150 is not above the threshold
    RemoveRedEye(PixelBuffer { &p, 1, 1, 4 }, { 0, 0, 1, 1 }, 0, 150, 100, Progress());
    EXPECT_EQ(p, 0xFF963232u);
}

TEST(PixelOpsTest, PosterizeKeepsItsLevelCountAndInvertTwiceIsIdentity)
{
    for (int levels : { 2, 3, 15 }) {
        SCOPED_TRACE(levels);
        // At a width of 256 the red ramp holds every value from 0 to 255 exactly once, so each
        // level has input that falls on it.
        Image image(256, 1);
        Posterize(image.buffer, levels, Progress());
        std::set<int> reds;
        for (int x = 0; x < 256; ++x)
            reds.insert(Red(image.At(x, 0)));
        // The set drops repeats, so its size is the number of distinct levels; the two checks
        // after it make sure that both ends of the range are among them.
        EXPECT_EQ(int(reds.size()), levels);
        EXPECT_EQ(*reds.begin(), 0);
        EXPECT_EQ(*reds.rbegin(), 255);
    }
    Image image(19, 7);
    const std::vector<uint32_t> before = image.pixels;
    Invert(image.buffer, Progress());
    // The first pixel is 0x80000040: red and green go from 0 to 255, blue from 0x40 to 0xBF, and
    // the alpha stays.
    EXPECT_EQ(image.At(0, 0), 0x80FFFFBFu);
    Invert(image.buffer, Progress());
    EXPECT_EQ(image.pixels, before);
}

TEST(PixelOpsTest, FiltersKeepUniformAreasAndAlpha)
{
    // A radius of 40 is larger than both sides of the 31 x 9 picture, so every window hangs over
    // the edges.
    for (int radius : { 1, 3, 40 }) {
        SCOPED_TRACE(radius);
        std::vector<uint32_t> flat(31 * 9, 0x40102030u);
        PixelBuffer b { flat.data(), 31, 9, 31 * 4 };
        EXPECT_EQ(BoxBlur(b, radius, Progress()), LT_SUCCESS);
        EXPECT_EQ(Sharpen(b, 1000, radius, Progress()), LT_SUCCESS);
        for (uint32_t p : flat)
            EXPECT_EQ(p, 0x40102030u);
    }
    // A blur softens an edge; sharpening steepens it.
    std::vector<uint32_t> edge(8, 0xFF000000u);
    std::fill(edge.begin() + 4, edge.end(), 0xFFFFFFFFu);
    std::vector<uint32_t> soft = edge;
    BoxBlur(PixelBuffer { soft.data(), 8, 1, 32 }, 1, Progress());
    // The window is three pixels wide: pixel 3 sees 0, 0, 255 and becomes 85, and pixel 4 sees 0,
    // 255, 255 and becomes 170. With a single row, the vertical pass averages equal values and
    // changes nothing.
    EXPECT_EQ(Red(soft[3]), 85);
    EXPECT_EQ(Red(soft[4]), 170);
    std::vector<uint32_t> ramp { 0xFF404040u, 0xFF404040u, 0xFF808080u, 0xFFC0C0C0u, 0xFFC0C0C0u };
    // Amount 1000 adds the full difference from the blur. Pixel 1 blurs to (64 + 64 + 128) / 3 =
    // 85 and moves to 64 - 21 = 43; pixel 3 blurs to 170 and moves to 192 + 22 = 214.
    Sharpen(PixelBuffer { ramp.data(), 5, 1, 20 }, 1000, 1, Progress());
    EXPECT_LT(Red(ramp[1]), 0x40);
    EXPECT_GT(Red(ramp[3]), 0xC0);
}

// The box blur and sharpening written the plain way: every window summed afresh, edges repeated.
std::vector<uint32_t> PlainBlurOrSharpen(const std::vector<uint32_t>& src, int w, int h, int radius, int amount,
    bool sharpen)
{
    // Clamping the coordinates is what repeats the edge pixels outwards.
    auto at = [&](const std::vector<uint32_t>& v, int x, int y) {
        return v[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    const int window = 2 * radius + 1;
    std::vector<uint32_t> across(src.size()), out(src.size());
    // Rows are averaged first, then columns over that result, each pass dropping its fraction.
    // Summing the whole square and dividing once could differ by a level, so the two passes are
    // part of the expected result.
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<uint32_t>& in = pass == 0 ? src : across;
        std::vector<uint32_t>& to = pass == 0 ? across : out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int r = 0, g = 0, b = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const uint32_t p = pass == 0 ? at(in, x + i, y) : at(in, x, y + i);
                    r += Red(p), g += Green(p), b += Blue(p);
                }
                // Alpha is taken from the source in both passes and is never averaged.
                to[size_t(y) * w + x] = (src[size_t(y) * w + x] & 0xFF000000u) | uint32_t(r / window) << 16
                    | uint32_t(g / window) << 8 | uint32_t(b / window);
            }
    }
    if (!sharpen)
        return out;
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t p = src[i], q = out[i];
        // Moves the value away from its blur by amount per mille. The division truncates towards
        // zero: a = 10, b = 13, amount 500 gives -1500 / 1000 = -1, so 9. A negative amount moves
        // towards the blur instead.
        auto lift = [&](int a, int b) { return uint32_t(std::clamp(a + (a - b) * amount / 1000, 0, 255)); };
        out[i] = (p & 0xFF000000u) | lift(Red(p), Red(q)) << 16 | lift(Green(p), Green(q)) << 8 | lift(Blue(p), Blue(q));
    }
    return out;
}

TEST(PixelOpsTest, BlurAndSharpenGiveThePlainResultAcrossBandsAndThreads)
{
    // Sizes: one row, one band, a band boundary with a short last band, a radius taller than the
    // image, and images large enough to run on several threads.
    struct Case {
        int w, h, radius, amount;
    } cases[] = {
        { 1, 1, 1, 500 }, { 9, 1, 2, -300 }, { 17, 33, 1, 1000 }, { 31, 9, 40, 700 }, { 5, 70, 12, 2500 },
        { 400, 300, 1, 500 }, { 333, 257, 8, 1000 }, { 260, 301, 3, -1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r" << c.radius << " a" << c.amount);
        std::vector<uint32_t> src(size_t(c.w) * c.h);
        // A fixed seed makes the same picture on every run, so a failure can be repeated. The
        // shift and XOR bring higher bits down, because the low bits of this kind of generator
        // repeat quickly.
        uint32_t seed = 12345;
        for (uint32_t& p : src) {
            seed = seed * 1103515245u + 12345u;
            p = seed ^ (seed >> 13);
        }
        for (bool sharpen : { false, true }) {
            // The operations work in place, so blur and sharpen each start from their own copy of
            // the source.
            std::vector<uint32_t> ours = src;
            const PixelBuffer b { ours.data(), c.w, c.h, c.w * 4 };
            EXPECT_EQ(sharpen ? Sharpen(b, c.amount, c.radius, Progress()) : BoxBlur(b, c.radius, Progress()),
                LT_SUCCESS);
            EXPECT_EQ(ours, PlainBlurOrSharpen(src, c.w, c.h, c.radius, c.amount, sharpen)) << "sharpen " << sharpen;
        }
    }
}

TEST(PixelOpsTest, MosaicAndNoise)
{
    Image image(10, 7);
    Mosaic(image.buffer, 4, Progress());
    // Tiles of 4 start at columns 0, 4 and 8 and rows 0 and 4. Pixel (3, 3) is the last of the
    // first tile, and (4, 3) belongs to its right neighbour.
    EXPECT_EQ(image.At(0, 0), image.At(3, 3));
    EXPECT_NE(image.At(3, 3), image.At(4, 3));
    EXPECT_EQ(image.At(8, 4), image.At(9, 6)); // the cut tiles at the edges
    Image a(16, 16), b(16, 16);
    AddNoise(a.buffer, 500, 2, Progress());
    AddNoise(b.buffer, 500, 2, Progress());
    // Two equal pictures must get equal noise, so the operation may not depend on a clock or on a
    // state carried from call to call.
    EXPECT_EQ(a.pixels, b.pixels);
    Image plain(16, 16);
    // Without this check, an operation that did nothing would pass the comparisons around it.
    EXPECT_NE(a.pixels, plain.pixels);
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        EXPECT_EQ(Red(a.pixels[i]), Red(plain.pixels[i])); // channel 2 is green only
        EXPECT_EQ(Blue(a.pixels[i]), Blue(plain.pixels[i]));
    }
    // The strength ends at 1000.
    EXPECT_EQ(AddNoise(a.buffer, 1001, 0, Progress()), LTERR_INV_PARAMETER);
}

TEST(PixelOpsTest, GeometrySizes)
{
    Image image(40, 30);
    int result = 0;
    // Right and bottom are exclusive: columns 5 to 24 and rows 6 to 15, so the last pixel compared
    // is (24, 15).
    PixelImage crop = Crop(image.buffer, { 5, 6, 25, 16 }, Progress(), &result);
    EXPECT_EQ(result, LT_SUCCESS);
    EXPECT_EQ(crop.width, 20);
    EXPECT_EQ(crop.height, 10);
    EXPECT_EQ(crop.View().Row(0)[0], image.At(5, 6));
    EXPECT_EQ(crop.View().Row(9)[19], image.At(24, 15));
    // Only 30 to 40 across and 20 to 30 down lie inside the picture, and the rest of the rectangle
    // is cut off.
    PixelImage clipped = Crop(image.buffer, { 30, 20, 80, 80 }, Progress(), &result);
    EXPECT_EQ(clipped.width, 10);
    EXPECT_EQ(clipped.height, 10);
    // A rectangle with no overlap is an error with an empty result, unlike one that overlaps in
    // part.
    EXPECT_FALSE(Crop(image.buffer, { 50, 50, 60, 60 }, Progress(), &result).pixels);
    EXPECT_EQ(result, LTERR_INV_PARAMETER);

    std::vector<uint32_t> flat(40 * 30, 0xFF336699u);
    const PixelBuffer uniform { flat.data(), 40, 30, 160 };
    // Shrinking, enlarging, keeping the size, and reducing to a single pixel.
    for (auto [w, h] : { std::pair { 13, 7 }, std::pair { 97, 61 }, std::pair { 40, 30 }, std::pair { 1, 1 } }) {
        SCOPED_TRACE(w);
        PixelImage sized = Resize(uniform, w, h, Progress(), &result);
        ASSERT_EQ(result, LT_SUCCESS);
        EXPECT_EQ(sized.width, w);
        EXPECT_EQ(sized.height, h);
        // A uniform picture must keep its exact value, so the filter weights have to add up to one
        // even at the last row and column, where the window meets the edge.
        EXPECT_EQ(sized.View().Row(h - 1)[w - 1], 0xFF336699u);
    }
    PixelImage same = Resize(image.buffer, 40, 30, Progress(), &result);
    EXPECT_EQ(std::vector<uint32_t>(same.pixels.get(), same.pixels.get() + 1200), image.pixels);

    PixelImage turned = Turn(image.buffer, QuarterTurn::Clockwise90, Progress(), &result);
    EXPECT_EQ(turned.width, 30);
    EXPECT_EQ(turned.height, 40);
    // Clockwise by 90 degrees, the bottom-left pixel moves to the top left and the top-left pixel
    // to the top right, while width and height swap.
    EXPECT_EQ(turned.View().Row(0)[0], image.At(0, 29));
    EXPECT_EQ(turned.View().Row(0)[29], image.At(0, 0));
    // 90 and 270 degrees make a full turn, so every pixel has to be back where it started.
    PixelImage back = Turn(turned.View(), QuarterTurn::Clockwise270, Progress(), &result);
    EXPECT_EQ(std::vector<uint32_t>(back.pixels.get(), back.pixels.get() + 1200), image.pixels);
    PixelImage mirrored = Turn(image.buffer, QuarterTurn::FlipHorizontal, Progress(), &result);
    EXPECT_EQ(mirrored.View().Row(3)[0], image.At(39, 3));

    PixelImage still = RotateScaled(image.buffer, 0, 1, 1, 0, Progress(), &result);
    EXPECT_EQ(std::vector<uint32_t>(still.pixels.get(), still.pixels.get() + 1200), image.pixels);
    // A square is used because RotateScaled keeps the canvas size. A quarter turn of an oblong
    // picture would lose its ends and could not equal Turn.
    Image square(20, 20);
    PixelImage quarter = RotateScaled(square.buffer, 90, 1, 1, 0, Progress(), &result);
    PixelImage byTurn = Turn(square.buffer, QuarterTurn::Clockwise90, Progress(), &result);
    EXPECT_EQ(std::vector<uint32_t>(quarter.pixels.get(), quarter.pixels.get() + 400),
        std::vector<uint32_t>(byTurn.pixels.get(), byTurn.pixels.get() + 400));
    PixelImage half = RotateScaled(uniform, 30, 0.5, 0.5, 0xFFFFFFFFu, Progress(), &result);
    EXPECT_EQ(half.View().Row(0)[0], 0xFFFFFFFFu); // the corner shows the fill
    // The centre of the canvas stays under the picture at every angle, while the corner lies
    // outside the half-size picture.
    EXPECT_EQ(half.View().Row(15)[20], 0xFF336699u);
}

TEST(PixelOpsTest, AStopRequestEndsTheOperationEarly)
{
    struct Case {
        const char* name;
        Op op;
    } cases[] = {
        { "brightness", [](auto& b, auto& p) { return ChangeBrightness(b, 300, p); } },
        { "blur", [](auto& b, auto& p) { return BoxBlur(b, 2, p); } },
        { "sharpen", [](auto& b, auto& p) { return Sharpen(b, 500, 1, p); } },
        { "zoom blur", [](auto& b, auto& p) { return ZoomBlur(b, 50, 3, { 50, 50 }, p); } },
        { "mosaic", [](auto& b, auto& p) { return Mosaic(b, 3, p); } },
        { "pencil sketch", [](auto& b, auto& p) { return PencilSketch(b, 5, p); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 400 rows give more than three reports, so the stop arrives well before the end.
        Image image(100, 400);
        const std::vector<uint32_t> before = image.pixels;
        int reports = 0;
        // The sink agrees twice and refuses on the third report. It must not be called again after
        // that, so the count has to stay at exactly 3.
        const Progress progress([&](int32_t) { return ++reports < 3; });
        EXPECT_EQ(c.op(image.buffer, progress), LTERR_USER_ABORT);
        EXPECT_EQ(reports, 3);
        EXPECT_TRUE(progress.Stopped());
        // The work is done in place, so rows finished before the stop may already be changed; what
        // is checked is that the last row was never reached.
        EXPECT_EQ(image.At(0, 399), before[size_t(399) * 100]); // the last rows untouched
    }
}

TEST(PixelOpsTest, ProgressComesOncePerBandOfRows)
{
    // A band is 1/16 of the rows; an image of fewer rows has a band a row.
    struct Case {
        int height;
        std::vector<int> reports;
    } cases[] = {
        { 4, { 0, 25, 50, 75, 100 } },
        { 32, { 0, 6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Image image(10, c.height);
        std::vector<int> seen;
        const Progress progress([&](int32_t percent) {
            seen.push_back(percent);
            return true;
        });
        EXPECT_EQ(Invert(image.buffer, progress), LT_SUCCESS);
        EXPECT_EQ(seen, c.reports);
    }
}

TEST(PixelOpsTest, BlurAndSharpenReportOncePerBandFromZeroToAHundred)
{
    // 96 rows are three bands of 32: a third of the way each.
    for (bool sharpen : { false, true }) {
        SCOPED_TRACE(sharpen);
        Image image(10, 96);
        std::vector<int> seen;
        const Progress progress([&](int32_t percent) {
            seen.push_back(percent);
            return true;
        });
        EXPECT_EQ(sharpen ? Sharpen(image.buffer, 500, 1, progress) : BoxBlur(image.buffer, 1, progress), LT_SUCCESS);
        // The percentage is cut, not rounded: two of three bands are 66.
        EXPECT_EQ(seen, std::vector<int>({ 0, 33, 66, 100 }));
    }
}

TEST(PixelOpsTest, EachCallHasItsOwnProgress)
{
    // Two calls at once on two threads: each sink hears only its own call, on its own thread.
    std::atomic<bool> mixed { false };
    // Image, sink and Progress are all created on the calling thread. Each call fills its own
    // vector, so no lock is needed, and the vectors are read only after both threads have been
    // joined.
    auto run = [&](int32_t amount, std::vector<int>& seen) {
        Image image(64, 256);
        const std::thread::id me = std::this_thread::get_id();
        const Progress progress([&](int32_t percent) {
            if (std::this_thread::get_id() != me)
                mixed = true;
            seen.push_back(percent);
            return true;
        });
        ChangeBrightness(image.buffer, amount, progress);
    };
    std::vector<int> a, b;
    std::thread t1([&] { run(100, a); }), t2([&] { run(-100, b); });
    t1.join();
    t2.join();
    EXPECT_FALSE(mixed);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.front(), 0);
    EXPECT_EQ(a.back(), 100);
    // The reports depend on the number of rows and not on the amount, so the brighter and the
    // darker call must report the same sequence.
    EXPECT_EQ(a, b);
}

TEST(PixelOpsTest, TemperatureTablesRoundHalfAwayFromZero)
{
    // v × (10000 + shift) / 10000, rounded: 100 × 1.0049 stays 100, 100 × 1.005 becomes 101.
    struct Case {
        int32_t shift;
        int value, expected;
    } cases[] = {
        { 49, 100, 100 }, { 50, 100, 101 }, { -49, 100, 100 }, { -50, 100, 100 }, { -51, 100, 99 },
        { 0, 255, 255 }, { 10000, 200, 255 }, { -10000, 200, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shift);
        // Red and blue start at the same value with green fixed at 0x77, so one start pixel serves
        // both shifts and any spill into another channel shows.
        const uint32_t start = 0xFF000000u | uint32_t(c.value) << 16 | 0x7700u | uint32_t(c.value);
        uint32_t red = start, blue = start;
        // The first argument shifts red and the second blue, and each has to leave the other
        // channel alone.
        EXPECT_EQ(ChangeColorTemperature(PixelBuffer { &red, 1, 1, 4 }, c.shift, 0, Progress()), LT_SUCCESS);
        EXPECT_EQ(ChangeColorTemperature(PixelBuffer { &blue, 1, 1, 4 }, 0, c.shift, Progress()), LT_SUCCESS);
        EXPECT_EQ(Red(red), c.expected);
        EXPECT_EQ(Blue(red), c.value);
        EXPECT_EQ(Blue(blue), c.expected);
        EXPECT_EQ(Red(blue), c.value);
        EXPECT_EQ(Green(red), 0x77);
        EXPECT_EQ(Green(blue), 0x77);
    }
}

TEST(PixelOpsTest, OutOfRangeArgumentsAreRefusedAndLeaveThePicture)
{
    struct Case {
        const char* name;
        Op op;
    } cases[] = {
        { "zoom blur size 0", [](auto& b, auto& p) { return ZoomBlur(b, 0, 3, { 5, 5 }, p); } },
        { "zoom blur size 101", [](auto& b, auto& p) { return ZoomBlur(b, 101, 3, { 5, 5 }, p); } },
        { "zoom blur strength -1", [](auto& b, auto& p) { return ZoomBlur(b, 50, -1, { 5, 5 }, p); } },
        { "noise 1001", [](auto& b, auto& p) { return AddNoise(b, 1001, 0, p); } },
        { "noise channel 4", [](auto& b, auto& p) { return AddNoise(b, 500, 4, p); } },
        { "pencil -1", [](auto& b, auto& p) { return PencilSketch(b, -1, p); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(23, 17);
        const std::vector<uint32_t> before = image.pixels;
        EXPECT_EQ(c.op(image.buffer, Progress()), LTERR_INV_PARAMETER);
        EXPECT_EQ(image.pixels, before);
    }
    // The edges of the ranges are taken.
    Image image(23, 17);
    EXPECT_EQ(ZoomBlur(image.buffer, 1, 0, { 5, 5 }, Progress()), LT_SUCCESS);
    EXPECT_EQ(ZoomBlur(image.buffer, 100, 0, { 5, 5 }, Progress()), LT_SUCCESS);

    // A picture without pixels is refused, whatever the area.
    const PixelBuffer none { nullptr, 0, 0, 0 };
    // An area outside a real picture succeeds without changes, but an empty picture is an error
    // for any area.
    EXPECT_EQ(RemoveRedEye(none, { 0, 0, 10, 10 }, 0, 150, 100, Progress()), LTERR_INV_PARAMETER);
    EXPECT_EQ(RemoveRedEye(none, { 5, 5, 6, 6 }, 0, 150, 100, Progress()), LTERR_INV_PARAMETER);
}

TEST(PixelOpsTest, NoiseIsTheDocumentedHashOfThePosition)
{
    // 128 + round(n(x, y) × 127.5) at half strength, the same on the three channels for channel 0.
    const struct {
        int x, y, expected;
    } cases[] = { { 0, 0, 223 }, { 1, 0, 165 }, { 0, 1, 54 }, { 5, 3, 69 }, { 15, 15, 252 } };
    std::vector<uint32_t> flat(16 * 16, 0x40808080u);
    // The stride is in bytes: 16 pixels of 4 bytes are 64.
    const PixelBuffer grey { flat.data(), 16, 16, 64 };
    ASSERT_EQ(AddNoise(grey, 500, 0, Progress()), LT_SUCCESS);
    for (const auto& c : cases) {
        const uint32_t p = flat[size_t(c.y) * 16 + c.x];
        // Multiplying by 0x010101 copies one value into red, green and blue. The alpha of 0x40
        // must come through unchanged.
        EXPECT_EQ(p, 0x40000000u | uint32_t(c.expected) * 0x010101u) << c.x << ", " << c.y;
    }
    // One channel at a time gets the same noise, the other two stay.
    for (int channel : { 1, 2, 3 }) {
        SCOPED_TRACE(channel);
        // Each channel starts from a fresh grey, or the noise of the round before would still be
        // there.
        std::vector<uint32_t> one(16 * 16, 0x40808080u);
        ASSERT_EQ(AddNoise(PixelBuffer { one.data(), 16, 16, 64 }, 500, channel, Progress()), LT_SUCCESS);
        for (const auto& c : cases) {
            const uint32_t p = one[size_t(c.y) * 16 + c.x];
            EXPECT_EQ(Red(p), channel == 1 ? c.expected : 128);
            EXPECT_EQ(Green(p), channel == 2 ? c.expected : 128);
            EXPECT_EQ(Blue(p), channel == 3 ? c.expected : 128);
        }
    }
}

TEST(PixelOpsTest, PencilSketchIsTheSobelMagnitudeOfTheGrey)
{
    // Greys (r = g = b) of a 4 × 4 picture, edges repeated outwards; strength 5 divides the
    // magnitude by 5.
    const int grey[4][4] = { { 12, 40, 7, 33 }, { 25, 3, 58, 19 }, { 44, 30, 9, 51 }, { 2, 60, 27, 15 } };
    // Worked for the top-left pixel with its edges repeated: the horizontal gradient is 3 x 40 - 3
    // x 12 with the lower row replaced by 3 - 25, so 28 + 56 - 22 = 62, and the vertical one is 78
    // - 76 = 2. The magnitude is the sum of the absolute values, 64; divided by 5 and cut it is
    // 12, and 255 - 12 = 243.
    const int expected[4][4]
        = { { 243, 250, 244, 246 }, { 232, 247, 244, 242 }, { 251, 241, 251, 240 }, { 204, 240, 227, 236 } };
    std::vector<uint32_t> pixels(16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels[size_t(y) * 4 + x] = 0x20000000u | uint32_t(grey[y][x]) * 0x010101u;
    ASSERT_EQ(PencilSketch(PixelBuffer { pixels.data(), 4, 4, 16 }, 5, Progress()), LT_SUCCESS);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[size_t(y) * 4 + x], 0x20000000u | uint32_t(expected[y][x]) * 0x010101u) << x << ", " << y;
}

TEST(PixelOpsTest, RotationFillsEverySideOutsideThePicture)
{
    // Halved and not turned, the picture sits in the middle: each side's middle lies beyond
    // exactly one edge of the source.
    std::vector<uint32_t> flat(40 * 30, 0xFF336699u);
    const PixelBuffer uniform { flat.data(), 40, 30, 160 };
    int result = 0;
    // The canvas keeps its 40 x 30 size and the picture shrinks to 20 x 15 in the middle, about
    // columns 10 to 29 and rows 8 to 22. The probes at (11, 8) and (28, 21) lie just inside
    // opposite corners.
    PixelImage half = RotateScaled(uniform, 0, 0.5, 0.5, 0xFFFFFFFFu, Progress(), &result);
    ASSERT_EQ(result, LT_SUCCESS);
    const struct {
        int x, y;
        uint32_t expected;
    } cases[] = {
        { 0, 15, 0xFFFFFFFFu }, { 39, 15, 0xFFFFFFFFu }, { 20, 0, 0xFFFFFFFFu }, { 20, 29, 0xFFFFFFFFu },
        { 0, 0, 0xFFFFFFFFu }, { 39, 0, 0xFFFFFFFFu }, { 0, 29, 0xFFFFFFFFu }, { 39, 29, 0xFFFFFFFFu },
        { 20, 15, 0xFF336699u }, { 11, 8, 0xFF336699u }, { 28, 21, 0xFF336699u },
    };
    for (const auto& c : cases)
        EXPECT_EQ(half.View().Row(c.y)[c.x], c.expected) << c.x << ", " << c.y;
    // Turned a quarter at full size, a landscape picture leaves its left and right strips empty.
    PixelImage turned = RotateScaled(uniform, 90, 1, 1, 0xFF000000u, Progress(), &result);
    ASSERT_EQ(result, LT_SUCCESS);
    for (int y : { 0, 15, 29 }) {
        EXPECT_EQ(turned.View().Row(y)[0], 0xFF000000u) << y;
        EXPECT_EQ(turned.View().Row(y)[39], 0xFF000000u) << y;
        EXPECT_EQ(turned.View().Row(y)[20], 0xFF336699u) << y;
    }
}

TEST(PixelOpsTest, EnlargingAPictureOnePixelWideOrTallRepeatsIt)
{
    // One source column or row: every tap is that pixel, nothing beside the picture is read.
    const struct {
        int w, h, toW, toH;
    } cases[] = { { 1, 1, 3, 2 }, { 1, 4, 5, 4 }, { 4, 1, 4, 6 } };
    for (const auto& c : cases) {
        // Packs the target size into one number for the failure message: 3 x 2 shows as 302.
        SCOPED_TRACE(c.toW * 100 + c.toH);
        // An alpha of 0x80 makes sure that alpha is carried through the scaling as well.
        std::vector<uint32_t> flat(size_t(c.w) * c.h, 0x80336699u);
        int result = 0;
        PixelImage big = Resize(PixelBuffer { flat.data(), c.w, c.h, c.w * 4 }, c.toW, c.toH, Progress(), &result);
        ASSERT_EQ(result, LT_SUCCESS);
        for (int y = 0; y < c.toH; ++y)
            for (int x = 0; x < c.toW; ++x)
                EXPECT_EQ(big.View().Row(y)[x], 0x80336699u) << x << ", " << y;
    }
}

TEST(PixelOpsTest, AGeometryOperationStoppedAtItsLastReportGivesNothing)
{
    // The work is done, but the sink says stop when told 100: the call is abandoned all the same.
    Image image(20, 10);
    const struct {
        const char* name;
        std::function<PixelImage(const Progress&, int*)> op;
    } cases[] = {
        { "crop", [&](auto& p, int* r) { return Crop(image.buffer, { 2, 2, 12, 8 }, p, r); } },
        { "resize", [&](auto& p, int* r) { return Resize(image.buffer, 7, 5, p, r); } },
        { "turn", [&](auto& p, int* r) { return Turn(image.buffer, QuarterTurn::Half, p, r); } },
        { "rotate", [&](auto& p, int* r) { return RotateScaled(image.buffer, 10, 1, 1, 0, p, r); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = LT_SUCCESS;
        // Refuses only the final report, so every earlier step runs to completion before the call
        // is abandoned.
        const Progress atTheEnd([](int32_t percent) { return percent < 100; });
        EXPECT_FALSE(c.op(atTheEnd, &result).pixels);
        EXPECT_EQ(result, LTERR_USER_ABORT);
        const Progress goOn([](int32_t) { return true; });
        // The same call with a sink that agrees must deliver an image, and it must overwrite the
        // abort code left in result.
        EXPECT_TRUE(c.op(goOn, &result).pixels);
        EXPECT_EQ(result, LT_SUCCESS);
    }
}

TEST(PixelOpsTest, RotationRoundsEachMixToTheNearestValue)
{
    // Pixel (4, 5) scaled by 1.44 × 1.378 samples between (3, 4) and (4, 5) at 217/256, 151/256:
    // only (4, 5) is lit, so blue is 1 × 217 × 151 / 65536 = 0.49998, which rounds to 0.
    std::vector<uint32_t> dark(64, 0xFF000000u);
    dark[5 * 8 + 4] = 0xFF000001u;
    int result = 0;
    // The two directions must be mixed before rounding. Rounding after each one would turn 217 /
    // 256 into 1 and then 151 / 256 into 1 again, lighting a pixel that should stay dark.
    PixelImage scaled = RotateScaled(PixelBuffer { dark.data(), 8, 8, 32 }, 0, 1.44, 1.378, 0, Progress(), &result);
    ASSERT_EQ(result, LT_SUCCESS);
    EXPECT_EQ(scaled.View().Row(5)[4], 0xFF000000u);
    // At a whole pixel the source comes through as it is.
    PixelImage same = RotateScaled(PixelBuffer { dark.data(), 8, 8, 32 }, 0, 1, 1, 0, Progress(), &result);
    EXPECT_EQ(same.View().Row(5)[4], 0xFF000001u);
}

TEST(PixelOpsTest, MosaicReportsOncePerRowOfTiles)
{
    // Four rows of tiles, whether the last is whole or cut.
    for (auto [height, tile] : { std::pair { 4, 1 }, std::pair { 8, 2 }, std::pair { 7, 2 } }) {
        SCOPED_TRACE(height * 10 + tile);
        Image image(10, height);
        std::vector<int> seen;
        const Progress progress([&](int32_t percent) {
            seen.push_back(percent);
            return true;
        });
        EXPECT_EQ(Mosaic(image.buffer, tile, progress), LT_SUCCESS);
        EXPECT_EQ(seen, std::vector<int>({ 0, 25, 50, 75, 100 }));
    }
}

TEST(PixelOpsTest, EnlargingMixesEachSampleWithItsNextNeighbourUpToTheLastRowAndColumn)
{
    // Blue by column 0, 40, 120, 200; green by row 0, 80, 160, 240. Doubled about the middle,
    // output pixel x samples source x / 2 + 0.75 (0.75, 1.25, 1.75, 2.25), the same down.
    std::vector<uint32_t> ramp(16);
    const uint32_t blue[4] = { 0, 40, 120, 200 }, green[4] = { 0, 80, 160, 240 };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ramp[size_t(y * 4 + x)] = 0xFF000000u | green[y] << 8 | blue[x];
    int result = 0;
    PixelImage big = RotateScaled(PixelBuffer { ramp.data(), 4, 4, 16 }, 0, 2, 2, 0, Progress(), &result);
    ASSERT_EQ(result, LT_SUCCESS);
    // Each between the sample's own pixel and the next: 1.25 gives 40 × 3/4 + 120 × 1/4 = 60.
    const uint32_t wantBlue[4] = { 30, 60, 100, 140 }, wantGreen[4] = { 60, 100, 140, 180 };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(big.View().Row(y)[x], 0xFF000000u | wantGreen[y] << 8 | wantBlue[x]) << x << ", " << y;
}

TEST(PixelOpsTest, WeightedGreyWithoutWeightsUsesTheLuminanceWeights)
{
    // 0.299, 0.587 and 0.114, rounded down: each value sits just below the next grey level.
    const struct {
        uint32_t in;
        int grey;
    } cases[] = {
        { 0xFFC80000u, 59 }, // red 200 × 0.299 = 59.8
        { 0xFF00FA00u, 146 }, // green 250 × 0.587 = 146.75
        { 0xFF0000C8u, 22 }, // blue 200 × 0.114 = 22.8
    };
    for (const auto& c : cases) {
        uint32_t p = c.in;
        ASSERT_EQ(WeightedGrey(PixelBuffer { &p, 1, 1, 4 }, 0, 0, 0, Progress()), LT_SUCCESS);
        EXPECT_EQ(p, 0xFF000000u | uint32_t(c.grey) * 0x010101u) << std::hex << c.in;
    }
}

} // namespace
