/*
 * Runs the command line: it either installs or removes the menu files, or hands a verb and its
 * files to InvokeOrbixCommand. Both paths need the format table, which is therefore loaded first.
 */
#include "shellext/OrbixShellExtProgram.h"

#include "shellext/MenuFiles.h"
#include "shellext/OrbixCommand.h"

#include "content/folders/CSupportFileFormat.h"
#include "libloaderapi.h"
#include "winutf.h"

#include <cstdio>

using namespace content;

namespace shellext {
namespace {

// Kept apart from the codes 0 to 3 that commands return.
constexpr int kUsage = 64;

std::string ProgramPath()
{
    WCHAR path[4096] {};
    GetModuleFileNameW(nullptr, path, 4096);
    return win32::ToUtf8(path);
}

} // namespace

int RunOrbixShellExt(const std::vector<std::string>& arguments)
{
    if (arguments.empty()) {
        std::fputs("usage: OrbixShellExt --install | --uninstall | <view|edit|center|stretch|tile|clear> FILE...\n",
            stderr);
        return kUsage;
    }
    CSupportFileFormat table;
    LoadFormatTable(table, HKEY_CURRENT_USER, FormatTableKey().c_str(), TRUE);
    const std::string& first = arguments.front();
    // The option is looked at only in first place; later arguments are ignored here, and any other
    // first word is treated as a verb.
    if (first == "--install" || first == "--uninstall")
        return InstallContextMenu(ProgramPath(), table, first == "--install") ? 0 : 1;
    std::vector<std::u16string> files;
    for (size_t i = 1; i < arguments.size(); ++i)
        files.push_back(win32::FromUtf8(arguments[i]));
    std::unique_ptr<ShellServices> services = DesktopShellServices();
    return InvokeOrbixCommand(first, files, table, *services);
}

} // namespace shellext
