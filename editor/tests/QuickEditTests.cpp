/*
 * Exercises the store of quick edits, named lists of effect items kept in a JSON file, from both
 * of its ends. Some tests add and delete through one store and then build a second on the same
 * path to see what reached the disk. Others write the JSON by hand and build a store on it
 * afterwards, to see which entries and values are taken, which are skipped and when the whole file
 * is refused. The file in the test data folder is the state they share, so the order of writing
 * and building matters.
 */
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
    // A different file from the one GetInstance() uses, which lies in subfolders of the same data
    // folder.
    fs::path File() const { return m_env.dataHome() / "quickedit.json"; }
    std::u16string Path() const { return win32::FromUtf8(File().string()); }
    // Call this before building the store that is to read the text.
    void Write(const std::string& text) { glimmora::test::WriteFile(File(), text); }
};

// Builds a catalogue item and sets its first slot, counted from 1. Both the signed and the
// unsigned member are set because effects differ in the one they use: 103 and 105 are checked as
// signed numbers, 202 as unsigned. A value of -5 becomes 4294967291 in the unsigned member.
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
        // The inner scope ends this store before the file is read back, so what follows rests on
        // the disk alone.
        CQuickEditMgr store(Path());
        EXPECT_TRUE(store.GetAll().empty());
        CEffectItem group;
        group.SetId(101);
        group.SetName(u"색상 및 노출");
        // A group carries its effects as children and no values of its own; the plain item added
        // next to it checks that both kinds can stand in one list.
        group.GetChildren() = { Item(103, 12), Item(105, -5) };
        EXPECT_TRUE(store.Add(u"빠른편집 2", { group, Item(202, 7) }));
        EXPECT_TRUE(store.Add(u"빠른편집 1", { Item(212, 0) }));
        // A name already taken is refused and its old list stays: below, the entry still holds
        // item 212, not 202.
        EXPECT_FALSE(store.Add(u"빠른편집 1", { Item(202, 3) }));
        ASSERT_TRUE(fs::exists(File())); // written at once
    }
    const std::string text = glimmora::test::ReadFile(File());
    // Added as 2 then 1 but written as 1 then 2: the file follows the order of the names, not of
    // the calls.
    EXPECT_LT(text.find("빠른편집 1"), text.find("빠른편집 2"));
    EXPECT_NE(text.find("\"child\""), std::string::npos);
    // Indented by three, one member per line, the members in the order of their keys.
    EXPECT_EQ(text.rfind("[\n   {\n      \"data\" : ", 0), 0u) << text;
    EXPECT_LT(text.find("\"data\""), text.find("\"name\""));
    EXPECT_LT(text.find("\"child\""), text.find("\"id\" : 101"));
    // A group writes null for its values, unlike an effect without settings, which writes an empty
    // array.
    EXPECT_LT(text.find("\"id\" : 101"), text.find("\"value\" : null"));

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
    // Each top-level item takes one line ended by CR LF. A group shows its name in angle brackets,
    // then its children as name and value joined by commas; a single effect shows its own name in
    // the brackets.
    EXPECT_EQ(again.Describe(u"빠른편집 2"), u"<색상 및 노출> 밝기 12, 대비 -5\r\n<모자이크> 7\r\n");
    EXPECT_EQ(again.Describe(u"빠른편집 3"), u"");
    EXPECT_TRUE(again.Exists(u"빠른편집 1"));
    // A name must match whole; the beginning of a stored name does not count.
    EXPECT_FALSE(again.Exists(u"빠른편집"));
    EXPECT_TRUE(again.Delete(u"빠른편집 1"));
    EXPECT_FALSE(again.Delete(u"빠른편집 1"));
    // Nothing called Save() here, so a third store finding one entry shows that Delete() writes
    // the file itself.
    EXPECT_EQ(CQuickEditMgr(Path()).GetAll().size(), 1u);
}

TEST_F(QuickEditTest, TypedValuesAreReadByTheirFirstKey)
{
    // The elements of "value" fill the slots in order, the first going to Slot(1). Item 103 has a
    // fifth element here, which must not disturb the four slots checked.
    Write(R"([{"name":"a","data":[
        {"id":103,"value":[{"int":5,"bool":true},{"color":{"red":300,"blue":2}},{"point":{"x":3}},{"double":1.5},{"int":9}]},
        {"id":202,"value":[{"uint":"seven"},{"int":[1]},{"rect":{"left":1,"bottom":4}},{"nothing":1}]}
    ]}])");
    CQuickEditMgr store(Path());
    ASSERT_EQ(store.GetAll().size(), 1u);
    const auto& items = store.GetAll().at(u"a");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[0].Slot(1).boolValue);
    // Only one key of an object is used: "bool" won, so the 5 under "int" is not stored, although
    // "int" stands first in the text.
    EXPECT_EQ(items[0].Slot(1).intValue, 0);
    EXPECT_EQ(items[0].Slot(2).colorValue, 0x02002Cu); // red 300 cut to 44, no green
    EXPECT_EQ(items[0].Slot(3).pointValue.x, 3);
    // A coordinate the file does not give reads as 0.
    EXPECT_EQ(items[0].Slot(3).pointValue.y, 0);
    EXPECT_EQ(items[0].Slot(4).doubleValue, 1.5);
    // Wrongly typed values leave their slots cleared.
    EXPECT_EQ(items[1].Slot(1).uintValue, 0u);
    EXPECT_EQ(items[1].Slot(2).intValue, 0);
    // A rectangle with only two of its sides given is still read, not treated as wrongly typed.
    EXPECT_EQ(items[1].Slot(3).rectValue.bottom, 4);
}

