#pragma once

// The window every photo list of the editor is: it scrolls vertically over one folder view (the
// layout, hit-test and selection engine the viewer's lists use too), paints it off-screen and
// turns the mouse, the wheel, the keys and the rubber band's automatic scrolling into selection
// and scrolling. Subclasses give it the folder view and what the list shows.

#include "atlwin.h"
#include "suitelists/CFolderView.h"
#include "suitelists/DragOut.h"

#include <cstdint>
#include <string>
#include <vector>

namespace editorlists {

// The arithmetic of a list's relayout (no window needed): the clamped scroll position, the
// scroll bar's range and the rectangle the folder view is laid out in.
struct ListGeometry {
    int position { 0 };
    int contentHeight { 0 };
    int barMaximum { 0 };
    int barPage { 0 };
    RECT viewRect {};
};
// `height` is the folder view's content height, `client` the list's client rectangle.
ListGeometry ComputeListGeometry(int position, int height, const RECT& client);

using suitelists::CountBadgeRect;

// What a drag out of the lists offers: copy only, since the lists show photos the edit set and
// the collage point at (a receiver that moved them would leave both pointing at nothing); nothing
// when a photo inside an archive is among them, as it is no file another program could take.
DWORD DragOutEffects(bool anyInArchive);

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

class CThumbList : public CWindowImpl<CThumbList, CWindow, CControlWinTraits> {
public:
    DECLARE_WND_CLASS_EX(u"KelvoEditorThumbList", CS_DBLCLKS, COLOR_WINDOW)

    static constexpr UINT kSelectionChangedMessage = suitelists::CFolderView::kSelectionChangedMessage;
    static constexpr UINT_PTR kAutoScrollTimer = 8000;
    static constexpr UINT kAutoScrollMs = 50;
    static constexpr COLORREF kDragImageKey = suitelists::kDragImageKey;
    // How far a press on a photo must move before the photo is dragged.
    static constexpr int kDragDistance = 10;

    BEGIN_MSG_MAP(CThumbList)
    MESSAGE_HANDLER(WM_VSCROLL, OnVScroll)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBkgnd)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_MOUSEHOVER, OnMouseHover)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(kSelectionChangedMessage, OnSelectionChangedMessage)
    END_MSG_MAP()

    CThumbList() = default;
    ~CThumbList() override;

    // Set-up the owner does after creating the list.
    void SetFolderView(suitelists::CBaseLocalFolderView* view);
    suitelists::CBaseLocalFolderView* GetFolderView() const { return m_view; }
    void SetItemSpacing(int x, int y);
    void SetMargins(int left, int top, int right, int bottom);
    // Rubber-band selection on (1) or off (0).
    void SetViewValue(int multiSelect);
    void SetBackColor(COLORREF colour) { m_background = colour; }
    COLORREF GetBackColor() const { return m_background; }
    void SetItemSize(int width, int height);
    SIZE GetItemSize() const { return m_itemSize; }
    void SetShowNames(int show);
    int GetShowNames() const { return m_showNames; }

    virtual void Relayout();
    // Items of the folder view drawn into `dc` (the paint's memory DC).
    virtual void DrawContent(HDC dc, const RECT& paint);
    // What a list asks the thumbnail loader for once laid out; 0: only when the window is shown.
    virtual void RequestVisibleThumbnails(int force) { (void)force; }
    virtual void NotifySelectionChanged() { }
    virtual void OnItemSizeChanged() { }
    virtual int GetListKind() const { return 0; }
    // Commits an open in-place name edit: laying the list out again ends it.
    virtual void EndRename() { }
    // A slow second click on the name of the only selected item ran out its wait.
    virtual void OnSlowClick() { }
    // The file an item stands for (its content's path).
    virtual std::u16string ItemPath(int index) const;
    // Drags the selected photos out as files; the effect the receiver took.
    virtual DWORD StartDrag();
    void SetDragOut(int enabled) { m_dragOut = enabled; }
    // Whether a relayout sets the window's vertical scroll information (off: a list that shows
    // no scroll bar of its own never gets one).
    void SetKeepsScrollInfo(bool keeps) { m_keepsScrollInfo = keeps; }
    // The drag picture of the selection; empty when nothing selected can be drawn.
    GdiObject<HBITMAP> CreateDragImage(int* drawnCount = nullptr) const;

    // The model side.
    int GetItemCount() const;
    int GetSelectedCount() const;
    int GetFirstSelectedIndex() const;
    // The next selected index after `after`; -1 when none.
    int GetNextSelectedIndex(int after) const;
    void SelectAll();
    void ClearSelection(int post);
    void ClearSelectionQuietly();
    void SelectIndex(int index);
    void SetItemStateAt(int index, int state);
    void EnsureVisible(int index);
    void ClearViews();

    // Whole-list drawing (paint and tests): background, content, rubber band.
    void DrawList(HDC dc, const RECT& client);
    int GetScrollPosition() const { return m_position; }
    int GetContentHeight() const { return m_contentHeight; }
    void SetScrollPosition(int position);

protected:
    // Creates the list under the window class `info` registers, so that a kind of list keeps a
    // class name of its own (others find it by that name).
    HWND CreateAs(CWndClassInfo& info, HWND parent, _U_RECT rect, LPCWSTR name, DWORD style, DWORD exStyle,
        _U_MENUorID id, LPVOID param = nullptr);
    int ClientHeight() const;
    // The press of the list framework: selection, capture and the band's timer.
    void PressAt(POINT point);
    // A press that is a slow second click starts its wait (and is no ordinary press); true then.
    bool StartSlowClick(POINT point, WPARAM keys);
    void UpdateHover(POINT point);

    LRESULT OnVScroll(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseHover(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseWheel(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSelectionChangedMessage(UINT, WPARAM, LPARAM, BOOL&);

    suitelists::CBaseLocalFolderView* m_view { nullptr };
    SIZE m_itemSize { 90, 90 };
    int m_position { 0 };
    int m_contentHeight { 0 };
    int m_mouseState { 0 };
    int m_showNames { 0 };
    int m_dragOut { 1 };
    bool m_keepsScrollInfo { true };
    POINT m_pressPoint {};
    COLORREF m_background { RGB(255, 255, 255) };
};

} // namespace editorlists
