#pragma once

// Pixel memory, in huge pages where it pays: large blocks are mappings of their own on 2 MB
// boundaries (a 24 MP bitmap then costs a few dozen page faults instead of tens of thousands),
// mid-size ones such as thumbnails, window surfaces and off-screen bitmaps share large chunks,
// small ones come from the heap.

#include <cstddef>
#include <new>

namespace win32 {

void* AllocatePixels(size_t bytes);
void FreePixels(void* block, size_t bytes) noexcept;
// Whether a new block of that size comes zeroed (freshly mapped memory does).
bool PixelsComeCleared(size_t bytes) noexcept;

template <typename T> struct PixelAllocator {
    using value_type = T;
    PixelAllocator() = default;
    template <typename U> PixelAllocator(const PixelAllocator<U>&) noexcept { }
    T* allocate(size_t n) { return static_cast<T*>(AllocatePixels(n * sizeof(T))); }
    // Growing leaves pixels as they come: a decoder overwrites them whole, and a blank bitmap
    // is cleared by whoever makes it.
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
    void deallocate(T* p, size_t n) noexcept { FreePixels(p, n * sizeof(T)); }
    template <typename U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

} // namespace win32
