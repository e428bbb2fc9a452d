/*
 * Builds candidate paths one by one and returns the first that the caller's `exists` test rejects,
 * so the disk is reached only through that callback.
 */
#include "core/control/NewFolderName.h"

#include <string>

namespace viewer {

namespace {

std::u16string Number(int n)
{
    std::u16string text;
    for (char c : std::to_string(n))
        text += static_cast<char16_t>(c);
    return text;
}

} // namespace

std::u16string NextNewFolderPath(const std::u16string& parent, const std::u16string& name,
    const std::function<bool(const std::u16string&)>& exists, int lastSuffix)
{
    std::u16string base = parent;
    // Either slash style counts as a separator; an empty parent gets none, so the result stays a
    // bare name.
    if (!base.empty() && base.back() != u'/' && base.back() != u'\\')
        base += u'/';
    if (!exists(base + name))
        return base + name;
    for (int i = 2; i <= lastSuffix; ++i) {
        const std::u16string candidate = base + name + u" (" + Number(i) + u")";
        if (!exists(candidate))
            return candidate;
    }
    return {};
}

} // namespace viewer
