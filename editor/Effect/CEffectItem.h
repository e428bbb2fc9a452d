#pragma once

// The parameters of one effect step: the base of every effect property, and on its own the
// neutral form of a quick-edit step (id, display name, four typed value slots, children).

#include "wintypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Json {
class Value;
}

namespace editor {

// One typed value slot; each member is read by the value types that use it.
struct EffectValue {
    bool boolValue { false };
    uint16_t ushortValue { 0 };
    int32_t intValue { 0 };
    uint32_t uintValue { 0 };
    COLORREF colorValue { 0 };
    double doubleValue { 0.0 };
    POINT pointValue {};
    SIZE sizeValue {};
    RECT rectValue {};
};

class CEffectItem {
public:
    static constexpr int kSlots = 4;

    CEffectItem() = default;
    CEffectItem(const CEffectItem&) = default;
    CEffectItem& operator=(const CEffectItem&) = default;
    virtual ~CEffectItem() = default;

    // Rebuilds the property's own fields from its value slots.
    virtual int Restore() { return 0; }
    // Appends the property's values to a JSON array, one typed object per value.
    virtual int WriteValue(Json::Value& array) const;
    virtual std::u16string ToText() const { return {}; }

    // Copies id, name, slots and quick-edit flag; children are appended as plain items.
    void CopyTo(CEffectItem& target) const;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }
    std::vector<CEffectItem>& GetChildren() { return m_children; }
    const std::vector<CEffectItem>& GetChildren() const { return m_children; }
    // Slots are numbered 1 to 4.
    EffectValue& Slot(int n) { return m_slots[size_t(n - 1)]; }
    const EffectValue& Slot(int n) const { return m_slots[size_t(n - 1)]; }
    int GetQuickEditable() const { return m_quickEditable; }
    void SetQuickEditable(int value) { m_quickEditable = value; }

private:
    int m_id { 0 };
    std::u16string m_name;
    std::vector<CEffectItem> m_children;
    std::array<EffectValue, kSlots> m_slots {};
    int m_quickEditable { 1 };
};

} // namespace editor
