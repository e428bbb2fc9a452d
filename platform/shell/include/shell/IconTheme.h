#pragma once

// Icons of the installed freedesktop icon themes (Adwaita, then hicolor), found by name and
// size the way the shell's image lists hand them out.

#include "wintypes.h"

#include <string>
#include <vector>

namespace shell {

// The PNG file of an icon name at `size` pixels: the exact size first, then the nearest larger
// size, then the nearest smaller one, in the first theme that has the name at all. A mime
// type's icon without a file falls back to its generic form ("image-jpeg" to
// "image-x-generic"). Empty when no theme has it.
std::string FindThemedIcon(const std::string& name, int size);

// Draws the icon of that name at (x, y), `size` pixels square, blended over what is there.
// The decoded files are kept for the process. FALSE when no theme has the icon or its file
// does not decode.
BOOL DrawThemedIcon(HDC dc, const std::string& name, int x, int y, int size);

// Where themes are looked for: by default $XDG_DATA_HOME/icons, each of $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share) with "/icons", and /usr/share/pixmaps last. Tests
// give their own folders; an empty list restores the default.
void SetIconThemeDirectories(std::vector<std::string> directories);
// The themes tried, in order (default "Adwaita", "hicolor").
void SetIconThemes(std::vector<std::string> themes);

} // namespace shell
