#pragma once

// A new name for a file or folder, checked as exactly one path component however it reached
// the list (typed into the inline edit, pasted, or given in the rename dialog).

#include <string>

enum class RenameVerdict {
    Ok,
    Empty, // nothing left after trimming
    DotName, // "." or ".."
    Separator, // '/' or '\\': would reach another folder
    ForbiddenChar, // a character the edit refuses, or a control character
    TooLong, // more than the file system's 255 bytes of UTF-8
};

struct RenameCheck {
    RenameVerdict verdict { RenameVerdict::Empty };
    std::u16string name; // the cleaned name (outer blanks removed) when Ok
};

// The characters the inline edit refuses as typed.
bool IsRefusedRenameChar(char16_t ch);

RenameCheck CheckRenameComponent(const std::u16string& typed);

// The full new name of an edit: the typed stem with the old extension appended, as the inline
// edit shows the name without its extension.
std::u16string WithOldExtension(const std::u16string& stem, const std::u16string& oldName);
