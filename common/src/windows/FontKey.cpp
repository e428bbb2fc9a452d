/*
 * Joins height, weight, underline and face name into one underscore-separated key, a null face
 * counting as empty.
 */
#include "common/windows/FontKey.h"

namespace common {

CString FormatFontKey(int height, int weight, int underline, LPCWSTR faceName)
{
    CString key;
    key.Format(u"%d_%d_%d_%s", height, weight, underline, faceName ? faceName : u"");
    return key;
}

} // namespace common
