/*
 * Holds the one drive client behind the global accessors. Installing another destroys the earlier
 * one; without a client the state reads as logged out.
 */
#include "browse/cloud/IStoviaDrive.h"

namespace {

std::unique_ptr<IStoviaDrive>& Installed()
{
    static std::unique_ptr<IStoviaDrive> drive;
    return drive;
}

} // namespace

IStoviaDrive* GetStoviaDrive()
{
    return Installed().get();
}

void SetStoviaDrive(std::unique_ptr<IStoviaDrive> drive)
{
    Installed() = std::move(drive);
}

int CurrentStoviaState()
{
    IStoviaDrive* drive = GetStoviaDrive();
    return drive ? drive->GetStoviaState() : IStoviaDrive::kLoggedOut;
}
