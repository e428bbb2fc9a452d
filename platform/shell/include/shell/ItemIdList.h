#pragma once

// An owned item id list, freed with ILFree (the task allocator) when its owner lets go. Lists
// from ILClone, ILCombine, SHParseDisplayName and the content model's PidlClone all qualify.

#include "shlobj.h"
#include "win32/UniqueHandle.h"

using ItemIdListPtr = UniqueHandle<LPITEMIDLIST, ILFree>;
