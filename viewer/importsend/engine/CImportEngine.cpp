#include "importsend/engine/CImportEngine.h"

#include "suitelists/CShellFileOp.h"
#include "core/login/LoginSharing.h"
#include "common/windows/WindowUtil.h"
#include "content/folders/CSupportFileFormat.h"
#include "imageview/info/ExifReader.h"
#include "importsend/engine/ImportDates.h"

#include "fileapi.h"
#include "shlwapi.h"

#include <algorithm>

namespace viewer {

using namespace common;

using namespace content;

using namespace suitelists;

namespace importsend {

namespace {

constexpr size_t kPathUnits = 520;
constexpr int kMaxPartNames = 100;
constexpr UINT kAskBackupOverwriteMessage = WM_APP + 0x151;
constexpr char16_t kRelayClass[] = u"GlimmoraImportRelay";

std::u16string Joined(const std::u16string& folder, const std::u16string& name)
{
    std::vector<char16_t> buffer(kPathUnits, u'\0');
    std::copy_n(folder.begin(), std::min(folder.size(), kPathUnits - 1), buffer.begin());
    PathAppendW(buffer.data(), name.c_str());
    return buffer.data();
}

bool Exists(const std::u16string& path)
{
    return PathFileExistsW(path.c_str()) != FALSE;
}

} // namespace

int ImportFileCopier::CopyOne(
    const std::u16string& source, const std::u16string& target, int skip, int i, int count, int cancelled)
{
    if (cancelled)
        return kImportCancelled;
    ReportOnly(source, i, count);
    if (skip && Exists(target))
        return kImportSkipped;
    const DWORD error = ShellCopy(source, target);
    SetLastError(error);
    return error == ERROR_SUCCESS ? kImportDone : kImportFailed;
}

DWORD ImportFileCopier::ShellCopyTo(const std::u16string& source, const std::u16string& target)
{
    CShellFileOp op;
    op.Setup(FO_COPY, nullptr, true, false, false, true, true, false, false);
    op.AddSource(source);
    op.AddTarget(target);
    SetLastError(ERROR_SUCCESS);
    int shellResult = 0;
    if (op.Execute(nullptr, &shellResult) == 1)
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : shellResult != 0 ? DWORD(shellResult) : DWORD(ERROR_GEN_FAILURE);
}

DWORD ImportFileCopier::ShellCopy(const std::u16string& source, const std::u16string& target)
{
    if (!Exists(target))
        return ShellCopyTo(source, target);
    // The shell never replaces a file: the photo is copied beside it and then takes its place,
    // so a copy that fails leaves the old file as it was.
    std::u16string part;
    for (int n = 0; part.empty() || Exists(part); ++n) {
        if (n == kMaxPartNames)
            return ERROR_FILE_EXISTS;
        const std::string number = std::to_string(n);
        part = target + u".import-" + std::u16string(number.begin(), number.end()) + u".part";
    }
    const DWORD error = ShellCopyTo(source, part);
    if (error != ERROR_SUCCESS)
        return error;
    if (!MoveFileExW(part.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD moveError = GetLastError();
        DeleteFileW(part.c_str());
        return moveError != ERROR_SUCCESS ? moveError : DWORD(ERROR_GEN_FAILURE);
    }
    return ERROR_SUCCESS;
}

void ImportFileCopier::ReportOnly(const std::u16string& source, int i, int count)
{
    if (m_listener)
        m_listener->OnCopyProgress(source, i + 1, count);
}

CImportEngine& CImportEngine::GetInstance()
{
    static CImportEngine engine;
    return engine;
}

CImportEngine::CImportEngine() = default;

CImportEngine::~CImportEngine()
{
    if (m_relay)
        DestroyWindow(m_relay);
}

void CImportEngine::SetOwnerWindow(HWND owner)
{
    m_owner = owner;
    if (m_relay)
        return;
    static const bool registered = [] {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = RelayProc;
        wc.lpszClassName = kRelayClass;
        return RegisterClassExW(&wc) != 0;
    }();
    if (registered)
        m_relay = CreateWindowExW(0, kRelayClass, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, this);
}

LRESULT CALLBACK CImportEngine::RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    if (message == kAskBackupOverwriteMessage) {
        auto* engine = reinterpret_cast<CImportEngine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        const auto* target = reinterpret_cast<const std::u16string*>(lParam);
        return engine && target ? engine->AskBackupOverwriteHere(*target) : 0;
    }
    (void)wParam;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

int CImportEngine::Search()
{
    m_files.clear();
    if (!m_searchListener)
        return 0;
    m_searchCancel = 0;
    ScanFolder(m_source);
    m_searchListener->OnSearchFinished();
    m_searchCancel = 1;
    return FileCount();
}

void CImportEngine::ScanFolder(const std::u16string& folder)
{
    WIN32_FIND_DATAW found {};
    HANDLE find = FindFirstFileW(Joined(folder, u"*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        PumpMessages();
        if (m_searchCancel) {
            if (m_searchListener)
                m_searchListener->OnSearchCancelled();
            break;
        }
        const std::u16string name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name != u"." && name != u"..")
                ScanFolder(Joined(folder, name));
            continue;
        }
        const std::u16string path = Joined(folder, name);
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) || !GetSupportFileFormat().IsSupportedImage(path.c_str()))
            continue;
        m_files.push_back(path);
        if (m_searchListener)
            m_searchListener->OnItemFound(path, FileCount());
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::u16string CImportEngine::MakeDateFolderPath(const std::u16string& source) const
{
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    if (m_dateSource == kDateExif) {
        const std::optional<infoview::ExifSummary> exif = infoview::ReadExifSummary(source.c_str(), false);
        if (exif) {
            if (auto name = ExifDateToFolderName(exif->TextByTag(infoview::exiftag::kDateTime)))
                return Joined(m_target, *name);
        }
    }
    return Joined(m_target, TodayText(now));
}

int CImportEngine::Run()
{
    m_copyCancel = 0;
    {
        std::lock_guard lock(m_lock);
        m_copyFinished = 0;
        m_copyResults.clear();
        m_backupResults.clear();
        m_queue.clear();
    }
    m_copyQuestion.Reset();
    if (m_files.empty() || m_target.empty()) {
        m_copyFinished = 1;
        WakeBackupWaiters();
        return 0;
    }
    const int count = FileCount();
    for (int i = 0; i < count; ++i) {
        PumpMessages();
        const std::u16string& source = m_files[size_t(i)];
        std::u16string folder = m_target;
        if (m_subFolder) {
            folder = MakeDateFolderPath(source);
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        const std::u16string target = Joined(folder, PathFindFileNameW(source.c_str()));
        int result;
        if (!m_copyCancel && AskOverwrite(source, target) == 0) {
            result = kImportSkipped;
            m_copier.ReportOnly(source, i, count);
        } else {
            result = m_copier.CopyOne(source, target, m_skipExisting, i, count, m_copyCancel);
        }
        RecordCopyResult(result, source, target, static_cast<int>(GetLastError()));
    }
    if (m_copyCancel) {
        std::lock_guard lock(m_lock);
        for (const ImportResult& r : m_copyResults)
            SetImportResult(m_backupResults, r.path, r.code, kCancelledCopyDetail);
    }
    m_copyFinished = 1;
    WakeBackupWaiters();
    return 1;
}

int CImportEngine::AskOverwrite(const std::u16string& source, const std::u16string& target)
{
    if (m_skipExisting || !Exists(target))
        return 1;
    if (!m_copyQuestion.GetApplyToAll()) {
        m_copyQuestion.SetFileLabel(source);
        m_copyQuestion.SetForm(CImportExistFileDlg::kFormCopy);
        m_copyQuestion.DoModal(m_owner);
    }
    return m_copyQuestion.GetAnswer();
}

void CImportEngine::RecordCopyResult(int result, const std::u16string& source, const std::u16string& target, int error)
{
    if (result != kImportDone) {
        {
            std::lock_guard lock(m_lock);
            m_copyResults.push_back({ source, result, error });
        }
        // Only a copy that is there goes up: a skipped name holds another photo, a failed or
        // cancelled copy holds nothing (or a stale file).
        m_backup.CountNotQueued(source);
        return;
    }
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({ source, target, 0 });
    }
    m_queueChanged.notify_all();
}

void CImportEngine::CancelCopy()
{
    m_copier.SetListener(nullptr);
    m_copyCancel = 1;
    m_copyFinished = 1;
    WakeBackupWaiters();
}

int CImportEngine::StartBackup(HWND owner)
{
    m_backupQuestion.Reset();
    ILoginManager& login = GetLoginManager();
    if (!login.IsSignedIn())
        login.Login(owner);
    if (!login.IsSignedIn())
        return 0;
    SetOwnerWindow(owner ? owner : m_owner);
    m_backup.Reset();
    m_backup.SetTotal(FileCount());
    {
        std::lock_guard lock(m_lock);
        m_backupResults.clear();
        m_copyFinished = 0;
    }
    const int started = m_backup.Start(login.GetUserId(), login.GetSharedLoginText());
    if (!started)
        m_copyFinished = 1;
    return started;
}

void CImportEngine::CancelBackup()
{
    m_backup.SetListener(nullptr);
    m_backup.StopAndWait();
    std::lock_guard lock(m_lock);
    for (const BackupQueueItem& item : m_queue)
        SetImportResult(m_backupResults, item.source, kImportCancelled, 0);
}

int CImportEngine::CopyResultCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_copyResults.size());
}

