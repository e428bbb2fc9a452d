#pragma once

// Text rules the editor applies to switches, addresses and file names.

#include <string>

namespace editor {

// Only A-Z become lower case; every other unit stays as it is.
std::u16string AsciiLower(std::u16string text);
// The extension with its dot (".jpg"), empty when the last name has none.
std::u16string ExtensionOf(const std::u16string& path);

} // namespace editor
