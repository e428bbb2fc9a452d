#pragma once

// The programs' update check at start-up: the update description is fetched over verified
// HTTPS together with its detached signature (hexadecimal Ed25519 over the description's exact
// bytes, by the release key built into the program), versions are compared as dotted numbers,
// and an update is handed to KelvoUpgrader, started with an argument vector. The upgrader
// downloads and verifies the archive itself; nothing downloaded is run here.

#include "upgrader/UpdateInfo.h"

#include <ctime>
#include <functional>
#include <string>

namespace account {

class CUpdateCheck {
public:
    static constexpr int kOk = 0;
    static constexpr int kStartFailed = 1006;
    static constexpr int kNoUpdateInfo = 2001;
    static constexpr int kBadUpdateInfo = 2002;
    static constexpr int kNoProductVersion = 2003;
    static constexpr int kInstallerRunning = 43002;
    static constexpr int kDueAfterHours = 6;
    static constexpr size_t kMaxDescriptionBytes = 256 * 1024;
    static constexpr const char* kSignatureSuffix = ".sig";
    static constexpr const char16_t* kUpgraderName = u"KelvoUpgrader";

    // What the check needs from its surroundings; tests replace them.
    struct Environment {
        upgrader::PublicKey key { upgrader::kUpdatePublicKey };
        std::function<std::string()> serverBase; // default: the upgrader's server setting
        std::function<bool(std::u16string&)> installedVersion; // default: the installed viewer's
        std::u16string programFolder; // default: this program's folder
        // Told when an installation or removal is running (default: a message box).
        std::function<void(const std::u16string& text)> tellBusy;
    };

    CUpdateCheck();
    explicit CUpdateCheck(Environment environment);

    // 0 with `needed` and `kind` set; 2001 when the description was not obtained or not valid
    // (signature included); 2003 when the installed version is unreadable.
    int CheckForUpdate(bool& needed, int& kind, bool checkModules);
    // 0 once the description was fetched, verified and read; 2001 or 2002.
    int FetchUpdateInfo(upgrader::UpdateInfo& info);
    // 0 when KelvoUpgrader was started with the type's switch; 43002 while an installation or
    // removal runs (the user is told); 1006 when it could not be started.
    int StartUpgrade(int type);
    static const char16_t* UpgraderSwitch(int type);

    // 1 when six whole hours or more have passed since "UpdateDate" (or it is missing or
    // malformed); `now` is then stored, only when the product key already exists. 0 when
    // fewer have passed, a date in the future included; the value is then left as it is.
    static int UpdateCheckDue(std::time_t now);
    static int UpdateCheckDue();

private:
    Environment m_environment;
};

} // namespace account
