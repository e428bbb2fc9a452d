/*
 * Checks that the dispatcher sends each filter index to the right code and answers with the right
 * result. One table lists, for every index, what the short form and the long form should do, and
 * the first test runs both against it; the second compares the output through each entry with a
 * direct call of the filter. The rest covers refused arguments, the packed four-byte entry and the
 * preset table. Byte comparisons need equal conditions in both runs, so the fixture stops the
 * clock and the tests seed the random generator before each such run.
 */
#include "camfilter/FilterRandom.h"
#include "Dispatch.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace camfilter {
namespace {

using test::ParamsFor;
using test::Picture;

// What the short entry should do for an index. Wrapper must match the long form run without
// buffers; Preparing supplies images that the long form insists on; Own has its own short body;
// Stub answers not implemented and leaves the first byte alone; Copy hands the source through
// unchanged.
enum class Short { Wrapper, Preparing, Own, Stub, Copy };
// Body does the work, Stub answers not implemented, and NoOp answers done although it writes
// nothing, so the return code alone cannot tell a NoOp from a Body.
enum class Long { Body, Stub, NoOp };

struct Row {
    int32_t index;
    Short shortForm;
    Long longForm;
};

// The two tables, row by row.
constexpr Row kRows[] = {
    { kTileMosaic, Short::Wrapper, Long::Body },
    { kSpotlightVignette, Short::Wrapper, Long::Body },
    { kSoftGlow, Short::Wrapper, Long::Body },
    { kGreyStretch, Short::Wrapper, Long::Body },
    { kVividContrast, Short::Wrapper, Long::Body },
    { kBlueInversion, Short::Wrapper, Long::Body },
    { kHatchSketch, Short::Stub, Long::Body },
    { kTexturedPainting, Short::Stub, Long::Body },
    { kCartoonEdges, Short::Wrapper, Long::Body },
    { kVanillaTone, Short::Wrapper, Long::Body },
    { 10, Short::Stub, Long::Stub },
    { kOldPhotoFrame, Short::Stub, Long::Body },
    { kClearVignette, Short::Own, Long::Stub },
    { kBlingGlow, Short::Own, Long::NoOp },
    { 14, Short::Stub, Long::Stub },
    { kBluesyVignette, Short::Preparing, Long::Body },
    { kAntiqueTone, Short::Own, Long::Stub },
    { 17, Short::Stub, Long::Stub },
    { kGreyContrast, Short::Own, Long::Stub },
    { kToyCamera, Short::Own, Long::Stub },
    { 20, Short::Stub, Long::Stub },
    { kScreenTint, Short::Own, Long::Stub },
    { 22, Short::Stub, Long::Stub },
    { kAgedTexture, Short::Own, Long::NoOp },
    { kScatter, Short::Wrapper, Long::Body },
    { kBokehLights, Short::Preparing, Long::Body },
    { kHeartBokeh, Short::Preparing, Long::Body },
    { 27, Short::Stub, Long::Stub },
    { 28, Short::Stub, Long::Stub },
    { 29, Short::Stub, Long::Stub },
    { 30, Short::Stub, Long::Stub },
    { kPencilSketch, Short::Wrapper, Long::Body },
    { kInkSketch, Short::Wrapper, Long::Body },
    { kGoldenTone, Short::Own, Long::Stub },
    { kWashedWarm, Short::Own, Long::Stub },
    { kVividFocus, Short::Own, Long::Stub },
    { kVintage, Short::Own, Long::Stub },
    { kChic, Short::Own, Long::Stub },
    { 38, Short::Copy, Long::Stub },
    { 39, Short::Copy, Long::Stub },
    { kInvert, Short::Wrapper, Long::Body },
    { kMaskedSoftFocus, Short::Stub, Long::Body },
    { kCrumpledPaper, Short::Preparing, Long::Body },
    { 43, Short::Stub, Long::Stub },
    { kCrossProcess, Short::Wrapper, Long::Body },
    { kTonedMono, Short::Preparing, Long::Body },
    { 46, Short::Stub, Long::Stub },
    { kRegionLevels, Short::Wrapper, Long::Body },
};
// A filter added to the count without a row here stops the build. Only the number of rows is
// compared, so list each index from 0 to 47 once.
static_assert(std::size(kRows) == kCameraFilterCount);

// A clock that stands still: two runs that are compared byte by byte then see the same time,
// however long the first one took.
uint32_t FixedClock()
{
    return 1234567;
}

// The clock is set through a free function and so outlives the fixture object; it is set before
// every test here and cleared after it, which keeps the fixed time from reaching tests outside
// this fixture.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { SetFilterClock(&FixedClock); }
    void TearDown() override { SetFilterClock(nullptr); }

