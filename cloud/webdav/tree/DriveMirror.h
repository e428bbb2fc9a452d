#pragma once

// The local mirror of the drive: every local path made from a server's reply is checked to
// stay under the mirror's root, and local copies are removed only where that is safe.

#include <filesystem>
#include <string>
#include <string_view>

namespace webdav {

class DriveMirror {
public:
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

private:
    std::filesystem::path Canonical(std::u16string_view localPath) const;

    std::filesystem::path m_root;
};

} // namespace webdav
