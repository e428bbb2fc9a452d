// Path conversion, node queries and the path-level services (full, short, temporary and
// current paths, disk space).

#include "FileInternal.h"

#include "winutf.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

using namespace win32;
using namespace win32::file;

namespace {

// Both slashes count, since Windows accepts either and native paths use `/`.
bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Folds ASCII letters only and treats the two separators as equal, so "//?/unc" matches the prefix
// `\\?\UNC`.
bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t a = text[i], b = prefix[i];
        if (a >= u'a' && a <= u'z')
            a = static_cast<char16_t>(a - 32);
        if (b >= u'a' && b <= u'z')
            b = static_cast<char16_t>(b - 32);
        if (IsSeparator(a) && IsSeparator(b))
            continue;
        if (a != b)
            return false;
    }
    return true;
}

FILETIME FromStatx(const struct statx_timestamp& ts)
{
    return FileTimeFromUnix(ts.tv_sec, static_cast<long>(ts.tv_nsec));
}

// Serves three kinds of lookup through statx: a path, an entry of an open folder, and an open
// descriptor with an empty name. On failure info is untouched and errno is that of statx, which
// QueryNodeAt relies on for its second try.
bool FillFromStatx(int dirFd, const char* name, int flags, const std::string& lastComponent, NodeInfo& info)
{
    struct statx sx { };
    if (statx(dirFd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    info.isDirectory = S_ISDIR(sx.stx_mode);
    info.attributes = AttributesOf(sx.stx_mode, sx.stx_uid, sx.stx_gid, lastComponent);
    // Seen when the link itself was queried, as in the second try of QueryNodeAt.
    if (S_ISLNK(sx.stx_mode))
        info.attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
    info.size = info.isDirectory ? 0 : sx.stx_size;
    info.lastAccess = FromStatx(sx.stx_atime);
    // Must be set before the creation time, which may be copied from it.
    info.lastWrite = FromStatx(sx.stx_mtime);
    // Without a birth time from the file system, the last write is the best guess.
    info.creation = (sx.stx_mask & STATX_BTIME) ? FromStatx(sx.stx_btime) : info.lastWrite;
    return true;
}

// Expects an absolute path. "/a/b/../c/." becomes "/a/c/", and "/../x" becomes "/x" because ".."
// at the root has nothing to remove. Empty parts are dropped, so "//server/share" becomes
// "/server/share".
std::string NormalizeAbsolute(const std::string& path)
{
    // Resolves "." and ".." by text, as Windows does, keeping a trailing separator.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts)
        out += "/" + p;
    if (out.empty())
        return "/";
    // A final "." or ".." names a folder just as a trailing slash does, so all three keep a
    // separator at the end. GetFullPathNameW takes that as having no file part.
    if (path.back() == '/' || path.ends_with("/.") || path.ends_with("/.."))
        out += '/';
    return out;
}

// UTF-16 to the bytes of a native name; the inverse of WideFromNative.
std::string NativeFromWide(std::u16string_view text)
{
    std::string out;
    // Enough for the longest result: one unit gives at most 3 bytes, and a surrogate pair gives 4
    // for its two units.
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Pairs are matched before the escapes, because the low half of a pair can lie in
        // U+DC80..U+DCFF as well. D83D DC80 is one character: 0x10000 + (0x3D << 10) + 0x80 =
        // U+1F480, not a stray unit and a raw byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if ((c >= 0xDC80 && c <= 0xDCFF) || c == kNameBackslash) {
            out += static_cast<char>(c - 0xDC00); // a byte that was not UTF-8, or a `\` of a name
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate that is neither half of a pair nor an escape has no UTF-8 form, so the
            // replacement character takes its place.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

// Doubles the buffer while getcwd reports ERANGE. Another failure gives an empty string with errno
// still set, which GetCurrentDirectoryW turns into its error.
std::string CurrentDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

// The user and groups the process acts as. The programs never change them, and asking the
// kernel again for every file of a listing costs a system call per file (three for a file
// of another owner).
struct Identity {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};

const Identity& ProcessIdentity()
{
    // Filled at the first call and kept for the life of the process; a later change of user or
    // groups would not be noticed.
    static const Identity identity = [] {
        Identity self { geteuid(), getegid(), {} };
        const int count = getgroups(0, nullptr);
        if (count > 0) {
            self.groups.resize(static_cast<size_t>(count));
            // The second call may return fewer groups than were counted, or -1. The list is cut to
            // what was really filled, and to nothing on failure.
            self.groups.resize(static_cast<size_t>(std::max(getgroups(count, self.groups.data()), 0)));
        }
        return self;
    }();
    return identity;
}

bool IsInGroup(gid_t gid)
{
    const Identity& self = ProcessIdentity();
    // The effective group is compared separately, since getgroups need not include it.
    return self.group == gid || std::find(self.groups.begin(), self.groups.end(), gid) != self.groups.end();
}

// An unset or empty TMPDIR gives "/tmp". The result ends with a separator, as callers of
// GetTempPathW expect to append a name directly.
std::u16string TempPath()
{
    const char* dir = std::getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return WideFromNative(path);
}

// Short and long names: Linux has no second name, so the text itself, once it exists.
DWORD SameNameIfExists(LPCWSTR path, LPWSTR out, DWORD outLength)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string native = NativePath(path);
    struct stat st { };
    // lstat accepts a link whose target is gone, in line with QueryNodeAt.
    if (native.empty() || lstat(native.c_str(), &st) != 0) {
        SetLastError(native.empty() ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, native));
        return 0;
    }
    // The text goes through a temporary string first, so path and out may be the same buffer.
    return CopyOut(std::u16string(path), out, outLength);
}

} // namespace

