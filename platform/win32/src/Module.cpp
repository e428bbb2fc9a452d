/*
 * Answers module and symbol requests from a table in memory; no library file is opened here.
 * RegisterModule fills the table with names and function addresses, and LoadLibraryExW and
 * GetModuleHandleW search it by bare name. The handle they return is the address of the record,
 * which GetProcAddress, FreeLibrary and GetModuleFileNameW match against the table again. One
 * mutex guards the table, and the search helpers rely on their caller to hold it. The program
 * itself has no record: its handle is the address of a marker object.
 */
#include "libloaderapi.h"

#include "ProcessInternal.h"
#include "winutf.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace win32;

namespace {

struct Module {
    std::u16string name; // as registered, without ".dll"
    std::map<std::string, FARPROC> symbols;
    // Raised by LoadLibraryExW and lowered by FreeLibrary. Reaching zero unloads nothing; it only
    // makes further FreeLibrary calls fail.
    int loads { 0 };
};

struct Modules {
    std::mutex lock;
    // Records are never removed, so a handle stays a valid key for the run.
    std::vector<std::unique_ptr<Module>> items;
};

Modules& Registry()
{
    static auto* modules = new Modules;
    return *modules;
}

// Only the address is used: a non-null handle that cannot equal the address of a Module record.
struct ProgramMarker {
    int unused;
} g_program;

// The result points into the caller's text and must not outlive it. The folder is cut first, then
// the extension: "dir/foo.dll" gives "foo", while "foo.exe" keeps its ending.
std::u16string_view LibraryName(std::u16string_view path)
{
    size_t slash = path.find_last_of(u"\\/");
    if (slash != std::u16string_view::npos)
        path.remove_prefix(slash + 1);
    if (detail::EndsWithNoCase(path, u".dll"))
        path.remove_suffix(4);
    return path;
}

// With the registry lock held.
Module* Find(std::u16string_view path)
{
    auto name = LibraryName(path);
    for (auto& m : Registry().items)
        if (detail::EqualsNoCase(m->name, name))
            return m.get();
    return nullptr;
}

// With the registry lock held.
Module* FromHandle(HMODULE handle)
{
    // The handle is compared but not dereferenced, so a null or foreign value simply matches
    // nothing.
    for (auto& m : Registry().items)
        if (reinterpret_cast<HMODULE>(m.get()) == handle)
            return m.get();
    return nullptr;
}

// Returns the length without the terminator when the text fits, and `size` itself when it was cut.
// Five characters with size 6 are copied whole and return 5; with size 5, four characters and the
// terminator are written, and only the last error tells that 5 from the first.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (text.size() < size) {
        std::copy(text.begin(), text.end(), buffer);
        buffer[text.size()] = u'\0';
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(text.size());
    }
    std::copy_n(text.begin(), size - 1, buffer);
    buffer[size - 1] = u'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

} // namespace

HMODULE win32::ProgramModule()
{
    return reinterpret_cast<HMODULE>(&g_program);
}

void win32::RegisterModule(std::u16string_view name, std::initializer_list<ModuleSymbol> symbols)
{
    auto& registry = Registry();
    std::lock_guard guard(registry.lock);
    // Registering a name again extends the same record and replaces the addresses of repeated
    // symbols, so handles already given out see the additions.
    Module* module = Find(name);
    if (!module) {
        registry.items.push_back(std::make_unique<Module>());
        module = registry.items.back().get();
        module->name = LibraryName(name);
    }
    for (const auto& s : symbols)
        module->symbols[s.name] = s.address;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size)
{
    if (!fileName && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto executable = detail::ExecutablePath();
    std::u16string path;
    if (!module || module == ProgramModule()) {
        path = FromUtf8(executable.string());
    } else {
        std::lock_guard guard(Registry().lock);
        Module* m = FromHandle(module);
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        path = FromUtf8(executable.parent_path().string()) + u"/" + m->name + u".dll";
    }
    return CopyOut(path, fileName, size);
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName)
        return ProgramModule();
    // LibraryName strips only ".dll", so an executable file called "app" has to be matched both as
    // "app" and as "app.exe".
    auto exe = FromUtf8(detail::ExecutablePath().filename().string());
    auto wanted = LibraryName(moduleName);
    if (detail::EqualsNoCase(wanted, exe) || detail::EqualsNoCase(wanted, exe + u".exe"))
        return ProgramModule();
    std::lock_guard guard(Registry().lock);
    if (Module* m = Find(moduleName))
        return reinterpret_cast<HMODULE>(m);
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

HMODULE LoadLibraryW(LPCWSTR fileName)
{
    return LoadLibraryExW(fileName, nullptr, 0);
}

HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE, DWORD)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard guard(Registry().lock);
    Module* m = Find(fileName);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ++m->loads;
    return reinterpret_cast<HMODULE>(m);
}

BOOL FreeLibrary(HMODULE module)
{
    std::lock_guard guard(Registry().lock);
    Module* m = FromHandle(module);
    // GetModuleHandleW does not raise the count, so a handle obtained only that way cannot be
    // freed.
    if (!m || m->loads == 0)
        return FailWith(ERROR_INVALID_HANDLE);
    --m->loads;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto value = reinterpret_cast<uintptr_t>(name);
    // A pointer value below 0x10000 is an ordinal, not text, and must not be read as a string.
    // Ordinal 17 is looked up as "#17", so a symbol exported by number has to be registered under
    // that spelling.
    std::string symbol = value < 0x10000 ? "#" + std::to_string(value) : std::string(name);
    std::lock_guard guard(Registry().lock);
    Module* m = FromHandle(module);
    if (!m) {
        SetLastError(module == ProgramModule() ? ERROR_PROC_NOT_FOUND : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto it = m->symbols.find(symbol);
    if (it == m->symbols.end()) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return it->second;
}
