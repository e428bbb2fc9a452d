#pragma once

// Where an archive sits in a path: found component by component, by the component's real
// extension (without case) and then by the archive library, never by a text search.

#include <string>

namespace viewer {

// The part of `path` up to and including the first component that is an archive file, or
// empty when no component is one.
std::u16string FindArchiveInPath(const std::u16string& path);

} // namespace viewer
