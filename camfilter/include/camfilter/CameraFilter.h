#pragma once

#include <array>
#include <cstdint>

// Camera-style effects over 24-bit pixel buffers: the entry points, parameter
// records, result codes, progress callback and the editor's presets.
namespace camfilter {

constexpr int32_t kCameraFilterDone = 0;
constexpr int32_t kCameraFilterBadArguments = 1;
constexpr int32_t kCameraFilterNotImplemented = 2;
constexpr int32_t kCameraFilterStopped = 3;

constexpr int32_t kCameraFilterCount = 48;

// The filters by their place in the entry tables. Places not named here hold stubs that
// answer kCameraFilterNotImplemented, except 38 and 39, whose short form copies the source.
enum CameraFilterIndex : int32_t {
    kTileMosaic = 0,
    kSpotlightVignette = 1,
    kSoftGlow = 2,
    kGreyStretch = 3,
    kVividContrast = 4,
    kBlueInversion = 5,
    kHatchSketch = 6,
    kTexturedPainting = 7,
    kCartoonEdges = 8,
    kVanillaTone = 9,
    kOldPhotoFrame = 11,
    kClearVignette = 12,
    kBlingGlow = 13,
    kBluesyVignette = 15,
    kAntiqueTone = 16,
    kGreyContrast = 18,
    kToyCamera = 19,
    kScreenTint = 21,
    kAgedTexture = 23,
    kScatter = 24,
    kBokehLights = 25,
    kHeartBokeh = 26,
    kPencilSketch = 31,
    kInkSketch = 32,
    kGoldenTone = 33,
    kWashedWarm = 34,
    kVividFocus = 35,
    kVintage = 36,
    kChic = 37,
    kInvert = 40,
    kMaskedSoftFocus = 41,
    kCrumpledPaper = 42,
    kCrossProcess = 44,
    kTonedMono = 45,
    kRegionLevels = 47,
};

// Returns kCameraFilterStopped (3) to stop the running filter; any other value lets it go on.
using CameraFilterProgressCallback = int32_t (*)(int32_t percent, void* user);

struct CameraFilterParams {
    int32_t index { 0 };
    uint8_t* source { nullptr };
    uint8_t* destination { nullptr };
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t sourceStride { 0 };
    int32_t destinationStride { 0 };
    int32_t p1 { 0 };
    int32_t p2 { 0 };
    int32_t p3 { 0 };
};

struct CameraFilterParamsEx {
    int32_t index { 0 };
    uint8_t* source { nullptr };
    uint8_t* destination { nullptr };
    int32_t width { 0 };
    int32_t height { 0 };
    int32_t sourceStride { 0 };
    int32_t destinationStride { 0 };
    int32_t* p1 { nullptr };
    int32_t* p2 { nullptr };
    int32_t* p3 { nullptr };
    uint8_t* buffer1 { nullptr };
    uint8_t* buffer2 { nullptr };
    uint8_t* buffer3 { nullptr };
    uint8_t* buffer4 { nullptr };
    uint8_t* buffer5 { nullptr };
    int32_t extra1 { 0 };
    int32_t extra2 { 0 };
};

// Source and destination hold 3-byte pixels (red, green, blue).
int32_t RunCameraFilter(const CameraFilterParams* params);
// Source and destination are 32-bit surfaces (blue, green, red, fourth byte); the
// fourth byte of the destination is left as it was.
int32_t RunCameraFilterPacked(const CameraFilterParams* params);
int32_t RunCameraFilterEx(const CameraFilterParamsEx* params);
// The same run with its own progress callback: the filter reports to it alone, never to the
// process-wide one, so runs on several threads do not see each other's progress or stop
// requests. A run the callback stopped answers kCameraFilterStopped and leaves the pixels.
int32_t RunCameraFilterPacked(
    const CameraFilterParams* params, CameraFilterProgressCallback callback, void* user);
void SetCameraFilterProgress(CameraFilterProgressCallback callback, void* user);

struct CameraPreset {
    int32_t effectId;
    const char16_t* displayName;
    int32_t index;
    int32_t p1;
    int32_t p2;
    int32_t p3;
};

constexpr std::array<CameraPreset, 16> kCameraPresets { {
    { 213, u"클리어", kClearVignette, 0, 0, 0 },
    { 214, u"토이", kToyCamera, 0, 0, 0 },
    { 215, u"블링블링", kBlingGlow, 0, 0, 0 },
    { 216, u"시크", kChic, 0, 0, 0 },
    { 217, u"바닐라", kVanillaTone, 0, 0, 0 },
    { 218, u"시에스타", kWashedWarm, 0, 0, 0 },
    { 219, u"써니", kGoldenTone, 0, 0, 0 },
    { 220, u"러블리", kHeartBokeh, 0, 0, 0 },
    { 221, u"스위티", kBokehLights, 0, 0, 0 },
    { 222, u"로맨틱", kScreenTint, 0, 0, 0 },
    { 223, u"캔디", kVividFocus, 0, 0, 0 },
    { 224, u"엔틱", kAntiqueTone, 0, 0, 0 },
    { 225, u"빈티지", kVintage, 0, 0, 0 },
    { 226, u"블루지", kBluesyVignette, 0, 0, 0 },
    { 227, u"1960", kAgedTexture, 0, 0, 0 },
    { 228, u"타일", kTileMosaic, 15, 0, 0 },
} };

const CameraPreset* FindCameraPreset(int32_t effectId);

} // namespace camfilter
