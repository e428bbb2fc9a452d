// The photo jobs of imaging-vs-peers.sh, one command each, so every row times the same work on
// both sides: whole process against whole process, or in process against in process.
//
//   photo_tool make <file.jpg> <width> <height> <420|444> <orientation> <seed>
//       a camera-like JPEG: EXIF with orientation, make and model, and a 160 x 120 preview
//   photo_tool corpus <folder> <count> <width> <height> <420|444>
//   photo_tool thumbs <folder> <cache folder> [threads] [embedded]
//       the thumbnail loaders' job: a 340 and a 100 thumbnail of every JPEG of the folder into
//       the thumbnail cache (cold), or, when the cache has them, each read back (warm)
//   photo_tool scaled-ppm <file.jpg> <denominator> <out.ppm>
//       what djpeg -scale 1/N does: decode at 1/N and write a PPM
//   photo_tool open <file.jpg> <box width> <box height> [runs]
//       open for display fitted into the box; prints first and median seconds
//   photo_tool open-peak <file.jpg> <box width> <box height> [cold]
//       one such open in a fresh process (after a small photo's open has paged the code in,
//       unless cold): peak memory it added, the fitted bitmap's bytes and the decoder's scaled
//       output bytes
//   photo_tool decode|thumb340|thumb-embedded <file.jpg> [runs]
//       in process; prints first and median seconds
//   photo_tool noop
//       nothing: the process start-up alone

#include "content/bitmap/CZPLeadBitmap.h"
#include "content/thumbcache/ThumbCacheIndex.h"
#include "content/thumbcache/ThumbCacheRecords.h"

#include "common/sync/CZPCriticalSection.h"
#include "common/sync/CZPLock.h"

#include "fileapi.h"
#include "ltfil.h"
#include "ltkrn.h"
#include "wintime.h"
#include "winutf.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ImagingWork.h"

using namespace common;

using namespace content;

namespace fs = std::filesystem;

