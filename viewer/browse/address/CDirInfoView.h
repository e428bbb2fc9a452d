#pragma once

// The header above the thumbnail list: back, next and history buttons, the address bar, the
// sort button and the show-names toggle. It records every folder change in the folder history,
// labels the history buttons from it and hands chosen paths to the browser; the buttons send
// viewer commands. Holding back or next for a second opens the history menu instead.

#include "browse/address/VBreadCrumbBar.h"

#include "SkinFont.h"
#include "atlwin.h"
#include "shlobj.h"

#include <functional>

class CZPFolder;
class IZPControlBase;
class NavHistory;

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

    BEGIN_MSG_MAP(CDirInfoView)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnHistoryButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnHistoryButtonUp)
    END_MSG_MAP()

    CDirInfoView();
    ~CDirInfoView() override;

    void SetHistory(NavHistory* history) { m_history = history; }
    void SetControl(IZPControlBase* control) { m_control = control; }
    void SetNotifyWindow(HWND window) { m_notify = window; }

    // The current tree's folder changed; `value` is the history when a history command moved.
    void OnFolderChanged(CZPFolder* folder, int hasParent, void* value);
    void UpdateForFolder(const std::u16string& path, LPCITEMIDLIST list, bool record, bool plain);
    // The tree is about to leave the list's folder: its selected item goes into the history.
    void RememberListSelection();
    void SetListStyle(int style, const std::u16string& path);
    void SetSortCommand(int command);
    void SetShowNameToggle(int state);
    bool IsAddressEditing() const { return m_bar.IsEditMode(); }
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

private:
    void SetToolTipText(int id, const std::u16string& text);
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHistoryButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnHistoryButtonUp(UINT, WPARAM, LPARAM, BOOL&);

    void LayoutControls();
    // One step back or forward through the history.
    void Step(bool back);
    void ShowHistoryMenuAt(HWND button);
    void ReturnToFolderList();
    void OnSortButton();
    void Send(int command);

    NavHistory* m_history { nullptr };
    IZPControlBase* m_control { nullptr };
    HWND m_notify { nullptr };
    VBreadCrumbBar m_bar;
    CContainedWindow m_back { u"BUTTON", this, 1 };
    CContainedWindow m_next { u"BUTTON", this, 1 };
    HWND m_historyButton { nullptr };
    HWND m_sortButton { nullptr };
    HWND m_toggle { nullptr };
    HWND m_toolTip { nullptr };
    std::u16string m_backTip;
    std::u16string m_nextTip;
    std::u16string m_selectedPath;
    int m_listStyle { kListStyleLocal };
    int m_sortCommand { 32830 };
    int m_showNames { 0 };
    bool m_ownCommand { false };
    bool m_pressed { false };
    bool m_pressOnBack { false };
    bool m_menuShown { false };
    CSkinFont m_font;
};
