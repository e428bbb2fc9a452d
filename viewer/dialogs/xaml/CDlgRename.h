#pragma once

// The rename dialog is shared with the editor.

#include "rename/CDlgRename.h"
