#pragma once

// The process-wide registry of type names behind Object::IsKindOf.

#include "xamlui/Object.h"

#include <memory>
#include <string>
#include <vector>

namespace XamlUi {

// One registration: the type registered under a base (or under itself).
struct TypePair {
    std::u16string baseName;
    std::u16string typeName;
};

class TypeManager : public Object {
public:
    // Created empty on first use; ReleaseInstance deletes it, a later GetInstance starts empty.
    static TypeManager* GetInstance();
    static void ReleaseInstance();

    std::u16string GetTypeName() const override { return u"XamlUi::TypeManager"; }

    // Appends one pair; duplicates are kept.
    void Register(std::u16string_view baseName, std::u16string_view typeName);
    // Replaces `out` with the pairs in registration order (the registry keeps them).
    void GetTypePairs(std::vector<const TypePair*>& out) const;
    // The framework's own types: (type, type) then (base, type) for each row, 52 pairs.
    void RegisterBuiltinTypes();

    bool Holds(std::u16string_view baseName, std::u16string_view typeName) const;

private:
    TypeManager() = default;
    std::vector<std::unique_ptr<TypePair>> m_pairs;
};

} // namespace XamlUi
