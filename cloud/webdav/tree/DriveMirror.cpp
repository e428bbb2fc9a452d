/*
 * Maps names from the drive to paths inside one local root folder and opens, creates, dates and
 * removes files there. It works in two layers. Contains, ChildPath and LocalPathFor compare
 * resolved paths component by component, and give answers that hold only at that moment. The
 * writing methods therefore do not reopen a checked path: Below splits it into names, OpenFolders
 * steps down from the root one descriptor at a time without following links, and the last name is
 * used relative to the descriptor reached.
 */
#include "webdav/tree/DriveMirror.h"

#include "webdav/util/TextRoutines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace webdav {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(std::u16string_view text)
{
    return fs::path(Utf16ToUtf8(text));
}

// Compares whole components, so "/m/ab" is not under "/m/a" as it would be with a string prefix.
// The root counts as under itself, and callers that need a real child test for that separately.
bool IsUnder(const fs::path& root, const fs::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end())
            return true; // a root given with a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // Hands the descriptor to the caller and leaves -1, so the destructor does not close it.
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// O_NOFOLLOW covers only the last component of a path, which is why folders are opened one name at
// a time.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

// Keeps the root in two spellings: as given, only made absolute and normal, and with its links
// resolved. If "/home/u/link" leads to "/data/m", Below can then accept both "/home/u/link/a" and
// "/data/m/a".
DriveMirror::DriveMirror(const fs::path& root)
{
    std::error_code error;
    m_givenRoot = fs::absolute(root, error).lexically_normal();
    // A path ending in a slash has no filename, so "/m/" becomes "/m"; the file system root stays
    // as it is.
    if (m_givenRoot.has_filename() == false && m_givenRoot != m_givenRoot.root_path())
        m_givenRoot = m_givenRoot.parent_path();
    m_root = fs::weakly_canonical(fs::absolute(root, error), error).lexically_normal();
    if (m_root.has_filename() == false && m_root != m_root.root_path())
        m_root = m_root.parent_path();
}

bool DriveMirror::IsSafeName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    // A backslash is refused because other methods here turn it into '/', which would split one
    // name into two.
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            return false;
    // "C:" and the like name another drive on the system the files came from.
    if (name.size() >= 2 && name[1] == u':')
        return false;
    return true;
}

bool DriveMirror::IsSafeDrivePath(std::u16string_view drivePath)
{
    bool any = false;
    size_t at = 0;
    while (at < drivePath.size()) {
        size_t end = drivePath.find(u'/', at);
        if (end == std::u16string_view::npos)
            end = drivePath.size();
        std::u16string_view name = drivePath.substr(at, end - at);
        at = end + 1;
        if (name.empty())
            continue;
        if (!IsSafeName(name))
            return false;
        any = true;
    }
    // Empty parts are skipped, so "/a//b/" checks "a" and "b", but a path of slashes alone names
    // nothing and is refused.
    return any;
}

// Links are resolved in the part of the path that exists and the rest is only normalised, so it
// also works for files not yet created.
fs::path DriveMirror::Canonical(std::u16string_view localPath) const
{
    std::error_code error;
    fs::path p = ToPath(ReplaceAll(std::u16string(localPath), u"\\", u"/"));
    return fs::weakly_canonical(fs::absolute(p, error), error).lexically_normal();
}

bool DriveMirror::Contains(std::u16string_view localPath) const
{
    if (localPath.empty())
        return false;
    return IsUnder(m_root, Canonical(localPath));
}

bool DriveMirror::ChildPath(std::u16string_view localFolder, std::u16string_view serverName, std::u16string& out) const
{
    if (!IsSafeName(serverName) || !Contains(localFolder))
        return false;
    // The folder is resolved before the name is added, so a link at the child's own place is not
    // resolved here; OpenForWriting deals with that case.
    fs::path child = Canonical(localFolder) / ToPath(serverName);
    child = child.lexically_normal();
    if (!IsUnder(m_root, child) || child == m_root)
        return false;
    out = Utf8ToUtf16(child.string());
    return true;
}

bool DriveMirror::LocalPathFor(std::u16string_view drivePath, std::u16string& out) const
{
    std::u16string folder = Utf8ToUtf16(m_root.string());
    size_t at = 0;
    bool any = false;
    while (at < drivePath.size()) {
        size_t end = drivePath.find(u'/', at);
        if (end == std::u16string_view::npos)
            end = drivePath.size();
        std::u16string_view name = drivePath.substr(at, end - at);
        at = end + 1;
        if (name.empty())
            continue;
        std::u16string next;
        // Each step resolves the folder reached so far, so a link that leads out of the mirror
        // stops the next step. The output is written only on success.
        if (!ChildPath(folder, name, next))
            return false;
        folder = std::move(next);
        any = true;
    }
    if (!any)
        return false;
    out = folder;
    return true;
}

bool DriveMirror::RemoveStaleCopy(std::u16string_view localPath, ServerAnswer answer) const
{
    // Only a definite answer that the file is gone permits a removal; any other answer keeps the
    // local copy.
    if (answer != ServerAnswer::DoesNotExist)
        return false;
    // The folder is resolved, the last component is not: a link is removed as the link and
    // nothing it points at is touched.
    fs::path given = ToPath(ReplaceAll(std::u16string(localPath), u"\\", u"/")).lexically_normal();
    if (!given.has_filename() || given.filename() == "..")
        return false;
    fs::path p = Canonical(Utf8ToUtf16(given.parent_path().string())) / given.filename();
    if (p == m_root || !IsUnder(m_root, p))
        return false;
    std::error_code error;
    // False as well when nothing was there to remove. An empty folder is removed, a filled one is
    // an error.
    return fs::remove(p, error) && !error;
}

