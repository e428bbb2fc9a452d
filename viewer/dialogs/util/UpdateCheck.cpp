/*
 * Decides whether enough time has passed for another update check, and forwards the check itself
 * to a service. The time of the last one is kept in the registry as local-time text, which
 * ParseDate and mktime turn back into a time. UpdateCheckDue records as well as asks: once it has
 * answered 1 and stored the time, a second call straight after answers 0. ThrottledUpdateCheck
 * does not enforce the throttle in its other methods, so the caller has to ask IsCheckDue first.
 */
#include "dialogs/util/UpdateCheck.h"

#include "common/registry/CRegistry.h"

#include "winreg.h"
#include "winutf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr char16_t kProductKey[] = u"Software\\Tessaly Corporation\\Glimmora";
constexpr char16_t kUpdateDate[] = u"UpdateDate";
constexpr double kHoursBetweenChecks = 6;
constexpr int kSecondsPerHour = 3600;
constexpr int kCheckFailed = 2001;
constexpr int kStartFailed = 1006;

// Six hyphen-separated decimal numbers, or nothing.
bool ParseDate(const std::u16string& text, std::tm& date)
{
    std::vector<long> numbers;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(u'-', start);
        const std::u16string piece
            = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        // At most nine digits keep the number within a 32-bit long. An empty piece, as in
        // "2024--5", rejects the whole text.
        if (piece.empty() || piece.size() > 9)
            return false;
        long number = 0;
        for (char16_t c : piece) {
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c - u'0');
        }
        numbers.push_back(number);
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    if (numbers.size() != 6)
        return false;
    // "2024-3-5-14-0-9" gives tm_year 124 and tm_mon 2, since tm counts years from 1900 and months
    // from 0.
    date = {};
    date.tm_year = static_cast<int>(numbers[0]) - 1900;
    date.tm_mon = static_cast<int>(numbers[1]) - 1;
    date.tm_mday = static_cast<int>(numbers[2]);
    date.tm_hour = static_cast<int>(numbers[3]);
    date.tm_min = static_cast<int>(numbers[4]);
    date.tm_sec = static_cast<int>(numbers[5]);
    // -1 leaves it to mktime to work out whether daylight saving time applied.
    date.tm_isdst = -1;
    return true;
}

} // namespace

int UpdateCheckDue(std::time_t now)
{
    CRegistry registry(HKEY_CURRENT_USER);
    std::u16string stored;
    std::tm date {};
    if (registry.ReadString(kProductKey, kUpdateDate, stored) && ParseDate(stored, date)) {
        const std::time_t last = std::mktime(&date);
        if (last != static_cast<std::time_t>(-1)) {
            // The division drops the fraction: 5 h 59 min counts as 5 and is too soon, while
            // exactly 6 h is due.
            const long long wholeHours = static_cast<long long>(now - last) / kSecondsPerHour;
            if (wholeHours < kHoursBetweenChecks)
                return 0;
        }
    }
    // The time is stored before the check has run, so a check that then fails still counts as the
    // last one.
    if (registry.KeyExists(kProductKey)) {
        std::tm local {};
        localtime_r(&now, &local);
        char text[64] {};
        std::strftime(text, sizeof text, "%Y-%m-%d-%H-%M-%S", &local);
        registry.WriteString(kProductKey, kUpdateDate, win32::FromUtf8(text).c_str());
    }
    return 1;
}

int UpdateCheckDue()
{
    return UpdateCheckDue(std::time(nullptr));
}

ThrottledUpdateCheck::ThrottledUpdateCheck(std::unique_ptr<IUpdateCheck> service)
    : m_service(std::move(service))
{
}

int ThrottledUpdateCheck::IsCheckDue()
{
    return UpdateCheckDue();
}

int ThrottledUpdateCheck::QueryUpdateRemoteInfo(int& available, int& kind)
{
    available = 0;
    kind = 0;
    return m_service ? m_service->QueryUpdateRemoteInfo(available, kind) : kCheckFailed;
}

int ThrottledUpdateCheck::StartUpgrade(int mode)
{
    return m_service ? m_service->StartUpgrade(mode) : kStartFailed;
}
