/*
 * Decides whether dropping files on a folder copies, moves or does nothing. Paths are split into
 * normalized components, and every dropped item is checked against the target before volumes and
 * modifier keys are considered. One unsuitable item refuses the whole drop.
 */
#include "thumbs/lists/DropEffect.h"

#include "common/dragdrop/DropVolume.h"

#include "oleidl.h"
#include "winuser.h"
#include "winutf.h"

#include <filesystem>

namespace viewer {

using namespace common;

namespace {

// Separators, "." and the empty part after a trailing slash are left out, so "/a/./b/../c/" and
// "\a\c" both give a, c. Letter case is kept, which makes later comparisons case-sensitive.
std::vector<std::string> Components(const std::u16string& path)
{
    std::string text = win32::ToUtf8(path);
    for (char& ch : text) {
        if (ch == '\\')
            ch = '/';
    }
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(text).lexically_normal()) {
        const std::string name = part.string();
        if (name.empty() || name == "." || name == "/")
            continue;
        parts.push_back(name);
    }
    return parts;
}

} // namespace

bool IsSameOrAncestorPath(const std::u16string& ancestor, const std::u16string& path)
{
    const auto up = Components(ancestor);
    const auto down = Components(path);
    if (up.size() > down.size())
        return false;
    for (size_t i = 0; i < up.size(); ++i) {
        if (up[i] != down[i])
            return false;
    }
    return true;
}

DWORD ComputeDropEffect(const std::u16string& targetFolder, const std::vector<std::u16string>& dropped, DWORD keyState)
{
    if (dropped.empty())
        return DROPEFFECT_NONE;
    const auto target = Components(targetFolder);
    for (const std::u16string& item : dropped) {
        if (IsSameOrAncestorPath(item, targetFolder))
            return DROPEFFECT_NONE;
        // Dropping "/a/b/x.jpg" on "/a/b" leaves a, b after the pop, equal to the target, so the
        // file is already there.
        auto parent = Components(item);
        if (!parent.empty())
            parent.pop_back();
        if (parent == target)
            return DROPEFFECT_NONE;
    }
    // Only the first item's volume is compared, so it settles the effect for a mixed drop too.
    const VolumeMatch volumes = CompareVolumes(targetFolder, dropped.front());
    if (volumes == VolumeMatch::Unknown)
        return DROPEFFECT_NONE;
    if (volumes == VolumeMatch::Same)
        return (keyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    return (keyState & MK_SHIFT) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

} // namespace viewer
