#pragma once

// The layout strategy of a thumbnail list: one folder view per list window owns one item view
// per cell, arranges the cells in rows of equal columns, knows which are visible, draws them,
// and keeps the focus, the Shift anchor, the selection and the rubber band. The list window
// forwards its size, scroll position, paint, mouse and key events here and reacts to 3024.

#include "common/sync/CZPCriticalSection.h"
#include "content/folders/ContentRefPtr.h"
#include "suitelists/CThumbView.h"
#include "suitelists/ListRequests.h"
#include "winuser.h"

#include <functional>
#include <memory>
#include <vector>

namespace content { class CZPFolder; }
namespace Gdiplus {
class Image;
}

namespace suitelists {

class CZPCacheManager;
class CScaledThumbCache;
class CCellSnapshotCache;

class CFolderView {
public:
    static constexpr UINT kSelectionChangedMessage = 3024;
    static constexpr UINT kTifPageKeyMessage = 4025;
    // A slow second click: the list's timer and its wait.
    static constexpr UINT_PTR kSlowClickTimer = 10001;
    static constexpr UINT kSlowClickMs = 500;
    static constexpr COLORREF kBandFill = RGB(100, 128, 255);
    static constexpr BYTE kBandAlpha = 60;
    static constexpr COLORREF kBandEdge = RGB(50, 50, 160);

    // The rubber band, saved and restored as one block.
    struct DragState {
        POINT press {};
        POINT current {};
        POINT origin {};
        RECT rect {};
        int active { 0 };
        int scrollAtPress { 0 };
        int multiSelect { 1 };
    };

    CFolderView();
    virtual ~CFolderView();
    CFolderView(const CFolderView&) = delete;
    CFolderView& operator=(const CFolderView&) = delete;

    virtual void Rebuild();
    virtual int GetTotalHeight() const;
    virtual int Layout();
    virtual RECT GetItemRect(int index) const;
    virtual POINT ClampToViewRect(POINT point) const;
    virtual RECT GetViewRect() const { return m_viewRect; }
    virtual int GetItemCount() const { return static_cast<int>(m_items.size()); }
    virtual void Draw(HDC dc, const RECT& update);
    virtual CBaseLocalView* GetItem(int index) const;
    virtual int OnLButtonDown(POINT point, int scroll, const RECT& listClient);
    virtual int OnKeyDown(UINT key, int& scroll);

    // Settings of the list window; none repaints.
    void SetWindow(HWND window) { m_window = window; }
    HWND GetWindow() const { return m_window; }
    void SetItemSize(int width, int pictureHeight);
    void SetGaps(int horizontal, int vertical);
    void SetMargins(int left, int top, int right, int bottom) { m_margins = { left, top, right, bottom }; }
    void SetClientRect(const RECT& rect) { m_clientRect = rect; }
    void SetViewRect(const RECT& rect) { m_viewRect = rect; }
    void SetShowName(int show) { m_showName = show; }
    void SetNameHeight(int height) { m_nameHeight = height; }
    // The picture drawn centred while the view has no cell. The view draws a copy of its own:
    // the package's pictures go when another package is opened or the package is let go.
    void SetEmptyImage(const Gdiplus::Image* image);
    // The same from the thumbnail lists' pictures (CThumbImageCache index), copied again at the
    // first drawing after the package changed; -1 for none.
    void SetEmptyImageIndex(int index);
    const Gdiplus::Image* GetEmptyImage() const { return m_emptyImage.get(); }
    void SetHasUpItem(int value) { m_hasUpItem = value; }
    int HasUpItem() const { return m_hasUpItem; }
    void SetDrawShadow(int value) { m_drawShadow = value; }
    int GetDrawShadow() const { return m_drawShadow; }
    void SetMultiSelect(int value) { m_drag.multiSelect = value; }

    SIZE GetItemSize() const { return { m_cellWidth, m_pictureHeight + m_nameHeight }; }
    RECT GetMargins() const { return m_margins; }
    RECT GetContentRect() const;
    int GetFirstVisible() const { return m_firstVisible; }
    int GetLastVisible() const { return m_endVisible; }
    bool IsVisibleIndex(int index) const { return index >= m_firstVisible && index < m_endVisible; }
    bool IsRubberBandActive() const { return m_drag.active != 0; }
    int GetFocus() const { return m_focus; }
    int GetAnchor() const { return m_anchor; }

    // Grid arithmetic.
    int GetColumnCount() const;
    int GetRowHeight() const { return m_pictureHeight + m_nameHeight; }
    int GetRowCount(int count) const;
    int GetTotalRowCount() const;

