#pragma once

// Packed DIBs (CF_DIB blocks) to PNG files and back, for the desktop's image clipboard.

#include "wintypes.h"

#include <optional>
#include <vector>

namespace user::detail {

// 1, 4, 8, 24 and 32-bit uncompressed DIBs (32-bit also with bit fields), either row order.
// A 32-bit DIB whose alpha bytes are all zero is taken as opaque.
std::optional<std::vector<BYTE>> PngFromDib(const std::vector<BYTE>& dib);
// A 32-bit bottom-up DIB (straight alpha in the fourth byte), without colour table.
std::optional<std::vector<BYTE>> DibFromPng(const std::vector<BYTE>& png);

} // namespace user::detail
