// The photo-edit window's editing interfaces: adjustments, history, frames, stickers, resize,
// red-eye, the crop panel, figures and signatures.

#include "Action/EditActions.h"
#include "Action/ToolShapeActions.h"
#include "CImageEditWnd.h"
#include "Effect/Composition/GeometryEffects.h"
#include "Effect/Correction/ColorCorrection.h"
#include "Effect/EffectItemFactory.h"
#include "Effect/CatalogueProperty.h"
#include "Effect/Filter/FilterEffects.h"
#include "winuser.h"
#include "workspace/CWorkspace.h"

namespace editor {
namespace {

// Ids under which EffectItemFactory makes both the property and the effect of a filter;
// QueueFilter passes the same id to both calls.
constexpr int kSharpenId = 107;
constexpr int kPencilSketchId = 201;
constexpr int kMosaicId = 202;
constexpr int kNoiseId = 203;
constexpr int kWarmId = 204;
constexpr int kSoftFocusId = 205;
constexpr int kEmphasisId = 206;
constexpr int kZoomBlurId = 207;
constexpr int kPosterId = 208;
constexpr int kLomoId = 209;
constexpr int kGreyScaleId = 210;
constexpr int kSepiaId = 211;
constexpr int kInvertId = 212;
// The camera presets fill the range from 213 to 228, both ends included, which is 16 ids.
// PreviewCameraPreset checks against these two bounds.
constexpr int kFirstCameraId = 213;
constexpr int kLastCameraId = 228;

constexpr char16_t kRestoreText[] = u"원본 복구 시 편집 내용이 모두 초기화됩니다.\n원본으로 복구하시겠습니까?";
constexpr char16_t kRestoreCaption[] = u"편집 끝내기";

// Sets the slider value on a filter's property; false when the property refuses it.
bool SetFilterValue(CEffectItem& property, int value)
{
    // A range property judges the value itself and its answer decides. The two kinds below take
    // the value as unsigned and without a check, so it must not be negative there: -1 would arrive
    // as 4294967295.
    if (auto* range = dynamic_cast<CRangeProperty*>(&property))
        return range->SetValue(value);
    if (auto* noise = dynamic_cast<CNoiseProperty*>(&property)) {
        noise->SetValue(uint32_t(value), 0);
        return true;
    }
    if (auto* blur = dynamic_cast<CZoomBlurProperty*>(&property)) {
        blur->SetValue(uint32_t(value));
        return true;
    }
    // Reached by a property that takes no slider value; QueueFilter then queues nothing.
    return false;
}

} // namespace

// Makes the previewed adjustments final: it drains the preview queue, commits what was finished
// and then runs the apply action on the result. The caller is blocked until the queue is idle.
void CImageEditWnd::ApplyPreview()
{
    if (!GetWorkspace())
        return;
    // The newest setting is what the user sees last: let it finish on the whole photo and show
    // it first.
    do
        m_queue.WaitIdle();
    while (CommitFinishedPreviews());
    // The loop above ends with a round that found nothing to commit, so no finished preview is
    // left over when the apply runs.
    CEffectApplyAction apply;
    RunAction(apply, false);
}

// Pending previews are dropped before the reset; the other way round, one that finished late could
// be shown over the reset photo.
void CImageEditWnd::CancelPreview()
{
    DropPreviews();
    CEffectResetAction reset;
    RunAction(reset, false);
    // The stopped preview's progress box goes at once, not when its worker has noticed.
    ShowPreviewProgress();
}

// Passes the current image size on as the resize target. ApplyRotate and ApplyCrop call it last,
// since both can change the size.
void CImageEditWnd::ReportImageSize()
{
    CWorkspace* workspace = GetWorkspace();
    IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener();
    if (!workspace || !info)
        return;
    const SIZE size = workspace->GetImageSize();
    info->SetResizeTarget(size.cx, size.cy);
}

void CImageEditWnd::ClearTools()
{
    DropPreviews();
    if (CWorkspace* workspace = GetWorkspace())
        workspace->ClearToolShapes();
    // The pointer does not own the tool, which went with the workspace's other tools, so it is
    // forgotten here as well.
    m_signingTool = nullptr;
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener())
        info->SetSelectionSize(0, 0);
    RepaintBars();
}

