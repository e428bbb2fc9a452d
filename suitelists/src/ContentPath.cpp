#include "suitelists/ContentPath.h"

#include "content/folders/IZPContentBase.h"

using namespace content;

namespace suitelists {

namespace {

// The system's path limit with its terminator: a cut path would name another file.
constexpr int kPathChars = 4096;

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

} // namespace suitelists
