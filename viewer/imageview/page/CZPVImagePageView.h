#pragma once

// The page view of the docked image view window (the full-screen page derives from it): image
// layers with the select tool, a zoom percentage stepped between 10 % and 400 %, the fit kind
// and zoom taken from the settings when a photo is loaded, its own prefetch ranges, opening a
// path (archives with their password), files dropped on it, and the first-photo timer.

#include "imageview/minimap/IMiniMapPage.h"
#include "imageview/page/CZPVPageView.h"

#include <functional>
#include <string>

namespace viewer {

class CZPBitmapMiniMap;
class CZPSelectToolbar;
class CZPVPageImageViewDropTarget;
class IPageView;

class CZPVImagePageView : public CZPVPageView, public IMiniMapPage {
public:
    static constexpr UINT_PTR kNoticeTimer = 5301;
    static constexpr UINT_PTR kFirstLoadTimer = 5302;
    static constexpr UINT kFirstLoadDelayMs = 50;
    static constexpr UINT kNoticeDelayMs = 2000;
    static constexpr int kMinimapId = 7000;
    static constexpr int kMinimapParked = 1000000;
    static constexpr int kMinimapSize = 140;
    static constexpr int kMinimapMargin = 10;
    static constexpr int kSelectToolbarId = 7003;
    static constexpr int kSelectToolbarOpacity = 179;
    // What the overlay controls post to the page window.
    static constexpr UINT kMsgSliderMoving = 33768;
    static constexpr UINT kMsgSliderReleased = 33769;
    static constexpr UINT kMsgButtonClicked = 34768;
    static constexpr UINT kMsgCheckChanged = 35768;
    static constexpr int kZoomSliderId = 1010;

    // Asks for an archive's password: false when the user cancels. `retry` after a wrong one.
    using PasswordPrompt = std::function<bool(const std::u16string& archive, bool retry, std::u16string* password)>;

    CZPVImagePageView(IViewerInputHandler* input, content::ContentManager* contents, suitelists::CZPCacheManager* loader, CViewerView* view,
        common::CZPRegData* settings);
    ~CZPVImagePageView() override;

    void CreateLayers() override;
    void ShowInLayer(int main, int index, int flag) override;
    void Layout(int x, int y, int width, int height) override;
    void Prefetch(int index) override;
    void UpdateMinimap() override;
    void SetZoom(int fitKind, double scale, int allLayers) override;
    void OnLayerPannable(void* layer, int pannable) override;

    int SetZoomPercent(int percent);
    int ZoomIn(int step = 10);
    int ZoomOut(int step = 10);
    int GetZoomPercent() const { return m_zoomPercent; }
    // Opens a photo, folder or archive and shows its first photo; false when nothing is shown.
    bool OpenPath(const std::u16string& path);

    void SetPageSink(IPageView* sink) { m_pageSink = sink; }
    CZPBitmapMiniMap* GetMinimap() const { return m_minimap.get(); }
    CZPSelectToolbar* GetSelectToolbar() const { return m_selectToolbar.get(); }
    // Shows the select toolbar beside a finished selection (page client coordinates), or
    // hides it without one.
    void PlaceSelectToolbar(bool selection, const RECT& rect) override;
    // The overlay controls' notifications (buttons, check boxes, the zoom slider).
    void OnOverlayButton(int id);
    void OnOverlayCheck(int id);
    void OnOverlaySlider(int id, int value);
    void SetPasswordPrompt(PasswordPrompt prompt) { m_passwordPrompt = std::move(prompt); }
    void OnFirstLoadDone();

    // IMiniMapPage
    bool GetScrollRange(int axis, ScrollRange& out) override;
    void SetScrollRange(int axis, const ScrollRange& range) override;
    void PanSelected(int dx, int dy) override;
    void Repaint() override { CZPVPageView::Repaint(nullptr, 0); }
    void RepaintRect(const RECT& rect) override { CZPVPageView::Repaint(&rect, 0); }
    void DrawPhotoInto(HDC dc, int x, int y, int width, int height) override;
    bool IsAnimated() override;
    void SetDragRunning(bool running) override;
    using CZPVPageView::Repaint;

    BEGIN_MSG_MAP(CZPVImagePageView)
    MESSAGE_HANDLER(kMsgButtonClicked, OnOverlayMessage)
    MESSAGE_HANDLER(kMsgCheckChanged, OnOverlayMessage)
    MESSAGE_HANDLER(kMsgSliderMoving, OnOverlayMessage)
    MESSAGE_HANDLER(kMsgSliderReleased, OnOverlayMessage)
    MESSAGE_HANDLER(WM_COMMAND, OnMenuCommand)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    CHAIN_MSG_MAP(CZPVPageView)
    END_MSG_MAP()

protected:
    LRESULT OnOverlayMessage(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMenuCommand(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnLButtonDown(UINT, WPARAM, LPARAM, BOOL&);
    // The save (1022) or copy (1020) size menu under the select toolbar's button.
    void ShowSelectMenu(int id);
    // The full-screen page has no select tool, so no select toolbar.
    virtual bool WantsSelectToolbar() const { return true; }
    // The cache manager's notification slot of this page (0 image view, 1 full screen).
    virtual int NotifySlot() const { return 0; }
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override;
    void OnShow(int show) override;
    void OnLoaderChanged(suitelists::CZPCacheManager* previous) override;
    void OnContentLoaded(int index, const content::BitmapPtr& bitmap) override;
    void OnTimerId(UINT_PTR id) override;
    std::unique_ptr<CVirtualViewLayer> MakeLayer(IVirtualBaseLayer* parent) override;
    void ReportPageCount(content::IZPContentBase* content, int pages);
    void FinishCreateLayers();
    // Keeps the minimap 10 pixels in from the right and bottom edges, unless the user moved it.
    virtual void AnchorMinimap(int x, int y, int width, int height);
    // The archive's password from the prompt; false when it stays unknown.
    bool UnlockArchive(const std::u16string& path);

    int m_zoomPercent { 100 };
    IPageView* m_pageSink { nullptr };
    std::unique_ptr<CZPBitmapMiniMap> m_minimap;
    std::unique_ptr<CZPSelectToolbar> m_selectToolbar;
    RECT m_lastLayout {};
    RECT m_minimapClient {};
    PasswordPrompt m_passwordPrompt;
    CZPVPageImageViewDropTarget* m_dropTarget { nullptr };
};

} // namespace viewer