namespace win32 {

std::string FileUri(std::string_view native)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, so that bytes from 0x80 up give valid indexes into kHex.
    for (unsigned char c : native) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
            || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

// `\\?\UNC\server\share` gives "/server/share", `\\?\UNChome\x` gives "/home/x", and `dir\x` gives
// "dir/x". The UNC form must be tested first, because the shorter prefix matches it too.
std::string NativePath(std::u16string_view path)
{
    static constexpr std::u16string_view kUncPrefix = u"\\\\?\\UNC";
    static constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
    std::u16string rest;
    if (StartsWithNoCase(path, kUncPrefix)) {
        // \\?\UNC\server\share stands for \\server\share; with no separator after "UNC" the
        // text came from a path whose leading '/' was dropped to build the prefix.
        std::u16string_view tail = path.substr(kUncPrefix.size());
        if (!tail.empty() && IsSeparator(tail.front()))
            tail.remove_prefix(1);
        rest = u"/";
        rest += tail;
    } else if (StartsWithNoCase(path, kLongPrefix)) {
        rest = path.substr(kLongPrefix.size());
    } else {
        rest = path;
    }
    // Separators are changed while the text is still UTF-16. A backslash that belongs to a name is
    // U+DC5C at this point, so it is left alone and becomes a `\` byte only in NativeFromWide.
    std::replace(rest.begin(), rest.end(), u'\\', u'/');
    return NativeFromWide(rest);
}

// A null pointer gives an empty string, so callers that test for an empty path cover null as well.
std::string NativePath(LPCWSTR path)
{
    return path ? NativePath(std::u16string_view(path, WideLength(path))) : std::string();
}

std::u16string WidePath(std::string_view native)
{
    return file::WideFromNative(native);
}

} // namespace win32

