#pragma once

// An owned GDI object (pen, brush, font, bitmap, region), deleted with DeleteObject when its
// owner lets go: `GdiObject<HRGN> shape(CreateRectRgn(0, 0, 10, 10));`.

#include "win32/UniqueHandle.h"
#include "wingdi.h"

template <typename T> using GdiObject = UniqueHandle<T, DeleteObject>;
