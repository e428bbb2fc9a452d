/*
 * Checks the registry of type and base name pairs that answers IsKindOf and AsKindOf. The registry
 * is a single shared instance, so the fixture releases it before and after a test and fills it
 * with the builtin pairs in between. The test objects carry nothing but a type name, so the
 * answers depend on the registered pairs alone.
 */
#include "xamlui/TypeManager.h"

#include <gtest/gtest.h>

using XamlUi::Object;
using XamlUi::TypeManager;

namespace {

// Stands for an object of one of the framework's classes, by its type name only.
class Named : public Object {
public:
    explicit Named(std::u16string type)
        : m_type(std::move(type))
    {
    }
    std::u16string GetTypeName() const override { return m_type; }

private:
    std::u16string m_type;
};

class TypeRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering adds to what is there, so pairs left from earlier use would upset the counts
        // below.
        TypeManager::ReleaseInstance();
        TypeManager::GetInstance()->RegisterBuiltinTypes();
    }
    void TearDown() override { TypeManager::ReleaseInstance(); }
};

} // namespace

TEST_F(TypeRegistry, BuiltinTableAnswersKindTests)
{
    struct Case {
        const char16_t* type;
        const char16_t* base;
        bool expected;
    };
    // Names have to match exactly, including case, and a pair has to be registered for the answer
    // to be true. Even a type's own name fails without one, as "Unknown" shows.
    const Case cases[] = {
        { u"XamlUi::Grid", u"XamlUi::Grid", true },
        { u"XamlUi::Grid", u"XamlUi::FrameworkElement", true },
        { u"XamlUi::Grid", u"XamlUi::Object", false }, // no walk up the bases
        { u"XamlUi::Grid", u"xamlui::grid", false },
        { u"XamlUi::FrameworkElement", u"CWindowImpl<FrameworkElement>", true },
        { u"XamlUi::Grid", u"CWindowImpl<FrameworkElement>", false },
        { u"XamlUi::FeFatoriesManager", u"XamlUi::FrameworkElementFactory", true },
        { u"XamlUi::LocalControl", u"XamlUi::FrameworkElement", true },
        { u"XamlUi::Storyboard", u"XamlUi::Object", true },
        { u"XamlUiEx::Storyboard", u"XamlUi::Object", false },
        { u"XamlUi::IFrameworkElementFactory", u"XamlUi::Object", false },
        { u"XamlUi::Object", u"XamlUi::Object", true },
        { u"Unknown", u"Unknown", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type)).c_str());
        Named object(c.type);
        EXPECT_EQ(object.IsKindOf(c.base), c.expected);
        EXPECT_EQ(object.AsKindOf(c.base), c.expected ? &object : nullptr);
    }
    std::vector<const XamlUi::TypePair*> pairs;
    TypeManager::GetInstance()->GetTypePairs(pairs);
    // Pins the size of the builtin table. Adding or removing a pair means changing this number and
    // its double in the next test.
    ASSERT_EQ(pairs.size(), 52u);
    EXPECT_EQ(pairs[0]->typeName, u"XamlUi::Object");
    EXPECT_EQ(pairs[1]->baseName, u"XamlUi::TypeManager");
    EXPECT_EQ(pairs[2]->baseName, u"XamlUi::Object");
    EXPECT_EQ(pairs[2]->typeName, u"XamlUi::TypeManager");
}

TEST_F(TypeRegistry, RegisteringTwiceDoublesThePairsOnly)
{
    auto* registry = TypeManager::GetInstance();
    // Duplicates are kept, so 52 pairs become 104, while the answers stay the same.
    registry->RegisterBuiltinTypes();
    std::vector<const XamlUi::TypePair*> pairs;
    registry->GetTypePairs(pairs);
    EXPECT_EQ(pairs.size(), 104u);
    EXPECT_TRUE(Named(u"XamlUi::Grid").IsKindOf(u"XamlUi::FrameworkElement"));
    EXPECT_FALSE(Named(u"XamlUi::Grid").IsKindOf(u"XamlUi::Object"));
}

TEST_F(TypeRegistry, ReleaseStartsAnEmptyRegistry)
{
    TypeManager::ReleaseInstance();
    // The release dropped the table and the registry now in use starts empty, so even a type
    // tested against itself is unknown.
    EXPECT_FALSE(Named(u"XamlUi::Grid").IsKindOf(u"XamlUi::Grid"));
    // Starts with one entry to show that GetTypePairs empties the vector instead of appending to
    // it.
    std::vector<const XamlUi::TypePair*> pairs { nullptr };
    TypeManager::GetInstance()->GetTypePairs(pairs);
    EXPECT_TRUE(pairs.empty());
    // The base name comes first and the type name second.
    TypeManager::GetInstance()->Register(u"B", u"T");
    EXPECT_TRUE(Named(u"T").IsKindOf(u"B"));
    EXPECT_EQ(TypeManager::GetInstance()->GetTypeName(), u"XamlUi::TypeManager");
    EXPECT_EQ(TypeManager::GetInstance()->ToString(), u"XamlUi::TypeManager");
}
