/*
 * Runs an effect on the canvas's working layer and brings the outcome back as a new layer and, for
 * a recorded step, a history record. ApplyToWorkspace picks the input surface, RunChain computes
 * on it, and Commit stores the history image, replaces the layer and then ends the working copy.
 * Strategies bound to the canvas bring their own ApplyToWorkspace and leave RunChain as a
 * pass-through. A null HistoryPtr can mean a failure or just an unrecorded run, so it does not
 * tell the two apart.
 */
#include "Effect/ApplyEffectAlgorithm.h"

#include "Effect/CBaseEffectFunction.h"
#include "ObjectManager/CHistoryMemento.h"
#include "common/log/CLogEntry.h"
#include "ltkrn.h"
#include "workspace/CSurface.h"
#include "workspace/CWorkspace.h"

#include <algorithm>

using namespace common;

namespace editor {

HistoryPtr IApplyEffectAlgorithm::ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh)
{
    if (!workspace)
        return nullptr;
    const auto [index, layer] = workspace->GetWorkingLayer();
    if (!layer || !layer->GetSurface())
        return nullptr;
    // A preview works on a copy, so that the next one starts from the same working copy; a
    // recorded step may use the working copy itself, which it discards anyway.
    std::unique_ptr<CSurface> scratch;
    if (record) {
        // Taking the surface strips the working layer, so `layer` must not be used after this, and
        // the failure exits below and in Commit rebuild it.
        scratch = workspace->TakeWorkingLayer()->TakeSurface();
    } else {
        scratch = layer->GetSurface()->Clone();
        if (!scratch)
            return nullptr;
    }
    std::unique_ptr<CSurface> result = RunChain(std::move(scratch), m_effect->GetChain(), nullptr);
    if (!result) {
        // A recorded run used the working copy itself: previews must still start from the
        // picture they started from.
        if (record)
            workspace->RebuildWorkingLayer();
        return nullptr;
    }
    return Commit(workspace, index, std::move(result), record, refresh);
}

// Takes ownership of the result. Without `record` the memento stays null, and that null is what a
// successful preview returns.
HistoryPtr IApplyEffectAlgorithm::Commit(
    CWorkspace* workspace, int index, std::unique_ptr<CSurface> result, bool record, const bool* refresh)
{
    std::shared_ptr<CHistoryMemento> memento;
    if (record) {
        // A step whose image cannot be kept is no step: the canvas stays as it was.
        memento = std::make_shared<CHistoryMemento>();
        // The image is stored before the result moves into the new layer and before the canvas
        // changes, so a failed write leaves only the working layer to rebuild.
        if (!memento->SetImage(*result)) {
            ZP_LOG() << u"step not recorded: its history image could not be written";
            workspace->RebuildWorkingLayer();
            return nullptr;
        }
        if (auto property = m_effect->GetPropertyPtr())
            memento->AddProperty(property);
    }
    const bool shown = workspace->ReplaceLayer(index, std::make_unique<CBitmapLayer>(std::move(result)), refresh);
    // When a refresh was asked for but ReplaceLayer returned false, the canvas is marked modified
    // instead. A null `refresh` counts as no request.
    if (refresh && *refresh && !shown)
        workspace->SetModified(true);
    if (record)
        workspace->DiscardWorkingLayer();
    return memento;
}

// Each effect overwrites the same buffer, so a failure leaves it half processed and it is dropped:
// if the second of three effects fails, the third never runs and the caller gets null. An empty
// chain returns the image unchanged.
std::unique_ptr<CSurface> CApplyEffectLeadTools::RunChain(
    std::unique_ptr<CSurface> image, const std::vector<CStateEffectFunction*>& chain, EffectJobState* job)
{
    if (!image || image->IsEmpty())
        return nullptr;
    for (CStateEffectFunction* effect : chain) {
        const imaging::Progress progress = effect->MakeProgress(job);
        const int r = effect->ApplyEffect(image->GetBuffer(), progress);
        if (r != LT_SUCCESS) {
            effect->LogFailure(r);
            return nullptr;
        }
    }
    return image;
}

