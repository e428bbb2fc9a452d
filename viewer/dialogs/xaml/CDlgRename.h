#pragma once

// The rename dialog is shared with the editor.

#include "suite/rename/CDlgRename.h"
