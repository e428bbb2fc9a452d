/*
 * Supplies the thumbnail cache with three icon lists, of 16, 32 and 256 pixels. Each list carries
 * a draw callback that turns an icon index into a themed icon file, takes the decoded image from a
 * process-wide map and scales it into the target square.
 */
#include "thumbs/browser/ShellIconLists.h"

#include "gdiplus.h"
#include "shell/IconTheme.h"
#include "shlobj.h"
#include "thumbs/cells/CThumbImageCache.h"
#include "winutf.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;
constexpr int kJumboIcon = 256;

// Decoded icon files, kept for the process (the lists are drawn often).
Gdiplus::Image* IconImage(const std::string& path)
{
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<Gdiplus::Image>> images;
    std::lock_guard guard(lock);
    // A failed load leaves a null entry, so the next call for that path tries again. Loaded images
    // are neither replaced nor erased, which keeps the returned pointer valid after the lock is
    // released.
    auto& image = images[path];
    if (!image) {
        const std::u16string wide = win32::FromUtf8(path);
        image.reset(Gdiplus::Image::FromFile(wide.c_str()));
        // FromFile can return an object even when decoding failed, so the status decides.
        if (image && image->GetLastStatus() != Gdiplus::Ok)
            image.reset();
    }
    return image.get();
}

BOOL DrawIcon(HDC dc, int index, int x, int y, int size)
{
    const std::string path = shell::FindThemedIcon(shell::IconNameOfIndex(index), size);
    Gdiplus::Image* image = path.empty() ? nullptr : IconImage(path);
    if (!image)
        return FALSE;
    Gdiplus::Graphics graphics(dc);
    graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
    return graphics.DrawImage(image, x, y, size, size) == Gdiplus::Ok;
}

CThumbImageCache::IconList ListOf(int size)
{
    CThumbImageCache::IconList list;
    list.size = size;
    list.draw = [](HDC dc, int index, int x, int y, int side) { return DrawIcon(dc, index, x, y, side); };
    return list;
}

} // namespace

void InstallShellIconLists()
{
    CThumbImageCache::GetInstance().SetIconLists(ListOf(kSmallIcon), ListOf(kLargeIcon), ListOf(kJumboIcon));
}