std::unique_ptr<CSurface> CApplyEffectGdiPlus::RunChain(
    std::unique_ptr<CSurface> image, const std::vector<CStateEffectFunction*>& chain, EffectJobState* job)
{
    if (!image || image->IsEmpty())
        return nullptr;
    for (CStateEffectFunction* effect : chain) {
        // The input must stay alive until the effect has returned its new surface; only then does
        // the move below free it.
        std::unique_ptr<CSurface> next = effect->ApplyEffectImage(*image, effect->MakeProgress(job));
        if (!next || next->IsEmpty())
            return nullptr;
        image = std::move(next);
    }
    return image;
}

std::unique_ptr<CSurface> CApplyEffectOnCanvas::RunChain(
    std::unique_ptr<CSurface> image, const std::vector<CStateEffectFunction*>&, EffectJobState*)
{
    return image;
}

HistoryPtr CApplyEffectPartLeadTools::ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh)
{
    if (!workspace)
        return nullptr;
    const auto [index, layer] = workspace->GetWorkingLayer();
    CSurface* source = layer ? layer->GetSurface() : nullptr;
    if (!source || !workspace->GetCurrentTool())
        return nullptr;
    // The tool's rectangle is in client coordinates and may reach past the picture, so it is
    // mapped and then clipped. On an 800 x 600 image, (-20, 50, 900, 300) becomes (0, 50, 800,
    // 300); a rectangle wholly outside ends with no width or height and is refused.
    RECT rect = workspace->ClientToImageRect(workspace->GetCurrentTool()->GetRect());
    rect.left = std::max<LONG>(rect.left, 0);
    rect.top = std::max<LONG>(rect.top, 0);
    rect.right = std::min<LONG>(rect.right, source->GetWidth());
    rect.bottom = std::min<LONG>(rect.bottom, source->GetHeight());
    if (rect.right - rect.left <= 0 || rect.bottom - rect.top <= 0)
        return nullptr;
    const std::unique_ptr<CSurface> part = source->SubView(rect);
    auto copy = part ? part->Clone() : nullptr;
    if (!copy)
        return nullptr;
    // Runs on a separate copy, so a failing effect leaves the working layer as it was. Only the
    // owner's own ApplyEffect is called, not its chain, and the empty Progress offers no way to
    // cancel.
    const int r = Effect()->ApplyEffect(copy->GetBuffer(), imaging::Progress());
    if (r != LT_SUCCESS) {
        Effect()->LogFailure(r);
        return nullptr;
    }
    // The working copy keeps the processed rectangle, so unrecorded applications add up.
    source->PasteAt(*copy, { rect.left, rect.top });
    std::unique_ptr<CSurface> result = source->Clone();
    if (!result)
        return nullptr;
    return Commit(workspace, index, std::move(result), record, refresh);
}

// Without `record` there is nothing to do. The working layer is discarded only after its image has
// been stored, so a failed write keeps it.
HistoryPtr CApplyEffectFromLayer::ApplyToWorkspace(CWorkspace* workspace, bool record, const bool*)
{
    if (!workspace)
        return nullptr;
    const auto [index, layer] = workspace->GetWorkingLayer();
    if (!layer || !layer->GetSurface() || !record)
        return nullptr;
    auto memento = std::make_shared<CHistoryMemento>();
    if (!memento->SetImage(*layer->GetSurface())) {
        ZP_LOG() << u"step not recorded: its history image could not be written";
        return nullptr;
    }
    memento->AddProperty(Effect()->GetPropertyPtr());
    workspace->DiscardWorkingLayer();
    return memento;
}

HistoryPtr CApplyEffectCanvasSurface::ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh)
{
    std::unique_ptr<CSurface> flat = workspace ? workspace->CreateCanvasSurface() : nullptr;
    if (!flat)
        return nullptr;
    // The flattened picture always goes to layer 0, whichever layer is the working one.
    return Commit(workspace, 0, std::move(flat), record, refresh);
}

} // namespace editor
