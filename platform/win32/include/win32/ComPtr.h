#pragma once

// A counted reference to an object with AddRef and Release (COM interfaces, and the content
// objects, which count the same way). Holding adds a reference, letting go releases it;
// `Adopt` and `Put` take over a reference the caller or a call already holds.

#include <utility>

template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(T* object) { Attach(object); }
    ComPtr(const ComPtr& other) { Attach(other.m_object); }
    ComPtr(ComPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <typename U> ComPtr(const ComPtr<U>& other) { Attach(other.Get()); }
    ~ComPtr() { Release(); }

    ComPtr& operator=(const ComPtr& other) { return Assign(other.m_object); }
    ComPtr& operator=(T* object) { return Assign(object); }
    ComPtr& operator=(ComPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    // Takes over a reference the caller already holds (a new object's first one).
    static ComPtr Adopt(T* object)
    {
        ComPtr holder;
        holder.m_object = object;
        return holder;
    }

    // Lets go of the reference held.
    void Release()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->Release();
    }
    // Gives the reference up without releasing it.
    T* Detach() { return std::exchange(m_object, nullptr); }
    // Releases the reference held and gives its place to a call that hands out a new one
    // (`folder->BindToObject(..., reinterpret_cast<void**>(child.Put()))`).
    T** Put()
    {
        Release();
        return &m_object;
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool operator!=(const T* object) const { return m_object != object; }
    bool operator==(const T* object) const { return m_object == object; }

private:
    void Attach(T* object)
    {
        m_object = object;
        if (m_object)
            m_object->AddRef();
    }
    ComPtr& Assign(T* object)
    {
        if (object != m_object) {
            if (object)
                object->AddRef();
            Release();
            m_object = object;
        }
        return *this;
    }

    T* m_object { nullptr };
};
