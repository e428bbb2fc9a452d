/*
 * Turns the panels' requests into actions and effects on whichever canvas m_current answers at
 * that moment. A new preview cancels the one before it, so previews replace each other instead of
 * adding up, and Apply or Cancel then settles the last one. Resizing has no preview stage and is
 * recorded at once. Without a canvas the requests change nothing. Events of the photo window
 * travel the other way, through Tell to the registered listeners.
 */
#include "WorkspacePanelHost.h"

#include "Action/EditActions.h"
#include "Effect/CEffectItem.h"
#include "Effect/CatalogueProperty.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Filter/FilterEffects.h"
#include "workspace/CWorkspace.h"

#include <algorithm>

namespace editor::panels {

template <typename Notify>
void WorkspacePanelHost::Tell(Notify notify)
{
    // A listener may remove itself while it is told.
    const std::vector<IImageEditWindowListener*> listeners = m_listeners;
    // Walking the copy keeps the loop valid when a callback changes m_listeners. The lookup in the
    // live list skips a listener that an earlier callback removed, since its object may be gone by
    // now. One added meanwhile first hears the next event.
    for (IImageEditWindowListener* l : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
            notify(*l);
}

void WorkspacePanelHost::NotifyImageLoading()
{
    Tell([](IImageEditWindowListener& l) { l.OnImageLoading(); });
}

void WorkspacePanelHost::NotifyImageLoaded(const ImageFileInfo& info)
{
    Tell([&](IImageEditWindowListener& l) { l.OnImageLoaded(info); });
}

void WorkspacePanelHost::NotifyUndo()
{
    Tell([](IImageEditWindowListener& l) { l.OnUndo(); });
}

void WorkspacePanelHost::NotifyRedo()
{
    Tell([](IImageEditWindowListener& l) { l.OnRedo(); });
}

void WorkspacePanelHost::NotifyOriginalRestored()
{
    Tell([](IImageEditWindowListener& l) { l.OnOriginalRestored(); });
}

void WorkspacePanelHost::AddListener(IImageEditWindowListener* listener)
{
    // Null and repeated registrations are ignored, so each listener is told once per event.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void WorkspacePanelHost::RemoveListener(IImageEditWindowListener* listener) { std::erase(m_listeners, listener); }

void WorkspacePanelHost::FitToWindow()
{
    if (CWorkspace* canvas = m_current())
        canvas->FitToWindow();
}

void WorkspacePanelHost::Run(IWorkspaceAction& action, bool record)
{
    CWorkspace* canvas = m_current();
    if (!canvas)
        return;
    const bool redraw = true;
    canvas->RunAction(action, &record, &redraw);
}

void WorkspacePanelHost::Apply()
{
    CEffectApplyAction action;
    Run(action, true);
}

void WorkspacePanelHost::Cancel()
{
    CEffectResetAction action;
    Run(action, false);
}

bool WorkspacePanelHost::ResizeByPercent(int percent)
{
    // Run returns nothing, so the canvas is checked here; true means that there was a canvas to
    // run on, not that the size changed.
    if (!m_current())
        return false;
    CResizeAction action;
    action.SetPercent(percent);
    Run(action, true);
    return true;
}

bool WorkspacePanelHost::ResizeTo(SIZE size, int)
{
    if (!m_current())
        return false;
    // The step records the explicit size: the canvas computes no preset sizes of its own, so a
    // step carrying a preset id would be refused.
    CResizeAction action;
    action.SetSize(size, CResizeProperty::kSizeField);
    Run(action, true);
    return true;
}

SIZE WorkspacePanelHost::GetImageSize()
{
    CWorkspace* canvas = m_current();
    return canvas ? canvas->GetImageSize() : SIZE { 0, 0 };
}

SIZE WorkspacePanelHost::GetProportionalSize(int width, int height, bool byHeight)
{
    const SIZE image = GetImageSize();
    // Without an image there is no ratio and the division would be by zero, so the request comes
    // back unchanged. For an 800 x 600 image, width 400 gives height 300, and width 401 gives
    // 300.75, cut to 300.
    if (image.cx <= 0 || image.cy <= 0)
        return { width, height };
    if (byHeight)
        return { static_cast<LONG>(static_cast<double>(height) * image.cx / image.cy), height };
    return { width, static_cast<LONG>(static_cast<double>(width) * image.cy / image.cx) };
}

void WorkspacePanelHost::Rotate(const std::vector<RotateStep>& steps)
{
    std::vector<RotationStep> converted;
    // A step without fill gets white as its background colour.
    for (const RotateStep& s : steps)
        converted.push_back({ s.angle, s.fill ? s.colour : RGB(255, 255, 255), true, s.kind });
    // The steps describe the whole rotation, so they must start from the picture without the
    // previous preview.
    Cancel();
    CRotateAction action;
    action.SetSteps(converted);
    Run(action, false);
}

void WorkspacePanelHost::ChangeHue(const std::vector<HueAdjustment>& adjustments)
{
    std::vector<HueStep> steps;
    for (const auto& [value, kind] : adjustments)
        steps.push_back({ value, kind });
    Cancel();
    CImageHueAction action;
    action.SetSteps(steps);
    Run(action, false);
}

void WorkspacePanelHost::PreviewLevel(int id, int level)
{
    CWorkspace* canvas = m_current();
    if (!canvas)
        return;
    std::shared_ptr<CEffectItem> property = EffectItemFactory::GetInstance().Create(id);
    if (!property)
        return;
    // The level goes in through whichever setter the property type offers; a property of none of
    // these types is used as created and the level has no effect.
    if (auto* range = dynamic_cast<CRangeProperty*>(property.get())) {
        if (!range->SetValue(level))
            return;
    } else if (auto* noise = dynamic_cast<CNoiseProperty*>(property.get())) {
        noise->SetValue(static_cast<uint32_t>(level), 0);
    } else if (auto* blur = dynamic_cast<CZoomBlurProperty*>(property.get())) {
        blur->SetValue(static_cast<uint32_t>(level));
    }
    std::shared_ptr<CStateEffectFunction> effect = EffectItemFactory::GetInstance().CreateEffect(id, canvas, property);
    if (!effect)
        return;
    // Cancelling waits until the effect exists: an unknown id or a refused level returns earlier
    // and leaves the previous preview standing.
    Cancel();
    const bool record = false, redraw = true;
    canvas->PushHistory(effect, &record, &redraw);
}

void WorkspacePanelHost::PreviewFrame(const ImageItemInfo& item)
{
    // Cancel precedes the text check, so an item with empty text simply takes the previewed frame
    // away.
    Cancel();
    if (item.text.empty())
        return;
    CFrameApplyAction action;
    action.SetFrame(static_cast<uint32_t>(item.id), item.text, 0);
    Run(action, false);
}

void WorkspacePanelHost::ApplyFrame(const ImageItemInfo& item)
{
    // The preview is dropped and the frame run afresh as a recorded step, so this works without a
    // preceding preview too.
    Cancel();
    if (item.text.empty())
        return;
    CFrameApplyAction action;
    action.SetFrame(static_cast<uint32_t>(item.id), item.text, 0);
    Run(action, true);
}

} // namespace editor::panels