int CImportEngine::BackupResultCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_backupResults.size());
}

void CImportEngine::CollectCopyResults(int code, std::vector<ImportResult>& out) const
{
    std::lock_guard lock(m_lock);
    for (const ImportResult& r : m_copyResults)
        if (r.code == code)
            out.push_back(r);
}

void CImportEngine::CollectBackupResults(int code, std::vector<ImportResult>& out) const
{
    std::lock_guard lock(m_lock);
    for (const ImportResult& r : m_backupResults)
        if (r.code == code)
            out.push_back(r);
}

int CImportEngine::HasBackupWork() const
{
    std::lock_guard lock(m_lock);
    return (!m_queue.empty() || !m_copyFinished) ? 1 : 0;
}

bool CImportEngine::WaitBackupItem(const std::atomic<bool>& stop, BackupQueueItem& item)
{
    std::unique_lock lock(m_lock);
    m_queueChanged.wait(lock, [&] { return stop || !m_queue.empty() || m_copyFinished; });
    if (stop || m_queue.empty())
        return false;
    item = std::move(m_queue.front());
    m_queue.pop_front();
    return true;
}

void CImportEngine::WakeBackupWaiters()
{
    { std::lock_guard lock(m_lock); }
    m_queueChanged.notify_all();
}

void CImportEngine::RequeueForOverwrite(const std::u16string& source, const std::u16string& target)
{
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back({ source, target, 1 });
    }
    m_queueChanged.notify_all();
}

