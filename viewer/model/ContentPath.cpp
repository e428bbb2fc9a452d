/*
 * Fetches a content item's full path through a fixed 520-character stack buffer; a null item gives
 * an empty string.
 */
#include "ContentPath.h"

#include "content/folders/IZPContentBase.h"

namespace {

constexpr int kPathChars = 520;

} // namespace

std::u16string ContentFullPath(IZPContentBase* content)
{
    if (!content)
        return {};
    WCHAR buffer[kPathChars] {};
    int32_t capacity = kPathChars;
    content->GetFullPath(buffer, capacity);
    return buffer;
}
