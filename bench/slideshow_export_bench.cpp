// Exporting a show to video: 20 photos at 1000 x 729 with music, through the render host into
// the AVI exporter (Dissolve, the default theme). The counter `realtime` is seconds of video
// written per second of work; the goal is at least 1 on 8 cores.

#include "PhotoCorpus.h"

#include "slideshow/export/CSlideShowHelpWnd.h"
#include "slideshow/export/CZPEExportAVIFile.h"
#include "slideshow/photos/SlidePhotoList.h"
#include "slideshow/themes/IZPESlideTheme.h"

#include "winutf.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace viewer;

namespace fs = std::filesystem;
using namespace slideshow;

namespace {

// Builds a folder of JPEGs and a WAV file once, then in each iteration refills the shared photo
// list, hands an opened AVI exporter to the render host and polls until the host reports 100 or a
// failure. The frames the exporter counted become the seconds of video behind the counter. The
// settings must be filled before Open, and the host is stopped before the exporter's results are
// read and it goes out of scope, because the job holds a pointer to it.
constexpr int kPhotos = 20;
constexpr int kWidth = 1000;
constexpr int kHeight = 729;

// Lowest byte first, as WAV fields are stored: Le(44100, 4) gives 44 AC 00 00 in hex. `bytes` must
// not exceed 4, the width of `v`.
std::string Le(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; ++i)
        s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// 16-bit stereo at 44100 samples a second.
void WriteMusic(const fs::path& path, int seconds)
{
    const uint32_t rate = 44100, bytes = rate * 4 * uint32_t(seconds);
    std::string data(bytes, '\0');
    for (uint32_t i = 0; i < bytes; ++i)
        data[i] = char((i * 31) & 0x3F);
    std::ofstream out(path, std::ios::binary);
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data header make the 36.
    out << "RIFF" << Le(36 + bytes, 4) << "WAVE" << "fmt " << Le(16, 4) << Le(1, 2) << Le(2, 2) << Le(rate, 4)
        << Le(rate * 4, 4) << Le(4, 2) << Le(16, 2) << "data" << Le(bytes, 4) << data;
}

struct Corpus {
    fs::path root;
    Corpus()
    {
        char pattern[] = "/tmp/glimmora-export-bench-XXXXXX";
        root = mkdtemp(pattern);
        benchcorpus::WriteJpegFolder(root / "photos", root, 1600, 1200, kPhotos);
        WriteMusic(root / "music.wav", 10);
    }
    ~Corpus() { fs::remove_all(root); }
};

void BM_ExportAviWithMusic(benchmark::State& state)
{
    static Corpus corpus;
    double videoSeconds = 0;
    for (auto _ : state) {
        // The list outlives an iteration; without clearing it the second export would get 40
        // photos.
        ClearSlidePhotos();
        for (const auto& e : fs::directory_iterator(corpus.root / "photos"))
            AddSlidePhoto(win32::FromUtf8(e.path().string()));
        SetSlidePhotoIndex(1);
        CZPEExportAVIFile avi;
        ExportSettings* s = avi.GetSettings();
        s->targetPath = win32::FromUtf8((corpus.root / "show").string());
        for (auto& b : s->blocks) {
            // `kind` alone tells which struct the untyped `block` points to, so each cast must
            // match its test. The 30 here must agree with the divisor that turns frames into
            // seconds below.
            if (b.kind == kBlockVideoFormat)
                *static_cast<VideoFormatBlock*>(b.block) = { kWidth, kHeight, kWidth, kHeight, 30 };
            if (b.kind == kBlockAudioFormat)
                *static_cast<AudioFormatBlock*>(b.block) = { 2, 44100, 16, 1 };
        }
        avi.Open(s);
        ExportJob job;
        job.themeId = 10;
        job.musicPath = win32::FromUtf8((corpus.root / "music.wav").string());
        job.exporter = &avi;
        // One second a photo.
        job.params.push_back({ kParamFramesPerPhoto, { 30, 0, 0, 0 } });
        CSlideShowHelpWnd& host = CSlideShowHelpWnd::GetInstance(nullptr);
        host.StartExport(job);
        while (host.GetProgress() < 100 && !host.Failed())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        host.StopExport();
        if (avi.GetError() != ExportError::None || avi.FramesWritten() == 0) {
            state.SkipWithError("export failed");
            return;
        }
        videoSeconds += avi.FramesWritten() / 30.0;
    }
    state.counters["realtime"] = benchmark::Counter(videoSeconds, benchmark::Counter::kIsRate);
}
// The main thread mostly sleeps while the export runs, so the rate must divide by wall time; its
// CPU time would make the export look far faster.
BENCHMARK(BM_ExportAviWithMusic)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
