// JPEG through libjpeg-turbo: header-only information, DCT-scaled decoding, encoding with the
// subsampling the format id names, and TurboJPEG's lossless transforms.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// wintypes.h has INT32 already; keep libjpeg from declaring its own.
#define XMD_H
#include <jpeglib.h>
#include <jerror.h>
#include <turbojpeg.h>

#include "Codec.h"
#include "ExifBlock.h"
#include "JpegScaledDecoder.h"
#include "win32/SystemLibrary.h"

namespace imaging {

namespace {

// TurboJPEG's lossless transforms turn and flip files; opened the first time one is asked for.
#define GLIMMORA_TURBOJPEG_CALLS(X)                                                                                    \
    X(tjInitTransform)                                                                                                 \
    X(tjTransform)                                                                                                     \
    X(tjDestroy)                                                                                                       \
    X(tjFree)

GLIMMORA_LIBRARY_TABLE(TurboJpegApi, TurboJpeg, GLIMMORA_TURBOJPEG_CALLS, GLIMMORA_TURBOJPEG_LIBRARY)

struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void OnError(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Silent, but counting the warnings that mean missing data: libjpeg reports a cut file only
// as a warning and fills the rest with grey. Lesser complaints (stray bytes) are tolerated.
void OnMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER))
        ++cinfo->err->num_warnings;
}

struct Decompressor {
    jpeg_decompress_struct cinfo {};
    ErrorManager err {};
    Decompressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnError;
        err.pub.emit_message = OnMessage;
        jpeg_create_decompress(&cinfo);
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
};

struct Compressor {
    jpeg_compress_struct cinfo {};
    ErrorManager err {};
    Compressor()
    {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = OnError;
        err.pub.emit_message = OnMessage;
        jpeg_create_compress(&cinfo);
    }
    ~Compressor() { jpeg_destroy_compress(&cinfo); }
};

// Rows of the picture (at full size) that `bytes` of entropy-coded data can fill at most: every
// block of a Huffman-coded scan takes at least two bits (a DC code and an end of block), and
// the first scan of a progressive file, which gives every block its DC term, one. Arithmetic
// coding can take far less (see RowsHeld).
int64_t RowsTheDataCanHold(const jpeg_decompress_struct& c, uint64_t bytes)
{
    uint64_t blocks = 0; // per row of MCUs
    for (int i = 0; i < c.num_components; ++i)
        blocks += uint64_t(c.comp_info[i].width_in_blocks) * uint64_t(c.comp_info[i].v_samp_factor);
    const uint64_t bitsPerMcuRow = blocks * (c.progressive_mode ? 1 : 2);
    if (bitsPerMcuRow == 0)
        return INT64_MAX;
    return int64_t(bytes * 8 / bitsPerMcuRow) * 8 * c.max_v_samp_factor;
}

// An arithmetic-coded scan's encoder leaves out its trailing zero bytes, and the decoder, once it
// meets the marker after the data, decodes on from zeros: a flat picture, or a flat bottom, takes
// no data at all. Decoding without data is a picture's as long as it stays within this many
// pixels, or this many times the rows the data reached; beyond, the data ran out long before
// the declared size.
constexpr int64_t kPixelsWithoutData = int64_t(1) << 22;
constexpr int64_t kRowsWithoutDataPerRow = 8;

bool MayDecodeTheRestWithoutData(int64_t width, int64_t height, int64_t rows)
{
    const int64_t left = height - rows;
    return left <= kRowsWithoutDataPerRow * rows || left * width <= kPixelsWithoutData;
}

bool MayDecodeTheRestWithoutData(const jpeg_decompress_struct& c, int64_t rows)
{
    return MayDecodeTheRestWithoutData(int64_t(c.image_width), int64_t(c.image_height), rows);
}

// The decoder met a marker other than a restart: the scan's data has ended.
bool DataEnded(const jpeg_decompress_struct& c)
{
    return c.unread_marker != 0 && (c.unread_marker < JPEG_RST0 || c.unread_marker > JPEG_RST0 + 7);
}

// The rows (at full size) the data holds (below).
int64_t RowsHeld(const jpeg_decompress_struct& c, uint64_t bytes, const uint8_t* data, size_t size, int fd);

int FormatOfSampling(const jpeg_decompress_struct& c, bool exif)
{
    if (c.num_components < 3)
        return FILE_JPEG;
    const int h = c.comp_info[0].h_samp_factor, v = c.comp_info[0].v_samp_factor;
    if (h == 2 && v == 2)
        return exif ? FILE_EXIF_JPEG_411 : FILE_JPEG_411;
    if (h == 2 && v == 1)
        return exif ? FILE_EXIF_JPEG_422 : FILE_JPEG_422;
    return FILE_JPEG;
}

