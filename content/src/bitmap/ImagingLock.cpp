/*
 * Builds the shared section on the first call; later calls get the same object.
 */
#include "bitmap/ImagingLock.h"

#include "common/sync/CZPCriticalSection.h"

using namespace common;

namespace content {

CZPCriticalSection& ImagingLock()
{
    static CZPCriticalSection section(CZPCriticalSection::kDefaultSpinCount);
    return section;
}

} // namespace content
