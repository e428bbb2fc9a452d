#include "imageview/window/ImageViewLayout.h"

#include <cmath>

namespace imageviewlayout {

RECT PageRect(int width, int height, bool stripShown, bool infoShown)
{
    // One pixel column of the window shows at each side.
    RECT r { 1, 0, width - 1, height - kToolbarHeight - kToolWndHeight };
    if (stripShown)
        r.left += kStripWidth;
    if (infoShown)
        r.right -= kInfoWidth;
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < 0)
        r.bottom = 0;
    return r;
}

RECT ToolWndRect(int width, int height)
{
    return { 1, height - kToolbarHeight - kToolWndHeight, width - 1, height - kToolbarHeight };
}

RECT InfoRect(int width, int height)
{
    const RECT page = PageRect(width, height, false, true);
    return { page.right, 0, width - 1, page.bottom };
}

RECT ToolbarRect(int width, int height)
{
    return { 1, height - kToolbarHeight, width - 1, height };
}

bool ShowsTiffStrip(int pageCount, const std::u16string& path)
{
    if (pageCount < 2)
        return false;
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos)
        return false;
    std::u16string ext = path.substr(dot);
    for (auto& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return ext == u".tif" || ext == u".tiff";
}

} // namespace imageviewlayout

namespace fullscreenbar {

int SlideInStep(int clientHeight, int shown, int t)
{
    const float e = std::pow(static_cast<float>(t) / 500.0f - 1.0f, 5.0f) + 1.0f;
    shown += static_cast<int>(clientHeight + kHeight * e) - clientHeight;
    return shown > kHeight - 1 ? kHeight : shown;
}

int SlideOutStep(int clientHeight, int shown, int t)
{
    shown -= static_cast<int>(clientHeight + kHeight * static_cast<float>(t) / 300.0f) - clientHeight;
    return shown <= 0 ? 0 : shown;
}

bool StartsSlideIn(int shown, int mouseY, int clientBottom)
{
    return shown == 0 && clientBottom == mouseY + 1;
}

bool StartsSlideOut(int shown, int mouseY, int clientBottom, bool infoShown)
{
    return shown == kHeight && mouseY < clientBottom - kLeaveDistance && !infoShown;
}

} // namespace fullscreenbar
