// GIF through giflib: every frame with its delay, disposal, position and transparency; a page
// decodes to the canvas as a player shows it at that frame.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "Codec.h"

namespace imaging {

namespace {

// Read position over memory that the caller owns. ReadFn relies on pos never passing size, since
// it subtracts the two as unsigned numbers.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// giflib's read callback. At the end of the data it returns fewer bytes than asked, down to 0,
// which giflib reports as a read failure; that is how a cut file is noticed.
int ReadFn(GifFileType* gif, GifByteType* out, int length)
{
    auto* s = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
    return int(n);
}

// giflib's write callback: appends to the vector that EncodePages passes as user data. Returning
// the full length tells giflib that the write succeeded.
int WriteFn(GifFileType* gif, const GifByteType* data, int length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// Frees the handle together with any frames giflib has stored in it. The close error is dropped,
// as nothing is left to read by then.
struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int e = 0;
        DGifCloseFile(g, &e);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

// What a walk over the records finds, without decompressing any frame.
struct Walk {
    int frames { 0 };
    // Set when any graphics control block has its transparency bit on, whether or not a pixel uses
    // that index.
    bool transparent { false };
    // Taken from the first frame only.
    bool interlaced { false };
    int loop { 0 };
    bool trailerMissing { false }; // the data ends cleanly after a record, without 0x3B
    // What the frames cover within the logical screen: the canvas. A screen far larger than
    // its frames costs nothing this way.
    int32_t left { INT32_MAX }, top { INT32_MAX }, right { 0 }, bottom { 0 };
    // Counts the frame's full size, including parts outside the screen, because giflib allocates
    // memory for all of it.
    int64_t largestFrame { 0 }; // pixels
    // With no visible frame, left is still INT32_MAX and right 0, so the test yields 0 and not a
    // negative width.
    int32_t Width() const { return right > left ? right - left : 0; }
    int32_t Height() const { return bottom > top ? bottom - top : 0; }
};

// LZW codes are at least 2 bits and none stands for more than 4096 pixels.
constexpr int64_t kMaxPixelsPerDataByte = 4 * 4096;

// Steps through the records using giflib's low-level calls, passing over the compressed blocks
// unread. Fills walk for Info and lets Slurp judge the sizes before any frame is unpacked. The
// handle is passed on only when out is given.
int WalkRecords(const uint8_t* data, size_t size, Walk* walk, GifPtr* out)
{
    // This source ends with the function, so whoever receives the handle may look at fields
    // already parsed but must not read further records through it.
    Source src { data, size, 0 };
    int error = 0;
    GifPtr gif(DGifOpen(&src, ReadFn, &error));
    if (!gif || gif->SWidth <= 0 || gif->SHeight <= 0)
        return LTERR_BAD_DATA;
    bool loopNext = false;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        // A cut inside a record fails in the calls further down instead. Only a failure to find
        // the next record, with all the data used up and a frame already seen, counts as a missing
        // trailer.
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK) {
            // Some writers leave out the trailer; whole records up to the end are still whole.
            if (walk->frames > 0 && src.pos == size) {
                walk->trailerMissing = true;
                break;
            }
            return LTERR_BAD_DATA;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif.get()) != GIF_OK)
                return LTERR_BAD_DATA;
            if (walk->frames == 0)
                walk->interlaced = gif->Image.Interlace;
            ++walk->frames;
            const GifImageDesc& d = gif->Image;
            if (d.Width <= 0 || d.Height <= 0)
                return LTERR_BAD_DATA;
            walk->largestFrame = std::max(walk->largestFrame, int64_t(d.Width) * d.Height);
            // Clips the frame to the screen. On a screen 100 wide, a frame at 90 with width 20
            // ends at 100 and covers 90 to 100. One that starts at 120 fails the test below and
            // adds nothing to the canvas.
            const int32_t r = std::min(d.Left + d.Width, gif->SWidth), b = std::min(d.Top + d.Height, gif->SHeight);
            if (d.Left < r && d.Top < b) {
                walk->left = std::min(walk->left, d.Left);
                walk->top = std::min(walk->top, d.Top);
                walk->right = std::max(walk->right, r);
                walk->bottom = std::max(walk->bottom, b);
            }
            int codeSize = 0;
            GifByteType* block = nullptr;
            // giflib hands over one sub-block at a time, with its length in block[0], and a null
            // block at the end of the image data. Each must be fetched, or the next record would
            // be looked for in the middle of this one.
            if (DGifGetCode(gif.get(), &codeSize, &block) != GIF_OK)
                return LTERR_BAD_DATA;
            int64_t dataBytes = 0;
            while (block) {
                dataBytes += block[0];
                if (DGifGetCodeNext(gif.get(), &block) != GIF_OK)
                    return LTERR_BAD_DATA;
            }
            // Refuses frames whose data could not possibly fill them. Ten data bytes can stand for
            // at most 163840 pixels, so a 500 × 500 frame with 250000 pixels and only ten bytes is
            // damaged. The 64-bit product cannot overflow for GIF's 16-bit sizes.
            if (int64_t(d.Width) * d.Height > dataBytes * kMaxPixelsPerDataByte)
                return LTERR_BAD_DATA;
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK)
                return LTERR_BAD_DATA;
            bool first = true;
            while (block) {
                // Only the first sub-block holds the control fields. block[0] is the length,
                // block[1] the flags, and bit 0 of the flags says that a transparent index is in
                // use.
                if (code == GRAPHICS_EXT_FUNC_CODE && first && block[0] >= 4 && (block[1] & 1))
                    walk->transparent = true;
                // The loop count is in the sub-block after the application name, so the match is
                // remembered until the next turn of the loop. Sub-block 3, 1, 5, 0 then gives 5:
                // the count is stored low byte first, after the length and an id byte.
                if (code == APPLICATION_EXT_FUNC_CODE && first && block[0] == 11
                    && std::memcmp(block + 1, "NETSCAPE2.0", 11) == 0)
                    loopNext = true;
                else if (code == APPLICATION_EXT_FUNC_CODE && loopNext && !first && block[0] >= 3) {
                    walk->loop = block[2] | (block[3] << 8);
                    loopNext = false;
                }
                first = false;
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK)
                    return LTERR_BAD_DATA;
            }
        }
    } while (type != TERMINATE_RECORD_TYPE);
    // A file whose frames all lie outside the screen has no canvas and is rejected like one
    // without frames.
    if (walk->frames == 0 || walk->Width() == 0 || walk->Height() == 0)
        return LTERR_BAD_DATA;
    if (out)
        *out = std::move(gif);
    return LT_SUCCESS;
}

