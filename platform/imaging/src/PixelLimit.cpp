// The process-wide limit on pixels per picture.

#include "ltkrn.h"

#include <atomic>
#include <cstdlib>

namespace {

int64_t DefaultLimit()
{
    // Read once: a user on a small machine can lower the limit for every program of the suite.
    static const int64_t limit = [] {
        const char* text = std::getenv("GLIMMORA_MAX_PIXELS");
        if (!text || !*text)
            return kDefaultMaxPixels;
        char* end = nullptr;
        const long long value = std::strtoll(text, &end, 10);
        return (*end == '\0' && value > 0) ? int64_t(value) : kDefaultMaxPixels;
    }();
    return limit;
}

std::atomic<int64_t> g_limit { 0 }; // 0: the default

} // namespace

int64_t LtGetMaxPixels()
{
    const int64_t set = g_limit.load(std::memory_order_relaxed);
    return set > 0 ? set : DefaultLimit();
}

int64_t LtSetMaxPixels(int64_t pixels)
{
    const int64_t previous = LtGetMaxPixels();
    g_limit.store(pixels > 0 ? pixels : 0, std::memory_order_relaxed);
    return previous;
}
