#pragma once

// Where the program and the per-user data live.
//
// On Linux the data folder is "$XDG_DATA_HOME/Velora/Glimmora/" (XDG_DATA_HOME defaults to
// ~/.local/share) for every program of the suite.

#include "wintypes.h"

#include <string>

namespace common {

// The running program's folder, without a trailing separator.
std::u16string GetAppFolder();
// The running program's full path, and its file-name part.
std::u16string GetAppPath();
std::u16string GetAppFileName();
// "BGM" in the program folder: the built-in music.
std::u16string GetBgmFolder();
// The per-user data folder, ending in a separator. Worked out once; empty (and tried again on
// the next call) while the local application-data folder cannot be had. Not created here.
std::u16string GetUserDataFolder();
// "HistoryImageFile" in the data folder, cut to `capacity` characters.
void GetHistoryImageFolder(LPWSTR buffer, DWORD capacity);

} // namespace common

namespace glimmora::detail {
// The local application-data folder ($XDG_DATA_HOME), without a trailing separator; empty when
// it cannot be had.
std::u16string LocalAppDataFolder();
// Forgets the kept data folder, for tests that move XDG_DATA_HOME.
void ResetUserDataFolderForTests();
} // namespace glimmora::detail