int Info(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages, int32_t page)
{
    if (page > 1)
        return LTERR_PAGE_NOT_FOUND;
    JpegReader reader;
    return reader.OpenMemory(data, size, info, totalPages);
}

int Decode(const uint8_t* data, size_t size, const DecodeOptions& options, Raster* out)
{
    if (options.page > 1)
        return LTERR_PAGE_NOT_FOUND;
    Raster raster;
    Decompressor d;
    if (setjmp(d.err.jump))
        return LTERR_BAD_DATA;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK)
        return LTERR_BAD_DATA;
    // Largest DCT reduction that keeps both sides at least the size asked for.
    d.cinfo.scale_num = 1;
    d.cinfo.scale_denom = 1;
    if (options.minWidth > 0 && options.minHeight > 0) {
        for (unsigned denom : { 8u, 4u, 2u }) {
            const uint64_t w = (uint64_t(d.cinfo.image_width) + denom - 1) / denom;
            const uint64_t h = (uint64_t(d.cinfo.image_height) + denom - 1) / denom;
            if (w >= uint64_t(options.minWidth) && h >= uint64_t(options.minHeight)) {
                d.cinfo.scale_denom = denom;
                break;
            }
        }
    }
    int channels = 3;
    const bool cmyk = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
    if (d.cinfo.num_components == 1) {
        d.cinfo.out_color_space = JCS_GRAYSCALE;
        channels = 1;
    } else if (cmyk) {
        d.cinfo.out_color_space = JCS_CMYK;
        channels = 4;
    } else {
        d.cinfo.out_color_space = JCS_EXT_BGR;
    }
    jpeg_calc_output_dimensions(&d.cinfo);
    if (RowsHeld(d.cinfo, size - size_t(d.cinfo.src->next_input_byte - data), data, size, -1)
        < int64_t(d.cinfo.image_height))
        return LTERR_BAD_DATA;
    if (!raster.Allocate(int32_t(d.cinfo.output_width), int32_t(d.cinfo.output_height), channels))
        return LTERR_NO_MEMORY;
    jpeg_start_decompress(&d.cinfo);
    // A truncated stream is padded by libjpeg with a warning; count it as damage, and stop there.
    while (d.cinfo.output_scanline < d.cinfo.output_height && d.err.pub.num_warnings == 0) {
        JSAMPROW row = raster.Row(int32_t(d.cinfo.output_scanline));
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1)
            return LTERR_BAD_DATA;
        CountDecodedRows(1);
    }
    if (d.err.pub.num_warnings > 0)
        return LTERR_BAD_DATA;
    jpeg_finish_decompress(&d.cinfo);
    if (cmyk) {
        // Adobe writes inverted CMYK; turn it into BGR.
        Raster bgr;
        if (!bgr.Allocate(raster.width, raster.height, 3))
            return LTERR_NO_MEMORY;
        const size_t n = size_t(raster.width) * raster.height;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = raster.pixels.data() + i * 4;
            uint8_t* q = bgr.pixels.data() + i * 3;
            q[0] = uint8_t(p[2] * p[3] / 255);
            q[1] = uint8_t(p[1] * p[3] / 255);
            q[2] = uint8_t(p[0] * p[3] / 255);
        }
        raster = std::move(bgr);
    }
    *out = std::move(raster);
    return LT_SUCCESS;
}

// What jpeg_mem_dest writes into; freed however the compression ends.
struct MemoryDestination {
    unsigned char* buffer { nullptr };
    unsigned long length { 0 };
    ~MemoryDestination() { std::free(buffer); }
};