void CImageEditWnd::PreviewRotate(const std::vector<RotationStep>& steps)
{
    // Allocated rather than put on the stack, because the queue takes the action over and may run
    // it after this method has returned.
    auto action = std::make_unique<CRotateAction>();
    action->SetSteps(steps);
    QueueAction(std::move(action));
}

void CImageEditWnd::ApplyRotate()
{
    // The size is read after the rotation is in the image. A 400 x 300 photo turned by 90 degrees
    // reports 300 x 400; read first, it would still be 400 x 300.
    ApplyPreview();
    ReportImageSize();
}

void CImageEditWnd::PreviewHue(const std::vector<HueStep>& steps)
{
    auto action = std::make_unique<CImageHueAction>();
    action->SetSteps(steps);
    QueueAction(std::move(action));
}

// Queues a preview of one filter: the factory makes the property, the slider value goes into it,
// and the factory builds the effect from the property and the workspace. A null value marks a
// filter without a slider, such as sepia. An unknown id or a refused value ends the method before
// anything is queued, so the preview on show stays.
void CImageEditWnd::QueueFilter(int effectId, const int* value)
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return;
    std::shared_ptr<CEffectItem> property(EffectItemFactory::GetInstance().Create(effectId));
    if (!property)
        return;
    if (value && !SetFilterValue(*property, *value))
        return;
    QueuePreview(EffectItemFactory::GetInstance().CreateEffect(effectId, workspace, property));
}

void CImageEditWnd::PreviewSharpen(int value)
{
    // Passing the address of a local is enough, because QueueFilter reads the number into the
    // property before it returns.
    QueueFilter(kSharpenId, &value);
}

void CImageEditWnd::PreviewPencilSketch(int value) { QueueFilter(kPencilSketchId, &value); }
void CImageEditWnd::PreviewMosaic(int value) { QueueFilter(kMosaicId, &value); }
void CImageEditWnd::PreviewNoise(int value) { QueueFilter(kNoiseId, &value); }
void CImageEditWnd::PreviewWarm(int value) { QueueFilter(kWarmId, &value); }
void CImageEditWnd::PreviewSoftFocus(int value) { QueueFilter(kSoftFocusId, &value); }
void CImageEditWnd::PreviewEmphasis(int value) { QueueFilter(kEmphasisId, &value); }
void CImageEditWnd::PreviewZoomBlur(int value) { QueueFilter(kZoomBlurId, &value); }
void CImageEditWnd::PreviewPoster(int value) { QueueFilter(kPosterId, &value); }
void CImageEditWnd::PreviewLomo(int value) { QueueFilter(kLomoId, &value); }
void CImageEditWnd::PreviewGreyScale(int value) { QueueFilter(kGreyScaleId, &value); }
void CImageEditWnd::PreviewSepia() { QueueFilter(kSepiaId, nullptr); }
void CImageEditWnd::PreviewInvert() { QueueFilter(kInvertId, nullptr); }

void CImageEditWnd::PreviewCameraPreset(int effectId)
{
    // Ids outside the range are ignored, so 212 (invert) or 229 cannot get in through this entry.
    if (effectId >= kFirstCameraId && effectId <= kLastCameraId)
        QueueFilter(effectId, nullptr);
}

void CImageEditWnd::Undo()
{
    // A preview still under way was started for the state before the step and must not land on the
    // state after it. Redo and RestoreOriginal drop theirs for the same reason.
    DropPreviews();
    CHistoryUndoAction undo;
    RunAction(undo, false);
    // Listeners are told after the action has run, so a panel that reads the image now finds the
    // new state.
    Tell([](IImageEditWindowListener& l) { l.OnUndo(); });
}

