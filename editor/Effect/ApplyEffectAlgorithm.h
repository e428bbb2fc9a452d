#pragma once

// Apply strategies: how an effect function reaches the pixels of a canvas's working layer and
// how its result comes back as the new layer and, when recorded, as a history record.
//
// The computing step (RunChain) touches nothing but the image it is given, so it may run off the
// canvas's thread (see CEffectJob); replacing the layer and recording happen on the canvas's own
// thread.

#include "ObjectManager/IHistory.h"
#include "wintypes.h"

#include <memory>
#include <vector>

namespace editor {

class CStateEffectFunction;
class CSurface;
class CWorkspace;
struct EffectJobState;

class IApplyEffectAlgorithm {
public:
    explicit IApplyEffectAlgorithm(CStateEffectFunction* effect)
        : m_effect(effect)
    {
    }
    virtual ~IApplyEffectAlgorithm() = default;

    // The owner's chain (itself, or a macro's effects) on the canvas's working layer.
    virtual HistoryPtr ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh);
    // Runs the chain on `image`, which the strategy may change or drop; the result, or null when
    // an effect failed or was stopped.
    virtual std::unique_ptr<CSurface> RunChain(std::unique_ptr<CSurface> image,
        const std::vector<CStateEffectFunction*>& chain, EffectJobState* job) = 0;
    // Whether RunChain can run away from the canvas (the region strategy needs the canvas's tool).
    virtual bool CanRunDetached() const { return true; }

protected:
    CStateEffectFunction* Effect() const { return m_effect; }
    // Records the result and puts it on the canvas; the common end of every strategy.
    HistoryPtr Commit(CWorkspace* workspace, int index, std::unique_ptr<CSurface> result, bool record,
        const bool* refresh);

private:
    CStateEffectFunction* m_effect;
};

// The whole image, changed in place (the default).
class CApplyEffectLeadTools : public IApplyEffectAlgorithm {
public:
    using IApplyEffectAlgorithm::IApplyEffectAlgorithm;
    std::unique_ptr<CSurface> RunChain(std::unique_ptr<CSurface> image,
        const std::vector<CStateEffectFunction*>& chain, EffectJobState* job) override;
};

// The whole image, each effect making a new one (resize, rotations, camera presets).
class CApplyEffectGdiPlus : public IApplyEffectAlgorithm {
public:
    using IApplyEffectAlgorithm::IApplyEffectAlgorithm;
    std::unique_ptr<CSurface> RunChain(std::unique_ptr<CSurface> image,
        const std::vector<CStateEffectFunction*>& chain, EffectJobState* job) override;
};

// Strategies that work on the canvas itself: they have no chain of their own to run elsewhere.
class CApplyEffectOnCanvas : public IApplyEffectAlgorithm {
public:
    using IApplyEffectAlgorithm::IApplyEffectAlgorithm;
    std::unique_ptr<CSurface> RunChain(std::unique_ptr<CSurface> image,
        const std::vector<CStateEffectFunction*>& chain, EffectJobState* job) override;
    bool CanRunDetached() const override { return false; }
};

// The rectangle of the canvas's current tool; the working copy keeps what earlier unrecorded
// applications did.
class CApplyEffectPartLeadTools : public CApplyEffectOnCanvas {
public:
    using CApplyEffectOnCanvas::CApplyEffectOnCanvas;
    HistoryPtr ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh) override;
};

// No processing: records the working layer as it is.
class CApplyEffectFromLayer : public CApplyEffectOnCanvas {
public:
    using CApplyEffectOnCanvas::CApplyEffectOnCanvas;
    HistoryPtr ApplyToWorkspace(CWorkspace* workspace, bool record, const bool* refresh) override;
};

} // namespace editor
