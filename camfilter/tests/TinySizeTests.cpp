#include "camfilter/FilterRandom.h"
#include "TestImage.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace camfilter {
namespace {

using test::ParamsFor;
using test::Picture;

struct Size {
    int32_t width, height;
};

// Single pixels, rows, columns, and widths that are no multiple of any block or tile.
constexpr Size kSizes[] = { { 1, 1 }, { 1, 9 }, { 9, 1 }, { 2, 2 }, { 3, 2 }, { 5, 3 }, { 17, 13 }, { 4, 11 } };

struct ParamSet {
    int32_t p1, p2, p3;
};

// Ordinary values, and the extremes an effect property could carry.
constexpr ParamSet kParamSets[] = { { 0, 0, 0 }, { 15, 3, 1 }, { -5, 100, 7 }, { 24, 1, 0 },
    { INT32_MAX, INT32_MIN, INT32_MAX }, { INT32_MIN, INT32_MAX, INT32_MIN } };

uint32_t FixedClock()
{
    return 42;
}

class TinySizeTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { SetFilterClock(&FixedClock); }
    void TearDown() override { SetFilterClock(nullptr); }
};

// Buffers end exactly after their last byte, so the sanitizer catches any access outside them.
TEST_P(TinySizeTest, StaysInsideItsBuffersThroughEveryEntry)
{
    const int32_t index = GetParam();
    for (const Size size : kSizes) {
        for (const ParamSet params : kParamSets) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " p1=" << params.p1);
            for (int32_t padding : { 0, 5 }) {
                Picture in(size.width, size.height, padding);
                Picture out(size.width, size.height, padding);
                in.FillPattern();
                CameraFilterParams call = ParamsFor(index, in, out, params.p1, params.p2, params.p3);
                const int32_t result = RunCameraFilter(&call);
                EXPECT_TRUE(result == kCameraFilterDone || result == kCameraFilterNotImplemented
                    || (index == kTileMosaic && params.p1 < 1 && result == kCameraFilterBadArguments))
                    << result;

                // In place, as the editor calls the packed entry.
                Picture same(size.width, size.height, padding);
                same.FillPattern();
                call = ParamsFor(index, same, same, params.p1, params.p2, params.p3);
                RunCameraFilter(&call);

                // Long form, with auxiliary buffers of exactly the image's size.
                std::vector<uint8_t> aux[5];
                for (auto& a : aux) {
                    a.assign(static_cast<size_t>(size.width) * size.height * 3, 0);
                    for (size_t i = 0; i < a.size(); ++i)
                        a[i] = static_cast<uint8_t>(i * 37);
                }
                int32_t p1 = params.p1, p2 = params.p2, p3 = params.p3;
                CameraFilterParamsEx ex;
                ex.index = index;
                ex.source = in.bytes.data();
                ex.destination = out.bytes.data();
                ex.width = size.width;
                ex.height = size.height;
                ex.sourceStride = in.stride;
                // The masked soft focus reads its mask at the destination stride.
                ex.destinationStride = size.width * 3;
                Picture packedOut(size.width, size.height);
                ex.destination = packedOut.bytes.data();
                ex.p1 = &p1;
                ex.p2 = &p2;
                ex.p3 = &p3;
                ex.buffer1 = aux[0].data();
                ex.buffer2 = aux[1].data();
                ex.buffer3 = aux[2].data();
                ex.buffer4 = aux[3].data();
                ex.buffer5 = aux[4].data();
                RunCameraFilterEx(&ex);
            }

            // The packed entry on a 32-bit surface with exactly its pixels.
            std::vector<uint8_t> surface(static_cast<size_t>(size.width) * 4 * size.height);
            for (size_t i = 0; i < surface.size(); ++i)
                surface[i] = static_cast<uint8_t>(i * 11);
            CameraFilterParams packed;
            packed.index = index;
            packed.source = packed.destination = surface.data();
            packed.width = size.width;
            packed.height = size.height;
            packed.sourceStride = packed.destinationStride = size.width * 4;
            packed.p1 = params.p1;
            packed.p2 = params.p2;
            packed.p3 = params.p3;
            RunCameraFilterPacked(&packed);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFilters, TinySizeTest, ::testing::Range(0, kCameraFilterCount));

} // namespace
} // namespace camfilter
