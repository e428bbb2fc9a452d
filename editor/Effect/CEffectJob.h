#pragma once

// A preview computed away from the canvas's thread. The canvas's thread prepares it (a copy of
// the working layer), a worker computes it (only the pixels of that copy: no window, no history,
// no canvas call) and the canvas's thread commits it: replaces the layer, makes the function the
// last previewed one and asks for a repaint. A job holds its canvas alive; it is dropped when it
// was cancelled (a newer preview, a closing canvas) or its canvas is no longer the current one.

#include "Effect/CBaseEffectFunction.h"

#include <memory>

namespace editor {

class CSurface;
class CWorkspace;

class CEffectJob {
public:
    // Null when the function cannot run detached or the canvas has no working layer.
    static std::shared_ptr<CEffectJob> Prepare(
        std::shared_ptr<CWorkspace> workspace, std::shared_ptr<CStateEffectFunction> function);
    ~CEffectJob();

    // Worker thread. False when stopped or failed.
    bool Compute();
    // Canvas thread. False (nothing changed) when cancelled, failed, `current` is not the job's
    // canvas, or the canvas's working copy changed since the job was prepared.
    bool Commit(const CWorkspace* current, const bool* redraw);
    void Cancel() { m_state.cancel.store(true); }
    bool IsCancelled() const { return m_state.cancel.load(); }
    int GetPercent() const { return m_state.percent.load(); }
    const std::shared_ptr<CWorkspace>& GetWorkspace() const { return m_workspace; }

private:
    CEffectJob() = default;

    std::shared_ptr<CWorkspace> m_workspace;
    std::shared_ptr<CStateEffectFunction> m_function;
    int m_index { 0 };
    uint64_t m_generation { 0 };
    std::unique_ptr<CSurface> m_image;
    std::unique_ptr<CSurface> m_result;
    EffectJobState m_state;
};

} // namespace editor
