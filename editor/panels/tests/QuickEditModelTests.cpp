/*
 * Checks the logic behind the quick edit and history lists without opening a window. Steps are
 * made by the effect factory with no canvas and turned into list entries, and the checked entries
 * are collected into items that a store keeps under a name. The tests cover the proposed name, the
 * conditions for saving, the written file and the entries of the history list.
 */
#include "Effect/CBaseEffectFunction.h"
#include "Effect/EffectItemFactory.h"
#include "ObjectManager/CHistoryAllManager.h"
#include "QuickEditModel.h"
#include "TempEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace editor::panels::test {

namespace {

using ObjectManager::CQuickEditMgr;
using ObjectManager::FunctionPtr;

// A step of effect `id` as the history keeps it (no canvas needed for its name and property).
FunctionPtr Step(int id)
{
    std::shared_ptr<CEffectItem> property = EffectItemFactory::GetInstance().Create(id);
    return EffectItemFactory::GetInstance().CreateEffect(id, nullptr, property);
}

CEffectItem Named(int id)
{
    CEffectItem item;
    item.SetId(id);
    return item;
}

} // namespace

// The lowest gap wins: with 2 taken the proposal is 1, and with 1 and 2 taken it is 3. Once 1 to
// 1000 are all taken there is no proposal, and 1001 is not offered.
TEST(QuickEditNameTest, ProposesTheFirstFreeNumber)
{
    CQuickEditMgr store(u"");
    EXPECT_EQ(ProposeQuickEditName(&store), u"빠른편집 1");
    store.Add(u"빠른편집 2", { Named(201) });
    EXPECT_EQ(ProposeQuickEditName(&store), u"빠른편집 1");
    store.Add(u"빠른편집 1", { Named(201) });
    EXPECT_EQ(ProposeQuickEditName(&store), u"빠른편집 3");
    EXPECT_EQ(ProposeQuickEditName(nullptr), std::nullopt);
    for (int n = 3; n <= 1000; ++n) {
        std::u16string name = u"빠른편집 ";
        // std::to_string gives narrow characters, so the digits are widened one at a time.
        for (char c : std::to_string(n))
            name += static_cast<char16_t>(c);
        store.Add(name, { Named(201) });
    }
    EXPECT_EQ(ProposeQuickEditName(&store), std::nullopt);
}

// The second entry is checked but has effect id 0, so it does not count. That is why the last case
// fails once the first entry is unchecked. Spaces, tabs and the wide space U+3000 alone do not
// make a name.
TEST(QuickEditSaveTest, SaveNeedsANameAndACheckedStepWithAnEffect)
{
    const std::vector<MakeEntry> entries { { 0, u"a", u"", 201, true }, { 1, u"b", u"", 0, true } };
    struct Case {
        const char16_t* name;
        bool firstChecked;
        bool expected;
    } cases[] {
        { u"빠른편집 1", true, true },
        { u"x", true, true },
        { u"", true, false },
        { u"   ", true, false },
        { u"\t \u3000", true, false },
        { u" a ", true, true },
        { u"빠른편집 1", false, false },
    };
    for (const Case& c : cases) {
        std::vector<MakeEntry> e = entries;
        e[0].checked = c.firstChecked;
        EXPECT_EQ(CanSaveQuickEdit(c.name, e), c.expected) << std::filesystem::path(c.name).string();
    }
}

// Entries start out checked. Unchecking the middle one drops 211 and keeps 201 and 212 in their
// order.
TEST(QuickEditMakeTest, EntriesCarryTheStepsAndOnlyCheckedStepsAreKept)
{
    const std::vector<FunctionPtr> steps { Step(201), Step(211), Step(212) };
    std::vector<MakeEntry> entries = BuildMakeEntries(steps);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].effectId, 201);
    EXPECT_EQ(entries[0].title, u"스케치");
    EXPECT_EQ(entries[2].index, 2);
    EXPECT_TRUE(entries[2].checked);
    entries[1].checked = false;
    const CQuickEditMgr::ItemList items = CollectQuickEditItems(steps, entries);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].GetId(), 201);
    EXPECT_EQ(items[1].GetId(), 212);
    entries[0].checked = entries[2].checked = false;
    EXPECT_TRUE(CollectQuickEditItems(steps, entries).empty());
}

TEST(QuickEditStoreTest, ASavedQuickEditIsOnDiskAtOnceAndADeletedOneGoneAtOnce)
{
    glimmora::test::ScopedTempEnv env;
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "quickedit-panels.json";
    // A file left from an earlier run could already hold number 1, and the name proposed below
    // would then be another one.
    std::filesystem::remove(file);
    {
        CQuickEditMgr store(file.u16string());
        const std::vector<FunctionPtr> steps { Step(211) };
        ASSERT_TRUE(store.Add(*ProposeQuickEditName(&store), CollectQuickEditItems(steps, BuildMakeEntries(steps))));
        // A second store on the same file sees what has been written to disk, not what the first
        // store holds in memory.
        CQuickEditMgr reader(file.u16string());
        EXPECT_TRUE(reader.Exists(u"빠른편집 1"));
        ASSERT_TRUE(store.Delete(u"빠른편집 1"));
        CQuickEditMgr after(file.u16string());
        EXPECT_FALSE(after.Exists(u"빠른편집 1"));
    }
    std::filesystem::remove(file);
}

// Entry 0 is the original, so step n is entry n + 1 in this zero-based list. At position 2 the
// entries 1 and 2 are applied and entry 3 is not.
TEST(HistoryEntriesTest, TheOriginalFirstThenEachStepAppliedUpToThePosition)
{
    const std::vector<FunctionPtr> steps { Step(201), Step(211), Step(212) };
    const std::vector<HistoryEntry> entries = BuildHistoryEntries(steps, 2);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, u"원본 보기");
    EXPECT_TRUE(entries[0].subText.empty());
    EXPECT_EQ(entries[1].index, 1);
    EXPECT_EQ(entries[1].title, u"스케치");
    EXPECT_TRUE(entries[1].applied);
    EXPECT_TRUE(entries[2].applied);
    EXPECT_FALSE(entries[3].applied);
    EXPECT_EQ(entries[3].title, u"반전");
    const std::vector<HistoryEntry> none = BuildHistoryEntries({}, 0);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(RollbackToEntry(nullptr, 0));
}

} // namespace editor::panels::test
