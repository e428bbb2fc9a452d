#pragma once

// Measures the most heap a piece of code holds at once, beyond what was held when the
// measurement started, so tests can show that reading a damaged file costs bounded memory.

#include <cstddef>

namespace heap_peak {

class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    // Bytes above the starting level at the highest point so far.
    size_t Peak() const;

private:
    long long m_start { 0 };
};

} // namespace heap_peak
