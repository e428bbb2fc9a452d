// FindFirstFileW and friends over opendir/readdir.

#include "FileInternal.h"

#include "win32/KernelObject.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <optional>

using namespace win32;
using namespace win32::file;

namespace {

// Windows compares names by upper-casing both; this covers the scripts file names commonly
// use with case (Latin, Greek, Cyrillic). Hangul has no case.
char16_t UpperCase(char16_t c)
{
    // Capitals sit a fixed distance below their small letters in this range: 'a' (0x61) less 32
    // gives 'A' (0x41).
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // The excluded values have no capital 32 places below: 0x00F7 is the division sign and would
    // turn into the multiplication sign 0x00D7, and 0x03C2 is the final sigma. A normal case is
    // 0x00E9, which becomes 0x00C9.
    if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x03B1 && c <= 0x03C9 && c != 0x03C2)
        || (c >= 0x0430 && c <= 0x044F))
        return static_cast<char16_t>(c - 32);
    // This Cyrillic block keeps its capitals 80 places lower, so 0x0451 becomes 0x0401.
    if (c >= 0x0450 && c <= 0x045F)
        return static_cast<char16_t>(c - 80);
    if (c >= 0x0100 && c <= 0x017F && (c & 1) && c != 0x0131 && c != 0x0138 && c != 0x0149)
        return static_cast<char16_t>(c - 1);
    return c;
}

bool SameChar(char16_t a, char16_t b, bool caseSensitive)
{
    return caseSensitive ? a == b : UpperCase(a) == UpperCase(b);
}

// Matches the whole name, not a part of it. With "a*c" and "abcc", the star first takes "b", the
// "c" matches too early, and the retry lets the star take "bc" so that the last "c" ends both
// strings.
bool Glob(std::u16string_view pattern, std::u16string_view name, bool caseSensitive)
{
    // Iterative match with one back-track point for the last '*'.
    size_t p = 0, n = 0;
    // npos means no '*' has been met yet, so a mismatch is final.
    size_t starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        // A '*' in the pattern is kept out of the literal comparison, because a native file name
        // may itself contain '*' and would otherwise use up the wildcard as a plain character.
        if (p < pattern.size()
            && (pattern[p] == u'?' || (pattern[p] != u'*' && SameChar(pattern[p], name[n], caseSensitive)))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star starts out taking nothing; starN remembers where the text after it was
            // first tried.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // On a mismatch the latest star takes one more character and the rest of the pattern
            // is tried again from there. Earlier stars need no second try, since the latest one
            // can absorb whatever they could.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain in the pattern.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Windows' wildcard rules as far as callers meet them: "*.*" is everything, "name.*" also
// takes "name" without extension, and a trailing "." asks for names without extension.
bool MatchesPattern(std::u16string_view pattern, std::u16string_view name, bool caseSensitive)
{
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    if (Glob(pattern, name, caseSensitive))
        return true;
    // "photo.*" is tried again as "photo". The size test keeps a bare ".*" from shrinking to an
    // empty pattern.
    if (pattern.size() > 2 && pattern.ends_with(u".*")
        && Glob(pattern.substr(0, pattern.size() - 2), name, caseSensitive))
        return true;
    // "*." becomes "*" here but is tried only on names without a dot, so it takes "README" and
    // leaves "a.txt". The pattern ".." is kept whole, as it names the parent entry.
    if (pattern.size() > 1 && pattern.back() == u'.' && pattern != u".."
        && name.find(u'.') == std::u16string_view::npos)
        return Glob(pattern.substr(0, pattern.size() - 1), name, caseSensitive);
    return false;
}

bool HasWildcards(std::u16string_view pattern)
{
    return pattern.find_first_of(u"*?") != std::u16string_view::npos;
}

void FillFindData(const std::u16string& name, const NodeInfo& info, WIN32_FIND_DATAW& out)
{
    // Clearing the whole record also supplies the terminator for cFileName, because the copy below
    // stops at MAX_PATH - 1 units.
    out = {};
    out.dwFileAttributes = info.attributes;
    out.ftCreationTime = info.creation;
    out.ftLastAccessTime = info.lastAccess;
    out.ftLastWriteTime = info.lastWrite;
    // The 64-bit size is split in two halves: 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    out.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    out.nFileSizeLow = static_cast<DWORD>(info.size);
    const size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), n, out.cFileName);
}

// Search state behind a find handle, in one of two modes: an open folder that is read on demand,
// or one ready entry that is handed out once. A null m_dir selects the second mode. The object
// owns the DIR and closes it when the last reference goes.
class FindObject final : public KernelObject {
public:
    // A listing of a folder, filtered by a wildcard pattern.
    FindObject(DIR* dir, std::u16string pattern, bool caseSensitive, bool directoriesOnly, bool isRoot)
        : m_dir(dir)
        , m_pattern(std::move(pattern))
        , m_caseSensitive(caseSensitive)
        , m_directoriesOnly(directoriesOnly)
        , m_stage(isRoot ? 2 : 0)
    {
    }
    // A single named entry.
    explicit FindObject(WIN32_FIND_DATAW entry)
        : m_single(entry)
    {
    }
    ~FindObject() override
    {
        if (m_dir)
            closedir(m_dir);
    }

