#include "browse/tree/TreeDrop.h"

#include "fileapi.h"
#include "oleidl.h"
#include "winuser.h"

#include <sys/stat.h>

namespace {

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::u16string Trimmed(std::u16string path)
{
    while (path.size() > 1 && IsSeparator(path.back()))
        path.pop_back();
    return path;
}

// `path` is `folder` or lies under it, compared by whole components.
bool IsSameOrUnder(const std::u16string& path, const std::u16string& folder)
{
    if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || IsSeparator(folder.back()) || IsSeparator(path[folder.size()]);
}

std::u16string ParentOf(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"/\\");
    if (cut == std::u16string::npos)
        return {};
    return cut == 0 ? u"/" : path.substr(0, cut);
}

} // namespace

DWORD TreeDropEffect(const std::u16string& targetPath, const std::u16string& draggedPath, DWORD keyState, bool sameVolume,
    bool draggedFromCloud)
{
    if (draggedFromCloud)
        return DROPEFFECT_NONE;
    const std::u16string target = Trimmed(targetPath);
    const std::u16string dragged = Trimmed(draggedPath);
    if (IsSameOrUnder(target, dragged) || target == ParentOf(dragged))
        return DROPEFFECT_NONE;
    if (sameVolume)
        return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return (keyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

bool OnSameVolume(const std::u16string& a, const std::u16string& b)
{
    struct stat sa {}, sb {};
    if (stat(win32::NativePath(a).c_str(), &sa) != 0 || stat(win32::NativePath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev;
}