// Reads every frame. A file without its trailer is read with one added; a file cut inside a
// record is damaged.
int Slurp(const uint8_t* data, size_t size, Source* src, GifPtr* out, std::vector<uint8_t>* patched, Walk* canvas)
{
    Walk& walk = *canvas;
    int r = WalkRecords(data, size, &walk, nullptr);
    if (r != LT_SUCCESS)
        return r;
    // giflib takes each frame's memory whole before reading it: check the frames first.
    if (TooManyPixels(walk.Width(), walk.Height()) || walk.largestFrame > LtGetMaxPixels())
        return LTERR_IMAGE_TOO_LARGE;
    if (walk.trailerMissing) {
        // The data is copied only in this case. src then points into patched, which must stay
        // alive and unchanged while giflib reads.
        patched->assign(data, data + size);
        patched->push_back(0x3B);
        data = patched->data();
        size = patched->size();
    }
    *src = Source { data, size, 0 };
    int error = 0;
    GifFileType* gif = DGifOpen(src, ReadFn, &error);
    if (!gif)
        return LTERR_BAD_DATA;
    // Takes ownership before reading, so each failure below closes the handle.
    GifPtr holder(gif);
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1)
        return LTERR_BAD_DATA;
    if (gif->SWidth <= 0 || gif->SHeight <= 0)
        return LTERR_BAD_DATA;
    *out = std::move(holder);
    return LT_SUCCESS;
}

// A view of one stored frame. The pointers belong to the giflib handle and are valid only while it
// is open.
struct Frame {
    GraphicsControlBlock gcb {};
    const SavedImage* image { nullptr };
    const ColorMapObject* map { nullptr };
};

