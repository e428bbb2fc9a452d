#pragma once

// The collage side bar the photo-edit window shows in collage mode instead of the editing side
// bar: one page (CTabLayout) with the canvas size, layout type and line and background panels
// always open, and below it the button that applies and saves the collage.

#include "tools/collage/CLayoutLinePanel.h"
#include "tools/collage/CLayoutSizePanel.h"
#include "tools/collage/CLayoutTypePanel.h"

#include "PanelGroupCtrl.h"
#include "atlwin.h"
#include "buttons/CImageButton.h"

namespace editor::tools {

class CTabLayout : public panels::PanelGroupCtrl {
public:
    static constexpr int kSizeItem = 500;
    static constexpr int kTypeItem = 501;
    static constexpr int kLineItem = 502;

    CTabLayout() { SetEditable(1); }
    ~CTabLayout() override;

    CLayoutSizePanel& SizePanel() { return m_size; }
    CLayoutTypePanel& TypePanel() { return m_type; }
    CLayoutLinePanel& LinePanel() { return m_line; }

protected:
    void CreateItems() override;

private:
    CLayoutSizePanel m_size;
    CLayoutTypePanel m_type;
    CLayoutLinePanel m_line;
};

class CLayoutWnd : public CWindowImpl<CLayoutWnd> {
public:
    DECLARE_WND_CLASS_EX(u"Collage_SideBar", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kTabButton = 600;
    static constexpr int kSecondPage = 601;
    static constexpr int kSaveButton = 602;
    static constexpr int kSaveAs = 603;
    static constexpr int kBottomStrip = 34;
    static constexpr COLORREF kBackground = RGB(243, 243, 243);

    BEGIN_MSG_MAP(CLayoutWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    COMMAND_ID_HANDLER(kTabButton, OnPage)
    COMMAND_ID_HANDLER(kSecondPage, OnPage)
    COMMAND_ID_HANDLER(kSaveButton, OnSave)
    END_MSG_MAP()

    ~CLayoutWnd() override;

    HWND Create(HWND parent, const RECT& rect);
    CTabLayout& Page() { return m_page; }
    // What the edit window hands out as the side bar's ILayoutType.
    ILayoutType* GetLayoutType() { return &m_page.TypePanel(); }
    skin::CImageButton& SaveButton() { return m_save; }
    skin::CImageButton& TabButton() { return m_tab; }
    // Page 600 (the collage page) shown; any other id hides it.
    void SelectPage(int id);

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPage(WORD, WORD id, HWND, BOOL&);
    LRESULT OnSave(WORD, WORD, HWND, BOOL&);
    void Layout();

    skin::CImageButton m_tab;
    skin::CImageButton m_save;
    CTabLayout m_page;
    int m_tabHeight { 0 };
};

} // namespace editor::tools
