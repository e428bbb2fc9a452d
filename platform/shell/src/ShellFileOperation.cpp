// Deleting to the trash the way desktop file managers do: the file moves into
// $XDG_DATA_HOME/Trash/files (or the .Trash-<uid> folder at the top of its own file
// system) and a .trashinfo record beside it says where it came from.

#include "shellfileop.h"

#include "fileapi.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string DataHome()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

std::string PercentEncode(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

bool EnsureFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directories(path, ec);
    return fs::is_directory(path, ec);
}

// The top of the file system that holds `path` (its mount point).
std::string TopDirectory(const std::string& path)
{
    struct stat st { };
    if (lstat(path.c_str(), &st) != 0)
        return "/";
    fs::path current = fs::path(path).parent_path();
    struct stat cs { };
    while (current.has_relative_path()) {
        const fs::path parent = current.parent_path();
        struct stat ps { };
        if (stat(parent.c_str(), &ps) != 0 || ps.st_dev != st.st_dev)
            break;
        current = parent;
    }
    if (stat(current.c_str(), &cs) != 0)
        return "/";
    return current.string();
}

// Moves `path` into the trash folder `trash`; errno-style result.
int MoveIntoTrash(const std::string& path, const std::string& trash)
{
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    if (!EnsureFolder(files) || !EnsureFolder(info))
        return EACCES;
    ::chmod(trash.c_str(), 0700);

    const std::string base = fs::path(path).filename().string();
    const std::string record = "[Trash Info]\nPath=" + PercentEncode(path) + "\nDeletionDate=" + DeletionDate() + "\n";
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoPath = info + "/" + name + ".trashinfo";
        // The record is made first and exclusively: it reserves the name.
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        const bool written = ::write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        ::close(fd);
        if (!written) {
            ::unlink(infoPath.c_str());
            return EIO;
        }
        const std::string target = files + "/" + name;
        struct stat st { };
        if (lstat(target.c_str(), &st) == 0) {
            ::unlink(infoPath.c_str());
            continue;
        }
        if (::rename(path.c_str(), target.c_str()) == 0)
            return 0;
        const int error = errno;
        ::unlink(infoPath.c_str());
        return error;
    }
    return EEXIST;
}

int Trash(const std::string& path)
{
    int error = MoveIntoTrash(path, DataHome() + "/Trash");
    if (error != EXDEV)
        return error;
    // Another file system: its own trash folder at its top, as file managers use it.
    const std::string top = TopDirectory(path);
    return MoveIntoTrash(path, (top == "/" ? std::string() : top) + "/.Trash-" + std::to_string(::getuid()));
}

DWORD DeleteOne(const std::string& native, bool toTrash)
{
    std::error_code ec;
    const fs::path absolute = fs::absolute(native, ec);
    if (ec)
        return ERROR_BAD_PATHNAME;
    struct stat st { };
    if (lstat(absolute.c_str(), &st) != 0)
        return win32::ErrorFromErrno(errno);
    if (toTrash) {
        const int error = Trash(absolute.lexically_normal().string());
        return error == 0 ? ERROR_SUCCESS : win32::ErrorFromErrno(error);
    }
    fs::remove_all(absolute, ec);
    return ec ? win32::ErrorFromErrno(ec.value()) : ERROR_SUCCESS;
}

std::vector<std::string> Names(LPCWSTR list)
{
    std::vector<std::string> names;
    for (LPCWSTR name = list; name && *name; name += std::char_traits<char16_t>::length(name) + 1)
        names.push_back(win32::NativePath(name));
    return names;
}

// Copies or moves `source` to `target` (a full name); an existing target is not replaced.
DWORD Transfer(const std::string& source, const std::string& target, bool move)
{
    std::error_code ec;
    struct stat st { };
    if (lstat(source.c_str(), &st) != 0)
        return win32::ErrorFromErrno(errno);
    if (lstat(target.c_str(), &st) == 0)
        return ERROR_ALREADY_EXISTS;
    const fs::path from = fs::absolute(source, ec).lexically_normal();
    const fs::path to = fs::absolute(target, ec).lexically_normal();
    // A folder into itself would never end.
    const auto [end, rest] = std::mismatch(from.begin(), from.end(), to.begin(), to.end());
    if (end == from.end() && fs::is_directory(from, ec))
        return ERROR_INVALID_PARAMETER;
    if (move) {
        if (::rename(source.c_str(), target.c_str()) == 0)
            return ERROR_SUCCESS;
        if (errno != EXDEV)
            return win32::ErrorFromErrno(errno);
    }
    fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        fs::remove_all(target, ec);
        return win32::ErrorFromErrno(ec.value());
    }
    if (move)
        fs::remove_all(source, ec);
    return ec ? win32::ErrorFromErrno(ec.value()) : ERROR_SUCCESS;
}