void WriteJpeg(jpeg_compress_struct& cinfo, const Raster& raster, bool grey, int format, int32_t quality,
    const LTSAVEOPTIONS* options)
{
    cinfo.image_width = JDIMENSION(raster.width);
    cinfo.image_height = JDIMENSION(raster.height);
    cinfo.input_components = grey ? 1 : raster.channels;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : raster.channels == 4 ? JCS_EXT_BGRA : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, LtJpegQualityFromFactor(quality), TRUE);
    if (!grey) {
        int h = 1, v = 1;
        if (format == FILE_JPEG_411 || format == FILE_EXIF_JPEG_411)
            h = v = 2;
        else if (format == FILE_JPEG_422 || format == FILE_EXIF_JPEG_422)
            h = 2;
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
        for (int i = 1; i < 3; ++i)
            cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
    }
    if (options && (options->Flags & ESO_INTERLACED))
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(raster.Row(int32_t(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
}

// Nothing but the result is used after a jump back from the library, so no local is clobbered.
bool CompressInto(Compressor& c, MemoryDestination& memory, const Raster& raster, bool grey, int format,
    int32_t quality, const LTSAVEOPTIONS* options)
{
    if (setjmp(c.err.jump))
        return false;
    jpeg_mem_dest(&c.cinfo, &memory.buffer, &memory.length);
    WriteJpeg(c.cinfo, raster, grey, format, quality, options);
    return true;
}

int Encode(const Raster& input, int format, int32_t bits, int32_t quality, const LTSAVEOPTIONS* options,
    std::vector<uint8_t>* out)
{
    const bool grey = bits == 8 || (input.channels == 1 && !input.paletted);
    // Rows are read from the caller's raster; a copy is made only when the pixels must change.
    const Raster* source = &input;
    Raster converted;
    if (grey) {
        if (input.channels != 1 || input.paletted) {
            converted = input;
            ExpandRaster(&converted, false);
            Raster g;
            if (!g.Allocate(converted.width, converted.height, 1))
                return LTERR_NO_MEMORY;
            const size_t n = size_t(converted.width) * converted.height;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = converted.pixels.data() + i * converted.channels;
                g.pixels[i] = uint8_t((p[2] * 299 + p[1] * 587 + p[0] * 114 + 500) / 1000);
            }
            converted = std::move(g);
            source = &converted;
        }
    } else if (input.channels == 1) {
        converted = input;
        ExpandRaster(&converted, false);
        source = &converted;
    }
    MemoryDestination memory;
    {
        Compressor c;
        if (!CompressInto(c, memory, *source, grey, format, quality, options))
            return LTERR_FILE_WRITE;
    }
    out->assign(memory.buffer, memory.buffer + memory.length);
    return LT_SUCCESS;
}

const Codec kJpeg { FILE_JPEG, "JPEG", Info, Decode, Encode, nullptr };

} // namespace

const Codec& JpegCodec()
{
    return kJpeg;
}

namespace {

void InitSource(j_decompress_ptr)
{
}

boolean FillInput(j_decompress_ptr cinfo);
void SkipInput(j_decompress_ptr cinfo, long count);

void TermSource(j_decompress_ptr)
{
}

// Feeds libjpeg from a file through a buffer: the picture is read once, in order, and no
// further than the decode needs (an embedded thumbnail needs the header alone). Markers that
// are skipped are seeked over, not read.
struct FileSource {
    jpeg_source_mgr pub {};
    int fd { -1 };
    uint8_t* buffer { nullptr };
    size_t capacity { 0 };
    off_t at { -1 }; // where to read next, leaving the descriptor's offset alone; -1 reads on from it

    void Start(int file, uint8_t* into, size_t size)
    {
        fd = file;
        buffer = into;
        capacity = size;
        pub.init_source = InitSource;
        pub.fill_input_buffer = FillInput;
        pub.skip_input_data = SkipInput;
        pub.resync_to_restart = jpeg_resync_to_restart;
        pub.term_source = TermSource;
    }
};

boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    ssize_t n;
    do
        n = src->at < 0 ? ::read(src->fd, src->buffer, src->capacity)
                        : ::pread(src->fd, src->buffer, src->capacity, src->at);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        // As libjpeg's own sources do: warn (the decode counts that as damage) and end the stream.
        static const uint8_t kEnd[2] = { 0xFF, JPEG_EOI };
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->pub.next_input_byte = kEnd;
        src->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    if (src->at >= 0)
        src->at += n;
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<FileSource*>(cinfo->src);
    if (count <= 0)
        return;
    if (size_t(count) <= src->pub.bytes_in_buffer) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
        return;
    }
    const off_t beyond = off_t(size_t(count) - src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    if (src->at >= 0)
        src->at += beyond;
    else if (::lseek(src->fd, beyond, SEEK_CUR) < 0)
        ERREXIT(cinfo, JERR_FILE_READ);
}

// Cuts the picture the decoder will build down to its top `rows`, between reading the header
// and starting: a multi-scan decoder keeps the coefficients of the whole picture, and a probe
// needs those of its first rows only.
void ShortenPicture(jpeg_decompress_struct& c, JDIMENSION rows)
{
    if (rows >= c.image_height)
        return;
    const auto roundUp = [](uint64_t a, uint64_t b) { return JDIMENSION((a + b - 1) / b); };
    const uint64_t mcuRows = uint64_t(c.max_v_samp_factor) * DCTSIZE;
    c.image_height = rows;
    c.total_iMCU_rows = roundUp(rows, mcuRows);
    for (int i = 0; i < c.num_components; ++i) {
        jpeg_component_info& comp = c.comp_info[i];
        comp.height_in_blocks = roundUp(uint64_t(rows) * uint64_t(comp.v_samp_factor), mcuRows);
        comp.downsampled_height = roundUp(uint64_t(rows) * uint64_t(comp.v_samp_factor), uint64_t(c.max_v_samp_factor));
    }
}

