// Frame time of each slideshow theme at the live show's 1000 × 729 on Mesa (llvmpipe, all cores),
// drawn off screen as the live show draws it, photo loads included (they fall on the frames where
// a theme changes photos). Counters: p95_ms (the frame budget is 33 ms) and first_ms (Init and the
// first frame, decoding the first photo included) against decode_ms (decoding one photo alone, a
// 1600 x 1200 JPEG). first_warm_ms is the same first frame of an OpenGL theme in a context warmed
// ahead with the theme's first frame on made pictures, as the live show's page does while the
// current photo loads. max_ms is the slowest frame after the first (a theme that decodes photos
// as they come into view pays for them there).
// slow_frames counts the frames after the first over the 33 ms budget.
// SLIDESHOW_BENCH_FRAMES (300) frames per theme; SLIDESHOW_BENCH_SLOW prints each frame over the
// budget to stderr; SLIDESHOW_BENCH_RENDER_THREAD decodes every photo on the render thread (the
// themes otherwise decode ahead on workers, as the show does), to compare both in one run;
// SLIDESHOW_BENCH_DUMP names a folder that gets frames 20, 60, 150 and 250 of each theme as PNG
// files ("theme8-60.png"), to look at.
#include "slideshow/photos/CZPEPhotoResouce.h"
#include "slideshow/themes/CZPESlideThemeRegistry.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/IZPESlideTheme.h"
#include "slideshow/themes/ThemeWarmUp.h"

#include "gdiplus.h"
#include "gl/OffscreenContext.h"

#include "winutf.h"
#include "xamlui/ZipManager.h"

#include <benchmark/benchmark.h>

#include <string>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

using namespace viewer;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000;
constexpr int kHeight = 729;
constexpr double kFrameBudgetMs = 33.0;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The picture in the format of `mime`, through a file in the temporary folder.
std::string Encoded(Gdiplus::Bitmap& picture, const std::u16string& mime)
{
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, list);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "slideshow_bench_photo.jpg";
    for (UINT i = 0; i < count; ++i)
        if (std::u16string(list[i].MimeType) == mime)
            picture.Save(win32::FromUtf8(file.string()).c_str(), &list[i].Clsid);
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return bytes;
}

// Camera-sized pictures made in memory (a gradient per photo) and kept as JPEG bytes, decoded
// afresh on every load as a file would be; the theme art from the built package, as the show
// takes it.
class MadePhotos : public slideshow::IZPEPhotoResouce {
public:
    explicit MadePhotos(int count)
        : m_count(count)
    {
        for (int n = 1; n <= count; ++n) {
            std::unique_ptr<Gdiplus::Bitmap> picture(Picture(n));
            m_jpegs.push_back(Encoded(*picture, u"image/jpeg"));
        }
    }
    slideshow::PhotoItem* GetCurrentPhoto() override { return Bytes(); }
    slideshow::PhotoItem* GetNextPhoto() override
    {
        m_position = m_position % m_count + 1;
        return Bytes();
    }
    slideshow::PhotoItem* MovePhoto(int d) override
    {
        m_position = ((m_position - 1 + d) % m_count + m_count) % m_count + 1;
        return Bytes();
    }
    slideshow::PhotoItem* GetRandomPhoto() override { return Bytes(); }
    int GetCurrentIndex() override { return m_position; }
    int GetPhotoCount() override { return m_count; }
    slideshow::PhotoItem* GetThemeArt(int id, int asImage) override { return m_art.GetThemeArt(id, asImage); }
    int GetArtMetric(int id) override { return m_art.GetArtMetric(id); }
    void GetArtFrameSize(int id, int* w, int* h) override { m_art.GetArtFrameSize(id, w, h); }
    slideshow::PhotoItem* LoadCurrentPhoto() override { return Decode(); }
    slideshow::PhotoItem* LoadNextPhoto() override
    {
        GetNextPhoto();
        return Decode();
    }
    slideshow::PhotoItem* LoadMovedPhoto(int d) override
    {
        MovePhoto(d);
        return Decode();
    }
    Gdiplus::Image* DecodePhoto(const slideshow::PhotoItem& item) override
    {
        if (item.kind != slideshow::PhotoItem::kData || !item.data)
            return nullptr;
        return Gdiplus::Bitmap::FromMemory(item.data, static_cast<size_t>(item.dataSize));
    }
    bool GetPhotoSize(const slideshow::PhotoItem& item, int* w, int* h) override
    {
        return slideshow::CZPEPhotoResouce::ReadItemSize(item, w, h);
    }
    // The bytes stay put and decoding reads them alone, as the show's resource decodes a path:
    // the themes decode on their workers unless SLIDESHOW_BENCH_RENDER_THREAD asks for the render
    // thread (to compare both in one run).
    bool DecodesOnAnyThread() override { return !std::getenv("SLIDESHOW_BENCH_RENDER_THREAD"); }

