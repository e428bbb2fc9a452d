#pragma once

// Several effect functions applied as one step: the picture is taken once, every effect of the
// list runs on it in order, and the result is one layer and, when recorded, one record.

#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectItem.h"

#include <memory>
#include <vector>

namespace editor {

class CMacroCommandFunction : public CStateEffectFunction {
public:
    explicit CMacroCommandFunction(CWorkspace* workspace);

    int IsQuickEditable() const override { return m_quickEditable; }
    std::u16string GetText() const override;
    HistoryPtr Execute(CWorkspace* workspace, const bool* record, const bool* refresh) override;
    std::vector<CStateEffectFunction*> GetChain() override;

    void AddEffect(const std::shared_ptr<CStateEffectFunction>& effect);
    // Drops every effect of the same class first.
    void ReplaceEffectOfSameType(const std::shared_ptr<CStateEffectFunction>& effect);
    bool HasEffectOfSameType(const CStateEffectFunction& effect) const;
    int GetEffectCount() const { return int(m_effects.size()); }
    std::shared_ptr<CStateEffectFunction> GetEffect(int index) const { return m_effects.at(size_t(index)); }
    CEffectItem& GetGroupItem() { return m_group; }

private:
    std::vector<std::shared_ptr<CStateEffectFunction>> m_effects;
    int m_quickEditable { 1 };
    CEffectItem m_group;
};

} // namespace editor