namespace win32::file {

// Decodes one sequence at a time. When it is not valid, only its first byte is escaped and
// decoding resumes at the next byte, so nothing is lost: the bytes 61 FF 62 become U+0061 U+DCFF
// U+0062.
std::u16string WideFromNative(std::string_view native)
{
    std::u16string out;
    out.reserve(native.size());
    size_t i = 0;
    while (i < native.size()) {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(native[k]); };
        const unsigned char lead = byte(i);
        // Length from the lead byte; 0 marks a byte that cannot start a sequence, such as a stray
        // continuation byte.
        size_t length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0 ? 2
            : (lead & 0xF0) == 0xE0 ? 3
            : (lead & 0xF8) == 0xF0 ? 4
                                    : 0;
        char32_t cp = length == 1 ? lead : length == 2 ? (lead & 0x1F) : length == 3 ? (lead & 0x0F) : (lead & 0x07);
        // The bounds test comes first, so the loop below does not read past the end of a truncated
        // sequence.
        bool valid = length != 0 && i + length <= native.size();
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (byte(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        // The smallest code point for each length, to refuse overlong forms. C0 AF would decode to
        // 0x2F, a slash, but 0x2F is below 0x80, so it becomes U+DCC0 U+DCAF. Encoded surrogates
        // are refused too; otherwise ED B2 80 would yield U+DC80 and turn back into the single
        // byte 80.
        static constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
        valid = valid && cp >= kSmallest[length] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid || lead == '\\') {
            out += static_cast<char16_t>(0xDC00 + lead);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper part 0x3D
            // gives D83D and lower part 0x200 gives DE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

// Only ENOENT needs a look at the parent. With "/tmp" present and "/tmp/no" missing, "/tmp/x"
// gives ERROR_FILE_NOT_FOUND and "/tmp/no/x" gives ERROR_PATH_NOT_FOUND. The lookup can change
// errno, so the code comes in as a value.
DWORD ErrorForPath(int err, const std::string& path)
{
    if (err == ENOENT) {
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const size_t slash = trimmed.rfind('/');
        std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : trimmed.substr(0, slash));
        struct stat st { };
        if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return ERROR_FILE_NOT_FOUND;
        return ERROR_PATH_NOT_FOUND;
    }
    return ErrorFromErrno(err);
}

// Exactly one class of bits decides: owner, else group, else others, in the order the kernel uses.
// A file of the caller with mode 0464 is read-only although its group may write.
bool IsReadOnlyMode(mode_t mode, uid_t uid, gid_t gid)
{
    const uid_t self = ProcessIdentity().user;
    if (self == uid || self == 0)
        return !(mode & S_IWUSR);
    if (IsInGroup(gid))
        return !(mode & S_IWGRP);
    return !(mode & S_IWOTH);
}

DWORD AttributesOf(mode_t mode, uid_t uid, gid_t gid, const std::string& name)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnlyMode(mode, uid, gid))
        attributes |= FILE_ATTRIBUTE_READONLY;
    // The dot-file convention stands in for the hidden flag; "." and ".." are folder references
    // and stay visible.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // FILE_ATTRIBUTE_NORMAL is valid only by itself, so it is returned just when no other flag is
    // set, as for a writable device node.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

std::string LastComponent(const std::string& path)
{
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (trimmed == "/")
        return {};
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

bool QueryNodeAt(int dirFd, const std::string& name, NodeInfo& info)
{
    const std::string last = LastComponent(name);
    if (FillFromStatx(dirFd, name.c_str(), 0, last, info))
        return true;
    // A link whose target is gone is still an entry of its folder.
    const int err = errno;
    if (err == ENOENT && FillFromStatx(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, last, info))
        return true;
    // The second try may have changed errno; callers map the failure of the first.
    errno = err;
    return false;
}

bool QueryNode(const std::string& path, NodeInfo& info)
{
    if (path.empty()) {
        // No system call runs for an empty path, so errno is set by hand to keep the promise made
        // to callers.
        errno = ENOENT;
        return false;
    }
    return QueryNodeAt(AT_FDCWD, path, info);
}

// AT_EMPTY_PATH makes statx describe the descriptor itself. The name is not looked up; it only
// decides the hidden attribute.
bool QueryNodeFd(int fd, const std::string& name, NodeInfo& info)
{
    return FillFromStatx(fd, "", AT_EMPTY_PATH, LastComponent(name), info);
}

// A text of 4 units needs a buffer of 5: with 5 it is copied and 4 is returned, with 4 nothing is
// written and 5 is returned. The last error is not touched.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD bufferLength)
{
    if (text.size() + 1 > bufferLength || !buffer)
        return static_cast<DWORD>(text.size() + 1);
    std::memmove(buffer, text.data(), text.size() * sizeof(char16_t));
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace win32::file

DWORD GetShortPathNameW(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength)
{
    return SameNameIfExists(longPath, shortPath, bufferLength);
}

DWORD GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength)
{
    return SameNameIfExists(shortPath, longPath, bufferLength);
}

// Works on text, so the file need not exist and links are not resolved.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string native = NativePath(fileName);
    // Reached by a name that is nothing but the prefix `\\?\`.
    if (native.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    if (native.front() != '/')
        native = CurrentDirectory() + "/" + native;
    const std::u16string full = WideFromNative(NormalizeAbsolute(native));
    const DWORD result = CopyOut(full, buffer, bufferLength);
    // When the text does not fit, filePart keeps its old value. For "/a/b.txt" the last slash is
    // at index 2, so the file part starts at buffer + 3; the index is found in full but holds for
    // the copy as well.
    if (filePart && result < bufferLength) {
        const size_t slash = full.rfind(u'/');
        *filePart = (full.back() == u'/') ? nullptr : buffer + slash + 1;
    }
    return result;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    return CopyOut(TempPath(), buffer, bufferLength);
}

// With a nonzero unique it only builds the name. With zero it searches for a free one and leaves
// an empty file there, so the name stays reserved for the caller.
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string base(pathName);
    if (!base.empty() && !IsSeparator(base.back()))
        base += u'/';
    if (prefixString)
        base += std::u16string(prefixString, std::min<size_t>(WideLength(prefixString), 3));

    auto nameFor = [&](UINT number) {
        // Room enough: the mask limits the number to four hex digits plus the terminator.
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", number & 0xFFFF);
        return base + FromUtf8(hex) + u".tmp";
    };
    auto deliver = [&](const std::u16string& name, UINT number) -> UINT {
        // The buffer length is not passed in; the caller must provide MAX_PATH units, so longer
        // names are refused.
        if (name.size() + 1 > MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        CopyOut(name, tempFileName, MAX_PATH);
        return number;
    };

    if (unique != 0)
        return deliver(nameFor(unique), unique & 0xFFFF);

    struct stat st { };
    const std::string folder = NativePath(pathName);
    if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // Start somewhere different in every process and moment, then walk until a name is free.
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    UINT start = static_cast<UINT>((now ^ (static_cast<long long>(getpid()) << 8)) & 0xFFFF);
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Gives 1 to 0xFFFF and never 0, which is the failure result. A start of 0xFFFF gives 1
        // first, and the 0xFFFF steps of the loop visit each number once.
        UINT number = (start + i) % 0xFFFF + 1;
        const std::u16string name = nameFor(number);
        if (name.size() + 1 > MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // CREATE_NEW tests and claims the name in one step, so two processes cannot both get it.
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return deliver(name, number);
        }
        // Only a taken name is worth another number; other errors, such as a folder without write
        // access, would repeat for each one.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
            return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(WideFromNative(cwd), buffer, bufferLength);
}

BOOL SetCurrentDirectoryW(LPCWSTR pathName)
{
    const std::string native = NativePath(pathName);
    if (native.empty())
        return FailWith(ERROR_INVALID_PARAMETER);
    // ENOTDIR gets the Windows code for a name that is not a folder; the rest goes through
    // ErrorForPath.
    if (chdir(native.c_str()) != 0)
        return FailWith(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorForPath(errno, native));
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailableToCaller,
    PULARGE_INTEGER totalNumberOfBytes, PULARGE_INTEGER totalNumberOfFreeBytes)
{
    const std::string native = directoryName ? NativePath(directoryName) : std::string(".");
    struct statvfs fs { };
    if (statvfs(native.empty() ? "." : native.c_str(), &fs) != 0)
        return FailWith(ErrorForPath(errno, native));
    // statvfs counts blocks in f_frsize units; f_bsize is used only when that field is 0. For
    // example, 1000 blocks of 4096 bytes are 4096000 bytes.
    const uint64_t unit = fs.f_frsize ? fs.f_frsize : fs.f_bsize;
    // f_bavail leaves out the blocks reserved for root, while f_bfree below includes them, so the
    // caller's figure can be the smaller one.
    if (freeBytesAvailableToCaller)
        freeBytesAvailableToCaller->QuadPart = static_cast<uint64_t>(fs.f_bavail) * unit;
    if (totalNumberOfBytes)
        totalNumberOfBytes->QuadPart = static_cast<uint64_t>(fs.f_blocks) * unit;
    if (totalNumberOfFreeBytes)
        totalNumberOfFreeBytes->QuadPart = static_cast<uint64_t>(fs.f_bfree) * unit;
    return TRUE;
}

// Tells only whether the folder exists: one that can be reached is reported as a fixed drive,
// whatever kind of file system holds it. Null means the current directory.
UINT GetDriveTypeW(LPCWSTR rootPathName)
{
    const std::string native = rootPathName ? NativePath(rootPathName) : std::string(".");
    struct stat st { };
    if (stat(native.empty() ? "." : native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    return DRIVE_FIXED;
}
