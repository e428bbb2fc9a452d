#pragma once

// One registry value: its bytes and its registry type.

#include "wintypes.h"

#include <memory>
#include <string>

namespace common {

class CRegValue {
public:
    CRegValue() = default;
    explicit CRegValue(DWORD value);
    explicit CRegValue(LPCWSTR text);
    CRegValue(const BYTE* data, DWORD size);
    CRegValue(const CRegValue&) = delete;
    CRegValue& operator=(const CRegValue&) = delete;

    // Frees any data and takes a new, uninitialised block of `size` bytes.
    BYTE* Allocate(DWORD size);
    // Frees the data; the type stays.
    void Free();

    void SetType(DWORD type) { m_type = type; }
    DWORD GetType() const { return m_type; }
    DWORD GetSize() const { return m_size; }
    const BYTE* GetData() const { return m_data.get(); }

    void SetDword(DWORD value);
    // The text with its NUL; a null text stores only the NUL.
    void SetString(LPCWSTR text, BOOL expand = FALSE);
    // Every text with its NUL, then one more NUL; an empty list is two NULs.
    void SetMultiString(const LPCWSTR* texts, DWORD count);
    void SetBinary(const BYTE* data, DWORD size);

    // Each getter leaves its output alone when it returns FALSE.
    // REG_DWORD or REG_DWORD_BIG_ENDIAN of at least 4 bytes; the bytes are taken as stored.
    BOOL GetDword(DWORD& value) const;
    // REG_SZ, REG_EXPAND_SZ (unexpanded) or REG_LINK, not empty: the text up to its first NUL.
    BOOL GetString(std::u16string& text) const;
    // REG_SZ, REG_EXPAND_SZ, REG_LINK or REG_MULTI_SZ: the stored text as it is.
    BOOL GetStringData(LPCWSTR& text) const;
    // REG_BINARY, REG_RESOURCE_LIST or REG_FULL_RESOURCE_DESCRIPTOR of exactly `size` bytes.
    BOOL GetBinary(BYTE* data, DWORD size) const;

private:
    friend class CRegistry;

    std::unique_ptr<BYTE[]> m_data;
    DWORD m_size { 0 };
    DWORD m_type { 0 };
};

} // namespace common
