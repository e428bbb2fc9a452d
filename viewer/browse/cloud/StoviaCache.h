#pragma once

// The local mirror of the cloud drive: names that come from the drive are single path
// components, and every path made from them is checked to stay under the mirror's root
// before anything is created or removed.

#include "browse/cloud/IStoviaPaneDrive.h"

#include "api/util/CacheFolder.h"

#include <string>
#include <vector>

namespace viewer {

namespace stovia {

// A name the drive sent that may become one entry of a mirror folder: not empty, not "." or
// "..", no "/" or "\", no NUL or other control character.
bool IsSafeRemoteName(std::u16string_view name);

// `folder` joined with `name`, or empty when the name is unsafe or the result (links
// resolved as far as they exist) would not lie strictly under `root`.
std::u16string JoinUnderRoot(const std::u16string& root, const std::u16string& folder, const std::u16string& name);

// Whether a path lies under the mirror's root (the root itself included), links resolved;
// either separator joins the names of a path of the content model.
using cloud::IsInCacheFolder;

struct SyncResult {
    int created { 0 };
    int removed { 0 };
    int refused { 0 }; // names that were not used
};

// Brings a mirror folder in step with a listing: folders and empty placeholder files for new
// entries, removal of entries the listing no longer has. Unsafe names are refused and
// nothing outside the root is touched.
SyncResult ApplyListing(
    const std::u16string& root, const std::u16string& folder, const std::vector<StoviaRemoteEntry>& entries);

} // namespace stovia

} // namespace viewer