    // Selection and lookup.
    void SelectIndex(int index, int state);
    void SelectAll();
    int ClearSelection(int notify);
    int GetSelectedCount(int countUp) const;
    int GetFirstSelected() const;
    int GetNextSelected(int index) const;
    CBaseLocalView* HitTest(POINT point) const;
    // The item a press at `point` renames once the slow-click wait is over, asked at the press
    // and again when the wait ends: the only selected item, its name shown and under the point,
    // when the list's last press already fell on an item (`pressState` 1) and neither Ctrl nor
    // Shift is in `keys` (MK_ flags). Null otherwise: the press is an ordinary one.
    CBaseLocalView* SlowClickTarget(POINT point, int pressState, WPARAM keys) const;
    RECT GetItemRectOfContent(content::IZPContentBase* content);

    int OnLButtonUp(POINT point);
    void OnMouseMove(int x, int y, int buttonDown);
    void UpdateRubberBandSelection(int invalidate);
    void DrawRubberBand(HDC dc);
    void SetDragState(const DragState& state) { m_drag = state; }
    DragState GetDragState() const { return m_drag; }
    void EnsureVisible(int index, int& scroll);

    void AddItem(std::unique_ptr<CBaseLocalView> item);
    // A new thumbnail of the content arrived: its cell scales it again at the next draw.
    void ForgetScaledThumbnail(int contentId);
    // The ground under the cells, which transparent parts of thumbnails show.
    void SetGround(COLORREF ground);
    const CCellSnapshotCache& GetSnapshots() const { return *m_snapshots; }
    void RemoveAllItems();
    // Cloud-drive order: key 0 name, 6 date taken, 7 upload date.
    void SortItems(int key, int ascending);

protected:
    // Copies the cache picture again when there is none yet or the package changed.
    void RefreshEmptyImage();
    bool ShiftHeld() const;
    bool CtrlHeld() const;
    void Notify(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void SelectRange(int from, int to);
    void StartRubberBand(POINT point, int scroll);
    // A press on a cell: Shift range, Ctrl focus only (0), else that cell alone.
    int PressOnCell(CBaseLocalView* hit);
    // The rectangle of index `from` in the grid as the layout walks it.
    int IndexOfView(const CBaseLocalView* view) const;

    int m_cellWidth { 100 };
    int m_pictureHeight { 100 };
    int m_hgap { 1 };
    int m_vgap { 1 };
    RECT m_clientRect {};
    RECT m_viewRect {};
    RECT m_margins {};
    std::vector<std::unique_ptr<CBaseLocalView>> m_items;
    // The cells' thumbnails scaled to their drawn size (set in every layout).
    std::unique_ptr<CScaledThumbCache> m_scaled;
    // The cells' last drawings, copied while what they show and what lies under them stay.
    std::unique_ptr<CCellSnapshotCache> m_snapshots;
    int m_firstVisible { 0 };
    int m_endVisible { 0 };
    DragState m_drag;
    int m_focus { 0 };
    int m_anchor { 0 };
    int m_showName { 0 };
    int m_nameHeight { 0 };
    std::unique_ptr<Gdiplus::Image> m_emptyImage;
    // The cache picture the copy follows (-1: a picture given), and the cache's skin
    // generation it was copied in.
    int m_emptyIndex { -1 };
    int m_emptyGeneration { 0 };
    int m_hasUpItem { 0 };
    common::CZPCriticalSection m_lock { 4000 };
    int m_drawShadow { 1 };
    HWND m_window { nullptr };
};

// A folder view bound to a content folder and the thumbnail loader.
class CBaseLocalFolderView : public CFolderView {
public:
    ~CBaseLocalFolderView() override;

    void Rebuild() override;
    virtual void RebuildAs(int viewType);
    virtual bool CreateItemView(content::IZPContentBase* content, int itemIndex, int up);
    virtual void RebindContents();
    virtual void RequestThumbnails(int wake) { (void)wake; }
    // The view type for a content of this list; -1 for none.
    virtual int ViewTypeFor(content::IZPContentBase* content) const;

    void SetLoader(CZPCacheManager* loader);
    void SetRequester(ThumbnailRequester requester) { m_requester = std::move(requester); }
    void SetFolder(content::CZPFolder* folder);
    content::CZPFolder* GetFolder() const { return m_folder.Get(); }
    std::u16string GetFolderPath() const;
    content::ContentRefPtr<content::IZPContentBase> GetContentAt(int index) const;
    int IndexOfContent(content::IZPContentBase* content) const;

protected:
    ThumbnailRequester m_requester;
    content::ContentRefPtr<content::CZPFolder> m_folder;
};

class CLocalFolderView : public CBaseLocalFolderView {
public:
    void RequestThumbnails(int wake) override;
};

class CStoviaFolderView : public CLocalFolderView {
public:
    int ViewTypeFor(content::IZPContentBase* content) const override;
};

class CTifFolderView : public CBaseLocalFolderView {
public:
    int OnLButtonDown(POINT point, int scroll, const RECT& listClient) override;
    int OnKeyDown(UINT key, int& scroll) override;
    void RequestThumbnails(int wake) override;
};

class CBaseEditFolderView : public CBaseLocalFolderView { };
class CEditFolderView : public CBaseEditFolderView { };
class CEditToolFolderView : public CBaseEditFolderView { };

} // namespace suitelists
