#pragma once

// A signed-in cloud drive whose local mirror is a folder of the test; it lists nothing.

#include "browse/cloud/IStoviaPaneDrive.h"

#include <string>
#include <utility>
#include <vector>

namespace viewer {

struct MirrorDrive : IStoviaPaneDrive {
    explicit MirrorDrive(std::u16string mirror)
        : root(std::move(mirror))
    {
    }
    int GetStoviaState() override { return kOpen; }
    bool IsSignedIn() override { return true; }
    void Login(HWND) override { }
    void Logout() override { }
    std::u16string GetDriveRootPath() override { return root; }
    bool RequestList(const std::u16string&, std::vector<StoviaRemoteEntry>&) override { return false; }
    void OpenDrivePage() override { }
    std::u16string root;
};

} // namespace viewer
