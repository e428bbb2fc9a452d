/*
 * Fetches a small XML event notice from the portal and opens its page in the browser when the
 * notice is active and its address is allowed. Loading merges the document into the stored notice,
 * and the opening path reads only that stored state. A notice with an address is kept, so later
 * calls skip the download unless forced.
 */
#include "account/EventNotice.h"

#include "account/AccountSettings.h"
#include "account/SimpleHttp.h"

#include "AsciiText.h"
#include "processthreadsapi.h"
#include "upgrader/UpdateInfo.h"
#include "winuser.h"
#include "winutf.h"

#include <rapidxml/rapidxml.hpp>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace account {

namespace {

// An element's text.
template <class Item> std::u16string Text(const Item* item)
{
    return item ? win32::FromUtf8(std::string_view(item->value(), item->value_size())) : std::u16string();
}

// The value an attribute or a child element of that name gives, the attribute first: the
// two programs read one document, and both forms are found in it. Null when neither is there.
const char* FindValue(const rapidxml::xml_node<>* node, const char* name, std::string& out)
{
    if (const auto* attribute = node->first_attribute(name)) {
        out.assign(attribute->value(), attribute->value_size());
        return out.c_str();
    }
    if (const auto* element = node->first_node(name)) {
        out.assign(element->value(), element->value_size());
        return out.c_str();
    }
    return nullptr;
}

// Only what the document holds is set: a later document keeps what it does not name.
void SetFromPart(const rapidxml::xml_node<>* node, const char* name, std::u16string& out)
{
    std::string value;
    if (FindValue(node, name, value))
        out = win32::FromUtf8(value);
}

void SetFromPart(const rapidxml::xml_node<>* node, const char* name, int& out)
{
    std::string value;
    // Reads leading digits only: "420px" gives 420, and text without a number gives 0.
    if (FindValue(node, name, value))
        out = int(std::strtol(value.c_str(), nullptr, 10));
}

bool Named(const rapidxml::xml_node<>* node, std::string_view name)
{
    return std::string_view(node->name(), node->name_size()) == name;
}

} // namespace

// Returns false for malformed XML or a root other than event. Unknown children are skipped, and a
// bare event element succeeds without changing info.
bool EventNotice::ParseXml(const std::string& text, EventNoticeInfo& info)
{
    // The parser works in place on zero-terminated text and its nodes point into the buffer, so it
    // needs a writable copy that outlives the document.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> document;
    try {
        document.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        return false;
    }
    const rapidxml::xml_node<>* root = document.first_node();
    if (!root || !Named(root, "event"))
        return false;
    for (const auto* child = root->first_node(); child; child = child->next_sibling()) {
        if (child->type() != rapidxml::node_element)
            continue;
        if (Named(child, "description")) {
            info.description = Text(child);
        } else if (Named(child, "active")) {
            // Case is ignored, but anything other than true, such as 1 or yes, turns the notice
            // off.
            info.active = AsciiLower(std::string_view(child->value(), child->value_size())) == "true" ? 1 : 0;
        } else if (Named(child, "date")) {
            SetFromPart(child, "startdate", info.startDate);
            SetFromPart(child, "end", info.endDate);
        } else if (Named(child, "url")) {
            info.url = Text(child);
        } else if (Named(child, "dialog")) {
            SetFromPart(child, "height", info.height);
            SetFromPart(child, "width", info.width);
        }
    }
    return true;
}

void EventNotice::Load(bool force)
{
    if (m_loaded && !force)
        return;
    SimpleHttp http;
    http.SetMaxBody(kMaxXmlBytes);
    if (!http.Request(settings::EventBase() + kEventPath))
        return;
    // Parsing into a copy keeps the stored notice whole if the document is rejected, and gives the
    // merge its old values to start from.
    EventNoticeInfo info = m_info;
    if (!ParseXml(upgrader::TrimToMarkup(http.GetBody()), info))
        return;
    m_info = info;
    // A notice without an address does not count as loaded, so the next call downloads again.
    m_loaded = !m_info.url.empty();
}

bool EventNotice::IsAllowedEventUrl(std::string_view url)
{
    return settings::IsPortalUrl(url);
}

bool EventNotice::OpenPage() const
{
    if (m_info.active != 1 || !IsAllowedEventUrl(win32::ToUtf8(m_info.url)))
        return false;
    // Handed to xdg-open as one argument; the page opens signed out.
    constexpr intptr_t kShellSuccessAbove = 32;
    // ShellExecuteW reports success as a value above 32; lower values are error codes.
    return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, u"open", m_info.url.c_str(), nullptr, nullptr, SW_SHOW))
        > kShellSuccessAbove;
}

bool EventNotice::CheckAndOpen(const std::function<bool()>& entryPossible)
{
    Load(false);
    if (m_info.active != 1 || !IsAllowedEventUrl(win32::ToUtf8(m_info.url)))
        return false;
    // The callback is asked only once there is a page to open, and an empty callback counts as a
    // refusal.
    if (!entryPossible || !entryPossible())
        return false;
    return OpenPage();
}

} // namespace account
