#pragma once

// The local mirror of the drive: every local path made from a server's reply is checked to
// stay under the mirror's root, and local copies are removed only where that is safe.
//
// Files are created, written and re-timed below the root without following any link: each
// level is opened from the root's own descriptor with O_NOFOLLOW, so a link planted in the
// mirror (by another program, or by a hostile listing synchronised earlier) never leads a write
// out of it. A link in place of the file itself is replaced by the new file; a link or a file in
// place of a folder refuses the path.

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace webdav {

struct MirrorFileCloser {
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using MirrorFile = std::unique_ptr<std::FILE, MirrorFileCloser>;

class DriveMirror {
public:
    enum class Write { Truncate, KeepContent };

    // What the server said about an item whose local copy is in question.
    enum class ServerAnswer { Exists, DoesNotExist, Failed };

    explicit DriveMirror(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return m_root; }
    // True for a name the server may give a file or folder: not empty, not "." or "..", no
    // separator of either kind, no drive prefix, no control character.
    static bool IsSafeName(std::u16string_view name);
    // True when every component of a drive path ("/a/b") is a safe name.
    static bool IsSafeDrivePath(std::u16string_view drivePath);
    // The local path of a child name under a local folder of the mirror; false when the name is
    // not safe or the result would leave the root.
    bool ChildPath(std::u16string_view localFolder, std::u16string_view serverName, std::u16string& out) const;
    // The local path of a whole drive path ("/a/b/c.jpg"), each component checked.
    bool LocalPathFor(std::u16string_view drivePath, std::u16string& out) const;
    // A prefix test on canonical paths at a component boundary; the root itself counts.
    bool Contains(std::u16string_view localPath) const;
    // Removes the local copy only when the server said definitely that the item does not exist,
    // and only below the root (never the root itself or anything above it).
    bool RemoveStaleCopy(std::u16string_view localPath, ServerAnswer answer) const;


    // A regular file below the root open for writing ("wb"), made when missing (with its
    // missing folders when `makeFolders`); Truncate empties it, KeepContent leaves what it
    // holds. Null when the path is not below the root or a level is a link or not a folder.
    MirrorFile OpenForWriting(const std::filesystem::path& localPath, Write mode, bool makeFolders) const;
    // Makes every missing folder of `localPath` below the root (the path itself included).
    bool MakeFolders(const std::filesystem::path& localPath) const;
    // Sets the modification time of a regular file or folder below the root; the access time
    // stays. False for a link, a missing item or a path outside.
    bool SetModifiedTime(const std::filesystem::path& localPath, time_t seconds) const;

private:
    // The names of the levels below the root that make up `localPath`; false when it is not
    // strictly below the root.
    bool Below(const std::filesystem::path& localPath, std::vector<std::string>& names) const;
    // A descriptor of the folder `count` levels down `names`, opened without following links;
    // -1 when refused.
    int OpenFolders(const std::vector<std::string>& names, size_t count, bool make) const;
    // The folder that holds `localPath` (opened as OpenFolders does) and the path's last name.
    int OpenParent(const std::filesystem::path& localPath, bool make, std::string& name) const;
    std::filesystem::path Canonical(std::u16string_view localPath) const;

    std::filesystem::path m_root;
    std::filesystem::path m_givenRoot; // as given (absolute), before links in it were resolved
};

} // namespace webdav
