#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"

CZPCriticalSection& ImagingLock()
{
    static CZPCriticalSection section(CZPCriticalSection::kDefaultSpinCount);
    return section;
}
