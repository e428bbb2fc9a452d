#pragma once

// The side bar at the right of the photo-edit window: the quick-edit and edit-history buttons on
// top, four tab buttons, the chosen tab's page of panels (the tool panels' pages, made by the
// factory registered with UIInterfaceMgr), and undo, redo, revert, save and the save menu at the
// bottom. With edit flag 0 (the photo basket's copy) everything that needs a photo is disabled.

#include "EditorMenus.h"
#include "lists/edit/ThumbListInterfaces.h"
#include "IImageEditWindow.h"
#include "PlugInWindows.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"
#include "workspace/IWorkspaceListener.h"

#include <functional>
#include <memory>

namespace editor {

class CEditToolWnd : public CWindowImpl<CEditToolWnd>, public IImageEditWindowListener, public IWorkspaceListener,
                     public IEidtThumbListListener {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorSideBar", 0, COLOR_WINDOW)

    // Command ids of its buttons and of the pop-up windows' notices.
    static constexpr int kMakeQuickEdit = 500;
    static constexpr int kQuickEdit = 501;
    static constexpr int kHistory = 502;
    static constexpr int kPopupClosed = 503;
    static constexpr int kUndo = 504;
    static constexpr int kRedo = 505;
    static constexpr int kRevert = 506;
    static constexpr int kSave = 507;
    static constexpr int kSaveMenu = 508;
    static constexpr int kFirstTab = 600;
    static constexpr int kTabCount = 4;
    static constexpr COLORREF kBackground = RGB(243, 243, 243);
    static constexpr int kTopStrip = 33;
    static constexpr int kBottomStrip = 34;

    BEGIN_MSG_MAP(CEditToolWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    explicit CEditToolWnd(int editFlag);
    ~CEditToolWnd() override;

    int IsEditMode() const { return m_editFlag; }
    // The click-statistics sender: (kind, index); the account part's sender by default.
    void SetClickSender(std::function<void(int kind, int index)> send) { m_sendClick = std::move(send); }
    // The save menu's commands: (command id); the save commands by default.
    void SetSaveMenuHandler(std::function<void(int command)> handler) { m_saveMenu = std::move(handler); }
    // How the save menu is shown (a popup when empty): the chosen command, 0 for none.
    using MenuChooser = std::function<UINT(std::span<const MenuItem> items, const std::set<UINT>& greyed, POINT screen)>;
    void SetMenuChooser(MenuChooser chooser) { m_chooseMenu = std::move(chooser); }

    // Shows the tab's page (600 to 603); `control` non-null when the user clicked its button.
    // A page is made only once the side bar can be seen: one hidden at start (the photo-edit
    // window behind the basket) costs its panels nothing until it is first shown.
    void SelectTab(int id, HWND control);
    // Makes and shows the chosen tab's page when it is not made yet and the side bar is visible
    // (or about to be: a window made visible in the making); whoever shows the side bar (the
    // tool column, the area switcher, the main window's first showing) calls it.
    void ShowCurrentPage(bool aboutToBeSeen = false);
    int GetCurrentTab() const { return m_currentTab; }
    ISideBarPage* GetPage(int tab) { return tab >= 0 && tab < kTabCount ? m_pages[tab].get() : nullptr; }
    // Sends OK (10701) to the current page's expanded panel, unless it is the crop panel.
    void CommitCurrentPanel();
    void OnSaveMenuCommand(int command);
    skin::CImageButton& Button(int id);

    // IWorkspaceListener
    void OnHistoryChanged(int count, bool canUndo, bool canRedo) override;
    // IEidtThumbListListener: in the basket, save and its menu follow the current list's selection.
    void OnZoomWheel(int) override { }
    void OnSelectionChanged(int hasSelection, int state) override;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    void LayoutControls();
    RECT PageRect() const;
    void ShowPopup(int kind);
    void SendClick(int kind, int index);

    int m_editFlag;
    bool m_aboutToBeSeen { false };
    skin::CImageButton m_quickEdit, m_history, m_tabs[kTabCount], m_saveMenuButton, m_undo, m_redo, m_revert, m_save;
    std::unique_ptr<ISideBarPage> m_pages[kTabCount];
    int m_currentTab { -1 };
    std::unique_ptr<ISideBarPopup> m_popups[3];
    std::function<void(int, int)> m_sendClick;
    std::function<void(int)> m_saveMenu;
    MenuChooser m_chooseMenu;
};

// The photo-edit window's right-hand column: the side bar (id 0) or the collage side bar (id 1),
// made on first demand and kept while hidden.
class CEditToolWndMgr : public CWindowImpl<CEditToolWndMgr> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorToolColumn", 0, COLOR_WINDOW)

    BEGIN_MSG_MAP(CEditToolWndMgr)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    END_MSG_MAP()

    void ShowWindowById(int id);
    int GetCurrentId() const { return m_currentId; }
    CEditToolWnd* GetEditToolWnd() { return m_sideBar.get(); }
    HWND FindWindow(int id) const;

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }

    int m_currentId { 0 };
    std::unique_ptr<CEditToolWnd> m_sideBar;
    std::unique_ptr<IPlugInWindow> m_collage;
};

} // namespace editor
