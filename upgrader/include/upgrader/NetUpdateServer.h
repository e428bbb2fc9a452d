#pragma once

#include "upgrader/UpgraderServices.h"

namespace upgrader {

// The update server through WinINet (HTTPS with the certificate checked).
class NetUpdateServer final : public UpdateServer {
public:
    bool FetchText(const std::string& url, std::string& text) override;
    int Download(const std::string& url, const std::string& target, const std::atomic<bool>& running,
        const std::function<void(int)>& progress) override;
};

} // namespace upgrader
