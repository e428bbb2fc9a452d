#pragma once

#include <cstdint>

// The filters' random numbers: a generator with the C runtime's range (0 to 32767),
// seeded from the clock in seconds where a filter asks for it. The clock is one
// seam so tests can fix the seed.
namespace camfilter {

constexpr int32_t kFilterRandomMax = 32767;

using FilterClock = uint32_t (*)();

void SeedFilterRandom(uint32_t seed);
void SeedFilterRandomFromClock();
int32_t FilterRandom();
// Null restores the real clock (seconds since the epoch).
void SetFilterClock(FilterClock clock);

}
