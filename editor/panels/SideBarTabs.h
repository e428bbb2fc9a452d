#pragma once

// The four tabs of the editing side bar. Each owns its content panels and adds them as the
// items of its group when its window is created; its window (and the panels' with it) goes
// before the panels do.

#include "ContentCompoCut.h"
#include "ContentCompoRotate.h"
#include "ContentCompoSize.h"
#include "ContentDecoFrame.h"
#include "ContentDecoSticker.h"
#include "ContentEffectFilter.h"
#include "ContentReviseHue.h"
#include "ContentReviseSharpness.h"
#include "ContentSigning.h"
#include "ContentTextAndShape.h"
#include "PanelGroupCtrl.h"

namespace editor::panels {

class TabComposition : public PanelGroupCtrl {
public:
    ~TabComposition() override { DestroyGroupWindow(); }

    ContentCompoSize resize;
    ContentCompoCut crop;
    ContentCompoRotate rotate;

protected:
    void CreateItems() override;
};

class TabDecorate : public PanelGroupCtrl {
public:
    ~TabDecorate() override { DestroyGroupWindow(); }

    // Started from the tool bar, the tab opens the item at this position among frame (0), text
    // and shape (1) and signature (2) instead of the sticker item; set before the window is made.
    void SetStartItem(int position) { m_startItem = position; }

    ContentDecoSticker sticker;
    ContentDecoFrame frame;
    ContentTextAndShape textAndShape;
    ContentSigning signing;

protected:
    void CreateItems() override;

private:
    int m_startItem { -1 };
};

class TabEffect : public PanelGroupCtrl {
public:
    ~TabEffect() override { DestroyGroupWindow(); }

    ContentEffectFilter filter;

protected:
    void CreateItems() override;
};

class TabRevise : public PanelGroupCtrl {
public:
    ~TabRevise() override { DestroyGroupWindow(); }

    ContentReviseHue hue;
    ContentReviseSharpness sharpness;
    ContentReviseRedeye redeye;

protected:
    void CreateItems() override;
};

} // namespace editor::panels
