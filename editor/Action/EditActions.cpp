/*
 * Turns the commands of the editing panels into history steps on a canvas. Most actions build an
 * effect around a property made by the effect factory and hand it to PushHistory, with a record
 * flag that separates a recorded step from a preview. Colour and rotation steps are first gathered
 * into one macro and are pushed as previews, which CEffectApplyAction can later record and
 * CEffectResetAction can drop. Undo, redo and the return to the original work on the history
 * manager directly and clear the tool shapes first.
 */
#include "Action/EditActions.h"

#include "Effect/ApplyEffectAlgorithm.h"
#include "Effect/CMacroCommandFunction.h"
#include "Effect/Composition/FrameEffect.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Composition/ResizeLayoutEffect.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryMemento.h"
#include "common/log/CLogEntry.h"
#include "workspace/CWorkspace.h"

using namespace common;

namespace editor {

namespace {

// Asks the factory for the property with this id and hands it out as the concrete type P. An id
// that yields nothing, or another type, gives null, and the unique pointer then frees the item.
template <typename P> std::shared_ptr<P> MakeProperty(int id)
{
    std::unique_ptr<CEffectItem> item = EffectItemFactory::GetInstance().Create(id);
    auto* typed = dynamic_cast<P*>(item.get());
    if (!typed)
        return nullptr;
    // Released after the cast has succeeded, so that exactly one owner remains. Without it both
    // smart pointers would delete the same object.
    item.release();
    return std::shared_ptr<P>(typed);
}

// Back to the photo as opened: no resize read-out, and the list's mark unedited.
void MarkUnedited(CWorkspace& workspace)
{
    if (IWorkspaceServices* services = workspace.GetServices())
        services->ClearResizeTarget();
    workspace.MarkEdited(0);
}

// Gives the macro and its group item the same factory name, so a colour or rotation macro appears
// as one group and not under its single effects.
void NameGroup(CMacroCommandFunction& macro, int id)
{
    const std::u16string name = EffectItemFactory::GetInstance().GetEffectName(id);
    macro.GetGroupItem().SetId(id);
    macro.GetGroupItem().SetName(name);
    macro.SetName(name);
}

} // namespace

void CHistoryUndoAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    if (!workspace)
        return;
    // Shapes are cleared even when there is nothing to undo.
    workspace->ClearToolShapes();
    auto* history = workspace->GetHistoryManager();
    if (history && history->CanUndo())
        history->Undo(true);
}

void CHistoryRedoAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    if (!workspace)
        return;
    workspace->ClearToolShapes();
    auto* history = workspace->GetHistoryManager();
    if (history && history->CanRedo())
        history->Redo(false);
}

void CEffectApplyAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool* redraw)
{
    auto* functions = workspace ? workspace->GetFunctionHistory() : nullptr;
    if (!functions)
        return;
    const ObjectManager::FunctionPtr last = functions->GetCurrent();
    // Compares by identity. A function that is already the newest undo step is recorded, and one
    // that is the newest redo step has been undone, so pushing either would enter it twice.
    if (!last || last == functions->GetNewestUndo() || last == functions->GetNewestRedo())
        return;
    // Overrides the caller's record flag, which this action ignores: applying means recording.
    const bool record = true;
    workspace->PushHistory(last, &record, redraw);
}

void CEffectResetAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    auto* functions = workspace ? workspace->GetFunctionHistory() : nullptr;
    if (!functions)
        return;
    // Forgets the previewed function first, so a following CEffectApplyAction finds nothing to
    // record.
    functions->ClearCurrent();
    const HistoryPtr record = workspace->GetRecordHistory()->GetNewest();
    // The cast also fails for an empty history. The log text says that the original image is
    // missing from the object manager, and the canvas is then left as it is.
    if (!dynamic_cast<CHistoryMemento*>(record.get())) {
        ZP_LOG() << u"원본 이미지가 객체 관리자에 없습니다. 객체 관리자 내용을 확인해 주세요.";
        return;
    }
    workspace->DiscardWorkingLayer();
    if (!workspace->RestoreFromRecord(record))
        return;
    // With recorded or undone steps the photo still counts as edited. The mark goes away just when
    // both lists are empty, meaning that the dropped preview was the sole change.
    if (!functions->CanUndo() && !functions->CanRedo())
        MarkUnedited(*workspace);
}

void COriginalRecoveryAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool*)
{
    auto* history = workspace ? workspace->GetHistoryManager() : nullptr;
    if (!history)
        return;
    workspace->ClearToolShapes();
    history->RevertToOriginal();
    // Read after the revert, and the first record rather than the newest, because that one holds
    // the photo as opened.
    const HistoryPtr record = history->GetRecordHistory().GetFirst();
    workspace->DiscardWorkingLayer();
    if (dynamic_cast<CHistoryMemento*>(record.get()))
        workspace->RestoreFromRecord(record);
    MarkUnedited(*workspace);
}

void CImageHueAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool* redraw)
{
    auto function = MakeFunction(workspace);
    if (!function)
        return;
    // False whatever the caller passes, so the colour step stays a preview until it is applied.
    const bool preview = false;
    workspace->PushHistory(function, &preview, redraw);
}

// Goes through the steps in order and adds an effect for each usable one. The list is emptied even
// when null comes back, so every use needs a new SetSteps call.
std::shared_ptr<CStateEffectFunction> CImageHueAction::MakeFunction(CWorkspace* workspace)
{
    if (!workspace || m_steps.empty())
        return nullptr;
    auto macro = std::make_shared<CMacroCommandFunction>(workspace);
    for (const HueStep& step : m_steps) {
        std::shared_ptr<CStateEffectFunction> effect;
        switch (step.kind) {
        case HueStep::kBrightness:
            // A value that SetValue refuses leaves the effect null, and the step is skipped below
            // without disturbing the others.
            if (auto p = MakeProperty<CBrightnessProperty>(103); p && p->SetValue(step.value))
                effect = std::make_shared<CBrightnessEffect>(workspace, p);
            break;
        case HueStep::kLevel:
            if (auto p = MakeProperty<CColorLevelProperty>(104); p && p->SetValue(step.value))
                effect = std::make_shared<CColorLevelEffect>(workspace, p);
            break;
        case HueStep::kContrast:
            if (auto p = MakeProperty<CColorContrastProperty>(105); p && p->SetValue(step.value))
                effect = std::make_shared<CColorContrastEffect>(workspace, p);
            break;
        case HueStep::kSaturation:
            if (auto p = MakeProperty<CColorSaturationProperty>(106); p && p->SetValue(step.value))
                effect = std::make_shared<CColorSaturationEffect>(workspace, p);
            break;
        case HueStep::kTemperature:
            if (auto p = MakeProperty<CColorTemperatureProperty>(102)) {
                // Temperature is passed as an unsigned 16-bit number, and unlike the other kinds
                // its effect is added without looking at a result.
                p->SetValue(uint16_t(step.value));
                effect = std::make_shared<CColorTemperatureEffect>(workspace, p);
            }
            break;
        default: break;
        }
        if (!effect)
            continue;
        // Colour steps replace an effect of the same type, whereas rotations are appended with
        // AddEffect because two quarter turns in a row must both count.
        macro->ReplaceEffectOfSameType(effect);
        NameGroup(*macro, EffectItemFactory::kColourGroup);
    }
    m_steps.clear();
    // Null tells PerformAction to push nothing, so no empty step reaches the history.
    if (macro->GetEffectCount() == 0)
        return nullptr;
    return macro;
}

void CRotateAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool*, const bool* redraw)
{
    auto function = MakeFunction(workspace);
    if (!function)
        return;
    const bool preview = false;
    workspace->PushHistory(function, &preview, redraw);
    // A quarter turn swaps width and height, so a view in window-fit mode has to be fitted again.
    // Other zoom modes are left alone.
    if (redraw && *redraw && workspace->GetFitMode() == CWorkspace::kFitWindow)
        workspace->FitToWindow();
}

