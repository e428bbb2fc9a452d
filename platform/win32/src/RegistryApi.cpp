/*
 * Implements the Win32 registry calls as a thin layer over Store, which holds the keys and values.
 * A call resolves its HKEY to an OpenKey, a store id with the rights granted at opening, then
 * splits the subkey path and passes id and path to the store. Predefined roots are recognised by
 * value and are not in the handle table. Results reach the caller's buffers through CopyOut for
 * data and CopyName for names. Errors come back as the return value.
 */
#include "winreg.h"

#include "RegistryStore.h"
#include "winutf.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

using win32::reg::KeyId;
using win32::reg::KeyPath;
using win32::reg::Store;

// Windows' limits on names, in characters.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;

// Generic and special rights callers may ask for, mapped onto the key rights.
constexpr REGSAM kMaximumAllowed = MAXIMUM_ALLOWED;
constexpr REGSAM kGenericAll = GENERIC_ALL;
constexpr REGSAM kGenericExecute = GENERIC_EXECUTE;
constexpr REGSAM kGenericWrite = GENERIC_WRITE;
constexpr REGSAM kGenericRead = GENERIC_READ;

// The rights are fixed when the handle is made, and later calls are checked against this copy.
struct OpenKey {
    KeyId id { 0 };
    REGSAM access { 0 };
};

// Handles of open keys. Values never repeat within a run and lie far from the kernel
// handles, so a stale or mistaken handle fails with ERROR_INVALID_HANDLE.
class KeyTable {
public:
    // Opening one key twice gives two separate handles, closed one by one. Steps of four leave the
    // low two bits clear, as in Windows handles: 0x40000000, then 0x40000004.
    HKEY Add(OpenKey key)
    {
        std::lock_guard lock(m_mutex);
        uintptr_t value = m_next;
        m_next += 4;
        m_keys.emplace(value, key);
        return reinterpret_cast<HKEY>(value);
    }
    // Hands out a copy, so the caller can go on without the table's lock even if another thread
    // closes the handle meanwhile.
    bool Find(HKEY handle, OpenKey& key)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_keys.find(reinterpret_cast<uintptr_t>(handle));
        if (it == m_keys.end())
            return false;
        key = it->second;
        return true;
    }
    bool Remove(HKEY handle)
    {
        std::lock_guard lock(m_mutex);
        return m_keys.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
    }
    // m_next is not reset, so a handle from before the call stays invalid instead of naming a
    // newer key.
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_keys.clear();
    }

private:
    std::mutex m_mutex;
    uintptr_t m_next { 0x40000000 };
    std::unordered_map<uintptr_t, OpenKey> m_keys;
};

KeyTable& Keys()
{
    // Allocated once and not deleted, so calls made while static objects are being destroyed still
    // find a live table.
    static KeyTable* table = new KeyTable;
    return *table;
}

struct Predefined {
    HKEY handle;
    KeyId id;
};

// Zero means "not a root", so the callers' tests depend on no root having id 0.
KeyId PredefinedRoot(HKEY key)
{
    const Predefined roots[] = {
        { HKEY_CLASSES_ROOT, win32::reg::kClassesRoot },
        { HKEY_CURRENT_USER, win32::reg::kCurrentUser },
        { HKEY_LOCAL_MACHINE, win32::reg::kLocalMachine },
        { HKEY_USERS, win32::reg::kUsers },
        { HKEY_CURRENT_CONFIG, win32::reg::kCurrentConfig },
    };
    for (const auto& root : roots) {
        if (root.handle == key)
            return root.id;
    }
    return 0;
}

