/*
 * Checks a filter request, looks its function up by index in one of two tables and turns the
 * outcome into a result code. The tables serve the short and the long parameter records; the
 * packed route also converts a 32-bit surface to tight 24-bit rows, runs the short filter on those
 * and converts back. Validation has to come first, because the index and strides are used
 * unchecked after it.
 */
#include "camfilter/CameraFilter.h"

#include "Dispatch.h"
#include "PixelOps.h"
#include "Progress.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace camfilter {

int32_t ShortStub(CAMFILTER_SHORT_ARGS)
{
    return kCameraFilterNotImplemented;
}

int32_t LongStub(CAMFILTER_LONG_ARGS)
{
    return kCameraFilterNotImplemented;
}

// Unlike LongStub this reports success, though it writes nothing to the destination.
int32_t LongNoOp(CAMFILTER_LONG_ARGS)
{
    return kCameraFilterDone;
}

// Memmove is used because source and destination may overlap.
int32_t CopySource(CAMFILTER_SHORT_ARGS)
{
    if (destination == source)
        return kCameraFilterDone;
    // Equal strides allow one block copy, row padding included. With width 10, height 4 and stride
    // 32 it takes 3 × 32 + 30 = 126 bytes, not 128.
    if (destinationStride == sourceStride) {
        // The last row is copied to its pixels only: the row padding may end the buffer.
        size_t bytes = static_cast<size_t>(height - 1) * destinationStride + static_cast<size_t>(width) * 3;
        std::memmove(destination, source, bytes);
        return kCameraFilterDone;
    }
    for (int32_t y = 0; y < height; ++y)
        std::memmove(destination + static_cast<size_t>(y) * destinationStride,
            source + static_cast<size_t>(y) * sourceStride, static_cast<size_t>(width) * 3);
    return kCameraFilterDone;
}

namespace {

bool ValidCall(int32_t index, const uint8_t* source, const uint8_t* destination, int32_t width, int32_t height,
    int32_t sourceStride, int32_t destinationStride, int32_t bytesPerPixel)
{
    if (index < 0 || index >= kCameraFilterCount || !source || !destination || width < 1 || height < 1)
        return false;
    // The product is formed in 64 bits so that a huge width cannot wrap and pass. As it is at
    // least 3, zero and negative strides fail too.
    const int64_t rowBytes = static_cast<int64_t>(width) * bytesPerPixel;
    return sourceStride >= rowBytes && destinationStride >= rowBytes;
}

} // namespace

int32_t RunCameraFilter(const CameraFilterParams* params)
{
    if (!params
        || !ValidCall(params->index, params->source, params->destination, params->width, params->height,
            params->sourceStride, params->destinationStride, 3))
        return kCameraFilterBadArguments;
    try {
        // The table functions take the destination before the source, the reverse of the record's
        // order.
        return CameraFilterTable9[params->index](params->destination, params->source, params->width, params->height,
            params->destinationStride, params->sourceStride, params->p1, params->p2, params->p3);
    } catch (const std::bad_alloc&) {
        // Running out of memory shares the bad-arguments code, so that code alone does not prove a
        // faulty call.
        return kCameraFilterBadArguments;
    }
}

int32_t RunCameraFilterPacked(const CameraFilterParams* params)
{
    // The surfaces hold four bytes a pixel, so their pitch must cover width × 4.
    if (!params
        || !ValidCall(params->index, params->source, params->destination, params->width, params->height,
            params->sourceStride, params->destinationStride, 4))
        return kCameraFilterBadArguments;
    try {
        const int32_t width = params->width;
        const int32_t height = params->height;
        // This cannot overflow: ValidCall has shown that width × 4 fits within a 32-bit stride.
        const int32_t rowBytes = width * 3;
        // Both working buffers are fully written before they are read; no need to clear them.
        const size_t bytes = static_cast<size_t>(rowBytes) * height;
        auto packed = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        auto result = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        PackRgbRows(packed.get(), params->source, width, height, rowBytes, params->sourceStride);
        int32_t code = CameraFilterTable9[params->index](
            result.get(), packed.get(), width, height, rowBytes, rowBytes, params->p1, params->p2, params->p3);
        // Only a finished image goes back; a stub or a stopped filter leaves the surface as it was.
        if (code == kCameraFilterDone)
            UnpackRgbRows(params->destination, result.get(), width, height, params->destinationStride, rowBytes);
        return code;
    } catch (const std::bad_alloc&) {
        return kCameraFilterBadArguments;
    }
}

int32_t RunCameraFilterPacked(
    const CameraFilterParams* params, CameraFilterProgressCallback callback, void* user)
{
    // The scope object needs its name: an unnamed temporary would be destroyed before the filter
    // ran.
    ScopedCallProgress scope(callback, user);
    return RunCameraFilterPacked(params);
}

int32_t RunCameraFilterEx(const CameraFilterParamsEx* params)
{
    if (!params
        || !ValidCall(params->index, params->source, params->destination, params->width, params->height,
            params->sourceStride, params->destinationStride, 3))
        return kCameraFilterBadArguments;
    try {
        return CameraFilterTable16[params->index](params->destination, params->source, params->width, params->height,
            params->destinationStride, params->sourceStride, params->p1, params->p2, params->p3, params->buffer1,
            params->buffer2, params->buffer3, params->buffer4, params->buffer5, params->extra1, params->extra2);
    } catch (const std::bad_alloc&) {
        return kCameraFilterBadArguments;
    }
}

// Returns a pointer into the constant table, so it stays valid and is not to be freed; an unknown
// id gives null. Id 228 finds the tile preset, whose p1 is 15.
const CameraPreset* FindCameraPreset(int32_t effectId)
{
    for (const CameraPreset& preset : kCameraPresets)
        if (preset.effectId == effectId)
            return &preset;
    return nullptr;
}

} // namespace camfilter
