#pragma once

// Peak resident memory of the process while a piece of code runs, for tests that check a
// hostile input cannot make the code take much memory.

#include <cstdint>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace glimmora::test {

namespace detail {

inline int64_t StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::stoll(line.substr(key.size()));
    return -1;
}

} // namespace detail

// Bytes by which the peak resident size grew while `work` ran. The kernel's high-water mark is
// reset first (/proc/self/clear_refs), so memory taken and given back inside `work` counts.
template <typename Work> int64_t PeakGrowth(Work&& work)
{
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    const int64_t before = detail::StatusKiB("VmRSS");
    work();
    const int64_t peak = detail::StatusKiB("VmHWM");
    if (before < 0 || peak < 0) {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return int64_t(usage.ru_maxrss) * 1024; // no /proc: the process's whole peak
    }
    return (peak - before) * 1024;
}

} // namespace glimmora::test