// For a multi-scan picture: reads its first scan (which gives every block something) until its
// data ends or the rest may be decoded without it; the rows reached, or INT64_MAX. Only the rows
// that can decide it are kept: a ninth of the picture and one row of MCUs.
int64_t FirstScanRowsBeforeEnd(jpeg_decompress_struct& c)
{
    const int64_t width = int64_t(c.image_width), height = int64_t(c.image_height);
    const int64_t mcuRows = int64_t(c.max_v_samp_factor) * DCTSIZE;
    ShortenPicture(c, JDIMENSION(std::min(height, (height + kRowsWithoutDataPerRow) / (kRowsWithoutDataPerRow + 1) + mcuRows)));
    c.buffered_image = TRUE;
    c.scale_num = 1;
    c.scale_denom = 8;
    jpeg_start_decompress(&c);
    for (;;) {
        const int got = jpeg_consume_input(&c);
        if (got == JPEG_SUSPENDED)
            return 0;
        if (got != JPEG_ROW_COMPLETED)
            return INT64_MAX; // the first scan ended with its data
        CountDecodedRows(1);
        const int64_t rows = std::min<int64_t>(int64_t(c.input_iMCU_row) * mcuRows, height);
        if (MayDecodeTheRestWithoutData(width, height, rows))
            return INT64_MAX;
        if (DataEnded(c))
            return rows;
    }
}

// Decodes at 1/8 until the data ends or the rest may be decoded without it; the rows reached,
// or INT64_MAX. Nothing here needs unwinding after a jump back from the library.
int64_t ProbeRowsBeforeEnd(jpeg_decompress_struct& c, ErrorManager& err, std::vector<uint8_t>& row)
{
    if (setjmp(err.jump))
        return 0;
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return 0;
    if (MayDecodeTheRestWithoutData(c, 0))
        return INT64_MAX;
    if (jpeg_has_multiple_scans(&c))
        return FirstScanRowsBeforeEnd(c);
    c.scale_num = 1;
    c.scale_denom = 8;
    c.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&c);
    row.resize(size_t(c.output_width) * size_t(c.output_components));
    while (c.output_scanline < c.output_height) {
        JSAMPROW r = row.data();
        if (jpeg_read_scanlines(&c, &r, 1) != 1)
            return 0;
        CountDecodedRows(1);
        const int64_t rows = std::min<int64_t>(int64_t(c.output_scanline) * 8, c.image_height);
        if (MayDecodeTheRestWithoutData(c, rows))
            return INT64_MAX;
        if (DataEnded(c))
            return rows;
    }
    return INT64_MAX;
}

// For an arithmetic-coded picture (from memory, or else the file from its start): the rows (at
// full size) decoded before its data ended, when more is left than may be decoded without data;
// INT64_MAX otherwise. Its entropy decode (of the first scan, when it has several) runs up to a
// ninth of the picture twice.
int64_t ArithmeticRowsBeforeEnd(const uint8_t* data, size_t size, int fd)
{
    Decompressor probe;
    uint8_t buffer[16384];
    FileSource file;
    if (data) {
        jpeg_mem_src(&probe.cinfo, data, static_cast<unsigned long>(size));
    } else {
        file.Start(fd, buffer, sizeof buffer);
        file.at = 0;
        probe.cinfo.src = &file.pub;
    }
    std::vector<uint8_t> row;
    return ProbeRowsBeforeEnd(probe.cinfo, probe.err, row);
}

// The rows (at full size) the data holds: for an arithmetic-coded picture whose data ended early,
// those decoded before the end, as far as two bits a block of the data would fill them. A
// header that declares a picture its data cannot hold is found before any pixel memory is taken.
int64_t RowsHeld(const jpeg_decompress_struct& c, uint64_t bytes, const uint8_t* data, size_t size, int fd)
{
    if (!c.arith_code)
        return RowsTheDataCanHold(c, bytes);
    const int64_t reached = ArithmeticRowsBeforeEnd(data, size, fd);
    return reached == INT64_MAX ? reached : std::min(reached, RowsTheDataCanHold(c, bytes));
}



constexpr int kApp1 = JPEG_APP0 + 1;

// What libjpeg gives for blocks past a break in the data (all coefficients zero): mid grey,
// opaque.
constexpr uint8_t kFiller = 128;

void FillRow(uint8_t* row, int32_t width, int channels)
{
    const size_t used = size_t(width) * size_t(channels);
    std::memset(row, kFiller, used);
    if (channels == 4)
        for (size_t x = 3; x < used; x += 4)
            row[x] = 255;
}

// The rows a fitted decode hands to the resampler, kept for the thread's next decode.
thread_local std::vector<uint8_t> t_groupRows;
constexpr size_t kKeptGroupBytes = size_t(1) << 20;

// Decodes running in the process. The threaded scaled decode spends about twice the
// entropy work to finish sooner, which pays only for a decode running alone: a folder of
// thumbnails decoded side by side already has the cores busy.
std::atomic<int> g_decodesRunning { 0 };