// Turns a path into the names below the root: with root "/m", "/m/a/../b/c.txt" gives "b" and
// "c.txt". The root itself gives no names and so false, which lets OpenParent take the last name
// without a test.
bool DriveMirror::Below(const fs::path& localPath, std::vector<std::string>& names) const
{
    std::string text = localPath.string();
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.empty())
        return false;
    std::error_code error;
    const fs::path path = fs::absolute(fs::path(text), error).lexically_normal();
    if (error)
        return false;
    for (const fs::path* root : { &m_root, &m_givenRoot }) {
        const fs::path relative = path.lexically_relative(*root);
        if (relative.empty() || *relative.begin() == "..")
            continue;
        names.clear();
        for (const fs::path& part : relative) {
            if (part.empty() || part == ".")
                continue;
            if (part == "..")
                return false;
            names.push_back(part.string());
        }
        return !names.empty();
    }
    return false;
}

// Opens the first count names below the root and returns a descriptor the caller must close, or
// -1. Folders that do not exist are created only when make is set.
int DriveMirror::OpenFolders(const std::vector<std::string>& names, size_t count, bool make) const
{
    // The root itself is the user's own folder: links in it were resolved when it was given.
    Descriptor folder(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0 && make) {
        std::error_code error;
        fs::create_directories(m_root, error);
        folder.reset(::open(m_root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (size_t i = 0; i < count && folder.get() >= 0; ++i) {
        int next = ::openat(folder.get(), names[i].c_str(), kFolderFlags);
        if (next < 0 && errno == ENOENT && make) {
            // EEXIST is accepted because another process may have made the entry meanwhile; the
            // second open applies the same flags to whatever is there.
            if (::mkdirat(folder.get(), names[i].c_str(), 0777) != 0 && errno != EEXIST)
                return -1;
            next = ::openat(folder.get(), names[i].c_str(), kFolderFlags);
        }
        // A link (ELOOP) or a file (ENOTDIR) where a folder should be: refused, never followed.
        if (next < 0)
            return -1;
        // The parent descriptor has served its purpose in openat, so it can be closed now.
        folder.reset(next);
    }
    return folder.release();
}

int DriveMirror::OpenParent(const fs::path& localPath, bool make, std::string& name) const
{
    std::vector<std::string> names;
    if (!Below(localPath, names))
        return -1;
    name = names.back();
    // For "a/b/c.txt" this opens "a" and "b" and leaves "c.txt" in name; a single name opens just
    // the root.
    return OpenFolders(names, names.size() - 1, make);
}

MirrorFile DriveMirror::OpenForWriting(const fs::path& localPath, Write mode, bool makeFolders) const
{
    std::string last;
    Descriptor folder(OpenParent(localPath, makeFolders, last));
    if (folder.get() < 0)
        return nullptr;
    const char* name = last.c_str();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_TRUNC is left out because the file must be examined before its content is touched.
        // O_NONBLOCK keeps the open from waiting on a pipe. The second attempt follows an unlink,
        // so O_EXCL insists that the file is new.
        const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (attempt ? O_EXCL : 0);
        Descriptor file(::openat(folder.get(), name, flags, 0666));
        if (file.get() < 0) {
            // A link in place of the file goes, and the file is made in its place.
            if (errno == ELOOP && attempt == 0 && ::unlinkat(folder.get(), name, 0) == 0)
                continue;
            return nullptr;
        }
        struct stat info { };
        // Asks the open descriptor rather than the name, so the file checked is the one written.
        if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return nullptr;
        if (info.st_nlink > 1) {
            // A hard link shares its content with a name elsewhere: made anew instead.
            if (attempt == 0 && ::unlinkat(folder.get(), name, 0) == 0)
                continue;
            return nullptr;
        }
        // Comes after the link count test, or content shared with another name would be emptied.
        // In the other mode the old content stays, since fdopen with "wb" does not truncate.
        if (mode == Write::Truncate && ::ftruncate(file.get(), 0) != 0)
            return nullptr;
        ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
        std::FILE* stream = ::fdopen(file.get(), "wb");
        if (!stream)
            return nullptr;
        // The stream owns the descriptor from here; without the release it would be closed twice.
        file.release();
        return MirrorFile(stream);
    }
    return nullptr;
}

bool DriveMirror::MakeFolders(const fs::path& localPath) const
{
    std::vector<std::string> names;
    if (!Below(localPath, names))
        return false;
    // All names are opened as folders, including the last one.
    Descriptor folder(OpenFolders(names, names.size(), true));
    return folder.get() >= 0;
}

bool DriveMirror::SetModifiedTime(const fs::path& localPath, time_t seconds) const
{
    std::string last;
    Descriptor folder(OpenParent(localPath, false, last));
    if (folder.get() < 0)
        return false;
    const char* name = last.c_str();
    struct stat info { };
    // A link at this name is neither followed nor dated; only regular files and folders pass.
    if (::fstatat(folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) != 0
        || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return false;
    timespec times[2] {};
    // Leaves the access time unchanged; the modification time gets whole seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = seconds;
    return ::utimensat(folder.get(), name, times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace webdav