TEST_F(QuickEditTest, EveryValueKindIsRead)
{
    Write(R"([{"name":"v","data":[
        {"id":103,"value":[{"ushort":70000},{"uint":4000000000},{"size":{"cx":3}},{"rect":{"left":1,"top":2,"right":3,"bottom":4}}]},
        {"id":103,"value":[{"int":-7},{"bool":false,"int":5},{"double":-2},{"point":{"x":-1,"y":2}}]},
        {"id":103,"value":[{"color":{"red":1,"green":2,"blue":3}},{"size":{"cx":5,"cy":6}},{"ushort":65535},{"uint":1}]}
    ]}])");
    CQuickEditMgr store(Path());
    ASSERT_EQ(store.GetAll().count(u"v"), 1u);
    const auto& items = store.GetAll().at(u"v");
    ASSERT_EQ(items.size(), 3u);
    // Too large for 16 bits, the number keeps its low bits: 70000 - 65536 = 4464.
    EXPECT_EQ(items[0].Slot(1).ushortValue, 70000 & 0xFFFF);
    // Above 2147483647, the largest signed 32-bit number, so it must be read as unsigned all the
    // way.
    EXPECT_EQ(items[0].Slot(2).uintValue, 4000000000u);
    EXPECT_EQ(items[0].Slot(3).sizeValue.cx, 3);
    EXPECT_EQ(items[0].Slot(3).sizeValue.cy, 0);
    const RECT r = items[0].Slot(4).rectValue;
    // RECT has no comparison of its own, so its sides are compared as lists.
    EXPECT_EQ((std::vector<LONG> { r.left, r.top, r.right, r.bottom }), (std::vector<LONG> { 1, 2, 3, 4 }));
    EXPECT_EQ(items[1].Slot(1).intValue, -7);
    EXPECT_FALSE(items[1].Slot(2).boolValue);
    EXPECT_EQ(items[1].Slot(2).intValue, 0); // "bool" is tried first
    EXPECT_EQ(items[1].Slot(3).doubleValue, -2.0);
    EXPECT_EQ(items[1].Slot(4).pointValue.x, -1);
    EXPECT_EQ(items[1].Slot(4).pointValue.y, 2);
    // Red sits in the lowest byte and blue in the third: 1, 2, 3 become 0x030201.
    EXPECT_EQ(items[2].Slot(1).colorValue, 0x030201u);
    EXPECT_EQ(items[2].Slot(2).sizeValue.cy, 6);
    EXPECT_EQ(items[2].Slot(3).ushortValue, 65535);
    EXPECT_EQ(items[2].Slot(4).uintValue, 1u);
    // The name of an item comes from its id.
    EXPECT_EQ(items[0].GetName(), EffectItemFactory::GetInstance().GetEffectName(103));
}

TEST_F(QuickEditTest, TheUsersStoreLivesInTheDataFolder)
{
    // The one store of the process (its path is fixed by its first use, here).
    EXPECT_EQ(win32::ToUtf8(CQuickEditMgr::GetInstance().GetFilePath()),
        (m_env.dataHome() / "Velora" / "Glimmora" / "quickedit.json").string());
}

TEST_F(QuickEditTest, AStoreThatCannotBeWrittenKeepsItsChangesInMemory)
{
    // The data folder is a file: no file can be made under it.
    glimmora::test::WriteFile(m_env.dataHome() / "blocked", "x");
    CQuickEditMgr store(win32::FromUtf8((m_env.dataHome() / "blocked" / "quickedit.json").string()));
    // Add() reports whether the name was accepted, not whether the file was written; only Save()
    // tells of the failed write.
    EXPECT_TRUE(store.Add(u"a", { Item(212, 0) }));
    EXPECT_TRUE(store.Exists(u"a"));
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.Delete(u"a"));
    // A store without a file is memory only.
    CQuickEditMgr memory(u"");
    EXPECT_TRUE(memory.Add(u"a", { Item(212, 0) }));
    EXPECT_FALSE(memory.Save());
    memory.Clear();
    EXPECT_TRUE(memory.GetAll().empty());
}

