/*
 * Compares two folders by their canonical paths, so links and different spellings of one folder do
 * not hide that they are the same or nested. RelateFolders turns the separators, resolves both
 * paths, then tests equality before nesting.
 */
#include "importsend/engine/ImportFolders.h"

#include <filesystem>
#include <system_error>

namespace viewer {

namespace importsend {

namespace {

std::filesystem::path Canonical(const std::u16string& path, std::error_code& error)
{
    // canonical reports an error for a path that does not exist, which is how RelateFolders
    // arrives at Unknown.
    return std::filesystem::canonical(std::filesystem::path(NativeSeparators(path)), error);
}

// Whether `inner` lies below `outer`, by whole components.
bool Below(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // the empty last element of a path that ends in "/"
        // Whole components are compared, so /a/bc is not below /a/b although the text begins
        // alike.
        if (i == inner.end() || *i != *o)
            return false;
    }
    // Something must be left over: equal paths are not below each other.
    return i != inner.end();
}

} // namespace

std::u16string NativeSeparators(std::u16string path)
{
    for (char16_t& c : path)
        if (c == u'\\')
            c = u'/';
    return path;
}

FolderRelation RelateFolders(const std::u16string& source, const std::u16string& target)
{
    std::error_code error;
    const std::filesystem::path a = Canonical(source, error);
    if (error)
        return FolderRelation::Unknown;
    const std::filesystem::path b = Canonical(target, error);
    if (error)
        return FolderRelation::Unknown;
    if (a == b)
        return FolderRelation::Same;
    if (Below(a, b) || Below(b, a))
        return FolderRelation::Nested;
    return FolderRelation::Apart;
}

} // namespace importsend

} // namespace viewer
