/*
 * Checks how the machine identifier is found and how a password is kept. The identifier comes from
 * the interface table or, failing that, from the node field of a time-based UUID; both sources are
 * replaceable functions, so most tests feed in made-up cards and nodes, while others read a folder
 * laid out like sysfs or ask the real system. The password tests swap the default secret store for
 * one in memory and check that the text lands there and not in the registry. Buffers are often
 * filled with a marker first, to show what a refused call leaves behind.
 */
#include "common/system/CMacAddress.h"
#include "common/settings/ProtectedValue.h"

#include "secret/MemorySecretStore.h"
#include "secretstore.h"

#include "TempEnv.h"

#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace common;

namespace fs = std::filesystem;
using glimmora::test::TempEnvTest;
using glimmora::test::WriteFile;

namespace {

// Takes the loopback flag last so that most rows can leave it out; the entry itself stores it
// before the address.
NetInterfaceEntry Card(const char* name, int index, std::vector<uint8_t> address, bool loopback = false)
{
    return NetInterfaceEntry { name, index, loopback, std::move(address) };
}

// A UUID whose node field is `node`, created with `status`.
CMacAddress::Sources WithUuid(
    CMacAddress::Sources sources, std::optional<std::vector<uint8_t>> node, RPC_STATUS status = RPC_S_OK)
{
    // Without a node the function itself is removed, which stands for a system with no UUID source
    // rather than one whose call fails.
    if (!node) {
        sources.createSequentialUuid = nullptr;
        return sources;
    }
    // The node and status are captured by value because the function is called after WithUuid has
    // returned. The UUID is filled in whatever the status is, so a refused address in a test is
    // due to the status and not to missing bytes.
    sources.createSequentialUuid = [node, status](UUID* uuid) {
        *uuid = {};
        // The top four bits of Data3 are the UUID version, here 1, time-based. The node is the
        // last six bytes of Data4, after the two clock sequence bytes, so the vector given must
        // hold at least six.
        uuid->Data3 = 0x1000;
        std::memcpy(uuid->Data4 + 2, node->data(), 6);
        return status;
    };
    return sources;
}

// No table means that reading fails with an error text; an empty table means that reading works
// and finds no cards. The UUID source keeps its default until WithUuid replaces it.
CMacAddress::Sources Table(std::optional<std::vector<NetInterfaceEntry>> table)
{
    CMacAddress::Sources sources;
    if (!table) {
        sources.readInterfaces = [](std::vector<NetInterfaceEntry>&, std::string& error) {
            error = "Unable to read /sys/class/net";
            return false;
        };
    } else {
        sources.readInterfaces = [table](std::vector<NetInterfaceEntry>& out, std::string&) {
            out = *table;
            return true;
        };
    }
    return sources;
}

std::string Mac(const CMacAddress::Sources& sources, BOOL* result = nullptr)
{
    // Twelve hex digits and the terminator fill the buffer exactly. The marker text comes back
    // unchanged when no address is found, which is what the failing rows compare with.
    WCHAR buffer[13] = u"untouched";
    const DWORD capacity = 13;
    const BOOL found = GetMacAddress(buffer, &capacity, sources);
    if (result)
        *result = found;
    return win32::ToUtf8(buffer);
}

const std::vector<uint8_t> kCard { 0x52, 0x54, 0x00, 0x12, 0x34, 0x56 };
const std::vector<uint8_t> kOtherCard { 0x00, 0x1b, 0x21, 0xab, 0xcd, 0xef };
const std::vector<uint8_t> kDialUp { 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };
const std::vector<uint8_t> kZero(6, 0);
const std::vector<uint8_t> kNode { 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f };

// Cards are tried in table order and the first usable address wins. Loopback cards and short,
// all-zero or dial-up addresses are passed over, and the UUID node is used when none of the first
// six cards will do. In the row with seven cards the only good one is the last, so the answer is
// the node, 0a0b0c0d0e0f. The node passes through the same dial-up filter and counts only when the
// call returned RPC_S_OK.
TEST(MachineId, SourcesAndFiltersInOrder)
{
    using Entries = std::vector<NetInterfaceEntry>;
    struct Case {
        const char* what;
        std::optional<Entries> table;
        std::optional<std::vector<uint8_t>> node;
        RPC_STATUS uuidStatus;
        BOOL found;
        const char* mac;
    } cases[] = {
        { "first card", Entries { Card("eth0", 2, kCard), Card("eth1", 3, kOtherCard) }, kNode, RPC_S_OK, TRUE,
            "525400123456" },
        { "table order is the index, not the name", Entries { Card("wlan0", 2, kOtherCard), Card("eth0", 5, kCard) },
            kNode, RPC_S_OK, TRUE, "001b21abcdef" },
        { "dial-up adapter skipped", Entries { Card("ppp0", 2, kDialUp), Card("eth0", 3, kCard) }, kNode, RPC_S_OK,
            TRUE, "525400123456" },
        { "all-zero address skipped", Entries { Card("dummy0", 2, kZero), Card("eth0", 3, kCard) }, kNode, RPC_S_OK,
            TRUE, "525400123456" },
        { "loopback skipped even with an address", Entries { Card("lo", 1, kOtherCard, true), Card("eth0", 2, kCard) },
            kNode, RPC_S_OK, TRUE, "525400123456" },
        { "short and missing addresses are no address",
            Entries { Card("tun0", 2, {}), Card("odd", 3, { 1, 2, 3 }), Card("eth0", 4, kCard) }, kNode, RPC_S_OK, TRUE,
            "525400123456" },
        { "longer addresses give their first six bytes",
            Entries { Card("ib0", 2, { 0x80, 0, 0, 0x48, 0xfe, 0x80, 1, 2 }) }, kNode, RPC_S_OK, TRUE, "80000048fe80" },
        { "unreadable table falls back to the uuid node", std::nullopt, kNode, RPC_S_OK, TRUE, "0a0b0c0d0e0f" },
        { "only rejected cards fall back to the uuid node",
            Entries { Card("lo", 1, kZero, true), Card("ppp0", 2, kDialUp), Card("dummy0", 3, kZero) }, kNode, RPC_S_OK,
            TRUE, "0a0b0c0d0e0f" },
        { "six cards are examined, not a seventh",
            Entries { Card("a", 1, kZero), Card("b", 2, kZero), Card("c", 3, kZero), Card("d", 4, kZero),
                Card("e", 5, kZero), Card("f", 6, kZero), Card("g", 7, kCard) },
            kNode, RPC_S_OK, TRUE, "0a0b0c0d0e0f" },
        { "a local-only uuid is no address", Entries {}, kNode, RPC_S_UUID_LOCAL_ONLY, FALSE, "untouched" },
        { "the uuid node is filtered too", Entries {}, kDialUp, RPC_S_OK, FALSE, "untouched" },
        { "no source at all", std::nullopt, std::nullopt, RPC_S_OK, FALSE, "untouched" },
    };
    for (const auto& c : cases) {
        BOOL found = FALSE;
        // The sources are rebuilt for each row, so nothing carries over from the row before.
        EXPECT_EQ(Mac(WithUuid(Table(c.table), c.node, c.uuidStatus), &found), c.mac) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(MachineId, SourceErrorsAreReported)
{
    WCHAR buffer[13];
    const DWORD capacity = 13;
    // The table holds one card without an address: index 0 exists but has nothing to give, while
    // index 1 is past the end. The two failures have different texts.
    CMacAddress mac(WithUuid(Table(std::vector<NetInterfaceEntry> { Card("tun0", 2, {}) }), kNode));

    EXPECT_FALSE(mac.GetMacUsingInterfaceTable(buffer, &capacity, 0));
    EXPECT_STREQ(mac.GetLastErrorText(), "No address found at this index");
    // The single-source method empties the buffer when it fails, whereas GetMacAddress leaves the
    // caller's text as it was.
    EXPECT_EQ(buffer[0], 0);
    EXPECT_FALSE(mac.GetMacUsingInterfaceTable(buffer, &capacity, 1));
    EXPECT_STREQ(mac.GetLastErrorText(), "Error getting address from the interface table");

    // A UUID carries one node, so 0 is the only index accepted. The rfind from position 0 tests
    // that the error starts with this sentence, whatever follows it.
    EXPECT_FALSE(mac.GetMacUsingGuid(buffer, &capacity, 1));
    EXPECT_EQ(std::string(mac.GetLastErrorText()).rfind("CardIndex must be 0 when calling GetMacUsingGuid.  ", 0), 0u);
    EXPECT_TRUE(mac.GetMacUsingGuid(buffer, &capacity, 0));
    EXPECT_EQ(win32::ToUtf8(buffer), "0a0b0c0d0e0f");

    // Twelve units would hold the digits but not the terminator, so the address is refused, not
    // cut.
    const DWORD tooSmall = 12;
    EXPECT_FALSE(mac.GetMacUsingGuid(buffer, &tooSmall, 0));
    // A card's address that does not fit the buffer.
    CMacAddress card(WithUuid(Table(std::vector<NetInterfaceEntry> { Card("eth0", 2, kCard) }), kNode));
    EXPECT_FALSE(card.GetMacUsingInterfaceTable(buffer, &tooSmall, 0));
    EXPECT_STREQ(card.GetLastErrorText(), "The output buffer cannot hold an address");

    // Both sources fail here. The table's error is the text its own reader supplied, and the
    // UUID's is set for the local-only status, although a node was filled in.
    CMacAddress failing(WithUuid(Table(std::nullopt), kNode, RPC_S_UUID_LOCAL_ONLY));
    EXPECT_FALSE(failing.GetMacUsingInterfaceTable(buffer, &capacity, 0));
    EXPECT_STREQ(failing.GetLastErrorText(), "Unable to read /sys/class/net");
    EXPECT_FALSE(failing.GetMacUsingGuid(buffer, &capacity, 0));
    EXPECT_STREQ(failing.GetLastErrorText(), "UuidCreate returned an invalid GUID");
}

TEST(MachineId, ACutIdentifierIsRefused)
{
    WCHAR buffer[13] = u"untouched";
    // The buffer really has 13 units; the stated capacity alone causes the refusal. A shortened
    // identifier would look valid and yet differ from the full one.
    const DWORD capacity = 12;
    EXPECT_FALSE(GetMacAddress(
        buffer, &capacity, WithUuid(Table(std::vector<NetInterfaceEntry> { Card("eth0", 2, kCard) }), kNode)));
    EXPECT_EQ(win32::ToUtf8(buffer), "untouched");
}

class NetFolderTest : public TempEnvTest {
protected:
    // Each interface is a folder with one small file per attribute. The values end in a newline,
    // as in sysfs, so the reader has to cope with it.
    void AddInterface(const std::string& name, int index, const char* flags, const char* address)
    {
        const fs::path folder = tempDir() / "net" / name;
        WriteFile(folder / "ifindex", std::to_string(index) + "\n");
        WriteFile(folder / "flags", std::string(flags) + "\n");
        WriteFile(folder / "address", std::string(address) + "\n");
    }
    std::string Folder() const { return (tempDir() / "net").string(); }
};

TEST_F(NetFolderTest, ReadsTheSysfsLayout)
{
    // Bit 0x8 of the flags marks a loopback interface: 0x9 has it, while 0x1003 and 0x1091 do not.
    // The folders are made in the order 1, 3, 2, 4, and the table must come back sorted by index.
    AddInterface("lo", 1, "0x9", "00:00:00:00:00:00");
    AddInterface("wlan0", 3, "0x1003", "00:1b:21:ab:cd:ef");
    AddInterface("eth0", 2, "0x1003", "52:54:00:12:34:56");
    AddInterface("tun0", 4, "0x1091", "");
    // A folder without the attribute files is skipped without failing the read, which is why four
    // entries are expected and not five.
    fs::create_directories(tempDir() / "net" / "not-an-interface");

    std::vector<NetInterfaceEntry> table;
    std::string error;
    ASSERT_TRUE(ReadNetInterfaceFolder(Folder(), table, error));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table[0].name, "lo");
    EXPECT_TRUE(table[0].loopback);
    EXPECT_EQ(table[1].name, "eth0");
    EXPECT_FALSE(table[1].loopback);
    EXPECT_EQ(table[1].address, kCard);
    EXPECT_EQ(table[2].name, "wlan0");
    EXPECT_TRUE(table[3].address.empty());

    // The same folder read through the system sources: lo is passed over as loopback, so eth0 at
    // index 2 gives the identifier.
    EXPECT_EQ(Mac(WithUuid(CMacAddress::SystemSources(Folder()), kNode)), "525400123456");

    // An unreadable folder is an error that names the path, not an empty table.
    EXPECT_FALSE(ReadNetInterfaceFolder((tempDir() / "missing").string(), table, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

TEST(MachineId, SystemUuidNodeMatchesItsStatus)
{
    UUID uuid {};
    const RPC_STATUS status = UuidCreateSequential(&uuid);
    EXPECT_EQ(uuid.Data3 >> 12, 1) << "time-based";
    // The lowest bit of the node's first byte is the multicast bit. Real cards leave it clear, and
    // a node invented for lack of a card sets it, so the status has to agree with it.
    const bool madeUpNode = (uuid.Data4[2] & 0x01) != 0;
    EXPECT_EQ(status, madeUpNode ? RPC_S_UUID_LOCAL_ONLY : RPC_S_OK);

    WCHAR buffer[13] = u"untouched";
    const DWORD capacity = 13;
    // Whether an address exists depends on the machine running the test, so both outcomes are
    // accepted; each still has to keep its own rule for the buffer.
    if (GetMacAddress(buffer, &capacity)) {
        const std::string mac = win32::ToUtf8(buffer);
        EXPECT_EQ(mac.size(), 12u);
        EXPECT_EQ(mac.find_first_not_of("0123456789abcdef"), std::string::npos) << mac;
    } else {
        EXPECT_EQ(win32::ToUtf8(buffer), "untouched");
    }
}

// The store is handed over by address, so TearDown must detach it before the fixture and its
// member are destroyed. The registry is cleared on both sides, so a key found by a test was made
// by that test.
class ProtectedValueTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        win32::ResetRegistryForTests();
        secret::SetDefaultStoreForTests(&m_keyring);
    }
    void TearDown() override
    {
        secret::SetDefaultStoreForTests(nullptr);
        win32::ResetRegistryForTests();
    }

    MemorySecretStore m_keyring;
    static constexpr const char16_t* kKey = u"Software\\Tessaly Corporation\\Glimmora\\Login";
    static constexpr const char16_t* kPhrase = u"0123456789012345678901234567890123";
};

TEST_F(ProtectedValueTest, PasswordsGoToTheKeyringNotTheRegistry)
{
    EXPECT_TRUE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, "secret"));
    std::u16string kept;
    ASSERT_TRUE(m_keyring.Get(kKey, u"Password", kept));
    EXPECT_EQ(kept, u"secret");
    // The key itself must be absent, which is stricter than finding no password value under it.
    HKEY opened = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &opened), ERROR_SUCCESS) << "nothing in the registry";

    // The text is cut to the caller's capacity, always terminated.
    char output[4] = "xyz";
    // On entry the count is the capacity; on return it is the number of characters copied without
    // the terminator. Four bytes therefore give "sec" and 3.
    DWORD outputCount = sizeof(output), textCount = sizeof(output);
    ASSERT_TRUE(ReadProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, output, &outputCount, &textCount));
    EXPECT_STREQ(output, "sec");
    EXPECT_EQ(outputCount, 3u);

    // Writing an empty text succeeds and removes the entry, so no blank password stays in the
    // keyring.
    EXPECT_TRUE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, ""));
    EXPECT_EQ(m_keyring.Count(), 0u);
}

