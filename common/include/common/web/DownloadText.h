#pragma once

// The text download of the update check.

#include "wintypes.h"

#include <string>

namespace common {

// Fetches the markup document at a UTF-8 http(s) URL: the body of a 2xx reply, cut to the
// span from its first '<' to its last '>' (empty when it has none). Returns 0 on success,
// otherwise the Win32 error of the failing step; after a failed read, `text` holds the bytes
// read before it. A reply with another status fails without reading its body.
DWORD DownloadText(const char* url, std::string& text);

} // namespace common
