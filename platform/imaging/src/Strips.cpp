// Saving with rows from a callback, and JPEG compression into memory by strips.

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "ltfil.h"

#define XMD_H
#include <jpeglib.h>

// Collects the whole picture from the callback before LtSaveFile is called, so a callback that
// aborts ends the save before that call. The callback gets the caller's bitmap for reference and a
// pointer into the copy for the rows to fill.
int LtSaveFileCallback(const char16_t* path, const LTBITMAP* bitmap, int format, int32_t bits, int32_t quality,
    uint32_t, LTSAVECALLBACK callback, void* user, const LTSAVEOPTIONS* options)
{
    if (!LtIsAllocated(bitmap))
        return LTERR_NO_BITMAP;
    if (!callback || !path)
        return LTERR_INV_PARAMETER;
    LTBITMAP filled;
    int r = LtCopyBitmap(&filled, bitmap);
    if (r != LT_SUCCESS)
        return r;
    constexpr int32_t kGroup = 16;
    // Groups run from the top of the buffer down and the last may be short: a height of 40 gives
    // calls for 16, 16 and 8 rows.
    for (int32_t first = 0; first < filled.Height; first += kGroup) {
        const int32_t count = std::min(kGroup, filled.Height - first);
        if (callback(bitmap, filled.Data + size_t(filled.BytesPerLine) * first, first, count, user) != LT_SUCCESS)
            return LTERR_USER_ABORT;
    }
    return LtSaveFile(path, &filled, format, bits, quality, options);
}

namespace {

// pub must stay the first member: libjpeg keeps a pointer to it, and OnError casts that pointer
// back to the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The jump lands in the setjmp of the function
// now running, so each entry point that calls libjpeg sets its own first.
void OnError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
void OnMessage(j_common_ptr, int)
{
}

} // namespace

// State of one compression from LtStartCompressBuffer to LtEndCompressBuffer. libjpeg fills
// buffer, and Empty and Term pass it on to the callback.
struct LTCOMPRESSOR {
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    jpeg_destination_mgr dest {};
    std::vector<uint8_t> buffer = std::vector<uint8_t>(16384);
    LTCOMPRESSCALLBACK callback { nullptr };
    void* user { nullptr };
    // Once set it stays set: the callback's refusal is remembered here and reported when the
    // current call into libjpeg has returned.
    bool failed { false };
    int32_t bits { 24 };
    int order { ORDER_BGR };
    std::vector<uint8_t> row;

    // libjpeg passes only its own struct to the destination functions, so the owner is found by
    // stepping back from the cinfo member.
    static LTCOMPRESSOR* Of(j_compress_ptr c)
    {
        return reinterpret_cast<LTCOMPRESSOR*>(reinterpret_cast<char*>(c) - offsetof(LTCOMPRESSOR, cinfo));
    }

    static void Init(j_compress_ptr c)
    {
        LTCOMPRESSOR* self = Of(c);
        self->dest.next_output_byte = self->buffer.data();
        self->dest.free_in_buffer = self->buffer.size();
    }

    // The whole buffer goes out whatever free_in_buffer says, as libjpeg expects here. Returning
    // TRUE even after a refusal keeps libjpeg from suspending.
    static boolean Empty(j_compress_ptr c)
    {
        LTCOMPRESSOR* self = Of(c);
        if (self->callback(self->buffer.data(), self->buffer.size(), self->user) != LT_SUCCESS)
            self->failed = true;
        Init(c);
        return TRUE;
    }

    static void Term(j_compress_ptr c)
    {
        LTCOMPRESSOR* self = Of(c);
        // Only the filled part is left to send: with 16000 of the 16384 bytes free, 384 go out.
        const size_t used = self->buffer.size() - self->dest.free_in_buffer;
        if (used && self->callback(self->buffer.data(), used, self->user) != LT_SUCCESS)
            self->failed = true;
    }

    ~LTCOMPRESSOR() { jpeg_destroy_compress(&cinfo); }
};

