#pragma once

// The portal account in the viewer: the login manager behind the viewer's login interface
// (the sign-in dialog, the silent login, a login handed over by another suite window), the
// saved login of the settings page, the click statistics and the update check at start.

#include <memory>

namespace viewer {

class IUpdateCheck;

void InstallAccountServices();
void RemoveAccountServices();

// The update service over the account's update check (the description signed by the release
// key, versions compared as numbers, KelvoUpgrader started for an update).
std::unique_ptr<IUpdateCheck> MakeAccountUpdateService();

} // namespace viewer
