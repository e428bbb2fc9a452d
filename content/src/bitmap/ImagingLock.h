#pragma once

namespace common { class CZPCriticalSection; }

namespace content {

// The one process-wide lock over the imaging kit's calls of the bitmap objects and the image
// processor. Re-entrant: a locked operation may call another one.
common::CZPCriticalSection& ImagingLock();

} // namespace content
