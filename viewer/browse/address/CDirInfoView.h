#pragma once

// The header above the thumbnail list: back, next and history buttons, the address bar, the
// sort button and the show-names toggle. It records every folder change in the folder history,
// labels the history buttons from it and hands chosen paths to the browser; the buttons send
// viewer commands. Holding back or next for a second opens the history menu instead.

#include "browse/address/VBreadCrumbBar.h"

#include "SkinFont.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "shlobj.h"

#include <functional>
#include <memory>

namespace content { class CZPFolder; }
namespace common { class IZPControlBase; }
namespace viewer {

class NavHistory;

// A button of the header: the skin's image button that tells the header of presses and
// releases before it handles them itself (the history buttons open their menu on a hold).
class CHeaderButton : public skin::CImageButton {
public:
    // Answers true when the header took the message (the button then does nothing with it).
    using MouseHook = std::function<bool(CHeaderButton& button, UINT message)>;

    BEGIN_MSG_MAP(CHeaderButton)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnMouse)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnMouse)
    CHAIN_MSG_MAP(skin::CImageButton)
    END_MSG_MAP()

    void SetMouseHook(MouseHook hook) { m_hook = std::move(hook); }

private:
    LRESULT OnMouse(UINT message, WPARAM, LPARAM, BOOL& handled)
    {
        handled = m_hook && m_hook(*this, message);
        return 0;
    }
    MouseHook m_hook;
};

class CDirInfoView : public CWindowImpl<CDirInfoView>, public IVBreadCrumbBarListener {
public:
    DECLARE_WND_CLASS_EX(u"DirInfoView", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kHeight = 34;
    static constexpr UINT kMsgPathChosen = 7823;
    static constexpr int kIdBack = 451;
    static constexpr int kIdNext = 452;
    static constexpr int kIdHistory = 453;
    static constexpr int kIdSort = 503;
    static constexpr int kIdShowNames = 345;
    static constexpr UINT_PTR kHoldTimer = 7;
    static constexpr UINT kHoldMs = 1000;
    static constexpr int kListStyleLocal = 32935;
    static constexpr int kListStyleRecent = 32937;
    static constexpr int kListStyleImportant = 32938;

    // The click statistics of the header (window kind 1), by entry.
    static constexpr int kClickKind = 1;
    enum ClickEntry : int { kClickBack = 0, kClickNext = 1, kClickHistory = 2, kClickShowNames = 3, kClickSort = 4 };

    // The header's pictures in the asset package.
    static constexpr const char16_t* kBackground = u"/Assets/Images/Main/Background/bg_Top_01.png";

    // Shows the sort menu at a screen point for the header and answers the chosen id (0 when
    // dismissed). The default tracks the menu; tests put a chooser of their own.
    using MenuTracker = std::function<UINT(HMENU menu, POINT screen, HWND owner)>;

    BEGIN_MSG_MAP(CDirInfoView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

    CDirInfoView();
    ~CDirInfoView() override;

    void SetHistory(NavHistory* history) { m_history = history; }
    void SetControl(common::IZPControlBase* control) { m_control = control; }
    void SetNotifyWindow(HWND window) { m_notify = window; }

    // The current tree's folder changed; `value` is the history when a history command moved.
    void OnFolderChanged(content::CZPFolder* folder, int hasParent, void* value);
    void UpdateForFolder(const std::u16string& path, LPCITEMIDLIST list, bool record, bool plain);
    // The tree is about to leave the list's folder: its selected item goes into the history.
    void RememberListSelection();
    void SetListStyle(int style, const std::u16string& path);
    int GetListStyle() const { return m_listStyle; }
    void SetSortCommand(int command);
    // The list's sort key (the content model's) becomes the sort button's current item.
    void SetSortType(int kind);
    // The sort menu's current item: the cloud drive's while a folder of its mirror is shown.
    int GetSortCommand() const { return m_cloud ? m_cloudSortCommand : m_sortCommand; }
    bool IsCloudMode() const { return m_cloud; }
    // The sort menu's command of a sort key: 0 name, 1 type, 2 size, 3 date, 6 shot date,
    // 7 upload; any other key is the name.
    static int SortCommandOfKind(int kind);
    void SetSortMenuTracker(MenuTracker tracker) { m_sortTracker = std::move(tracker); }
    // Carries out a choice of the header's menus (the sort menu's items).
    void OnMenuCommand(int id);
    void SetShowNameToggle(int state);
    bool IsAddressEditing() const { return m_bar.IsEditMode(); }

    // The summary of the folder the list shows (its name and how many items it holds), kept
    // for the browser; the header does not draw it. The name is taken for selector 0, the
    // count for selector 1; the count's text follows the count on UpdateFolderSummaryText.
    void ResetFolderSummary();
    void SetFolderSummaryName(int selector, const std::u16string& name);
    void SetFolderSummaryCount(int selector, int count);
    void EndFolderSummary(int) { }
    void UpdateFolderSummaryText();
    const std::u16string& GetFolderSummaryName() const { return m_summaryName; }
    const std::u16string& GetFolderSummaryCountText() const { return m_summaryCountText; }
    int GetFolderSummaryCount() const { return m_summaryCount; }
    const std::u16string& GetSelectedPath() const { return m_selectedPath; }

    void OnBreadCrumbPathSelected(const std::u16string& path) override;

    VBreadCrumbBar& Bar() { return m_bar; }
    HWND ButtonWindow(int id) const;
    // The tooltip of the buttons (each button is a tool with its own text).
    HWND ToolTipWindow() const { return m_toolTip; }
    std::u16string ToolTipText(int id) const;
    const std::u16string& BackTip() const { return m_backTip; }
    const std::u16string& NextTip() const { return m_nextTip; }
    std::u16string SortCaption() const;
    // The sort button's caption for a sort command (the menu's item text and "순").
    static std::u16string SortCaptionFor(int command);
    // A sort item's text as the caption: "순" added unless the text ends with it.
    static std::u16string SortCaptionOf(std::u16string text);

private:
    void SetToolTipText(int id, const std::u16string& text);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    bool OnHistoryButtonMouse(CHeaderButton& button, UINT message);
    void CreateButtons();

    void LayoutControls();
    // One step back or forward through the history.
    void Step(bool back);
    void ShowHistoryMenuAt(HWND button);
    void ReturnToFolderList();
    void OnSortButton();
    void Send(int command);

    NavHistory* m_history { nullptr };
    common::IZPControlBase* m_control { nullptr };
    HWND m_notify { nullptr };
    VBreadCrumbBar m_bar;
    CHeaderButton m_back;
    CHeaderButton m_next;
    CHeaderButton m_historyButton;
    CHeaderButton m_sortButton;
    CHeaderButton m_toggle;
    MenuTracker m_sortTracker;
    // The buttons' plain state strips while the package has no pictures.
    std::unique_ptr<CImage> m_plainStrips[5];
    HWND m_toolTip { nullptr };
    std::u16string m_backTip;
    std::u16string m_nextTip;
    std::u16string m_selectedPath;
    std::u16string m_summaryName;
    std::u16string m_summaryCountText;
    int m_summaryCount { 0 };
    int m_listStyle { kListStyleLocal };
    int m_sortCommand { 32830 };
    int m_cloudSortCommand { 32834 };
    bool m_cloud { false };
    int m_showNames { 0 };
    bool m_ownCommand { false };
    bool m_pressed { false };
    bool m_pressOnBack { false };
    bool m_menuShown { false };
    skin::CSkinFont m_font;
};

} // namespace viewer
