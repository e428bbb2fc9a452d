#pragma once

// Whether a path lies in a cache folder, judged on what the paths really name: links are
// resolved as far as they exist, "." and ".." steps are taken, and '\' separates names as '/'
// does. A link inside the folder that leads out of it is outside; the folder itself is inside.
// Any thread.

#include <string>

namespace cloud {

bool IsInCacheFolder(const std::u16string& root, const std::u16string& path);

// "<data folder>/Stovia", normalised and without a trailing separator: the folder every mirror
// of every user lies in. Empty while the data folder cannot be had.
std::u16string CacheRootFolder();

} // namespace cloud
