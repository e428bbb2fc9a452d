#include "ImageFileInfo.h"

#include "ltfil.h"
#include "fileapi.h"

#include <sys/stat.h>
#include <utility>

namespace editor {

bool ImageFileInfo::Read(const std::u16string& file)
{
    *this = {};
    path = file;
    struct stat status {};
    if (::stat(win32::NativePath(file).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    fileSize = uint64_t(status.st_size);
    LTFILEINFO info;
    if (LtFileInfo(file.c_str(), &info, 0, nullptr) != LT_SUCCESS)
        return false;
    width = info.Width;
    height = info.Height;
    // Orientations 5 to 8 turn the picture a quarter: the canvas holds it upright.
    if (info.ViewPerspective >= 5)
        std::swap(width, height);
    bitsPerPixel = info.BitsPerPixel;
    return width > 0 && height > 0;
}

std::u16string ImageFileInfo::FileName() const
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

} // namespace editor
