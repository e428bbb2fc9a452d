#pragma once

// Everything of the kernel layer in one include, as product code expects of <windows.h>.
// Headers are picked up as the layer grows.

#include "wintypes.h"
#include "winerror.h"
#include "handleapi.h"

#if __has_include("winstring.h")
#include "winstring.h"
#endif
#if __has_include("stringapiset.h")
#include "stringapiset.h"
#endif
#if __has_include("fileapi.h")
#include "fileapi.h"
#endif
#if __has_include("wintime.h")
#include "wintime.h"
#endif
#if __has_include("synchapi.h")
#include "synchapi.h"
#endif
#if __has_include("processthreadsapi.h")
#include "processthreadsapi.h"
#endif
#if __has_include("libloaderapi.h")
#include "libloaderapi.h"
#endif
#if __has_include("sysinfoapi.h")
#include "sysinfoapi.h"
#endif
#if __has_include("winlocale.h")
#include "winlocale.h"
#endif
#if __has_include("winprofile.h")
#include "winprofile.h"
#endif
#if __has_include("winmem.h")
#include "winmem.h"
#endif
#if __has_include("winreg.h")
#include "winreg.h"
#endif
#if __has_include("wingdi.h")
#include "wingdi.h"
#endif
