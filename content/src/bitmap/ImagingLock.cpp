#include "ImagingLock.h"

#include "CZPCriticalSection.h"

CZPCriticalSection& ImagingLock()
{
    static CZPCriticalSection section(CZPCriticalSection::kDefaultSpinCount);
    return section;
}
