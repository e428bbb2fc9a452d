#pragma once

// Gives both programs' list cells the shell's icons for folders, drives and files without a
// picture: the system image lists' indices drawn from the installed icon theme at 16 (small),
// 32 (large) and 256 pixels (the shell's jumbo list).

namespace suitelists {

void InstallShellIconLists();

} // namespace suitelists
