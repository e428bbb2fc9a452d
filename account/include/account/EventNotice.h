#pragma once

// The portal's event notice: a small XML description on the content server says whether an
// event runs and which page shows it. The page is opened in the user's browser (there is no
// embedded browser here) and never receives the login cookie.

#include <functional>
#include <string>
#include <string_view>

namespace account {

struct EventNoticeInfo {
    std::u16string description;
    int active { 0 };
    std::u16string startDate;
    std::u16string endDate;
    std::u16string url;
    int height { 0 };
    int width { 0 };
};

class EventNotice {
public:
    static constexpr const char* kEventPath = "/velora/KelvoViewer/setup/event/event.xml";
    static constexpr size_t kMaxXmlBytes = 64 * 1024;

    // Fetches and reads the description unless one with a page address was read already
    // (`force` reads it again). Over verified HTTPS only; any status but 2xx reads nothing.
    void Load(bool force);
    bool IsLoaded() const { return m_loaded; }
    EventNoticeInfo GetInfo() const { return m_info; }

    // Reads an "event" document into `info` (children replace earlier values). False when the
    // text is not such a document.
    static bool ParseXml(const std::string& text, EventNoticeInfo& info);
    // A page the notice may open: https on the portal (account/AccountSettings.h).
    static bool IsAllowedEventUrl(std::string_view url);
    // Opens the notice's page in the user's browser; false (nothing opened) when it is not
    // active or its address is not allowed.
    bool OpenPage() const;
    // The check after a login opened the cloud drive: reads the description (once it named a
    // page) and opens the page when the notice is active, the page is allowed and the drive
    // says this user may take part (`entryPossible`, asked last). True when it was opened.
    bool CheckAndOpen(const std::function<bool()>& entryPossible);

private:
    bool m_loaded { false };
    EventNoticeInfo m_info;
};

} // namespace account
