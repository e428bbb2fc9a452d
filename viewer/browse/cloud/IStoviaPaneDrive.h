#pragma once

// What the cloud-drive panes need of the account and cloud-drive client. The client is not
// part of this build: until one is installed the drive reads as logged out (state 3) and the
// panes show their sign-in invitation.

#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace viewer {

// One entry of a drive folder's listing, as the drive names it.
struct StoviaRemoteEntry {
    std::u16string name;
    bool folder { false };
};

class IStoviaPaneDrive {
public:
    enum State : int { kOpen = 0, kRefused = 1, kNotUsed = 2, kLoggedOut = 3 };

    virtual ~IStoviaPaneDrive() = default;
    virtual int GetStoviaState() = 0;
    virtual bool IsSignedIn() = 0;
    virtual void Login(HWND owner) = 0;
    virtual void Logout() = 0;
    // The signed-in user's local mirror of the drive; empty when there is none.
    virtual std::u16string GetDriveRootPath() = 0;
    // Lists a drive folder (given as its mirror path). Never runs a message loop: the caller
    // waits, and no window message is handled in the middle of the tree's own handling.
    virtual bool RequestList(const std::u16string& mirrorFolder, std::vector<StoviaRemoteEntry>& entries) = 0;
    virtual void OpenDrivePage() = 0;
};

// The installed client, or none.
IStoviaPaneDrive* GetStoviaDrive();
void SetStoviaDrive(std::unique_ptr<IStoviaPaneDrive> drive);
// The drive state as the panes read it: logged out without a client.
int CurrentStoviaState();

} // namespace viewer
