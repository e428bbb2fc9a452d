#pragma once

#include <cstdint>

// The filters' random numbers: a generator with the C runtime's range (0 to 32767),
// one state per thread, seeded from the clock in seconds where a filter asks for it
// (scatter, the random pattern and texture choices, the ragged frame). The clock is
// the one seam through which tests fix the seed; the sketches draw noise from the
// generator as the thread left it.
namespace camfilter {

constexpr int32_t kFilterRandomMax = 32767;

using FilterClock = uint32_t (*)();

void SeedFilterRandom(uint32_t seed);
void SeedFilterRandomFromClock();
int32_t FilterRandom();
// Null restores the real clock (seconds since the epoch).
void SetFilterClock(FilterClock clock);

} // namespace camfilter
