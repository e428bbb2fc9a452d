/*
 * Finds a hardware address for the machine and writes it as twelve lowercase hex digits. Two
 * sources are tried in order: a folder with one subfolder per network interface, then the node
 * part of a sequential UUID. A CMacAddress object loads the interface table once and keeps it
 * together with the last error text, and its sources are callables that the caller can replace.
 * The free function GetMacAddress walks through both sources and returns the first address without
 * a rejected prefix.
 */
#include "common/system/CMacAddress.h"

#include "strsafe.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace common {

namespace {

constexpr unsigned kLoopbackFlag = 0x8; // IFF_LOOPBACK
constexpr size_t kMacBytes = 6;
// The node is the last six of a UUID's sixteen bytes: 10 + 6 = 16.
constexpr size_t kUuidNodeOffset = 10;

// Addresses that say nothing about the machine: the dial-up adapter's ("DEST" and a zero
// byte) and the all-zero address of adapters without hardware.
constexpr std::u16string_view kRejectedPrefixes[] = { u"4445535400", u"000000000000" };

constexpr char kNoTable[] = "Unable to read the network interface table";
constexpr char kNoEntry[] = "Error getting address from the interface table";
constexpr char kNoAddress[] = "No address found at this index";
constexpr char kSmallBuffer[] = "The output buffer cannot hold an address";
constexpr char kNoUuid[] = "Error getting UuidCreate function";
constexpr char kGuidIndex[] = "CardIndex must be 0 when calling GetMacUsingGuid.  "
                              "If you need other MACs use GetMacUsingInterfaceTable.";
constexpr char kBadGuid[] = "UuidCreate returned an invalid GUID";

// False means the file could not be opened; an empty file counts as read and gives an empty line.
bool ReadLine(const fs::path& file, std::string& line)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::getline(in, line);
    return true;
}

// Reads two hex digits per byte with a colon between them: "00:1a:2b" gives 0, 26 and 43. A wrong
// separator or a pair that sscanf cannot read empties the whole result, and a single character
// left at the end is ignored.
std::vector<uint8_t> ParseAddress(const std::string& text)
{
    std::vector<uint8_t> bytes;
    size_t i = 0;
    while (i + 2 <= text.size()) {
        unsigned value = 0;
        if (std::sscanf(text.c_str() + i, "%2x", &value) != 1)
            return {};
        bytes.push_back(static_cast<uint8_t>(value));
        i += 2;
        if (i < text.size() && text[i] != ':')
            return {};
        ++i;
    }
    return bytes;
}

bool Acceptable(const WCHAR* mac)
{
    const std::u16string_view text(mac);
    return std::none_of(std::begin(kRejectedPrefixes), std::end(kRejectedPrefixes),
        [&](std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; });
}

} // namespace

bool ReadNetInterfaceFolder(const std::string& netFolder, std::vector<NetInterfaceEntry>& table, std::string& error)
{
    table.clear();
    std::error_code ec;
    // With an error code passed in, a folder that cannot be opened is reported through the return
    // value instead of an exception.
    fs::directory_iterator it(netFolder, ec);
    if (ec) {
        error = "Unable to read " + netFolder;
        return false;
    }
    for (const auto& entry : it) {
        NetInterfaceEntry item;
        item.name = entry.path().filename().string();
        std::string line;
        if (!ReadLine(entry.path() / "ifindex", line))
            continue; // not an interface folder
        item.index = std::atoi(line.c_str());
        // Base 0 lets strtoul accept the 0x prefix. A text of 0x9 has the bit 0x8 set and marks a
        // loopback, while 0x1003 does not.
        if (ReadLine(entry.path() / "flags", line))
            item.loopback = (std::strtoul(line.c_str(), nullptr, 0) & kLoopbackFlag) != 0;
        if (ReadLine(entry.path() / "address", line))
            item.address = ParseAddress(line);
        table.push_back(std::move(item));
    }
    // Directory order is unspecified; sorting by index, then by name, gives a card number the same
    // meaning on each read.
    std::sort(table.begin(), table.end(),
        [](const auto& a, const auto& b) { return a.index != b.index ? a.index < b.index : a.name < b.name; });
    return true;
}

CMacAddress::Sources CMacAddress::SystemSources(std::string netFolder)
{
    Sources sources;
    // The callable owns the folder name, so it can outlive this call.
    sources.readInterfaces = [folder = std::move(netFolder)](std::vector<NetInterfaceEntry>& table,
                                 std::string& error) { return ReadNetInterfaceFolder(folder, table, error); };
    sources.createSequentialUuid = [](UUID* uuid) { return UuidCreateSequential(uuid); };
    return sources;
}

CMacAddress::CMacAddress(Sources sources)
    : m_sources(std::move(sources))
{
}

