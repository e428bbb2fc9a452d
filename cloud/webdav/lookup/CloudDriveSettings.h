#pragma once

// Where the cloud drive is found: settings under HKCU, key
// "Software\Tessaly Corporation\Glimmora\CloudDrive", each with its default, so that tests
// and installs can point the client elsewhere.

#include <string>

namespace webdav {

struct CloudDriveSettings {
    // The lookup service's host, also the Host header of every drive request.
    std::u16string lookupHost { u"stovia.tessaly.com" };
    int lookupPort { 80 };
    // 1: the lookup goes over https (certificate verified).
    int lookupSecure { 0 };
    // Server addresses the lookup may hand out: host names in one of these domains (a
    // ";"-separated list), or an address listed here exactly.
    std::u16string allowedDomains { u"tessaly.com" };

    static CloudDriveSettings Load();
    void Save() const;
};

// True when the host is one of the allowed names or lies inside an allowed domain (a dot
// boundary: "evil-tessaly.com" is not inside "tessaly.com"). Comparison ignores ASCII case.
bool IsHostInAllowedDomain(std::u16string_view host, std::u16string_view allowedDomains);

} // namespace webdav
