#pragma once

// The root of the framework's classes: every object can name its type, and kind tests go
// through the type registry (TypeManager) rather than the language's type information.

#include <string>
#include <string_view>

namespace XamlUi {

class Object {
public:
    virtual ~Object() = default;
    // The namespace-qualified class name, e.g. u"XamlUi::FontManager".
    virtual std::u16string GetTypeName() const { return u"XamlUi::Object"; }
    virtual std::u16string ToString() const { return GetTypeName(); }

    // True when the registry holds the pair (baseName, GetTypeName()). Registered pairs only:
    // there is no walk up a chain of bases. Exact, case-sensitive.
    bool IsKindOf(std::u16string_view baseName) const;
    // This object when IsKindOf holds, else null.
    Object* AsKindOf(std::u16string_view baseName);
    const Object* AsKindOf(std::u16string_view baseName) const;
};

} // namespace XamlUi
