// glimmora-version: writes the version block the build adds to each program as the ELF section
// ".glimmora.version", so the upgrader, the update check and the about box read the version
// the program was built as.
//
//   glimmora-version OUT-FILE MAJOR.MINOR.BUILD.REVISION PRODUCT-NAME

#include "winver.h"
#include "winutf.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr DWORD kSignature = 0xFEEF04BD;
constexpr DWORD kStructVersion = 0x00010000;
constexpr DWORD kOsLinux = 0; // unknown to the Windows tables
constexpr DWORD kTypeApplication = 1;
constexpr WORD kKorean = 0x0412;
constexpr WORD kUnicode = 0x04B0;

// Four dot-separated parts, each 0..65535.
bool ParseVersion(std::string_view text, WORD (&parts)[4])
{
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find('.', start) : text.size();
        if (end == std::string_view::npos || end == start)
            return false;
        unsigned value = 0;
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        auto [ptr, error] = std::from_chars(first, last, value);
        if (error != std::errc {} || ptr != last || value > 0xFFFF)
            return false;
        parts[i] = static_cast<WORD>(value);
        start = end + 1;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    WORD parts[4] {};
    if (argc != 4 || !ParseVersion(argv[2], parts)) {
        std::fprintf(stderr, "usage: glimmora-version OUT-FILE MAJOR.MINOR.BUILD.REVISION PRODUCT-NAME\n");
        return 2;
    }
    VS_FIXEDFILEINFO fixed {};
    fixed.dwSignature = kSignature;
    fixed.dwStrucVersion = kStructVersion;
    fixed.dwFileVersionMS = fixed.dwProductVersionMS = (DWORD { parts[0] } << 16) | parts[1];
    fixed.dwFileVersionLS = fixed.dwProductVersionLS = (DWORD { parts[2] } << 16) | parts[3];
    fixed.dwFileOS = kOsLinux;
    fixed.dwFileType = kTypeApplication;
    const std::u16string version = win32::FromUtf8(argv[2]);
    const std::vector<BYTE> block = win32::BuildVersionResource(fixed, kKorean, kUnicode,
        { { u"ProductName", win32::FromUtf8(argv[3]) }, { u"FileVersion", version }, { u"ProductVersion", version } });
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "glimmora-version: cannot write %s\n", argv[1]);
        return 3;
    }
    return 0;
}
