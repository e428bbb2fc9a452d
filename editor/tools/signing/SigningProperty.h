#pragma once

// What a signature is: its font (for a text signature), the user's signature picture and the
// anchor where the stamp sits on the photo (700 top left … 708 bottom right).

#include "wingdi.h"

#include <memory>
#include <string>

namespace editor::tools {

constexpr int kFirstAnchor = 700;
constexpr int kLastAnchor = 708;

struct SigningDefaultProperty {
    SigningDefaultProperty();
    void SetFaceName(const std::u16string& face);
    void SetBold(bool on) { font.lfWeight = on ? FW_BOLD : FW_NORMAL; }
    LOGFONTW font {};
    COLORREF colour { 0 };
};

struct SigningMyProperty {
    std::u16string imagePath;
};

struct SigningProperty {
    std::shared_ptr<SigningDefaultProperty> font { std::make_shared<SigningDefaultProperty>() };
    std::shared_ptr<SigningMyProperty> image { std::make_shared<SigningMyProperty>() };
    int anchor { kLastAnchor };
    bool replay { false };
};

} // namespace editor::tools