TEST_F(QuickEditTest, GroupsWithNullValuesLoadTheirChildren)
{
    // Bad parts are skipped one by one without giving up the file: the number 5 among the items,
    // and the entries whose data is absent, null or without items.
    Write(R"([{"name":"g","data":[5, {"id":101,"value":null,"child":[{"id":103,"value":[{"int":12}]}]}]},
              {"name":"","data":[{"id":212,"value":[]}]},
              {"name":"nodata"},
              {"name":"nulldata","data":null},
              {"name":"noitems","data":[]},
              {"name":"g","data":[{"id":212,"value":[]}]}])");
    CQuickEditMgr store(Path());
    ASSERT_EQ(store.GetAll().size(), 1u);
    const auto& g = store.GetAll().at(u"g");
    // The name "g" comes twice and the first one counts: its single item has a child, while the
    // later entry's item 212 has none.
    ASSERT_EQ(g.size(), 1u);
    ASSERT_EQ(g[0].GetChildren().size(), 1u);
    EXPECT_EQ(g[0].GetChildren()[0].Slot(1).intValue, 12);
}

TEST_F(QuickEditTest, FilesThatCannotBeLoadedAreKeptAside)
{
    // A file is refused as a whole when it does not parse, is not an array at the top or is too
    // long. An array with unusable entries still loads, only with fewer or no quick edits, and is
    // not set aside.
    struct Case {
        const char* name;
        std::string text;
        bool loads;
        size_t count; // quick edits loaded
    } cases[] = {
        { "unparsable", "[{\"name\":", false, 0 },
        { "not an array", "{\"name\":\"a\"}", false, 0 },
        { "wrong types", "[1, \"x\", {\"name\": 5, \"data\": 3}, {\"name\": \"b\", \"data\": {\"id\": 1}}]", true, 0 },
        { "empty", "", true, 0 },
        { "with comments", "// kept by hand\n[{\"name\":\"c\",\"data\":[{\"id\":212,\"value\":[]}]}] /* end */", true, 1 },
        { "one byte under the limit", std::string(), true, 1 },
        { "exactly the limit", std::string(), false, 0 },
    };
    // A valid file padded with blanks to the size asked for.
    const std::string valid = R"([{"name":"a","data":[{"id":212,"value":[]}]}])";
    // These two fill the sixth and seventh rows by index, so rows added before them shift the
    // numbers. The limit itself is already too long: a file must stay below kMaxFileBytes.
    cases[5].text = valid + std::string(size_t(CQuickEditMgr::kMaxFileBytes - 1) - valid.size(), ' ');
    cases[6].text = valid + std::string(size_t(CQuickEditMgr::kMaxFileBytes) - valid.size(), ' ');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(File());
        // A copy kept from an earlier refused row would fail the check that loaded files leave
        // none.
        fs::remove(File().string() + ".bak");
        Write(c.text);
        CQuickEditMgr store(Path());
        EXPECT_EQ(store.GetAll().size(), c.count);
        if (c.loads) {
            EXPECT_TRUE(fs::exists(File()));
            EXPECT_FALSE(fs::exists(File().string() + ".bak"));
            continue;
        }
        EXPECT_TRUE(store.GetAll().empty());
        ASSERT_TRUE(fs::exists(File().string() + ".bak"));
        // The kept copy must equal the refused text byte for byte, so the user can still repair
        // it.
        EXPECT_EQ(glimmora::test::ReadFile(File().string() + ".bak"), c.text);
        // A later save writes a new file and leaves the kept one.
        EXPECT_TRUE(store.Add(u"new", { Item(212, 0) }));
        EXPECT_EQ(glimmora::test::ReadFile(File().string() + ".bak"), c.text);
        // Just the new entry is found: nothing of the refused text enters the new file.
        EXPECT_EQ(CQuickEditMgr(Path()).GetAll().size(), 1u);
    }
    // Holds because the last row is a refused one; rows that load skip the Add() above.
    EXPECT_EQ(CQuickEditMgr(Path()).GetAll().count(u"new"), 1u);
}

TEST_F(QuickEditTest, SavesReplaceTheFileWhole)
{
    CQuickEditMgr store(Path());
    EXPECT_TRUE(store.Add(u"a", { Item(212, 0) }));
    // The temporary name must be gone once a save is done.
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
    // Sepia and invert store an empty value array.
    EXPECT_NE(glimmora::test::ReadFile(File()).find("\"value\" : []"), std::string::npos);
}

} // namespace
} // namespace editor::test

namespace editor::test {
namespace {

TEST_F(QuickEditTest, ASaveThatWritesTheFileSaysSo)
{
    CQuickEditMgr store(Path());
    EXPECT_TRUE(store.Add(u"a", { Item(212, 0) }));
    // With the file gone and no change made since, Save() must write the entries again from
    // memory.
    fs::remove(File());
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
}

} // namespace
} // namespace editor::test
