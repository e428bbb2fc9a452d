/*
 * Collects sources, targets and flags and turns them into one or more SHFileOperationW calls.
 * Setup has to come before Run; names can be added before or after it, because they are kept apart
 * from the operation record. Run works on a copy of that record and brings back only the abort
 * flag, so the flags and function stay as Setup made them.
 */
#include "lists/fileop/ShellFileOperation.h"

namespace editorlists {

void ShellFileOperation::Reset()
{
    m_ready = 0;
    m_op = {};
}

void ShellFileOperation::Setup(UINT func, HWND owner, BOOL silent, BOOL allowUndo, BOOL filesOnly,
    BOOL noConfirmation, BOOL noConfirmMkDir, BOOL renameOnCollision, BOOL simpleProgress)
{
    struct FlagRow {
        BOOL on;
        FILEOP_FLAGS flag;
    };
    const FlagRow rows[] = {
        { silent, FOF_SILENT },
        { allowUndo, FOF_ALLOWUNDO },
        { filesOnly, FOF_FILESONLY },
        { noConfirmation, FOF_NOCONFIRMATION },
        { noConfirmMkDir, FOF_NOCONFIRMMKDIR },
        { renameOnCollision, FOF_RENAMEONCOLLISION },
        { simpleProgress, FOF_SIMPLEPROGRESS },
    };
    m_op.wFunc = func;
    m_op.hwnd = owner;
    // Starts from zero so that a second Setup does not inherit flags of the first.
    m_op.fFlags = 0;
    for (const FlagRow& row : rows)
        if (row.on)
            m_op.fFlags |= row.flag;
    m_ready = 1;
}

int ShellFileOperation::AddSource(const char16_t* path)
{
    m_sources.emplace_back(path ? path : u"");
    return 1;
}

int ShellFileOperation::AddTarget(const char16_t* path)
{
    m_targets.emplace_back(path ? path : u"");
    return 1;
}

// The names "a" and "bc" become a, NUL, b, c, NUL, NUL; an empty vector gives a lone NUL.
std::u16string DoubleNulList(const std::vector<std::u16string>& names)
{
    std::u16string list;
    for (const std::u16string& name : names) {
        list += name;
        list += u'\0';
    }
    list += u'\0';
    return list;
}

BOOL ShellFileOperation::Run(int* started, int* result, int* aborted)
{
    if (started)
        *started = 0;
    const UINT func = m_op.wFunc;
    const bool known = func == FO_MOVE || func == FO_COPY || func == FO_DELETE || func == FO_RENAME;
    if (m_ready != 1 || !known || m_sources.empty())
        return FALSE;
    const bool deleting = func == FO_DELETE;
    // With 3 sources, 1 or 3 targets pass and 2 are refused; a delete does not look at targets.
    if (!deleting && m_targets.size() != 1 && m_targets.size() != m_sources.size())
        return FALSE;

    SHFILEOPSTRUCTW op = m_op;
    op.lpszProgressTitle = m_title.c_str();
    op.fAnyOperationsAborted = FALSE;
    if (started)
        *started = 1;
    int code = 0;
    if (!deleting && m_targets.size() > 1) {
        // The platform's operation takes one target per call: each source goes to its own
        // target in turn, and the first failure ends the whole, as one multi-target call would.
        for (size_t i = 0; i < m_sources.size() && code == 0 && !op.fAnyOperationsAborted; ++i) {
            // The record holds bare pointers into these two strings, so they must live until the
            // call returns.
            const std::u16string from = DoubleNulList({ m_sources[i] });
            const std::u16string to = DoubleNulList({ m_targets[i] });
            op.pFrom = from.c_str();
            op.pTo = to.c_str();
            code = SHFileOperationW(&op);
        }
    } else {
        const std::u16string from = DoubleNulList(m_sources);
        const std::u16string to = deleting ? std::u16string() : DoubleNulList(m_targets);
        op.pFrom = from.c_str();
        op.pTo = deleting ? nullptr : to.c_str();
        code = SHFileOperationW(&op);
    }
    op.pFrom = nullptr;
    op.pTo = nullptr;
    m_op.fAnyOperationsAborted = op.fAnyOperationsAborted;
    if (result)
        *result = code;
    if (aborted)
        *aborted = op.fAnyOperationsAborted;
    // The shell can return 0 although the user cancelled part of the work, hence both conditions.
    return code == 0 && !op.fAnyOperationsAborted ? TRUE : FALSE;
}

} // namespace editorlists
