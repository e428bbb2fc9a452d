#pragma once

// The page view of the full-screen window: the docked page's behaviour, two-photo mode from
// the "ShowTwoPhoto" setting, and a double click that leaves full screen.

#include "imageview/page/CZPVImagePageView.h"

class CZPVFullScreenImagePageView : public CZPVImagePageView {
public:
    using CZPVImagePageView::CZPVImagePageView;

    void OnLayerDoubleClick() override;

protected:
    int NotifySlot() const override { return 1; }
};
