#pragma once

// The portal account in the viewer: the login manager behind the viewer's login interface
// (the sign-in dialog, the silent login, a login handed over by another suite window), the
// saved login of the settings page and the click statistics.

class CZPRegData;

void InstallAccountServices();
void RemoveAccountServices();
