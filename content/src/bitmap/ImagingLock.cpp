#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"

namespace content {

CZPCriticalSection& ImagingLock()
{
    static CZPCriticalSection section(CZPCriticalSection::kDefaultSpinCount);
    return section;
}

} // namespace content
