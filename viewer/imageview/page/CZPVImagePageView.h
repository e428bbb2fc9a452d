#pragma once

// The page view of the docked image view window (the full-screen page derives from it): image
// layers with the select tool, a zoom percentage stepped between 10 % and 400 %, the fit kind
// and zoom taken from the settings when a photo is loaded, its own prefetch ranges, opening a
// path (archives with their password), files dropped on it, and the first-photo timer.

#include "imageview/minimap/IMiniMapPage.h"
#include "imageview/page/CZPVPageView.h"

#include <functional>
#include <string>

class CZPBitmapMiniMap;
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

    // Asks for an archive's password: false when the user cancels. `retry` after a wrong one.
    using PasswordPrompt = std::function<bool(const std::u16string& archive, bool retry, std::u16string* password)>;

    CZPVImagePageView(IViewerInputHandler* input, ContentManager* contents, CZPCacheManager* loader, CViewerView* view, CZPRegData* settings);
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

protected:
    // The cache manager's notification slot of this page (0 image view, 1 full screen).
    virtual int NotifySlot() const { return 0; }
    LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) override;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override;
    void OnShow(int show) override;
    void OnContentLoaded(int index, const BitmapPtr& bitmap) override;
    void OnTimerId(UINT_PTR id) override;
    std::unique_ptr<CVirtualViewLayer> MakeLayer(IVirtualBaseLayer* parent) override;
    void ReportPageCount(IZPContentBase* content);
    // Keeps the minimap 10 pixels in from the right and bottom edges, unless the user moved it.
    void AnchorMinimap(int x, int y, int width, int height);
    // The archive's password from the prompt; false when it stays unknown.
    bool UnlockArchive(const std::u16string& path);

    int m_zoomPercent { 100 };
    IPageView* m_pageSink { nullptr };
    std::unique_ptr<CZPBitmapMiniMap> m_minimap;
    RECT m_lastLayout {};
    RECT m_minimapClient {};
    PasswordPrompt m_passwordPrompt;
    CZPVPageImageViewDropTarget* m_dropTarget { nullptr };
};
