#pragma once

// A side-bar tab: a vertical stack of collapsible items, each an image title bar over one
// content panel. One item is open at a time; opening another animates in 16 frames and then
// tells both panels (WM_PANEL_ACTIVATE).

#include "Grafolo.h"
#include "ItemStorage.h"
#include "SkinFont.h"
#include "atlwin.h"

#include <memory>
#include <string>

namespace editor::panels {

class ContentBaseWnd;

class PanelItem {
public:
    static constexpr int kTitleHeight = 28;
    static constexpr int kBottomEdge = 7;
    static constexpr int kOpenExtra = 35;

    explicit PanelItem(int id) : m_id(id) { }
    virtual ~PanelItem();
    PanelItem(const PanelItem&) = delete;
    PanelItem& operator=(const PanelItem&) = delete;

    void SetTitle(const std::u16string& asset);
    void AttachWindow(HWND window);
    void SetExpanded(bool open);
    // Shows (and focuses) or hides the window; a closing open item keeps a snapshot first.
    // The open flag is not changed.
    void SetOpen(bool open);
    void SetOpenFlag(bool open) { m_open = open; }
    bool IsOpen() const { return m_open; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetArrowVisible(bool shown) { m_arrowShown = shown; }
    int GetId() const { return m_id; }
    HWND GetWindow() const { return m_window; }
    const RECT& Bounds() const { return m_rect; }
    bool HasSnapshot() const { return m_snapshotValid; }

    // 28 when closed or without window, else the window's client height + 35.
    int GetHeight() const;
    void SetBounds(int left, int top, int right, int bottom);
    bool HitTest(int x, int y) const;
    bool HitTitle(int x, int y) const;
    // Title state drawn: 0 normal (also open), 1 hover, 2 pressed, 3 disabled.
    int TitleState(bool hovered, bool buttonDown) const;
    void Draw(HDC dc, const RECT& rect, bool hovered, bool buttonDown);

private:
    void LoadImages();
    void FreeSnapshot();

    int m_id;
    bool m_open { false };
    bool m_enabled { true };
    RECT m_rect {};
    HWND m_window { nullptr };
    std::u16string m_title;
    CGDIPImageList m_closedLeft, m_closedMiddle, m_closedRight, m_openLeft, m_openMiddle, m_openRight, m_titleImage,
        m_arrowOpen, m_arrowClosed;
    HDC m_snapshot { nullptr };
    HBITMAP m_snapshotBitmap { nullptr };
    HGDIOBJ m_snapshotOld { nullptr };
    SIZE m_snapshotSize {};
    bool m_snapshotValid { false };
    bool m_arrowShown { true };
};

class PanelGroupCtrl : public CWindowImpl<PanelGroupCtrl> {
public:
    DECLARE_WND_CLASS_EX(u"Panel_GroupWindow", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)

    static constexpr int kMargin = 9;
    static constexpr int kItemGap = 4;
    static constexpr int kFrames = 16;
    static constexpr COLORREF kBackground = RGB(243, 243, 243);

    BEGIN_MSG_MAP(PanelGroupCtrl)
    MESSAGE_HANDLER(WM_CREATE, OnCreate)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    END_MSG_MAP()

    PanelGroupCtrl() = default;
    ~PanelGroupCtrl() override;

    HWND Create(HWND parent);
    bool AddItem(std::unique_ptr<PanelItem> item);
    PanelItem* GetExpandedItem() const;
    PanelItem* GetItemAt(int index) const { return m_items.GetAt(index); }
    int GetItemCount() const { return m_items.Count(); }
    void SetEditable(int value) { m_editable = value; }
    int IsEditable() const { return m_editable; }
    void ExpandItem(int index);
    PanelItem* HoveredItem() const;

    // Bottom of an item's rectangle in frame f (0 … 15) of the animation, its top at `top` and
    // its full height `height`: the closing item shrinks to its title, the opening one grows.
    static int ClosingBottom(int top, int height, int frame);
    static int OpeningBottom(int top, int height, int frame);

protected:
    // The tabs add their items here (the window exists, the font is made).
    virtual void CreateItems() { }
    // For tabs whose panels are members: their windows must go while the panels still exist.
    void DestroyGroupWindow();
    // One item of a tab: the panel takes the group's editable flag and width; a group that is
    // not editable disables the item, an editable one opens it when `open` is set.
    void AddPanel(int id, const std::u16string& title, ContentBaseWnd& panel, bool open);
    HFONT Font() const { return m_font.Get(); }

private:
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);

    RECT InnerRect() const;
    void DrawItems(HDC dc, bool buttonDown);

    int m_editable { -1 };
    skin::CSkinFont m_font;
    ItemStorage<PanelItem> m_items;
};

} // namespace editor::panels