void CImageEditWnd::Redo()
{
    DropPreviews();
    CHistoryRedoAction redo;
    RunAction(redo, false);
    Tell([](IImageEditWindowListener& l) { l.OnRedo(); });
}

void CImageEditWnd::RestoreOriginal()
{
    // When m_ask is set it stands in for the message box and has to answer in the same terms, with
    // IDYES for a yes.
    const int answer = m_ask ? m_ask(m_hWnd, kRestoreText, kRestoreCaption, MB_YESNO)
                             : MessageBoxW(m_hWnd, kRestoreText, kRestoreCaption, MB_YESNO);
    // A No keeps the photo as it is: the panels must not reset over it.
    if (answer != IDYES)
        return;
    DropPreviews();
    COriginalRecoveryAction recover;
    RunAction(recover, false);
    Tell([](IImageEditWindowListener& l) { l.OnOriginalRestored(); });
}

void CImageEditWnd::SaveCurrent()
{
    UIInterfaceMgr::SendEditCommand(kCmdSave);
}

void CImageEditWnd::PreviewFrame(const FrameItem& item)
{
    // An empty folder path stands for no frame, so previewing it takes the present frame away.
    // ApplyFrame ignores such an item instead.
    if (item.folderPath.empty()) {
        CancelFrame();
        return;
    }
    CFrameApplyAction action;
    action.SetFrame(item.frameId, item.folderPath, 0);
    RunAction(action, false);
}

void CImageEditWnd::ApplyFrame(const FrameItem& item)
{
    if (item.folderPath.empty())
        return;
    CFrameApplyAction action;
    action.SetFrame(item.frameId, item.folderPath, 0);
    RunAction(action, true);
}

// Removes a frame in two parts: ClearTools takes the tool shapes off the canvas, and CancelPreview
// resets the previewed effect and brings the progress box up to date.
void CImageEditWnd::CancelFrame()
{
    ClearTools();
    CancelPreview();
}

void CImageEditWnd::AddSticker(const std::u16string& path)
{
    CStickerAddAction action;
    // The flag is what separates the two sticker commands: true here adds, false in ReplaceSticker
    // replaces.
    action.SetSticker(path, true);
    RunAction(action, false);
}

void CImageEditWnd::ReplaceSticker(const std::u16string& path)
{
    CStickerAddAction action;
    action.SetSticker(path, false);
    RunAction(action, false);
}

void CImageEditWnd::ApplySticker()
{
    CStickerApplyAction action;
    RunAction(action, true);
}

void CImageEditWnd::ResizeTo(SIZE size, uint32_t preset)
{
    // A preset step names its preset in the history. It is recorded as one only while the
    // preset gives this photo the size asked for (a step replays the preset, not the size);
    // otherwise, and without the panel's presets, it records the explicit size.
    const SIZE image = GetImageSize();
    // The preset is looked up for ids above kSizeField up to kLastPreset; other values give an
    // empty size, which cannot match below.
    const SIZE presetSize = preset > CResizeProperty::kSizeField && preset <= CResizeProperty::kLastPreset
        ? EffectItemFactory::GetInstance().GetResizePreset(int(preset), image).size
        : SIZE {};
    // If the preset gives 1024 x 768 for this photo, a request for 1024 x 768 is recorded as the
    // preset and one for 1000 x 750 as an explicit size. The tests above zero keep a 0 x 0 request
    // from matching the empty size.
    const bool asPreset = presetSize.cx == size.cx && presetSize.cy == size.cy && size.cx > 0 && size.cy > 0;
    CResizeAction action;
    action.SetSize(size, asPreset ? preset : CResizeProperty::kSizeField);
    RunAction(action, true);
}

void CImageEditWnd::ResizeByPercent(int percent)
{
    CResizeAction action;
    action.SetPercent(double(percent));
    RunAction(action, true);
}

// Gives 0 x 0 when no photo is open, so a caller that divides by a side has to check first.
SIZE CImageEditWnd::GetImageSize()
{
    CWorkspace* workspace = GetWorkspace();
    return workspace ? workspace->GetImageSize() : SIZE { 0, 0 };
}

