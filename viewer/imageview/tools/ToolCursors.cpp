/*
 * Turns small character pictures into 32-bit cursors. Each public function builds its cursor on
 * its first call and keeps the handle in a local static, so later calls cost nothing and callers
 * must not destroy what they get. If creation fails, the null is kept just the same and is not
 * tried again.
 */
#include "imageview/tools/ToolCursors.h"

#include "wingdi.h"
#include "winuser.h"
#include "winusericon.h"

#include <string_view>
#include <vector>

namespace viewer {

namespace toolcursor {
namespace {

// '#' black, 'o' white, anything else clear. Rows shorter than the cursor are clear beyond.
constexpr std::string_view kZoom[] = {
    "...#####........",
    "..#ooooo#.......",
    ".#ooo#ooo#......",
    "#oooo#oooo#.....",
    "#oooo#oooo#.....",
    "#o#######o#.....",
    "#oooo#oooo#.....",
    "#oooo#oooo#.....",
    ".#ooo#ooo#......",
    "..#ooooo###.....",
    "...#####.###....",
    "..........###...",
    "...........###..",
    "............###.",
    ".............##.",
};

constexpr std::string_view kOpenHand[] = {
    ".......##.......",
    "...##.#oo###....",
    "..#oo##oo#oo#...",
    "..#oo##oo#oo#.#.",
    "...#oo#oo#oo##o#",
    "...#oo#oo#oo#oo#",
    ".##.#ooooooo#oo#",
    "#oo##oooooooooo#",
    "#ooo#ooooooooo#.",
    ".#oooooooooooo#.",
    "..#ooooooooooo#.",
    "..#oooooooooo#..",
    "...#ooooooooo#..",
    "....#oooooooo#..",
    ".....#oooooo#...",
    ".....########...",
};

constexpr std::string_view kClosedHand[] = {
    "................",
    "................",
    "................",
    "................",
    "....##.##.##....",
    "...#oo#oo#oo##..",
    "...#ooooooooo#o#",
    "....#oooooooooo#",
    "...##oooooooooo#",
    "..#ooooooooooo#.",
    "..#ooooooooooo#.",
    "...#oooooooooo#.",
    "....#oooooooo#..",
    ".....#ooooooo#..",
    ".....#oooooo#...",
    ".....########...",
};

template <size_t Rows>
HCURSOR Make(const std::string_view (&rows)[Rows], int size, DWORD hotX, DWORD hotY)
{
    // Zero pixels have zero alpha, so whatever the picture leaves out stays clear.
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size, 0);
    for (size_t y = 0; y < Rows && y < size_t(size); ++y) {
        for (size_t x = 0; x < rows[y].size() && x < size_t(size); ++x) {
            const char c = rows[y][x];
            // The top byte is the alpha: both colours are fully opaque.
            if (c == '#' || c == 'o')
                pixels[y * size + x] = c == '#' ? 0xFF000000u : 0xFFFFFFFFu;
        }
    }
    HBITMAP colour = CreateBitmap(size, size, 1, 32, pixels.data());
    // CreateIconIndirect needs a mask bitmap even though the colour bitmap carries alpha.
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info { FALSE, hotX, hotY, mask, colour };
    HCURSOR cursor = colour && mask ? CreateIconIndirect(&info) : nullptr;
    // CreateIconIndirect copies both bitmaps, so they are deleted here whether or not it
    // succeeded.
    if (mask)
        DeleteObject(mask);
    if (colour)
        DeleteObject(colour);
    return cursor;
}

} // namespace

HCURSOR Zoom()
{
    // The picture fills only the first 16 columns and 15 rows of the 32 by 32 cursor.
    static const HCURSOR cursor = Make(kZoom, 32, 0, 0);
    return cursor;
}

HCURSOR OpenHand()
{
    static const HCURSOR cursor = Make(kOpenHand, 16, 8, 8);
    return cursor;
}

HCURSOR ClosedHand()
{
    static const HCURSOR cursor = Make(kClosedHand, 16, 8, 8);
    return cursor;
}

} // namespace toolcursor

} // namespace viewer
