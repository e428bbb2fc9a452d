/*
 * Stores short text settings in the default secret store, keyed by registry-style subkey and value
 * name. Writing converts the text from the thread's ANSI code page to UTF-16 and reading converts
 * it back. Both directions refuse any root but HKEY_CURRENT_USER, and the root itself is not part
 * of the key.
 */
#include "common/settings/ProtectedValue.h"

#include "secretstore.h"
#include "stringapiset.h"
#include "winreg.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace common {

namespace {

bool Usable(HKEY root, LPCWSTR subKey, LPCWSTR valueName)
{
    return root == HKEY_CURRENT_USER && subKey && valueName;
}

} // namespace

BOOL WriteProtectedValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR, LPCSTR text)
{
    if (!Usable(root, subKey, valueName))
        return FALSE;
    ISecretStore& store = secret::DefaultStore();
    // Null or empty text deletes the entry, in line with the reader, which reports an empty stored
    // value as a failure.
    if (!text || !*text)
        return store.Remove(subKey, valueName) ? TRUE : FALSE;
    // Text is cut to kProtectedValueCapacity - 1 bytes, which leaves room for a terminator.
    std::string narrow(text, strnlen(text, kProtectedValueCapacity - 1));
    int length = MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
    if (length <= 0)
        return FALSE;
    std::u16string wide(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), wide.data(), length);
    return store.Set(subKey, valueName, wide) ? TRUE : FALSE;
}

BOOL ReadProtectedValue(
    HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPCWSTR, LPSTR output, DWORD* outputCount, DWORD* textCount)
{
    if (!Usable(root, subKey, valueName) || !output || !outputCount || *outputCount == 0)
        return FALSE;
    std::u16string wide;
    if (!secret::DefaultStore().Get(subKey, valueName, wide) || wide.empty())
        return FALSE;
    int length = WideCharToMultiByte(
        CP_THREAD_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return FALSE;
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(
        CP_THREAD_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), length, nullptr, nullptr);
    // On entry outputCount is the buffer size with the terminator, on return the length without
    // it. Size 8 and a 10-byte text keep 7 bytes and still return TRUE.
    size_t kept = std::min<size_t>(narrow.size(), *outputCount - 1);
    narrow.copy(output, kept);
    output[kept] = '\0';
    *outputCount = static_cast<DWORD>(kept);
    if (textCount)
        *textCount = static_cast<DWORD>(kept);
    return TRUE;
}

} // namespace common
