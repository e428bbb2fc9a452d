#include "suitelists/CShellFileOp.h"

#include <atomic>

namespace {

std::atomic<int> g_running { 0 };

// Every name followed by a NUL, and one more NUL at the end.
std::u16string NameList(const std::vector<std::u16string>& names)
{
    std::u16string list;
    for (const auto& name : names) {
        list += name;
        list += u'\0';
    }
    list += u'\0';
    return list;
}

} // namespace

bool CShellFileOp::IsAnyRunning()
{
    return g_running.load() > 0;
}

CShellFileOp::RunningScope::RunningScope()
{
    ++g_running;
}

CShellFileOp::RunningScope::~RunningScope()
{
    --g_running;
}

void CShellFileOp::Setup(UINT operation, HWND owner, bool silent, bool allowUndo, bool filesOnly, bool noConfirmation,
    bool noConfirmMkdir, bool renameOnCollision, bool simpleProgress)
{
    m_operation = operation;
    m_owner = owner;
    m_flags = 0;
    if (silent)
        m_flags |= FOF_SILENT;
    if (allowUndo)
        m_flags |= FOF_ALLOWUNDO;
    if (filesOnly)
        m_flags |= FOF_FILESONLY;
    if (noConfirmation)
        m_flags |= FOF_NOCONFIRMATION;
    if (noConfirmMkdir)
        m_flags |= FOF_NOCONFIRMMKDIR;
    if (renameOnCollision)
        m_flags |= FOF_RENAMEONCOLLISION;
    if (simpleProgress)
        m_flags |= FOF_SIMPLEPROGRESS;
    m_prepared = true;
}

int CShellFileOp::AddSource(const std::u16string& path)
{
    m_sources.push_back(path);
    return 1;
}

int CShellFileOp::AddTarget(const std::u16string& path)
{
    m_targets.push_back(path);
    return 1;
}

int CShellFileOp::Execute(BOOL* executed, int* shellResult, BOOL* aborted)
{
    m_executed = false;
    if (executed)
        *executed = FALSE;
    if (shellResult)
        *shellResult = 0;
    if (aborted)
        *aborted = FALSE;
    const bool known = m_operation >= FO_MOVE && m_operation <= FO_RENAME;
    const bool deleting = m_operation == FO_DELETE;
    const bool targetsFit
        = deleting || m_targets.size() == 1 || (!m_targets.empty() && m_targets.size() == m_sources.size());
    if (!m_prepared || !known || m_sources.empty() || !targetsFit)
        return 0;
    SHFILEOPSTRUCTW operation {};
    operation.hwnd = m_owner;
    operation.wFunc = m_operation;
    operation.fFlags = m_flags;
    operation.lpszProgressTitle = m_title.c_str();
    m_executed = true;
    if (executed)
        *executed = TRUE;
    int result = 0;
    const RunningScope running;
    if (!deleting && m_targets.size() > 1) {
        // The platform's operation takes one target per call: each source goes to its own
        // target in turn, and the first failure ends the whole, as one multi-target call would.
        for (size_t i = 0; i < m_sources.size() && result == 0 && operation.fAnyOperationsAborted != TRUE; ++i) {
            const std::u16string from = NameList({ m_sources[i] });
            const std::u16string to = NameList({ m_targets[i] });
            operation.pFrom = from.c_str();
            operation.pTo = to.c_str();
            result = SHFileOperationW(&operation);
        }
    } else {
        const std::u16string from = NameList(m_sources);
        const std::u16string to = deleting ? std::u16string() : NameList(m_targets);
        operation.pFrom = from.c_str();
        operation.pTo = deleting ? nullptr : to.c_str();
        result = SHFileOperationW(&operation);
    }
    operation.pFrom = nullptr;
    operation.pTo = nullptr;
    if (shellResult)
        *shellResult = result;
    if (aborted)
        *aborted = operation.fAnyOperationsAborted;
    return result == 0 && operation.fAnyOperationsAborted != TRUE ? 1 : 0;
}

void CShellFileOp::Clear()
{
    m_sources.clear();
    m_targets.clear();
    m_prepared = false;
    m_executed = false;
    m_title.clear();
    m_owner = nullptr;
    m_operation = 0;
    m_flags = 0;
}
