/*
 * Sets up and runs one upgrade from the command line: it refuses a program folder that others can
 * write, takes a named mutex, builds the server, installation and windows, and hands them to a
 * controller whose result becomes the exit code. The first argument picks the mode, and the server
 * address comes from the registry or a built-in default.
 */
#include "upgrader/UpgraderProgram.h"

#include "upgrader/LinuxInstallation.h"
#include "upgrader/MainController.h"
#include "upgrader/NetUpdateServer.h"
#include "upgrader/UpgraderLog.h"
#include "upgrader/UpgraderWindows.h"

#include "common/registry/CRegistry.h"
#include "handleapi.h"
#include "libloaderapi.h"
#include "synchapi.h"
#include "winreg.h"
#include "winutf.h"

#include <cstdio>
#include <filesystem>

using namespace common;

namespace upgrader {

const char kDefaultUpdateServer[] = "https://update.tessaly.example";

namespace {
constexpr char16_t kSettingsKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Upgrader";
} // namespace

std::string UpdateServerBase()
{
    std::u16string value;
    if (CRegistry(HKEY_CURRENT_USER).ReadString(kSettingsKey, u"Server", value) && !value.empty())
        return win32::ToUtf8(value);
    return kDefaultUpdateServer;
}

namespace {

constexpr char16_t kInstanceMutex[] = u"KelvoUpgrader.SingleInstance";

std::string ProgramFolder()
{
    WCHAR path[4096] {};
    GetModuleFileNameW(nullptr, path, 4096);
    return std::filesystem::path(win32::ToUtf8(path)).parent_path().string();
}

} // namespace

int RunUpgrader(int argc, char** argv)
{
    // Code that others could replace is never run: not from a folder they can write.
    if (WritableByOthers(ProgramFolder())) {
        std::fputs("KelvoUpgrader: the program folder can be written by other users; not run\n", stderr);
        return 1;
    }
    // One upgrader per user; a second start leaves the first (and its log) alone.
    HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceMutex);
    // CreateMutexW also gives a valid handle when the mutex already exists, so the last error has
    // to be read before another call can change it, and that handle still needs closing.
    if (!instance || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (instance)
            CloseHandle(instance);
        return 0;
    }
    RegisterProgramIcon();
    const int mode = ModeFromArgument(argc > 1 ? argv[1] : nullptr);
    NetUpdateServer server;
    LinuxInstallation installation;
    UpgraderWindows windows;
    ControllerOptions options;
    options.server = UpdateServerBase();
    int code = 0;
    {
        MainController controller(server, installation, windows, options);
        // Set before Run, so that button presses in the windows reach the controller.
        windows.SetListener(&controller);
        code = controller.Run(mode);
    }
    // Held until the controller is gone, since the name is free again once the last handle closes.
    CloseHandle(instance);
    return code;
}

} // namespace upgrader
