/*
 * Brings stored masks, colour images and square assets to the picture's size. All three public
 * functions end in AtSize, which allocates the result and returns it to the caller.
 */
#include "FilterCommon.h"

#include <algorithm>
#include <cstring>

namespace camfilter {

namespace {

FilterImage AtSize(
    const uint8_t* stored, int32_t storedWidth, int32_t storedHeight, int32_t channels, int32_t width, int32_t height)
{
    FilterImage result = InitImage(width, height, channels);
    // The stored bytes are described as tightly packed, so the stride is width times channels with
    // no row padding.
    FilterImage source = DescribeImage(stored, storedWidth, storedHeight, channels, storedWidth * channels);
    if (storedWidth == width && storedHeight == height)
        CopyImage(source, result);
    else
        ResizeImage(source, result);
    return result;
}

} // namespace

FilterImage MaskAtSize(const uint8_t* stored, int32_t storedWidth, int32_t storedHeight, int32_t width, int32_t height)
{
    return AtSize(stored, storedWidth, storedHeight, 1, width, height);
}

FilterImage ColourAtSize(const uint8_t* stored, int32_t storedSize, int32_t width, int32_t height)
{
    return AtSize(stored, storedSize, storedSize, 3, width, height);
}

FilterImage FitSquareAsset(
    const uint8_t* stored, int32_t storedSize, int32_t channels, int32_t width, int32_t height, bool keepProportions)
{
    // A square picture has nothing to cut off, and a picture of the stored size needs only a copy.
    if (!keepProportions || width == height || (width == storedSize && height == storedSize))
        return AtSize(stored, storedSize, storedSize, channels, width, height);
    const int32_t side = std::max(width, height);
    FilterImage square = AtSize(stored, storedSize, storedSize, channels, side, side);
    FilterImage result = InitImage(width, height, channels);
    // For a 400 × 300 picture the square has side 400, and the cut starts at row 50, column 0.
    CropImageAt(square, result, (side - height) / 2, (side - width) / 2);
    return result;
}

} // namespace camfilter
