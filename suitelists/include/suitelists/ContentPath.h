#pragma once

#include <string>

class IZPContentBase;

namespace suitelists {

// The full path of a content (parent path, separator, name), up to 4095 characters.
std::u16string ContentFullPath(IZPContentBase* content);

} // namespace suitelists
