#pragma once

// Counted holder of a content or folder: holding adds a reference, letting go releases it.
// Contents count like COM objects, so they share its reference type.

#include "win32/ComPtr.h"

namespace content {

template <typename T> using ContentRefPtr = ComPtr<T>;

} // namespace content