REGSAM Granted(REGSAM asked)
{
    // These two requests give full rights, whatever other bits come with them.
    if (asked & (kMaximumAllowed | kGenericAll))
        return KEY_ALL_ACCESS;
    // The WOW64 bits choose a registry view and are no rights, so they are dropped. The generic
    // bits are removed here and come back below as key rights: GENERIC_READ alone becomes
    // KEY_READ, and together with GENERIC_WRITE it becomes KEY_READ | KEY_WRITE.
    REGSAM granted = asked & ~(KEY_WOW64_RES | kGenericRead | kGenericWrite | kGenericExecute);
    if (asked & (kGenericRead | kGenericExecute))
        granted |= KEY_READ;
    if (asked & kGenericWrite)
        granted |= KEY_WRITE;
    return granted;
}

// The helpers work with DWORD codes, while the exported calls return the signed LSTATUS.
LSTATUS Status(DWORD error)
{
    return static_cast<LSTATUS>(error);
}

// The key a handle stands for; the roots carry every right.
DWORD Lookup(HKEY handle, OpenKey& key)
{
    if (KeyId root = PredefinedRoot(handle)) {
        key = { root, KEY_ALL_ACCESS };
        return ERROR_SUCCESS;
    }
    return Keys().Find(handle, key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

DWORD LookupWith(HKEY handle, REGSAM needed, OpenKey& key)
{
    DWORD error = Lookup(handle, key);
    // All the needed bits must be present, not just one. The key is filled in even when access is
    // denied, so callers have to look at the error first.
    if (error == ERROR_SUCCESS && (key.access & needed) != needed)
        return ERROR_ACCESS_DENIED;
    return error;
}

// Splits "a\b\c"; leading, trailing and doubled separators are ignored.
DWORD SplitPath(LPCWSTR text, KeyPath& path)
{
    // A null or empty text gives an empty path, which stands for the key itself. "\a\\b\" gives
    // the parts "a" and "b". A part of 255 characters passes and one of 256 is refused; the path
    // may then be partly filled and must not be used.
    path.clear();
    if (!text)
        return ERROR_SUCCESS;
    std::u16string_view rest(text);
    while (!rest.empty()) {
        size_t end = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, end);
        if (part.size() > kMaxKeyNameLength)
            return ERROR_INVALID_PARAMETER;
        if (!part.empty())
            path.emplace_back(part);
        if (end == std::u16string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return ERROR_SUCCESS;
}

// Null and the empty string both name the key's default value. The view points into the caller's
// text.
std::u16string_view ValueName(LPCWSTR name)
{
    return name ? std::u16string_view(name) : std::u16string_view();
}

// Opens subKey below key for one call; an empty subKey is the key itself.
DWORD OpenFor(HKEY key, LPCWSTR subKey, REGSAM needed, KeyId& id)
{
    OpenKey base;
    KeyPath path;
    DWORD error = SplitPath(subKey, path);
    if (error != ERROR_SUCCESS)
        return error;
    // The needed right is checked when the call works on the handle's own key. With a subkey, the
    // handle only has to be valid, because it serves as the starting point of the path.
    if (path.empty()) {
        error = LookupWith(key, needed, base);
        id = base.id;
        return error;
    }
    error = Lookup(key, base);
    if (error != ERROR_SUCCESS)
        return error;
    return Store::Get().Open(base.id, path, id);
}

DWORD CreateFor(HKEY key, LPCWSTR subKey, KeyId& id, bool& created)
{
    OpenKey base;
    KeyPath path;
    DWORD error = SplitPath(subKey, path);
    if (error == ERROR_SUCCESS)
        error = Lookup(key, base);
    if (error != ERROR_SUCCESS)
        return error;
    // Without the right to create, an existing key can still be opened. A missing key is then
    // reported as access denied rather than not found, because creating it is what was refused.
    if (!(base.access & KEY_CREATE_SUB_KEY)) {
        created = false;
        error = Store::Get().Open(base.id, path, id);
        return error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : error;
    }
    return Store::Get().Create(base.id, path, id, created);
}

// Answers a read into (data, size) as RegQueryValueEx does: a size query without a buffer,
// ERROR_MORE_DATA with the size needed when the buffer is short.
DWORD CopyOut(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size)
{
    const auto needed = static_cast<DWORD>(bytes.size());
    if (data) {
        // Nothing is copied when the buffer is short. With 12 bytes to deliver and a size of 8,
        // the size becomes 12 and the buffer stays untouched.
        if (*size < needed) {
            *size = needed;
            return ERROR_MORE_DATA;
        }
        // An empty vector may have a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (needed)
            std::memcpy(data, bytes.data(), needed);
    }
    if (size)
        *size = needed;
    return ERROR_SUCCESS;
}

// %NAME% replaced by the environment variable; unknown names stay as written.
std::vector<BYTE> ExpandEnvironment(const std::vector<BYTE>& bytes)
{
    // Halving the size drops an odd last byte: 5 bytes make 2 units. The bytes are copied rather
    // than cast, since a byte vector is not typed as UTF-16 units.
    std::u16string text(bytes.size() / 2, u'\0');
    if (!text.empty())
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
    // The text ends at its first NUL, so a stored terminator does not end up in the middle of the
    // result.
    if (size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    std::u16string expanded;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find(u'%', pos);
        // If there is no opening "%", close is npos as well, and the rest of the text is copied
        // unchanged.
        size_t close = open == std::u16string::npos ? open : text.find(u'%', open + 1);
        if (close == std::u16string::npos) {
            expanded.append(text, pos);
            break;
        }
        expanded.append(text, pos, open - pos);
        std::string name = win32::ToUtf8(std::u16string_view(text).substr(open + 1, close - open - 1));
        // "%%" has an empty name, is not looked up and stays as written.
        const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
        if (value) {
            expanded += win32::FromUtf8(value);
            pos = close + 1;
        } else {
            // With x unset and HOME set to "/h", "100%x%HOME%" first keeps "%x" and goes on from
            // the second "%", which then opens HOME; the result is "100%x/h". As close lies beyond
            // open, the position moves forward on each round.
            expanded += u'%';
            expanded.append(text, open + 1, close - open - 1);
            pos = close; // the closing % may open the next name
        }
    }
    // The terminator counts in the size the caller sees: "/h" comes out as 6 bytes.
    expanded += u'\0';
    std::vector<BYTE> out(expanded.size() * 2);
    std::memcpy(out.data(), expanded.data(), out.size());
    return out;
}

// Strings read through RegGetValue always end with their terminator(s).
void Terminate(DWORD type, std::vector<BYTE>& bytes)
{
    // Reads the UTF-16 unit that lies `back` units before the end, low byte first. The vector must
    // hold at least 2 * back bytes, which the size tests below check before calling it.
    auto unitAtEnd = [&](size_t back) {
        size_t at = bytes.size() - 2 * back;
        return static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    };
    // Has to come first, since the checks after it read whole units. Three bytes become four.
    if (bytes.size() % 2)
        bytes.push_back(0);
    if (bytes.size() < 2 || unitAtEnd(1) != 0)
        bytes.insert(bytes.end(), { 0, 0 });
    // A list needs a second NUL after the last string's own. The bytes 61 00 00 00 end in one NUL
    // preceded by "a", so two more bytes are added; an empty list is left with a single NUL.
    if (type == REG_MULTI_SZ && bytes.size() >= 4 && unitAtEnd(2) != 0)
        bytes.insert(bytes.end(), { 0, 0 });
}

// Zero marks a type with no filter bit of its own; CheckType lets such a value through only under
// RRF_RT_ANY.
DWORD TypeFilterBit(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
    }
}

DWORD CheckType(DWORD filter, DWORD type, size_t size)
{
    if (filter != RRF_RT_ANY && !(TypeFilterBit(type) & filter))
        return ERROR_UNSUPPORTED_TYPE;
    // The fixed sizes are checked even when the filter accepts any type, so a damaged number is
    // not handed out.
    if ((type == REG_DWORD && size != 4) || (type == REG_QWORD && size != 8))
        return ERROR_DATATYPE_MISMATCH;
    // RRF_RT_DWORD covers both REG_DWORD and REG_BINARY. Binary data passes as a number if it has
    // the right length: 4 bytes are accepted, 3 are a mismatch.
    if (type == REG_BINARY && filter == RRF_RT_DWORD && size != 4)
        return ERROR_DATATYPE_MISMATCH;
    if (type == REG_BINARY && filter == RRF_RT_QWORD && size != 8)
        return ERROR_DATATYPE_MISMATCH;
    return ERROR_SUCCESS;
}

// RegOpenKeyW and RegCreateKeyW with no subkey: the key itself comes back, not a new handle.
LSTATUS SameKey(HKEY key, PHKEY result)
{
    OpenKey base;
    // No count is kept, so closing the result of a table handle closes the caller's original
    // handle as well.
    DWORD error = Lookup(key, base);
    *result = error == ERROR_SUCCESS ? key : nullptr;
    return Status(error);
}

} // namespace

// The access asked for is recorded in the new handle and not compared with the rights of the base
// handle. A non-root key with an empty subKey yields a second handle to the same key, which may
// carry other rights than the first.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD /*options*/, REGSAM access, PHKEY result)
{
    if (!result)
        return Status(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    OpenKey base;
    KeyPath path;
    DWORD error = SplitPath(subKey, path);
    if (error == ERROR_SUCCESS)
        error = Lookup(key, base);
    if (error != ERROR_SUCCESS)
        return Status(error);
    // A root asked for itself is handed back as it is.
    if (path.empty() && PredefinedRoot(key)) {
        *result = key;
        return ERROR_SUCCESS;
    }
    KeyId id = 0;
    error = Store::Get().Open(base.id, path, id);
    if (error != ERROR_SUCCESS)
        return Status(error);
    *result = Keys().Add({ id, Granted(access) });
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    if (!result)
        return Status(ERROR_INVALID_PARAMETER);
    if (!subKey || !*subKey)
        return SameKey(key, result);
    // MAXIMUM_ALLOWED is turned into KEY_ALL_ACCESS by Granted.
    return RegOpenKeyExW(key, subKey, 0, kMaximumAllowed, result);
}

// A null subKey is refused, while an empty one stands for the key itself. Class, options and
// security are ignored, so the store is not told when a key is asked for as volatile.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD /*reserved*/, LPWSTR /*keyClass*/, DWORD /*options*/,
    REGSAM access, const SECURITY_ATTRIBUTES* /*security*/, PHKEY result, LPDWORD disposition)
{
    if (!result || !subKey)
        return Status(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    KeyId id = 0;
    bool created = false;
    DWORD error = CreateFor(key, subKey, id, created);
    if (error != ERROR_SUCCESS)
        return Status(error);
    *result = Keys().Add({ id, Granted(access) });
    // An existing key is reported as opened, including when the handle lacked the right to create.
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result)
{
    if (!result)
        return Status(ERROR_INVALID_PARAMETER);
    if (!subKey || !*subKey)
        return SameKey(key, result);
    return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key)
{
    // The roots have no table entry, so closing one succeeds and changes nothing. Closing another
    // handle twice gives ERROR_INVALID_HANDLE the second time.
    if (PredefinedRoot(key))
        return ERROR_SUCCESS;
    return Status(Keys().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE);
}

LSTATUS RegFlushKey(HKEY key)
{
    OpenKey open;
    DWORD error = Lookup(key, open);
    if (error == ERROR_SUCCESS)
        error = Store::Get().Exists(open.id);
    if (error == ERROR_SUCCESS)
        error = Store::Get().Flush();
    return Status(error);
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD /*reserved*/, LPDWORD type, LPBYTE data, LPDWORD dataSize)
{
    if (data && !dataSize)
        return Status(ERROR_INVALID_PARAMETER);
    OpenKey open;
    DWORD error = LookupWith(key, KEY_QUERY_VALUE, open);
    if (error != ERROR_SUCCESS)
        return Status(error);
    win32::reg::Value value;
    error = Store::Get().QueryValue(open.id, ValueName(valueName), value);
    if (error != ERROR_SUCCESS)
        return Status(error);
    // The type is set before the copy, so a caller whose buffer is short still learns it. The data
    // is returned as stored, with no terminator added; RegGetValueW is the call that adds one.
    if (type)
        *type = value.type;
    return Status(CopyOut(value.data, data, dataSize));
}

LSTATUS RegGetValueW(
    HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD flags, LPDWORD type, PVOID data, LPDWORD dataSize)
{
    // At least one type bit is required, since a filter without one could match nothing.
    const DWORD filter = flags & RRF_RT_ANY;
    if (!filter || (data && !dataSize))
        return Status(ERROR_INVALID_PARAMETER);
    // Asking for REG_EXPAND_SZ as such only makes sense without expansion.
    if ((filter & RRF_RT_REG_EXPAND_SZ) && filter != RRF_RT_ANY && !(flags & RRF_NOEXPAND))
        return Status(ERROR_INVALID_PARAMETER);
    // Remembered up front, because CopyOut overwrites *dataSize with the size needed. With a
    // buffer of 8 and a value of 12, clearing on failure must cover 8 bytes, not 12.
    const DWORD capacity = dataSize ? *dataSize : 0;
    auto fail = [&](DWORD error) {
        if ((flags & RRF_ZEROONFAILURE) && data && capacity)
            std::memset(data, 0, capacity);
        return Status(error);
    };

    KeyId id = 0;
    DWORD error = OpenFor(key, subKey, KEY_QUERY_VALUE, id);
    win32::reg::Value value;
    if (error == ERROR_SUCCESS)
        error = Store::Get().QueryValue(id, ValueName(valueName), value);
    if (error != ERROR_SUCCESS)
        return fail(error);

    // Expansion comes before the type check and changes the type, so a caller who asks for REG_SZ
    // also gets REG_EXPAND_SZ values in expanded form.
    if (value.type == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
        value.data = ExpandEnvironment(value.data);
        value.type = REG_SZ;
    }
    error = CheckType(filter, value.type, value.data.size());
    if (error != ERROR_SUCCESS)
        return fail(error);
    // The terminators are added before the copy, so the size reported includes them and a buffer
    // of that size is enough.
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ)
        Terminate(value.type, value.data);
    // Set once the type has passed the filter; a short buffer still gets the type, a mismatch does
    // not.
    if (type)
        *type = value.type;
    error = CopyOut(value.data, static_cast<LPBYTE>(data), dataSize);
    return error == ERROR_SUCCESS ? ERROR_SUCCESS : fail(error);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD dataSize)
{
    // Null data is fine with a size of zero and stores an empty value.
    if (!data && dataSize)
        return Status(ERROR_NOACCESS);
    std::u16string_view name = ValueName(valueName);
    if (name.size() > kMaxValueNameLength)
        return Status(ERROR_INVALID_PARAMETER);
    OpenKey open;
    DWORD error = LookupWith(key, KEY_SET_VALUE, open);
    if (error != ERROR_SUCCESS)
        return Status(error);
    return Status(Store::Get().SetValue(open.id, name, type, data, dataSize));
}

LSTATUS RegSetKeyValueW(HKEY key, LPCWSTR subKey, LPCWSTR valueName, DWORD type, LPCVOID data, DWORD dataSize)
{
    if (!data && dataSize)
        return Status(ERROR_NOACCESS);
    std::u16string_view name = ValueName(valueName);
    // Checked before CreateFor, so a name that is too long does not leave a new empty key behind.
    // 16383 characters pass, 16384 do not.
    if (name.size() > kMaxValueNameLength)
        return Status(ERROR_INVALID_PARAMETER);
    KeyId id = 0;
    bool created = false;
    DWORD error = CreateFor(key, subKey ? subKey : u"", id, created);
    if (error != ERROR_SUCCESS)
        return Status(error);
    return Status(Store::Get().SetValue(id, name, type, static_cast<const BYTE*>(data), dataSize));
}

LSTATUS RegSetValueW(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD /*dataSize*/)
{
    if (type != REG_SZ || !data)
        return Status(ERROR_INVALID_PARAMETER);
    KeyId id = 0;
    bool created = false;
    DWORD error = CreateFor(key, subKey ? subKey : u"", id, created);
    if (error != ERROR_SUCCESS)
        return Status(error);
    // The size passed by the caller is ignored and measured from the text, terminator included:
    // "ab" takes 6 bytes. The text must therefore end in a NUL.
    const size_t bytes = (win32::WideLength(data) + 1) * 2;
    return Status(Store::Get().SetValue(id, u"", REG_SZ, reinterpret_cast<const BYTE*>(data), bytes));
}

LSTATUS RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize)
{
    if (data && !dataSize)
        return Status(ERROR_INVALID_PARAMETER);
    KeyId id = 0;
    DWORD error = OpenFor(key, subKey, KEY_QUERY_VALUE, id);
    win32::reg::Value value;
    if (error == ERROR_SUCCESS)
        error = Store::Get().QueryValue(id, u"", value);
    // A key without a default value reads as the empty text.
    if (error == ERROR_FILE_NOT_FOUND && id) {
        // One UTF-16 terminator, so a size query answers 2. The test on id separates a key without
        // a default value from a key that was not found; it relies on the store leaving id at 0
        // when opening fails.
        value.data = { 0, 0 };
        error = ERROR_SUCCESS;
    }
    if (error != ERROR_SUCCESS)
        return Status(error);
    DWORD size = dataSize ? static_cast<DWORD>(*dataSize) : 0;
    error = CopyOut(value.data, reinterpret_cast<LPBYTE>(data), dataSize ? &size : nullptr);
    // Written back for a short buffer too, so the caller learns how many bytes to provide.
    if (dataSize)
        *dataSize = static_cast<LONG>(size);
    return Status(error);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    OpenKey open;
    DWORD error = LookupWith(key, KEY_SET_VALUE, open);
    if (error != ERROR_SUCCESS)
        return Status(error);
    return Status(Store::Get().DeleteValue(open.id, ValueName(valueName)));
}

