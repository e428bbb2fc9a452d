#pragma once

// Whether this process has a library mapped, for tests of libraries opened on first use.

#include <fstream>
#include <string>

namespace glimmora::test {

// True when a mapping's file name contains `name` (say "/libglimmora_net.so").
inline bool IsMapped(const char* name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(name) != std::string::npos)
            return true;
    return false;
}

} // namespace glimmora::test