Frame FrameAt(GifFileType* gif, int i)
{
    Frame f;
    // Index 0 is a real colour, so a zeroed block would make it transparent. The marker for no
    // transparency has to be in place for frames without a graphics control block.
    f.gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &f.gcb);
    f.image = &gif->SavedImages[i];
    // The frame's own colour map wins over the global one. If the file has neither, map is null,
    // and users of Frame must check it.
    f.map = f.image->ImageDesc.ColorMap ? f.image->ImageDesc.ColorMap : gif->SColorMap;
    return f;
}

int LoopCount(GifFileType* gif)
{
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& im = gif->SavedImages[i];
        // The name and its data are separate blocks here, so the search stops one short of the end
        // to keep e + 1 in range.
        for (int e = 0; e + 1 < im.ExtensionBlockCount; ++e) {
            const ExtensionBlock& b = im.ExtensionBlocks[e];
            if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11
                && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
                const ExtensionBlock& sub = im.ExtensionBlocks[e + 1];
                // The length byte that WalkRecords sees in front is not part of Bytes, so the
                // count sits one place lower, at 1 and 2.
                if (sub.ByteCount >= 3)
                    return sub.Bytes[1] | (sub.Bytes[2] << 8);
            }
        }
    }
    return 0;
}

// Draws a frame over a BGRA canvas of sw × sh whose top left is (ox, oy) on the screen.
void DrawFrame(const Frame& f, int32_t ox, int32_t oy, int32_t sw, int32_t sh, uint8_t* canvas)
{
    const GifImageDesc& d = f.image->ImageDesc;
    if (!f.map || !f.image->RasterBits)
        return;
    for (int32_t y = 0; y < d.Height; ++y) {
        const int32_t cy = d.Top - oy + y;
        if (cy < 0 || cy >= sh)
            continue;
        for (int32_t x = 0; x < d.Width; ++x) {
            const int32_t cx = d.Left - ox + x;
            if (cx < 0 || cx >= sw)
                continue;
            const int index = f.image->RasterBits[size_t(y) * d.Width + x];
            // A transparent pixel leaves what earlier frames drew. An index beyond the colour map
            // is skipped as well, which keeps the lookup inside the map.
            if (index == f.gcb.TransparentColor || index >= f.map->ColorCount)
                continue;
            const GifColorType& c = f.map->Colors[index];
            uint8_t* p = canvas + (size_t(cy) * sw + cx) * 4;
            p[0] = c.Blue;
            p[1] = c.Green;
            p[2] = c.Red;
            p[3] = 255;
        }
    }
}

// Makes the frame's area fully transparent instead of painting the file's background colour. The
// loop bounds clip it to the canvas, so a frame partly outside is cleared only where it is
// visible.
void ClearRect(const GifImageDesc& d, int32_t ox, int32_t oy, int32_t sw, int32_t sh, uint8_t* canvas)
{
    const int32_t left = d.Left - ox, top = d.Top - oy;
    for (int32_t y = std::max(top, 0); y < std::min(top + d.Height, sh); ++y)
        for (int32_t x = std::max(left, 0); x < std::min(left + d.Width, sw); ++x)
            std::memset(canvas + (size_t(y) * sw + x) * 4, 0, 4);
}

// Answers from the record walk alone, so no frame is unpacked. The reported size is the area
// covered by frames, the same one Decode produces, and not the logical screen.
int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    Walk walk;
    GifPtr gif;
    int r = WalkRecords(data, size, &walk, &gif);
    if (r != LT_SUCCESS)
        return r;
    if (page > walk.frames)
        return LTERR_PAGE_NOT_FOUND;
    info->Width = walk.Width();
    info->Height = walk.Height();
    info->BitsPerPixel = 8;
    info->AnimationWidth = walk.Width();
    info->AnimationHeight = walk.Height();
    info->AnimationLoop = walk.loop;
    // The global map may be missing and the background index may lie beyond it; in both cases
    // BackgroundColor is left as it was.
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        info->BackgroundColor = RGB(c.Red, c.Green, c.Blue);
    }
    if (walk.transparent)
        info->Flags |= FILEINFO_HAS_ALPHA;
    if (walk.interlaced)
        info->Flags |= FILEINFO_INTERLACED;
    std::snprintf(info->Compression, sizeof info->Compression, "LZW");
    if (totalPages)
        info->TotalPages = walk.frames;
    return LT_SUCCESS;
}

