#pragma once

// Paths of contents as the file functions of Linux take them.

#include "winutf.h"

#include <string>

namespace content { class IZPContentBase; }

namespace viewer {

// The content's full path in UTF-8 with '/' separators; empty when it has none.
std::string ContentPathUtf8(content::IZPContentBase* content);
std::string NativePathUtf8(const std::u16string& path);
std::string ParentOfUtf8(const std::string& path);

} // namespace viewer