struct RunningDecode {
    RunningDecode() { g_decodesRunning.fetch_add(1, std::memory_order_relaxed); }
    ~RunningDecode() { g_decodesRunning.fetch_sub(1, std::memory_order_relaxed); }
    RunningDecode(const RunningDecode&) = delete;
    RunningDecode& operator=(const RunningDecode&) = delete;
    static bool Alone() { return g_decodesRunning.load(std::memory_order_relaxed) == 1; }
};

} // namespace

struct JpegReader::State {
    Decompressor d;
    FileSource file;
    bool headerRead { false };
    bool decoded { false };
    const uint8_t* exif { nullptr }; // inside the saved APP1 marker
    size_t exifSize { 0 };
    ExifSummary summary;
    bool summaryRead { false };
    const uint8_t* memory { nullptr }; // the whole file when opened from memory
    size_t memorySize { 0 };
    bool allowPartial { false };

    // Bytes from where libjpeg stands (after the header) to the end of the data.
    uint64_t DataLeft() const
    {
        const jpeg_decompress_struct& c = d.cinfo;
        if (memory)
            return memorySize - size_t(c.src->next_input_byte - memory);
        const off_t read = ::lseek(file.fd, 0, SEEK_CUR);
        struct stat st;
        if (read < 0 || fstat(file.fd, &st) != 0 || st.st_size < read)
            return 0;
        return uint64_t(st.st_size - read) + c.src->bytes_in_buffer;
    }

    // Where the scan's bytes start and how many there are, when a 1/4 or 1/8 decode is to be
    // split over threads; false when libjpeg streams it.
    bool ThreadedScan(int chunks, size_t* offset, size_t* size) const
    {
        const jpeg_decompress_struct& c = d.cinfo;
        if (c.scale_denom != 4 && c.scale_denom != 8)
            return false;
        if (chunks <= 0 && !RunningDecode::Alone())
            return false;
        if (memory) {
            *offset = size_t(c.src->next_input_byte - memory);
            if (*offset > memorySize)
                return false;
            *size = memorySize - *offset;
        } else {
            const off_t read = ::lseek(file.fd, 0, SEEK_CUR);
            struct stat st;
            if (read < 0 || size_t(read) < c.src->bytes_in_buffer || fstat(file.fd, &st) != 0)
                return false;
            *offset = size_t(read) - c.src->bytes_in_buffer;
            if (size_t(st.st_size) < *offset)
                return false;
            *size = size_t(st.st_size) - *offset;
        }
        return chunks > 0 || WantsThreadedDecode(c, *size, c.scale_denom);
    }

    // That decode, straight from the scan's bytes; false (libjpeg having read nothing past the
    // header) when the data is damaged.
    bool DecodeScaled(LTBITMAP* out, int chunks, size_t offset, size_t size)
    {
        const jpeg_decompress_struct& c = d.cinfo;
        if (memory)
            return DecodeJpegScaled(c, memory + offset, size, c.scale_denom, chunks, out) == LT_SUCCESS;
        return DecodeJpegScaledFile(c, file.fd, offset, size, c.scale_denom, chunks, out) == LT_SUCCESS;
    }
};

JpegReader::JpegReader()
    : m_state(std::make_unique<State>())
{
}
JpegReader::~JpegReader() = default;

void JpegReader::AllowPartial(bool allow)
{
    m_state->allowPartial = allow;
}

int JpegReader::OpenFile(int fd, uint8_t* buffer, size_t capacity, LTFILEINFO* info, bool totalPages)
{
    State& s = *m_state;
    s.file.Start(fd, buffer, capacity);
    s.d.cinfo.src = &s.file.pub;
    return ReadHeader(info, totalPages);
}

int JpegReader::OpenMemory(const uint8_t* data, size_t size, LTFILEINFO* info, bool totalPages)
{
    State& s = *m_state;
    if (setjmp(s.d.err.jump))
        return LTERR_BAD_DATA;
    s.memory = data;
    s.memorySize = size;
    jpeg_mem_src(&s.d.cinfo, data, static_cast<unsigned long>(size));
    return ReadHeader(info, totalPages);
}

