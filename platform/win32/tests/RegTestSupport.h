#pragma once

// A fresh registry database per test, and small helpers to read and write values.

#include "TempEnv.h"
#include "winreg.h"
#include "winutf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace regtest {

using Bytes = std::vector<BYTE>;

inline Bytes WideBytes(std::u16string_view text, bool withNul = true)
{
    Bytes bytes(text.size() * 2);
    if (!bytes.empty())
        std::memcpy(bytes.data(), text.data(), bytes.size());
    if (withNul)
        bytes.insert(bytes.end(), { 0, 0 });
    return bytes;
}

inline Bytes DwordBytes(DWORD value)
{
    return { static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
        static_cast<BYTE>(value >> 24) };
}

struct Read {
    LSTATUS status { -1 };
    DWORD type { 0xDEAD };
    Bytes data;
};

// Reads a value the way careful callers do: size first, then the bytes.
inline Read ReadValue(HKEY key, const char16_t* name)
{
    Read r;
    DWORD size = 0;
    r.status = RegQueryValueExW(key, name, nullptr, &r.type, nullptr, &size);
    if (r.status != ERROR_SUCCESS)
        return r;
    r.data.resize(size);
    DWORD got = size;
    r.status
        = RegQueryValueExW(key, name, nullptr, &r.type, size ? r.data.data() : reinterpret_cast<BYTE*>(&got), &got);
    r.data.resize(got);
    return r;
}

inline LSTATUS WriteValue(HKEY key, const char16_t* name, DWORD type, const Bytes& data)
{
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Every test starts with an empty registry in its own temporary XDG_CONFIG_HOME.
class RegTest : public glimmora::test::TempEnvTest {
protected:
    void SetUp() override { win32::ResetRegistryForTests(); }
    void TearDown() override
    {
        for (HKEY key : m_open)
            RegCloseKey(key);
        win32::ResetRegistryForTests();
    }

    // Creates (or opens) the key with all rights; closed at the end of the test.
    HKEY Key(const char16_t* path, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        LSTATUS status
            = RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        EXPECT_EQ(status, ERROR_SUCCESS) << "creating key";
        m_open.push_back(key);
        return key;
    }

    // Opens an existing key; null when it does not open.
    HKEY Open(const char16_t* path, REGSAM access = KEY_READ, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, access, &key) != ERROR_SUCCESS)
            return nullptr;
        m_open.push_back(key);
        return key;
    }

    bool Exists(const char16_t* path, HKEY root = HKEY_CURRENT_USER)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    std::vector<HKEY> m_open;
};

} // namespace regtest
