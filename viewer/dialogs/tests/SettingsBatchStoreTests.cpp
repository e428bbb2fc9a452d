/*
 * Checks how the settings of the two batch dialogs, change format and change size, are read from
 * and written to the registry. The tests write raw values and load a store, or save a store and
 * read the values back, often through a second store so that nothing left in memory can hide a
 * missing write. The size store is used through the format store's type, and the two differ in
 * their key. The last test covers the set that hands the stores out by kind.
 */
#include "DialogsTestSupport.h"

#include "core/model/CViewerModel.h"
#include "core/model/CZPRegDataChangeFormatDlg.h"
#include "core/app/UiTextTable.h"
#include "common/registry/CRegistry.h"

#include <memory>
#include <vector>

namespace viewer {

using namespace common;

namespace {

// The paths are relative to HKEY_CURRENT_USER and differ only in the last part, which is what
// keeps the two stores apart.
constexpr char16_t kFormatKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Dialog\\ChangeFormat";
constexpr char16_t kSizeKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora\\Dialog\\ChangeSize";

class BatchStoreTest : public DialogsRegistryTest {
protected:
    void SetUp() override
    {
        DialogsRegistryTest::SetUp();
        // Only the id for the default subfolder name gets a text, others get an empty string. The
        // tests can therefore recognise that default by its value.
        UiTextTable::SetTextSource([](std::u16string_view id) {
            return id == u"SUB_FOLDER_TEXT" ? std::u16string(u"변환된 사진") : std::u16string();
        });
    }
    void TearDown() override
    {
        UiTextTable::SetTextSource(nullptr);
        DialogsRegistryTest::TearDown();
    }

