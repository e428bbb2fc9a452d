/*
 * Sorts a path by its first characters and adds the matching long-path prefix. LongPathForm relies
 * on ClassifyLongPath alone, and an empty result tells the caller that the path has no long form.
 */
#include "files/LongPathForm.h"

namespace common {

namespace {

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kUncPrefix = u"\\\\?\\UNC";

} // namespace

LongPathKind ClassifyLongPath(std::u16string_view path)
{
    if (path.size() > 2 && path[1] == u':' && path[2] == u'\\')
        return LongPathKind::Drive;
    // Empty paths leave here, which makes reading path[0] below valid. "C:" is ShortText, while
    // "/" goes on to Rooted.
    if (path.size() <= 2 && !(path.size() >= 1 && (path[0] == u'/' || path[0] == u'\\')))
        return path.empty() ? LongPathKind::Relative : LongPathKind::ShortText;
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\')
        return LongPathKind::Network;
    if (path[0] == u'/' || path[0] == u'\\')
        return LongPathKind::Rooted;
    return LongPathKind::Relative;
}

std::u16string LongPathForm(std::u16string_view path)
{
    std::u16string result;
    switch (ClassifyLongPath(path)) {
    case LongPathKind::Drive:
    case LongPathKind::ShortText:
    case LongPathKind::Rooted:
        result = kLongPrefix;
        result += path;
        break;
    case LongPathKind::Network:
        result = kUncPrefix;
        // One leading backslash is dropped: \\srv\x becomes \\?\UNC\srv\x.
        result += path.substr(1);
        break;
    case LongPathKind::Relative: break;
    }
    return result;
}

} // namespace common
