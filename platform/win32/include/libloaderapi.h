#pragma once

// Modules. The program itself is the only real module; "libraries" are tables of stand-in
// functions that other parts of the layer register under a DLL name. Loading a library
// nobody registered fails with ERROR_MOD_NOT_FOUND, and an unknown symbol with
// ERROR_PROC_NOT_FOUND, so a caller's optional feature switches itself off.

#include "winerror.h"
#include "wintypes.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// A plain function pointer type: callers cast it to the real signature.
using FARPROC = void (*)();

// The executable's path (from /proc/self/exe) for a null module or the program's handle;
// for a registered library, its name in the program folder. Truncation as Windows: a
// buffer that is too small receives size-1 characters and a terminator, the result is
// `size` and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
// Null gives the program's handle; a library name gives its handle when it is registered.
HMODULE GetModuleHandleW(LPCWSTR moduleName);

constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x00000008;
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;

// The name may carry a folder and ".dll"; only the file name counts, without case.
HMODULE LoadLibraryW(LPCWSTR fileName);
HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);
BOOL FreeLibrary(HMODULE module);
// `name` is a symbol name, or an ordinal in the low word of the pointer (MAKEINTRESOURCEA),
// which is looked up as the symbol "#<ordinal>".
FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// Resources. The program's resources are what the installed resource source answers (the
// asset package on Linux); a resource nobody answers for fails with
// ERROR_RESOURCE_NAME_NOT_FOUND. Names and types are texts or ids in the low word of the
// pointer, as MAKEINTRESOURCEW makes them. The data stays valid while the source keeps it.
#define RT_BITMAP (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(2)))
#define RT_RCDATA (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(10)))
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);

namespace win32 {

// A resource's bytes: the type and name as ids ("#2", "#101") or texts. Null when the source
// has no such resource. The bytes must stay valid and unchanged while the program runs.
using ResourceSource
    = std::function<const std::vector<BYTE>*(HMODULE module, const std::u16string& type, const std::u16string& name)>;
// Installs the source (an empty one removes it).
void SetResourceSource(ResourceSource source);

struct ModuleSymbol {
    std::string name;
    FARPROC address;

    template <class F>
    ModuleSymbol(std::string symbol, F* function)
        : name(std::move(symbol))
        , address(reinterpret_cast<FARPROC>(function))
    {
    }
};

// Adds (or extends) the stand-in library `name` ("Ark32.dll" or "Ark32").
void RegisterModule(std::u16string_view name, std::initializer_list<ModuleSymbol> symbols);

// The value GetModuleHandleW(nullptr) returns.
HMODULE ProgramModule();

} // namespace win32