TEST_F(ProtectedValueTest, WithoutAKeyringNothingIsKept)
{
    m_keyring.SetAvailable(false);
    EXPECT_FALSE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, "secret"));
    EXPECT_FALSE(WriteProtectedValue(HKEY_LOCAL_MACHINE, kKey, u"Password", kPhrase, "secret"));
    // Turned on again before counting and reading: the read below fails because nothing was
    // stored, not because the store is off.
    m_keyring.SetAvailable(true);
    EXPECT_EQ(m_keyring.Count(), 0u);

    char output[kProtectedValueCapacity] = "untouched";
    DWORD outputCount = kProtectedValueCapacity, textCount = kProtectedValueCapacity;
    EXPECT_FALSE(ReadProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, output, &outputCount, &textCount));
    EXPECT_STREQ(output, "untouched");
    HKEY opened = nullptr;
    // A failed keyring must not lead to the password being written to the registry instead.
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &opened), ERROR_SUCCESS);
}

// A stored secret is read only for the current user's hive, with both names and a buffer that
// holds at least the terminator; a refused read leaves the caller's buffer and counts alone.
TEST_F(ProtectedValueTest, ReadsRefusedWithoutAUsableKeyNameOrBuffer)
{
    // A readable value is stored first, so each refusal below comes from the one argument its row
    // changes.
    ASSERT_TRUE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, "secret"));
    char output[16] = "untouched";
    const struct {
        const char* what;
        HKEY root;
        const char16_t* key;
        const char16_t* name;
        char* output;
        DWORD outputCount;
        bool withCount;
    } cases[] = {
        { "machine hive", HKEY_LOCAL_MACHINE, kKey, u"Password", output, 16, true },
        { "no key", HKEY_CURRENT_USER, nullptr, u"Password", output, 16, true },
        { "no value name", HKEY_CURRENT_USER, kKey, nullptr, output, 16, true },
        { "no buffer", HKEY_CURRENT_USER, kKey, u"Password", nullptr, 16, true },
        { "no count", HKEY_CURRENT_USER, kKey, u"Password", output, 16, false },
        { "empty buffer", HKEY_CURRENT_USER, kKey, u"Password", output, 0, true },
        { "missing value", HKEY_CURRENT_USER, kKey, u"Other", output, 16, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The 77 is a marker: a refused read must not write even the optional text count.
        DWORD outputCount = c.outputCount, textCount = 77;
        EXPECT_FALSE(ReadProtectedValue(
            c.root, c.key, c.name, kPhrase, c.output, c.withCount ? &outputCount : nullptr, &textCount));
        EXPECT_STREQ(output, "untouched");
        EXPECT_EQ(outputCount, c.outputCount);
        EXPECT_EQ(textCount, 77u);
    }
    // One byte holds the terminator alone; the text count may be left out.
    DWORD one = 1;
    ASSERT_TRUE(ReadProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, output, &one, nullptr));
    EXPECT_STREQ(output, "");
    EXPECT_EQ(one, 0u);
    DWORD whole = 16, textCount = 0;
    // With room to spare both counts are the length of "secret", 6, without the terminator.
    ASSERT_TRUE(ReadProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, output, &whole, &textCount));
    EXPECT_STREQ(output, "secret");
    EXPECT_EQ(whole, 6u);
    EXPECT_EQ(textCount, 6u);
}

// Writes outside the current user's hive or without both names keep nothing.
TEST_F(ProtectedValueTest, WritesRefusedWithoutAUsableKeyOrName)
{
    EXPECT_FALSE(WriteProtectedValue(HKEY_LOCAL_MACHINE, kKey, u"Password", kPhrase, "secret"));
    EXPECT_FALSE(WriteProtectedValue(HKEY_CURRENT_USER, nullptr, u"Password", kPhrase, "secret"));
    EXPECT_FALSE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, nullptr, kPhrase, "secret"));
    EXPECT_EQ(m_keyring.Count(), 0u);
    // A null text removes, like an empty one.
    ASSERT_TRUE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, "secret"));
    EXPECT_TRUE(WriteProtectedValue(HKEY_CURRENT_USER, kKey, u"Password", kPhrase, nullptr));
    EXPECT_EQ(m_keyring.Count(), 0u);
}

} // namespace