void CMacAddress::SetError(const char* text)
{
    StringCchCopyA(m_lastError, sizeof m_lastError, text);
}

bool CMacAddress::WriteMac(const uint8_t* b, LPWSTR output, const DWORD* capacity)
{
    // The capacity counts characters, not bytes. The bytes 0, 26, 43, 60, 77 and 94 come out as
    // 001a2b3c4d5e.
    if (*capacity < kMacBufferLength)
        return false;
    return SUCCEEDED(
        StringCchPrintfW(output, *capacity, u"%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5]));
}

bool CMacAddress::InitInterfaceTable()
{
    if (m_interfacesReady)
        return true;
    if (!m_sources.readInterfaces) {
        SetError(kNoTable);
        return false;
    }
    // The source fills a local table, so a failed read leaves the members untouched and the next
    // call tries again.
    std::vector<NetInterfaceEntry> table;
    std::string error;
    if (!m_sources.readInterfaces(table, error)) {
        SetError(error.empty() ? kNoTable : error.c_str());
        return false;
    }
    // The loopback interface is no adapter of this machine.
    std::erase_if(table, [](const NetInterfaceEntry& e) { return e.loopback; });
    // Card numbers refer to the table after filtering: card 0 is the first interface that is not a
    // loopback.
    m_interfaces = std::move(table);
    m_interfacesReady = true;
    return true;
}

bool CMacAddress::InitUuid()
{
    if (m_uuidReady)
        return true;
    if (!m_sources.createSequentialUuid) {
        SetError(kNoUuid);
        return false;
    }
    m_uuidReady = true;
    return true;
}

bool CMacAddress::GetMacUsingInterfaceTable(LPWSTR output, const DWORD* capacity, int cardIndex)
{
    if (!output || !capacity || *capacity == 0) {
        SetError(kSmallBuffer);
        return false;
    }
    // Emptied before anything can fail, so a later error leaves no old text in the buffer.
    output[0] = 0;
    if (!InitInterfaceTable())
        return false;
    if (cardIndex < 0 || static_cast<size_t>(cardIndex) >= m_interfaces.size()) {
        SetError(kNoEntry);
        return false;
    }
    const auto& address = m_interfaces[static_cast<size_t>(cardIndex)].address;
    // Shorter addresses (tunnels and the like) are no adapter address.
    if (address.size() < kMacBytes) {
        SetError(kNoAddress);
        return false;
    }
    if (!WriteMac(address.data(), output, capacity)) {
        SetError(kSmallBuffer);
        return false;
    }
    return true;
}

bool CMacAddress::GetMacUsingGuid(LPWSTR output, const DWORD* capacity, int cardIndex)
{
    if (!output || !capacity || *capacity == 0) {
        SetError(kSmallBuffer);
        return false;
    }
    output[0] = 0;
    if (!InitUuid())
        return false;
    if (cardIndex != 0) {
        SetError(kGuidIndex);
        return false;
    }
    UUID uuid {};
    // Anything but plain success, a local-only UUID included, carries no adapter address.
    if (m_sources.createSequentialUuid(&uuid) != RPC_S_OK) {
        SetError(kBadGuid);
        return false;
    }
    // The node is stored as single bytes, so reading them in memory order is right whatever the
    // machine's byte order.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&uuid);
    if (!WriteMac(bytes + kUuidNodeOffset, output, capacity)) {
        SetError(kSmallBuffer);
        return false;
    }
    return true;
}

BOOL GetMacAddress(LPWSTR output, const DWORD* capacity)
{
    return GetMacAddress(output, capacity, CMacAddress::SystemSources());
}

BOOL GetMacAddress(LPWSTR output, const DWORD* capacity, const CMacAddress::Sources& sources)
{
    // A cut address would be a wrong identifier; refuse rather than return part of one.
    if (!output || !capacity || *capacity < CMacAddress::kMacBufferLength)
        return FALSE;
    CMacAddress mac(sources);
    // The search uses its own buffer, so the caller's output is written only once an address has
    // been accepted.
    WCHAR found[CMacAddress::kMacBufferLength] {};
    const DWORD size = CMacAddress::kMacBufferLength;
    using Source = bool (CMacAddress::*)(LPWSTR, const DWORD*, int);
    // All card numbers of the interface table are tried before the UUID. The UUID source accepts
    // card 0 only, so its further rounds fail at the index check.
    for (Source source : { &CMacAddress::GetMacUsingInterfaceTable, &CMacAddress::GetMacUsingGuid }) {
        for (int card = 0; card < CMacAddress::kCardsPerSource; ++card) {
            if ((mac.*source)(found, &size, card) && Acceptable(found))
                return SUCCEEDED(StringCchPrintfW(output, *capacity, u"%s", found)) ? TRUE : FALSE;
        }
    }
    return FALSE;
}

} // namespace common
