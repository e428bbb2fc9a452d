/*
 * Two HTTP fetches that clear their output first and fill it only on success, so a false result
 * leaves it empty.
 */
#include "account/PortalQueries.h"

#include "account/AccountSettings.h"
#include "account/CLoginProtocol.h"
#include "account/SimpleHttp.h"

#include "winutf.h"

#include <algorithm>

namespace account {

bool QueryPortalUserId(const std::string& cookie, std::string& id)
{
    id.clear();
    SimpleHttp http(CLoginProtocol::kUserAgent);
    http.SetCookie(cookie);
    http.SetMaxBody(kMaxUserIdReplyBytes);
    if (!http.Request(settings::ToolbarBase() + kUserIdPath))
        return false;
    std::string text = http.GetBody();
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }),
        text.end());
    // The limit counts UTF-16 units, so the text is converted just to be measured; the id returned
    // stays UTF-8.
    if (text.empty() || win32::FromUtf8(text).size() > kMaxUserIdChars)
        return false;
    id = text;
    return true;
}

bool FetchCaptchaPicture(const std::string& url, std::string& bytes)
{
    bytes.clear();
    // The address is checked before the request, so nothing is sent to one outside the id service.
    if (!settings::IsIdServiceUrl(url))
        return false;
    SimpleHttp http(CLoginProtocol::kUserAgent);
    http.SetMaxBody(kMaxCaptchaBytes);
    if (!http.Request(url) || http.GetBody().empty())
        return false;
    bytes = http.GetBody();
    return true;
}

} // namespace account