// Frames build on one another, so showing page n means drawing all frames from the first up to n.
// Pages are numbered from 1.
int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    Source src {};
    GifPtr gif;
    std::vector<uint8_t> patched;
    Walk canvas;
    int r = Slurp(data, size, &src, &gif, &patched, &canvas);
    if (r != LT_SUCCESS)
        return r;
    if (options.page < 1 || options.page > gif->ImageCount)
        return LTERR_PAGE_NOT_FOUND;
    const int32_t ox = canvas.left, oy = canvas.top, sw = canvas.Width(), sh = canvas.Height();
    Raster raster;
    if (!raster.Allocate(sw, sh, 4))
        return LTERR_NO_MEMORY;
    std::vector<uint8_t> saved;
    // Play the frames up to the one asked for, honouring each frame's disposal.
    for (int i = 0; i < options.page; ++i) {
        // The canvas has to be saved before the frame is drawn over it, as DISPOSE_PREVIOUS goes
        // back to that state.
        const Frame f = FrameAt(gif.get(), i);
        if (f.gcb.DisposalMode == DISPOSE_PREVIOUS)
            saved = raster.pixels;
        DrawFrame(f, ox, oy, sw, sh, raster.pixels.data());
        // Disposal belongs to the step to the next frame. Applying it to the page asked for would
        // erase what should be shown.
        if (i + 1 == options.page)
            break;
        if (f.gcb.DisposalMode == DISPOSE_BACKGROUND)
            ClearRect(f.image->ImageDesc, ox, oy, sw, sh, raster.pixels.data());
        else if (f.gcb.DisposalMode == DISPOSE_PREVIOUS && !saved.empty())
            raster.pixels = saved;
    }
    bool transparent = false;
    // Looks at the finished canvas and not at the transparency flags: a file may declare a
    // transparent index and still cover every pixel. Such a page is returned with three channels.
    for (size_t i = 3; i < raster.pixels.size() && !transparent; i += 4)
        transparent = raster.pixels[i] != 255;
    raster.hasAlpha = transparent;
    if (!transparent) {
        Raster bgr;
        if (!bgr.Allocate(sw, sh, 3))
            return LTERR_NO_MEMORY;
        for (size_t i = 0; i < size_t(sw) * sh; ++i)
            std::memcpy(bgr.pixels.data() + i * 3, raster.pixels.data() + i * 4, 3);
        raster = std::move(bgr);
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

// Returns the frames as stored, each with its own size, palette and place, where Decode returns
// the composed picture. The list is built locally and moved out at the end, so a failure leaves
// the caller's list alone.
int Pages(const uint8_t* data, size_t size, LTPAGELIST* list, int32_t bits, int order)
{
    Source src {};
    GifPtr gif;
    std::vector<uint8_t> patched;
    Walk canvas;
    int r = Slurp(data, size, &src, &gif, &patched, &canvas);
    if (r != LT_SUCCESS)
        return r;
    LTPAGELIST pages;
    pages.Width = canvas.Width();
    pages.Height = canvas.Height();
    pages.Loop = LoopCount(gif.get());
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
        pages.Background = RGB(c.Red, c.Green, c.Blue);
    }
    for (int i = 0; i < gif->ImageCount; ++i) {
        const Frame f = FrameAt(gif.get(), i);
        const GifImageDesc& d = f.image->ImageDesc;
        if (!f.map || !f.image->RasterBits || d.Width <= 0 || d.Height <= 0)
            return LTERR_BAD_DATA;
        Raster raster;
        if (!raster.Allocate(d.Width, d.Height, 1))
            return LTERR_NO_MEMORY;
        std::memcpy(raster.pixels.data(), f.image->RasterBits, raster.pixels.size());
        raster.paletted = true;
        // A GIF map may have fewer than 256 colours. The rest stay zero, so every possible byte
        // value has a palette entry.
        raster.palette.assign(256, LTRGBQUAD {});
        for (int c = 0; c < f.map->ColorCount && c < 256; ++c)
            raster.palette[c] = { f.map->Colors[c].Blue, f.map->Colors[c].Green, f.map->Colors[c].Red, 0 };
        raster.transparentIndex = f.gcb.TransparentColor;
        // An indexed page can keep its transparent index, but a deeper one needs an alpha channel
        // to carry the same information.
        if (bits > 8 && raster.transparentIndex >= 0)
            bits = 32;
        LTBITMAP page;
        r = RasterToBitmap(std::move(raster), bits == 0 ? 8 : bits, order, &page);
        if (r != LT_SUCCESS)
            return r;
        // Positions are stored relative to the covered area, matching the Width and Height of the
        // list. With the area starting at 20, a frame at 25 gets Left 5.
        page.Left = d.Left - canvas.left;
        page.Top = d.Top - canvas.top;
        // GIF counts delays in hundredths of a second, so 7 becomes 70 ms. EncodePages divides by
        // 10 again, and a remainder below 10 ms is lost.
        page.DelayMs = f.gcb.DelayTime * 10;
        page.Disposal = f.gcb.DisposalMode;
        page.Transparency = f.gcb.TransparentColor;
        pages.Pages.push_back(std::move(page));
    }
    *list = std::move(pages);
    return LT_SUCCESS;
}

