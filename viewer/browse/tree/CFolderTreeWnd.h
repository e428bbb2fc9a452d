#pragma once

// The frame of the local folder tree in the My PC pane: it makes the tree and its companion,
// records both in the pane registry and asks before adding the selected folder as a bookmark.

#include "SkinFont.h"
#include "browse/tree/CFolderTreeCtrl.h"
#include "browse/tree/CZPFolderTreeCtrlEvent.h"

#include "atlwin.h"
#include "scroll/CSkinScrollWnd.h"

#include <memory>

namespace viewer {

class CFolderTreeWnd : public CWindowImpl<CFolderTreeWnd> {
public:
    DECLARE_WND_CLASS_EX(u"FolderTreeWnd", 0, COLOR_WINDOW)

    static constexpr int kTreeId = 1002;
    static constexpr int kCmdAddBookmark = 1001;

    BEGIN_MSG_MAP(CFolderTreeWnd)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    END_MSG_MAP()

    ~CFolderTreeWnd() override;
    void SetContext(content::ContentManager* manager) { m_manager = manager; }
    CFolderTreeCtrl& Tree() { return m_tree; }
    static constexpr int kTreeRowHeight = 25;
    static constexpr int kFontPoints = 8;
    CZPFolderTreeCtrlEvent* Companion() { return m_companion.get(); }
    skin::CSkinScrollWnd& ScrollWnd() { return m_scroll; }
    // Asks (Yes/No) and adds the selected folder to the bookmarks.
    void AddBookmark();
    using Ask = std::function<int(const std::u16string&, const std::u16string&, UINT)>;
    void SetAsk(Ask ask) { m_ask = std::move(ask); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);

    content::ContentManager* m_manager { nullptr };
    CFolderTreeCtrl m_tree;
    std::unique_ptr<CZPFolderTreeCtrlEvent> m_companion;
    skin::CSkinScrollWnd m_scroll;
    // The pane's 8-point face, given to the tree.
    skin::CSkinFont m_uiFont;
    Ask m_ask;
};

} // namespace viewer
