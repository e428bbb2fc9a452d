#include "HeapPeak.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator calls (GCC ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*)(const volatile void*, size_t), void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
#else
#include <malloc.h>
#endif

namespace {

std::atomic<long long> g_current { 0 };
std::atomic<long long> g_peak { 0 };
std::atomic<bool> g_measuring { false };

void Allocated(size_t bytes)
{
    const long long now = g_current += static_cast<long long>(bytes);
    if (!g_measuring)
        return;
    long long peak = g_peak;
    while (now > peak && !g_peak.compare_exchange_weak(peak, now)) { }
}

void Freed(size_t bytes)
{
    g_current -= static_cast<long long>(bytes);
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns the allocator: its hooks see every allocation.
void MallocHook(const volatile void*, size_t size)
{
    Allocated(size);
}
void FreeHook(const volatile void* pointer)
{
    if (pointer)
        Freed(__sanitizer_get_allocated_size(pointer));
}

void Install()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(MallocHook, FreeHook) != 0;
    (void)installed;
}
#else
void Install()
{
}
#endif

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
// Without the sanitizer, C++ allocations are counted here (the cache holds its bytes in
// vectors, so they all pass this way).
void* operator new(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    Allocated(malloc_usable_size(p));
    return p;
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    if (p)
        Freed(malloc_usable_size(p));
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    operator delete(p);
}
void operator delete(void* p, size_t) noexcept
{
    operator delete(p);
}
void operator delete[](void* p, size_t) noexcept
{
    operator delete(p);
}
#endif

namespace heap_peak {

Scope::Scope()
{
    Install();
    m_start = g_current.load();
    g_peak = m_start;
    g_measuring = true;
}

Scope::~Scope()
{
    g_measuring = false;
}

size_t Scope::Peak() const
{
    return static_cast<size_t>(std::max(0LL, g_peak.load() - m_start));
}

} // namespace heap_peak
