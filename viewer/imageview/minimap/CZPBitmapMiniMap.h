/*
 * The navigator holds no scroll state of its own beyond copies: m_h and m_v mirror the page's
 * ranges, and m_geometry is derived from them. It reaches the page only through IMiniMapPage,
 * reading ranges and the photo from it and sending positions and pans back. Refresh has to run
 * before RebuildThumbnail, which takes its size from m_geometry. The page and settings pointers
 * are not deleted here, so both objects must outlive their use by the map.
 */
#pragma once

// The navigator over a photo larger than the view: a translucent panel with a thumbnail of the
// whole photo, the visible part framed and shown brighter, the zoom percentage and a close
// button. Pressing or dragging in it scrolls the page.

#include "Grafolo.h"
#include "SkinFont.h"
#include "imageview/minimap/MiniMapGeometry.h"
#include "imageview/overlay/CZPBitmapWindow.h"

#include <string>

namespace common { class CZPRegData; }
namespace viewer {

class IMiniMapPage;

class CZPBitmapMiniMap : public CZPBitmapWindow {
public:
    static constexpr int kHitMap = 19;
    static constexpr int kSnapDistance = 12;

    CZPBitmapMiniMap(IVirtualBaseLayer* owner, IMiniMapPage* page);
    ~CZPBitmapMiniMap() override;

    void OnAttach() override;
    void OnDetach() override { }
    int Attach(
        CVirtualFrame* frame, CZPBitmapWindow* parent, int id, int left, int top, int right, int bottom) override;
    void Move(int x, int y, int width, int height, int redraw) override;
    int OnSize(int width, int height) override;
    void SetVisible(int value) override;
    int HitTest(int x, int y) override;
    int OnLButtonDown(UINT flags, int x, int y) override;
    // The second press of a double click acts as an ordinary press, so quick clicks each move the
    // view.
    int OnLButtonDblClk(UINT flags, int x, int y) override { return OnLButtonDown(flags, x, y); }
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave() override;
    int OnMouseEnter() override { return 0; }
    void PaintSelf(HDC dc) override;
    void Draw(IDrawDecoration* source, HDC dc, int left, int top, int right, int bottom, int enable) override;

    void Refresh();
    void RebuildThumbnail(int enable);
    void SetLabel(const std::u16string& text);
    void SetSettings(common::CZPRegData* settings) { m_settings = settings; }

    const MiniMapGeometry& Geometry() const { return m_geometry; }
    const std::u16string& Label() const { return m_label; }
    // The width doubles as the flag for a finished thumbnail; Compose draws no panel without one.
    bool HasThumbnail() const { return m_thumbnail.width > 0; }
    RECT CloseButtonRect() const { return m_closeRect; }
    int IsCloseHot() const { return m_hot; }

private:
    void PlaceCloseButton();
    POINT ToMiniMap(POINT client) const;
    void ScrollPageFromView();
    void Compose(HDC reference);

    IMiniMapPage* m_page;
    OverlayImage m_thumbnail;
    MiniMapGeometry m_geometry;
    ScrollRange m_h;
    ScrollRange m_v;
    // Panel coordinates: the pressed point at first, then the view's centre after each drag step.
    POINT m_lastDrag {};
    skin::CSkinFont m_font;
    std::u16string m_label { u"0%" };
    CGDIPImageList m_close;
    int m_closeWidth { 0 };
    int m_closeHeight { 0 };
    RECT m_closeRect {};
    int m_hot { 0 };
    int m_mapDragging { 0 };
    // Starts at 1 so that the first Draw composes the panel.
    int m_geometryChanged { 1 };
    common::CZPRegData* m_settings { nullptr };
};

} // namespace viewer
