#pragma once

// The lookup the panels use instead of keeping pointers to the photo-edit window: the window
// registers itself as the host while it lives, and every getter asks it again at each call.

#include "PanelInterfaces.h"

#include <functional>
#include <memory>

namespace editor::panels {

class PanelHub {
public:
    // The host and the statistics sink are not owned; pass null to unregister.
    static void SetHost(IPanelHost* host);
    static void SetStatistics(IClickStatistics* statistics);

    static IImageEditWindow* GetImageEditWindow();
    static IImageResize* GetImageResize();
    static IImageRotate* GetImageRotate();
    static IImageHue* GetImageHue();
    static IImageSharpness* GetImageSharpness();
    static IImageEffectFilter* GetImageEffectFilter();
    static IImageFrame* GetImageFrame();
    static ISticker* GetSticker();
    static IRemoveRedEye* GetRemoveRedEye();
    static ISigning* GetSigning();
    static IFigure* GetFigure();
    static IToolLayerController* GetToolLayerController();
    static ICutUiToWorkspaceInterface* GetCutUiToWorkspace();
    static IWorkspaceToCutUiInterface* GetWorkspaceToCutUi();
    static IEditThumbList* GetEditThumbList();

    // The program's font lists; without a factory the font buttons open nothing.
    using FontListFactory = std::function<std::unique_ptr<IFontList>()>;
    static void SetFontListFactory(FontListFactory factory);
    static std::unique_ptr<IFontList> MakeFontList();

    // Nothing is sent while no sink is registered.
    static void SendStatistic(int kind, int index);
};

// Statistic kinds of the panels.
constexpr int kStatComposition = 16;
constexpr int kStatRevise = 17;
constexpr int kStatEffect = 18;
constexpr int kStatDecorate = 19;
constexpr int kStatHistory = 20;

} // namespace editor::panels
