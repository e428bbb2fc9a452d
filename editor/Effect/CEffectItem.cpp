/*
 * Copies an effect step into its neutral form; the base property writes no JSON values.
 */
#include "Effect/CEffectItem.h"

namespace editor {

int CEffectItem::WriteValue(Json::Value&) const
{
    return 0;
}

void CEffectItem::CopyTo(CEffectItem& target) const
{
    target.m_id = m_id;
    target.m_name = m_name;
    target.m_slots = m_slots;
    target.m_quickEditable = m_quickEditable;
    for (const CEffectItem& child : m_children) {
        // A plain item keeps the base fields, not the derived class.
        CEffectItem plain;
        child.CopyTo(plain);
        target.m_children.push_back(plain);
    }
}

} // namespace editor
