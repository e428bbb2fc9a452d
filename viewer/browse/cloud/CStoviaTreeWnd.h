#pragma once

// The cloud-drive section of the My PC pane: the drive's folder tree while the drive is open,
// else the sign-in window. Without a drive client the drive is never open.

#include "browse/cloud/CStoviaLoginWnd.h"
#include "browse/cloud/CStoviaTreeCtrlEvent.h"
#include "browse/tree/CFolderTreeCtrl.h"

#include "atlwin.h"
#include "scroll/CSkinScrollWnd.h"

#include <memory>

namespace viewer {

class CStoviaTreeWnd : public CWindowImpl<CStoviaTreeWnd> {
public:
    DECLARE_WND_CLASS_EX(u"StoviaTreeWnd", 0, COLOR_WINDOW)

    static constexpr int kListStyleStovia = 32939;
    static constexpr int kTreeId = 506;
    static constexpr int kRowHeight = 25;
    static constexpr const char16_t* kDriveIcon = u"/Assets/Images/Main/Tree/img_left_stovia_Normal.png";
    static constexpr const char16_t* kDriveIconSelected = u"/Assets/Images/Main/Tree/img_left_stovia_Click.png";

    BEGIN_MSG_MAP(CStoviaTreeWnd)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    END_MSG_MAP()

    void SetContext(content::ContentManager* manager, bool loginPane)
    {
        m_manager = manager;
        m_loginPane = loginPane;
    }
    // The viewer control the tree asks for the drive's list when a folder is clicked.
    void SetControl(common::IZPControlBase* control) { m_control = control; }
    void ShowLoginPane(bool show);
    bool IsLoginPaneShown() const { return m_loginPane; }
    // After a login event: with the drive open, the tree gets the mirror's root.
    void OnLoginEvent(int code);
    CStoviaLoginWnd& LoginWindow() { return m_login; }
    CFolderTreeCtrl& Tree() { return m_tree; }
    skin::CSkinScrollWnd& ScrollWnd() { return m_scroll; }
    CStoviaTreeCtrlEvent* Companion() { return m_companion.get(); }

private:
    // The registry forgets the tree when it was this window's.
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    // The tree inside its skin scroll host, created on first need.
    void CreateTree();
    void Layout();
    void BuildRoot(bool select);
    // A drive folder's listing into its mirror folder (nothing while the drive is closed).
    static void ListDriveFolder(const std::u16string& folder);

    content::ContentManager* m_manager { nullptr };
    common::IZPControlBase* m_control { nullptr };
    bool m_loginPane { true };
    CStoviaLoginWnd m_login;
    CFolderTreeCtrl m_tree;
    skin::CSkinScrollWnd m_scroll;
    std::unique_ptr<CStoviaTreeCtrlEvent> m_companion;
};

} // namespace viewer
