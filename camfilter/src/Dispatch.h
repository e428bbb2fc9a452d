/*
 * Gives each filter number from 0 to 47 one entry in each of two constant tables, one for the
 * short signature and one for the long. A filter written in the long form also fits the short
 * table, either through Wrapper or through its own preparing function when it needs auxiliary
 * images. Numbers with no body for a signature hold a stub, so both tables keep the same
 * numbering.
 */
#pragma once

#include "Filters.h"

#include <array>
#include <cstring>

namespace camfilter {

// A short-form entry that hands its parameters by address to the long form.
template <LongFilter Body> int32_t Wrapper(CAMFILTER_SHORT_ARGS)
{
    // The addresses are those of this call's own copies, so they are valid only until Body returns
    // and whatever Body writes through them is lost. With the buffers null, a body that needs them
    // cannot go through here: FilterBluesyVignette would return kCameraFilterBadArguments, which
    // is why slot 15 holds PrepareBluesyVignette.
    return Body(destination, source, width, height, destinationStride, sourceStride, &p1, &p2, &p3, nullptr, nullptr,
        nullptr, nullptr, nullptr, 0, 0);
}

int32_t ShortStub(CAMFILTER_SHORT_ARGS);
int32_t LongStub(CAMFILTER_LONG_ARGS);
int32_t LongNoOp(CAMFILTER_LONG_ARGS);
int32_t CopySource(CAMFILTER_SHORT_ARGS);

// The position is the filter number, so an entry may be replaced but not inserted or removed. A
// shorter list would still build, and its tail would be null pointers.
inline constexpr std::array<ShortFilter, 48> CameraFilterTable9 {
    Wrapper<FilterTileMosaic>, // 0
    Wrapper<FilterSpotlightVignette>, // 1
    Wrapper<FilterSoftGlow>, // 2
    Wrapper<FilterGreyStretch>, // 3
    Wrapper<FilterVividContrast>, // 4
    Wrapper<FilterBlueInversion>, // 5
    ShortStub, // 6
    ShortStub, // 7
    Wrapper<FilterCartoonEdges>, // 8
    Wrapper<FilterVanillaTone>, // 9
    ShortStub, // 10
    ShortStub, // 11
    FilterClearVignette, // 12
    FilterBlingGlow, // 13
    ShortStub, // 14
    PrepareBluesyVignette, // 15
    FilterAntiqueTone, // 16
    ShortStub, // 17
    FilterGreyContrast, // 18
    FilterToyCamera, // 19
    ShortStub, // 20
    FilterScreenTint, // 21
    ShortStub, // 22
    FilterAgedTexture, // 23
    Wrapper<FilterScatter>, // 24
    PrepareBokehLights, // 25
    PrepareHeartBokeh, // 26
    ShortStub, // 27
    ShortStub, // 28
    ShortStub, // 29
    ShortStub, // 30
    Wrapper<FilterPencilSketch>, // 31
    Wrapper<FilterInkSketch>, // 32
    FilterGoldenTone, // 33
    FilterWashedWarm, // 34
    FilterVividFocus, // 35
    FilterVintage, // 36
    FilterChic, // 37
    CopySource, // 38
    CopySource, // 39
    Wrapper<FilterInvert>, // 40
    ShortStub, // 41
    PrepareCrumpledPaper, // 42
    ShortStub, // 43
    Wrapper<FilterCrossProcess>, // 44
    PrepareTonedMono, // 45
    ShortStub, // 46
    Wrapper<AdjustRegionLevels>, // 47
};

// A number can be real in one table and a stub in the other: 6, 7, 11 and 41 have a body only
// here, while 12 and 16 have one only in the short table.
inline constexpr std::array<LongFilter, 48> CameraFilterTable16 {
    FilterTileMosaic, // 0
    FilterSpotlightVignette, // 1
    FilterSoftGlow, // 2
    FilterGreyStretch, // 3
    FilterVividContrast, // 4
    FilterBlueInversion, // 5
    FilterHatchSketch, // 6
    FilterTexturedPainting, // 7
    FilterCartoonEdges, // 8
    FilterVanillaTone, // 9
    LongStub, // 10
    FilterOldPhotoFrame, // 11
    LongStub, // 12
    LongNoOp, // 13
    LongStub, // 14
    FilterBluesyVignette, // 15
    LongStub, // 16
    LongStub, // 17
    LongStub, // 18
    LongStub, // 19
    LongStub, // 20
    LongStub, // 21
    LongStub, // 22
    LongNoOp, // 23
    FilterScatter, // 24
    FilterBokehLights, // 25
    FilterHeartBokeh, // 26
    LongStub, // 27
    LongStub, // 28
    LongStub, // 29
    LongStub, // 30
    FilterPencilSketch, // 31
    FilterInkSketch, // 32
    LongStub, // 33
    LongStub, // 34
    LongStub, // 35
    LongStub, // 36
    LongStub, // 37
    LongStub, // 38
    LongStub, // 39
    FilterInvert, // 40
    FilterMaskedSoftFocus, // 41
    FilterCrumpledPaper, // 42
    LongStub, // 43
    FilterCrossProcess, // 44
    FilterTonedMono, // 45
    LongStub, // 46
    AdjustRegionLevels, // 47
};

} // namespace camfilter