// Writes pages (8-bit after reduction) with their timing into a GIF stream.
int EncodePages(const std::vector<const LTBITMAP*>& frames, int32_t width, int32_t height, int32_t loop,
    bool interlaced, std::vector<uint8_t>* out)
{
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, WriteFn, &error);
    if (!gif)
        return LTERR_FILE_WRITE;
    // Closes the encoder on the early returns. The successful path clears g and closes by hand,
    // because there the result of closing matters.
    struct Closer {
        GifFileType* g;
        ~Closer()
        {
            if (g) {
                int e = 0;
                EGifCloseFile(g, &e);
            }
        }
    } closer { gif };
    // Must come before the screen description, which writes the version into the header. The
    // extensions used below belong to GIF89a.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK)
        return LTERR_FILE_WRITE;
    // A single picture gets no loop block. The count is written low byte first, so 300 is stored
    // as 0x2C, 0x01.
    if (frames.size() > 1) {
        const uint8_t app[] = { 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0' };
        const uint8_t sub[] = { 1, uint8_t(loop & 0xFF), uint8_t(loop >> 8) };
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK
            || EGifPutExtensionBlock(gif, sizeof app, app) != GIF_OK
            || EGifPutExtensionBlock(gif, sizeof sub, sub) != GIF_OK || EGifPutExtensionTrailer(gif) != GIF_OK)
            return LTERR_FILE_WRITE;
    }
    for (const LTBITMAP* frame : frames) {
        Raster raster;
        if (!BitmapToRaster(frame, &raster))
            return LTERR_NO_MEMORY;
        // Transparent pixels get an index of their own.
        std::vector<bool> clear;
        // Noted before the colours are reduced to a palette, which has no room for alpha. GIF
        // pixels are either clear or solid: alpha 127 becomes clear and 128 solid.
        if (raster.channels == 4) {
            clear.resize(size_t(raster.width) * raster.height);
            for (size_t i = 0; i < clear.size(); ++i)
                clear[i] = raster.pixels[i * 4 + 3] < 128;
        }
        int transparent = raster.paletted ? raster.transparentIndex : -1;
        const bool anyClear = std::find(clear.begin(), clear.end(), true) != clear.end();
        PaletteRaster(&raster);
        // If the raster still has no palette at this point, its values are used as grey levels
        // through a ramp in which each index is its own brightness.
        if (!raster.paletted) {
            raster.paletted = true;
            raster.palette.resize(256);
            for (int i = 0; i < 256; ++i)
                raster.palette[i] = { uint8_t(i), uint8_t(i), uint8_t(i), 0 };
        }
        if (anyClear) {
            // Free the last index for transparency, folding its colour into its neighbour.
            transparent = 255;
            // Order matters: a solid pixel at 255 first moves to 254, and only then are the clear
            // ones set to 255. The other way round, the clear pixels would move to 254 too.
            for (size_t i = 0; i < clear.size(); ++i) {
                if (raster.pixels[i] == 255)
                    raster.pixels[i] = 254;
                if (clear[i])
                    raster.pixels[i] = 255;
            }
        }
        GifColorType colours[256];
        for (int i = 0; i < 256; ++i)
            colours[i] = { raster.palette[i].rgbRed, raster.palette[i].rgbGreen, raster.palette[i].rgbBlue };
        ColorMapObject* map = GifMakeMapObject(256, colours);
        if (!map)
            return LTERR_NO_MEMORY;
        GraphicsControlBlock gcb {};
        gcb.DisposalMode = frame->Disposal;
        gcb.DelayTime = frame->DelayMs / 10;
        // Either the index freed above or the one an already paletted page brought along.
        gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t len = EGifGCBToExtension(&gcb, ext);
        bool ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK
            && EGifPutImageDesc(gif, frame->Left, frame->Top, raster.width, raster.height, interlaced, map) == GIF_OK;
        // giflib keeps its own copy of the map, so it can be freed here, ahead of the check, and
        // does not leak on failure.
        GifFreeMapObject(map);
        if (!ok)
            return LTERR_FILE_WRITE;
        // Interlaced images take their rows in the four-pass order.
        std::vector<int32_t> order;
        if (interlaced) {
            const int32_t starts[] = { 0, 4, 2, 1 }, steps[] = { 8, 8, 4, 2 };
            // The encoder does not reorder rows itself. With 10 rows the order is 0, 8, 4, 2, 6,
            // 1, 3, 5, 7, 9.
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = starts[pass]; y < raster.height; y += steps[pass])
                    order.push_back(y);
        } else {
            for (int32_t y = 0; y < raster.height; ++y)
                order.push_back(y);
        }
        for (int32_t y : order)
            if (EGifPutLine(gif, raster.Row(y), raster.width) != GIF_OK)
                return LTERR_FILE_WRITE;
    }
    // Closing frees the handle even when it fails, so the guard must let go first or it would be
    // closed twice. Closing also writes the trailer, and for that reason the bytes are handed over
    // only afterwards.
    closer.g = nullptr;
    if (EGifCloseFile(gif, &error) != GIF_OK)
        return LTERR_FILE_WRITE;
    *out = std::move(bytes);
    return LT_SUCCESS;
}

