#pragma once

// What a new name for a file or folder may be, for every place a name is typed: the rename
// dialog, the lists' inline edits, the folder tree and the bookmarks. A name stays exactly one
// entry inside its folder.

#include <string>
#include <string_view>

namespace common {

enum class RenameVerdict {
    Ok,
    Empty, // nothing left after trimming (for the rename dialog: only an extension, ".jpg")
    DotName, // "." or "..": a folder, not a file name
    Separator, // '/' or '\\': the name would reach into another folder
    ForbiddenChar, // a character no name of ours holds, or a control character
    TooLong, // more than the file system's 255 bytes of UTF-8
    HasNul, // a NUL would cut the name short at the file system
};

// Characters no file name of ours holds: " * / : < > ? \ | and the control characters.
bool IsForbiddenNameChar(char16_t c);
// A typed character an edit refuses: a forbidden one that is printable (control characters
// reach an edit as keys: backspace, Enter, Escape).
bool IsRefusedTypedChar(char16_t c);
// Not empty, not "." or "..", no forbidden or control characters, no trailing dot or space.
bool IsValidFileName(std::u16string_view name);
// The text with forbidden and control characters left out (for pasted text).
std::u16string WithoutForbiddenChars(std::u16string_view text);

// Which blanks a trim removes: the inline edits take only spaces, tabs and the ideographic
// space; the rename dialog also drops line breaks pasted with a name.
enum class Blanks { SpacesAndTabs, AllWhiteSpace };
std::u16string TrimBlanks(std::u16string_view text, Blanks blanks);

// The inline edits' check: the typed name trimmed of spaces and tabs, then checked as one
// path component.
struct RenameCheck {
    RenameVerdict verdict { RenameVerdict::Empty };
    std::u16string name; // the cleaned name when Ok
};
RenameCheck CheckRenameComponent(std::u16string_view typed);

// The rename dialog's verdict on an already trimmed name: Ok, Empty, DotName, Separator or
// HasNul. Other characters are left to the file system, which reports its own refusal.
RenameVerdict JudgeNewName(std::u16string_view name);

// The full new name of an inline edit: the typed stem with the old extension appended, as the
// edit shows the name without its extension.
std::u16string WithOldExtension(const std::u16string& stem, const std::u16string& oldName);

} // namespace common
