#pragma once

// The root of the framework's classes: every object can name its type.

#include <string>

namespace XamlUi {

class Object {
public:
    virtual ~Object() = default;
    // The namespace-qualified class name, e.g. u"XamlUi::FontManager".
    virtual std::u16string GetTypeName() const { return u"XamlUi::Object"; }
    virtual std::u16string ToString() const { return GetTypeName(); }
};

} // namespace XamlUi
