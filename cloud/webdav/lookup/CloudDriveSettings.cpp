/*
 * Loads and saves the lookup settings in the current user's registry, where a text that is empty
 * or a port out of range leaves the default in place, and tests host names against a list of
 * domains.
 */
#include "webdav/lookup/CloudDriveSettings.h"

#include "common/registry/CRegistry.h"

#include "winreg.h"

using namespace common;

namespace webdav {

namespace {

constexpr const char16_t* kKey = u"Software\\Tessaly Corporation\\Glimmora\\CloudDrive";

std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return out;
}

} // namespace

CloudDriveSettings CloudDriveSettings::Load()
{
    CloudDriveSettings s;
    CRegistry reg(HKEY_CURRENT_USER);
    std::u16string text;
    if (reg.ReadString(kKey, u"LookupHost", text) && !text.empty())
        s.lookupHost = text;
    DWORD value = 0;
    // Port 0 and anything above 65535 are ignored, so a loaded port fits the 16 bits that the
    // lookup casts it to.
    if (reg.ReadDword(kKey, u"LookupPort", value) && value > 0 && value < 65536)
        s.lookupPort = static_cast<int>(value);
    if (reg.ReadDword(kKey, u"LookupSecure", value))
        s.lookupSecure = value != 0;
    if (reg.ReadString(kKey, u"AllowedDomain", text) && !text.empty())
        s.allowedDomains = text;
    return s;
}

void CloudDriveSettings::Save() const
{
    CRegistry reg(HKEY_CURRENT_USER);
    reg.WriteString(kKey, u"LookupHost", lookupHost.c_str());
    reg.WriteDword(kKey, u"LookupPort", static_cast<DWORD>(lookupPort));
    reg.WriteDword(kKey, u"LookupSecure", static_cast<DWORD>(lookupSecure));
    reg.WriteString(kKey, u"AllowedDomain", allowedDomains.c_str());
}

bool IsHostInAllowedDomain(std::u16string_view host, std::u16string_view allowedDomains)
{
    std::u16string h = Lower(host);
    if (h.empty())
        return false;
    size_t start = 0;
    // With "a.com;" start ends up equal to the size, so one empty item is read and skipped before
    // the loop ends.
    while (start <= allowedDomains.size()) {
        size_t end = allowedDomains.find(u';', start);
        if (end == std::u16string_view::npos)
            end = allowedDomains.size();
        std::u16string d = Lower(allowedDomains.substr(start, end - start));
        // An entry may be written ".tessaly.com" or "tessaly.com" with the same meaning.
        while (!d.empty() && d.front() == u'.')
            d.erase(d.begin());
        if (!d.empty()) {
            if (h == d)
                return true;
            // "files.tessaly.com" has 17 characters and "tessaly.com" 11, so the character at 17 -
            // 11 - 1 = 5 must be the dot. The size test keeps that index valid and refuses a host
            // that is just a dot and the domain.
            if (h.size() > d.size() + 1 && h.ends_with(d) && h[h.size() - d.size() - 1] == u'.')
                return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace webdav
