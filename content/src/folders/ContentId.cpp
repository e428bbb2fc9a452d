#include "content/folders/ContentId.h"

#include <atomic>

namespace content {

int32_t NextContentId()
{
    // Loader threads make contents too, so the counter is atomic.
    static std::atomic<int32_t> counter { 0 };
    return counter++;
}

} // namespace content
