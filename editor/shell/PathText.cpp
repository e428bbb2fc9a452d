/*
 * Plain text operations on UTF-16 strings, with no locale or file access.
 */
#include "PathText.h"

namespace editor {

std::u16string AsciiLower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return text;
}

std::u16string ExtensionOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    // A dot before the last separator belongs to a folder: "/a.b/c" has no extension.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    return path.substr(dot);
}

} // namespace editor
