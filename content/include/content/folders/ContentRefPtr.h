#pragma once

// Counted holder of a content or folder: holding adds a reference, letting go releases it.

#include <utility>

template <typename T>
class ContentRefPtr {
public:
    ContentRefPtr() = default;
    ContentRefPtr(T* object) { Attach(object); }
    ContentRefPtr(const ContentRefPtr& other) { Attach(other.m_object); }
    ContentRefPtr(ContentRefPtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <typename U>
    ContentRefPtr(const ContentRefPtr<U>& other) { Attach(other.Get()); }
    ~ContentRefPtr() { Release(); }

    ContentRefPtr& operator=(const ContentRefPtr& other) { return Assign(other.m_object); }
    ContentRefPtr& operator=(T* object) { return Assign(object); }
    ContentRefPtr& operator=(ContentRefPtr&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_object = std::exchange(other.m_object, nullptr);
        }
        return *this;
    }

    // Takes over a reference the caller already holds (a new content's first one).
    static ContentRefPtr Adopt(T* object)
    {
        ContentRefPtr holder;
        holder.m_object = object;
        return holder;
    }

    void Release()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->Release();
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
    ContentRefPtr& Assign(T* object)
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
