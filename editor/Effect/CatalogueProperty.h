#pragma once

// What the effect catalogue's properties and effect functions share: one value checked against
// its range and mirrored into a value slot, the range log, and an effect function named after
// its property.

#include "Effect/CBaseEffectFunction.h"
#include "Effect/CEffectItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace editor {

// The member of a value slot a value is mirrored into.
enum class SlotKind { Int, Uint, Ushort };

// Logs a value refused by a property: the range and the value.
void LogRangeRejected(int64_t low, int64_t high, int64_t value);

// A property of one value in slot 1 with a valid range; a value outside it is logged and
// refused.
class CRangeProperty : public CEffectItem {
public:
    CRangeProperty(SlotKind kind, int64_t low, int64_t high, int64_t initial);
    bool SetValue(int64_t value);
    int64_t GetValue() const { return m_value; }
    int Restore() override;
    int WriteValue(Json::Value& array) const override;
    std::u16string ToText() const override;

protected:
    void Mirror();

private:
    SlotKind m_kind;
    int64_t m_low;
    int64_t m_high;
    int64_t m_value;
};

// An effect function whose name is its property's display name and whose text is the
// property's text.
class CPropertyEffect : public CStateEffectFunction {
public:
    CPropertyEffect(CWorkspace* workspace, std::shared_ptr<CEffectItem> property, const std::u16string& name)
        : CStateEffectFunction(workspace, std::move(property), name)
    {
    }
    std::u16string GetName() const override;
    std::u16string GetText() const override;

protected:
    // The property as its own class, or null.
    template <typename T> T* Property() const { return dynamic_cast<T*>(GetProperty()); }
};

// A number as the history list shows it: plain decimal; a double with six significant digits
// and no trailing zeros.
std::u16string DecimalText(long long value);
std::u16string RealText(double value);

// Appends {"key": value} to a JSON array.
void AppendTyped(Json::Value& array, const char* key, const Json::Value& value);

} // namespace editor
