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

    ContentDecoSticker sticker;
    ContentDecoFrame frame;
    ContentTextAndShape textAndShape;
    ContentSigning signing;

protected:
    void CreateItems() override;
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
