/*
 * Keeps a ranged number and its copy in value slot 1 in step, and turns values into history text
 * and typed JSON. SetValue is the gate: it checks the range, stores the number and mirrors it into
 * the slot, and Restore goes back through it. The slot kind picks the member used for mirroring,
 * restoring and writing alike.
 */
#include "Effect/CatalogueProperty.h"

#include "common/log/CLogEntry.h"

#include <json/json.h>

#include <cstdio>
#include <cstring>

using namespace common;

namespace editor {

void LogRangeRejected(int64_t low, int64_t high, int64_t value)
{
    ZP_LOG() << u"값 설정 범위 초과. 범위 : " << (long long)low << u" ~ " << (long long)high << u" 설정된 값 : "
             << (long long)value;
}

std::u16string DecimalText(long long value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

std::u16string RealText(double value)
{
    // %g switches to an exponent for large values: 0.50 gives 0.5, but 1234567 gives 1.23457e+06.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

void AppendTyped(Json::Value& array, const char* key, const Json::Value& value)
{
    Json::Value object(Json::objectValue);
    object[key] = value;
    array.append(object);
}

CRangeProperty::CRangeProperty(SlotKind kind, int64_t low, int64_t high, int64_t initial)
    : m_kind(kind)
    , m_low(low)
    , m_high(high)
    , m_value(initial)
{
    // The slot carries the default too, so that a copy restores what the property held.
    Mirror();
}

bool CRangeProperty::SetValue(int64_t value)
{
    // Both ends of the range are valid. A refused value leaves m_value and the slot untouched.
    if (value < m_low || value > m_high) {
        LogRangeRejected(m_low, m_high, value);
        return false;
    }
    m_value = value;
    Mirror();
    return true;
}

void CRangeProperty::Mirror()
{
    EffectValue& slot = Slot(1);
    switch (m_kind) {
    // The casts narrow from 64 bits, so the constructor's range must fit the slot kind: 70000 as a
    // ushort would be stored as 4464.
    case SlotKind::Int: slot.intValue = int32_t(m_value); break;
    case SlotKind::Uint: slot.uintValue = uint32_t(m_value); break;
    case SlotKind::Ushort: slot.ushortValue = uint16_t(m_value); break;
    }
}

// After a refusal Mirror writes m_value back, so slot and property agree again; the result is 1
// either way.
int CRangeProperty::Restore()
{
    const EffectValue& slot = Slot(1);
    int64_t stored = 0;
    switch (m_kind) {
    case SlotKind::Int: stored = slot.intValue; break;
    case SlotKind::Uint: stored = slot.uintValue; break;
    case SlotKind::Ushort: stored = slot.ushortValue; break;
    }
    // Slots come from quick-edit files too: a value the property could never be set to is
    // refused like a set, and the property keeps the one it had.
    if (!SetValue(stored))
        Mirror();
    return 1;
}

int CRangeProperty::WriteValue(Json::Value& array) const
{
    switch (m_kind) {
    case SlotKind::Int: AppendTyped(array, "int", Json::Value(Json::Int(m_value))); break;
    case SlotKind::Uint: AppendTyped(array, "uint", Json::Value(Json::UInt(m_value))); break;
    case SlotKind::Ushort: AppendTyped(array, "ushort", Json::Value(Json::UInt(m_value))); break;
    }
    return 1;
}

std::u16string CRangeProperty::ToText() const
{
    return DecimalText(m_value);
}

std::u16string CPropertyEffect::GetName() const
{
    // Without a property the name given to the function itself is used.
    return GetProperty() ? GetProperty()->GetName() : CStateEffectFunction::GetName();
}

std::u16string CPropertyEffect::GetText() const
{
    return GetProperty() ? GetProperty()->ToText() : std::u16string();
}

} // namespace editor