    // Auxiliary buffers as large as any filter reads (three bytes a pixel, rows at the stride).
    struct Buffers {
        std::vector<uint8_t> data[5];
        // Each byte depends on its position alone, so the five buffers are alike and two sets made
        // from one picture are equal. The values run 7, 38, 69 and so on, wrapping after 255 at
        // position 8 to 30 at position 9; since 31 is odd, 256 positions pass before they repeat.
        explicit Buffers(const Picture& p)
        {
            for (auto& d : data) {
                d.resize(p.bytes.size());
                for (size_t i = 0; i < d.size(); ++i)
                    d[i] = static_cast<uint8_t>(i * 31 + 7);
            }
        }
    };

    // Fills the long form's parameter block and calls its entry. The long form takes p1 to p3 by
    // address; here these are the addresses of this function's own copies, good until it returns,
    // so anything a filter writes to them is lost. With buffers null the five buffer fields keep
    // the defaults of the struct, which is how the tests ask for a run without auxiliary images.
    static int32_t RunLong(int32_t index, const Picture& in, Picture& out, Buffers* buffers, int32_t p1 = 0,
        int32_t p2 = 0, int32_t p3 = 0)
    {
        CameraFilterParamsEx params;
        params.index = index;
        params.source = const_cast<uint8_t*>(in.bytes.data());
        params.destination = out.bytes.data();
        params.width = in.width;
        params.height = in.height;
        params.sourceStride = in.stride;
        params.destinationStride = out.stride;
        params.p1 = &p1;
        params.p2 = &p2;
        params.p3 = &p3;
        if (buffers) {
            params.buffer1 = buffers->data[0].data();
            params.buffer2 = buffers->data[1].data();
            params.buffer3 = buffers->data[2].data();
            params.buffer4 = buffers->data[3].data();
            params.buffer5 = buffers->data[4].data();
        }
        return RunCameraFilterEx(&params);
    }
};

TEST_F(DispatchTest, EveryIndexAnswersAsItsRowSays)
{
    Picture in(12, 10);
    in.FillPattern();
    Buffers buffers(in);
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.index);
        Picture viaShort(12, 10), viaLong(12, 10);
        // A known start value: byte 0 still being 1 shows that a stub wrote nothing there, and the
        // long form's whole picture can be compared with a fresh one filled alike.
        viaShort.Fill(1, 2, 3);
        viaLong.Fill(1, 2, 3);
        // p1 is 1 because the tile mosaic refuses 0 as a tile size, and its row expects done.
        CameraFilterParams params = ParamsFor(row.index, in, viaShort, 1, 0, 0);
        // The sketches draw noise from the generator as the process left it.
        SeedFilterRandom(77);
        const int32_t shortResult = RunCameraFilter(&params);
        EXPECT_EQ(shortResult, row.shortForm == Short::Stub ? kCameraFilterNotImplemented : kCameraFilterDone);
        if (row.shortForm == Short::Stub) {
            EXPECT_EQ(viaShort.bytes[0], 1);
        } else if (row.shortForm == Short::Copy) {
            EXPECT_EQ(viaShort.bytes, in.bytes);
        }

        const int32_t longResult = RunLong(row.index, in, viaLong, &buffers, 1, 0, 0);
        EXPECT_EQ(longResult, row.longForm == Long::Stub ? kCameraFilterNotImplemented : kCameraFilterDone);
        if (row.longForm != Long::Body) {
            // Stubs and no-ops leave the destination untouched.
            Picture untouched(12, 10);
            untouched.Fill(1, 2, 3);
            EXPECT_EQ(viaLong.bytes, untouched.bytes);
        }

        if (row.shortForm == Short::Wrapper) {
            // A wrapper is exactly the long form with no auxiliary buffers.
            Picture direct(12, 10);
            // The short run may have used up numbers from the generator; without the same seed
            // again, a sketch would draw other noise and differ from viaShort.
            SeedFilterRandom(77);
            EXPECT_EQ(RunLong(row.index, in, direct, nullptr, 1, 0, 0), kCameraFilterDone);
            EXPECT_EQ(direct.bytes, viaShort.bytes);
        }
        if (row.shortForm == Short::Preparing) {
            // The long form needs the images the preparing wrapper builds.
            Picture direct(12, 10);
            EXPECT_EQ(RunLong(row.index, in, direct, nullptr), kCameraFilterBadArguments);
        }
    }
}

