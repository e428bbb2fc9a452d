/*
 * Owns the single drive client that the panes reach through these functions.
 */
#include "browse/cloud/IStoviaPaneDrive.h"

namespace viewer {

namespace {

std::unique_ptr<IStoviaPaneDrive>& Installed()
{
    static std::unique_ptr<IStoviaPaneDrive> drive;
    return drive;
}

} // namespace

IStoviaPaneDrive* GetStoviaDrive()
{
    return Installed().get();
}

void SetStoviaDrive(std::unique_ptr<IStoviaPaneDrive> drive)
{
    // Destroys the client installed before, so pointers obtained earlier from GetStoviaDrive end
    // here.
    Installed() = std::move(drive);
}

int CurrentStoviaState()
{
    IStoviaPaneDrive* drive = GetStoviaDrive();
    return drive ? drive->GetStoviaState() : IStoviaPaneDrive::kLoggedOut;
}

} // namespace viewer
