// The cell layout's images, which come from the asset package; apart from the metrics, which the
// thumbnail loader reads without the package.
#include "cells/CThumbCellLayout.h"

#include "xamlui/ZipManager.h"

namespace skin {

namespace {

Gdiplus::Image* PackageImage(const std::u16string& path)
{
    if (path.empty())
        return nullptr;
    return XamlUi::ZipManager::GetInstance()->GetImage(path);
}

} // namespace

Gdiplus::Image* CThumbCellLayout::GetImage(unsigned slot) const
{
    return PackageImage(GetPath(slot));
}

Gdiplus::Image* CThumbCellLayout::GetDigitImage(int digit, unsigned slot) const
{
    return PackageImage(GetDigitPath(digit, slot));
}

Gdiplus::Image* CThumbCellLayout::GetArchiveIcon(const std::u16string& extension) const
{
    return PackageImage(GetArchiveIconPath(extension));
}

} // namespace skin