    static Gdiplus::Bitmap* Picture(int n)
    {
        const bool portrait = n % 3 == 0;
        const int w = portrait ? 1200 : 1600, h = portrait ? 1600 : 1200;
        auto* b = new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(b);
        Gdiplus::LinearGradientBrush brush(Gdiplus::Point(0, 0), Gdiplus::Point(w, h),
            Gdiplus::Color(255, static_cast<BYTE>(40 * n), 90, 200), Gdiplus::Color(255, 250, static_cast<BYTE>(30 * n), 20));
        g.FillRectangle(&brush, 0, 0, w, h);
        return b;
    }

private:
    // The walk hands out the photo's JPEG bytes, as a file's would be read.
    slideshow::PhotoItem* Bytes()
    {
        const std::string& bytes = m_jpegs[static_cast<size_t>(m_position - 1)];
        m_item.kind = slideshow::PhotoItem::kData;
        m_item.data = reinterpret_cast<const uint8_t*>(bytes.data());
        m_item.dataSize = static_cast<int>(bytes.size());
        m_item.image = nullptr;
        return &m_item;
    }
    slideshow::PhotoItem* Decode()
    {
        m_item.kind = slideshow::PhotoItem::kImage;
        m_item.image = DecodeOne(m_position);
        return &m_item;
    }

public:
    Gdiplus::Bitmap* DecodeOne(int n) const
    {
        const std::string& bytes = m_jpegs[static_cast<size_t>(n - 1)];
        return Gdiplus::Bitmap::FromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }

private:
    int m_count;
    std::vector<std::string> m_jpegs;
    int m_position { 1 };
    slideshow::PhotoItem m_item;
    slideshow::CZPEPhotoResouce m_art;
};

// The output surface (bottom-up BGRA) as a PNG file.
void Dump(const slideshow::GdiFrameSurface& output, int themeId, int frame)
{
    const char* folder = std::getenv("SLIDESHOW_BENCH_DUMP");
    if (!folder || (frame != 20 && frame != 60 && frame != 150 && frame != 250))
        return;
    const int w = output.Width(), h = output.Height();
    std::vector<BYTE> rows(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::copy_n(output.Bits() + static_cast<size_t>(h - 1 - y) * w * 4, static_cast<size_t>(w) * 4,
            rows.data() + static_cast<size_t>(y) * w * 4);
    Gdiplus::Bitmap picture(w, h, w * 4, Gdiplus::PixelFormat32bppRGB, rows.data());
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, list);
    for (UINT i = 0; i < count; ++i)
        if (std::u16string(list[i].MimeType) == u"image/png") {
            const std::string path
                = std::string(folder) + "/theme" + std::to_string(themeId) + "-" + std::to_string(frame) + ".png";
            picture.Save(win32::FromUtf8(path).c_str(), &list[i].Clsid);
        }
}

