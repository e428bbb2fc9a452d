#pragma once

// The skin scroll sets of the editor's lists and grids, one place for each so the pictures
// and the corner colour agree wherever a set is used.

#include "scroll/SkinScrollImages.h"

namespace editorlists {

// The corner colour every editor list set uses.
inline constexpr COLORREF kListScrollCorner = RGB(221, 224, 230);

// The font list and the history and quick-edit drop-downs.
skin::SkinScrollImages HistoryScrollSet();
// The side-bar panels' picture grids (frames, filters, stickers, collage layouts).
skin::SkinScrollImages GridScrollSet();
// The photo basket's list.
skin::SkinScrollImages BasketScrollSet();

} // namespace editorlists