    // Direct access to the same registry values, bypassing the stores, to plant input and inspect
    // what was saved.
    CRegistry m_registry { HKEY_CURRENT_USER };
};

TEST_F(BatchStoreTest, AnEmptyRegistryGivesTheDefaults)
{
    for (const bool size : { false, true }) {
        SCOPED_TRACE(size ? "size" : "format");
        // Both stores are held as the format type, so the key path and defaults are checked the
        // way a caller with only that type sees them.
        std::unique_ptr<CZPRegDataChangeFormatDlg> store
            = size ? std::make_unique<CZPRegDataChangeSizeDlg>() : std::make_unique<CZPRegDataChangeFormatDlg>();
        EXPECT_EQ(store->GetKeyPath(), size ? kSizeKey : kFormatKey);
        // Construction alone reads nothing; the flag changes from 0 to 1 with Load.
        EXPECT_EQ(store->IsLoaded(), 0);
        store->Load();
        EXPECT_EQ(store->IsLoaded(), 1);
        EXPECT_EQ(store->GetSavePathRadioSelect(), 0);
        EXPECT_EQ(store->GetSaveSubFolder(), u"변환된 사진");
        EXPECT_TRUE(store->GetSavePathList().empty());
        EXPECT_EQ(store->GetCheckAddName(), 1);
        EXPECT_EQ(store->GetAddName(), u"new_");
        EXPECT_EQ(store->GetImageOverlap(), 0);
        EXPECT_EQ(store->GetOriginalDel(), 0);
    }
}

TEST_F(BatchStoreTest, StoredValuesAndDamagedOnesLoad)
{
    // Each case plants raw values with write and inspects the loaded store with check.
    struct Case {
        const char* name;
        void (*write)(CRegistry&);
        void (*check)(CZPRegDataChangeFormatDlg&);
    };
    const Case cases[] = {
        { "numbers",
            [](CRegistry& r) {
                r.WriteDword(kFormatKey, u"SavePathRadioSelect", 2);
                r.WriteDword(kFormatKey, u"ImageOverlap", 1);
                r.WriteDword(kFormatKey, u"OriginalDel", 1);
                r.WriteDword(kFormatKey, u"CheckAddName", 0);
            },
            [](CZPRegDataChangeFormatDlg& s) {
                EXPECT_EQ(s.GetSavePathRadioSelect(), 2);
                EXPECT_EQ(s.GetImageOverlap(), 1);
                EXPECT_EQ(s.GetOriginalDel(), 1);
                EXPECT_EQ(s.GetCheckAddName(), 0);
            } },
        { "empty texts take the defaults",
            [](CRegistry& r) {
                r.WriteString(kFormatKey, u"SaveSubFolder", u"");
                r.WriteString(kFormatKey, u"AddName", u"");
            },
            [](CZPRegDataChangeFormatDlg& s) {
                EXPECT_EQ(s.GetSaveSubFolder(), u"변환된 사진");
                EXPECT_EQ(s.GetAddName(), u"new_");
            } },
        { "values of another type take the defaults",
            [](CRegistry& r) {
                // The text "2" is not converted to the number 2: a value of the wrong type counts
                // as missing, so the default 0 is expected.
                r.WriteString(kFormatKey, u"SavePathRadioSelect", u"2");
                r.WriteDword(kFormatKey, u"SaveSubFolder", 7);
                r.WriteDword(kFormatKey, u"SavePathList", 7);
            },
            [](CZPRegDataChangeFormatDlg& s) {
                EXPECT_EQ(s.GetSavePathRadioSelect(), 0);
                EXPECT_EQ(s.GetSaveSubFolder(), u"변환된 사진");
                EXPECT_TRUE(s.GetSavePathList().empty());
            } },
        { "the text after the last separator is dropped",
            [](CRegistry& r) { r.WriteString(kFormatKey, u"SavePathList", u"/home/a/사진;/home/b"); },
            [](CZPRegDataChangeFormatDlg& s) {
                // A path counts only once a separator closes it. The text "/home/b" has none after
                // it and is lost, which is why Save ends every entry with one.
                EXPECT_EQ(s.GetSavePathList(), std::vector<std::u16string> { u"/home/a/사진" });
            } },
        { "empty pieces are kept", [](CRegistry& r) { r.WriteString(kFormatKey, u"SavePathList", u"/a;;/b;"); },
            [](CZPRegDataChangeFormatDlg& s) {
                // Three separators close three pieces, and the middle one is empty but still takes
                // its place in the list.
                EXPECT_EQ(s.GetSavePathList(), (std::vector<std::u16string> { u"/a", u"", u"/b" }));
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote, since a value left behind would replace a default
        // that the next case expects.
        m_registry.Delete(kFormatKey, nullptr);
        c.write(m_registry);
        CZPRegDataChangeFormatDlg store;
        store.Load();
        c.check(store);
    }
}

TEST_F(BatchStoreTest, SaveWritesEveryValueAndRaisesOnlyWhenAsked)
{
    CZPRegDataChangeSizeDlg store;
    store.Load();
    std::vector<int> events;
    // Collects the ids that the store raises, to tell a silent save from an announced one.
    store.OnRegDataChanged.Hook([&](int id) { events.push_back(id); });
    store.SetSavePathRadioSelect(1);
    store.SetSaveSubFolder(u"작게");
    store.SetSavePathList({ u"/x", u"/y/z" });
    store.SetAddName(u"p_");
    store.SetCheckAddName(0);
    store.SetImageOverlap(2);
    store.SetOriginalDel(1);
    store.Save(0);
    EXPECT_TRUE(events.empty());
    store.Save(1);
    // Comparing the whole list shows that Save(1) raised 47 exactly once and that Save(0) before
    // it added nothing.
    EXPECT_EQ(events, std::vector<int> { 47 });

    std::u16string text;
    ASSERT_TRUE(m_registry.ReadString(kSizeKey, u"SavePathList", text));
    // The last path has its separator too, as loading requires: without it "/y/z" would be dropped
    // on the next load.
    EXPECT_EQ(text, u"/x;/y/z;");
    EXPECT_FALSE(m_registry.KeyExists(kFormatKey)) << "the size store keeps to its own key";

    // A new store knows only what is in the registry, so each value below must have made the round
    // trip.
    CZPRegDataChangeSizeDlg again;
    again.Load();
    EXPECT_EQ(again.GetSavePathRadioSelect(), 1);
    EXPECT_EQ(again.GetSaveSubFolder(), u"작게");
    EXPECT_EQ(again.GetSavePathList(), (std::vector<std::u16string> { u"/x", u"/y/z" }));
    EXPECT_EQ(again.GetAddName(), u"p_");
    EXPECT_EQ(again.GetCheckAddName(), 0);
    EXPECT_EQ(again.GetImageOverlap(), 2);
    EXPECT_EQ(again.GetOriginalDel(), 1);
}

TEST_F(BatchStoreTest, AClearedListOfSaveFoldersStaysCleared)
{
    m_registry.WriteString(kFormatKey, u"SavePathList", u"/old;");
    CZPRegDataChangeFormatDlg store;
    store.Load();
    ASSERT_EQ(store.GetSavePathList().size(), 1u);
    // The getter gives access to the store's own list, so clearing it here changes what Save
    // writes. Save must then replace the old value even though the list is empty, or "/old" would
    // return on the next load.
    store.GetSavePathList().clear();
    store.Save(0);
    CZPRegDataChangeFormatDlg again;
    again.Load();
    EXPECT_TRUE(again.GetSavePathList().empty());
}

TEST_F(BatchStoreTest, AFolderNameWithTheSeparatorIsNotSavedIntoTheList)
{
    CZPRegDataChangeFormatDlg store;
    // Written as it stands, the second path would come back as two folders, "/b" and "c". The
    // whole entry is left out instead, and its neighbours are kept.
    store.SetSavePathList({ u"/a", u"/b;c", u"/d" });
    store.Save(0);
    CZPRegDataChangeFormatDlg again;
    again.Load();
    EXPECT_EQ(again.GetSavePathList(), (std::vector<std::u16string> { u"/a", u"/d" }));
}

TEST_F(BatchStoreTest, TheModelHandsOutEachStoreByKind)
{
    RegDataSet set(nullptr);
    // Kind 0 is the main settings object itself, not a copy.
    EXPECT_EQ(set.Get(0), &set.Settings());
    // Get returns an untyped pointer, so the caller must know which store belongs to which kind: 1
    // is the format store and 2 the size store, as the key paths below confirm.
    void* format = set.Get(1);
    void* size = set.Get(2);
    ASSERT_NE(format, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_NE(format, size);
    EXPECT_EQ(set.Get(1), format) << "made once";
    EXPECT_EQ(static_cast<CZPRegDataChangeFormatDlg*>(format)->GetKeyPath(), kFormatKey);
    EXPECT_EQ(static_cast<CZPRegDataChangeFormatDlg*>(size)->GetKeyPath(), kSizeKey);
    // Kinds outside 0 to 2 give null, so a caller has to test the pointer before casting it.
    EXPECT_EQ(set.Get(3), nullptr);
    EXPECT_EQ(set.Get(-1), nullptr);
}

} // namespace

} // namespace viewer
