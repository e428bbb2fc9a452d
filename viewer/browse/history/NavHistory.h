#pragma once

// The back and forward history of visited folders. Lives in the viewer model for the whole
// run; the folder information view records folder changes in it and the history commands
// move through it. Besides the two lists it keeps, per path, the folder's item-id list and
// the name selected in the list when the folder was left.

#include "wintypes.h"
#include "shlobj.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace viewer {

class NavHistory {
public:
    static constexpr size_t kMaxEntries = 10;
    static constexpr UINT kFirstMenuId = 1004;
    static constexpr int kMoveForward = 0;
    static constexpr int kMoveBack = 1;
    static constexpr int kNoMove = -1;

    // Shows a popup menu at a screen point for a window and answers the chosen id (0 when
    // dismissed). The default tracks the menu; tests put a chooser of their own.
    using MenuTracker = std::function<UINT(HMENU menu, POINT screen, HWND owner)>;

    NavHistory();
    ~NavHistory();
    NavHistory(const NavHistory&) = delete;
    NavHistory& operator=(const NavHistory&) = delete;

    // The task allocator needs no set-up here; kept for the model's start-up order.
    void InitAllocator() { }

    void Record(const std::u16string& leaving);
    void SetCurrent(const std::u16string& path);
    const std::u16string& GetCurrent() const { return m_current; }
    size_t GetBackCount() const { return m_back.size(); }
    size_t GetForwardCount() const { return m_forward.size(); }
    const std::deque<std::u16string>& BackList() const { return m_back; }
    const std::deque<std::u16string>& ForwardList() const { return m_forward; }

    std::u16string GoBack();
    std::u16string GoForward();
    std::u16string PeekBackName() const;
    std::u16string PeekForwardName() const;

    std::u16string ShowHistoryMenu(HWND owner, POINT client);
    std::u16string ShowForwardMenu(HWND owner, POINT client);
    std::u16string ShowBackMenu(HWND owner, POINT client);

    // The combined menu's entries, top to bottom, and the position of the current one.
    struct MenuEntry {
        std::u16string path;
        std::u16string text;
        bool checked { false };
    };
    std::vector<MenuEntry> HistoryMenuEntries() const;
    // Applies a choice of the combined menu by its position; empty when nothing changes.
    std::u16string ChooseHistoryEntry(size_t position);

    void RememberItemIdList(const std::u16string& path, LPCITEMIDLIST list);
    LPCITEMIDLIST FindItemIdList(const std::u16string& path) const;
    void SetSelectedName(const std::u16string& folder, const std::u16string& name);
    std::u16string GetSelectedName(const std::u16string& folder) const;

    static std::u16string ShortName(const std::u16string& path);
    int Clear();

    // 0 after a move forward, 1 after a move back, -1 for a new visit.
    int GetMoveFlag() const { return m_moveFlag; }
    void SetMoveFlag(int flag) { m_moveFlag = flag; }

    void SetMenuTracker(MenuTracker tracker) { m_tracker = std::move(tracker); }

private:
    static void PushLimited(std::deque<std::u16string>& list, std::u16string path);
    std::u16string ShowOneSidedMenu(HWND owner, POINT client, bool forward);
    UINT Track(HMENU menu, HWND owner, POINT client);

    int m_moveFlag { kNoMove };
    std::deque<std::u16string> m_forward; // front = nearest
    std::deque<std::u16string> m_back; // front = most recent
    std::u16string m_current;
    // Empty vector = the path is known but has no list.
    std::map<std::u16string, std::vector<BYTE>> m_itemIds;
    std::map<std::u16string, std::u16string> m_selectedNames;
    MenuTracker m_tracker;
};

} // namespace viewer