    // False at the end (errno 0) or on a read error (errno set).
    bool Next(WIN32_FIND_DATAW& out)
    {
        // Single-entry mode: the first call empties m_single, so the second one reports the end.
        // errno is cleared because callers read it to tell the end from a failure.
        if (!m_dir) {
            errno = 0;
            if (!m_single)
                return false;
            out = *m_single;
            m_single.reset();
            return true;
        }
        for (;;) {
            std::string name;
            if (m_stage < 2) {
                // Windows lists "." and ".." first in every folder but a root.
                name = m_stage == 0 ? "." : "..";
                ++m_stage;
            } else {
                // readdir returns null both at the end and on error and leaves errno alone at the
                // end, so it has to be zero beforehand.
                errno = 0;
                const dirent* entry = readdir(m_dir);
                if (!entry)
                    return false;
                // Copied, since the next readdir may overwrite the entry. The dot entries are
                // dropped here because the stages above have already produced them, or the folder
                // is a root and must not show them.
                name = entry->d_name;
                if (name == "." || name == "..")
                    continue;
                // A folder of photos asked only for its folders would otherwise be looked up
                // file by file; links and entries of unknown type are looked up as they are.
                if (m_directoriesOnly && entry->d_type != DT_DIR && entry->d_type != DT_LNK
                    && entry->d_type != DT_UNKNOWN)
                    continue;
            }
            const std::u16string wide = WideFromNative(name);
            // The pattern is tested before the lookup, so entries that don't match cost no file
            // system query. The "." and ".." entries pass through the same test, and "*.txt"
            // leaves them out.
            if (!MatchesPattern(m_pattern, wide, m_caseSensitive))
                continue;
            NodeInfo info;
            if (!QueryNodeAt(dirfd(m_dir), name, info))
                continue; // gone since it was listed
            // Final word on links and unknown types, which the d_type test let through.
            if (m_directoriesOnly && !info.isDirectory)
                continue;
            FillFindData(wide, info, out);
            return true;
        }
    }

private:
    DIR* m_dir { nullptr };
    std::u16string m_pattern;
    bool m_caseSensitive { false };
    bool m_directoriesOnly { false };
    // 0 yields ".", 1 yields "..", and 2 reads the folder; a root starts at 2.
    int m_stage { 2 };
    std::optional<WIN32_FIND_DATAW> m_single;
};

HANDLE FailFind(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// Shared by both FindFirst calls. The first match is fetched before a handle is registered, so a
// search that finds nothing leaves no handle to close.
HANDLE StartFind(LPCWSTR fileName, WIN32_FIND_DATAW* data, bool caseSensitive, bool directoriesOnly)
{
    if (!data)
        return FailFind(ERROR_INVALID_PARAMETER);
    const std::string path = NativePath(fileName);
    if (path.empty())
        return FailFind(ERROR_PATH_NOT_FOUND);
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
    if (leaf.empty())
        return FailFind(ERROR_FILE_NOT_FOUND);
    const std::u16string pattern = WideFromNative(leaf);

    std::shared_ptr<FindObject> find;
    if (!HasWildcards(pattern)) {
        // A plain name is looked up as the file system sees it, so a find agrees with opening it.
        NodeInfo info;
        if (!QueryNode(path, info))
            return FailFind(ErrorForPath(errno, path));
        if (directoriesOnly && !info.isDirectory)
            return FailFind(ERROR_FILE_NOT_FOUND);
        WIN32_FIND_DATAW entry;
        FillFindData(pattern, info, entry);
        find = std::make_shared<FindObject>(entry);
    } else {
        DIR* dir = opendir(folder.c_str());
        if (!dir)
            return FailFind(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno));
        find = std::make_shared<FindObject>(dir, pattern, caseSensitive, directoriesOnly, folder == "/");
    }
    // An errno of 0 means nothing matched. On this way out the local pointer drops the object,
    // which closes the folder.
    if (!find->Next(*data))
        return FailFind(errno ? ErrorFromErrno(errno) : ERROR_FILE_NOT_FOUND);
    SetLastError(ERROR_SUCCESS);
    return RegisterHandle(std::move(find));
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData)
{
    return StartFind(fileName, findFileData, false, false);
}

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevel, LPVOID findFileData, FINDEX_SEARCH_OPS searchOp,
    LPVOID searchFilter, DWORD additionalFlags)
{
    // Both levels fill the same record.
    if ((infoLevel != FindExInfoStandard && infoLevel != FindExInfoBasic) || searchFilter)
        return FailFind(ERROR_INVALID_PARAMETER);
    if (searchOp != FindExSearchNameMatch && searchOp != FindExSearchLimitToDirectories)
        return FailFind(ERROR_NOT_SUPPORTED);
    return StartFind(fileName, static_cast<WIN32_FIND_DATAW*>(findFileData),
        additionalFlags & FIND_FIRST_EX_CASE_SENSITIVE, searchOp == FindExSearchLimitToDirectories);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData)
{
    auto find = LookupHandleAs<FindObject>(findFile);
    if (!find)
        return FailWith(ERROR_INVALID_HANDLE);
    if (!findFileData)
        return FailWith(ERROR_INVALID_PARAMETER);
    // The same end of listing that StartFind reports as ERROR_FILE_NOT_FOUND is
    // ERROR_NO_MORE_FILES here, as at least one entry was already delivered.
    if (!find->Next(*findFileData))
        return FailWith(errno ? ErrorFromErrno(errno) : ERROR_NO_MORE_FILES);
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    // The type check keeps FindClose from closing a handle that belongs to another kind of object.
    if (!LookupHandleAs<FindObject>(findFile))
        return FailWith(ERROR_INVALID_HANDLE);
    return CloseHandle(findFile);
}
