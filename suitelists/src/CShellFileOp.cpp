/*
 * Wraps SHFileOperationW for moving, copying, deleting and renaming. Setup and the Add methods
 * collect the request, Execute checks and runs it, and FailureText then words the failure it
 * recorded. Clear empties the object for another request. A process-wide counter tells whether any
 * Execute is inside the shell at the moment.
 */
#include "suitelists/CShellFileOp.h"

#include "fileapi.h"
#include "winerror.h"

#include <atomic>
#include <sys/stat.h>

namespace suitelists {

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
    // The shell finds the end of the list by the empty name: "a" and "b" become a, NUL, b, NUL,
    // NUL.
    list += u'\0';
    return list;
}

bool IsFolder(const std::u16string& path)
{
    struct stat st;
    return stat(win32::NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::u16string NameOf(const std::u16string& path)
{
    // Accepts both separators, so "C:\x\a.txt" and "/x/a.txt" both give "a.txt". A path that ends
    // in a separator gives an empty name.
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Number(DWORD value)
{
    const std::string digits = std::to_string(value);
    // Decimal digits are ASCII, so widening each char by itself gives valid UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

std::u16string Reason(DWORD error)
{
    switch (error) {
    case ERROR_FILENAME_EXCED_RANGE: return u"이름이나 경로가 너무 깁니다.";
    case ERROR_ACCESS_DENIED: return u"권한이 없습니다.";
    case ERROR_DISK_FULL: return u"디스크 공간이 부족합니다.";
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return u"같은 이름의 파일이 이미 존재합니다.";
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return u"파일이나 폴더를 찾을 수 없습니다.";
    case ERROR_INVALID_PARAMETER: return u"폴더를 그 안으로 옮기거나 복사할 수 없습니다.";
    default: return u"오류 코드 " + Number(error);
    }
}

} // namespace

bool CShellFileOp::IsAnyRunning()
{
    return g_running.load() > 0;
}

// Tied to a scope so that the count drops again however Execute is left.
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
    // The results are reset before the checks, so a refused request reports "not executed" rather
    // than leftovers from the caller or an earlier run.
    m_executed = false;
    if (executed)
        *executed = FALSE;
    if (shellResult)
        *shellResult = 0;
    if (aborted)
        *aborted = FALSE;
    const bool known = m_operation >= FO_MOVE && m_operation <= FO_RENAME;
    const bool deleting = m_operation == FO_DELETE;
    // Three sources go with one target or with exactly three, paired by index. A delete ignores
    // the targets.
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
    m_failedSource.clear();
    m_failedError = 0;
    int result = 0;
    // Lives until Execute returns, so IsAnyRunning is true throughout the shell calls, including
    // for code run by messages the shell dispatches meanwhile.
    const RunningScope running;
    // One source at a time, so a failure names its file; the first failure ends the whole, as
    // one call with the whole list would. Several sources for one target that is no folder are
    // the shell's to refuse, in one call.
    const bool oneByOne = deleting || m_sources.size() == 1 || m_targets.size() > 1 || IsFolder(m_targets.front());
    const size_t runs = oneByOne ? m_sources.size() : 1;
    // A user abort can come back with result 0, so both the result and the abort flag have to end
    // the loop.
    for (size_t i = 0; i < runs && result == 0 && operation.fAnyOperationsAborted != TRUE; ++i) {
        // from and to must outlive the call, because the structure holds only pointers into them.
        const std::u16string from = oneByOne ? NameList({ m_sources[i] }) : NameList(m_sources);
        const std::u16string to
            = deleting ? std::u16string() : NameList({ m_targets.size() > 1 ? m_targets[i] : m_targets.front() });
        operation.pFrom = from.c_str();
        operation.pTo = deleting ? nullptr : to.c_str();
        result = SHFileOperationW(&operation);
        if (result != 0 || operation.fAnyOperationsAborted == TRUE) {
            // When the whole list went in one call, i is 0 and the first source stands for all of
            // them.
            m_failedSource = m_sources[i];
            m_failedError = DWORD(result);
        }
    }
    // The strings they pointed to are gone once the loop has ended.
    operation.pFrom = nullptr;
    operation.pTo = nullptr;
    if (shellResult)
        *shellResult = result;
    if (aborted)
        *aborted = operation.fAnyOperationsAborted;
    return result == 0 && operation.fAnyOperationsAborted != TRUE ? 1 : 0;
}

// Gives the bare file name on one line and the verb with its reason on the next, or nothing when
// no source has failed. The wording follows m_operation, so it has to be called before Clear or
// another Setup.
std::u16string CShellFileOp::FailureText() const
{
    if (m_failedSource.empty())
        return {};
    // Copy is the default wording; the switch replaces it for the other operations.
    const char16_t* what = u"복사할 수 없습니다.";
    switch (m_operation) {
    case FO_MOVE: what = u"옮길 수 없습니다."; break;
    case FO_DELETE: what = u"삭제할 수 없습니다."; break;
    case FO_RENAME: what = u"이름을 바꿀 수 없습니다."; break;
    default: break;
    }
    return NameOf(m_failedSource) + u"\n" + what + u" " + Reason(m_failedError);
}

void CShellFileOp::Clear()
{
    m_sources.clear();
    m_targets.clear();
    m_prepared = false;
    m_executed = false;
    m_title.clear();
    m_failedSource.clear();
    m_failedError = 0;
    m_owner = nullptr;
    m_operation = 0;
    m_flags = 0;
}

} // namespace suitelists
