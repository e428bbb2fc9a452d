/*
 * Chooses between registering the host with the browsers and serving requests, by the first
 * argument. Either way the program starts from its own path: the manifests name it, and its folder
 * is where the suite's programs are looked for. The presence is worked out once, before serving
 * begins, so every answer of one run reports the same state.
 */
#include "launcher/LauncherProgram.h"

#include "launcher/PresenceHost.h"

#include "libloaderapi.h"
#include "winver.h"
#include "winutf.h"

#include <cstdio>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace launcher {

std::string FileVersionText(const std::u16string& path)
{
    DWORD handle = 0;
    // A size of 0 covers a missing file as well as one without version data; both read as "".
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (!size)
        return {};
    std::vector<BYTE> block(size);
    // VerQueryValueW points this into block, so it may only be used while block lives.
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())
        || !VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&info), &length) || !info)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(HIWORD(info->dwFileVersionMS)),
        unsigned(LOWORD(info->dwFileVersionMS)), unsigned(HIWORD(info->dwFileVersionLS)),
        unsigned(LOWORD(info->dwFileVersionLS)));
    return text;
}

Presence PresenceBeside(const std::string& folder)
{
    Presence p;
    std::error_code error;
    // With an error code passed in, a missing file or folder gives false instead of throwing.
    p.viewer = fs::is_regular_file(folder + "/KelvoViewer", error);
    p.editor = fs::is_regular_file(folder + "/KelvoEditor", error);
    if (p.viewer)
        p.version = FileVersionText(win32::FromUtf8(folder + "/KelvoViewer"));
    return p;
}

int RunLauncher(const std::vector<std::string>& arguments)
{
    WCHAR self[4096] {};
    GetModuleFileNameW(nullptr, self, 4096);
    const std::string program = win32::ToUtf8(self);
    if (!arguments.empty() && (arguments[0] == "--install" || arguments[0] == "--uninstall")) {
        std::vector<std::string> origins, ids;
        // Options come in pairs, a name at i and its value at i + 1. An unknown name returns here,
        // before InstallManifests has touched a file.
        for (size_t i = 1; i + 1 < arguments.size(); i += 2) {
            if (arguments[i] == "--chrome-origin")
                origins.push_back(arguments[i + 1]);
            else if (arguments[i] == "--firefox-id")
                ids.push_back(arguments[i + 1]);
            else
                return 64;
        }
        return InstallManifests(program, origins, ids, arguments[0] == "--install") ? 0 : 1;
    }
    // Started by a browser: the caller's origin or manifest path in the arguments is the
    // browser's business (it only starts hosts for the extensions the manifest allows).
    return Serve(std::cin, std::cout, PresenceBeside(fs::path(program).parent_path().string()));
}

} // namespace launcher
