/*
 * Supplies JxrCodec() with a codec that answers information and decode requests with
 * LTERR_NOT_SUPPORTED, reading no data.
 */
#include "Codec.h"
namespace imaging {
namespace {
int NoInfo(const uint8_t*, size_t, LTFILEINFO*, bool, int32_t) { return LTERR_NOT_SUPPORTED; }
int NoDecode(const uint8_t*, size_t, const DecodeOptions&, Raster*) { return LTERR_NOT_SUPPORTED; }
const Codec kStub { 0, "stub", NoInfo, NoDecode, nullptr, nullptr };
}
const Codec& JxrCodec() { return kStub; }
}
