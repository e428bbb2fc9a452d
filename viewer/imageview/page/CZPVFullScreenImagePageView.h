#pragma once

// The page view of the full-screen window: the docked page's behaviour, two-photo mode from
// the "ShowTwoPhoto" setting, a double click that leaves full screen, no select tool, and the
// notice that fades out two seconds after the page comes up.

#include "imageview/page/CZPVImagePageView.h"

#include <functional>
#include <memory>

namespace viewer {

class CFullScreenAlertLayer;

class CZPVFullScreenImagePageView : public CZPVImagePageView {
public:
    CZPVFullScreenImagePageView(IViewerInputHandler* input, content::ContentManager* contents, suitelists::CZPCacheManager* loader,
        CViewerView* view, common::CZPRegData* settings);
    ~CZPVFullScreenImagePageView() override;

    void CreateLayers() override;
    void Layout(int x, int y, int width, int height) override;
    void OnLayerDoubleClick() override;

    // Off while the information pane is being shown, so that no notice comes up meanwhile.
    void SetNoticeEnabled(int enabled) { m_noticeEnabled = enabled; }
    CFullScreenAlertLayer* GetAlertLayer() const { return m_alert.get(); }
    int IsFadeStarted() const { return m_fadeStarted; }

    static constexpr int kMinimapWidth = 168;
    static constexpr int kMinimapHeight = 132;
    // The image view's minimap and its page's client rectangle; false when there is no such page.
    using DockedMinimapSource = std::function<bool(RECT& minimap, RECT& page)>;
    void SetDockedMinimapSource(DockedMinimapSource source) { m_dockedMinimap = std::move(source); }

protected:
    int NotifySlot() const override { return 1; }
    bool WantsSelectToolbar() const override { return false; }
    std::unique_ptr<CVirtualViewLayer> MakeLayer(IVirtualBaseLayer* parent) override;
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) override;
    void OnShow(int show) override;
    void OnTimerId(UINT_PTR id) override;
    void AnchorMinimap(int x, int y, int width, int height) override;

private:
    std::unique_ptr<CFullScreenAlertLayer> m_alert;
    int m_noticeEnabled { 1 };
    int m_fadeStarted { 0 };
    DockedMinimapSource m_dockedMinimap;
};

} // namespace viewer
