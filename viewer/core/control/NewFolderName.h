#pragma once

#include <functional>
#include <string>

namespace viewer {

// The first free name for a new folder in `parent`: the plain name, then "name (2)" to
// "name (99)" (or "name (<lastSuffix>)"); empty when all are taken.
std::u16string NextNewFolderPath(const std::u16string& parent, const std::u16string& name,
    const std::function<bool(const std::u16string&)>& exists, int lastSuffix = 99);

} // namespace viewer
