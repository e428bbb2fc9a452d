#pragma once

// The start-up update check: at most one check every six hours, the check itself done by
// the update service the program installs (see IUpdateCheck). Without that service no
// update is ever found.

#include "ViewerStartup.h"

#include <ctime>
#include <memory>

// 1 when a check is due (and "UpdateDate" was set to `now`), 0 when the last one was fewer
// than 6 whole hours ago (a date in the future included). "UpdateDate" is written only when
// the product key exists.
int UpdateCheckDue(std::time_t now);
int UpdateCheckDue();

// The throttle before the update service: due only when UpdateCheckDue says so; the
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