namespace {

// Shared by the delete calls. The handle has to be valid, but its granted rights are not
// consulted, as Windows does for key deletion.
DWORD DeleteKey(HKEY key, LPCWSTR subKey, bool recursive)
{
    OpenKey base;
    KeyPath path;
    DWORD error = SplitPath(subKey, path);
    if (error == ERROR_SUCCESS)
        error = Lookup(key, base);
    if (error != ERROR_SUCCESS)
        return error;
    return Store::Get().DeleteKey(base.id, path, recursive);
}

} // namespace

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    // Null is refused, while an empty string goes on to the store as an empty path.
    if (!subKey)
        return Status(ERROR_INVALID_PARAMETER);
    return Status(DeleteKey(key, subKey, false));
}

// The view bits in access have no effect, so this is the same as RegDeleteKeyW.
LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM /*access*/, DWORD /*reserved*/)
{
    return RegDeleteKeyW(key, subKey);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey)
{
    // Without a subkey the key stays and its contents go; with one, the named key is removed
    // together with what is below it.
    if (!subKey) {
        OpenKey open;
        DWORD error = Lookup(key, open);
        if (error != ERROR_SUCCESS)
            return Status(error);
        return Status(Store::Get().DeleteContents(open.id));
    }
    return Status(DeleteKey(key, subKey, true));
}

