// The content model and the thumbnail cache at the sizes users have: a folder of 10,000
// photos loaded and sorted by each sort key, and 2,000 thumbnails written to and read back
// from the cache. Times are per item (items_per_second).
#include "content/folders/CSupportFileFormat.h"
#include "content/folders/CZPFolder.h"
#include "content/folders/ContentId.h"
#include "content/folders/IZPFileOperator.h"
#include "content/folders/PidlUtil.h"
#include "content/thumbcache/ThumbCacheIndex.h"

#include "winutf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/time.h>

using namespace content;

namespace {

namespace fs = std::filesystem;

// The number of files written and also the number BM_FolderLoad expects to find, so the two cannot
// drift apart.
constexpr int kFolderFiles = 10000;
constexpr int kCachedThumbnails = 2000;
constexpr size_t kThumbnailBytes = 8 * 1024; // a 100 x 100 JPEG is about this size

std::u16string W(const fs::path& path)
{
    return win32::FromUtf8(path.string());
}

// A private home for the run, removed at exit; the shell objects the contents need.
struct Environment {
    fs::path root;
    CZPShellOperatorBuilder builder;

    Environment()
    {
        char pattern[] = "/tmp/content-bench-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        root = mkdtemp(pattern);
        // Each variable gets a directory of its own under root. This is done before the shell
        // objects are set up, so whatever looks the variables up from then on finds the private
        // directories.
        for (const char* name :
            { "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR" }) {
            const fs::path dir = root / name;
            fs::create_directories(dir);
            setenv(name, dir.c_str(), 1);
        }
        for (const DefaultFormat& format : kDefaultFormats)
            GetSupportFileFormat().AddFormat(format.extension, format.value);
        InitDesktopGlobals();
        AcquireShellAllocator();
        // The global keeps the address of a member, so the destructor clears it first and then
        // undoes the other two steps in reverse order.
        SetGlobalOperatorBuilder(&builder);
    }
    ~Environment()
    {
        SetGlobalOperatorBuilder(nullptr);
        ReleaseShellAllocator();
        FreeDesktopGlobals();
        std::error_code error;
        // The error_code overload reports a failed removal without throwing, which matters in a
        // destructor.
        fs::remove_all(root, error);
    }
};

// Built on first use and destroyed at exit, which is when the temporary tree goes away.
Environment& Env()
{
    static Environment environment;
    return environment;
}

// 10,000 photos in a shuffled order of names, sizes and times, so that no key finds them sorted.
const fs::path& PhotoFolder()
{
    // The files are written once, on the first call. That call finishes building Env() before this
    // path, so at exit the path is destroyed before the environment.
    static const fs::path folder = [] {
        const fs::path dir = Env().root / "photos";
        fs::create_directories(dir);
        // With a fixed seed, names, sizes and times come out the same in each run.
        std::mt19937 random(42);
        std::vector<int> order(kFolderFiles);
        for (int i = 0; i < kFolderFiles; ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        const char* extensions[] = { "jpg", "JPG", "png", "gif", "bmp" };
        for (int i = 0; i < kFolderFiles; ++i) {
            // The number comes from the shuffled order and is unique, so no two files share a
            // name. The extension goes by i, which gives 2,000 files to each of the five
            // spellings.
            const fs::path path = dir / ("IMG_" + std::to_string(order[i]) + "." + extensions[i % 5]);
            // Sizes run from 0 to 4095 bytes, so 10,000 files must include equal sizes, and the
            // sort by size has ties to settle. The temporary stream closes at the end of this
            // statement; if it were still open, a later flush would replace the times set below.
            std::ofstream(path, std::ios::binary) << std::string(static_cast<size_t>(random() % 4096), 'x');
            // The first value is the access time and the second the modification time, each drawn
            // from a span of 100,000,000 seconds, a little over three years.
            const timeval times[2] = { { 1600000000 + static_cast<time_t>(random() % 100000000), 0 },
                { 1600000000 + static_cast<time_t>(random() % 100000000), 0 } };
            utimes(path.c_str(), times);
        }
        return dir;
    }();
    return folder;
}

// Makes a new, unloaded folder object for dir. PidlFindLast yields a position inside the absolute
// list, so the list is freed only after the constructor has used both.
ContentRefPtr<CZPFolder> OpenFolder(const fs::path& dir)
{
    LPITEMIDLIST absolute = nullptr;
    ParsePathFromDesktop(W(dir).c_str(), &absolute);
    int32_t id = NextContentId();
    auto* folder
        = new CZPFolder(id, absolute, PidlFindLast(absolute), W(dir.parent_path()).c_str(), W(dir.filename()).c_str());
    PidlFree(absolute);
    return ContentRefPtr<CZPFolder>::Adopt(folder);
}

// Each iteration opens a new folder object, so no listing is carried over. Opening, loading and
// destroying the folder are all inside the measured time.
void BM_FolderLoad(benchmark::State& state)
{
    const fs::path& dir = PhotoFolder();
    for (auto _ : state) {
        auto folder = OpenFolder(dir);
        int32_t hidden = 0;
        folder->Load(hidden);
        if (folder->GetCount() != kFolderFiles)
            state.SkipWithError("not every file was loaded");
        benchmark::DoNotOptimize(folder.Get());
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}
BENCHMARK(BM_FolderLoad)->Unit(benchmark::kMillisecond);

// Load and sort, as opening a folder does; the sort key is the argument (0 name, 1 type,
// 2 size, 3 modified, 4 created, 5 image size).
void BM_FolderLoadAndSort(benchmark::State& state)
{
    const fs::path& dir = PhotoFolder();
    const auto key = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        auto folder = OpenFolder(dir);
        int32_t hidden = 0;
        folder->Load(hidden);
        folder->Sort(key, 1);
        benchmark::DoNotOptimize(folder.Get());
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}
BENCHMARK(BM_FolderLoadAndSort)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The sort alone, on a loaded folder whose order is shuffled back before every run.
void BM_FolderSortOnly(benchmark::State& state)
{
    const auto key = static_cast<int32_t>(state.range(0));
    auto folder = OpenFolder(PhotoFolder());
    int32_t hidden = 0;
    folder->Load(hidden);
    for (auto _ : state) {
        state.PauseTiming();
        // Without this untimed step, each iteration after the first would sort a list already in
        // the wanted order. It uses key 2 with direction 0, so even the run for key 2 starts from
        // a different request.
        folder->Sort(2, 0); // another key's order first
        state.ResumeTiming();
        folder->Sort(key, 1);
    }
    state.SetItemsProcessed(state.iterations() * kFolderFiles);
}
BENCHMARK(BM_FolderSortOnly)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// --- thumbnail cache ---

std::u16string CacheIndexPath()
{
    const fs::path dir = Env().root / "cache-run";
    fs::create_directories(dir);
    return W(dir / "zp_cache.idx");
}

// Serves as the key of the folder in the index; the benchmarks create nothing at this path.
const std::u16string kCachedFolder = u"/home/user/Pictures/2026";

std::u16string ThumbName(int i)
{
    return u"IMG_" + win32::FromUtf8(std::to_string(i)) + u".jpg";
}

// Writes one complete set of records: open the index, get the folder, add the thumbnails, save the
// folder, then save the index. Both callers have just removed the folder, so the set starts empty.
void WriteThumbnails(const std::u16string& indexPath, const std::vector<BYTE>& image)
{
    ThumbCacheIndex index;
    ThumbCacheIndexOpen(index, indexPath.c_str());
    ThumbCacheFolder* folder = ThumbCacheIndexGetFolder(index, kCachedFolder.c_str());
    folder->Load();
    for (int i = 0; i < kCachedThumbnails; ++i) {
        auto record
            = std::make_unique<CThumbnailDataObj>(ThumbName(i), image.data(), static_cast<int32_t>(image.size()));
        // The first value differs for each record, while the image bytes are the same for all.
        record->SetSourceTime(static_cast<DWORD>(i), 1);
        folder->AddSmall(record);
    }
    folder->SetUseTime(1, 0);
    folder->Save();
    ThumbCacheIndexSave(index);
}

// Random bytes stand in for a JPEG, since these benchmarks store and find images but do not decode
// them. The fixed seed keeps them equal between runs.
std::vector<BYTE> ThumbnailImage()
{
    std::vector<BYTE> image(kThumbnailBytes);
    std::mt19937 random(7);
    for (BYTE& b : image)
        b = static_cast<BYTE>(random());
    return image;
}

void BM_ThumbCacheWrite(benchmark::State& state)
{
    const std::u16string indexPath = CacheIndexPath();
    const std::vector<BYTE> image = ThumbnailImage();
    for (auto _ : state) {
        // Puts the cache back to having no such folder, outside the measured time. The removal is
        // saved before WriteThumbnails opens the same index file, so that it reads the index
        // without the folder.
        state.PauseTiming();
        ThumbCacheIndex index;
        ThumbCacheIndexOpen(index, indexPath.c_str());
        ThumbCacheIndexRemoveFolder(index, kCachedFolder.c_str());
        ThumbCacheIndexSave(index);
        state.ResumeTiming();
        WriteThumbnails(indexPath, image);
    }
    state.SetItemsProcessed(state.iterations() * kCachedThumbnails);
    // One iteration stores 2,000 × 8,192 = 16,384,000 image bytes.
    state.SetBytesProcessed(state.iterations() * kCachedThumbnails * static_cast<int64_t>(kThumbnailBytes));
}
BENCHMARK(BM_ThumbCacheWrite)->Unit(benchmark::kMillisecond);

void BM_ThumbCacheRead(benchmark::State& state)
{
    const std::u16string indexPath = CacheIndexPath();
    const std::vector<BYTE> image = ThumbnailImage();
    {
        // Clears what an earlier benchmark may have left. The inner scope ends this index object
        // before WriteThumbnails opens its own on the same file.
        ThumbCacheIndex index;
        ThumbCacheIndexOpen(index, indexPath.c_str());
        ThumbCacheIndexRemoveFolder(index, kCachedFolder.c_str());
        ThumbCacheIndexSave(index);
    }
    WriteThumbnails(indexPath, image);
    // The names are built ahead so that the loop times lookups and not string formatting.
    std::vector<std::u16string> names;
    for (int i = 0; i < kCachedThumbnails; ++i)
        names.push_back(ThumbName(i));
    for (auto _ : state) {
        // A new index object each time makes the load go back to the files instead of records
        // already in memory; the system's file cache may still serve them.
        ThumbCacheIndex index;
        ThumbCacheIndexOpen(index, indexPath.c_str());
        ThumbCacheFolder* folder = ThumbCacheIndexFindFolder(index, kCachedFolder.c_str());
        if (!folder || !folder->Load()) {
            state.SkipWithError("the cache did not load");
            break;
        }
        int64_t found = 0;
        // A missing name adds nothing, so one lost thumbnail leaves the sum 8,192 short of
        // 16,384,000 and the check below reports it.
        for (const std::u16string& name : names)
            if (const CThumbnailDataObj* record = folder->FindSmall(name))
                found += record->GetImageByteCount();
        if (found != kCachedThumbnails * static_cast<int64_t>(kThumbnailBytes))
            state.SkipWithError("thumbnails missing");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kCachedThumbnails);
    state.SetBytesProcessed(state.iterations() * kCachedThumbnails * static_cast<int64_t>(kThumbnailBytes));
}
BENCHMARK(BM_ThumbCacheRead)->Unit(benchmark::kMillisecond);

} // namespace
