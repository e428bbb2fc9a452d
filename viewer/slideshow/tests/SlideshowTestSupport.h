#pragma once

// Helpers of the slideshow tests: a photo resource over solid-colour pictures made in memory,
// an export sink that counts frames, pixel reads of a bottom-up 32-bit surface, and a scope in
// which no OpenGL context can be made.

#include "slideshow/export/IZPEDataCallBack.h"
#include "slideshow/photos/IZPEPhotoResouce.h"
#include "slideshow/themes/GdiFrameSurface.h"
#include "slideshow/themes/ThemeRandom.h"

#include "gdiplus.h"
#include "gl/OffscreenContext.h"
#include "media/AudioSink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace viewer {

namespace slidetest {

// No OpenGL context can be made in this scope, on any thread (as on a machine without one).
struct NoGlContexts {
    NoGlContexts() { gl::OffscreenContext::RefuseContexts("no OpenGL in this test"); }
    ~NoGlContexts() { gl::OffscreenContext::RefuseContexts(""); }
    NoGlContexts(const NoGlContexts&) = delete;
    NoGlContexts& operator=(const NoGlContexts&) = delete;
};

struct Photo {
    int width;
    int height;
    uint32_t argb; // 0: the photo cannot be decoded (an image of width 0)
};

// Walks its photos like the show's list (1-based, wrapping) and decodes each into a new
// bitmap of its size and colour.
class FakePhotoResource : public slideshow::IZPEPhotoResouce {
public:
    explicit FakePhotoResource(std::vector<Photo> photos)
        : m_photos(std::move(photos))
    {
    }
    slideshow::PhotoItem* GetCurrentPhoto() override { return Item(); }
    slideshow::PhotoItem* GetNextPhoto() override
    {
        if (!m_photos.empty())
            m_position = m_position % static_cast<int>(m_photos.size()) + 1;
        return Item();
    }
    slideshow::PhotoItem* MovePhoto(int d) override
    {
        const int n = static_cast<int>(m_photos.size());
        if (n > 0)
            m_position = ((m_position - 1 + d) % n + n) % n + 1;
        return Item();
    }
    slideshow::PhotoItem* GetRandomPhoto() override { return Item(); }
    int GetCurrentIndex() override { return m_position; }
    int GetPhotoCount() override { return static_cast<int>(m_photos.size()); }
    // Art asked for by id: a solid picture the fake keeps (as the package's cache would).
    slideshow::PhotoItem* GetThemeArt(int id, int) override
    {
        auto it = art.find(id);
        if (it == art.end())
            return nullptr;
        auto& kept = m_art[id];
        if (!kept)
            kept = std::unique_ptr<Gdiplus::Bitmap>(Solid(it->second));
        m_artItem.kind = slideshow::PhotoItem::kImage;
        m_artItem.image = kept.get();
        return &m_artItem;
    }
    int GetArtMetric(int id) override { return metrics.count(id) ? metrics[id] : 0; }
    void GetArtFrameSize(int id, int* w, int* h) override
    {
        auto it = frameSizes.find(id);
        if (it == frameSizes.end())
            return;
        *w = it->second.first;
        *h = it->second.second;
    }
    slideshow::PhotoItem* LoadCurrentPhoto() override { return Decode(GetCurrentPhoto()); }
    slideshow::PhotoItem* LoadNextPhoto() override { return Decode(GetNextPhoto()); }
    slideshow::PhotoItem* LoadMovedPhoto(int d) override { return Decode(MovePhoto(d)); }
    // The items the walk hands out name their photo by its 1-based number.
    Gdiplus::Image* DecodePhoto(const slideshow::PhotoItem& item) override
    {
        const Photo* p = Named(item);
        if (!p)
            return nullptr;
        {
            std::lock_guard<std::mutex> hold(m_threadsLock);
            m_decodeThreads.push_back(std::this_thread::get_id());
        }
        ++decodes;
        return Picture(*p);
    }
    // With `anyThread` set the themes decode on their workers.
    bool DecodesOnAnyThread() override { return anyThread; }
    // How many DecodePhoto calls ran on `thread`.
    int DecodesOn(std::thread::id thread)
    {
        std::lock_guard<std::mutex> hold(m_threadsLock);
        return static_cast<int>(std::count(m_decodeThreads.begin(), m_decodeThreads.end(), thread));
    }
    // Waits (at most ten seconds) until `count` photos have been decoded.
    bool WaitForDecodes(int count)
    {
        for (int i = 0; i < 1000 && decodes < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return decodes >= count;
    }
    // The photo's size without a decode; none for a photo that cannot be decoded.
    bool GetPhotoSize(const slideshow::PhotoItem& item, int* width, int* height) override
    {
        const Photo* p = Named(item);
        if (!p || p->argb == 0)
            return false;
        ++sizeReads;
        *width = p->width;
        *height = p->height;
        return true;
    }

    std::atomic<int> decodes { 0 };
    int sizeReads { 0 };
    bool anyThread { false };
    std::map<int, Photo> art;
    std::map<int, int> metrics;
    std::map<int, std::pair<int, int>> frameSizes;

    static Gdiplus::Bitmap* Solid(const Photo& p)
    {
        auto* b = new Gdiplus::Bitmap(p.width, p.height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics g(b);
        Gdiplus::SolidBrush brush { Gdiplus::Color(p.argb) };
        g.FillRectangle(&brush, 0, 0, p.width, p.height);
        return b;
    }

private:
    // The photo an item of the walk names by its 1-based number; null for any other item.
    const Photo* Named(const slideshow::PhotoItem& item) const
    {
        if (item.kind != slideshow::PhotoItem::kPath || item.path.empty())
            return nullptr;
        int n = 0;
        for (char16_t c : item.path)
            n = n * 10 + (c - u'0');
        if (n < 1 || n > static_cast<int>(m_photos.size()))
            return nullptr;
        return &m_photos[static_cast<size_t>(n - 1)];
    }
    slideshow::PhotoItem* Item()
    {
        m_item.kind = slideshow::PhotoItem::kPath;
        m_item.image = nullptr;
        m_item.path.clear();
        for (int n = m_photos.empty() ? 0 : m_position; n > 0; n /= 10)
            m_item.path.insert(m_item.path.begin(), static_cast<char16_t>(u'0' + n % 10));
        return &m_item;
    }
    static Gdiplus::Bitmap* Picture(const Photo& p)
    {
        return p.argb == 0 ? new Gdiplus::Bitmap(u"") : Solid(p);
    }
    slideshow::PhotoItem* Decode(slideshow::PhotoItem* item)
    {
        item->kind = slideshow::PhotoItem::kImage;
        item->image = nullptr;
        if (m_photos.empty())
            return item;
        ++decodes;
        item->image = Picture(m_photos[static_cast<size_t>(m_position - 1)]);
        return item;
    }
    std::vector<Photo> m_photos;
    std::mutex m_threadsLock;
    std::vector<std::thread::id> m_decodeThreads;
    int m_position { 1 };
    slideshow::PhotoItem m_item;
    slideshow::PhotoItem m_artItem;
    std::map<int, std::unique_ptr<Gdiplus::Bitmap>> m_art;
};

class CountingSink : public slideshow::IZPEDataCallBack {
public:
    int OnData(const void* data, int length, int type) override
    {
        if (data && type == kVideoFrame)
            lengths.push_back(length);
        return 1;
    }
    std::vector<int> lengths;
};

// The pixel at (x, y) from the top of a bottom-up surface, as 0xRRGGBB.
inline uint32_t PixelAt(const slideshow::GdiFrameSurface& s, int x, int y)
{
    const uint8_t* p = s.Bits() + (static_cast<size_t>(s.Height() - 1 - y) * s.Width() + x) * 4;
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

inline int Red(uint32_t rgb)
{
    return int((rgb >> 16) & 0xFF);
}
inline int Green(uint32_t rgb)
{
    return int((rgb >> 8) & 0xFF);
}
inline int Blue(uint32_t rgb)
{
    return int(rgb & 0xFF);
}

// The CLSID of the encoder for a MIME type ("image/png"); false when none is registered.
inline bool EncoderFor(const char16_t* mime, CLSID* clsid)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<uint8_t> buffer(size);
    auto* list = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, list) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
        if (std::u16string(list[i].MimeType) == mime) {
            *clsid = list[i].Clsid;
            return true;
        }
    return false;
}

// Fixes the clock and the seeded generator: the first value after seeding is `first`.
class FixedRandom {
public:
    explicit FixedRandom(int first, int64_t now = 1000)
    {
        slideshow::RandomSource s;
        s.nowSeconds = [now] { return now; };
        s.firstAfterSeed = [first](uint32_t) { return first; };
        slideshow::SetRandomSource(std::move(s));
    }
    ~FixedRandom() { slideshow::ResetRandomSource(); }
};

// A sink that keeps what is written and reports blocks finished when the test says so.
class FakeSink : public media::AudioSink {
public:
    struct Shared {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<std::pair<int, std::vector<uint8_t>>> writes;
        std::function<void(int)> done;
        bool opened { false };
        bool openResult { true };
        int pauses { 0 }, restarts { 0 }, resets { 0 };
    };
    explicit FakeSink(std::shared_ptr<Shared> s)
        : m(std::move(s))
    {
    }
    bool Open(const WAVEFORMATEX&, std::function<void(int)> done) override
    {
        std::lock_guard<std::mutex> g(m->lock);
        m->done = std::move(done);
        m->opened = m->openResult;
        return m->openResult;
    }
    bool Write(int block, const void* data, size_t length) override
    {
        std::lock_guard<std::mutex> g(m->lock);
        const auto* b = static_cast<const uint8_t*>(data);
        m->writes.emplace_back(block, std::vector<uint8_t>(b, b + length));
        m->changed.notify_all();
        return true;
    }
    void Pause() override { ++m->pauses; }
    void Restart() override { ++m->restarts; }
    void Reset() override { ++m->resets; }
    void Close() override { }

private:
    std::shared_ptr<Shared> m;
};

} // namespace slidetest

} // namespace viewer
