/*
 * Starts programs and opens documents for CreateProcessW and the ShellExecute calls. Each route
 * turns Windows names into Linux paths, fills a SpawnRequest, calls Spawn and then passes the new
 * pid to AdoptChild, which supplies the handles. CreateProcessW runs programs only, while
 * ShellRun, shared by both ShellExecute calls, also hands URLs, folders and documents to xdg-open.
 * Failures leave a Windows error code as the last error, and the shell calls add a result code of
 * their own.
 */
#include "processthreadsapi.h"

#include "ProcessInternal.h"
#include "winutf.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace win32;
namespace fs = std::filesystem;

namespace {

// ShellExecute's success value: anything above 32.
constexpr intptr_t kShellSuccess = 42;

// Replacing bytes after the conversion is sound because UTF-8 does not use the backslash byte
// inside a longer character. A drive prefix stays: C:\a becomes C:/a, which counts as a relative
// path.
std::string PosixPath(std::u16string_view path)
{
    std::string text = ToUtf8(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat info { };
    // The regular-file test matters because folders normally carry the x bit as well.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool HasExeSuffix(std::string_view name)
{
    if (name.size() < 4)
        return false;
    auto suffix = name.substr(name.size() - 4);
    // The cast is needed because tolower is undefined for negative char values, which UTF-8 bytes
    // can be.
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(suffix[i])) != ".exe"[i])
            return false;
    return true;
}

// The file names to try for "X.exe": the Linux program "X" first, then the name as given.
std::vector<std::string> Candidates(const std::string& name)
{
    if (HasExeSuffix(name))
        return { name.substr(0, name.size() - 4), name };
    return { name };
}

// Finds the program a Windows program name stands for; empty when there is none. A name
// without a folder is looked for in `first` (when given), the program folder, the current
// folder and PATH; a relative path is taken from `first` or the current folder.
std::string ResolveProgram(std::u16string_view name, const std::string& first = {})
{
    std::string path = PosixPath(name);
    if (path.empty())
        return {};
    std::error_code error;
    // Any separator rules out the search. With an empty first, tools\x.exe is tried as tools/x and
    // then tools/x.exe under the current folder.
    if (path.find('/') != std::string::npos) {
        fs::path base = first.empty() ? fs::current_path(error) : fs::path(first);
        for (const auto& candidate : Candidates(path))
            if (auto full = fs::path(candidate).is_absolute() ? fs::path(candidate) : base / candidate;
                IsExecutableFile(full))
                return full.lexically_normal().string();
        return {};
    }
    std::vector<std::string> folders;
    if (!first.empty())
        folders.push_back(first);
    folders.push_back(detail::ExecutablePath().parent_path().string());
    folders.push_back(fs::current_path(error).string());
    if (const char* search = getenv("PATH")) {
        std::string_view rest(search);
        while (!rest.empty()) {
            size_t colon = rest.find(':');
            auto folder = rest.substr(0, colon);
            // An empty PATH entry means the current folder, which is already in the list.
            if (!folder.empty())
                folders.emplace_back(folder);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // Folders form the outer loop, so both spellings are tried in one folder before the next:
    // x.exe beside the program beats x in PATH.
    for (const auto& folder : folders)
        for (const auto& candidate : Candidates(path))
            if (auto full = folder + "/" + candidate; IsExecutableFile(full))
                return fs::absolute(full, error).lexically_normal().string();
    return {};
}

DWORD SpawnError(int err)
{
    switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    default: return ErrorFromErrno(err);
    }
}

std::vector<std::string> ToUtf8All(const std::vector<std::u16string>& texts)
{
    std::vector<std::string> result;
    for (const auto& t : texts)
        result.push_back(ToUtf8(t));
    return result;
}

// "A=B\0C=D\0\0", wide or narrow (taken as UTF-8).
std::vector<std::string> EnvironmentBlock(const void* block, bool wide)
{
    std::vector<std::string> result;
    if (wide) {
        // Each step skips one string and its terminator; an empty string ends the block. A block
        // that starts with the terminator gives an empty list.
        for (auto* p = static_cast<const char16_t*>(block); *p; p += WideLength(p) + 1)
            result.push_back(ToUtf8(p));
    } else {
        for (auto* p = static_cast<const char*>(block); *p; p += strlen(p) + 1)
            result.emplace_back(p);
    }
    return result;
}

bool IsFolder(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "scheme:…" with a scheme of two or more letters (one letter would be a drive).
bool IsUrl(std::u16string_view text)
{
    size_t colon = text.find(u':');
    // In C:\x the colon is at 1, so it is a path; in mailto:a it is at 6 and all letters before it
    // pass. Digits and + - . are accepted after the first character.
    if (colon == std::u16string_view::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = text[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        bool other = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
        if (!letter && !(i > 0 && other))
            return false;
    }
    return true;
}

// The first call measures, terminator included, and the second fills. The final resize drops the
// terminator, along with any slack if a value became shorter between the calls.
std::u16string Expand(LPCWSTR text)
{
    DWORD size = ExpandEnvironmentStringsW(text, nullptr, 0);
    std::u16string result(size, u'\0');
    ExpandEnvironmentStringsW(text, result.data(), size);
    result.resize(WideLength(result.c_str()));
    return result;
}

struct ShellResult {
    int code; // > 32 for success
    HANDLE process;
};

// Sets the last error and returns the code together, so that a failing path in ShellRun is a
// single return.
ShellResult ShellFail(int code, DWORD error)
{
    SetLastError(error);
    return { code, nullptr };
}

// Decides what file stands for, in this order: a URL, a program, then an existing document or
// folder. The process handle in the result stays null on failure or when wantProcess is false.
ShellResult ShellRun(
    LPCWSTR verb, std::u16string file, std::u16string parameters, std::u16string directory, bool wantProcess)
{
    // A missing or empty verb means the default action. The accepted verbs share one path from
    // here on; any other is refused before something is started.
    std::u16string_view v = verb ? std::u16string_view(verb) : std::u16string_view();
    bool known = v.empty();
    for (std::u16string_view k : { u"open", u"explore", u"runas" })
        known = known || detail::EqualsNoCase(v, k);
    if (!known)
        return ShellFail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
    if (file.empty())
        return ShellFail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);

    std::string folder = PosixPath(directory);
    if (!folder.empty() && !IsFolder(folder))
        return ShellFail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);

    detail::SpawnRequest request;
    request.folder = folder;
    // Tested on the text as given, before any slash is converted, so xdg-open receives the URL
    // unchanged.
    if (IsUrl(file)) {
        request.program = "xdg-open";
        request.searchPath = true;
        request.arguments = { "xdg-open", ToUtf8(file) };
    } else {
        std::string path = PosixPath(file);
        // Programs are "X.exe" or a bare name; a document never runs, even with an x bit.
        std::string leaf = fs::path(path).filename().string();
        // report.txt has a dot and no .exe, so it is a document; tool and tool.exe are looked up
        // as programs. A bare name that resolves to nothing, such as a folder, falls through to
        // the document branch.
        bool programName = HasExeSuffix(leaf) || leaf.find('.') == std::string::npos;
        std::string program = programName ? ResolveProgram(file, folder) : std::string();
        if (!program.empty()) {
            request.program = program;
            // Argument zero is the name as the caller wrote it, not the resolved path.
            request.arguments = { ToUtf8(file) };
            // The parameters hold no program name, hence false: backslash escapes count from the
            // first argument on.
            for (auto& a : ToUtf8All(detail::SplitCommandLine(parameters, false)))
                request.arguments.push_back(std::move(a));
        } else {
            fs::path target(path);
            if (target.is_relative() && !folder.empty())
                target = fs::path(folder) / target;
            std::error_code error;
            if (!fs::exists(target, error)) {
                // Tells a missing folder from a missing file, as the two have separate shell
                // codes.
                bool parentMissing = target.has_parent_path() && !fs::exists(target.parent_path(), error);
                return parentMissing ? ShellFail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND)
                                     : ShellFail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
            }
            request.program = "xdg-open";
            request.searchPath = true;
            // Made absolute because the child starts in request.folder: with folder work, the
            // relative work/a.txt would be looked for as work/work/a.txt.
            request.arguments = { "xdg-open", fs::absolute(target, error).string() };
        }
    }

    pid_t pid = 0;
    if (int err = detail::Spawn(request, pid)) {
        // With searchPath set, the missing program is xdg-open itself, so nothing can open the
        // target.
        if (request.searchPath && err == ENOENT)
            return ShellFail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
        return ShellFail(err == ENOENT ? SE_ERR_FNF : SE_ERR_ACCESSDENIED, SpawnError(err));
    }
    HANDLE process = nullptr;
    // Called even when no handle is wanted, so that the child is still reaped when it ends.
    detail::AdoptChild(pid, wantProcess ? &process : nullptr, nullptr);
    SetLastError(ERROR_SUCCESS);
    return { static_cast<int>(kShellSuccess), process };
}

} // namespace

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
    DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW,
    LPPROCESS_INFORMATION processInformation)
{
    // Refused before any work is done, so no child is left behind.
    if (creationFlags & (CREATE_SUSPENDED | DEBUG_PROCESS))
        return FailWith(ERROR_NOT_SUPPORTED);
    bool hasLine = commandLine && *commandLine;
    bool hasApplication = applicationName && *applicationName;
    if (!hasLine && !hasApplication)
        return FailWith(ERROR_INVALID_PARAMETER);

    std::vector<std::u16string> arguments;
    // With both names given, the program comes from applicationName and the arguments, including
    // argument zero, from the line. An application name alone is not split, so blanks in it are
    // kept.
    if (hasLine)
        arguments = detail::SplitCommandLine(commandLine, true);
    else
        arguments.emplace_back(applicationName);
    // A line of nothing but blanks passes the hasLine test yet splits into no arguments.
    if (arguments.empty())
        return FailWith(ERROR_INVALID_PARAMETER);

    detail::SpawnRequest request;
    // Relative names are taken from the caller's folders; currentDirectory applies to the child
    // and plays no part in the lookup.
    request.program
        = ResolveProgram(hasApplication ? std::u16string_view(applicationName) : std::u16string_view(arguments[0]));
    if (request.program.empty())
        return FailWith(ERROR_FILE_NOT_FOUND);
    request.arguments = ToUtf8All(arguments);
    if (currentDirectory && *currentDirectory) {
        request.folder = PosixPath(currentDirectory);
        if (!IsFolder(request.folder))
            return FailWith(ERROR_DIRECTORY);
    }
    if (environment) {
        request.environment = EnvironmentBlock(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
        // The flag is separate from the list because an empty block is valid and differs from a
        // null one.
        request.ownEnvironment = true;
    }
    request.newSession = (creationFlags & (DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP)) != 0;

    pid_t pid = 0;
    if (int err = detail::Spawn(request, pid))
        return FailWith(SpawnError(err));

    PROCESS_INFORMATION info {};
    detail::AdoptChild(pid, &info.hProcess, &info.hThread);
    info.dwProcessId = static_cast<DWORD>(pid);
    info.dwThreadId = static_cast<DWORD>(pid); // a process's first thread has its id
    if (processInformation) {
        *processInformation = info;
    } else {
        // The caller has no way to receive these handles, so they are closed here; open, they
        // would keep the child from being reaped.
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int)
{
    auto result = ShellRun(verb, file ? file : u"", parameters ? parameters : u"", directory ? directory : u"", false);
    // The return value is a number dressed as a handle: 42 for success, a code of 32 or less for
    // failure.
    return reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result.code));
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info)
{
    if (!info)
        return FailWith(ERROR_INVALID_PARAMETER);
    const bool substitute = (info->fMask & SEE_MASK_DOENVSUBST) != 0;
    // Applied to the file and the directory. The parameters are passed on without substitution, so
    // a %NAME% in them reaches the program as written.
    auto text = [&](LPCWSTR value) {
        return !value ? std::u16string() : substitute ? Expand(value) : std::u16string(value);
    };
    const bool wantProcess = (info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0;
    auto result = ShellRun(info->lpVerb, text(info->lpFile), info->lpParameters ? info->lpParameters : u"",
        text(info->lpDirectory), wantProcess);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<intptr_t>(result.code));
    // hProcess is written only on request, and is null then if the start failed; hInstApp is set
    // either way.
    if (wantProcess)
        info->hProcess = result.process;
    return result.code > 32;
}
