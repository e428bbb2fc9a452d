#pragma once

// An image layer of a page view: it owns the page image object of its photo, the fit rule
// that places the photo, the photo rectangle (layer coordinates; it may reach beyond the
// layer on every side) and the two scroll records, and draws the photo over its background.

#include "core/layers/CVirtualBaseLayer.h"
#include "core/layers/ViewLayerGeometry.h"
#include "content/bitmap/BitmapPtr.h"

#include <memory>
#include <string>

namespace viewer {

class CZPVImageObj;
class CZPVPageView;
class CZPVPhotoCalcRect;

} // namespace viewer

namespace content { class IZPContentBase; }

namespace viewer {

class CVirtualViewLayer : public CVirtualBaseLayer {
public:
    explicit CVirtualViewLayer(IVirtualBaseLayer* parent = nullptr);
    ~CVirtualViewLayer() override;

    virtual void Init(CZPVPageView* pageView);
    // Loads a content: its bitmap at once when the cache manager holds it, else when it arrives.
    virtual void SetContent(int index, content::IZPContentBase* content, int fitKind, double scale);
    // A decoded bitmap for the index (message 9024).
    void SetBitmap(int index, const content::BitmapPtr& bitmap);
    // The decode of the photo at `index` failed: the layer says so instead of staying blank.
    void SetLoadFailed(int index);
    bool IsLoadFailed() const { return m_loadFailed; }
    virtual void RefreshLayout(int keep);
    void MarkDirty() { m_fullRedraw = 1; }
    // 0 when the layer shows another content than the index.
    int AcceptsContent(int index) const;
    virtual void Pan(int dx, int dy);
    // Ends what the layer's current tool was in the middle of (a drag).
    virtual void ResetTool() { }
    virtual void ScrollBy(int dx, int dy);
    virtual void UpdateScrollRanges(int keep, int width, int height, int notify);
    void ScrollTo(int x, int y);
    // Puts a view state carried from the other photo window back: fit kind and zoom, and with
    // the kept zoom the scroll position (-1 keeps an axis), also when the photo comes later.
    void SetViewState(int fitKind, double scale, int x, int y);
    void SetFitKind(int kind);
    void Relayout(int width, int height);
    void SetScale(int kind, double scale);
    int Rotate(int direction);
    int Flip(int direction);
    void SetBackgroundColour(COLORREF colour, int repaint);
    COLORREF GetBackgroundColour() const { return m_background; }
    void SetSelectMode(int on) { m_selectMode = on; }
    int GetSelectMode() const { return m_selectMode; }
    // Timer id of this layer's animation.
    void SetAnimationTimer(UINT_PTR id) { m_animationTimer = id; }
    UINT_PTR GetAnimationTimer() const { return m_animationTimer; }
    void StartAnimation();
    // The animation's timer tick; true when the layer was repainted.
    bool OnAnimationTimer();

    const RECT& GetImageRect() const { return m_photo; }
    std::u16string GetFilePath() const;
    CZPVImageObj* GetImageObject() const { return m_image.get(); }
    CZPVPageView* GetPageView() const { return m_pageView; }
    // The page image object's scale, -1 without one.
    double GetScale() const;
    ScrollAxis GetScrollInfo(int axis) const { return axis == 0 ? m_horz : m_vert; }
    void SetScrollInfo(int axis, const ScrollAxis& record);
    int ClientWidth() const { return m_rect.right - m_rect.left; }
    int ClientHeight() const { return m_rect.bottom - m_rect.top; }

    // Conversions between layer (view) pixels and photo pixels.
    POINT ViewToPhoto(POINT view) const;
    RECT PhotoToView(const RECT& photo) const;

    // CVirtualBaseLayer
    void OnDetach() override;
    int OnSize(int width, int height) override;
    void OnDraw(HDC dc) override;

protected:
    // Draws over the photo (the image layer's selection).
    virtual void DrawOverlay(HDC) { }
    virtual void OnToolChoice(int /*pannable*/) { }

    CZPVPageView* m_pageView { nullptr };
    std::unique_ptr<CZPVImageObj> m_image;
    std::unique_ptr<CZPVPhotoCalcRect> m_rule;
    ScrollAxis m_horz;
    ScrollAxis m_vert;
    COLORREF m_background { 0 };
    int m_kindChanged { 1 };
    int m_newPicture { 1 };
    RECT m_photo {};
    int m_selectMode { 0 };
    int m_fullRedraw { 1 };
    UINT_PTR m_animationTimer { 0 };
    // A carried scroll position waiting for the photo's pixels.
    POINT m_pendingScroll { -1, -1 };
    bool m_loadFailed { false };

private:
    void LookAtKeptFocus();
    // A cloud drive thumbnail is replaced by its full-size file, downloaded when missing.
    void ShowCloudFullSize(int index);
    bool LoadCloudFullSize(int index, const std::u16string& path);
    void OnCloudProgress(int index, const std::u16string& path, int state, int64_t total, int64_t done);
    std::u16string m_cloudFullSize;
};

} // namespace viewer