// Differs from RegDeleteTreeW for a null subKey, which is refused here instead of emptying the
// key.
LSTATUS SHDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    if (!subKey)
        return Status(ERROR_INVALID_PARAMETER);
    return Status(DeleteKey(key, subKey, true));
}

// The output parameters are optional, and none is written when the lookup or the store's query
// fails.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD /*reserved*/, LPDWORD subKeys,
    LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
    LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    OpenKey open;
    DWORD error = LookupWith(key, KEY_QUERY_VALUE, open);
    win32::reg::KeyInfo info;
    if (error == ERROR_SUCCESS)
        error = Store::Get().QueryInfo(open.id, info);
    if (error != ERROR_SUCCESS)
        return Status(error);
    // Keys carry no class text here.
    if (keyClass && classLength && *classLength)
        keyClass[0] = u'\0';
    // Set after the test above, which still needs the caller's buffer size from the same variable.
    if (classLength)
        *classLength = 0;
    if (subKeys)
        *subKeys = info.subKeys;
    if (maxSubKeyLength)
        *maxSubKeyLength = info.maxSubKeyLength;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = info.values;
    if (maxValueNameLength)
        *maxValueNameLength = info.maxValueNameLength;
    if (maxValueLength)
        *maxValueLength = info.maxValueLength;
    if (securityDescriptorSize)
        *securityDescriptorSize = 0;
    if (lastWriteTime)
        *lastWriteTime = info.written;
    return ERROR_SUCCESS;
}

