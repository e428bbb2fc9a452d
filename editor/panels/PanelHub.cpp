#include "PanelHub.h"

namespace editor::panels {

namespace {

IPanelHost* g_host = nullptr;
IClickStatistics* g_statistics = nullptr;

template <typename T>
T* Ask(T* (IPanelHost::*getter)())
{
    return g_host ? (g_host->*getter)() : nullptr;
}

} // namespace

void PanelHub::SetHost(IPanelHost* host) { g_host = host; }
void PanelHub::SetStatistics(IClickStatistics* statistics) { g_statistics = statistics; }

IImageEditWindow* PanelHub::GetImageEditWindow() { return Ask(&IPanelHost::GetImageEditWindow); }
IImageResize* PanelHub::GetImageResize() { return Ask(&IPanelHost::GetImageResize); }
IImageRotate* PanelHub::GetImageRotate() { return Ask(&IPanelHost::GetImageRotate); }
IImageHue* PanelHub::GetImageHue() { return Ask(&IPanelHost::GetImageHue); }
IImageSharpness* PanelHub::GetImageSharpness() { return Ask(&IPanelHost::GetImageSharpness); }
IImageEffectFilter* PanelHub::GetImageEffectFilter() { return Ask(&IPanelHost::GetImageEffectFilter); }
IImageFrame* PanelHub::GetImageFrame() { return Ask(&IPanelHost::GetImageFrame); }
ISticker* PanelHub::GetSticker() { return Ask(&IPanelHost::GetSticker); }
IRemoveRedEye* PanelHub::GetRemoveRedEye() { return Ask(&IPanelHost::GetRemoveRedEye); }
IToolLayerController* PanelHub::GetToolLayerController() { return Ask(&IPanelHost::GetToolLayerController); }
ICutUiToWorkspaceInterface* PanelHub::GetCutUiToWorkspace() { return Ask(&IPanelHost::GetCutUiToWorkspace); }
IWorkspaceToCutUiInterface* PanelHub::GetWorkspaceToCutUi() { return Ask(&IPanelHost::GetWorkspaceToCutUi); }

void PanelHub::SendStatistic(int kind, int index)
{
    if (g_statistics)
        g_statistics->Send(kind, index);
}

} // namespace editor::panels
