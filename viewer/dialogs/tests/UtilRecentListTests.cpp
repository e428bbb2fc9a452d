/*
 * Checks CZPRecentList against numbered text values in the registry. The usual path is to write
 * values with Store, build a list through Loaded, change it, destroy it, and read the registry
 * back with Stored. The list is destroyed before the read so that a save made as late as its
 * destructor is still seen. Entries shows the list in memory, while Stored shows what was kept,
 * and several tests compare both.
 */
#include "DialogsTestSupport.h"

#include "core/util/CZPRecentList.h"

#include "common/registry/CRegistry.h"

#include <memory>
#include <vector>

namespace viewer {

using namespace common;

namespace {

constexpr char16_t kKey[] = u"SOFTWARE\\Tessaly Corporation\\Glimmora";

class RecentListTest : public DialogsRegistryTest {
protected:
    CRegistry m_registry { HKEY_CURRENT_USER };

    // The numbers in the value names start at 1, so Store(3, ...) writes recent_id3. A failed
    // ASSERT_TRUE leaves only this helper; the calling test is marked failed but runs on.
    void Store(UINT n, const char16_t* text)
    {
        ASSERT_TRUE(m_registry.WriteString(kKey, (u"recent_id" + Wide(std::to_string(n))).c_str(), text));
    }
    // A missing number is read as "-", so a gap stays visible: with only 1 and 3 stored the result
    // is first, "-", third. The default of 12 lies above the highest number the tests store, which
    // is 9, so leftovers are seen too.
    std::vector<std::u16string> Stored(UINT upTo = 12)
    {
        std::vector<std::u16string> values;
        for (UINT n = 1; n <= upTo; ++n) {
            std::u16string text;
            values.push_back(
                m_registry.ReadString(kKey, (u"recent_id" + Wide(std::to_string(n))).c_str(), text) ? text : u"-");
        }
        // Only missing values at the end are dropped, so an empty result means that no number up
        // to upTo is stored.
        while (!values.empty() && values.back() == u"-")
            values.pop_back();
        return values;
    }
    // Copies each text into a string of its own, so the result can outlive the list. The loop must
    // stop at GetCount, because GetAt gives null past the end and a string can't be built from
    // null.
    static std::vector<std::u16string> Entries(const CZPRecentList& list)
    {
        std::vector<std::u16string> entries;
        for (UINT i = 0; i < list.GetCount(); ++i)
            entries.push_back(list.GetAt(i));
        return entries;
    }
    // The list is held by pointer so that a test can end it with reset() and then look at the
    // registry. The 5 is the most entries it keeps. Load's result is dropped, so a missing key
    // simply gives an empty list here.
    static std::unique_ptr<CZPRecentList> Loaded()
    {
        auto list = std::make_unique<CZPRecentList>();
        list->Load(HKEY_CURRENT_USER, kKey, u"recent_id", 5);
        return list;
    }
};

TEST_F(RecentListTest, GapsCloseAndStaleNumbersGoWhenSaved)
{
    Store(1, u"alpha");
    Store(3, u"gamma");
    Store(8, u"stale"); // left by an earlier, longer list
    auto list = Loaded();
    EXPECT_EQ(Entries(*list), (std::vector<std::u16string> { u"alpha", u"gamma" }));
    EXPECT_EQ(list->GetAt(2), nullptr);
    // Closing the gap moves gamma from number 3 to 2, and delta takes 3. Number 8 must be deleted
    // by the save, or Stored would return eight elements ending in "stale".
    list->Add(u"delta", 1);
    list.reset();
    EXPECT_EQ(Stored(), (std::vector<std::u16string> { u"alpha", u"gamma", u"delta" }));
}

// The value under test sits as number 2 between two plain ones, so a skipped value must neither
// end the load nor leave an empty entry behind.
TEST_F(RecentListTest, ValuesOfAnyTypeLoadAsTextUpToTheBufferSize)
{
    // Writes each UTF-16 unit low byte first: U+C544 becomes 44 C5. The terminator is one whole
    // unit, hence two zero bytes.
    auto bytesOf = [](const std::u16string& text, bool terminated) {
        std::vector<BYTE> bytes;
        for (char16_t unit : text) {
            bytes.push_back(static_cast<BYTE>(unit & 0xFF));
            bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        if (terminated)
            bytes.insert(bytes.end(), { 0, 0 });
        return bytes;
    };
    const std::u16string chars511(511, u'x');
    const std::u16string chars512(512, u'y');
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        const char16_t* expected; // null: skipped
    };
    // The limit is 1024 bytes. 511 characters and the zero take 1022 + 2 = 1024 and load; 512
    // characters without a zero also take 1024 but are skipped, and with it they take 1026. The
    // end of a text is a zero unit, not a zero byte, so 00 AC is U+AC00. In 61 00 62 the missing
    // last byte counts as zero, which gives "ab".
    const Case cases[] = {
        { "expandable text", REG_EXPAND_SZ, bytesOf(u"%ID%", true), u"%ID%" },
        { "a number's bytes", REG_DWORD, { 0x41, 0x00, 0x42, 0x00 }, u"AB" },
        { "a unit with a zero low byte", REG_DWORD, { 0x00, 0xAC, 0x42, 0x00 }, u"\uAC00B" },
        { "hangul text", REG_SZ, bytesOf(u"아이디", true), u"아이디" },
        { "binary up to its first zero", REG_BINARY, { 0x61, 0x00, 0x00, 0x00, 0x62, 0x00 }, u"a" },
        { "binary with an odd byte", REG_BINARY, { 0x61, 0x00, 0x62 }, u"ab" },
        { "the first of several texts", REG_MULTI_SZ, { 0x70, 0x00, 0x00, 0x00, 0x71, 0x00, 0x00, 0x00, 0x00, 0x00 },
            u"p" },
        { "text without a terminating zero", REG_SZ, bytesOf(u"abc", false), u"abc" },
        { "511 characters and the zero fill the buffer", REG_SZ, bytesOf(chars511, true), chars511.c_str() },
        { "512 characters with no zero fill it too", REG_SZ, bytesOf(chars512, false), nullptr },
        { "512 characters and the zero are too long", REG_SZ, bytesOf(chars512, true), nullptr },
        { "1025 bytes are too long", REG_BINARY, std::vector<BYTE>(1025, 0x20), nullptr },
        { "an empty value is an empty entry", REG_BINARY, {}, u"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Values left by the previous case would otherwise mix with this one, so this has to come
        // before the first Store.
        win32::ResetRegistryForTests();
        Store(1, u"first");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The raw call is needed to choose the type and the exact byte count, including data that
        // is odd in length or has no terminator.
        ASSERT_EQ(RegSetValueExW(key, u"recent_id2", 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())),
            ERROR_SUCCESS);
        RegCloseKey(key);
        Store(3, u"third");
        auto list = Loaded();
        std::vector<std::u16string> expected { u"first" };
        // An empty expected text is not null, so it adds an empty entry, unlike a skipped value.
        if (c.expected)
            expected.push_back(c.expected);
        expected.push_back(u"third");
        EXPECT_EQ(Entries(*list), expected);
    }
}

TEST_F(RecentListTest, AddingKeepsTheNewestAtTheBack)
{
    struct Case {
        const char* name;
        const char16_t* text;
        int move;
        std::vector<std::u16string> expected;
        bool saves;
    };
    const std::vector<std::u16string> five { u"a", u"b", u"c", u"d", u"e" };
    const Case cases[] = {
        { "a sixth id drops the oldest", u"f", 1, { u"b", u"c", u"d", u"e", u"f" }, true },
        { "a known id moves to the back", u"b", 1, { u"a", u"c", u"d", u"e", u"b" }, true },
        { "a known id without move changes nothing", u"b", 0, five, false },
        { "letter case makes another id", u"A", 1, { u"b", u"c", u"d", u"e", u"A" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts by rewriting all five numbers, since the previous case may have saved
        // another order.
        for (UINT n = 1; n <= 5; ++n)
            Store(n, five[n - 1].c_str());
        // Number 9 is a marker: a save deletes numbers beyond the list, so if it is still there,
        // nothing was saved.
        Store(9, u"untouched unless saved");
        auto list = Loaded();
        list->Add(c.text, c.move);
        EXPECT_EQ(Entries(*list), c.expected);
        list.reset();
        std::u16string nine;
        EXPECT_EQ(m_registry.ReadString(kKey, u"recent_id9", nine), !c.saves);
        // Reading stops at 5 so that a surviving number 9 doesn't count as part of the list.
        EXPECT_EQ(Stored(5), c.expected);
    }
}

TEST_F(RecentListTest, ClearingDeletesEveryNumberedValueAndNothingElse)
{
    for (UINT n = 1; n <= 5; ++n)
        Store(n, u"x");
    // Shares the prefix of the numbered values but has no number after it, so clearing must leave
    // it alone.
    m_registry.WriteString(kKey, u"recent_idx", u"not a number");
    m_registry.WriteString(kKey, u"UpdateDate", u"2012-1-5-10-0-0");
    auto list = Loaded();
    list->Clear();
    list.reset();
    EXPECT_TRUE(Stored().empty());
    std::u16string text;
    EXPECT_TRUE(m_registry.ReadString(kKey, u"recent_idx", text));
    EXPECT_TRUE(m_registry.ReadString(kKey, u"UpdateDate", text));
}

TEST_F(RecentListTest, AMissingKeyIsMadeByTheFirstSave)
{
    auto list = Loaded();
    EXPECT_EQ(list->GetCount(), 0u);
    list->Add(u"new", 1);
    list.reset();
    EXPECT_EQ(Stored(), std::vector<std::u16string> { u"new" });

    // Loaded hides the result of Load, so the false returned for a missing key is checked on a
    // separate list.
    CZPRecentList fresh;
    EXPECT_FALSE(fresh.Load(HKEY_CURRENT_USER, u"SOFTWARE\\Nowhere", u"recent_id", 5));
}

} // namespace

} // namespace viewer
