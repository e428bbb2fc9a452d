#pragma once

// The rename rules are shared with the editor.

#include "rename/RenameRules.h"
