#pragma once

// The long-path form shared by the file utilities and the directory enumerator.

#include "wintypes.h"

#include <string>
#include <string_view>

namespace common {

enum class LongPathKind {
    Drive, // "X:\..."
    ShortText, // at most two characters, such as "X:"
    Network, // "\\server\share\..."
    Rooted, // "/home/..." or "\home\..."
    Relative, // anything else: has no long form
};

LongPathKind ClassifyLongPath(std::u16string_view path);

// "\\?\" + path for local paths, "\\?\UNC" + path less its first character for network
// paths; empty for a relative path, which would otherwise turn into a bogus network name.
std::u16string LongPathForm(std::u16string_view path);

} // namespace common