namespace {

std::u16string W(const fs::path& p)
{
    return win32::FromUtf8(p.string());
}

double Seconds(const std::function<bool()>& work, bool* ok)
{
    const auto t0 = std::chrono::steady_clock::now();
    *ok = work() && *ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// First call and the median of all, in seconds: on a busy machine the best run says how often
// the scheduler happened to leave us alone.
int Time(int runs, const std::function<bool()>& work)
{
    bool ok = true;
    std::vector<double> times;
    for (int i = 0; i < std::max(runs, 1); ++i)
        times.push_back(Seconds(work, &ok));
    if (!ok)
        return 1;
    const double first = times.front();
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    std::printf("%.6f %.6f\n", first, median);
    return 0;
}

FILETIME WriteTime(const std::u16string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The loaders' job over one folder, on `threads` threads sharing the cache under one lock.
int Thumbs(const fs::path& folder, const fs::path& cacheDir, int threads, bool embedded)
{
    fs::create_directories(cacheDir);
    ThumbCacheIndex index;
    ThumbCacheIndexInit(index);
    if (!ThumbCacheIndexOpen(index, W(cacheDir / "zp_cache.idx").c_str()))
        return 1;
    ThumbCacheFolder* cache = ThumbCacheIndexGetFolder(index, W(folder).c_str());
    if (!cache || !cache->Load())
        return 1;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    CZPCriticalSection guard;
    std::atomic<size_t> next { 0 };
    std::atomic<int> made { 0 }, reused { 0 }, failed { 0 };
    auto worker = [&] {
        // Taken when a thumbnail is first made: a warm reopen makes none.
        std::vector<BYTE> large, small;
        for (size_t i = next++; i < files.size(); i = next++) {
            const std::u16string path = W(files[i]), name = W(files[i].filename());
            const FILETIME written = WriteTime(path);
            // As the list does: bytes viewed in the loaded data file are decoded where they lie,
            // kept alive by their keeper; a record's own bytes are copied, as the record may go.
            std::shared_ptr<const void> keeper;
            std::vector<BYTE> owned;
            const BYTE* image = nullptr;
            int count = 0;
            {
                CZPLock lock(&guard);
                const CThumbnailDataObj* record = cache->FindLarge(name);
                if (record && ThumbCacheFolder::IsUsable(*record, written, true)) {
                    keeper = record->GetImageKeeper();
                    if (keeper) {
                        image = record->GetImageBytes();
                        count = record->GetImageByteCount();
                    } else {
                        owned.assign(record->GetImageBytes(), record->GetImageBytes() + record->GetImageByteCount());
                        image = owned.data();
                        count = int(owned.size());
                    }
                }
            }
            if (image && count > 0) {
                CZPLeadBitmap shown;
                if (shown.LoadFromMemory(image, count, 1, 0))
                    ++reused;
                else
                    ++failed;
                continue;
            }
            CZPLeadBitmap b;
            int useEmbedded = embedded ? 1 : 0;
            if (!b.LoadFileAsThumbnail(path.c_str(), &useEmbedded, 1, 340, 340, 0xFFFFFF, 1, SIZE_RESAMPLE, 1)) {
                ++failed;
                continue;
            }
            if (large.empty()) {
                large.resize(1 << 20);
                small.resize(1 << 18);
            }
            int largeSize = int(large.size()), smallSize = int(small.size());
            const SIZE fit = CZPLeadBitmap::FitInto(b.GetWidth(), b.GetHeight(), 100, 100);
            if (!b.MakeThumbnail(b.GetWidth(), b.GetHeight(), large.data(), &largeSize, SIZE_RESAMPLE, 1)
                || !b.MakeThumbnail(fit.cx, fit.cy, small.data(), &smallSize, SIZE_RESAMPLE, 1)) {
                ++failed;
                continue;
            }
            auto add = [&](const std::vector<BYTE>& bytes, int size, bool isLarge) {
                auto record = std::make_unique<CThumbnailDataObj>(name, bytes.data(), size);
                record->SetSourceTime(written.dwLowDateTime, written.dwHighDateTime);
                record->SetSourceBits(b.GetFileBits());
                record->SetInfo1(b.GetFileWidth());
                record->SetInfo2(b.GetFileHeight());
                record->SetOrientationFlag(b.GetOrientation() > 1 ? 1 : 0);
                record->SetUserValue(b.GetUserValue());
                CZPLock lock(&guard);
                return isLarge ? cache->AddLarge(record) : cache->AddSmall(record);
            };
            add(large, largeSize, true);
            add(small, smallSize, false);
            ++made;
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (auto& t : pool)
        t.join();
    FILETIME now {};
    GetSystemTimeAsFileTime(&now);
    cache->SetUseTime(now.dwLowDateTime, now.dwHighDateTime);
    cache->Save();
    const BOOL saved = ThumbCacheIndexSave(index);
    ThumbCacheIndexFree(index);
    std::fprintf(stderr, "made %d, reused %d, failed %d\n", made.load(), reused.load(), failed.load());
    return saved && failed == 0 ? 0 : 1;
}

bool WritePpm(const fs::path& out, const LTBITMAP& b)
{
    std::ofstream f(out, std::ios::binary);
    f << "P6\n" << b.Width << ' ' << b.Height << "\n255\n";
    std::vector<uint8_t> row(size_t(b.Width) * 3);
    for (int32_t y = 0; y < b.Height; ++y) {
        const uint8_t* s = b.Data + size_t(b.BytesPerLine) * y;
        for (int32_t x = 0; x < b.Width; ++x) {
            row[size_t(x) * 3] = s[x * 3 + 2];
            row[size_t(x) * 3 + 1] = s[x * 3 + 1];
            row[size_t(x) * 3 + 2] = s[x * 3];
        }
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
    return bool(f);
}

// The kernel's high-water mark of the resident size, reset by ResetPeak; the process's whole
// peak where /proc cannot say.
long PeakKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

long CurrentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 && !(argc == 2 && std::strcmp(argv[1], "noop") == 0)) {
        std::fprintf(stderr, "usage: see the head of bench/photo_tool.cpp\n");
        return 2;
    }
    const std::string op = argv[1];
    if (op == "noop")
        return 0; // the process start-up alone
    const fs::path file = argv[2];
    auto arg = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
    if (op == "make")
        return argc == 8
                && imaging_bench::WriteCameraJpeg(
                    file.string(), arg(3, 0), arg(4, 0), arg(5, 420) == 444, arg(6, 1), uint32_t(arg(7, 1)))
            ? 0
            : 1;
    if (op == "corpus") {
        fs::create_directories(file);
        const int count = arg(3, 0);
        std::atomic<int> next { 0 }, bad { 0 };
        std::vector<std::thread> pool;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            pool.emplace_back([&] {
                for (int i = next++; i < count; i = next++) {
                    char name[32];
                    std::snprintf(name, sizeof name, "photo%04d.jpg", i);
                    // Most photos upright, some taken turned, as a camera's folder has them.
                    const int orientation = i % 7 == 3 ? 6 : i % 11 == 5 ? 8 : 1;
                    if (!imaging_bench::WriteCameraJpeg((file / name).string(), arg(4, 4000), arg(5, 3000),
                            arg(6, 420) == 444, orientation, uint32_t(i + 1)))
                        ++bad;
                }
            });
        for (auto& t : pool)
            t.join();
        return bad ? 1 : 0;
    }
    if (op == "thumbs")
        return Thumbs(file, argv[3], arg(4, int(std::max(1u, std::thread::hardware_concurrency()))), arg(5, 0) != 0);

    const std::u16string path = W(file);
    if (op == "scaled-ppm") {
        LTFILEINFO info;
        if (argc != 5 || LtFileInfo(path.c_str(), &info, 0, nullptr) != LT_SUCCESS)
            return 1;
        const int denom = std::max(1, arg(3, 1));
        const int32_t w = (info.Width + denom - 1) / denom, h = (info.Height + denom - 1) / denom;
        LTLOADOPTIONS options;
        options.Flags |= ELO_IGNORE_ORIENTATION;
        LTBITMAP b;
        if (LtLoadFileResize(path.c_str(), &b, w, h, 24, SIZE_RESAMPLE, ORDER_BGR, &options, nullptr) != LT_SUCCESS)
            return 1;
        return WritePpm(argv[4], b) ? 0 : 1;
    }
    if (op == "open" || op == "open-peak") {
        const int boxW = arg(3, 1000), boxH = arg(4, 729);
        if (op == "open-peak") {
            // The program's code that an open runs is paged in by the first open in a process,
            // which is the program's memory rather than the open's: unless asked for the cold
            // figure, a small photo is opened first (its pixels stay below the pixel pool).
            if (!(argc > 5 && std::strcmp(argv[5], "cold") == 0)) {
                const fs::path warm = fs::temp_directory_path() / ("photo_tool_warm_" + std::to_string(getpid()) + ".jpg");
                const bool made = imaging_bench::WriteCameraJpeg(warm.string(), 64, 48, false, 1, 1);
                CZPLeadBitmap small;
                const bool opened = made && small.LoadFileFitted(W(warm).c_str(), 1, 32, 24, SIZE_RESAMPLE);
                fs::remove(warm);
                if (!opened)
                    return 1;
            }
            ResetPeak();
            const long before = CurrentKilobytes();
            CZPLeadBitmap b;
            if (!b.LoadFileFitted(path.c_str(), 1, boxW, boxH, SIZE_RESAMPLE))
                return 1;
            const long added = PeakKilobytes() - before;
            // The decoder's output at the scale it chose: the smallest 1/N not below the fit.
            LTFILEINFO info;
            LtFileInfo(path.c_str(), &info, 0, nullptr);
            const bool turned = info.ViewPerspective >= LEFT_TOP;
            const int32_t storedW = turned ? b.GetHeight() : b.GetWidth(),
                          storedH = turned ? b.GetWidth() : b.GetHeight();
            int denom = 1;
            for (int d : { 8, 4, 2 })
                if ((info.Width + d - 1) / d >= storedW && (info.Height + d - 1) / d >= storedH) {
                    denom = d;
                    break;
                }
            const int64_t scaled
                = int64_t(LtBytesPerLine((info.Width + denom - 1) / denom, 24)) * ((info.Height + denom - 1) / denom);
            const int64_t fitted = int64_t(LtBytesPerLine(storedW, 24)) * storedH;
            std::printf("%ld %lld %lld 1/%d\n", added * 1024, static_cast<long long>(fitted),
                static_cast<long long>(scaled), denom);
            return 0;
        }
        return Time(arg(5, 5), [&] {
            CZPLeadBitmap b;
            return b.LoadFileFitted(path.c_str(), 1, boxW, boxH, SIZE_RESAMPLE) != 0;
        });
    }
    const int runs = arg(3, 5);
    if (op == "decode")
        return Time(runs, [&] {
            LTBITMAP b;
            return LtLoadFile(path.c_str(), &b, 24, ORDER_BGR, nullptr, nullptr) == LT_SUCCESS;
        });
    if (op == "thumb340" || op == "thumb-embedded")
        return Time(runs, [&] {
            CZPLeadBitmap b;
            int embedded = op == "thumb-embedded" ? 1 : 0;
            return b.LoadFileAsThumbnail(path.c_str(), &embedded, 1, 340, 340, 0xFFFFFF, 1, SIZE_RESAMPLE, 1)
                && embedded == (op == "thumb-embedded" ? 1 : 0);
        });
    return 2;
}
