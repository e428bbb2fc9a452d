#pragma once

// Where the themes' random choices come from. A theme seeds with the current time in whole
// seconds right before a choice and takes the first value, so choices within one second
// repeat; the photo walk's random pick draws the next value of one running generator. Tests
// replace the clock and the generator to fix the choices.

#include <cstdint>
#include <functional>
#include <vector>

namespace viewer {

namespace slideshow {

struct RandomSource {
    // The current time in whole seconds.
    std::function<int64_t()> nowSeconds;
    // The first value (0..32767) of the generator seeded with the seed.
    std::function<int(uint32_t seed)> firstAfterSeed;
    // The next value (0..32767) of the running generator.
    std::function<int()> next;
    // The first `count` values of the generator seeded with the seed.
    std::function<std::vector<int>(uint32_t seed, int count)> seededValues;
};

// Seeds with the clock's current second and gives the first value.
int SeededRandom();
// Seeds with the clock's current second and gives the first `count` values.
std::vector<int> SeededRandoms(int count);
// The running generator's next value.
int NextRandom();

// Replaces the source (a missing member keeps the default one); ResetRandomSource restores
// the defaults: the system clock and a generator of our own with the C library's range.
void SetRandomSource(RandomSource source);
void ResetRandomSource();

} // namespace slideshow

} // namespace viewer
