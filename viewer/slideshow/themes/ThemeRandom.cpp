/*
 * Serves random draws through replaceable functions kept in one process-wide state. A draw copies
 * the functions under a lock and calls the copy after the lock is released. Seeded draws start a
 * fresh generator from the clock, while the default running generator is shared and has its own
 * lock.
 */
#include "slideshow/themes/ThemeRandom.h"

#include <algorithm>
#include <chrono>
#include <mutex>

namespace viewer {

namespace slideshow {
namespace {

constexpr int kRandRange = 32768;

// The C library's documented example generator: a fixed, portable sequence per seed, without
// the process-wide state of srand that other threads would share.
struct Lcg {
    uint32_t state { 1 };
    int Next()
    {
        // Unsigned arithmetic wraps at 32 bits, which the sequence relies on. From state 1 the new
        // state is 1103527590, and the value taken from its upper half is 16838.
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state / 65536u) % kRandRange);
    }
};

int64_t SystemSeconds()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

struct SourceState {
    std::mutex lock;
    RandomSource source;
    std::mutex runningLock;
    Lcg running;
};

SourceState& State()
{
    static SourceState state;
    return state;
}

RandomSource Defaults()
{
    RandomSource s;
    s.nowSeconds = SystemSeconds;
    s.firstAfterSeed = [](uint32_t seed) {
        Lcg g { seed };
        return g.Next();
    };
    s.seededValues = [](uint32_t seed, int count) {
        Lcg g { seed };
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(g.Next());
        return values;
    };
    s.next = [] {
        SourceState& st = State();
        std::lock_guard<std::mutex> guard(st.runningLock);
        return st.running.Next();
    };
    return s;
}

RandomSource Current()
{
    SourceState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    // An empty clock marks a source not filled yet; SetRandomSource fills such gaps before it
    // stores one.
    if (!st.source.nowSeconds)
        st.source = Defaults();
    return st.source;
}

} // namespace

int SeededRandom()
{
    RandomSource s = Current();
    return s.firstAfterSeed(static_cast<uint32_t>(s.nowSeconds()));
}

std::vector<int> SeededRandoms(int count)
{
    RandomSource s = Current();
    std::vector<int> values = s.seededValues(static_cast<uint32_t>(s.nowSeconds()), count);
    // A replaced generator may give too few or too many values, so the list is cut or filled with
    // zeros to `count`; a negative count gives an empty list.
    values.resize(static_cast<size_t>(std::max(count, 0)), 0);
    return values;
}

int NextRandom()
{
    return Current().next();
}

void SetRandomSource(RandomSource source)
{
    RandomSource d = Defaults();
    if (!source.nowSeconds)
        source.nowSeconds = d.nowSeconds;
    if (!source.firstAfterSeed)
        source.firstAfterSeed = d.firstAfterSeed;
    if (!source.next)
        source.next = d.next;
    if (!source.seededValues)
        source.seededValues = d.seededValues;
    SourceState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.source = std::move(source);
}

void ResetRandomSource()
{
    SourceState& st = State();
    std::lock_guard<std::mutex> guard(st.lock);
    st.source = Defaults();
    // Draws take this lock too, so none meets a half-written state. The next default draw is 16838
    // again.
    std::lock_guard<std::mutex> running(st.runningLock);
    st.running = Lcg {};
}

} // namespace slideshow

} // namespace viewer
