/*
 * Produces repeatable pseudo-random numbers from a state that each thread keeps for itself, while
 * the clock that supplies seeds is one atomic pointer shared by all threads.
 */
#include "camfilter/FilterRandom.h"

#include <atomic>
#include <ctime>

namespace camfilter {

namespace {

uint32_t WallClockSeconds()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

std::atomic<FilterClock> g_clock { &WallClockSeconds };
// One state per thread, as the runtime's generator keeps it.
thread_local uint32_t t_state { 1 };

} // namespace

void SeedFilterRandom(uint32_t seed)
{
    t_state = seed;
}

void SeedFilterRandomFromClock()
{
    SeedFilterRandom(g_clock.load()());
}

int32_t FilterRandom()
{
    // Unsigned arithmetic wraps at 32 bits by design. From state 1 it gives 2745024, and the next
    // line returns 41.
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int32_t>((t_state >> 16) & 0x7fff);
}

void SetFilterClock(FilterClock clock)
{
    g_clock.store(clock ? clock : &WallClockSeconds);
}

} // namespace camfilter
