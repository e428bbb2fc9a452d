#pragma once

// The seam for image codecs: PNG and BMP are built in; the imaging layer registers the others
// (JPEG, GIF, TIFF ...) here, and Image::FromFile, Image::Save and GetImageEncoders use them.

#include "gdiplus.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Gdiplus::codecs {

// Decoded or to-be-encoded pixels: straight (not premultiplied) ARGB, top row first.
struct Pixels {
    int width { 0 };
    int height { 0 };
    PixelFormat format { PixelFormat32bppARGB };
    std::vector<uint32_t> argb;
    GUID rawFormat {};
    REAL dpiX { 96 };
    REAL dpiY { 96 };
    // Set by the caller before decoding: a picture whose data runs out is answered with the rows
    // that decoded (the rest the decoder's filler) instead of failing.
    bool keepCut { false };
};

using DecodeFn = bool (*)(const uint8_t* data, size_t size, Pixels& out);
using EncodeFn = bool (*)(const Pixels& in, const EncoderParameters* params, std::vector<uint8_t>& out);

struct Codec {
    CLSID clsid;
    GUID format;
    const WCHAR* name;
    const WCHAR* extension; // "*.PNG"
    const WCHAR* mime; // "image/png"
    const BYTE* signature; // first bytes of a file in this format
    size_t signatureSize;
    DecodeFn decode; // null when it only encodes
    EncodeFn encode; // null when it only decodes
};

// Adds a codec, or replaces the one with the same CLSID.
void RegisterCodec(const Codec& codec);

} // namespace Gdiplus::codecs
