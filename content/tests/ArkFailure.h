#pragma once

// Makes "Ark32.dll" fail to create its object for the lifetime of the object, as when the
// library is missing, and puts the real export back afterwards.

#include "ArkLib.h"
#include "libloaderapi.h"

namespace arktest {

class ScopedArkUnavailable {
public:
    ScopedArkUnavailable()
    {
        vendor::RegisterArkLibrary();
        HMODULE module = LoadLibraryW(u"Ark32.dll");
        m_real = reinterpret_cast<CreateArkFunction>(GetProcAddress(module, "CreateArk"));
        FreeLibrary(module);
        win32::RegisterModule(u"Ark32.dll", { { "CreateArk", &Unavailable } });
    }
    ~ScopedArkUnavailable() { win32::RegisterModule(u"Ark32.dll", { { "CreateArk", m_real } }); }
    ScopedArkUnavailable(const ScopedArkUnavailable&) = delete;
    ScopedArkUnavailable& operator=(const ScopedArkUnavailable&) = delete;

private:
    static IArk* Unavailable(UINT32) { return nullptr; }
    CreateArkFunction m_real { nullptr };
};

} // namespace arktest
