#include "EditorCoreFixture.h"

#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CQuickEditMgr.h"
#include "winutf.h"

#include <filesystem>

namespace editor::test {
namespace {

namespace fs = std::filesystem;
using ObjectManager::CQuickEditMgr;

class QuickEditTest : public EditorCoreTest {
protected:
    fs::path File() const { return m_env.dataHome() / "quickedit.json"; }
    std::u16string Path() const { return win32::FromUtf8(File().string()); }
    void Write(const std::string& text) { glimmora::test::WriteFile(File(), text); }
};

CEffectItem Item(int id, int slot1)
{
    CEffectItem item;
    EffectItemFactory::GetInstance().Create(id)->CopyTo(item);
    item.Slot(1).intValue = slot1;
    item.Slot(1).uintValue = uint32_t(slot1);
    return item;
}

TEST_F(QuickEditTest, RoundTripKeepsNamesGroupsAndValues)
{
    {
        CQuickEditMgr store(Path());
        EXPECT_TRUE(store.GetAll().empty());
        CEffectItem group;
        group.SetId(101);
        group.SetName(u"색상 및 노출");
        group.GetChildren() = { Item(103, 12), Item(105, -5) };
        EXPECT_TRUE(store.Add(u"빠른편집 2", { group, Item(202, 7) }));
        EXPECT_TRUE(store.Add(u"빠른편집 1", { Item(212, 0) }));
        EXPECT_FALSE(store.Add(u"빠른편집 1", { Item(202, 3) }));
        ASSERT_TRUE(fs::exists(File())); // written at once
    }
    const std::string text = glimmora::test::ReadFile(File());
    EXPECT_LT(text.find("빠른편집 1"), text.find("빠른편집 2"));
    EXPECT_NE(text.find("\"child\""), std::string::npos);

    CQuickEditMgr again(Path());
    ASSERT_EQ(again.GetAll().size(), 2u);
    const auto& second = again.GetAll().at(u"빠른편집 2");
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].GetId(), 101);
    EXPECT_EQ(second[0].GetName(), u"색상 및 노출");
    ASSERT_EQ(second[0].GetChildren().size(), 2u);
    EXPECT_EQ(second[0].GetChildren()[1].Slot(1).intValue, -5);
    EXPECT_EQ(second[1].Slot(1).uintValue, 7u);
    EXPECT_EQ(again.GetAll().at(u"빠른편집 1")[0].GetId(), 212);
    EXPECT_EQ(again.Describe(u"빠른편집 2"), u"<색상 및 노출> 밝기 12, 대비 -5\r\n<모자이크> 7\r\n");
    EXPECT_TRUE(again.Delete(u"빠른편집 1"));
    EXPECT_FALSE(again.Delete(u"빠른편집 1"));
    EXPECT_EQ(CQuickEditMgr(Path()).GetAll().size(), 1u);
}

TEST_F(QuickEditTest, TypedValuesAreReadByTheirFirstKey)
{
    Write(R"([{"name":"a","data":[
        {"id":103,"value":[{"int":5,"bool":true},{"color":{"red":300,"blue":2}},{"point":{"x":3}},{"double":1.5},{"int":9}]},
        {"id":202,"value":[{"uint":"seven"},{"int":[1]},{"rect":{"left":1,"bottom":4}},{"nothing":1}]}
    ]}])");
    CQuickEditMgr store(Path());
    ASSERT_EQ(store.GetAll().size(), 1u);
    const auto& items = store.GetAll().at(u"a");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].Slot(1).boolValue);
    EXPECT_EQ(items[0].Slot(1).intValue, 0);
    EXPECT_EQ(items[0].Slot(2).colorValue, 0x02002Cu); // red 300 cut to 44, no green
    EXPECT_EQ(items[0].Slot(3).pointValue.x, 3);
    EXPECT_EQ(items[0].Slot(3).pointValue.y, 0);
    EXPECT_EQ(items[0].Slot(4).doubleValue, 1.5);
    // Wrongly typed values leave their slots cleared.
    EXPECT_EQ(items[1].Slot(1).uintValue, 0u);
    EXPECT_EQ(items[1].Slot(2).intValue, 0);
    EXPECT_EQ(items[1].Slot(3).rectValue.bottom, 4);
}

TEST_F(QuickEditTest, GroupsWithNullValuesLoadTheirChildren)
{
    Write(R"([{"name":"g","data":[5, {"id":101,"value":null,"child":[{"id":103,"value":[{"int":12}]}]}]},
              {"name":"","data":[{"id":212,"value":[]}]},
              {"name":"nodata"},
              {"name":"g","data":[{"id":212,"value":[]}]}])");
    CQuickEditMgr store(Path());
    ASSERT_EQ(store.GetAll().size(), 1u);
    const auto& g = store.GetAll().at(u"g");
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].GetChildren().size(), 1u);
    EXPECT_EQ(g[0].GetChildren()[0].Slot(1).intValue, 12);
}

TEST_F(QuickEditTest, FilesThatCannotBeLoadedAreKeptAside)
{
    struct Case {
        const char* name;
        std::string text;
        bool loads;
    } cases[] = {
        { "unparsable", "[{\"name\":", false },
        { "not an array", "{\"name\":\"a\"}", false },
        { "wrong types", "[1, \"x\", {\"name\": 5, \"data\": 3}]", true },
        { "one byte under the limit", std::string(), true },
        { "exactly the limit", std::string(), false },
    };
    // A valid file padded with blanks to the size asked for.
    const std::string valid = R"([{"name":"a","data":[{"id":212,"value":[]}]}])";
    cases[3].text = valid + std::string(size_t(CQuickEditMgr::kMaxFileBytes - 1) - valid.size(), ' ');
    cases[4].text = valid + std::string(size_t(CQuickEditMgr::kMaxFileBytes) - valid.size(), ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(File());
        fs::remove(File().string() + ".bak");
        Write(c.text);
        CQuickEditMgr store(Path());
        if (c.loads) {
            EXPECT_TRUE(fs::exists(File()));
            EXPECT_FALSE(fs::exists(File().string() + ".bak"));
            continue;
        }
        EXPECT_TRUE(store.GetAll().empty());
        ASSERT_TRUE(fs::exists(File().string() + ".bak"));
        EXPECT_EQ(glimmora::test::ReadFile(File().string() + ".bak"), c.text);
        // A later save writes a new file and leaves the kept one.
        EXPECT_TRUE(store.Add(u"new", { Item(212, 0) }));
        EXPECT_EQ(glimmora::test::ReadFile(File().string() + ".bak"), c.text);
        EXPECT_EQ(CQuickEditMgr(Path()).GetAll().size(), 1u);
    }
    EXPECT_EQ(CQuickEditMgr(Path()).GetAll().count(u"new"), 1u);
}

TEST_F(QuickEditTest, SavesReplaceTheFileWhole)
{
    CQuickEditMgr store(Path());
    EXPECT_TRUE(store.Add(u"a", { Item(212, 0) }));
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
    // Sepia and invert store an empty value array.
    EXPECT_NE(glimmora::test::ReadFile(File()).find("\"value\" : []"), std::string::npos);
}

} // namespace
} // namespace editor::test
