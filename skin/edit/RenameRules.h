#pragma once

// What a file name typed into a rename box may be.

#include <string>
#include <string_view>

namespace skin {

// Characters no file name of ours holds: " * / : < > ? \ |
bool IsForbiddenNameChar(char16_t c);
// Not empty, not "." or "..", no forbidden or control characters, no trailing dot or space:
// so the name stays one entry inside the item's folder.
bool IsValidFileName(std::u16string_view name);
// The text with forbidden and control characters left out (for pasted text).
std::u16string WithoutForbiddenChars(std::u16string_view text);

} // namespace skin
