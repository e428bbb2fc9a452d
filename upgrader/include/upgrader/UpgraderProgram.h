#pragma once

namespace upgrader {

// KelvoUpgrader [-silent | -downview | -updateinfo | -install]
int RunUpgrader(int argc, char** argv);

// The update server's base address: HKCU "SOFTWARE\Tessaly Corporation\Glimmora\Upgrader"
// "Server", else the built-in default.
extern const char kDefaultUpdateServer[];

} // namespace upgrader
