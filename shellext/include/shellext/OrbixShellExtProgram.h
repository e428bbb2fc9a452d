#pragma once

#include <string>
#include <vector>

namespace shellext {

// OrbixShellExt --install | --uninstall     writes or removes the context-menu files
// OrbixShellExt <command> <file>...         what the chosen entry does (see OrbixCommand.h)
int RunOrbixShellExt(const std::vector<std::string>& arguments);

} // namespace shellext