SIZE CImageEditWnd::KeepAspect(int width, int height, bool widthFromHeight)
{
    return KeepAspectRatio(GetImageSize(), width, height, widthFromHeight);
}

// Puts up the red-eye tool in place of the tools on the canvas. If a red-eye tool is already
// current the call does nothing and the radius given is ignored; SetRedEyeRadius is the way to
// change it.
void CImageEditWnd::StartRedEyeTool(int radius)
{
    CWorkspace* workspace = GetWorkspace();
    IEditorToolKit* kit = UIInterfaceMgr::GetToolKit();
    if (!workspace || !kit || dynamic_cast<IRedEyeTool*>(workspace->GetCurrentTool()))
        return;
    // Made before the old tools are cleared, so the canvas keeps what it had when the kit returns
    // no tool.
    std::unique_ptr<IRedEyeTool> tool = kit->MakeRedEyeTool(*workspace, radius);
    if (!tool)
        return;
    workspace->ClearToolShapes();
    workspace->AddToolShape(std::move(tool));
    // Comes last, so that a mark left by swapping the tools does not count as an edit.
    workspace->SetModified(false);
}

void CImageEditWnd::StopRedEyeTool()
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return;
    workspace->ClearToolShapes();
    workspace->SetModified(false);
}

// Resizes the current red-eye tool or, when no tool is current, starts one with this radius. A
// current tool of another kind is left alone and the radius is ignored.
void CImageEditWnd::SetRedEyeRadius(int radius)
{
    CWorkspace* workspace = GetWorkspace();
    if (!workspace)
        return;
    if (auto* tool = dynamic_cast<IRedEyeTool*>(workspace->GetCurrentTool())) {
        // The tool takes a width and a height, each twice the radius: 15 becomes 30 x 30.
        tool->SetSize({ 2 * radius, 2 * radius });
        workspace->SetModified(false);
    } else if (!workspace->GetCurrentTool()) {
        StartRedEyeTool(radius);
    }
}

void CImageEditWnd::ApplyRedEye()
{
    CRemoveRedEyeAction action;
    RunAction(action, true);
}

void CImageEditWnd::PreviewRedEye()
{
    CRemoveRedEyeAction action;
    RunAction(action, false);
}

void CImageEditWnd::SetCropPercent(CCutProperty& property, int percent)
{
    // Without a workspace GetImageSize would give 0 x 0 and the percentage would have nothing to
    // scale.
    if (!GetWorkspace())
        return;
    const SIZE image = GetImageSize();
    const SIZE crop = CCutUiToWorkspaceControler::ScaleCutSize(property, image.cx, image.cy, percent);
    CCutAction action;
    action.SetMode(CCutAction::kAdd);
    action.SetSize(crop.cx, crop.cy);
    RunAction(action, false);
}

void CImageEditWnd::SetCropRatio(CCutProperty& property)
{
    CCutAction action;
    action.SetMode(CCutAction::kRatio);
    action.SetRatio(property.GetRatio());
    RunAction(action, false);
}

// Sets no mode, so the action keeps the one it starts with, and passes the two sides without a
// ratio.
void CImageEditWnd::SetCropSize(CCutProperty& property)
{
    CCutAction action;
    action.SetSize(property.GetCropWidth(), property.GetCropHeight());
    RunAction(action, false);
}

// Sends the ratio and both sides. SetCropHeight sends the same values, so the mode is what tells
// the action which of the two commands it is serving.
void CImageEditWnd::SetCropWidth(CCutProperty& property)
{
    CCutAction action;
    action.SetMode(CCutAction::kSizeByWidth);
    action.SetRatio(property.GetRatio());
    action.SetSize(property.GetCropWidth(), property.GetCropHeight());
    RunAction(action, false);
}

void CImageEditWnd::SetCropHeight(CCutProperty& property)
{
    CCutAction action;
    action.SetMode(CCutAction::kSizeByHeight);
    action.SetRatio(property.GetRatio());
    action.SetSize(property.GetCropWidth(), property.GetCropHeight());
    RunAction(action, false);
}

