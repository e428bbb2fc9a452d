#pragma once

// The Windows version as a small code (10 Vista, 11 Windows 7 and anything newer), worked out
// from the version information once and kept.

struct OSVERSIONINFOEXW;

namespace common {

class COsVersion {
public:
    COsVersion();
    // The kept code, worked out again while it is 0.
    int GetOsVersionCode();
    // The code of the given version information; 0 for an unknown platform.
    static int CodeFrom(const OSVERSIONINFOEXW& info);

private:
    int m_code { 0 };
};

} // namespace common
