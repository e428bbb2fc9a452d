/*
 * Reads the pointer and pixels of the real desktop by passing requests on to the user:: functions.
 */
#include "pixelpicker/ScreenSource.h"

#include "userdesktop.h"

namespace pixelpicker {
namespace {

class Desktop final : public ScreenSource {
public:
    bool Pointer(POINT& pt) override { return user::DesktopPointer(pt); }
    bool Read(const RECT& rect, std::vector<uint32_t>& pixels) override
    {
        // Turns the rectangle's exclusive right and bottom edges into a width and height.
        return user::ReadDesktopPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, pixels);
    }
};

} // namespace

std::unique_ptr<ScreenSource> DesktopScreen()
{
    return std::make_unique<Desktop>();
}

} // namespace pixelpicker
