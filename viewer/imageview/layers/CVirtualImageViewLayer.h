#pragma once

// The image layer of the docked and full-screen pages: the view layer with the mouse tools
// and the selection drawn over the photo.

#include "imageview/layers/CVirtualViewLayer.h"

#include <memory>

namespace viewer {

class CZPVToolManager;

class CVirtualImageViewLayer : public CVirtualViewLayer {
public:
    explicit CVirtualImageViewLayer(IVirtualBaseLayer* parent = nullptr);
    ~CVirtualImageViewLayer() override;

    void Init(CZPVPageView* pageView) override;
    void SetContent(int index, content::IZPContentBase* content, int fitKind, double scale) override;
    void ResetTool() override;
    void Pan(int dx, int dy) override;
    void ScrollBy(int dx, int dy) override;
    CZPVToolManager* GetToolManager() const { return m_tools.get(); }
    // Zooms so that the photo rectangle (photo pixels) fills the layer.
    void ZoomToPhotoRect(const RECT& photo);
    void CaptureMouse(bool on);
    void Repaint();

    int OnLButtonDown(UINT flags, int x, int y) override;
    int OnLButtonUp(UINT flags, int x, int y) override;
    int OnLButtonDblClk(UINT flags, int x, int y) override;
    // The photo menu at the click, owned by the page window.
    int OnRButtonUp(UINT flags, int x, int y) override;
    int OnMouseMove(UINT flags, int x, int y) override;
    int OnMouseEnter() override;
    int OnMouseLeave() override;
    int OnSetCursor(WPARAM wParam, int hitCode, int mouseMessage) override;
    int HitTest(int x, int y) override;
    int IsAvailable() override;
    int OnSize(int width, int height) override;
    void OnDetach() override;

protected:
    void DrawOverlay(HDC dc) override;
    void OnToolChoice(int pannable) override;

private:
    // The current tool's pointer for the layer point, set at once.
    void RefreshCursor(int x, int y, int message);

    std::unique_ptr<CZPVToolManager> m_tools;
    int m_contentSet { 0 };
};

} // namespace viewer
