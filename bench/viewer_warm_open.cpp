// A whole process that opens a folder as the thumbnail list does with a warm cache: starts, opens
// the cache, has what the list asks for with its first screenful visible loaded (small
// thumbnails of the whole folder, large ones cut to the list's cells around the screenful) and
// ends. With "--every-large" it has every photo's large thumbnail loaded instead, the first
// screenful visible.
// viewer_bench times it from spawn to exit; it takes the folder as its argument and the data
// folders (XDG_DATA_HOME) from the environment it is given.
#include "suitelists/CZPCacheManager.h"
#include "ThumbListSetup.h"
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentManager.h"

#include "winutf.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

using namespace content;

using namespace suitelists;

namespace {

// A thumbnail list's first screenful, as in viewer_bench.
constexpr int kScreenful = 60;
constexpr int kIdleTimeoutMs = 600000;

} // namespace

int main(int argc, char** argv)
{
    const bool everyLarge = argc == 3 && std::string_view(argv[2]) == "--every-large";
    if (argc != 2 && !everyLarge) {
        std::fprintf(stderr, "usage: viewer_warm_open <folder> [--every-large]\n");
        return 2;
    }
    for (const DefaultFormat& format : kDefaultFormats)
        GetSupportFileFormat().AddFormat(format.extension, format.value);
    // In the program's order: the cache manager runs before the list opens the folder, and the
    // folder's records are read while it is listed.
    CZPCacheManager manager;
    if (!StartAsThumbnailList(manager))
        return 1;
    ContentManager contents;
    auto folder = ContentRefPtr<CZPFolder>::Adopt(contents.CreateFolderForPath(win32::FromUtf8(argv[1]).c_str()));
    if (!folder)
        return 1;
    manager.PrepareFolder(folder->GetPath());
    int32_t hidden = 0;
    if (!folder->Load(hidden) || folder->GetCount() <= 0)
        return 1;
    const int last = folder->GetCount() - 1;
    if (everyLarge)
        manager.RequestContent(
            folder.Get(), 0, last, 0, std::min(last, kScreenful - 1), CZPCacheManager::kQueueLargeThumbs, 1, 1);
    else
        RequestAsThumbnailList(manager, folder.Get(), kScreenful);
    if (!manager.WaitUntilIdle(kIdleTimeoutMs))
        return 1;
    // The bench filled the cache for every photo before: all that was asked for must be there.
    for (int i = 0; everyLarge && i <= last; ++i) {
        int32_t large = 1;
        ContentRefPtr<IZPContentBase> item = folder->GetAt(i);
        if (!item || !item->HasThumbnail(large))
            return 3;
    }
    if (!everyLarge && !HasListThumbnails(folder.Get(), kScreenful))
        return 3;
    manager.Shutdown();
    return 0;
}
