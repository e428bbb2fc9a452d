/*
 * Keeps the visited folders as two deques around m_current, the nearest step at the front of each.
 * A step in either direction puts the current path on the opposite side, takes the target out of
 * its own side and returns it; an empty string means there is nowhere to go. The step leaves
 * m_current alone: it changes only in SetCurrent and Clear, so the caller reports the folder it
 * has opened through SetCurrent. The menus turn a chosen position into a number of such steps.
 */
#include "browse/history/NavHistory.h"
#include "browse/panes/PaneHelpers.h"

#include "winstring.h"
#include "winuser.h"
#include "winusermenu.h"

#include <algorithm>
#include <cstring>

namespace viewer {

namespace {

// Used to ignore a menu choice that is the current folder. RemoveAll, by contrast, tells upper and
// lower case apart.
bool SameNoCase(const std::u16string& a, const std::u16string& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

void RemoveAll(std::deque<std::u16string>& list, const std::u16string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}

// Moves the front of `from` to the front of `to`, keeping `to` within the limit.
void MoveFront(std::deque<std::u16string>& from, std::deque<std::u16string>& to)
{
    std::u16string entry = std::move(from.front());
    from.pop_front();
    to.push_front(std::move(entry));
    if (to.size() > NavHistory::kMaxEntries)
        to.pop_back();
}

} // namespace

NavHistory::NavHistory()
    : m_tracker([](HMENU menu, POINT screen, HWND owner) {
        // TPM_RETURNCMD makes the call return the chosen item's id instead of sending WM_COMMAND;
        // 0 means that nothing was chosen.
        return static_cast<UINT>(
            TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner, nullptr));
    })
{
}

NavHistory::~NavHistory() = default;

// The newest path goes to the front, so it is the oldest that drops off once the list exceeds
// kMaxEntries.
void NavHistory::PushLimited(std::deque<std::u16string>& list, std::u16string path)
{
    list.push_front(std::move(path));
    if (list.size() > kMaxEntries)
        list.pop_back();
}

void NavHistory::Record(const std::u16string& leaving)
{
    // Going somewhere new ends the way forward. m_current is not touched here.
    m_forward.clear();
    PushLimited(m_back, leaving);
}

// The path leaves both lists, so the folder now open is not offered as a step as well.
void NavHistory::SetCurrent(const std::u16string& path)
{
    RemoveAll(m_forward, path);
    RemoveAll(m_back, path);
    m_current = path;
}

// With back [B, A] and current C this returns B and leaves back [A] and C at the front of forward.
std::u16string NavHistory::GoBack()
{
    if (m_back.empty())
        return {};
    PushLimited(m_forward, m_current);
    std::u16string entry = std::move(m_back.front());
    m_back.pop_front();
    return entry;
}

std::u16string NavHistory::GoForward()
{
    if (m_forward.empty())
        return {};
    PushLimited(m_back, m_current);
    std::u16string entry = std::move(m_forward.front());
    m_forward.pop_front();
    return entry;
}

std::u16string NavHistory::PeekBackName() const
{
    return m_back.empty() ? std::u16string() : ShortName(m_back.front());
}

std::u16string NavHistory::PeekForwardName() const
{
    return m_forward.empty() ? std::u16string() : ShortName(m_forward.front());
}

UINT NavHistory::Track(HMENU menu, HWND owner, POINT client)
{
    POINT screen = client;
    // Without an owner the point is taken as screen coordinates already.
    if (owner)
        ClientToScreen(owner, &screen);
    return m_tracker ? m_tracker(menu, screen, owner) : 0;
}

std::vector<NavHistory::MenuEntry> NavHistory::HistoryMenuEntries() const
{
    std::vector<MenuEntry> entries;
    if (m_forward.empty() && m_back.empty())
        return entries;
    // Walked from the farthest step to the nearest: forward [D, E], current C and back [B, A] give
    // E, D, C, B, A. The current entry thus stands at index m_forward.size(), which
    // ChooseHistoryEntry relies on.
    for (auto it = m_forward.rbegin(); it != m_forward.rend(); ++it)
        entries.push_back({ *it, ShortName(*it), false });
    entries.push_back({ m_current, ShortName(m_current), true });
    for (const std::u16string& path : m_back)
        entries.push_back({ path, ShortName(path), false });
    return entries;
}

std::u16string NavHistory::ChooseHistoryEntry(size_t position)
{
    const std::vector<MenuEntry> entries = HistoryMenuEntries();
    // This also stops the current entry's own position, so at least one step remains on either
    // side below.
    if (position >= entries.size() || SameNoCase(entries[position].path, m_current))
        return {};
    const size_t currentAt = m_forward.size();
    if (position > currentAt) {
        const size_t steps = position - currentAt;
        PushLimited(m_forward, m_current);
        // Starts at 1 because the last step is the chosen entry, which is returned and not moved
        // across. In E, D, C, B, A, position 4 is two steps back: C and then B go to forward,
        // giving [B, C, D, E], and A is returned.
        for (size_t i = 1; i < steps; ++i)
            MoveFront(m_back, m_forward);
        std::u16string chosen = std::move(m_back.front());
        m_back.pop_front();
        return chosen;
    }
    // The mirror case: position 0 is two steps forward, back becomes [D, C, B, A] and E is
    // returned.
    const size_t steps = currentAt - position;
    PushLimited(m_back, m_current);
    for (size_t i = 1; i < steps; ++i)
        MoveFront(m_forward, m_back);
    std::u16string chosen = std::move(m_forward.front());
    m_forward.pop_front();
    return chosen;
}

std::u16string NavHistory::ShowHistoryMenu(HWND owner, POINT client)
{
    const std::vector<MenuEntry> entries = HistoryMenuEntries();
    if (entries.empty())
        return {};
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return {};
    for (size_t i = 0; i < entries.size(); ++i)
        AppendMenuW(menu, MF_STRING | (entries[i].checked ? MF_CHECKED : 0), kFirstMenuId + i, entries[i].text.c_str());
    const UINT chosen = Track(menu, owner, client);
    DestroyMenu(menu);
    if (chosen < kFirstMenuId)
        return {};
    // ChooseHistoryEntry builds the same list again, so the id less kFirstMenuId is a position in
    // it.
    return ChooseHistoryEntry(chosen - kFirstMenuId);
}

// Lists one side only, nearest first and with full paths. The chosen entry and everything nearer
// leave that side; the nearer ones cross to the other side after the current path.
std::u16string NavHistory::ShowOneSidedMenu(HWND owner, POINT client, bool forward)
{
    std::deque<std::u16string>& side = forward ? m_forward : m_back;
    std::deque<std::u16string>& other = forward ? m_back : m_forward;
    if (side.empty())
        return {};
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return {};
    for (size_t i = 0; i < side.size(); ++i)
        AppendMenuW(menu, MF_STRING, kFirstMenuId + i, side[i].c_str());
    const UINT chosen = Track(menu, owner, client);
    DestroyMenu(menu);
    if (chosen < kFirstMenuId || chosen - kFirstMenuId >= side.size())
        return {};
    const size_t position = chosen - kFirstMenuId;
    if (SameNoCase(side[position], m_current))
        return {};
    PushLimited(other, m_current);
    // Starts at 0, unlike in ChooseHistoryEntry, because position 0 is already one step away:
    // position 1 moves one entry across and returns the next.
    for (size_t i = 0; i < position; ++i)
        MoveFront(side, other);
    std::u16string entry = std::move(side.front());
    side.pop_front();
    return entry;
}

std::u16string NavHistory::ShowForwardMenu(HWND owner, POINT client)
{
    return ShowOneSidedMenu(owner, client, true);
}

std::u16string NavHistory::ShowBackMenu(HWND owner, POINT client)
{
    return ShowOneSidedMenu(owner, client, false);
}

void NavHistory::RememberItemIdList(const std::u16string& path, LPCITEMIDLIST list)
{
    // The first list stored for a path stays until Clear; later ones are ignored, even when the
    // first was null and was kept as an empty copy.
    if (m_itemIds.count(path))
        return;
    std::vector<BYTE> copy;
    if (list) {
        const UINT size = ILGetSize(list);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(list);
        copy.assign(bytes, bytes + size);
    }
    m_itemIds.emplace(path, std::move(copy));
}

// The result points into the stored copy: the caller must not free it or use it after Clear. A
// path stored with a null list gives nullptr, like an unknown one.
LPCITEMIDLIST NavHistory::FindItemIdList(const std::u16string& path) const
{
    auto it = m_itemIds.find(path);
    if (it == m_itemIds.end() || it->second.empty())
        return nullptr;
    return reinterpret_cast<LPCITEMIDLIST>(it->second.data());
}

void NavHistory::SetSelectedName(const std::u16string& folder, const std::u16string& name)
{
    m_selectedNames[folder] = name;
}

std::u16string NavHistory::GetSelectedName(const std::u16string& folder) const
{
    auto it = m_selectedNames.find(folder);
    return it == m_selectedNames.end() ? std::u16string() : it->second;
}

// A path's last folder name; a root of up to three characters and a text without a
// separator (a virtual list's name) stay whole; a path ending in a separator gives "".
std::u16string NavHistory::ShortName(const std::u16string& path)
{
    std::u16string text = path;
    while (text.size() >= 4) {
        // Each round cuts the text through its next run of separators: "/home/photos" becomes
        // "home/photos", then "photos", where no separator is left.
        const size_t sep = std::find_if(text.begin(), text.end(), IsPathSeparator) - text.begin();
        if (sep == text.size())
            break;
        size_t start = sep;
        while (start < text.size() && IsPathSeparator(text[start]))
            ++start;
        text.erase(0, start);
        if (text.empty())
            break;
    }
    return text;
}

// Forgets the current path too, along with the item lists and selected names. The result is always
// 1.
int NavHistory::Clear()
{
    m_forward.clear();
    m_back.clear();
    m_itemIds.clear();
    m_selectedNames.clear();
    m_current.clear();
    return 1;
}

} // namespace viewer
