/*
 * Keeps one cloud drive object for the whole process and lets the login dialog sign in and out
 * through it. Signing in opens the drive on first need, while signing out and the event query only
 * look at one already open.
 */
#include "account/CloudDriveLogin.h"

#include "account/CLoginDlg.h"

#include "online/Online.h"

#include <memory>

namespace account {

namespace {

std::unique_ptr<online::ICloudDrive>& Held()
{
    static std::unique_ptr<online::ICloudDrive> drive;
    return drive;
}

} // namespace

// A failed open leaves the holder empty, so the next call tries again. The holder keeps ownership,
// and the pointer dies with CloseProcessCloudDrive.
online::ICloudDrive* ProcessCloudDrive()
{
    if (!Held())
        Held() = online::OpenCloudDrive();
    return Held().get();
}

online::ICloudDrive* OpenedCloudDrive()
{
    return Held().get();
}

bool CloudDriveEventPossible()
{
    online::ICloudDrive* drive = OpenedCloudDrive();
    return drive && drive->IsOpen() && drive->EventPossible();
}

void CloseProcessCloudDrive()
{
    Held().reset();
}

DriveLoginResult DialogLoginServices::DriveLogin(const std::u16string& userId, const std::string& cookie)
{
    online::ICloudDrive* drive = ProcessCloudDrive();
    if (!drive)
        return {};
    const online::DriveSignIn signIn = drive->SignIn(userId, cookie);
    return { signIn.open, signIn.detail, signIn.mirrorMissing };
}

void DialogLoginServices::DriveLogout()
{
    if (online::ICloudDrive* drive = OpenedCloudDrive())
        drive->SignOut();
}

} // namespace account
