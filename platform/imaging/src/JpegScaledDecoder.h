#pragma once

// Reduced-size decoding (1/4 and 1/8) of baseline JPEGs, with the entropy-coded data split
// over threads. Huffman decoding costs the same at every DCT scale and is most of a scaled
// decode, so it is what gets split: at restart markers when the file has them, otherwise at
// arbitrary points that a speculative pass brings back into step with the true bit stream
// (Huffman codes resynchronise within a few blocks).

#include <cstddef>
#include <cstdint>

#include "ltkrn.h"

struct jpeg_decompress_struct;

namespace imaging {

// Decodes the scan whose entropy-coded data starts at `entropy` (up to `size` bytes: the rest
// of the file) into `out`, which the caller has allocated at the scaled size (rounded up) with
// 8 (grey pictures), 24 or 32 bits. `header` is a decompressor that has read the header.
// The data is taken a window at a time (`window` bytes, 0 for the usual 512 KB; more while a
// restart interval does not fit), unstuffed and decoded before the next is read, so the scan
// is never held whole. `chunks` is the number of pieces a window is split into (0: a few per
// free core; a scan under 512 KB, or fewer than four cores free of other work, is left to
// libjpeg, which is faster alone).
// LTERR_NOT_SUPPORTED for what it does not decode (progressive, arithmetic, 12-bit, CMYK,
// other scales or samplings) and LTERR_BAD_DATA for damaged data: the caller then decodes
// with libjpeg, which has read nothing past the header.
int DecodeJpegScaled(const jpeg_decompress_struct& header, const uint8_t* entropy, size_t size, unsigned denom,
    int chunks, LTBITMAP* out, size_t window = 0);

// The cores free for a decode's threads: `cores` less the threads the system has runnable
// besides the caller, by /proc/loadavg's text (all of them when it cannot be read).
int FreeCoresFrom(const char* loadavg, int cores);

// The same from a file: the `size` bytes from `offset` are read a window at a time into the
// buffer the decode works in (unstuffed there). LTERR_FILE_READ when they cannot be read.
int DecodeJpegScaledFile(const jpeg_decompress_struct& header, int fd, uint64_t offset, size_t size, unsigned denom,
    int chunks, LTBITMAP* out, size_t window = 0);

// Whether DecodeJpegScaled with chunks 0 takes a scan of about `size` bytes (what it decodes,
// the size, the free cores): asked before the file is mapped for it.
bool WantsThreadedDecode(const jpeg_decompress_struct& header, size_t size, unsigned denom);

// The same from a whole JPEG in memory at the scale given, split into `chunks` pieces a window
// (tests choose them; JpegCodec.cpp).
int DecodeJpegScaledMemory(const uint8_t* data, size_t size, unsigned denom, int32_t bits, int order, int chunks,
    LTBITMAP* out, size_t window = 0);

} // namespace imaging
