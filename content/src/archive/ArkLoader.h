#pragma once

#include "wintypes.h"

class CArkLib;

namespace content {

// Loads "Ark32.dll" into `lib`; TRUE when its object was made.
BOOL LoadArkLibrary(CArkLib& lib);

} // namespace content