int JpegReader::ReadHeader(LTFILEINFO* info, bool totalPages)
{
    State& s = *m_state;
    jpeg_decompress_struct& c = s.d.cinfo;
    if (setjmp(s.d.err.jump))
        return LTERR_BAD_DATA;
    // APP1 is kept while the header is read: the EXIF block comes with the one parse.
    jpeg_save_markers(&c, kApp1, 0xFFFF);
    if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK)
        return LTERR_BAD_DATA;
    s.headerRead = true;
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next) {
        if (m->marker == kApp1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0) {
            s.exif = m->data + 6;
            s.exifSize = m->data_length - 6;
            break;
        }
    }
    s.summaryRead = s.exif && ParseExifBlock(s.exif, s.exifSize, &s.summary);
    info->Format = FormatOfSampling(c, s.exif != nullptr);
    info->Width = int32_t(c.image_width);
    info->Height = int32_t(c.image_height);
    info->BitsPerPixel = c.num_components == 1 ? 8 : 24;
    info->Order = ORDER_BGR;
    if (c.progressive_mode)
        info->Flags |= FILEINFO_INTERLACED;
    if (c.data_precision != 8)
        info->Flags |= FILEINFO_NOT_TRANSFORMABLE;
    if (c.saw_JFIF_marker && c.X_density > 0) {
        info->XResolution = c.density_unit == 2 ? int32_t(c.X_density * 254 / 100) : c.X_density;
        info->YResolution = c.density_unit == 2 ? int32_t(c.Y_density * 254 / 100) : c.Y_density;
    }
    if (s.summaryRead) {
        const int o = s.summary.orientation;
        info->ViewPerspective = o >= 1 && o <= 8 ? o : TOP_LEFT;
        if (s.summary.hasThumbnail)
            info->Flags |= FILEINFO_HAS_STAMP;
        if (s.summary.xResolution > 0) {
            info->XResolution = s.summary.xResolution;
            info->YResolution = s.summary.yResolution;
        }
    }
    std::snprintf(info->Compression, sizeof info->Compression, "%s", c.progressive_mode ? "JPEG progressive" : "JPEG");
    if (totalPages)
        info->TotalPages = 1;
    return LT_SUCCESS;
}

bool JpegReader::EmbeddedThumbnail(const uint8_t** data, size_t* size) const
{
    const State& s = *m_state;
    if (!s.summaryRead || !s.summary.hasThumbnail || s.summary.thumbnailOffset > s.exifSize
        || s.summary.thumbnailLength > s.exifSize - s.summary.thumbnailOffset)
        return false;
    *data = s.exif + s.summary.thumbnailOffset;
    *size = s.summary.thumbnailLength;
    return true;
}

