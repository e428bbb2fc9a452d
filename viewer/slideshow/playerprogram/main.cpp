// kelvoshow-player: the program a self-running show starts with. The show is the data block the
// viewer appended to this program's own file; the player plays it once in a window covering the
// screen and ends at its last photo or on Escape.

#include "slideshow/playerprogram/ShowData.h"
#include "slideshow/playerprogram/ShowPlayback.h"

#include <cstdio>
#include <cstring>

using namespace viewer;

namespace {

// Finds the show attached to the running program and either lists it or plays it. Arguments are
// parsed first, so a usage mistake ends with 2 before any show is read. ReadShowData fills one
// ShowData, which --check prints and UnpackShow otherwise turns into the files ShowPlayer works
// from. A show that cannot be read or unpacked ends with 1, a window that does not open with 3,
// and otherwise the result of Run is the exit status.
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

// Usage: kelvoshow-player [--check] [--size WxH] [--record FOLDER]
int main(int argc, char** argv)
{
    bool check = false;
    slideshow::PlayerOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
            // Both numbers must be 1 to 16384. The 0 that PlayerOptions takes as covering the
            // screen comes only from leaving --size out.
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2 || options.width <= 0
                || options.height <= 0 || options.width > 16384 || options.height > 16384) {
                std::fprintf(stderr, "kelvoshow-player: --size takes WIDTHxHEIGHT\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--record") == 0 && i + 1 < argc) {
            options.recordFolder = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kelvoshow-player [--check] [--size WxH] [--record FOLDER]\n");
            return 2;
        }
    }
    slideshow::ShowData show;
    // This path names the running program's own file, whatever folder or name it was started from.
    const slideshow::ShowDataError error = slideshow::ReadShowData("/proc/self/exe", &show);
    if (error != slideshow::ShowDataError::None) {
        std::fprintf(stderr, "kelvoshow-player: %s\n", Describe(error));
        return 1;
    }
    // Listing returns before UnpackShow, so it makes no folder and no window.
    if (check) {
        std::printf("version %u\ntheme %d\nparams %zu\n", show.version, show.themeId, show.params.size());
        for (const slideshow::ShowParam& p : show.params)
            std::printf("param %d %zu\n", p.id, p.bytes.size());
        std::printf("items %zu\n", show.items.size());
        for (const slideshow::ShowItem& i : show.items)
            std::printf("item %d %d %u\n", i.type, i.index, i.size);
        return 0;
    }
    slideshow::UnpackedShow unpacked;
    // The empty parent selects the temporary folder. A failed unpack leaves nothing on disk, so
    // the error return below needs no RemoveUnpacked.
    const slideshow::UnpackError unpack = slideshow::UnpackShow("/proc/self/exe", show, {}, &unpacked);
    if (unpack != slideshow::UnpackError::None) {
        std::fprintf(stderr, "kelvoshow-player: %s\n",
            unpack == slideshow::UnpackError::NoPhoto ? "the show has no photo" : "cannot unpack the show");
        return 1;
    }
    // The inner block destroys the player before RemoveUnpacked deletes the files it plays from.
    // The 3 stays when Open fails.
    int status = 3;
    {
        slideshow::ShowPlayer player(unpacked, options);
        if (player.Open())
            status = player.Run();
        else
            std::fprintf(stderr, "kelvoshow-player: cannot open the show's window\n");
    }
    slideshow::RemoveUnpacked(unpacked);
    return status;
}
