// The markup framework against the real asset package: reading the package file cold (page
// cache dropped for that file), starting the framework with the package and the program fonts
// (InitXamlUiEx, then UninitXamlUiEx), and loading and building the largest markup document
// of the package under a host window. The framework's own work should stay under the read.
#include "xamlui/UIElement.h"
#include "xamlui/XamlLoader.h"
#include "xamlui/XamlUi.h"
#include "xamlui/ZipManager.h"

#include "winuser.h"
#include "winutf.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string kPackage = std::string(GLIMMORA_PACKAGE_DIR) + "/GlimmoraApp.zip";

std::u16string W(const std::string& s)
{
    return win32::FromUtf8(s);
}

// Makes the next read of the file come from the disk. The fdatasync comes first because
// POSIX_FADV_DONTNEED leaves dirty pages in the cache; a length of 0 means up to the end of the
// file.
void DropFromPageCache(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return;
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

void BM_ReadPackageCold(benchmark::State& state)
{
    // Kept across iterations, so only the first one pays for allocating the buffer.
    std::vector<char> bytes;
    for (auto _ : state) {
        state.PauseTiming();
        DropFromPageCache(kPackage);
        state.ResumeTiming();
        int fd = open(kPackage.c_str(), O_RDONLY);
        off_t size = lseek(fd, 0, SEEK_END);
        lseek(fd, 0, SEEK_SET);
        bytes.resize(static_cast<size_t>(size));
        size_t done = 0;
        // A read may return fewer bytes than asked for, so the loop goes on from where the last
        // one stopped until the buffer is full, or until end of file or an error.
        while (done < bytes.size()) {
            ssize_t n = read(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadPackageCold)->Unit(benchmark::kMillisecond);

// Times InitXamlUiEx alone, with the package dropped from the page cache each round. The font list
// is made once, outside the timing.
void BM_InitXamlUiEx(benchmark::State& state)
{
    auto fonts = XamlUi::ProgramFontList(W(GLIMMORA_PACKAGE_DIR));
    for (auto _ : state) {
        state.PauseTiming();
        DropFromPageCache(kPackage);
        state.ResumeTiming();
        if (XamlUi::InitXamlUiEx(&fonts, W(kPackage)) != 1)
            state.SkipWithError("the package did not open");
        // Uninitialising is not timed, but it has to happen each round so that the next one starts
        // the framework from nothing.
        state.PauseTiming();
        XamlUi::UninitXamlUiEx();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitXamlUiEx)->Unit(benchmark::kMillisecond);

// The same without the fonts: what the package and the registries cost alone.
void BM_InitXamlUiExWithoutFonts(benchmark::State& state)
{
    // Same steps as the benchmark above with a null font list, so the difference between the two
    // rows is roughly the cost of the fonts.
    for (auto _ : state) {
        state.PauseTiming();
        DropFromPageCache(kPackage);
        state.ResumeTiming();
        if (XamlUi::InitXamlUiEx(nullptr, W(kPackage)) != 1)
            state.SkipWithError("the package did not open");
        state.PauseTiming();
        XamlUi::UninitXamlUiEx();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitXamlUiExWithoutFonts)->Unit(benchmark::kMillisecond);

// The document with the most bytes under "Xamls/".
std::u16string LargestDocument()
{
    auto* zm = XamlUi::ZipManager::GetInstance();
    std::u16string best;
    size_t bestSize = 0;
    // Only these names are compared, so a new document has to be added here to count. An entry
    // without bytes is skipped, the first of two equal sizes wins, and the result is empty when
    // none is found.
    for (const char16_t* name :
        { u"OkLayer.xaml", u"YESNOLayer.xaml", u"SkinSample.xaml", u"ConfigMainPage.xaml", u"Config_Normal.xaml",
            u"Config_View.xaml", u"Config_Photo.xaml", u"Config_File.xaml", u"Config_Login.xaml" }) {
        const auto* bytes = zm->GetEntryBytes(std::u16string(u"Xamls/") + name);
        if (bytes && bytes->size() > bestSize) {
            bestSize = bytes->size();
            best = name;
        }
    }
    return best;
}

// The framework is started once before the loop, because LargestDocument and the loader work on
// the opened package. Each iteration then times the host window, the load, the build and the
// teardown of both.
void BM_BuildLargestDocument(benchmark::State& state)
{
    auto fonts = XamlUi::ProgramFontList(W(GLIMMORA_PACKAGE_DIR));
    if (XamlUi::InitXamlUiEx(&fonts, W(kPackage)) != 1) {
        state.SkipWithError("the package did not open");
        return;
    }
    std::u16string document = LargestDocument();
    // Shows in the results which document was picked.
    state.SetLabel(win32::ToUtf8(document));
    for (auto _ : state) {
        HWND host = CreateWindowExW(
            0, u"Static", u"", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        auto loader = std::make_unique<XamlUi::XamlLoader>();
        loader->SetParent(host);
        loader->Load(document);
        loader->Build();
        benchmark::DoNotOptimize(loader->GetRoot());
        // The window is destroyed before the loader that has it as parent, and both are gone
        // before the next round.
        DestroyWindow(host);
        loader.reset();
    }
    XamlUi::UninitXamlUiEx();
}
BENCHMARK(BM_BuildLargestDocument)->Unit(benchmark::kMillisecond);

} // namespace
