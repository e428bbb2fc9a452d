#pragma once

// Opens a web page in the user's browser (xdg-open). Portal pages are told apart by the
// URL's host; the desktop login cannot be handed to the browser on Linux (it would have to
// travel on a command line or in a file), so a portal page opens like any other and the
// user signs in there.

#include "wintypes.h"

#include <string>

namespace viewer {

class CVeloraWebLauncher {
public:
    CVeloraWebLauncher() = default;
    CVeloraWebLauncher(LPCWSTR url, LPCWSTR features, LPCWSTR fields, LPCWSTR cookie, int utf8);

    // 1 when the browser was started, else 0.
    int Open();

    const std::u16string& GetUrl() const { return m_url; }

    // "http://" in front of a URL without a scheme.
    static std::u16string WithScheme(const std::u16string& url);
    // True when the URL's host is the portal's domain (from the portal home address, without
    // its "www.") or a name below it; the rest of the URL plays no part.
    static bool IsPortalUrl(const std::u16string& url);
    static std::u16string HostOf(const std::u16string& url);

private:
    std::u16string m_url;
    std::u16string m_features;
    std::u16string m_fields;
    std::u16string m_cookie;
    int m_utf8 { 0 };
};

// One-shot open; the callers pass null texts and 0.
int CVeloraWebLauncher_OpenPage(LPCWSTR url, LPCWSTR features, LPCWSTR fields, LPCWSTR cookie, int utf8);

} // namespace viewer
