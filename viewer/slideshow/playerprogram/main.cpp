// kelvoshow-player: the program a self-running show starts with. The show is the data block the
// viewer appended to this program's own file.

#include "slideshow/playerprogram/ShowData.h"

#include <cstdio>
#include <cstring>

namespace {

const char* Describe(slideshow::ShowDataError error)
{
    switch (error) {
    case slideshow::ShowDataError::None: return "ok";
    case slideshow::ShowDataError::Unreadable: return "cannot read the program file";
    case slideshow::ShowDataError::NotElf: return "the program file is not a 64-bit ELF program";
    case slideshow::ShowDataError::NoData: return "no show is attached";
    case slideshow::ShowDataError::BadVersion: return "the show was saved by another version";
    case slideshow::ShowDataError::Truncated: return "the show is damaged (cut short)";
    }
    return "unknown";
}

} // namespace

int main(int argc, char** argv)
{
    const bool check = argc == 2 && std::strcmp(argv[1], "--check") == 0;
    slideshow::ShowData show;
    const slideshow::ShowDataError error = slideshow::ReadShowData("/proc/self/exe", &show);
    if (error != slideshow::ShowDataError::None) {
        std::fprintf(stderr, "kelvoshow-player: %s\n", Describe(error));
        return 1;
    }
    if (check) {
        std::printf("version %u\ntheme %d\nparams %zu\n", show.version, show.themeId, show.params.size());
        for (const slideshow::ShowParam& p : show.params)
            std::printf("param %d %zu\n", p.id, p.bytes.size());
        std::printf("items %zu\n", show.items.size());
        for (const slideshow::ShowItem& i : show.items)
            std::printf("item %d %d %u\n", i.type, i.index, i.size);
        return 0;
    }
    // Showing the slides full screen is not part of this build: say so rather than exit quietly.
    std::fprintf(stderr, "kelvoshow-player: this build cannot play shows; --check lists the show\n");
    return 2;
}