namespace {

// Copies a name with its terminator when the buffer (in characters, terminator included)
// holds it; the length left in *length excludes the terminator. A short buffer gives
// ERROR_MORE_DATA and leaves *length alone.
DWORD CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD length)
{
    // "Run" needs a length of at least 4 and leaves 3 in it.
    if (*length < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size() * 2);
    buffer[name.size()] = u'\0';
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD /*reserved*/, LPWSTR keyClass,
    LPDWORD classLength, PFILETIME lastWriteTime)
{
    if (!name || !nameLength)
        return Status(ERROR_INVALID_PARAMETER);
    OpenKey open;
    DWORD error = LookupWith(key, KEY_ENUMERATE_SUB_KEYS, open);
    win32::reg::SubKey subKey;
    if (error == ERROR_SUCCESS)
        error = Store::Get().EnumKey(open.id, index, subKey);
    // The name is copied first, so a short buffer returns before the class and the time are
    // touched.
    if (error == ERROR_SUCCESS)
        error = CopyName(subKey.name, name, nameLength);
    if (error != ERROR_SUCCESS)
        return Status(error);
    if (keyClass && classLength && *classLength)
        keyClass[0] = u'\0';
    if (classLength)
        *classLength = 0;
    if (lastWriteTime)
        *lastWriteTime = subKey.written;
    return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameLength)
{
    // The length is passed by value here, so the updated length does not reach the caller, who has
    // to rely on the terminator.
    return RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD /*reserved*/, LPDWORD type,
    LPBYTE data, LPDWORD dataSize)
{
    if (!name || !nameLength || (data && !dataSize))
        return Status(ERROR_INVALID_PARAMETER);
    OpenKey open;
    DWORD error = LookupWith(key, KEY_QUERY_VALUE, open);
    win32::reg::Value value;
    if (error == ERROR_SUCCESS)
        error = Store::Get().EnumValue(open.id, index, value);
    // On success this replaces *nameLength with the name's length, even if the data turns out not
    // to fit afterwards. A caller who retries with a larger data buffer has to set the name's size
    // again.
    if (error == ERROR_SUCCESS)
        error = CopyName(value.name, name, nameLength);
    if (error != ERROR_SUCCESS)
        return Status(error);
    if (type)
        *type = value.type;
    // May still return ERROR_MORE_DATA, with name and type already delivered.
    return Status(CopyOut(value.data, data, dataSize));
}

namespace win32 {

void ResetRegistryForTests()
{
    // The handles go before the store is reset, so afterwards no old handle leads to an id of the
    // former contents.
    Keys().Clear();
    reg::Store::Get().Reset();
}

std::string RegistryDatabasePath()
{
    return reg::Store::Get().DatabasePath();
}

} // namespace win32
