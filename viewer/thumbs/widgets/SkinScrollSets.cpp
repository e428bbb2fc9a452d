/*
 * Collects the pictures of one scroll bar set from the asset package into a single structure, by
 * fixed file names.
 */
#include "thumbs/widgets/SkinScrollSets.h"

#include "xamlui/ZipManager.h"

#include <string>

namespace viewer {

using namespace skin;

SkinScrollImages LoadSkinScrollSet(const char16_t* set, COLORREF background, bool horizontal)
{
    // The order must match the image slots counted up from VUp and from HLeft, as the loop index
    // serves both.
    static constexpr const char16_t* kNames[] = { u"Up_Btn.png", u"Down_Btn.png", u"back.png", u"Thumb_Top.png",
        u"Thumb_Middle.png", u"Thumb_Bottom.png", u"Thumb_Line.png" };
    SkinScrollImages images;
    XamlUi::ZipManager* package = XamlUi::ZipManager::GetInstance();
    const std::u16string base = std::u16string(u"/Assets/Images/Main/SkinScroll/") + set + u"/";
    for (int i = 0; i < 7; ++i) {
        images.images[SkinScrollImages::VUp + i] = package->GetCImage(base + u"Vertical/" + kNames[i]);
        if (!horizontal)
            continue;
        // Only the two arrow buttons have names of their own in the horizontal folder; index 3 is
        // Thumb_Top.png in both.
        const std::u16string name = i == 0 ? u"Left_Btn.png" : i == 1 ? u"Right_Btn.png" : kNames[i];
        images.images[SkinScrollImages::HLeft + i] = package->GetCImage(base + u"Horizontal/" + name);
    }
    images.background = background;
    return images;
}

} // namespace viewer
