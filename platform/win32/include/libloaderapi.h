#pragma once

// Modules. The program itself is the only real module; "libraries" are tables of stand-in
// functions that other parts of the layer register under a DLL name. Loading a library
// nobody registered fails with ERROR_MOD_NOT_FOUND, and an unknown symbol with
// ERROR_PROC_NOT_FOUND, so a caller's optional feature switches itself off.

#include "winerror.h"
#include "wintypes.h"

#include <initializer_list>
#include <string>
#include <string_view>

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

namespace win32 {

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
