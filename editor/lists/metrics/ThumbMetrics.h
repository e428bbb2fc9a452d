#pragma once

// The editor's lists draw folder, archive and TIFF page cells with the viewer's cell layout
// table: one table for both programs.

#include "cells/CThumbCellLayout.h"

namespace editorlists {

using ThumbMetrics = skin::CThumbCellLayout;

} // namespace editorlists
