#pragma once

// The one owner of a handle of any kind: a library object (`cairo_t*`, `sqlite3*`), a GDI
// object, a file descriptor. `Close` is called once on a valid handle when the owner lets go;
// `Invalid` is the value that owns nothing (null for pointers, -1 for descriptors).
//
//   using CairoContext = UniqueHandle<cairo_t*, cairo_destroy>;
//   using UniqueFd = UniqueHandle<int, close, -1>;

#include <utility>

template <typename T, auto Close, T Invalid = T {}> class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T handle)
        : m_handle(handle)
    {
    }
    UniqueHandle(UniqueHandle&& other) noexcept
        : m_handle(other.Detach())
    {
    }
    UniqueHandle& operator=(UniqueHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    T Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Invalid; }

    // Gives the handle up without closing it.
    T Detach() { return std::exchange(m_handle, Invalid); }

    // Closes the handle held, then holds `handle`; the handle already held stays open.
    void Reset(T handle = Invalid)
    {
        const T old = std::exchange(m_handle, handle);
        if (old != Invalid && old != handle)
            Close(old);
    }

    // Closes the handle held and gives its place to a call that hands out a new one.
    T* Put()
    {
        Reset();
        return &m_handle;
    }

private:
    T m_handle { Invalid };
};
