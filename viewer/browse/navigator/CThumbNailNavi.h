#pragma once

// The strip of small thumbnails under the photo in the image view and full screen: every photo
// of the page view's folder, the one shown highlighted and the others dimmed, page arrows at
// both ends and a slider below. A click shows that photo; the strip follows the page view.

#include "browse/navigator/NaviGeometry.h"

#include "atlwin.h"
#include "content/folders/ContentManager.h"

#include <vector>

namespace viewer {

// What the strip needs of the page view it follows (the image display implements it).
class INaviPageView {
public:
    virtual ~INaviPageView() = default;
    // Folder index of the photo shown, -1 when none.
    virtual int GetCurrentIndex() = 0;
    // The folder shown, or none.
    virtual content::ContentManager::FolderHolder GetFolder() = 0;
    virtual void ShowPhotoAt(int index) = 0;
    // The strip's window, which the page view posts 6224 to whenever its photo changes.
    virtual void SetNaviWindow(HWND window) = 0;
};

class CThumbNailNavi : public CWindowImpl<CThumbNailNavi> {
public:
    DECLARE_WND_CLASS_EX(u"ThumbNailNavi", 0, COLOR_WINDOW)

    static constexpr UINT kMsgPhotoChanged = 6224;
    static constexpr int kStripHeight = 61;

    enum ArrowState : int { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

    BEGIN_MSG_MAP(CThumbNailNavi)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_MOUSELEAVE, OnMouseLeave)
    MESSAGE_HANDLER(kMsgPhotoChanged, OnPhotoChanged)
    END_MSG_MAP()

    explicit CThumbNailNavi(INaviPageView* pageView)
        : m_pageView(pageView)
    {
    }

    void Refresh(bool requestThumbnails);
    // The click statistics' window kind of the host: 5 the image view, 7 full screen; any
    // other kind counts nothing.
    void SetClickKind(int kind) { m_clickKind = kind; }
    int GetCount() const { return static_cast<int>(m_items.size()); }
    void SetItemsValid(bool valid) { m_itemsValid = valid; }
    void OnFolderChanged(content::CZPFolder* folder);
    void OnThumbNailUpdated();

    int ScrollOffset() const { return m_offset; }
    // The slider thumb's left edge inside the track.
    int ThumbLeft() const { return m_thumb.left; }
    int ViewWidth() const { return m_viewWidth; }
    int LeftArrowState() const { return m_leftArrow; }
    int RightArrowState() const { return m_rightArrow; }
    bool SliderShown() const { return m_thumb.sliderShown; }
    int CellTop() const { return m_thumb.sliderShown ? 9 : 16; }
    void PagePrev();
    void PageNext();

private:
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    static void DrawCellThumbnail(HDC dc, content::IZPContentBase& content, const RECT& cell);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseMove(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMouseLeave(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnPhotoChanged(UINT, WPARAM, LPARAM, BOOL&);

    struct Item {
        content::CZPFolder::Holder content;
        int index;
    };
    void RebuildItems();
    void Layout();
    void UpdateArrows();
    int PositionOfIndex(int index) const;
    RECT TrackRect() const;
    // The grip: the thumb widened to the least grip width, kept inside the track.
    RECT GripRect() const;
    void SelectAt(int x);

    INaviPageView* m_pageView;
    content::ContentManager::FolderHolder m_folder;
    int m_sortKey { -2 };
    int m_sortAscending { -2 };
    std::vector<Item> m_items;
    int m_current { 0 };
    int m_hovered { -1 };
    bool m_currentKnown { false };
    bool m_stale { true };
    bool m_itemsValid { false };
    bool m_keepPosition { false };
    bool m_ready { false };
    int m_offset { 0 };
    int m_viewWidth { 0 };
    navi::Thumb m_thumb;
    int m_leftArrow { kDisabled };
    int m_rightArrow { kDisabled };
    bool m_gripHover { false };
    int m_clickKind { 0 };
    int m_mouseState { 0 }; // 0 idle, 1 pressed on the strip, 2 pressed and moved, 4 dragging the grip
    POINT m_press {};
};

} // namespace viewer