void BM_ThemeFrame(benchmark::State& state)
{
    const int themeId = static_cast<int>(state.range(0));
    const char* env = std::getenv("SLIDESHOW_BENCH_FRAMES");
    const int frames = env ? std::max(1, std::atoi(env)) : 300;
    slideshow::CZPESlideThemeRegistry& registry = slideshow::CZPESlideThemeRegistry::GetInstance();
    if (!XamlUi::ZipManager::GetInstance()->OpenPackage(win32::FromUtf8(GLIMMORA_PACKAGE_DIR "/GlimmoraApp.zip"))) {
        state.SkipWithError("the package did not open");
        return;
    }
    std::vector<double> times;
    double firstMs = 0;
    double warmFirstMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        gl::OffscreenContext context;
        const bool glTheme = themeId == 2 || (themeId >= 6 && themeId <= 9);
        if (glTheme && !context.Create(kWidth, kHeight)) {
            state.SkipWithError(context.Error().c_str());
            return;
        }
        slideshow::GdiFrameSurface output;
        output.Create(kWidth, kHeight, false);
        MadePhotos photos(20);
        slideshow::IZPESlideTheme* theme = registry.CreateTheme(themeId);
        slideshow::SlideThemeInit init;
        init.width = kWidth;
        init.height = kHeight;
        init.hdc = output.DC();
        init.resource = &photos;
        state.ResumeTiming();
        const auto start = Clock::now();
        theme->Init(init);
        theme->RenderFrame();
        firstMs = Ms(Clock::now() - start);
        for (int i = 1; i < frames; ++i) {
            const auto t0 = Clock::now();
            theme->RenderFrame();
            times.push_back(Ms(Clock::now() - t0));
            if (std::getenv("SLIDESHOW_BENCH_SLOW") && times.back() > kFrameBudgetMs)
                std::fprintf(stderr, "theme %d frame %d: %.1f ms\n", themeId, i, times.back());
            state.PauseTiming();
            Dump(output, themeId, i);
            state.ResumeTiming();
        }
        state.PauseTiming();
        theme->Release();
        registry.DestroyTheme(theme);
        if (glTheme) {
            gl::OffscreenContext warm;
            if (warm.Create(kWidth, kHeight) && slideshow::WarmUpTheme(themeId, kWidth, kHeight)) {
                MadePhotos fresh(20);
                init.resource = &fresh;
                slideshow::IZPESlideTheme* second = registry.CreateTheme(themeId);
                const auto warmStart = Clock::now();
                second->Init(init);
                second->RenderFrame();
                warmFirstMs = Ms(Clock::now() - warmStart);
                second->Release();
                registry.DestroyTheme(second);
            }
        }
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    // One decode of the first photo: the median of five.
    MadePhotos sample(1);
    std::vector<double> decodes;
    for (int i = 0; i < 5; ++i) {
        const auto decodeStart = Clock::now();
        delete sample.DecodeOne(1);
        decodes.push_back(Ms(Clock::now() - decodeStart));
    }
    std::sort(decodes.begin(), decodes.end());
    state.counters["decode_ms"] = decodes[2];
    state.counters["first_ms"] = firstMs;
    if (warmFirstMs > 0)
        state.counters["first_warm_ms"] = warmFirstMs;
    state.counters["slow_frames"]
        = static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > kFrameBudgetMs; }));
    if (!times.empty()) {
        state.counters["p95_ms"] = times[std::min(times.size() - 1, times.size() * 95 / 100)];
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["max_ms"] = times.back();
    }
}

BENCHMARK(BM_ThemeFrame)
    ->ArgName("theme")
    ->Args({ 2 })
    ->Args({ 6 })
    ->Args({ 7 })
    ->Args({ 8 })
    ->Args({ 9 })
    ->Args({ 10 })
    ->Args({ 11 })
    ->Args({ 12 })
    ->Args({ 13 })
    ->Args({ 14 })
    ->Args({ 15 })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
