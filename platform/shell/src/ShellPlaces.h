#pragma once

// The desktop's children and the special folders, shared by the shell folder objects.

#include <string>
#include <vector>

namespace shell {

struct Place {
    std::string path;
    std::string label;
    bool removable { false };
};

std::string HomeFolder();
// An XDG user folder ("PICTURES", "DESKTOP", ...) from user-dirs.dirs, else home/fallback.
std::string UserFolder(const char* key, const char* fallback);
// Home, the XDG user folders that exist, the file system root, the mounted volumes.
std::vector<Place> DesktopPlaces();

} // namespace shell