std::shared_ptr<CStateEffectFunction> CRotateAction::MakeFunction(CWorkspace* workspace)
{
    if (!workspace || m_steps.empty())
        return nullptr;
    auto macro = std::make_shared<CMacroCommandFunction>(workspace);
    for (const RotationStep& step : m_steps) {
        if (step.kind == RotationStep::kTiny) {
            auto p = MakeProperty<CTinyRotationProperty>(22);
            if (!p)
                continue;
            p->SetValue(step.angle, step.background, step.keepSize);
            macro->AddEffect(std::make_shared<CTinyRotationEffect>(workspace, p));
        } else {
            auto p = MakeProperty<CRotationProperty>(21);
            if (!p)
                continue;
            // Translates step kinds to the property's own numbering, where 1 and 2 are exchanged:
            // kind 1 gives 2, kind 2 gives 1, while 3 and 4 stay. Entry 0 is a filler that the
            // range check below keeps out of use.
            static constexpr uint16_t kKinds[] = { 0, 2, 1, 3, 4 };
            // Any other kind keeps the value the factory gave the property, and its effect is
            // still added.
            if (step.kind >= 1 && step.kind <= 4)
                p->SetValue(kKinds[step.kind]);
            macro->AddEffect(std::make_shared<CRotationEffect>(workspace, p));
        }
        NameGroup(*macro, EffectItemFactory::kRotationGroup);
    }
    m_steps.clear();
    if (macro->GetEffectCount() == 0)
        return nullptr;
    // The algorithm gets a plain pointer back to the macro that owns it. A shared pointer here
    // would form a cycle and neither object would be freed.
    macro->SetApplyEffectAlgorithm(std::make_unique<CApplyEffectGdiPlus>(macro.get()));
    return macro;
}

CResizeAction::CResizeAction()
    : m_property(MakeProperty<CResizeProperty>(1))
{
}

CResizeAction::~CResizeAction() = default;

void CResizeAction::SetSize(SIZE size, uint32_t preset)
{
    m_property->SetSize(size, preset);
}

void CResizeAction::SetPercent(double percent)
{
    m_property->SetPercent(percent);
}

void CResizeAction::SetFileSize(uint32_t bytes)
{
    m_property->SetFileSize(bytes);
}

void CResizeAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace)
        return;
    workspace->PushHistory(std::make_shared<CResizeEffect>(workspace, m_property), record, redraw);
    if (IWorkspaceServices* services = workspace->GetServices()) {
        // Asked from the canvas after the push, since a request by percent or file size does not
        // itself name the resulting pixels.
        const SIZE size = workspace->GetImageSize();
        services->SetResizeTarget(size.cx, size.cy);
    }
    // Fits on every redraw, without the check of the fit mode that rotation makes.
    if (redraw && *redraw)
        workspace->FitToWindow();
}

void CResizeLayoutAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace || !m_property)
        return;
    // The effect gets its own copy, so later changes to the panel's property cannot alter a step
    // that is already in the history.
    auto copy = std::make_shared<CResizeLayoutProperty>(*m_property);
    workspace->PushHistory(std::make_shared<CResizeLayoutEffect>(workspace, copy), record, redraw);
}

void CRemoveRedEyeAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace)
        return;
    auto property = MakeProperty<CRemoveRedeyeProperty>(108);
    if (!property)
        return;
    // The effect itself is told whether it is being recorded, and a null flag counts as a preview.
    workspace->PushHistory(std::make_shared<CRemoveRedeyeEffect>(workspace, property, record && *record), record, redraw);
}

CFrameApplyAction::CFrameApplyAction()
    : m_property(MakeProperty<CFrameProperty>(400))
{
}

CFrameApplyAction::~CFrameApplyAction() = default;

void CFrameApplyAction::SetFrame(uint32_t frameId, const std::u16string& folderPath, int kind)
{
    m_property->SetValue(frameId, folderPath, kind);
}

void CFrameApplyAction::PerformAction(HistoryPtr&, CWorkspace* workspace, const bool* record, const bool* redraw)
{
    if (!workspace || !m_property)
        return;
    // Shapes are dropped for a recorded frame. A preview leaves them on the canvas, because the
    // user may still cancel it.
    if (record && *record)
        workspace->ClearToolShapes();
    // Copied because SetFrame may change m_property again for the next preview while this step is
    // still held.
    auto copy = std::make_shared<CFrameProperty>(*m_property);
    workspace->PushHistory(std::make_shared<CFrameEffect>(workspace, copy), record, redraw);
}

} // namespace editor
