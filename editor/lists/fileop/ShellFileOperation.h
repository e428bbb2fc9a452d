#pragma once

// Copies, moves, renames and deletes files with the shell's file operation: set it up, add
// sources and targets, run it once. Each source pairs with the target of the same place, or
// every source goes to the one target (a folder, or the new name of a rename).

#include "shellfileop.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace editorlists {

class ShellFileOperation {
public:
    ShellFileOperation() { Reset(); }

    void Reset();
    void Setup(UINT func, HWND owner, BOOL silent, BOOL allowUndo, BOOL filesOnly, BOOL noConfirmation,
        BOOL noConfirmMkDir, BOOL renameOnCollision, BOOL simpleProgress);
    int AddSource(const char16_t* path);
    int AddTarget(const char16_t* path);
    const std::vector<std::u16string>& GetSources() const { return m_sources; }
    void SetProgressTitle(const char16_t* title) { m_title = title ? title : u""; }
    // The operation as set up (flags as Setup made them; the lists are filled in by Run).
    const SHFILEOPSTRUCTW& GetOperation() const { return m_op; }

    // TRUE only when the operation ran, succeeded and the user did not abort it. `started` is 0
    // when the set-up was refused (not set up, unknown function, no source, a target count that
    // is neither 1 nor the source count); `result` gets the shell's code, `aborted` its flag.
    BOOL Run(int* started, int* result, int* aborted);

private:
    int m_ready { 0 };
    std::vector<std::u16string> m_sources;
    std::vector<std::u16string> m_targets;
    SHFILEOPSTRUCTW m_op {};
    std::u16string m_title;
};

// Names, each followed by its NUL, and one more NUL to end the list.
std::u16string DoubleNulList(const std::vector<std::u16string>& names);

} // namespace editorlists
