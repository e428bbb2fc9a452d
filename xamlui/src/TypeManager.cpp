/*
 * Answers whether an object is of a named kind by looking up names in a flat list of base and type
 * pairs. RegisterBuiltinTypes fills the list from a constant table, and Register adds single
 * pairs. Object::IsKindOf sends its type name to the one shared TypeManager, which scans the list.
 * A pair has to be registered before a test can find it.
 */
#include "xamlui/TypeManager.h"

namespace XamlUi {

namespace {

TypeManager* g_typeManager = nullptr;

struct BuiltinType {
    const char16_t* type;
    const char16_t* bases[2];
};

// Data, not the class tree: the factory manager sits under the factory base, and the kind
// test of FrameworkElement's window side is a name of its own.
constexpr BuiltinType kBuiltinTypes[] = {
    { u"XamlUi::Object", {} },
    { u"XamlUi::TypeManager", { u"XamlUi::Object" } },
    { u"XamlUi::LogManager", { u"XamlUi::Object" } },
    { u"XamlUi::XElement", { u"XamlUi::Object" } },
    { u"XamlUi::XAttribute", { u"XamlUi::Object" } },
    { u"XamlUi::XamlLoader", { u"XamlUi::Object" } },
    { u"XamlUi::FrameworkElementFactory", { u"XamlUi::Object" } },
    { u"XamlUi::XamlFeFactory", { u"XamlUi::FrameworkElementFactory" } },
    { u"XamlUi::FeFatoriesManager", { u"XamlUi::FrameworkElementFactory" } },
    { u"XamlUi::Presenter", { u"XamlUi::Object" } },
    { u"XamlUi::TextPresenter", { u"XamlUi::Presenter" } },
    { u"XamlUi::Image1Presenter", { u"XamlUi::Presenter" } },
    { u"XamlUi::SolidBrushPresenter", { u"XamlUi::Presenter" } },
    { u"XamlUi::FrameworkElement", { u"XamlUi::Object", u"CWindowImpl<FrameworkElement>" } },
    { u"XamlUi::Grid", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::Image", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::TextBlock", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::TextBox", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::Button", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::CheckBox", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::ComboBox", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::RadioButton", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::LocalControl", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::StackPanel", { u"XamlUi::FrameworkElement" } },
    { u"XamlUi::EventArgs", { u"XamlUi::Object" } },
    { u"XamlUi::Storyboard", { u"XamlUi::Object" } },
};

} // namespace

bool Object::IsKindOf(std::u16string_view baseName) const
{
    auto* registry = TypeManager::GetInstance();
    return registry->Holds(baseName, GetTypeName());
}

// Null means the object is not of that kind. On success the same pointer comes back, still typed
// as Object, so the caller has to cast it.
Object* Object::AsKindOf(std::u16string_view baseName)
{
    return IsKindOf(baseName) ? this : nullptr;
}

const Object* Object::AsKindOf(std::u16string_view baseName) const
{
    return IsKindOf(baseName) ? this : nullptr;
}

TypeManager* TypeManager::GetInstance()
{
    if (!g_typeManager)
        g_typeManager = new TypeManager();
    return g_typeManager;
}

// Pointers obtained from GetTypePairs die here. The reset to null lets a later GetInstance create
// a fresh manager.
void TypeManager::ReleaseInstance()
{
    delete g_typeManager;
    g_typeManager = nullptr;
}

void TypeManager::Register(std::u16string_view baseName, std::u16string_view typeName)
{
    // Each pair has its own allocation, so pointers already handed out stay valid when the vector
    // grows. Duplicates are not filtered; they make the list longer but change no answer.
    m_pairs.push_back(std::make_unique<TypePair>(TypePair { std::u16string(baseName), std::u16string(typeName) }));
}

void TypeManager::GetTypePairs(std::vector<const TypePair*>& out) const
{
    out.clear();
    out.reserve(m_pairs.size());
    for (const auto& pair : m_pairs)
        out.push_back(pair.get());
}

void TypeManager::RegisterBuiltinTypes()
{
    for (const auto& row : kBuiltinTypes) {
        // Pairs the type with itself, so that an object is also of its own kind.
        Register(row.type, row.type);
        for (const char16_t* base : row.bases) {
            // Unused base slots are null. FrameworkElement fills both and so yields three pairs,
            // counting the one with itself.
            if (base)
                Register(base, row.type);
        }
    }
}

// Looks for this exact pair and does not climb from base to base. TextPresenter is listed under
// Presenter, and that row alone does not make it an Object. A type needs a pair for each base it
// should answer to.
bool TypeManager::Holds(std::u16string_view baseName, std::u16string_view typeName) const
{
    for (const auto& pair : m_pairs) {
        if (pair->typeName == typeName && pair->baseName == baseName)
            return true;
    }
    return false;
}

} // namespace XamlUi
