/*
 * One character test serves both the name check and the cleaning of text, so cleaned text can
 * still be refused as a name, such as an empty one or "a.".
 */
#include "edit/RenameRules.h"

namespace skin {

bool IsForbiddenNameChar(char16_t c)
{
    constexpr std::u16string_view forbidden = u"\"*/:<>?\\|";
    return forbidden.find(c) != std::u16string_view::npos || c < 0x20 || c == 0x7F;
}

bool IsValidFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..")
        return false;
    for (char16_t c : name)
        if (IsForbiddenNameChar(c))
            return false;
    return name.back() != u'.' && name.back() != u' ';
}

std::u16string WithoutForbiddenChars(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        if (!IsForbiddenNameChar(c))
            out += c;
    return out;
}

} // namespace skin
