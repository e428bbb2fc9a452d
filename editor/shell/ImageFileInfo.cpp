/*
 * Describes a photo file from its header and later decodes its pixels into a bitmap.
 * SetPathAndQuery starts from a blank descriptor and fills it step by step; LoadGdiplusBitmap then
 * works from the stored path and may rewrite orientation and sides to match what it decoded. Query
 * first, and read the sides again after a load.
 */
#include "ImageFileInfo.h"

#include "common/settings/CRegDataMgr.h"
#include "ltfil.h"
#include "fileapi.h"
#include "gdiplus.h"
#include "workspace/CSurface.h"

#include <sys/stat.h>
#include <utility>

using namespace common;

namespace editor {

bool ImageFileInfo::SetPathAndQuery(const std::u16string& file)
{
    *this = {};
    // Kept before the checks, so a failed query still names its file; one whose header cannot be
    // read also keeps its size in bytes.
    path = file;
    if (file.empty())
        return false;
    struct stat status {};
    if (::stat(win32::NativePath(file).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    fileSize = uint64_t(status.st_size);
    LTFILEINFO info;
    if (LtFileInfo(file.c_str(), &info, 0, nullptr) != LT_SUCCESS)
        return false;
    formatId = info.Format;
    width = info.Width;
    height = info.Height;
    // Values outside 1 to 8 count as 1. Stored as 4000 by 3000 with orientation 6, a photo ends
    // with width 3000 and height 4000.
    viewPerspective = info.ViewPerspective >= 1 && info.ViewPerspective <= 8 ? info.ViewPerspective : 1;
    // Orientations 5 to 8 turn the picture a quarter: the canvas holds it upright.
    if (viewPerspective >= 5)
        std::swap(width, height);
    bitsPerPixel = info.BitsPerPixel;
    return width > 0 && height > 0;
}

std::u16string ImageFileInfo::FileName() const
{
    // Either separator ends the folder part; a path ending in one gives an empty name.
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::unique_ptr<Gdiplus::Bitmap> ImageFileInfo::LoadGdiplusBitmap()
{
    LTLOADOPTIONS options;
    LtGetDefaultLoadOptions(&options);
    if (CRegDataMgr::GetInstance()->GetAutoRotate() == 0) {
        // The orientation tag is ignored from now on: the descriptor describes what was decoded.
        options.Flags |= ELO_IGNORE_ORIENTATION;
        // The swap tests the old orientation, so it must precede the reset to 1. A second load
        // then finds 1 and leaves the sides alone.
        if (viewPerspective >= 5)
            std::swap(width, height);
        viewPerspective = 1;
    }
    LTBITMAP bitmap;
    LTFILEINFO info {};
    if (LtLoadFile(path.c_str(), &bitmap, 32, ORDER_BGR, &options, &info) != LT_SUCCESS)
        return nullptr;
    std::unique_ptr<CSurface> surface = CreateSurfaceFromLeadBitmap(&bitmap);
    if (!surface)
        return nullptr;
    // Decoded as 24-bit colour: no pixel is transparent, whatever the file's alpha.
    const imaging::PixelBuffer view = surface->GetBuffer();
    for (int y = 0; y < view.height; ++y) {
        uint32_t* row = view.Row(y);
        for (int x = 0; x < view.width; ++x)
            row[x] |= 0xFF000000u;
    }
    return ToGdiplusBitmap(*surface);
}

} // namespace editor
