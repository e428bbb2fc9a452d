#pragma once

// The machine identifier: the hardware address of a network adapter as twelve lower-case
// hexadecimal digits. Sources are tried in turn so that one missing source does not matter:
// the network interface table (interfaces in index order, loopback left out), then the node
// field of a time-based UUID. Each source can be replaced, so other environments (and tests)
// can provide their own.

#include "wintypes.h"

#include "rpcuuid.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace common {

// One entry of the interface table.
struct NetInterfaceEntry {
    std::string name;
    int index { 0 }; // the kernel's interface index; the table is sorted by it
    bool loopback { false };
    std::vector<uint8_t> address; // empty when the interface has none
};

class CMacAddress {
public:
    static constexpr DWORD kMacTextLength = 12;
    static constexpr DWORD kMacBufferLength = kMacTextLength + 1;
    static constexpr int kCardsPerSource = 6;

    struct Sources {
        // Fills the table; false (with an error text) when it cannot be read.
        std::function<bool(std::vector<NetInterfaceEntry>& table, std::string& error)> readInterfaces;
        std::function<RPC_STATUS(UUID* uuid)> createSequentialUuid;
    };
    // Reads /sys/class/net (or the given folder of the same layout) and UuidCreateSequential.
    static Sources SystemSources(std::string netFolder = "/sys/class/net");

    explicit CMacAddress(Sources sources = SystemSources());

    // Each writes the MAC text of card `cardIndex` and returns true, or returns false and
    // leaves the reason in GetLastErrorText. The first character of the output is cleared
    // at the start.
    bool GetMacUsingInterfaceTable(LPWSTR output, const DWORD* capacity, int cardIndex);
    bool GetMacUsingGuid(LPWSTR output, const DWORD* capacity, int cardIndex);

    bool InitInterfaceTable();
    bool InitUuid();

    const char* GetLastErrorText() const { return m_lastError; }

private:
    void SetError(const char* text);
    static bool WriteMac(const uint8_t* bytes, LPWSTR output, const DWORD* capacity);

    Sources m_sources;
    bool m_interfacesReady { false };
    std::vector<NetInterfaceEntry> m_interfaces;
    bool m_uuidReady { false };
    char m_lastError[256] {};
};

// The machine identifier: the first acceptable address of the interface table (cards 0 to 5),
// else of the time-based UUID. Dial-up adapters ("4445535400...") and all-zero addresses are
// not acceptable. Returns 1 with the text in `output`, or 0 leaving `output` untouched.
BOOL GetMacAddress(LPWSTR output, const DWORD* capacity);
BOOL GetMacAddress(LPWSTR output, const DWORD* capacity, const CMacAddress::Sources& sources);

// Reads an interface table in the layout of /sys/class/net: one folder per interface with
// the files "ifindex", "flags" and "address".
bool ReadNetInterfaceFolder(const std::string& netFolder, std::vector<NetInterfaceEntry>& table, std::string& error);

} // namespace common
