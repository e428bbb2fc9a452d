/*
 * Maps the server's result text to its position in kAlbumResultCodes, and a position back to its
 * message.
 */
#include "api/album/AlbumResultCodes.h"

#include <strings.h>

namespace cloud {

int AlbumResultCodeFromText(const char* text)
{
    if (!text || !*text)
        return kAlbumResultUnknown;
    for (size_t i = 0; i < kAlbumResultCodes.size(); ++i) {
        const std::string_view code = kAlbumResultCodes[i].text;
        // The lengths must match first: strncasecmp compares just the code's length, so "0001"
        // would otherwise pass as "000".
        if (code.size() == std::char_traits<char>::length(text) && strncasecmp(code.data(), text, code.size()) == 0)
            return static_cast<int>(i);
    }
    return kAlbumResultUnknown;
}

std::u16string_view AlbumResultMessage(int code)
{
    if (code < 0 || code >= kAlbumResultUnknown)
        return kAlbumResultCodes[kAlbumResultUnknown].message;
    return kAlbumResultCodes[static_cast<size_t>(code)].message;
}

} // namespace cloud
