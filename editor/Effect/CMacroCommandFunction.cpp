/*
 * Runs a list of effects as one step. Execute hands the canvas to the apply strategy, and GetChain
 * supplies the effects in list order, the order in which they were added or last replaced. The
 * list shares ownership of its effects, so the chain's raw pointers hold only while the list keeps
 * them.
 */
#include "Effect/CMacroCommandFunction.h"

#include "Effect/ApplyEffectAlgorithm.h"

#include <algorithm>
#include <typeinfo>

namespace editor {

CMacroCommandFunction::CMacroCommandFunction(CWorkspace* workspace)
    : CStateEffectFunction(workspace, u"Macro Effect")
{
}

std::u16string CMacroCommandFunction::GetText() const
{
    std::u16string text;
    for (size_t i = 0; i < m_effects.size(); ++i) {
        if (i)
            text += u", ";
        text += m_effects[i]->GetName() + u" " + m_effects[i]->GetText();
    }
    return text;
}

HistoryPtr CMacroCommandFunction::Execute(CWorkspace* workspace, const bool* record, const bool* refresh)
{
    // No states are saved: undoing a macro step brings the image back through the records.
    if (m_effects.empty())
        return nullptr;
    // A null record counts as not recording.
    return GetApplyEffectAlgorithm().ApplyToWorkspace(workspace, record && *record, refresh);
}

std::vector<CStateEffectFunction*> CMacroCommandFunction::GetChain()
{
    std::vector<CStateEffectFunction*> chain;
    for (const auto& effect : m_effects)
        chain.push_back(effect.get());
    return chain;
}

void CMacroCommandFunction::AddEffect(const std::shared_ptr<CStateEffectFunction>& effect)
{
    if (effect)
        m_effects.push_back(effect);
}

void CMacroCommandFunction::ReplaceEffectOfSameType(const std::shared_ptr<CStateEffectFunction>& effect)
{
    if (!effect)
        return;
    // typeid of the object gives its exact class, so an effect of a base or derived class does not
    // match.
    const std::type_info& type = typeid(*effect);
    m_effects.erase(std::remove_if(m_effects.begin(), m_effects.end(),
                        [&](const auto& e) { return typeid(*e) == type; }),
        m_effects.end());
    // The new effect goes to the end: replacing A in A, B gives B, A.
    m_effects.push_back(effect);
}

bool CMacroCommandFunction::HasEffectOfSameType(const CStateEffectFunction& effect) const
{
    const std::type_info& type = typeid(effect);
    return std::any_of(m_effects.begin(), m_effects.end(), [&](const auto& e) { return typeid(*e) == type; });
}

} // namespace editor
