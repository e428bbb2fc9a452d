// Animated cursors: a RIFF list of icon frames; each frame is read as an icon.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Codec.h"

namespace imaging {

namespace {

// Result of one walk over the chunks. The frame offsets point into the caller's buffer, so that
// buffer must stay alive until the last frame is decoded.
struct Ani {
    std::vector<std::pair<size_t, size_t>> frames; // offset and size of each icon
    uint32_t jiffies { 0 }; // default display rate, 1/60 s
    std::vector<uint32_t> rates;
};

// Collects frames and timing without decoding an icon. `ends` is a stack of chunk ends: entering
// the frame list pushes its end, and passing that end pops back to the enclosing level. A file
// with no frame is bad data, so callers may index frame 0 after LT_SUCCESS.
int Parse(const uint8_t* data, size_t size, Ani* ani)
{
    ByteReader r { data, size };
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "ACON", 4) != 0)
        return LTERR_BAD_DATA;
    r.Seek(4);
    // The size field leaves out the first 8 bytes, hence the + 8. A file cut short is walked up to
    // the bytes that are there.
    const size_t end = std::min<size_t>(size, size_t(r.U32()) + 8);
    r.Seek(12);
    // Walks chunks, descending into LIST "fram".
    std::vector<size_t> ends { end };
    while (r.ok && r.pos + 8 <= ends.back()) {
        const size_t at = r.pos;
        const uint32_t length = (r.Skip(4), r.U32());
        // A chunk must fit in the list around it, which also keeps the direct reads from `data`
        // below inside the buffer.
        if (!r.ok || length > ends.back() - r.pos)
            return LTERR_BAD_DATA;
        const uint8_t* id = data + at;
        if (std::memcmp(id, "LIST", 4) == 0 && length >= 4 && std::memcmp(data + r.pos, "fram", 4) == 0) {
            r.Skip(4);
            ends.push_back(r.pos + length - 4);
            continue;
        }
        if (std::memcmp(id, "icon", 4) == 0)
            ani->frames.emplace_back(r.pos, length);
        else if (std::memcmp(id, "anih", 4) == 0 && length >= 36)
            ani->jiffies = uint32_t(data[r.pos + 28] | (data[r.pos + 29] << 8) | (data[r.pos + 30] << 16)
                | (uint32_t(data[r.pos + 31]) << 24));
        else if (std::memcmp(id, "rate", 4) == 0)
            for (size_t i = 0; i + 4 <= length; i += 4)
                ani->rates.push_back(uint32_t(data[r.pos + i] | (data[r.pos + i + 1] << 8)));
        // Chunks are padded to an even length that the length field does not count: a chunk of 5
        // bytes is stepped over as 6.
        r.Skip(length + (length & 1));
        while (ends.size() > 1 && r.pos >= ends.back())
            ends.pop_back();
    }
    return ani->frames.empty() ? LTERR_BAD_DATA : LT_SUCCESS;
}

int DecodeFrame(const uint8_t* data, const std::pair<size_t, size_t>& frame, Raster* out)
{
    if (frame.second < 6)
        return LTERR_BAD_DATA;
    DecodeOptions options;
    // The third byte of an icon's header holds its type: 2 is a cursor, anything else is read as
    // an icon.
    options.format = data[frame.first + 2] == 2 ? FILE_CUR : FILE_ICO;
    return IcoCodec().decode(data + frame.first, frame.second, options, out);
}

// The frame is decoded in full just to learn its size. A page below 1 is taken as page 1 here,
// while Decode refuses it.
int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    Ani ani;
    int r = Parse(data, size, &ani);
    if (r != LT_SUCCESS)
        return r;
    if (page > int32_t(ani.frames.size()))
        return LTERR_PAGE_NOT_FOUND;
    Raster first;
    r = DecodeFrame(data, ani.frames[size_t(std::max(page, 1) - 1)], &first);
    if (r != LT_SUCCESS)
        return r;
    info->Width = first.width;
    info->Height = first.height;
    info->BitsPerPixel = 32;
    info->Flags |= FILEINFO_HAS_ALPHA;
    std::snprintf(info->Compression, sizeof info->Compression, "ANI");
    if (totalPages)
        info->TotalPages = int32_t(ani.frames.size());
    return LT_SUCCESS;
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    Ani ani;
    int r = Parse(data, size, &ani);
    if (r != LT_SUCCESS)
        return r;
    if (options.page < 1 || options.page > int32_t(ani.frames.size()))
        return LTERR_PAGE_NOT_FOUND;
    return DecodeFrame(data, ani.frames[size_t(options.page - 1)], out);
}

// The list is built locally, so the caller's list stays as it was when a frame fails.
int Pages(const uint8_t* data, size_t size, LTPAGELIST* list, int32_t bits, int order)
{
    Ani ani;
    int r = Parse(data, size, &ani);
    if (r != LT_SUCCESS)
        return r;
    LTPAGELIST pages;
    for (size_t i = 0; i < ani.frames.size(); ++i) {
        Raster raster;
        r = DecodeFrame(data, ani.frames[i], &raster);
        if (r != LT_SUCCESS)
            return r;
        LTBITMAP page;
        r = RasterToBitmap(std::move(raster), bits, order, &page);
        if (r != LT_SUCCESS)
            return r;
        // A frame with an entry in the rate table uses it; the others take the default rate. A
        // rate of 6 jiffies gives 6 * 1000 / 60 = 100 ms.
        const uint32_t jiffies = i < ani.rates.size() ? ani.rates[i] : ani.jiffies;
        page.DelayMs = int32_t(jiffies * 1000 / 60);
        page.Disposal = 2;
        // Frames may differ in size, so the canvas takes the largest width and the largest height.
        pages.Width = std::max(pages.Width, page.Width);
        pages.Height = std::max(pages.Height, page.Height);
        pages.Pages.push_back(std::move(page));
    }
    *list = std::move(pages);
    return LT_SUCCESS;
}

const Codec kAni { FILE_ANI, "ANI", Info, Decode, nullptr, Pages };

} // namespace

const Codec& AniCodec()
{
    return kAni;
}

} // namespace imaging
