#pragma once

// The quick-edit row lists live with the editor's lists; the drop-downs keep their names.

#include "lists/rows/QuickEditRows.h"

namespace editor::panels {
using editorlists::CQuickEditList;
using editorlists::CQuickEditMakeList;
using editorlists::CQuickRowList;
using editorlists::IQuickEditListEvent;
using editorlists::IQuickEditMakeListEvent;
using editorlists::QuickEditMakeRow;
using editorlists::QuickEditRow;
using editorlists::RowScrollTarget;
using editorlists::SetRowScrollBar;
} // namespace editor::panels