// A name component holds at most this many bytes (NAME_MAX).
constexpr size_t kMaxNameBytes = 255;

// `stem` cut to at most `bytes` bytes, never inside a UTF-8 sequence.
std::string CutUtf8(const std::string& stem, size_t bytes)
{
    if (stem.size() <= bytes)
        return stem;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(stem[end]) & 0xC0) == 0x80)
        --end;
    return stem.substr(0, end);
}

// The first free "stem (n).ext" beside `target`; the stem gives way so that the name stays a
// valid component. An "extension" too long to leave room for the number is taken as part of the
// stem. The target itself when it is free.
std::string FreeName(const std::string& target)
{
    struct stat st;
    if (lstat(target.c_str(), &st) != 0)
        return target;
    const fs::path path(target);
    const std::string stem = path.stem().string();
    const std::string extension = path.extension().string();
    for (int n = 2; n < 10000; ++n) {
        const std::string number = " (" + std::to_string(n) + ")";
        const bool keepExtension = number.size() + extension.size() < kMaxNameBytes;
        const std::string base = keepExtension ? stem : stem + extension;
        const std::string tail = number + (keepExtension ? extension : std::string());
        const std::string name = CutUtf8(base, kMaxNameBytes - tail.size()) + tail;
        const std::string candidate = (path.parent_path() / name).string();
        if (lstat(candidate.c_str(), &st) != 0)
            return candidate;
    }
    return target;
}

int Finish(LPSHFILEOPSTRUCTW operation, DWORD error)
{
    if (error != ERROR_SUCCESS)
        operation->fAnyOperationsAborted = TRUE;
    return static_cast<int>(error);
}

} // namespace

int SHFileOperationW(LPSHFILEOPSTRUCTW operation)
{
    if (!operation || !operation->pFrom)
        return static_cast<int>(ERROR_INVALID_PARAMETER);
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc == FO_COPY || operation->wFunc == FO_MOVE || operation->wFunc == FO_RENAME) {
        const auto sources = Names(operation->pFrom);
        const auto targets = Names(operation->pTo);
        if (sources.empty() || targets.size() != 1)
            return static_cast<int>(ERROR_INVALID_PARAMETER);
        if (operation->wFunc == FO_RENAME) {
            if (sources.size() != 1)
                return static_cast<int>(ERROR_INVALID_PARAMETER);
            return Finish(operation, Transfer(sources.front(), targets.front(), true));
        }
        // Into an existing folder each source keeps its name; else one source takes the target's.
        std::error_code ec;
        const bool intoFolder = fs::is_directory(targets.front(), ec);
        if (!intoFolder && sources.size() != 1)
            return Finish(operation, ERROR_PATH_NOT_FOUND);
        for (const auto& source : sources) {
            std::string target
                = intoFolder ? (fs::path(targets.front()) / fs::path(source).filename()).string() : targets.front();
            if (operation->fFlags & FOF_RENAMEONCOLLISION)
                target = FreeName(target);
            const DWORD error = Transfer(source, target, operation->wFunc == FO_MOVE);
            if (error != ERROR_SUCCESS)
                return Finish(operation, error);
        }
        return 0;
    }
    if (operation->wFunc != FO_DELETE)
        return static_cast<int>(ERROR_NOT_SUPPORTED);

    const bool toTrash = (operation->fFlags & FOF_ALLOWUNDO) != 0;
    for (LPCWSTR name = operation->pFrom; *name; name += std::char_traits<char16_t>::length(name) + 1) {
        const DWORD error = DeleteOne(win32::NativePath(name), toTrash);
        if (error != ERROR_SUCCESS) {
            operation->fAnyOperationsAborted = TRUE;
            return static_cast<int>(error);
        }
    }
    return 0;
}