// Each entry reaches the filter its row names: a swapped pair of rows would still answer with
// the right kinds, so every filter's output through the entry is compared with a direct call.
TEST_F(DispatchTest, EveryEntryCallsItsOwnFilter)
{
    // body is the long form's function, null where that is a stub or does nothing; own is the
    // short form's, null where that is a wrapper or a stub. Only the preparing filters have both.
    // Indices that are stubs in both forms and the two copies are not listed.
    struct Entry {
        int32_t index;
        LongFilter body;
        ShortFilter own;
    };
    const Entry entries[] = {
        { kTileMosaic, FilterTileMosaic, nullptr },
        { kSpotlightVignette, FilterSpotlightVignette, nullptr },
        { kSoftGlow, FilterSoftGlow, nullptr },
        { kGreyStretch, FilterGreyStretch, nullptr },
        { kVividContrast, FilterVividContrast, nullptr },
        { kBlueInversion, FilterBlueInversion, nullptr },
        { kHatchSketch, FilterHatchSketch, nullptr },
        { kTexturedPainting, FilterTexturedPainting, nullptr },
        { kCartoonEdges, FilterCartoonEdges, nullptr },
        { kVanillaTone, FilterVanillaTone, nullptr },
        { kOldPhotoFrame, FilterOldPhotoFrame, nullptr },
        { kClearVignette, nullptr, FilterClearVignette },
        { kBlingGlow, nullptr, FilterBlingGlow },
        { kBluesyVignette, FilterBluesyVignette, PrepareBluesyVignette },
        { kAntiqueTone, nullptr, FilterAntiqueTone },
        { kGreyContrast, nullptr, FilterGreyContrast },
        { kToyCamera, nullptr, FilterToyCamera },
        { kScreenTint, nullptr, FilterScreenTint },
        { kAgedTexture, nullptr, FilterAgedTexture },
        { kScatter, FilterScatter, nullptr },
        { kBokehLights, FilterBokehLights, PrepareBokehLights },
        { kHeartBokeh, FilterHeartBokeh, PrepareHeartBokeh },
        { kPencilSketch, FilterPencilSketch, nullptr },
        { kInkSketch, FilterInkSketch, nullptr },
        { kGoldenTone, nullptr, FilterGoldenTone },
        { kWashedWarm, nullptr, FilterWashedWarm },
        { kVividFocus, nullptr, FilterVividFocus },
        { kVintage, nullptr, FilterVintage },
        { kChic, nullptr, FilterChic },
        { kInvert, FilterInvert, nullptr },
        { kMaskedSoftFocus, FilterMaskedSoftFocus, nullptr },
        { kCrumpledPaper, FilterCrumpledPaper, PrepareCrumpledPaper },
        { kCrossProcess, FilterCrossProcess, nullptr },
        { kTonedMono, FilterTonedMono, PrepareTonedMono },
        { kRegionLevels, AdjustRegionLevels, nullptr },
    };
    Picture in(24, 20);
    in.FillPattern();
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        if (e.body) {
            EXPECT_EQ(CameraFilterTable16[static_cast<size_t>(e.index)], e.body);
            Picture viaEntry(24, 20), direct(24, 20);
            // Two equal sets, so that a filter which writes into its buffers cannot change what
            // the second run reads.
            Buffers forEntry(in), forDirect(in);
            SeedFilterRandom(5);
            EXPECT_EQ(RunLong(e.index, in, viaEntry, &forEntry, 1, 0, 0), kCameraFilterDone);
            SeedFilterRandom(5);
            int32_t p1 = 1, p2 = 0, p3 = 0;
            auto* b = forDirect.data;
            // Destination comes before source, for the pointers and again for the strides, unlike
            // the parameter block, whose fields are set by name. The five buffers follow p1 to p3,
            // and two zeros end the sixteen arguments.
            EXPECT_EQ(e.body(direct.bytes.data(), in.bytes.data(), in.width, in.height, direct.stride, in.stride, &p1,
                          &p2, &p3, b[0].data(), b[1].data(), b[2].data(), b[3].data(), b[4].data(), 0, 0),
                kCameraFilterDone);
            EXPECT_EQ(viaEntry.bytes, direct.bytes);
        }
        if (e.own) {
            EXPECT_EQ(CameraFilterTable9[static_cast<size_t>(e.index)], e.own);
            Picture viaEntry(24, 20), direct(24, 20);
            CameraFilterParams params = ParamsFor(e.index, in, viaEntry, 1, 0, 0);
            SeedFilterRandom(5);
            EXPECT_EQ(RunCameraFilter(&params), kCameraFilterDone);
            SeedFilterRandom(5);
            EXPECT_EQ(
                e.own(direct.bytes.data(), in.bytes.data(), in.width, in.height, direct.stride, in.stride, 1, 0, 0),
                kCameraFilterDone);
            EXPECT_EQ(viaEntry.bytes, direct.bytes);
        }
    }
}

