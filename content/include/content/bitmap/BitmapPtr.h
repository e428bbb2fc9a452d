#pragma once

#include <memory>

namespace content {

class IZPBitmap;

// Shared ownership of a decoded image; the last holder deletes it through IZPBitmap's
// virtual destructor.
using BitmapPtr = std::shared_ptr<IZPBitmap>;

} // namespace content
