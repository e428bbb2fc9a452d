#pragma once

// Installing a verified update archive (a zip of the program folder's contents): it is
// unpacked into a new folder beside the installed one, which is then swapped in by two
// renames; the old folder is removed afterwards. Entries that would land outside the new
// folder (absolute names, "..", links) fail the whole installation.

#include <string>

namespace upgrader {

constexpr int kInstallOk = 0;
constexpr int kInstallBadArchive = 1; // unreadable, unsafe entry, or no KelvoViewer in it
constexpr int kInstallNoRoom = 2; // the new folder could not be made or written
constexpr int kInstallSwapFailed = 3; // the installed folder is unchanged

// A name inside the archive that stays inside the folder it is unpacked to.
bool SafeEntryName(const std::string& name);

int InstallArchive(const std::string& archive, const std::string& installDir);

} // namespace upgrader