// Each case starts from a valid invert call and spoils one field, so the refusal can only come
// from that field. The strides are one byte short: 4 × 3 − 1 = 11 for rows of 12. A 9 left in the
// first byte shows that the filter had not started on the picture.
TEST_F(DispatchTest, EntryPointsRefuseBadArgumentsBeforeAnyWork)
{
    Picture in(4, 3), out(4, 3);
    out.Fill(9, 9, 9);
    struct Case {
        const char* name;
        void (*spoil)(CameraFilterParams&);
    };
    const Case cases[] = {
        { "source stride too small", [](CameraFilterParams& p) { p.sourceStride = p.width * 3 - 1; } },
        { "destination stride too small", [](CameraFilterParams& p) { p.destinationStride = p.width * 3 - 1; } },
        { "null source", [](CameraFilterParams& p) { p.source = nullptr; } },
        { "null destination", [](CameraFilterParams& p) { p.destination = nullptr; } },
        { "index past the tables", [](CameraFilterParams& p) { p.index = 48; } },
        { "negative index", [](CameraFilterParams& p) { p.index = -1; } },
        { "no width", [](CameraFilterParams& p) { p.width = 0; } },
        { "negative height", [](CameraFilterParams& p) { p.height = -2; } },
    };
    for (const Case& c : cases) {
        CameraFilterParams params = ParamsFor(kInvert, in, out);
        c.spoil(params);
        EXPECT_EQ(RunCameraFilter(&params), kCameraFilterBadArguments) << c.name;
        EXPECT_EQ(out.bytes[0], 9) << c.name;
    }
    EXPECT_EQ(RunCameraFilter(nullptr), kCameraFilterBadArguments);
    EXPECT_EQ(RunCameraFilterPacked(nullptr), kCameraFilterBadArguments);
    EXPECT_EQ(RunCameraFilterEx(nullptr), kCameraFilterBadArguments);
}

TEST_F(DispatchTest, IndexTenReturnsTwoThroughEveryEntry)
{
    Picture in(3, 3), out(3, 3);
    CameraFilterParams params = ParamsFor(10, in, out);
    EXPECT_EQ(RunCameraFilter(&params), kCameraFilterNotImplemented);
    EXPECT_EQ(RunLong(10, in, out, nullptr), kCameraFilterNotImplemented);
    // Three pixels of four bytes make rows of 12 and 36 bytes in all. The pitch has to be valid,
    // or the call could be refused for that instead of being answered by its index.
    std::vector<uint8_t> surface(3 * 4 * 3);
    params.source = params.destination = surface.data();
    params.sourceStride = params.destinationStride = 12;
    EXPECT_EQ(RunCameraFilterPacked(&params), kCameraFilterNotImplemented);
}

