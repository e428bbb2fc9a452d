#pragma once

// The skinned scroll bar pictures of one set of the asset package
// ("/Assets/Images/Main/SkinScroll/<set>/Vertical/…", and "Horizontal/…" when asked).

#include "scroll/SkinScrollImages.h"

namespace viewer {

skin::SkinScrollImages LoadSkinScrollSet(const char16_t* set, COLORREF background, bool horizontal);

} // namespace viewer
