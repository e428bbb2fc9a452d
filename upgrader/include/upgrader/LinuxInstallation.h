#pragma once

#include "upgrader/ProgramCloser.h"
#include "upgrader/UpgraderServices.h"

namespace upgrader {

// The suite as installed here: the program folder, the viewer's product version, the
// running programs and the folder swap.
class LinuxInstallation final : public Installation {
public:
    explicit LinuxInstallation(CloseBounds bounds = {});
    std::string Folder() override;
    std::string InstalledVersion() override;
    bool FromPackageManager() override;
    bool CloseRunningPrograms() override;
    int Install(const std::string& archive) override;
    bool StartViewer() override;

private:
    CloseBounds m_bounds;
};

// A folder someone else could write into (group or world writable, or owned by another user
// than this one or root): the upgrader does not run from there.
bool WritableByOthers(const std::string& folder);

} // namespace upgrader
