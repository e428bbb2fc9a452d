#pragma once

// Base of the process-wide singletons: `class CFoo : public CSingleton<CFoo>`. The instance
// is made on first use, safely when several threads ask at once, and lives until
// DestroyInstance (which singletons that live as long as the process never call). A class
// with a private constructor names CSingleton<CFoo> its friend.

#include <atomic>
#include <mutex>
#include <new>

namespace common {

template <class T> class CSingleton {
public:
    // Null only when the instance cannot be allocated.
    static T* GetInstance()
    {
        T* instance = s_instance.load(std::memory_order_acquire);
        if (instance)
            return instance;
        std::lock_guard lock(s_mutex);
        instance = s_instance.load(std::memory_order_relaxed);
        if (!instance) {
            instance = new (std::nothrow) T();
            s_instance.store(instance, std::memory_order_release);
        }
        return instance;
    }

    // Where the program ends the singleton, at exit when nobody uses it any more. A later
    // GetInstance makes a new one.
    static void DestroyInstance()
    {
        std::lock_guard lock(s_mutex);
        delete s_instance.exchange(nullptr, std::memory_order_acq_rel);
    }

protected:
    CSingleton() = default;
    ~CSingleton() = default;

private:
    static inline std::atomic<T*> s_instance { nullptr };
    static inline std::mutex s_mutex;
};

} // namespace common
