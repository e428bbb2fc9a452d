#pragma once

// How an import's source and target folders lie to each other, compared as the disk sees
// them: links resolved, "." and ".." gone, separators normalised.

#include <string>

namespace viewer {

namespace importsend {

enum class FolderRelation {
    Apart,
    Same, // one folder, however it is spelled
    Nested, // one lies inside the other
    Unknown, // one of them does not exist
};

FolderRelation RelateFolders(const std::u16string& source, const std::u16string& target);

// A path of the content model (joined with "\\") in the form the disk takes.
std::u16string NativeSeparators(std::u16string path);

} // namespace importsend

} // namespace viewer
