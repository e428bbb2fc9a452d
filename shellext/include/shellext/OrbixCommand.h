#pragma once

// What a chosen menu entry does: the command word and the selected files from the file
// manager, decided by the same rules as the menu, carried out through the services.

#include "shellext/ContextMenuRules.h"

#include <memory>
#include <string>
#include <vector>

namespace content { class CSupportFileFormat; }

namespace shellext {

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // The install folder ("InstallDir"); false when it cannot be read.
    virtual bool InstallDir(std::u16string& folder) = 0;
    // Starts the program detached; false when it could not be started.
    virtual bool Start(const ProgramCall& call) = 0;
    // CWallpaperMaker's answer: 1 on success.
    virtual int SetWallpaper(const std::u16string& path, int style) = 0;
    virtual bool ClearWallpaper() = 0;
    virtual void Message(const std::u16string& text, const std::u16string& caption) = 0;
};

// The desktop's: the program folder, argument-vector starts, the wallpaper writer of common/
// and message boxes.
std::unique_ptr<ShellServices> DesktopShellServices();

// Exit codes of the command.
constexpr int kCommandDone = 0; // also when the chosen entry has nothing to do
constexpr int kCommandNoMenu = 1; // the file gets no menu (no file, unsupported, not an archive)
constexpr int kCommandInvalid = 2; // an unknown command word or one the file's menu never has
constexpr int kCommandFailed = 3; // the program could not be started or the wallpaper not set

int InvokeOrbixCommand(const std::string& verb, const std::vector<std::u16string>& files,
    const content::CSupportFileFormat& table, ShellServices& services);

} // namespace shellext