int JpegReader::Decode(int32_t bits, int order, int32_t minWidth, int32_t minHeight, int viewPerspective,
    LTROWCALLBACK callback, void* user, LTFILEINFO* info, LTBITMAP* bitmap, int chunks, uint32_t fitFlags)
{
    const RunningDecode running;
    State& s = *m_state;
    jpeg_decompress_struct& c = s.d.cinfo;
    if (!s.headerRead || s.decoded)
        return LTERR_INV_PARAMETER;
    const bool grey = c.num_components == 1;
    if (bits != 24 && bits != 32 && !(bits == 8 && grey))
        return LTERR_NOT_SUPPORTED;
    if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK)
        return LTERR_NOT_SUPPORTED;
    s.decoded = true;
    LTBITMAP out;
    // Declared before the jump target, so that a libjpeg error unwinds them too.
    RowResampler fitter;
    struct KeptRows {
        ~KeptRows()
        {
            if (t_groupRows.capacity() > kKeptGroupBytes)
                std::vector<uint8_t>().swap(t_groupRows);
        }
    } keptRows;
    if (setjmp(s.d.err.jump))
        return LTERR_BAD_DATA;
    // The smallest DCT scale whose picture is not smaller than the size asked for.
    c.scale_num = 1;
    c.scale_denom = 1;
    if (minWidth > 0 && minHeight > 0) {
        for (unsigned denom : { 8u, 4u, 2u }) {
            const uint64_t w = (uint64_t(c.image_width) + denom - 1) / denom;
            const uint64_t h = (uint64_t(c.image_height) + denom - 1) / denom;
            if (w >= uint64_t(minWidth) && h >= uint64_t(minHeight)) {
                c.scale_denom = denom;
                break;
            }
        }
    }
    const bool rgb = order == ORDER_RGB;
    if (bits == 8)
        c.out_color_space = JCS_GRAYSCALE;
    else if (bits == 32)
        c.out_color_space = rgb ? JCS_EXT_RGBA : JCS_EXT_BGRA; // the fourth byte comes out 255
    else
        c.out_color_space = rgb ? JCS_EXT_RGB : JCS_EXT_BGR;
    jpeg_calc_output_dimensions(&c);
    constexpr int32_t kGroup = 16;
    // A picture its data cannot hold is refused before its memory is taken; a partial one is
    // decoded only when the data holds at least the first group of rows.
    const int64_t held = RowsHeld(c, s.DataLeft(), s.memory, s.memorySize, s.file.fd);
    const bool dataShort = held < int64_t(c.image_height);
    if (dataShort) {
        const int64_t heldOut = held * int64_t(c.output_height) / int64_t(c.image_height);
        // A multi-scan picture is read whole before its first row: its break would cost the
        // memory of the whole declared picture.
        if (!s.allowPartial || jpeg_has_multiple_scans(&c) || heldOut < std::min<int64_t>(kGroup, c.output_height))
            return LTERR_BAD_DATA;
    }
    const int vp = viewPerspective >= TOP_LEFT && viewPerspective <= LEFT_BOTTOM ? viewPerspective : TOP_LEFT;
    const int32_t scaledW = int32_t(c.output_width), scaledH = int32_t(c.output_height);
    size_t scanOffset = 0, scanSize = 0;
    const bool threaded = !callback && s.ThreadedScan(chunks, &scanOffset, &scanSize);
    // A size between DCT scales: the rows streamed from libjpeg are resampled as they come,
    // straight into the bitmap of that size, without a bitmap at the decoded size (the threaded
    // decode writes one whole, and is resampled after).
    const bool resample = !callback && (fitFlags & (SIZE_RESAMPLE | SIZE_BICUBIC)) && minWidth > 0 && minHeight > 0
        && (minWidth != scaledW || minHeight != scaledH);
    const bool fit = resample && !threaded;
    if (fit && TooManyPixels(scaledW, scaledH))
        return LTERR_IMAGE_TOO_LARGE;
    // Every row is written by the decoder: the pixels are not cleared first.
    int r = AllocateBitmapUncleared(
        &out, fit ? minWidth : scaledW, fit ? minHeight : scaledH, bits, rgb ? ORDER_RGB : ORDER_BGR, vp);
    if (r != LT_SUCCESS)
        return r;
    if (threaded && s.DecodeScaled(&out, chunks, scanOffset, scanSize)) {
        jpeg_abort_decompress(&c);
        r = resample ? LtSizeBitmap(&out, minWidth, minHeight, fitFlags) : LT_SUCCESS;
        if (r == LT_SUCCESS)
            *bitmap = std::move(out);
        return r;
    }
    const size_t groupStride = size_t(scaledW) * size_t(bits / 8);
    if (fit) {
        if (!fitter.Start(scaledW, scaledH, &out, fitFlags))
            return LTERR_NOT_SUPPORTED;
        try {
            t_groupRows.resize(groupStride * kGroup);
        } catch (const std::bad_alloc&) {
            return LTERR_NO_MEMORY;
        }
    }
    jpeg_start_decompress(&c);
    // A progressive file whose data ran out while its scans were read gives the whole picture at
    // the scans it has; a sequential one the rows before the break.
    bool partial = s.d.err.pub.num_warnings > 0;
    if (partial && !s.allowPartial)
        return LTERR_BAD_DATA;
    // Where a single-scan file's data broke off, libjpeg goes on with blocks of zero: grey rows
    // (kFiller), once the rows that mix decoded data in (the MCU row of the break and the one
    // after it, through upsampling) are past. Those are written here instead of decoded.
    const int32_t mcuRows = std::max(1, int(8 * c.max_v_samp_factor * c.scale_num / c.scale_denom));
    const bool streamed = !jpeg_has_multiple_scans(&c);
    int32_t fillFrom = INT32_MAX;
    int32_t groupStart = 0;
    // Rows go into the bitmap, or, fitted, a group at a time into the group's rows.
    auto rowAt = [&](int32_t y) {
        return fit ? t_groupRows.data() + groupStride * size_t(y - groupStart)
                   : out.Data + size_t(out.BytesPerLine) * size_t(y);
    };
    for (int32_t done = 0; done < scaledH;) {
        JSAMPROW rows[kGroup];
        const int32_t first = done;
        const int32_t want = std::min<int32_t>(kGroup - (first - groupStart), scaledH - first);
        if (first >= fillFrom) {
            for (int32_t y = first; y < first + want; ++y)
                FillRow(rowAt(y), scaledW, bits / 8);
        } else {
            for (int32_t i = 0; i < want; ++i)
                rows[i] = rowAt(first + i);
            const JDIMENSION got = jpeg_read_scanlines(&c, rows, JDIMENSION(want));
            if (got == 0)
                return LTERR_BAD_DATA;
            CountDecodedRows(int64_t(got));
            // An arithmetic-coded scan ends without a warning: short data ends at its marker.
            const bool broke = s.d.err.pub.num_warnings > 0 || (dataShort && c.arith_code && DataEnded(c));
            if (broke && !partial) {
                // Nothing before this group is known good when the break came in the first one.
                if (!s.allowPartial || first == 0)
                    return LTERR_BAD_DATA;
                partial = true;
                // libjpeg has read at most one MCU row past the rows it gave.
                const int32_t gave = int32_t(c.output_scanline);
                if (streamed)
                    fillFrom = ((gave - 1) / mcuRows + 3) * mcuRows;
            }
        }
        done = first >= fillFrom ? first + want : int32_t(c.output_scanline);
        if (fit)
            for (int32_t y = first; y < done; ++y)
                if (fitter.Wanted() == y)
                    fitter.Push(rowAt(y));
        const bool last = done == scaledH;
        if (callback && (done - groupStart == kGroup || last)) {
            // Rows reach the caller while the rest is still being decoded.
            uint32_t flags = FILEREAD_FIRSTPASS | FILEREAD_LASTPASS;
            if (groupStart == 0 && !last)
                flags |= FILEREAD_FIRSTROW;
            if (last)
                flags |= FILEREAD_LASTROW;
            if (callback(info, &out, out.Data + size_t(out.BytesPerLine) * groupStart, flags, groupStart,
                    done - groupStart, user)
                != LT_SUCCESS)
                return LTERR_USER_ABORT;
            groupStart = done;
        } else if (!callback && done - groupStart == kGroup) {
            groupStart = done;
        }
    }
    if (s.d.err.pub.num_warnings > 0 && !partial)
        return LTERR_BAD_DATA;
    // The rest of the stream (after the last scan, or past a break) need not be read.
    jpeg_abort_decompress(&c);
    if (resample && !fit) {
        r = LtSizeBitmap(&out, minWidth, minHeight, fitFlags); // the threaded decode failed over to here
        if (r != LT_SUCCESS)
            return r;
    }
    if (partial)
        out.Flags |= BITMAP_PARTIAL;
    *bitmap = std::move(out);
    return LT_SUCCESS;
}

