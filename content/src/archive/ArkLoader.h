#pragma once

#include "wintypes.h"

namespace content {

class CArkLib;

// Loads "Ark32.dll" into `lib`; TRUE when its object was made.
BOOL LoadArkLibrary(CArkLib& lib);

} // namespace content
