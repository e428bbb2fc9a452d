// The program's resources, answered by the source the program installs. A found resource's
// handle is its record here; records are never freed, so a handle never dangles (its bytes
// are the source's to keep).

#include "libloaderapi.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

namespace {

struct Record {
    const std::vector<BYTE>* bytes;
};

struct Resources {
    std::mutex lock;
    win32::ResourceSource source;
    unsigned generation { 0 }; // a new source answers afresh
    std::map<std::tuple<unsigned, HMODULE, std::u16string, std::u16string>, std::unique_ptr<Record>> found;
};

Resources& State()
{
    static Resources state;
    return state;
}

// "#101" for an id in the low word, else the text.
std::u16string KeyOf(LPCWSTR nameOrId)
{
    const auto value = reinterpret_cast<ULONG_PTR>(nameOrId);
    if (value >> 16 == 0) {
        std::string digits = std::to_string(value);
        return u"#" + std::u16string(digits.begin(), digits.end());
    }
    return nameOrId;
}

} // namespace

namespace win32 {

void SetResourceSource(ResourceSource source)
{
    Resources& state = State();
    std::lock_guard guard(state.lock);
    state.source = std::move(source);
    ++state.generation;
}

} // namespace win32

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    if (!name || !type) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Resources& state = State();
    std::lock_guard guard(state.lock);
    auto key = std::make_tuple(state.generation, module, KeyOf(type), KeyOf(name));
    if (auto it = state.found.find(key); it != state.found.end())
        return reinterpret_cast<HRSRC>(it->second.get());
    const std::vector<BYTE>* bytes = state.source ? state.source(module, std::get<2>(key), std::get<3>(key)) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    auto& record = state.found[key];
    record = std::make_unique<Record>(Record { bytes });
    return reinterpret_cast<HRSRC>(record.get());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    if (!resource)
        SetLastError(ERROR_INVALID_HANDLE);
    return resource;
}

LPVOID LockResource(HGLOBAL data)
{
    if (!data)
        return nullptr;
    const auto* record = reinterpret_cast<const Record*>(data);
    return const_cast<BYTE*>(record->bytes->data());
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    if (!resource) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return static_cast<DWORD>(reinterpret_cast<const Record*>(resource)->bytes->size());
}

BOOL FreeResource(HGLOBAL)
{
    return FALSE;
}