void CImageEditWnd::ApplyCrop(CCutProperty& property)
{
    CCutAction action;
    action.SetMode(CCutAction::kApply);
    action.SetProperty(property);
    RunAction(action, true);
    // Read after the cut, so the resize target follows the cropped size and not the old one.
    ReportImageSize();
}

void CImageEditWnd::AddFigure(const FigureDescription& description)
{
    CWorkspace* workspace = GetWorkspace();
    // The action is given the workspace itself, so it is not built without one.
    if (!workspace)
        return;
    CFigureAddAction action(description.kind, workspace, description.text, description.shape);
    RunAction(action, false);
}

bool CImageEditWnd::IsFigureToolCurrent()
{
    CWorkspace* workspace = GetWorkspace();
    return workspace && dynamic_cast<IFigureTool*>(workspace->GetCurrentTool());
}

// Gate for the figure settings: an edit runs when the current tool is a figure and is dropped
// otherwise, so the setters below can be called with no figure selected. The action lives on the
// caller's stack and must be finished with when the call returns.
void CImageEditWnd::RunFigureEdit(IWorkspaceAction& action)
{
    if (IsFigureToolCurrent())
        RunAction(action, false);
}

void CImageEditWnd::EditFigure(const FigureDescription& description)
{
    // Text and shape are replaced together; the description's kind is not passed on.
    CFigureEditAction action(description.text, description.shape);
    RunFigureEdit(action);
}

void CImageEditWnd::SetOutlineOn(bool on)
{
    // The value's type goes with the setting: switches pass int, colours COLORREF, and line width,
    // opacity and font size float. The casts keep to that, so a new setter needs the type that
    // fits its setting.
    CFigureEditAction action(CFigureEditAction::kOutlineOn, int(on));
    RunFigureEdit(action);
}

void CImageEditWnd::SetFillOn(bool on)
{
    CFigureEditAction action(CFigureEditAction::kFillOn, int(on));
    RunFigureEdit(action);
}

void CImageEditWnd::SetFillColor(COLORREF colour)
{
    CFigureEditAction action(CFigureEditAction::kFillColour, colour);
    RunFigureEdit(action);
}

void CImageEditWnd::SetOutlineColor(COLORREF colour)
{
    CFigureEditAction action(CFigureEditAction::kOutlineColour, colour);
    RunFigureEdit(action);
}

void CImageEditWnd::SetLineWidth(float width)
{
    CFigureEditAction action(CFigureEditAction::kLineWidth, width);
    RunFigureEdit(action);
}

void CImageEditWnd::SetOpacity(int percent)
{
    CFigureEditAction action(CFigureEditAction::kOpacity, float(percent));
    RunFigureEdit(action);
}

void CImageEditWnd::ApplyFigure()
{
    CFigureApplyAction action;
    RunAction(action, true);
}

// The text settings go to the current figure tool, or else to the signature stamp.
void CImageEditWnd::SetBold(bool on)
{
    // A current figure tool wins even when a signature stamp is on the canvas as well. The check
    // is already made here, so the action goes straight to RunAction instead of through
    // RunFigureEdit. The text setters that follow take the same two routes.
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kBold, int(on));
        RunAction(action, false);
    } else {
        RunSigningEdit(CFigureEditAction::kBold, int(on), {});
    }
}

void CImageEditWnd::SetUnderline(bool on)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kUnderline, int(on));
        RunAction(action, false);
    } else {
        RunSigningEdit(CFigureEditAction::kUnderline, int(on), {});
    }
}

void CImageEditWnd::SetItalic(bool on)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kItalic, int(on));
        RunAction(action, false);
    } else {
        RunSigningEdit(CFigureEditAction::kItalic, int(on), {});
    }
}

void CImageEditWnd::SetStrikeout(bool on)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kStrikeout, int(on));
        RunAction(action, false);
    } else {
        RunSigningEdit(CFigureEditAction::kStrikeout, int(on), {});
    }
}

