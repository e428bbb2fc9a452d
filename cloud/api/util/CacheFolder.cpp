/*
 * Decides whether one path lies under another by bringing both to the same resolved form and
 * comparing them name by name, and builds the cache root from the user data folder. It keeps no
 * state between calls.
 */
#include "api/util/CacheFolder.h"

#include "common/files/AppFolders.h"
#include "winutf.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

using namespace common;

namespace fs = std::filesystem;

namespace cloud {

namespace {

fs::path Resolved(std::u16string path)
{
    std::replace(path.begin(), path.end(), u'\\', u'/');
    const fs::path native(win32::ToUtf8(path));
    std::error_code error;
    // weakly_canonical resolves the part that exists and appends the rest, so a file that is not
    // there yet can be tested. On an error the path is normalised as text alone.
    fs::path resolved = fs::weakly_canonical(native, error);
    if (error)
        resolved = native.lexically_normal();
    // "a/b/" and "a/b" name the same folder.
    if (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path())
        resolved = resolved.parent_path();
    return resolved;
}

} // namespace

bool IsInCacheFolder(const std::u16string& root, const std::u16string& path)
{
    // An empty root would give the loop below no names to compare and so put every path inside.
    if (root.empty() || path.empty())
        return false;
    const fs::path base = Resolved(root);
    const fs::path target = Resolved(path);
    auto p = target.begin();
    // Whole names are compared: root /a/cache holds /a/cache/x but not /a/cache2. A target that
    // ends first is a parent of the root and so outside.
    for (auto r = base.begin(); r != base.end(); ++r, ++p) {
        if (p == target.end() || *p != *r)
            return false;
    }
    return true;
}

std::u16string CacheRootFolder()
{
    const std::u16string data = GetUserDataFolder();
    if (data.empty())
        return {};
    std::string normal = fs::path(win32::ToUtf8(data)).append("Stovia").lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return win32::FromUtf8(normal);
}

} // namespace cloud