TEST_F(DispatchTest, PackedCopyKeepsTheSurfaceAndItsFourthBytes)
{
    // Rows of 20 bytes at a pitch of 28 leave 8 bytes of padding each; comparing the whole surface
    // covers them as well as the fourth bytes.
    const int32_t w = 5, h = 3, pitch = w * 4 + 8;
    std::vector<uint8_t> surface(static_cast<size_t>(pitch) * h);
    for (size_t i = 0; i < surface.size(); ++i)
        surface[i] = static_cast<uint8_t>(i * 13 + 5);
    const std::vector<uint8_t> before = surface;
    for (int32_t index : { 38, 39 }) {
        CameraFilterParams params;
        params.index = index;
        params.source = params.destination = surface.data();
        params.width = w;
        params.height = h;
        params.sourceStride = params.destinationStride = pitch;
        EXPECT_EQ(RunCameraFilterPacked(&params), kCameraFilterDone);
        EXPECT_EQ(surface, before);
    }
}

TEST_F(DispatchTest, PackedEntryConvertsChannelOrderAroundTheFilter)
{
    // Invert through the packed entry: blue, green, red, x in; each colour byte inverted, x kept.
    std::vector<uint8_t> surface = { 10, 20, 30, 99, 200, 100, 0, 77 };
    CameraFilterParams params;
    params.index = kInvert;
    params.source = params.destination = surface.data();
    params.width = 2;
    params.height = 1;
    params.sourceStride = params.destinationStride = 8;
    EXPECT_EQ(RunCameraFilterPacked(&params), kCameraFilterDone);
    EXPECT_EQ(surface, (std::vector<uint8_t> { 245, 235, 225, 99, 55, 155, 255, 77 }));
    // A pitch that cannot hold four bytes a pixel is refused.
    params.sourceStride = params.destinationStride = 7;
    EXPECT_EQ(RunCameraFilterPacked(&params), kCameraFilterBadArguments);
}

// Presets join an editor effect id to a filter index and its parameters. Only 228 passes a
// parameter: index 0, the tile mosaic, with tiles of 15. No filter runs here, so the fixture is
// not needed.
TEST(CameraPresets, TableAsTheEditorDefinesIt)
{
    struct Expected {
        int32_t effectId, index, p1;
        const char16_t* name;
    };
    const Expected expected[]
        = { { 213, 12, 0, u"클리어" }, { 214, 19, 0, u"토이" }, { 215, 13, 0, u"블링블링" }, { 216, 37, 0, u"시크" },
              { 217, 9, 0, u"바닐라" }, { 218, 34, 0, u"시에스타" }, { 219, 33, 0, u"써니" }, { 220, 26, 0, u"러블리" },
              { 221, 25, 0, u"스위티" }, { 222, 21, 0, u"로맨틱" }, { 223, 35, 0, u"캔디" }, { 224, 16, 0, u"엔틱" },
              { 225, 36, 0, u"빈티지" }, { 226, 15, 0, u"블루지" }, { 227, 23, 0, u"1960" }, { 228, 0, 15, u"타일" } };
    ASSERT_EQ(std::size(expected), kCameraPresets.size());
    for (const Expected& e : expected) {
        const CameraPreset* preset = FindCameraPreset(e.effectId);
        ASSERT_NE(preset, nullptr) << e.effectId;
        EXPECT_EQ(preset->index, e.index) << e.effectId;
        EXPECT_EQ(preset->p1, e.p1) << e.effectId;
        EXPECT_EQ(preset->p2, 0);
        EXPECT_EQ(preset->p3, 0);
        EXPECT_EQ(std::u16string_view(preset->displayName), std::u16string_view(e.name));
    }
    EXPECT_EQ(FindCameraPreset(212), nullptr);
}

} // namespace
} // namespace camfilter
