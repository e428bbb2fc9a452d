/*
 * Wraps a Windows critical section as a lock object. The owning thread may enter again but must
 * leave as often as it entered.
 */
#include "common/sync/CZPCriticalSection.h"

namespace common {

CZPCriticalSection::CZPCriticalSection(LONG spinCount)
    : m_section(std::make_unique<CRITICAL_SECTION>())
{
    InitializeCriticalSectionAndSpinCount(m_section.get(), static_cast<DWORD>(spinCount));
}

CZPCriticalSection::~CZPCriticalSection()
{
    if (m_section)
        DeleteCriticalSection(m_section.get());
}

// The argument is ignored; the call waits until the section is free.
LONG CZPCriticalSection::Lock(LONG)
{
    EnterCriticalSection(m_section.get());
    return 1;
}

LONG CZPCriticalSection::Unlock()
{
    LeaveCriticalSection(m_section.get());
    return 1;
}

BOOL CZPCriticalSection::TryLock()
{
    return TryEnterCriticalSection(m_section.get());
}

} // namespace common
