#pragma once

// Owned cairo objects of the drawing code.

#include "win32/UniqueHandle.h"

#include <cairo.h>

namespace gdi {

using CairoSurface = UniqueHandle<cairo_surface_t*, cairo_surface_destroy>;
using CairoContext = UniqueHandle<cairo_t*, cairo_destroy>;

} // namespace gdi
