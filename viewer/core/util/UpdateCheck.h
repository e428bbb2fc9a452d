#pragma once

// The start-up update check: at most one check every six hours, the check itself done by
// the update service the program installs (see IUpdateCheck). Without that service no
// update is ever found.

#include "core/app/ViewerStartup.h"

#include <ctime>
#include <memory>

namespace viewer {

// The throttle before the update service: due only when account::CUpdateCheck::UpdateCheckDue
// (one check every six hours) says so; the
// question and the upgrade go to the service.
class ThrottledUpdateCheck : public IUpdateCheck {
public:
    explicit ThrottledUpdateCheck(std::unique_ptr<IUpdateCheck> service);
    int IsCheckDue() override;
    int QueryUpdateRemoteInfo(int& available, int& kind) override;
    int StartUpgrade(int mode) override;

private:
    std::unique_ptr<IUpdateCheck> m_service;
};

} // namespace viewer