int DecodeJpegInto(const uint8_t* data, size_t size, int32_t bits, int order, LTROWCALLBACK callback, void* user,
    LTFILEINFO* info, LTBITMAP* bitmap)
{
    JpegReader reader;
    LTFILEINFO header;
    int r = reader.OpenMemory(data, size, &header, false);
    if (r != LT_SUCCESS)
        return r;
    const int vp = info ? info->ViewPerspective : TOP_LEFT;
    return reader.Decode(bits, order, 0, 0, vp, callback, user, info, bitmap);
}

int DecodeJpegScaledMemory(const uint8_t* data, size_t size, unsigned denom, int32_t bits, int order, int chunks,
    LTBITMAP* out, size_t window)
{
    Decompressor d;
    if (setjmp(d.err.jump))
        return LTERR_BAD_DATA;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK || denom == 0)
        return LTERR_BAD_DATA;
    LTBITMAP bitmap;
    int r = AllocateBitmapUncleared(&bitmap, int32_t((d.cinfo.image_width + denom - 1) / denom),
        int32_t((d.cinfo.image_height + denom - 1) / denom), bits, order, TOP_LEFT);
    if (r != LT_SUCCESS)
        return r;
    const size_t offset = size_t(d.cinfo.src->next_input_byte - data);
    r = DecodeJpegScaled(d.cinfo, data + offset, size - offset, denom, chunks, &bitmap, window);
    if (r == LT_SUCCESS)
        *out = std::move(bitmap);
    return r;
}

} // namespace imaging

using namespace imaging;

int LtTransformJpeg(const char16_t* source, const char16_t* destination, uint32_t transform)
{
    std::vector<uint8_t> bytes;
    int r = ReadFileBytes(source, &bytes);
    if (r != LT_SUCCESS)
        return r;
    if (!destination || !*destination)
        return LTERR_INV_PARAMETER;
    int op = TJXOP_NONE;
    switch (transform) {
    case FILE_TRANSFORM_FLIP: op = TJXOP_VFLIP; break;
    case FILE_TRANSFORM_REVERSE: op = TJXOP_HFLIP; break;
    case FILE_TRANSFORM_ROTATE90: op = TJXOP_ROT90; break;
    case FILE_TRANSFORM_ROTATE180: op = TJXOP_ROT180; break;
    case FILE_TRANSFORM_ROTATE270: op = TJXOP_ROT270; break;
    default: return LTERR_INV_PARAMETER;
    }
    const TurboJpegApi& tj = TurboJpeg();
    if (!tj.loaded)
        return LTERR_TRANSFORM;
    tjhandle handle = tj.tjInitTransform();
    if (!handle)
        return LTERR_NO_MEMORY;
    tjtransform xform {};
    xform.op = op;
    xform.options = TJXOPT_PERFECT; // refuse rather than drop partial blocks
    unsigned char* outBuf = nullptr;
    unsigned long outSize = 0;
    const int rc = tj.tjTransform(
        handle, bytes.data(), static_cast<unsigned long>(bytes.size()), 1, &outBuf, &outSize, &xform, 0);
    tj.tjDestroy(handle);
    if (rc != 0) {
        tj.tjFree(outBuf);
        return LTERR_TRANSFORM;
    }
    std::vector<uint8_t> result(outBuf, outBuf + outSize);
    tj.tjFree(outBuf);
    // The pixels are turned now; the tag must say so or viewers would turn them again.
    ResetJpegOrientation(&result);
    return WriteFileBytes(destination, result);
}
