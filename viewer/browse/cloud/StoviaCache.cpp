/*
 * Brings a mirror folder's entries in line with a drive listing. Each name passes through
 * JoinUnderRoot, which gives a resolved path under the root or an empty string; ApplyListing
 * creates what is missing and then deletes what was not listed. Only names are compared: an entry
 * that exists is left as it is, whatever its kind or content.
 */
#include "browse/cloud/StoviaCache.h"

#include "winutf.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace viewer {

namespace stovia {

namespace {

// The path with every existing part's links resolved; the rest kept as written.
fs::path Resolved(const fs::path& path)
{
    std::error_code error;
    fs::path resolved = fs::weakly_canonical(path, error);
    return error ? path.lexically_normal() : resolved;
}

// Compares whole path components, so "/a/bc" is not under "/a/b" although the text begins the
// same. The root itself, with or without a trailing separator, gives false.
bool StrictlyUnder(const fs::path& root, const fs::path& path)
{
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end())
            break; // a trailing separator
        if (p == path.end() || *p != *r)
            return false;
    }
    return p != path.end() && !p->empty();
}

fs::path Native(const std::u16string& path)
{
    return fs::path(win32::ToUtf8(path));
}

} // namespace

bool IsSafeRemoteName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (c == u'/' || c == u'\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::u16string JoinUnderRoot(const std::u16string& root, const std::u16string& folder, const std::u16string& name)
{
    if (!IsSafeRemoteName(name) || root.empty())
        return {};
    const fs::path base = Resolved(Native(root));
    // Resolved after joining, so a name that is already a link leading out of the root is refused
    // too.
    const fs::path joined = Resolved(Native(folder) / Native(name));
    if (!StrictlyUnder(base, joined))
        return {};
    return win32::FromUtf8(joined.string());
}

SyncResult ApplyListing(
    const std::u16string& root, const std::u16string& folder, const std::vector<StoviaRemoteEntry>& entries)
{
    SyncResult result;
    if (!IsInCacheFolder(root, folder))
        return result;
    std::error_code error;
    const fs::path base = Resolved(Native(folder));
    fs::create_directories(base, error);
    std::set<std::string> listed;
    for (const StoviaRemoteEntry& entry : entries) {
        const std::u16string path = JoinUnderRoot(root, folder, entry.name);
        if (path.empty()) {
            ++result.refused;
            continue;
        }
        const fs::path target = Native(path);
        // Noted before the existence test below; otherwise entries already present would be
        // deleted by the second loop.
        listed.insert(target.filename().string());
        // symlink_status does not follow a link, so one whose target is gone counts as present and
        // no file is written through it.
        if (fs::exists(fs::symlink_status(target, error)))
            continue;
        if (entry.folder) {
            if (fs::create_directory(target, error))
                ++result.created;
        } else if (std::ofstream(target).good()) {
            ++result.created;
        }
    }
    // Refused names are not in the set, and an empty listing clears the folder.
    for (const fs::directory_entry& present : fs::directory_iterator(base, error)) {
        const fs::path name = present.path().filename();
        if (listed.count(name.string()))
            continue;
        // Only what lies under the root goes; a link is removed, never followed.
        if (!StrictlyUnder(Resolved(Native(root)), base / name))
            continue;
        // A folder counts as one removal, however much it held.
        if (fs::remove_all(base / name, error) > 0)
            ++result.removed;
    }
    return result;
}

} // namespace stovia

} // namespace viewer
