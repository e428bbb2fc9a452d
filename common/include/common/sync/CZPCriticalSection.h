#pragma once

// A re-entrant critical section with a spin count. Lock ignores its time-out: a caller
// always waits until it owns the section.

#include "common/sync/IZPSynchObject.h"

#include "synchapi.h"

#include <memory>

namespace common {

class CZPCriticalSection : public IZPSynchObject {
public:
    static constexpr LONG kDefaultSpinCount = 4000;

    explicit CZPCriticalSection(LONG spinCount = kDefaultSpinCount);
    CZPCriticalSection(const CZPCriticalSection&) = delete;
    CZPCriticalSection& operator=(const CZPCriticalSection&) = delete;
    virtual ~CZPCriticalSection();

    LONG Lock(LONG timeout) override;
    LONG Unlock() override;
    BOOL TryLock();
    CRITICAL_SECTION* GetSection() { return m_section.get(); }

private:
    std::unique_ptr<CRITICAL_SECTION> m_section;
};

} // namespace common
