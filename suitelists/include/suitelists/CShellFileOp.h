#pragma once

// Prepares and runs one shell file operation (move, copy, delete, rename) for the viewer's
// file actions. Deleting with undo allowed sends the names to the desktop's trash.

#include "shellfileop.h"
#include "wintypes.h"

#include <string>
#include <vector>

namespace suitelists {

class CShellFileOp {
public:
    CShellFileOp() = default;

    // Operation code FO_MOVE (1), FO_COPY (2), FO_DELETE (3) or FO_RENAME (4), and the flags.
    void Setup(UINT operation, HWND owner, bool silent, bool allowUndo, bool filesOnly, bool noConfirmation,
        bool noConfirmMkdir, bool renameOnCollision, bool simpleProgress);
    int AddSource(const std::u16string& path);
    int AddTarget(const std::u16string& path);
    // 1 when the shell ran, succeeded and was not aborted. Nothing runs unless the operation
    // was prepared, has sources and, unless it deletes, one target or one per source.
    int Execute(BOOL* executed = nullptr, int* shellResult = nullptr, BOOL* aborted = nullptr);
    void Clear();
    // After a run that failed: the source it stopped at and the system's error code.
    const std::u16string& FailedSource() const { return m_failedSource; }
    DWORD FailedError() const { return m_failedError; }
    // What to tell the user about that failure: the file's name, what could not be done and why.
    std::u16string FailureText() const;

    // True while an operation of this process runs, on any thread: the photo windows hold
    // their file keys back meanwhile. Each Execute marks its run with a scope.
    static bool IsAnyRunning();
    class RunningScope {
    public:
        RunningScope();
        ~RunningScope();
        RunningScope(const RunningScope&) = delete;
        RunningScope& operator=(const RunningScope&) = delete;
    };

    UINT GetOperation() const { return m_operation; }
    FILEOP_FLAGS GetFlags() const { return m_flags; }
    const std::vector<std::u16string>& Sources() const { return m_sources; }

private:
    bool m_prepared { false };
    bool m_executed { false };
    std::vector<std::u16string> m_sources;
    std::vector<std::u16string> m_targets;
    HWND m_owner { nullptr };
    UINT m_operation { 0 };
    FILEOP_FLAGS m_flags { 0 };
    std::u16string m_title;
    std::u16string m_failedSource;
    DWORD m_failedError { 0 };
};

} // namespace suitelists
