#pragma once

#include "wintypes.h"

namespace content {

// The clipboard's CF_DIB block made from a device-dependent bitmap: a 40-byte
// BITMAPINFOHEADER, a colour table for 8 bits and fewer, then the rows bottom up, all in
// one global block the caller owns (the clipboard takes it over). Null for a null bitmap,
// for BI_BITFIELDS, or when the bits cannot be read.
HGLOBAL CreatePackedDIB(HBITMAP bitmap, DWORD compression);

} // namespace content
