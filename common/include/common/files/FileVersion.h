#pragma once

// Version numbers that files carry in their version information.

#include "wintypes.h"

#include <string>

namespace common {

// major.minor.build.revision of a file version.
struct FileVersion {
    WORD major { 0 };
    WORD minor { 0 };
    WORD build { 0 };
    WORD revision { 0 };
};

// Each returns TRUE when the record was filled; failures leave the reason as the last error.
BOOL GetFileVersion(LPCWSTR path, FileVersion& version);
BOOL GetFileVersionW(LPCWSTR path, FileVersion* version);
BOOL GetFileVersionA(LPCSTR path, FileVersion* version);
// The version of the module's file (null: the running program).
BOOL GetModuleVersion(HMODULE module, FileVersion& version);
// The product-version text of the viewer program in `folder` ("KelvoViewer.exe", or the Linux
// program "KelvoViewer").
BOOL GetViewerProductVersion(const std::u16string& folder, std::u16string& productVersion);

} // namespace common
