#pragma once

#include <cstdint>

namespace editor {

// The grey around the photo and the line framing it, in the canvas and in the side-by-side view.
inline constexpr uint32_t kCanvasBackground = 0xFFBABABAu;
inline constexpr uint32_t kImageFrame = 0xFF000000u;

} // namespace editor
