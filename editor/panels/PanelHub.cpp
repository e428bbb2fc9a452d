/*
 * Gives the panels one static access point to the editor's services, held in file-wide pointers to
 * a host and a statistics receiver and in a font list factory. Each getter forwards to the host
 * method of the same name through one helper. Before the host is set the getters return null, and
 * statistics without a receiver are dropped, so panels can run without either. Two converters at
 * the end turn recorded adjustments into step structures.
 */
#include "PanelHub.h"

namespace editor::panels {

namespace {

// Neither pointer is owned. The objects must outlive their use here or be replaced by null first.
IPanelHost* g_host = nullptr;
IClickStatistics* g_statistics = nullptr;

// A local static is built on first use, so the factory can be set even during static
// initialisation elsewhere.
PanelHub::FontListFactory& FontLists()
{
    static PanelHub::FontListFactory factory;
    return factory;
}

// T follows from the getter passed in, so one null check serves all services. Callers must still
// expect null.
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
ISigning* PanelHub::GetSigning() { return Ask(&IPanelHost::GetSigning); }
IFigure* PanelHub::GetFigure() { return Ask(&IPanelHost::GetFigure); }
IToolLayerController* PanelHub::GetToolLayerController() { return Ask(&IPanelHost::GetToolLayerController); }
ICutUiToWorkspaceInterface* PanelHub::GetCutUiToWorkspace() { return Ask(&IPanelHost::GetCutUiToWorkspace); }
IWorkspaceToCutUiInterface* PanelHub::GetWorkspaceToCutUi() { return Ask(&IPanelHost::GetWorkspaceToCutUi); }
IEditThumbList* PanelHub::GetEditThumbList() { return Ask(&IPanelHost::GetEditThumbList); }

void PanelHub::SetFontListFactory(FontListFactory factory) { FontLists() = std::move(factory); }

// The test is needed because calling an empty std::function throws. The caller owns the list.
std::unique_ptr<IFontList> PanelHub::MakeFontList() { return FontLists() ? FontLists()() : nullptr; }

void PanelHub::SendStatistic(int kind, int index)
{
    if (g_statistics)
        g_statistics->Send(kind, index);
}

} // namespace editor::panels

namespace editor::panels {

// Keeps the order of the steps. Without `fill` the step's own colour is ignored and white is used
// instead; the third field is true either way.
std::vector<RotationStep> ToRotationSteps(const std::vector<RotateStep>& steps)
{
    std::vector<RotationStep> out;
    out.reserve(steps.size());
    for (const RotateStep& s : steps)
        out.push_back({ s.angle, s.fill ? s.colour : RGB(255, 255, 255), true, s.kind });
    return out;
}

// One step per pair, in the same order; empty input gives an empty list.
std::vector<HueStep> ToHueSteps(const std::vector<HueAdjustment>& adjustments)
{
    std::vector<HueStep> out;
    out.reserve(adjustments.size());
    for (const auto& [value, kind] : adjustments)
        out.push_back({ value, kind });
    return out;
}

} // namespace editor::panels
