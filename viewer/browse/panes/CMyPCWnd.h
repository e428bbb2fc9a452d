#pragma once

// The left pane of the browser: bookmarks, the folder tree, the cloud drive, the collection
// buttons and the photo basket, one above the other, each section folding under its title.
// It reads the bookmarks and fold states from the settings when made and writes them back
// when it goes.

#include "browse/basket/CBasketWnd.h"
#include "browse/bookmarks/CBookMarkView.h"
#include "browse/cloud/CStoviaTreeWnd.h"
#include "browse/panes/CTreeButtonsWnd.h"
#include "browse/panes/MyPCLayout.h"
#include "browse/tree/CFolderTreeWnd.h"

#include "atlimage.h"
#include "atlwin.h"
#include "buttons/CSkinFoldButton.h"

#include <memory>

namespace common { class CZPRegData; }
namespace common { class IZPControlBase; }

namespace viewer {

class CMyPCWnd : public CWindowImpl<CMyPCWnd> {
public:
    DECLARE_WND_CLASS_EX(u"MyPCWnd", 0, COLOR_WINDOW)

    static constexpr int kCmdFoldBookmarks = 388;
    static constexpr int kCmdFoldMyPC = 389;
    static constexpr int kCmdFoldTools = 390;
    static constexpr int kCmdFoldStovia = 466;
    static constexpr int kCmdRecent = 32937;
    static constexpr int kCmdImportant = 32938;
    static constexpr int kListLocal = 32935;
    static constexpr int kListStovia = 32939;
    static constexpr int kCmdDeleteRecent = 32975;
    static constexpr UINT kMsgRefreshStovia = 2025;

    BEGIN_MSG_MAP(CMyPCWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(kMsgRefreshStovia, OnRefreshStovia)
    MESSAGE_HANDLER(CTreeButtonsWnd::kMsgCellButton, OnDeleteAllRecent)
    MESSAGE_HANDLER(CBookMarkView::kMsgListChanged, OnBookmarksChanged)
    MESSAGE_HANDLER(CBookMarkView::kMsgOpenBookmark, OnOpenBookmark)
    END_MSG_MAP()

    void SetModelParts(content::ContentManager* manager, common::IZPControlBase* control, common::CZPRegData* settings)
    {
        m_manager = manager;
        m_control = control;
        m_settings = settings;
    }
    using Ask = std::function<int(const std::u16string&, const std::u16string&, UINT)>;
    void SetAsk(Ask ask) { m_ask = std::move(ask); }

    void SetBookmarkSelection(const std::u16string& path) { m_bookmarks.SetSelectedPath(&path); }
    void OnViewStyleChanged(int style);
    int GetViewStyle() const { return m_viewStyle; }
    // After a sign-in or sign-out: the cloud-drive section follows the drive's state.
    void OnLoginEvent(int code);
    void Layout();

    CBookMarkView& Bookmarks() { return m_bookmarks; }
    CFolderTreeWnd& FolderTree() { return m_folderTree; }
    CTreeButtonsWnd& TreeButtons() { return m_treeButtons; }
    CBasketWnd& Basket() { return m_basket; }
    CStoviaTreeWnd& StoviaPane() { return m_stovia; }
    skin::CSkinFoldButton& Fold(int command);
    const MyPCLayoutResult& LastLayout() const { return m_layout; }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnRefreshStovia(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDeleteAllRecent(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnBookmarksChanged(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnOpenBookmark(UINT, WPARAM, LPARAM, BOOL&);
    void UpdateBookmarkCount();
    static void Place(HWND window, const RECT& r);
    void MakeFoldImages();

    content::ContentManager* m_manager { nullptr };
    common::IZPControlBase* m_control { nullptr };
    // The browser's list style, as it last told the pane.
    int m_viewStyle { kListLocal };
    common::CZPRegData* m_settings { nullptr };
    Ask m_ask;
    std::u16string m_pendingBookmark;
    CBookMarkView m_bookmarks;
    CTreeButtonsWnd m_treeButtons;
    CBasketWnd m_basket;
    CStoviaTreeWnd m_stovia;
    skin::CSkinFoldButton m_foldBookmarks;
    skin::CSkinFoldButton m_foldMyPC;
    skin::CSkinFoldButton m_foldTools;
    skin::CSkinFoldButton m_foldStovia;
    CFolderTreeWnd m_folderTree;
    MyPCLayoutResult m_layout;
    // The section titles' pictures, drawn here for a run without the asset package.
    std::unique_ptr<CImage> m_foldBack;
    std::unique_ptr<CImage> m_arrowFolded;
    std::unique_ptr<CImage> m_arrowOpen;
};

} // namespace viewer
