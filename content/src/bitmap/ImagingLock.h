#pragma once

namespace content {

class CZPCriticalSection;

// The one process-wide lock over the imaging kit's calls of the bitmap objects and the image
// processor. Re-entrant: a locked operation may call another one.
CZPCriticalSection& ImagingLock();

} // namespace content
