#pragma once

#include <cstdint>

// The filter bodies of the two dispatch tables. Short forms take their three
// parameters by value; long forms by address, with five auxiliary buffers and
// two ints. Both return the library's result codes.
namespace camfilter {

// Every filter takes the same arguments; most read only some of them.
#define CAMFILTER_SHORT_ARGS                                                                                           \
    [[maybe_unused]] uint8_t *destination, [[maybe_unused]] const uint8_t *source, [[maybe_unused]] int32_t width,     \
        [[maybe_unused]] int32_t height, [[maybe_unused]] int32_t destinationStride,                                   \
        [[maybe_unused]] int32_t sourceStride, [[maybe_unused]] int32_t p1, [[maybe_unused]] int32_t p2,               \
        [[maybe_unused]] int32_t p3
#define CAMFILTER_LONG_ARGS                                                                                            \
    [[maybe_unused]] uint8_t *destination, [[maybe_unused]] const uint8_t *source, [[maybe_unused]] int32_t width,     \
        [[maybe_unused]] int32_t height, [[maybe_unused]] int32_t destinationStride,                                   \
        [[maybe_unused]] int32_t sourceStride, [[maybe_unused]] int32_t *p1, [[maybe_unused]] int32_t *p2,             \
        [[maybe_unused]] int32_t *p3, [[maybe_unused]] uint8_t *buffer1, [[maybe_unused]] uint8_t *buffer2,            \
        [[maybe_unused]] uint8_t *buffer3, [[maybe_unused]] uint8_t *buffer4, [[maybe_unused]] uint8_t *buffer5,       \
        [[maybe_unused]] int32_t extra1, [[maybe_unused]] int32_t extra2

using ShortFilter = int32_t (*)(CAMFILTER_SHORT_ARGS);
using LongFilter = int32_t (*)(CAMFILTER_LONG_ARGS);

// Long-form bodies.
int32_t FilterTileMosaic(CAMFILTER_LONG_ARGS);
int32_t FilterSpotlightVignette(CAMFILTER_LONG_ARGS);
int32_t FilterSoftGlow(CAMFILTER_LONG_ARGS);
int32_t FilterGreyStretch(CAMFILTER_LONG_ARGS);
int32_t FilterVividContrast(CAMFILTER_LONG_ARGS);
int32_t FilterBlueInversion(CAMFILTER_LONG_ARGS);
int32_t FilterHatchSketch(CAMFILTER_LONG_ARGS);
int32_t FilterTexturedPainting(CAMFILTER_LONG_ARGS);
int32_t FilterCartoonEdges(CAMFILTER_LONG_ARGS);
int32_t FilterVanillaTone(CAMFILTER_LONG_ARGS);
int32_t FilterOldPhotoFrame(CAMFILTER_LONG_ARGS);
int32_t FilterBluesyVignette(CAMFILTER_LONG_ARGS);
int32_t FilterScatter(CAMFILTER_LONG_ARGS);
int32_t FilterBokehLights(CAMFILTER_LONG_ARGS);
int32_t FilterHeartBokeh(CAMFILTER_LONG_ARGS);
int32_t FilterPencilSketch(CAMFILTER_LONG_ARGS);
int32_t FilterInkSketch(CAMFILTER_LONG_ARGS);
int32_t FilterInvert(CAMFILTER_LONG_ARGS);
int32_t FilterMaskedSoftFocus(CAMFILTER_LONG_ARGS);
int32_t FilterCrumpledPaper(CAMFILTER_LONG_ARGS);
int32_t FilterCrossProcess(CAMFILTER_LONG_ARGS);
int32_t FilterTonedMono(CAMFILTER_LONG_ARGS);
int32_t AdjustRegionLevels(CAMFILTER_LONG_ARGS);

// Preparing wrappers: build the auxiliary images, then call the long form.
int32_t PrepareBluesyVignette(CAMFILTER_SHORT_ARGS);
int32_t PrepareBokehLights(CAMFILTER_SHORT_ARGS);
int32_t PrepareHeartBokeh(CAMFILTER_SHORT_ARGS);
int32_t PrepareCrumpledPaper(CAMFILTER_SHORT_ARGS);
int32_t PrepareTonedMono(CAMFILTER_SHORT_ARGS);

// Short-form bodies.
int32_t FilterClearVignette(CAMFILTER_SHORT_ARGS);
int32_t FilterBlingGlow(CAMFILTER_SHORT_ARGS);
int32_t FilterAntiqueTone(CAMFILTER_SHORT_ARGS);
int32_t FilterGreyContrast(CAMFILTER_SHORT_ARGS);
int32_t FilterToyCamera(CAMFILTER_SHORT_ARGS);
int32_t FilterScreenTint(CAMFILTER_SHORT_ARGS);
int32_t FilterAgedTexture(CAMFILTER_SHORT_ARGS);
int32_t FilterGoldenTone(CAMFILTER_SHORT_ARGS);
int32_t FilterWashedWarm(CAMFILTER_SHORT_ARGS);
int32_t FilterVividFocus(CAMFILTER_SHORT_ARGS);
int32_t FilterVintage(CAMFILTER_SHORT_ARGS);
int32_t FilterChic(CAMFILTER_SHORT_ARGS);

// The textured painting's plane steps: bytes 0, 1, 2 of each pixel to three planes (stepped
// by the first plane's stride) and back, and the texture mix of the values in low..high.
struct FilterImage;
void SplitChannels(const FilterImage& colour, FilterImage* planes[3]);
void MergeChannels(FilterImage* planes[3], FilterImage& colour);
void BlendTexturePlane(const FilterImage& plane, float a, const FilterImage& texture, float b, FilterImage& output,
    int32_t low, int32_t high);

} // namespace camfilter