// Saves one picture as a one-frame file through EncodePages, so it gets no loop block. The unnamed
// parameters have no effect on the result. The raster is copied because the conversion consumes
// its argument and the caller's is const.
int Encode(const Raster& raster, int, int32_t, int32_t, const LTSAVEOPTIONS* options, std::vector<uint8_t>* out)
{
    Raster copy = raster;
    LTBITMAP frame;
    int r = RasterToBitmap(std::move(copy), 0, ORDER_BGR, &frame);
    if (r != LT_SUCCESS)
        return r;
    return EncodePages({ &frame }, frame.Width, frame.Height, 0, options && (options->Flags & ESO_INTERLACED), out);
}

const Codec kGif { FILE_GIF, "GIF", Info, Decode, Encode, Pages };

} // namespace

const Codec& GifCodec()
{
    return kGif;
}

// Writes a page list such as Pages returns. The frames are passed as pointers into the list, which
// must therefore stay unchanged during the call.
int EncodeGifPages(const LTPAGELIST& list, const LTSAVEOPTIONS* options, std::vector<uint8_t>* out)
{
    std::vector<const LTBITMAP*> frames;
    int32_t w = list.Width, h = list.Height;
    for (const LTBITMAP& page : list.Pages) {
        frames.push_back(&page);
        // Widens the screen until every page fits: a page at Left 50 that is 100 wide needs at
        // least 150, even if the list says 120.
        w = std::max(w, page.Left + LtDisplayWidth(&page));
        h = std::max(h, page.Top + LtDisplayHeight(&page));
    }
    if (frames.empty())
        return LTERR_NO_BITMAP;
    // When options are given, their loop count replaces the list's, even if it is 0.
    const int32_t loop = options ? options->AnimationLoop : list.Loop;
    return EncodePages(frames, w, h, loop, options && (options->Flags & ESO_INTERLACED), out);
}

} // namespace imaging
