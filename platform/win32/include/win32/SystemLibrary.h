#pragma once

// A system library opened on first use and its calls looked up by name: keeps libraries that
// only some actions need (printing, rare image formats) out of every program's start.

#include <dlfcn.h>

#include <string>

namespace win32 {

// The file of one of our own modules (`fileName`): beside the running program when it is there
// (an installed program), else `builtPath`, where the build put it (tests and programs run from
// the build tree).
std::string OwnModuleFile(const char* fileName, const char* builtPath);

class SystemLibrary {
public:
    // `path` is the library's file, as found when the program was built.
    explicit SystemLibrary(const char* path)
        : m_handle(dlopen(path, RTLD_NOW | RTLD_LOCAL))
    {
    }
    // Never closed: the calls looked up stay in use until the process ends.
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    // Looks `name` up into `call` (a pointer of the call's own type); false, and `call` null,
    // when the library or the name is missing.
    template <typename Call> bool Bind(Call& call, const char* name) const
    {
        call = m_handle ? reinterpret_cast<Call>(dlsym(m_handle, name)) : nullptr;
        return call != nullptr;
    }

private:
    void* m_handle;
};

// A library's table of calls, loaded on first use: `bindAll(library, table)` binds each call
// (see GLIMMORA_LIBRARY_BIND) and answers whether all were found, which becomes `table.loaded`.
template <typename Table, typename BindAll> const Table& LibraryCalls(const char* path, BindAll bindAll)
{
    static const Table calls = [&] {
        static const SystemLibrary library(path);
        Table table;
        table.loaded = bindAll(library, table);
        return table;
    }();
    return calls;
}

} // namespace win32

// Tables of a library's calls. With a list macro that applies its argument to each call's name:
// GLIMMORA_LIBRARY_CALL declares a member of the call's own type named as the call, and
// GLIMMORA_LIBRARY_BIND looks it up from `library` into `table`, clearing `found` when missing.
#define GLIMMORA_LIBRARY_CALL(name) decltype(&::name) name {};
#define GLIMMORA_LIBRARY_BIND(name) found = library.Bind(table.name, #name) && found;
// Defines `struct Table` with the calls LIST names and a `loaded` flag, and `Accessor()` giving
// it, loaded from the library file `path` on first use.
#define GLIMMORA_LIBRARY_TABLE(Table, Accessor, LIST, path)                                                            \
    struct Table {                                                                                                     \
        LIST(GLIMMORA_LIBRARY_CALL)                                                                                    \
        bool loaded { false };                                                                                         \
    };                                                                                                                 \
    const Table& Accessor()                                                                                            \
    {                                                                                                                  \
        return win32::LibraryCalls<Table>(path, [](const win32::SystemLibrary& library, Table& table) {                \
            bool found = true;                                                                                         \
            LIST(GLIMMORA_LIBRARY_BIND)                                                                                \
            return found;                                                                                              \
        });                                                                                                            \
    }
