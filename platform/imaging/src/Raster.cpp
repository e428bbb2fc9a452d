/*
 * Converts pictures between the kit's LTBITMAP and the packed Raster, and adds up what decoding
 * costs. BitmapToRaster turns a copy upright and packs its rows as BGR; RasterToBitmap goes the
 * other way, first flattening, expanding or reducing the raster until it suits the depth asked
 * for. Those three helpers replace the pixel buffer and keep channels, paletted and hasAlpha in
 * step with it. Raster::Allocate reports its bytes to per-thread counters, which DecodeWorkDone
 * sums under one lock together with the totals of finished threads.
 */
#include "Raster.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <gif_lib.h>

namespace imaging {

namespace {

// Each thread counts in a line of its own: one shared line, written by every decoding thread
// for every group of rows, cost a folder of thumbnails more than the counting is worth.
struct alignas(64) ThreadWork {
    std::atomic<uint64_t> pixelBytes { 0 };
    std::atomic<uint64_t> rows { 0 };
};

// The lock guards the list and the ended sums, not the counters the list points to: those are
// atomics, read while their threads may be writing.
struct WorkTotals {
    std::mutex lock;
    std::vector<const ThreadWork*> live;
    DecodeWork ended; // of threads that have finished
};

WorkTotals& Totals()
{
    static WorkTotals* totals = new WorkTotals; // outlives every thread's counters
    return *totals;
}

// Registers a thread's counters for as long as the thread lives. The list holds a bare pointer
// into this object, so the destructor has to take it out before the memory goes.
struct ThreadCounters {
    ThreadWork work;
    ThreadCounters()
    {
        WorkTotals& t = Totals();
        std::lock_guard guard(t.lock);
        t.live.push_back(&work);
    }
    ~ThreadCounters()
    {
        WorkTotals& t = Totals();
        // The counts move to ended and the pointer leaves the list under one hold of the lock, so
        // DecodeWorkDone finds them in exactly one of the two places.
        std::lock_guard guard(t.lock);
        t.ended.pixelBytes += work.pixelBytes.load(std::memory_order_relaxed);
        t.ended.rows += work.rows.load(std::memory_order_relaxed);
        t.live.erase(std::find(t.live.begin(), t.live.end(), &work));
    }
};

thread_local ThreadCounters t_counters;

// Only its own thread writes a counter: no locked add is needed.
void Add(std::atomic<uint64_t>& counter, uint64_t n)
{
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

} // namespace

// Other threads may go on counting during the sum, so the result is a snapshot that can miss their
// latest additions.
DecodeWork DecodeWorkDone()
{
    WorkTotals& t = Totals();
    std::lock_guard guard(t.lock);
    DecodeWork sum = t.ended;
    for (const ThreadWork* w : t.live) {
        sum.pixelBytes += w->pixelBytes.load(std::memory_order_relaxed);
        sum.rows += w->rows.load(std::memory_order_relaxed);
    }
    return sum;
}

void CountPixelBytes(size_t bytes)
{
    Add(t_counters.work.pixelBytes, bytes);
}

void CountDecodedRows(int64_t rows)
{
    Add(t_counters.work.rows, uint64_t(rows));
}

bool Raster::Allocate(int32_t w, int32_t h, int ch)
{
    // A size refused here leaves the raster as it was; when the allocation below fails, width,
    // height and channels have already changed.
    if (w <= 0 || h <= 0 || TooManyPixels(w, h))
        return false;
    CountPixelBytes(size_t(w) * size_t(h) * size_t(ch));
    width = w;
    height = h;
    channels = ch;
    try {
        pixels.assign(size_t(w) * size_t(h) * size_t(ch), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool BitmapToRaster(const LTBITMAP* bitmap, Raster* raster)
{
    if (!LtIsAllocated(bitmap))
        return false;
    LTBITMAP upright;
    // The orientation is applied to a copy, since the caller's bitmap is const; from here on row 0
    // is the top row as shown.
    if (LtCopyBitmap(&upright, bitmap) != LT_SUCCESS || LtApplyOrientation(&upright) != LT_SUCCESS)
        return false;
    const int ch = upright.BitsPerPixel / 8;
    Raster r;
    if (!r.Allocate(upright.Width, upright.Height, ch))
        return false;
    for (int32_t y = 0; y < r.height; ++y) {
        uint8_t* d = r.Row(y);
        // Rows in the bitmap are BytesPerLine apart, which may include padding; the raster takes
        // only the packed Stride() bytes of each.
        std::memcpy(d, upright.Data + size_t(upright.BytesPerLine) * y, r.Stride());
        if (ch >= 3 && upright.Order == ORDER_RGB)
            for (int32_t x = 0; x < r.width; ++x)
                std::swap(d[size_t(x) * ch], d[size_t(x) * ch + 2]);
    }
    if (ch == 1 && !upright.Palette.empty()) {
        r.paletted = true;
        r.palette = upright.Palette;
        // Filled up to 256 entries so that any byte value is a valid index.
        r.palette.resize(256);
        r.transparentIndex = upright.Transparency;
    }
    r.hasAlpha = ch == 4;
    *raster = std::move(r);
    return true;
}

void ExpandRaster(Raster* raster, bool keepAlpha)
{
    // Rasters of three or four channels come back as they are, even when keepAlpha asks for the
    // other count.
    if (raster->channels != 1)
        return;
    const int ch = keepAlpha ? 4 : 3;
    std::vector<uint8_t> out(size_t(raster->width) * raster->height * ch);
    const size_t n = size_t(raster->width) * raster->height;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t v = raster->pixels[i];
        uint8_t* d = out.data() + i * ch;
        if (raster->paletted) {
            // An index beyond the end of the palette comes out black.
            const LTRGBQUAD& q = v < raster->palette.size() ? raster->palette[v] : LTRGBQUAD {};
            d[0] = q.rgbBlue;
            d[1] = q.rgbGreen;
            d[2] = q.rgbRed;
        } else {
            d[0] = d[1] = d[2] = v;
        }
        if (ch == 4)
            d[3] = (raster->paletted && int32_t(v) == raster->transparentIndex) ? 0 : 255;
    }
    raster->hasAlpha = ch == 4 && raster->transparentIndex >= 0;
    raster->pixels = std::move(out);
    raster->channels = ch;
    raster->paletted = false;
    raster->palette.clear();
}

void PaletteRaster(Raster* raster)
{
    if (raster->channels == 1)
        return;
    const int ch = raster->channels;
    const size_t n = size_t(raster->width) * raster->height;
    // All grey: keep as grey levels.
    bool grey = true;
    for (size_t i = 0; i < n && grey; ++i) {
        const uint8_t* p = raster->pixels.data() + i * ch;
        grey = p[0] == p[1] && p[1] == p[2];
    }
    std::vector<uint8_t> index(n);
    if (grey) {
        for (size_t i = 0; i < n; ++i)
            index[i] = raster->pixels[i * ch];
        raster->pixels = std::move(index);
        raster->channels = 1;
        raster->paletted = false;
        raster->hasAlpha = false;
        return;
    }
    std::vector<LTRGBQUAD> palette;
    std::unordered_map<uint32_t, uint8_t> seen;
    bool exact = true;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = raster->pixels.data() + i * ch;
        // The key leaves alpha out, so pixels that differ only in alpha share one entry.
        const uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
        auto it = seen.find(key);
        if (it == seen.end()) {
            // The 257th distinct colour ends the exact attempt. The check also keeps
            // palette.size() at 255 or less for the cast to uint8_t below.
            if (palette.size() == 256) {
                exact = false;
                break;
            }
            it = seen.emplace(key, uint8_t(palette.size())).first;
            palette.push_back({ p[0], p[1], p[2], 0 });
        }
        index[i] = it->second;
    }
    if (!exact) {
        // Median cut over the three planes.
        std::vector<GifByteType> r(n), g(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = raster->pixels.data() + i * ch;
            b[i] = p[0];
            g[i] = p[1];
            r[i] = p[2];
        }
        // Goes in as the number of colours wanted and comes back as the number the quantizer made,
        // which may be smaller.
        int size = 256;
        std::vector<GifColorType> map(256);
        if (GifQuantizeBuffer(unsigned(raster->width), unsigned(raster->height), &size, r.data(), g.data(), b.data(),
                index.data(), map.data())
            == GIF_ERROR) {
            size = 0;
        }
        palette.clear();
        for (int i = 0; i < size; ++i)
            palette.push_back({ map[i].Blue, map[i].Green, map[i].Red, 0 });
    }
    palette.resize(256);
    raster->pixels = std::move(index);
    raster->channels = 1;
    raster->paletted = true;
    raster->palette = std::move(palette);
    raster->hasAlpha = false;
}

void FlattenRaster(Raster* raster, COLORREF background)
{
    if (raster->channels != 4)
        return;
    const size_t n = size_t(raster->width) * raster->height;
    bool allZero = true;
    for (size_t i = 0; i < n && allZero; ++i)
        allZero = raster->pixels[i * 4 + 3] == 0;
    const int bg[3] = { GetBValue(background), GetGValue(background), GetRValue(background) };
    std::vector<uint8_t> out(n * 3);
    // Adding 127 before the division rounds to nearest: 100 at alpha 128 over 255 gives (100 * 128
    // + 255 * 127 + 127) / 255 = 177.
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = raster->pixels.data() + i * 4;
        uint8_t* d = out.data() + i * 3;
        const int a = allZero ? 255 : p[3];
        for (int c = 0; c < 3; ++c)
            d[c] = uint8_t((p[c] * a + bg[c] * (255 - a) + 127) / 255);
    }
    raster->pixels = std::move(out);
    raster->channels = 3;
    raster->hasAlpha = false;
}

int RasterToBitmap(Raster&& raster, int32_t bits, int order, LTBITMAP* bitmap)
{
    if (!bitmap || raster.width <= 0 || raster.height <= 0)
        return LTERR_INV_PARAMETER;
    // Depths settle on 8, 24 or 32: a request for 1 becomes 8, 16 becomes 24 and 48 becomes 32.
    if (bits == 0)
        bits = raster.channels == 1 ? 8 : (raster.channels == 4 && raster.hasAlpha) ? 32 : 24;
    else if (bits < 8)
        bits = 8;
    else if (bits > 8 && bits <= 24)
        bits = 24;
    else if (bits > 24)
        bits = 32;
    if (order == ORDER_BGRORGRAY)
        order = ORDER_BGR;
    // Has to happen before the copy loop, which drops the fourth byte without blending it.
    if (bits == 24 && raster.channels == 4 && raster.hasAlpha)
        FlattenRaster(&raster, kFlattenBackground);
    if (bits == 8)
        PaletteRaster(&raster);
    else if (raster.channels == 1)
        ExpandRaster(&raster, bits == 32);
    const int ch = bits / 8;
    LTBITMAP out;
    int r = LtCreateBitmap(&out, TYPE_CONV, raster.width, raster.height, bits, order, nullptr, TOP_LEFT);
    if (r != LT_SUCCESS)
        return r;
    for (int32_t y = 0; y < raster.height; ++y) {
        const uint8_t* s = raster.Row(y);
        uint8_t* d = out.Data + size_t(out.BytesPerLine) * y;
        if (ch == raster.channels) {
            std::memcpy(d, s, raster.Stride());
        } else {
            // Two cases get here: 24 bits from four channels, where the fourth byte is left out,
            // and 32 bits from three, where alpha is filled with 255.
            for (int32_t x = 0; x < raster.width; ++x) {
                std::memcpy(d + size_t(x) * ch, s + size_t(x) * raster.channels, 3);
                if (ch == 4)
                    d[size_t(x) * 4 + 3] = 255;
            }
        }
        if (ch >= 3 && order == ORDER_RGB)
            for (int32_t x = 0; x < raster.width; ++x)
                std::swap(d[size_t(x) * ch], d[size_t(x) * ch + 2]);
    }
    if (bits == 8 && raster.paletted) {
        out.Palette = std::move(raster.palette);
        out.Palette.resize(256);
        out.Transparency = raster.transparentIndex;
    }
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

} // namespace imaging
