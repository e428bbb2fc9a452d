#pragma once

// The edit actions that move the history or change the whole picture: undo, redo, apply the
// previewed step, reset a preview, back to the original, colour corrections, rotations, resize
// and red-eye removal.

#include "Action/IWorkspaceAction.h"
#include "wintypes.h"

#include <memory>
#include <string>
#include <vector>

namespace editor {

class CResizeProperty;
class CStateEffectFunction;

struct HueStep {
    static constexpr int kBrightness = 1;
    static constexpr int kLevel = 2;
    static constexpr int kContrast = 3;
    static constexpr int kSaturation = 4;
    static constexpr int kTemperature = 5;
    int value { 0 };
    int kind { 0 };
};

struct RotationStep {
    static constexpr int kTiny = 5;
    double angle { 0.0 };
    COLORREF background { 0xFFFFFF };
    bool keepSize { true };
    int kind { 0 };
};

class CHistoryUndoAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

class CHistoryRedoAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

// Records the last previewed function, when it is not recorded yet.
class CEffectApplyAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

// Drops the preview: the newest record's image comes back.
class CEffectResetAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

class COriginalRecoveryAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

// The colour corrections set in the colour panel, as one macro; always a preview.
class CImageHueAction : public IWorkspaceAction {
public:
    void SetSteps(const std::vector<HueStep>& steps) { m_steps = steps; }
    // The steps as one function for the canvas (null when none is valid); the steps are used up.
    std::shared_ptr<CStateEffectFunction> MakeFunction(CWorkspace* workspace);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::vector<HueStep> m_steps;
};

// Quarter turns, flips and free rotations, as one macro; always a preview.
class CRotateAction : public IWorkspaceAction {
public:
    void SetSteps(const std::vector<RotationStep>& steps) { m_steps = steps; }
    // The steps as one function for the canvas (null when none is valid); the steps are used up.
    std::shared_ptr<CStateEffectFunction> MakeFunction(CWorkspace* workspace);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::vector<RotationStep> m_steps;
};

class CResizeAction : public IWorkspaceAction {
public:
    CResizeAction();
    ~CResizeAction() override;
    void SetSize(SIZE size, uint32_t preset);
    void SetPercent(double percent);
    void SetFileSize(uint32_t bytes);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::shared_ptr<CResizeProperty> m_property;
};

class CResizeLayoutProperty;

// The collage canvas size chosen in the layout size panel.
class CResizeLayoutAction : public IWorkspaceAction {
public:
    explicit CResizeLayoutAction(std::shared_ptr<CResizeLayoutProperty> property)
        : m_property(std::move(property))
    {
    }
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::shared_ptr<CResizeLayoutProperty> m_property;
};

class CRemoveRedEyeAction : public IWorkspaceAction {
public:
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;
};

class CFrameProperty;

// The frame chosen in the frame panel.
class CFrameApplyAction : public IWorkspaceAction {
public:
    CFrameApplyAction();
    ~CFrameApplyAction() override;
    void SetFrame(uint32_t frameId, const std::u16string& folderPath, int kind);
    void PerformAction(HistoryPtr& result, CWorkspace* workspace, const bool* record, const bool* redraw) override;

private:
    std::shared_ptr<CFrameProperty> m_property;
};

} // namespace editor
