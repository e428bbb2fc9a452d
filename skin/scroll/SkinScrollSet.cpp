/*
 * Fills the seven vertical slots of an image record from a package folder; the horizontal slots
 * stay null.
 */
#include "scroll/SkinScrollSet.h"

#include "xamlui/ZipManager.h"

#include <string>

namespace skin {

SkinScrollImages LoadVerticalScrollSet(std::u16string_view folder, const VerticalScrollNames& names,
    COLORREF background)
{
    SkinScrollImages images;
    // Set before the package check, so the corner colour reaches the caller even when no pictures
    // can be read.
    images.background = background;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    if (!package)
        return images;
    const std::pair<int, const char16_t*> parts[] = {
        { SkinScrollImages::VUp, names.up },
        { SkinScrollImages::VDown, names.down },
        { SkinScrollImages::VTrack, names.track },
        { SkinScrollImages::VThumbTop, names.thumbTop },
        { SkinScrollImages::VThumbMiddle, names.thumbMiddle },
        { SkinScrollImages::VThumbBottom, names.thumbBottom },
        { SkinScrollImages::VGrip, names.grip },
    };
    // The name is appended as is, so `folder` must bring its own trailing separator.
    for (const auto& [slot, name] : parts)
        images.images[slot] = package->GetCImage(std::u16string(folder) + name);
    return images;
}

} // namespace skin
