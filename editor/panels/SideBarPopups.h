#pragma once

// The side bar's drop-downs as the side bar asks for them by kind: the quick-edit list, the
// history and the quick-edit make window. They read the history and canvas of the photo in
// the edit window at the moment they need them.

#include "PanelInterfaces.h"

#include <memory>

namespace editor::panels {

std::unique_ptr<ISideBarPopup> MakeSideBarPopup(int kind);

} // namespace editor::panels
