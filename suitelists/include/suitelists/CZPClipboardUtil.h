#pragma once

// Files on the desktop clipboard for copy or cut, in the shell's form: a file list (CF_HDROP)
// and the "Preferred DropEffect". Paths of any length are kept whole.

#include "wintypes.h"

#include <functional>
#include <string>
#include <vector>

namespace suitelists {

class CZPClipboardUtil {
public:
    static constexpr int kEffectMove = 1;
    static constexpr int kEffectCopy = 2;

    virtual ~CZPClipboardUtil() = default;

    static bool Clear(HWND owner);
    static int GetFileCount(HWND owner);
    // 1 cut, 2 copy, -1 when the clipboard holds no files or cannot be opened.
    static int GetDropEffect(HWND owner);
    static void SetFiles(const std::vector<std::u16string>& paths, bool cut);
    static void GetFiles(HWND owner, std::vector<std::u16string>& paths);
    // Copies (or, after a cut, moves) the clipboard's files into the folder; a cut is pasted
    // once. Into the files' own folder copies take new names, and cut files stay as they are. A
    // file that cannot be pasted is told to the user, naming it and why; the files not pasted
    // stay where they were. 0 only when the clipboard cannot be opened.
    static int PasteFiles(HWND owner, const std::u16string& targetFolder);

    // Where a failed paste is told (owner, text); a warning message box over the owner unless
    // another is installed. Null puts the message box back.
    using FailureNotice = std::function<void(HWND, const std::u16string&)>;
    static void SetFailureNotice(FailureNotice notice);
};

} // namespace suitelists