void CImageEditWnd::SetTextColor(COLORREF colour)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kTextColour, colour);
        RunAction(action, false);
    } else {
        // The signing edit carries its number as int. A COLORREF keeps its top byte zero, so the
        // largest colour, 0x00FFFFFF, is 16777215 and fits.
        RunSigningEdit(CFigureEditAction::kTextColour, int(colour), {});
    }
}

void CImageEditWnd::SetFontSize(int size)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kFontSize, float(size));
        RunAction(action, false);
    } else {
        RunSigningEdit(CFigureEditAction::kFontSize, size, {});
    }
}

void CImageEditWnd::SetFontFace(const std::u16string& face)
{
    if (IsFigureToolCurrent()) {
        CFigureEditAction action(CFigureEditAction::kFontFace, face);
        RunAction(action, false);
    } else {
        // The face travels in the text argument; the number is just a filler here.
        RunSigningEdit(CFigureEditAction::kFontFace, 0, face);
    }
}

// Tells whether the stamp added last is still on the current canvas. The workspace holds the tool
// and may have dropped it, so the pointer is looked up there and not followed here. A failed
// lookup, also after a switch to another photo, clears the pointer, so asking can change state.
bool CImageEditWnd::HasSigningTool()
{
    CWorkspace* workspace = GetWorkspace();
    if (m_signingTool && workspace && workspace->HasToolShape(m_signingTool))
        return true;
    m_signingTool = nullptr;
    return false;
}

// Changes a setting of the existing stamp and does nothing without one. The signature data is
// passed as null, because the edit carries a setting and not a new signature.
void CImageEditWnd::RunSigningEdit(int kind, int number, const std::u16string& text)
{
    IEditorToolKit* kit = UIInterfaceMgr::GetToolKit();
    if (!kit || !HasSigningTool())
        return;
    if (std::unique_ptr<IWorkspaceAction> action = kit->MakeSigningEditAction(kind, number, text, nullptr))
        RunAction(*action, false);
}

void CImageEditWnd::AddSignature(int kind, std::shared_ptr<SignatureData> data)
{
    IEditorToolKit* kit = UIInterfaceMgr::GetToolKit();
    if (!kit || !GetWorkspace())
        return;
    // With a stamp already on the canvas the new data goes into that one instead of adding a
    // second, and kind plays no part.
    if (HasSigningTool()) {
        if (std::unique_ptr<IWorkspaceAction> action = kit->MakeSigningEditAction(0, 0, {}, data))
            RunAction(*action, false);
        return;
    }
    // Receives the new tool's address by way of the add action. It is read after RunAction, since
    // the action may fill it in while it runs; if it stays null, HasSigningTool simply answers no.
    ISigningTool* added = nullptr;
    std::unique_ptr<IWorkspaceAction> action = kit->MakeSigningAddAction(kind, data, &added);
    if (!action)
        return;
    RunAction(*action, false);
    m_signingTool = added;
}

void CImageEditWnd::ApplySignature(int kind, int placement)
{
    IEditorToolKit* kit = UIInterfaceMgr::GetToolKit();
    if (!kit)
        return;
    // m_signingTool is left as it is; if applying takes the stamp off the canvas, the next
    // HasSigningTool notices and clears it.
    if (std::unique_ptr<IWorkspaceAction> action = kit->MakeSigningApplyAction(kind, placement))
        RunAction(*action, true);
}

// Goes to the signature stamp alone; unlike the text settings, it does not try a figure tool
// first.
void CImageEditWnd::SetPlacement(int preset)
{
    RunSigningEdit(8, preset, {});
}

void CImageEditWnd::SetResizeTarget(int width, int height)
{
    // The panel is optional: with no listener registered the size is dropped.
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener())
        info->SetResizeTarget(width, height);
}

void CImageEditWnd::ClearResizeTarget()
{
    if (IWorkspaceToolInfo* info = UIInterfaceMgr::GetCanvasSizeListener())
        info->ClearResizeTarget();
}

} // namespace editor
