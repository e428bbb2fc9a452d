#pragma once

// IUnknown for the layer's own objects that offer one interface: `QueryInterface` answers
// IID_IUnknown and `Iid`, and the object deletes itself when its count reaches zero.

#include "unknwn.h"

#include <atomic>

namespace shell::detail {

template <class Interface, const IID& Iid> class UnknownImpl : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == Iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override
    {
        const ULONG count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    explicit UnknownImpl(ULONG initial)
        : m_count(initial)
    {
    }

private:
    std::atomic<ULONG> m_count;
};

} // namespace shell::detail
