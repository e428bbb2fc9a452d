#pragma once

// A preview computed away from the canvas's thread. The canvas's thread prepares it (a copy of
// the working layer), a worker computes it (only the pixels of that copy: no window, no history,
// no canvas call) and the canvas's thread commits it: replaces the layer, makes the function the
// last previewed one and asks for a repaint. A job holds its canvas alive; it is dropped when it
// was cancelled (a newer preview, a closing canvas) or its canvas is no longer the current one.
//
// When the canvas shows the photo shrunk to at most half its pixels, a job first computes the
// shown size: its commit puts that picture on the canvas (`CWorkspace::ShowPreviewPicture`) and
// takes the full-size copy, and the job is computed again for the layer. Only the full-size
// result becomes the layer, so applying and saving see the same pixels as without the first
// step.

#include "Effect/CBaseEffectFunction.h"

#include <memory>

namespace editor {

class CBitmapLayer;
class CSurface;
class CWorkspace;

class CEffectJob {
public:
    enum class CommitResult {
        Dropped,
        // The shown-size picture is on the canvas: queue the job again for the full size.
        Shown,
        Done,
    };

    // Null when the function cannot run detached or the canvas has no working layer.
    static std::shared_ptr<CEffectJob> Prepare(
        std::shared_ptr<CWorkspace> workspace, std::shared_ptr<CStateEffectFunction> function);
    ~CEffectJob();

    // Worker thread. False when stopped or failed.
    bool Compute();
    // Canvas thread. Dropped (nothing changed) when cancelled, failed, `current` is not the job's
    // canvas, or the canvas's working copy changed since the job was prepared.
    CommitResult Commit(const CWorkspace* current, const bool* redraw);
    void Cancel() { m_state.cancel.store(true); }
    bool IsCancelled() const { return m_state.cancel.load(); }
    int GetPercent() const { return m_state.percent.load(); }
    // Computing the full size after its shown-size picture was shown.
    bool IsRefining() const { return m_refining; }
    const std::shared_ptr<CWorkspace>& GetWorkspace() const { return m_workspace; }

private:
    CEffectJob() = default;

    std::shared_ptr<CWorkspace> m_workspace;
    std::shared_ptr<CStateEffectFunction> m_function;
    int m_index { 0 };
    uint64_t m_generation { 0 };
    bool m_shrunk { false };
    SIZE m_shrunkSize {};
    // The current layer the shown size was taken from while the canvas had no working copy yet.
    const CBitmapLayer* m_source { nullptr };
    bool m_refining { false };
    std::unique_ptr<CSurface> m_image;
    std::unique_ptr<CSurface> m_result;
    EffectJobState m_state;
};

} // namespace editor
