/*
 * Passes update questions to the service given at construction and answers with fixed codes when
 * there is none; the due check needs no service.
 */
#include "core/util/UpdateCheck.h"

#include "account/CUpdateCheck.h"

#include "winreg.h"
#include "winutf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace viewer {

namespace {

constexpr int kCheckFailed = 2001;
constexpr int kStartFailed = 1006;

} // namespace

ThrottledUpdateCheck::ThrottledUpdateCheck(std::unique_ptr<IUpdateCheck> service)
    : m_service(std::move(service))
{
}

int ThrottledUpdateCheck::IsCheckDue()
{
    return account::CUpdateCheck::UpdateCheckDue();
}

int ThrottledUpdateCheck::QueryUpdateRemoteInfo(int& available, int& kind)
{
    // Cleared first, so without a service the caller reads zeros, not old values.
    available = 0;
    kind = 0;
    return m_service ? m_service->QueryUpdateRemoteInfo(available, kind) : kCheckFailed;
}

int ThrottledUpdateCheck::StartUpgrade(int mode)
{
    return m_service ? m_service->StartUpgrade(mode) : kStartFailed;
}

} // namespace viewer