int LtStartCompressBuffer(
    LTCOMPRESSOR** compressor, const LTBITMAP* layout, int32_t qualityFactor, LTCOMPRESSCALLBACK callback, void* user)
{
    if (!compressor || !layout || !callback || layout->Width <= 0 || layout->Height <= 0)
        return LTERR_INV_PARAMETER;
    if (layout->BitsPerPixel != 8 && layout->BitsPerPixel != 24 && layout->BitsPerPixel != 32)
        return LTERR_BPP;
    if (layout->BitsPerPixel == 8 && !layout->Palette.empty())
        return LTERR_BPP; // palette images are compressed after conversion to 24 bits
    auto* c = new LTCOMPRESSOR();
    c->callback = callback;
    c->user = user;
    c->bits = layout->BitsPerPixel;
    c->order = layout->Order;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // errors through it.
    c->cinfo.err = jpeg_std_error(&c->err.pub);
    c->err.pub.error_exit = OnError;
    c->err.pub.emit_message = OnMessage;
    if (setjmp(c->err.jump)) {
        delete c;
        return LTERR_FILE_WRITE;
    }
    jpeg_create_compress(&c->cinfo);
    c->dest.init_destination = LTCOMPRESSOR::Init;
    c->dest.empty_output_buffer = LTCOMPRESSOR::Empty;
    c->dest.term_destination = LTCOMPRESSOR::Term;
    c->cinfo.dest = &c->dest;
    c->cinfo.image_width = JDIMENSION(layout->Width);
    c->cinfo.image_height = JDIMENSION(layout->Height);
    c->cinfo.input_components = layout->BitsPerPixel / 8;
    const bool rgb = layout->Order == ORDER_RGB;
    // The extended colour spaces let libjpeg read the bitmap's byte order directly, without a
    // swapped copy; the fourth byte of 32-bit pixels is ignored.
    c->cinfo.in_color_space = layout->BitsPerPixel == 8 ? JCS_GRAYSCALE
        : layout->BitsPerPixel == 32                    ? (rgb ? JCS_EXT_RGBA : JCS_EXT_BGRA)
                                                        : (rgb ? JCS_EXT_RGB : JCS_EXT_BGR);
    // The defaults depend on in_color_space, so it is set first, and the quality after them so
    // that it is not overwritten.
    jpeg_set_defaults(&c->cinfo);
    jpeg_set_quality(&c->cinfo, LtJpegQualityFromFactor(qualityFactor), TRUE);
    jpeg_start_compress(&c->cinfo, TRUE);
    *compressor = c;
    return LT_SUCCESS;
}

int LtCompressBuffer(LTCOMPRESSOR* c, const uint8_t* rows, int32_t rowCount)
{
    if (!c || !rows || rowCount < 0)
        return LTERR_INV_PARAMETER;
    if (setjmp(c->err.jump))
        return LTERR_FILE_WRITE;
    // Rows are expected at the bitmap line stride for this width and depth, padding included, not
    // tightly packed.
    const size_t stride = size_t(LtBytesPerLine(int32_t(c->cinfo.image_width), c->bits));
    // Rows beyond the image height are ignored rather than refused.
    for (int32_t i = 0; i < rowCount && c->cinfo.next_scanline < c->cinfo.image_height; ++i) {
        JSAMPROW row = const_cast<uint8_t*>(rows + stride * size_t(i));
        jpeg_write_scanlines(&c->cinfo, &row, 1);
    }
    return c->failed ? LTERR_USER_ABORT : LT_SUCCESS;
}

int LtEndCompressBuffer(LTCOMPRESSOR** compressor)
{
    if (!compressor || !*compressor)
        return LTERR_INV_PARAMETER;
    LTCOMPRESSOR* c = *compressor;
    *compressor = nullptr;
    volatile int result = LT_SUCCESS; // read after a longjmp
    if (setjmp(c->err.jump)) {
        result = LTERR_FILE_WRITE;
    } else {
        // Checked here because jpeg_finish_compress treats missing rows as an error, which would
        // be reported as a write failure.
        if (c->cinfo.next_scanline < c->cinfo.image_height)
            result = LTERR_INV_PARAMETER; // not all rows were given
        else
            jpeg_finish_compress(&c->cinfo);
    }
    // Looked at after finishing, since the last bytes go to the callback from Term inside
    // jpeg_finish_compress.
    if (result == LT_SUCCESS && c->failed)
        result = LTERR_USER_ABORT;
    delete c;
    return result;
}
