/*
 * Starts the browser through ShellExecuteW and tells portal addresses from others. Open completes
 * the stored URL with WithScheme before it goes to the shell. IsPortalUrl reduces both the given
 * URL and the portal home address to bare lower-case hosts with HostOf, then compares them.
 */
#include "core/net/CVeloraWebLauncher.h"

#include "common/web/WebUtil.h"

#include "processthreadsapi.h"
#include "winstring.h"
#include "winuser.h"

#include <cstdint>

namespace viewer {

using namespace common;

namespace {

// ShellExecuteW reports success by a value above 32; values up to 32 are error codes.
constexpr uintptr_t kShellExecuteSucceeded = 32;

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    return text;
}

std::u16string PortalDomain()
{
    std::u16string host = Lower(CVeloraWebLauncher::HostOf(GetPortalHomeUrl()));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    if (host.rfind(u"www.", 0) == 0)
        host.erase(0, 4);
    return host;
}

} // namespace

CVeloraWebLauncher::CVeloraWebLauncher(LPCWSTR url, LPCWSTR features, LPCWSTR fields, LPCWSTR cookie, int utf8)
    : m_url(url ? url : u"")
    , m_features(features ? features : u"")
    , m_fields(fields ? fields : u"")
    , m_cookie(cookie ? cookie : u"")
    , m_utf8(utf8)
{
}

std::u16string CVeloraWebLauncher::WithScheme(const std::u16string& url)
{
    const std::u16string lower = Lower(url);
    if (lower.rfind(u"http://", 0) == 0 || lower.rfind(u"https://", 0) == 0)
        return url;
    return u"http://" + url;
}

// The authority of "scheme://[user@]host[:port]/...", lower-cased, without user and port.
std::u16string CVeloraWebLauncher::HostOf(const std::u16string& url)
{
    const std::u16string full = WithScheme(url);
    // WithScheme guarantees a scheme, so "://" is found and adding 3 lands on the authority.
    const size_t start = full.find(u"://") + 3;
    size_t end = full.find_first_of(u"/?#", start);
    if (end == std::u16string::npos)
        end = full.size();
    std::u16string authority = full.substr(start, end - start);
    // The user part goes before the port is cut because it may hold a colon itself: "u:p@host:80"
    // becomes "host:80" and then "host".
    if (const size_t at = authority.rfind(u'@'); at != std::u16string::npos)
        authority.erase(0, at + 1);
    if (const size_t colon = authority.find(u':'); colon != std::u16string::npos)
        authority.resize(colon);
    // A trailing dot only marks a fully qualified name, so "host." has to compare equal to "host".
    while (!authority.empty() && authority.back() == u'.')
        authority.pop_back();
    return Lower(authority);
}

bool CVeloraWebLauncher::IsPortalUrl(const std::u16string& url)
{
    const std::u16string domain = PortalDomain();
    const std::u16string host = HostOf(url);
    // Two empty hosts would otherwise compare equal and pass as the portal.
    if (domain.empty() || host.empty())
        return false;
    // The added dot keeps to whole name parts: with the domain a.b, x.a.b matches and xa.b does
    // not.
    return host == domain || (host.size() > domain.size() && host.ends_with(u"." + domain));
}

int CVeloraWebLauncher::Open()
{
    if (m_url.empty())
        return 0;
    const std::u16string url = WithScheme(m_url);
    // A portal page is opened as it stands too: the login stays with the program.
    const HINSTANCE result = ShellExecuteW(nullptr, u"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<uintptr_t>(result) > kShellExecuteSucceeded ? 1 : 0;
}

int CVeloraWebLauncher_OpenPage(LPCWSTR url, LPCWSTR features, LPCWSTR fields, LPCWSTR cookie, int utf8)
{
    CVeloraWebLauncher launcher(url, features, fields, cookie, utf8);
    return launcher.Open();
}

} // namespace viewer
