#pragma once

// The history drop-down under the side bar's history button: the photo's edit steps under
// "원본 보기"; a click rolls the photo to that step and leaves the window open. Its make button
// hands over to the quick-edit make window (command 500 to the side bar); every other way of
// closing (Esc, the close button, the focus leaving the window and its controls) posts 503.

#include "DropDown.h"
#include "lists/rows/CHistoryList.h"

#include "buttons/CImageButton.h"
#include "atlwin.h"

#include <functional>
#include <vector>

namespace editor::ObjectManager {
class CHistoryAllManager;
}

namespace editor::panels {

// The history rows with the vertical bar the skinned frame drives. The rows themselves move
// only by wheel notches, so the bar's codes become notches: they scroll by whole rows, and the
// bar follows every change of the rows, their size and the wheel.
class CHistoryRows : public editorlists::CHistoryList {
public:
    BEGIN_MSG_MAP(CHistoryRows)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnThenBar)
    MESSAGE_HANDLER(WM_SIZE, OnThenBar)
    CHAIN_MSG_MAP(editorlists::CHistoryList)
    END_MSG_MAP()

    void SetRows(std::vector<editorlists::HistoryRow> rows, int selected);
    void UpdateScrollBar();

private:
    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnThenBar(UINT, WPARAM, LPARAM, BOOL&);
    int ContentHeight() const { return static_cast<int>(GetRows().size()) * GetRowHeight(); }
};

class CHistoryWnd : public CWindowImpl<CHistoryWnd>, public editorlists::IHistoryListEvent {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorHistoryDropDown", CS_DROPSHADOW, COLOR_WINDOW)

    static constexpr int kWidth = 232;
    static constexpr int kHeight = 228;
    static constexpr int kListHeight = dropdown::kListHeight;
    static constexpr int kButtonGap = dropdown::kButtonGap;
    static constexpr int kButtonTop = 9;
    static constexpr int kListId = 1;
    static constexpr int kMakeId = 349;
    static constexpr int kCloseId = 354;
    static constexpr WPARAM kOpenMakeCommand = dropdown::kOpenMakeCommand;
    static constexpr WPARAM kClosedCommand = dropdown::kClosedCommand;
    static constexpr UINT_PTR kFocusTimer = dropdown::kFocusTimer;
    static constexpr UINT kFocusMs = dropdown::kFocusMs;
    static constexpr int kStatMake = 6;
    static constexpr int kStatClose = 7;
    static constexpr COLORREF kBorder = dropdown::kBorder;
    static constexpr COLORREF kInside = dropdown::kInside;
    static constexpr COLORREF kLineDark = dropdown::kLineDark;
    static constexpr COLORREF kLineLight = dropdown::kLineLight;

    BEGIN_MSG_MAP(CHistoryWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_DESTROY, OnNothing)
    MESSAGE_HANDLER(WM_CLOSE, OnNothing)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    COMMAND_ID_HANDLER(kMakeId, OnMake)
    COMMAND_ID_HANDLER(kCloseId, OnCloseButton)
    END_MSG_MAP()

    using HistorySource = std::function<ObjectManager::CHistoryAllManager*()>;

    CHistoryWnd() = default;
    ~CHistoryWnd() override;

    // A hidden pop-up owned by the side-bar button it drops down from.
    HWND Create(HWND anchor);
    void SetNotifyWindow(HWND window) { m_notify = window; }
    // The history of the photo in the edit window; null or unset: the window keeps the rows of
    // its last filling and clicks do nothing.
    void SetHistorySource(HistorySource source) { m_history = std::move(source); }

    // Places the window under the anchor, shows it, takes the focus and fills the list; does
    // nothing while shown.
    void Show();
    void Hide();
    bool IsShown() const { return m_shown != 0; }

    CHistoryRows& GetList() { return m_list; }
    skin::CSkinScrollWnd& GetListFrame() { return m_frame; }
    skin::CImageButton& GetMakeButton() { return m_make; }
    skin::CImageButton& GetCloseButton() { return m_close; }

    // editorlists::IHistoryListEvent
    void OnItemClicked(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnNothing(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMake(WORD, WORD, HWND, BOOL&);
    LRESULT OnCloseButton(WORD, WORD, HWND, BOOL&);
    void FillRows();
    void Notify(WPARAM command);

    RECT m_size { 0, 0, kWidth, kHeight };
    int m_shown { 0 };
    HWND m_anchor { nullptr };
    HWND m_notify { nullptr };
    CHistoryRows m_list;
    skin::CSkinScrollWnd m_frame;
    skin::CImageButton m_make;
    skin::CImageButton m_close;
    std::vector<HWND> m_own;
    HistorySource m_history;
};

} // namespace editor::panels
