/*
 * Gives the shared thumbnail image cache three icon lists, with sides of 16, 32 and 256.
 * Installing draws nothing: a list's callback turns an index into an icon name and draws that
 * themed icon when called.
 */
#include "suitelists/ShellIconLists.h"

#include "shell/IconTheme.h"
#include "shlobj.h"
#include "suitelists/CThumbImageCache.h"

namespace suitelists {

namespace {

constexpr int kSmallIcon = 16;
constexpr int kLargeIcon = 32;
constexpr int kJumboIcon = 256;

CThumbImageCache::IconList ListOf(int size)
{
    CThumbImageCache::IconList list;
    list.size = size;
    list.draw = [](HDC dc, int index, int x, int y, int side) {
        return shell::DrawThemedIcon(dc, shell::IconNameOfIndex(index), x, y, side);
    };
    return list;
}

} // namespace

void InstallShellIconLists()
{
    CThumbImageCache::GetInstance().SetIconLists(ListOf(kSmallIcon), ListOf(kLargeIcon), ListOf(kJumboIcon));
}

} // namespace suitelists
