#pragma once

// One editor per user. The first start holds a named mutex for its whole run; a second start
// raises the running editor, hands it its command line when that is a "DIZ://" address, and
// leaves. The hand-over goes over the suite's per-user window channel, from a hidden window of
// the second start, so that the running editor can check the sender is a suite program.

#include "wintypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace editor {

constexpr const char16_t* kEditorMutexName = u"Global_GlimmoraEditMutex";
constexpr ULONG_PTR kForwardedCommandLineKind = 6025;
constexpr size_t kForwardedCommandLineUnits = 2048;

// The record a second start sends: 2048 UTF-16 units, the line cut to 2047, zero-filled.
std::vector<char16_t> BuildForwardedCommandLine(std::u16string_view commandLine);

// The named mutex, kept while the object lives.
class EditorInstanceLock {
public:
    EditorInstanceLock();
    ~EditorInstanceLock();
    EditorInstanceLock(const EditorInstanceLock&) = delete;
    EditorInstanceLock& operator=(const EditorInstanceLock&) = delete;

    // False when the mutex could not be made at all.
    bool Valid() const { return m_handle != nullptr; }
    bool IsFirst() const { return m_first; }

private:
    HANDLE m_handle { nullptr };
    bool m_first { false };
};

// The second start's part. `kind` is its start kind; the lists are told to re-read table
// editable after "-add"/"-toolbar". The running editor's main window (raised), null when none
// was found; `forward` sends it the command line.
HWND HandOverToRunningEditor(int kind, const std::u16string& commandLine, bool forward);

} // namespace editor