int CImportEngine::AskBackupOverwrite(const std::u16string& target)
{
    // "Skip existing names" keeps the drive's file too.
    if (m_skipExisting)
        return 0;
    if (m_relay && GetWindowThreadProcessId(m_relay, nullptr) != GetCurrentThreadId())
        return static_cast<int>(SendMessageW(m_relay, kAskBackupOverwriteMessage, 0, reinterpret_cast<LPARAM>(&target)));
    return AskBackupOverwriteHere(target);
}

int CImportEngine::AskBackupOverwriteHere(const std::u16string& target)
{
    if (m_backup.Stopping())
        return 0;
    if (m_backupQuestion.GetApplyToAll()) {
        m_backup.SetOverwriteAll(m_backupQuestion.GetAnswer());
        return m_backupQuestion.GetAnswer();
    }
    if (!m_relay && !m_owner)
        return 0; // nobody to ask: keep the drive's file
    m_backupQuestion.SetFileLabel(PathFindFileNameW(target.c_str()));
    m_backupQuestion.SetForm(CImportExistFileDlg::kFormBackup);
    m_backupQuestion.DoModal(m_owner);
    return m_backupQuestion.GetAnswer();
}

void CImportEngine::SetBackupResult(const std::u16string& path, int code, int detail)
{
    std::lock_guard lock(m_lock);
    SetImportResult(m_backupResults, path, code, detail);
}

void CImportEngine::SetImportResult(std::vector<ImportResult>& list, const std::u16string& path, int code, int detail)
{
    for (ImportResult& r : list) {
        if (r.path == path) {
            r.code = code;
            return;
        }
    }
    list.push_back({ path, code, detail });
}

int CImportEngine::MergeCopyResults()
{
    std::lock_guard lock(m_lock);
    for (const ImportResult& r : m_copyResults)
        SetImportResult(m_backupResults, r.path, r.code, 0);
    return static_cast<int>(m_copyResults.size());
}

void CImportEngine::CloseBackupOverwriteDialog()
{
    if (m_backupQuestion.m_hWnd && ::IsWindow(m_backupQuestion.m_hWnd))
        m_backupQuestion.EndDialog(IDCANCEL);
}

std::vector<BackupQueueItem> CImportEngine::QueuedItems() const
{
    std::lock_guard lock(m_lock);
    return { m_queue.begin(), m_queue.end() };
}

} // namespace importsend

} // namespace viewer
