/*
 * Pure decisions on paths and indexes for the photo lists: which entries to show, whether to take
 * a drop, where the strip moves next and what stays selected over a reload. No state is kept
 * between calls; the entry filter looks at the disk each time, so the same input can give another
 * answer later.
 */
#include "lists/edit/EditListRules.h"

#include <algorithm>
#include <filesystem>

namespace editorlists {

namespace {

bool FileIsThere(const std::u16string& path)
{
    // With an error_code a failed query answers false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

} // namespace

std::vector<EditEntry> ListedEntries(const std::vector<EditEntry>& entries, int editedOnly)
{
    std::vector<EditEntry> listed;
    for (const EditEntry& entry : entries) {
        if (editedOnly && entry.state == kStateNormal)
            continue;
        if (!IsSupportedPhoto(entry.path) || !FileIsThere(entry.path))
            continue;
        listed.push_back(entry);
    }
    return listed;
}

bool AcceptsDrop(const std::vector<std::u16string>& paths)
{
    return std::any_of(paths.begin(), paths.end(), [](const std::u16string& path) { return !IsUneditableFile(path); });
}

Neighbour NeighbourOfRemoved(int index, int count)
{
    if (index < 0 || index >= count || count < 2)
        return {};
    // Of 5 photos, removing 2 gives { 3, 2 }, as the next one slides into the gap; removing 4
    // gives { 3, 3 }.
    if (index + 1 < count)
        return { index + 1, index };
    return { index - 1, index - 1 };
}

std::vector<std::u16string> StillListed(
    const std::vector<std::u16string>& selected, const std::vector<EditEntry>& listed)
{
    std::vector<std::u16string> kept;
    for (const std::u16string& path : selected)
        if (std::any_of(listed.begin(), listed.end(), [&](const EditEntry& entry) { return entry.path == path; }))
            kept.push_back(path);
    return kept;
}

} // namespace editorlists
