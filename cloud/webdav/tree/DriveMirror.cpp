#include "webdav/tree/DriveMirror.h"

#include "webdav/util/TextRoutines.h"

#include <system_error>

namespace webdav {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(std::u16string_view text)
{
    return fs::path(Utf16ToUtf8(text));
}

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

} // namespace

DriveMirror::DriveMirror(const fs::path& root)
{
    std::error_code error;
    m_root = fs::weakly_canonical(fs::absolute(root, error), error).lexically_normal();
    if (m_root.has_filename() == false && m_root != m_root.root_path())
        m_root = m_root.parent_path();
}

bool DriveMirror::IsSafeName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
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
    return any;
}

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
    return fs::remove(p, error) && !error;
}

} // namespace webdav
