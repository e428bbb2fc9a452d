#include "common/dragdrop/DropVolume.h"

#include "winutf.h"

#include <sys/stat.h>

namespace {

bool DeviceOf(const std::u16string& path, dev_t& device)
{
    if (path.empty())
        return false;
    std::string text = win32::ToUtf8(path);
    for (char& ch : text) {
        if (ch == '\\')
            ch = '/';
    }
    struct stat info { };
    if (lstat(text.c_str(), &info) != 0)
        return false;
    device = info.st_dev;
    return true;
}

} // namespace

VolumeMatch CompareVolumes(const std::u16string& first, const std::u16string& second)
{
    dev_t a {};
    dev_t b {};
    if (!DeviceOf(first, a) || !DeviceOf(second, b))
        return VolumeMatch::Unknown;
    return a == b ? VolumeMatch::Same : VolumeMatch::Different;
}
