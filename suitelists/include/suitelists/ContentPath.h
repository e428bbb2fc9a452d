#pragma once

#include <string>

namespace content { class IZPContentBase; }

namespace suitelists {

// The full path of a content (parent path, separator, name), up to 4095 characters.
std::u16string ContentFullPath(content::IZPContentBase* content);

} // namespace suitelists
