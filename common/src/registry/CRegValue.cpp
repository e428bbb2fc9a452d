/*
 * Holds one registry value in memory as a type code plus an owned byte block, and converts between
 * those raw bytes and DWORDs, strings, string lists and binary data. Each setter takes a fresh
 * block from Allocate, fills it and then records the type. The getters test the type first, and
 * one that returns FALSE leaves the caller's output as it was.
 */
#include "common/registry/CRegValue.h"

#include "winreg.h"
#include "winstring.h"

#include <cstring>

namespace common {

CRegValue::CRegValue(DWORD value)
{
    SetDword(value);
}

CRegValue::CRegValue(LPCWSTR text)
{
    SetString(text, FALSE);
}

CRegValue::CRegValue(const BYTE* data, DWORD size)
{
    SetBinary(data, size);
}

// Drops the old block first, so a source pointer into this value's own data is dead before a
// setter can copy from it. The new bytes are uninitialised. Size 0 still gets one byte, so the
// result is not null, while m_size stays 0.
BYTE* CRegValue::Allocate(DWORD size)
{
    Free();
    m_data.reset(new BYTE[size ? size : 1]);
    m_size = size;
    return m_data.get();
}

void CRegValue::Free()
{
    m_data.reset();
    m_size = 0;
}

void CRegValue::SetDword(DWORD value)
{
    std::memcpy(Allocate(sizeof value), &value, sizeof value);
    m_type = REG_DWORD;
}

void CRegValue::SetString(LPCWSTR text, BOOL expand)
{
    size_t length = text ? wcslen(text) : 0;
    // The terminator is stored too: "ab" takes (2 + 1) * 2 = 6 bytes.
    BYTE* data = Allocate(static_cast<DWORD>((length + 1) * sizeof(WCHAR)));
    if (length)
        std::memcpy(data, text, length * sizeof(WCHAR));
    std::memset(data + length * sizeof(WCHAR), 0, sizeof(WCHAR));
    m_type = expand ? REG_EXPAND_SZ : REG_SZ;
}

void CRegValue::SetMultiString(const LPCWSTR* texts, DWORD count)
{
    // Starts at 1 for the NUL that closes the list: "ab" and "c" need 1 + 3 + 2 = 6 units. An
    // empty list is given two NULs.
    size_t units = 1;
    for (DWORD i = 0; i < count; ++i)
        units += (texts[i] ? wcslen(texts[i]) : 0) + 1;
    if (count == 0)
        ++units;
    auto* out = reinterpret_cast<WCHAR*>(Allocate(static_cast<DWORD>(units * sizeof(WCHAR))));
    size_t at = 0;
    for (DWORD i = 0; i < count; ++i) {
        size_t length = texts[i] ? wcslen(texts[i]) : 0;
        if (length)
            std::memcpy(out + at, texts[i], length * sizeof(WCHAR));
        at += length;
        out[at++] = 0;
    }
    while (at < units)
        out[at++] = 0;
    m_type = REG_MULTI_SZ;
}

void CRegValue::SetBinary(const BYTE* data, DWORD size)
{
    BYTE* block = Allocate(size);
    if (size && data)
        std::memcpy(block, data, size);
    m_type = REG_BINARY;
}

BOOL CRegValue::GetDword(DWORD& value) const
{
    if (m_type != REG_DWORD && m_type != REG_DWORD_BIG_ENDIAN)
        return FALSE;
    if (!m_data || m_size < sizeof(DWORD))
        return FALSE;
    std::memcpy(&value, m_data.get(), sizeof value);
    return TRUE;
}

BOOL CRegValue::GetString(std::u16string& text) const
{
    if (m_type != REG_SZ && m_type != REG_EXPAND_SZ && m_type != REG_LINK)
        return FALSE;
    if (!m_data || m_size == 0)
        return FALSE;
    // The data need not end in a NUL: never read past the stored size.
    size_t units = m_size / sizeof(WCHAR);
    std::u16string stored(units, u'\0');
    std::memcpy(stored.data(), m_data.get(), units * sizeof(WCHAR));
    size_t end = stored.find(u'\0');
    if (end != std::u16string::npos)
        stored.resize(end);
    text = std::move(stored);
    return TRUE;
}

// Lends a pointer into the block, valid until the next Allocate or Free.
BOOL CRegValue::GetStringData(LPCWSTR& text) const
{
    if (m_type != REG_SZ && m_type != REG_EXPAND_SZ && m_type != REG_LINK && m_type != REG_MULTI_SZ)
        return FALSE;
    text = reinterpret_cast<LPCWSTR>(m_data.get());
    return TRUE;
}

BOOL CRegValue::GetBinary(BYTE* data, DWORD size) const
{
    if (m_type != REG_BINARY && m_type != REG_RESOURCE_LIST && m_type != REG_FULL_RESOURCE_DESCRIPTOR)
        return FALSE;
    // The size must match exactly; a shorter or longer value is refused, not cut or padded.
    if (size != m_size || (size && !data))
        return FALSE;
    if (size)
        std::memcpy(data, m_data.get(), size);
    return TRUE;
}

} // namespace common
