#pragma once

// What the rename dialog accepts as a new file name.

#include <string>
#include <string_view>

namespace renamedlg {

enum class RenameVerdict {
    Accepted,
    Empty, // nothing left after trimming, or only an extension (".jpg")
    HasSeparator, // "/" or "\": the name would reach into another folder
    DotName, // "." or "..": a folder, not a file name
    HasNul, // a NUL would cut the name short at the file system
};

// The name with leading and trailing white space removed.
std::u16string TrimRenameText(std::u16string_view text);
// The verdict on an already trimmed name.
RenameVerdict JudgeNewName(std::u16string_view name);

} // namespace renamedlg
