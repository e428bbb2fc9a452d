#pragma once

#include "launcher/PresenceHost.h"

#include <string>
#include <vector>

namespace launcher {

// VeloraPhotoLauncher --install [--chrome-origin ORIGIN]... [--firefox-id ID]...
// VeloraPhotoLauncher --uninstall
// VeloraPhotoLauncher [anything the browser passes]     serves requests on stdin/stdout
int RunLauncher(const std::vector<std::string>& arguments);

// What the host reports for the programs in a folder.
Presence PresenceBeside(const std::string& folder);
// "major.minor.build.revision" of a program file, "" when it carries none.
std::string FileVersionText(const std::u16string& path);

} // namespace launcher
