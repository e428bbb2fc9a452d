#include "archive/ArkLoader.h"

#include "ArkLib.h"

namespace content {

namespace {

constexpr const WCHAR* kArkLibraryName = u"Ark32.dll";

} // namespace

BOOL LoadArkLibrary(CArkLib& lib)
{
    // The stand-in library lives in a static library; its registration must be pulled in by a
    // call, as a registrar object would not be linked.
    vendor::RegisterArkLibrary();
    return lib.Create(kArkLibraryName);
}

} // namespace content
