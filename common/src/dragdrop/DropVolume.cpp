#include "common/dragdrop/DropVolume.h"

#include "winutf.h"

#include <sys/stat.h>

namespace common {

namespace {

// The device of a path; `follow`: of what a link points to (a folder files are dropped into),
// else of the link itself (a dragged link is moved or copied as itself).
bool DeviceOf(const std::u16string& path, bool follow, dev_t& device)
{
    if (path.empty())
        return false;
    std::string text = win32::ToUtf8(path);
    for (char& ch : text) {
        if (ch == '\\')
            ch = '/';
    }
    struct stat info { };
    if ((follow ? stat(text.c_str(), &info) : lstat(text.c_str(), &info)) != 0)
        return false;
    device = info.st_dev;
    return true;
}

} // namespace

VolumeMatch CompareVolumes(const std::u16string& targetFolder, const std::u16string& dragged)
{
    dev_t a {};
    dev_t b {};
    if (!DeviceOf(targetFolder, true, a) || !DeviceOf(dragged, false, b))
        return VolumeMatch::Unknown;
    return a == b ? VolumeMatch::Same : VolumeMatch::Different;
}

} // namespace common
