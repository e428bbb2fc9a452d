/*
 * Turns an HD Photo held in memory into tightly packed BGR or BGRA rows, or reports just its
 * properties, with the codec running in a forked child. Probe and Decode both go through Isolated,
 * which forks, lets the child call ProbeHere or DecodeHere, and carries the outcome back over a
 * pipe as a fixed Reply followed by the pixel bytes. The two Here functions do the codec work in
 * the calling process, each opening its own Decoder. The caller's Picture is written only on kOk.
 */
#include "JxrBridge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <JXRGlue.h>
#pragma GCC diagnostic pop
#undef min
#undef max

#include "win32/SystemLibrary.h"

namespace imaging::jxr {

namespace {

// jxrlib (and the codec library under it) is opened on the first HD Photo: the format is rare,
// and every program's start would map both otherwise.
#define GLIMMORA_JXR_CALLS(X)                                                                                          \
    X(CreateWS_Memory)                                                                                                 \
    X(CloseWS_Memory)                                                                                                  \
    X(PKImageDecode_Create_WMP)                                                                                        \
    X(PKCodecFactory_CreateFormatConverter)                                                                            \
    X(PixelFormatLookup)                                                                                               \
    X(GUID_PKPixelFormat32bppBGRA)                                                                                     \
    X(GUID_PKPixelFormat24bppBGR)                                                                                      \
    X(GUID_PKPixelFormat24bppRGB)

GLIMMORA_LIBRARY_TABLE(JxrApi, Jxr, GLIMMORA_JXR_CALLS, GLIMMORA_JXR_LIBRARY)

// Holds the decoder and its memory stream for one call.
struct Decoder {
    WMPStream* stream { nullptr };
    PKImageDecode* decode { nullptr };
    PKPixelFormatGUID format {};
    Picture info;

    // Runs after a partly failed Open too, hence the null tests. The decoder goes first because it
    // was initialised on the stream and may still refer to it.
    ~Decoder()
    {
        if (decode)
            decode->Release(&decode);
        if (stream)
            Jxr().CloseWS_Memory(&stream);
    }

    // Takes the steps in the order the codec needs: stream, decoder, Initialize, then the queries.
    // It borrows `data`, which must outlive this object since the stream reads straight from it.
    // After a failure the destructor releases whatever was created.
    int Open(const uint8_t* data, size_t size)
    {
        // The size test comes first so that the three indexed bytes exist.
        if (size < 32 || data[0] != 'I' || data[1] != 'I' || data[2] != 0xBC)
            return kBadData;
        // Without jxrlib on the system the format cannot be read.
        if (!Jxr().loaded)
            return kNotSupported;
        if (Jxr().CreateWS_Memory(&stream, const_cast<uint8_t*>(data), size) != WMP_errSuccess)
            return kNoMemory;
        if (Jxr().PKImageDecode_Create_WMP(&decode) != WMP_errSuccess)
            return kNoMemory;
        if (decode->Initialize(decode, stream) != WMP_errSuccess)
            return kBadData;
        I32 w = 0, h = 0;
        if (decode->GetPixelFormat(decode, &format) != WMP_errSuccess
            || decode->GetSize(decode, &w, &h) != WMP_errSuccess)
            return kBadData;
        if (w <= 0 || h <= 0)
            return kBadData;
        PKPixelInfo pixel {};
        pixel.pGUIDPixFmt = &format;
        if (Jxr().PixelFormatLookup(&pixel, LOOKUP_FORWARD) != WMP_errSuccess)
            return kNotSupported;
        info.width = w;
        info.height = h;
        // Depth of the format stored in the file, not of the decoded rows; those are described by
        // `channels`.
        info.bitsPerPixel = int32_t(pixel.cbitUnit);
        info.alpha = (pixel.grBit & PK_pixfmtHasAlpha) != 0;
        if (info.alpha)
            decode->WMP.wmiSCP.uAlphaMode = 2;
        return kOk;
    }
};

} // namespace

int ProbeHere(const uint8_t* data, size_t size, Picture* picture)
{
    Decoder d;
    int r = d.Open(data, size);
    if (r == kOk)
        *picture = d.info;
    return r;
}

// Tries the output layouts in order of preference and keeps the first one the converter accepts.
// The pixel limit is tested before any buffer is sized from the header.
int DecodeHere(const uint8_t* data, size_t size, int64_t maxPixels, Picture* picture)
{
    constexpr int32_t kBandRows = 64;
    Decoder d;
    int r = d.Open(data, size);
    if (r != kOk)
        return r;
    // Widened before multiplying: 65536 x 65536 would overflow 32 bits.
    if (int64_t(d.info.width) * d.info.height > maxPixels)
        return kBadData;
    struct Target {
        const PKPixelFormatGUID* guid;
        int channels;
        bool rgb;
    };
    // BGRA is tried only for pictures with alpha; the last entry is for sources that convert to
    // RGB but not to BGR, and its rows are swapped afterwards.
    const Target targets[] = {
        { Jxr().GUID_PKPixelFormat32bppBGRA, 4, false },
        { Jxr().GUID_PKPixelFormat24bppBGR, 3, false },
        { Jxr().GUID_PKPixelFormat24bppRGB, 3, true },
    };
    for (const Target& t : targets) {
        if (t.channels == 4 && !d.info.alpha)
            continue;
        PKFormatConverter* converter = nullptr;
        if (Jxr().PKCodecFactory_CreateFormatConverter(&converter) != WMP_errSuccess)
            return kNoMemory;
        // A refusal here only means this layout is unavailable, so the next is tried. An error
        // later, in Copy, ends the decode.
        if (converter->Initialize(converter, d.decode, nullptr, *t.guid) != WMP_errSuccess) {
            converter->Release(&converter);
            continue;
        }
        // A band of macroblock rows at a time, so that a header declaring far more than its
        // data holds fails at the first band past the data instead of after a buffer of the whole
        // declared picture (1 GiB for 16384 x 16384) was taken. jxrlib writes whole macroblocks:
        // lines rounded up to 16 pixels.
        const size_t row = size_t(d.info.width) * t.channels;
        // Four bytes a pixel whatever the target, so one formula covers every layout. A
        // 100-pixel-wide BGR picture has 300-byte rows but a stride of 112 * 4 = 448.
        const size_t stride = (size_t(d.info.width + 15) / 16 * 16) * 4;
        std::vector<uint8_t> band(stride * size_t(kBandRows));
        Picture out = d.info;
        out.channels = t.channels;
        // Address space only: pages are taken as the bands arrive.
        out.pixels.reserve(row * size_t(d.info.height));
        ERR err = WMP_errSuccess;
        for (int32_t top = 0; top < d.info.height; top += kBandRows) {
            // A height of 150 gives bands of 64, 64 and 22 rows. The last may be written as 32
            // lines, which still fits because the band buffer always has 64.
            const int32_t rows = std::min(kBandRows, d.info.height - top);
            PKRect rect { 0, top, d.info.width, rows };
            err = converter->Copy(converter, &rect, band.data(), U32(stride));
            if (err != WMP_errSuccess)
                break;
            for (int32_t y = 0; y < rows; ++y) {
                const uint8_t* src = band.data() + stride * size_t(y);
                // Only the picture's own bytes are kept; the padding up to the stride is dropped,
                // so output rows follow each other without gaps.
                out.pixels.insert(out.pixels.end(), src, src + row);
                if (t.rgb) {
                    // Taken after the insert, so it points at the row just appended.
                    uint8_t* dst = out.pixels.data() + out.pixels.size() - row;
                    for (int32_t x = 0; x < d.info.width; ++x)
                        std::swap(dst[size_t(x) * 3], dst[size_t(x) * 3 + 2]);
                }
            }
        }
        converter->Release(&converter);
        if (err != WMP_errSuccess)
            return kBadData;
        *picture = std::move(out);
        return kOk;
    }
    return kNotSupported;
}

namespace {

// Loops because a pipe may accept only part of a large buffer at once; a signal that interrupts
// the call is not an error.
bool WriteAll(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// End of file before `size` bytes counts as failure, which is how the parent notices a child that
// died midway.
bool ReadAll(int fd, void* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Sent as raw bytes: both ends are the same program image, so layout and padding agree.
struct Reply {
    int32_t result;
    int32_t width, height, bits, channels;
    int32_t alpha;
    uint64_t bytes;
};

// jxrlib asserts and reads out of bounds on damaged streams, so it runs in a child process:
// a crash there is a damaged file here.
int Isolated(const uint8_t* data, size_t size, int64_t maxPixels, bool pixels, Picture* picture)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return kNoMemory;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return kNoMemory;
    }
    if (child == 0) {
        ::close(fds[0]);
        // jxrlib talks on the standard streams; keep them for the parent.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        Picture p;
        const int r = pixels ? DecodeHere(data, size, maxPixels, &p) : ProbeHere(data, size, &p);
        const Reply reply { r, p.width, p.height, p.bitsPerPixel, p.channels, p.alpha ? 1 : 0, p.pixels.size() };
        // When decoding failed, `p` is still empty and only the Reply is sent. _exit then skips
        // exit handlers and the flushing of stdio buffers inherited from the parent.
        const bool ok = WriteAll(fds[1], &reply, sizeof reply) && WriteAll(fds[1], p.pixels.data(), p.pixels.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    Reply reply {};
    Picture p;
    // The parent has closed its write end by now, otherwise this read would never see end of file
    // if the child crashed.
    bool ok = ReadAll(fds[0], &reply, sizeof reply);
    if (ok && reply.result == kOk) {
        const uint64_t expected
            = pixels ? uint64_t(reply.width) * uint64_t(reply.height) * uint64_t(reply.channels) : 0;
        // Checked before the resize, so the byte count must match the dimensions: 100 x 50 with 3
        // channels must announce 15000. A probe must announce 0.
        ok = reply.width > 0 && reply.height > 0 && reply.bytes == expected
            && int64_t(reply.width) * reply.height <= maxPixels;
        if (ok) {
            p.pixels.resize(size_t(reply.bytes));
            ok = ReadAll(fds[0], p.pixels.data(), p.pixels.size());
        }
    }
    ::close(fds[0]);
    int status = 0;
    // Waits only after the pipe is drained and closed; waiting earlier could deadlock with a child
    // blocked on a full pipe. It also reaps the child on the failure paths.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return kBadData;
    if (reply.result != kOk)
        return reply.result;
    p.width = reply.width;
    p.height = reply.height;
    p.bitsPerPixel = reply.bits;
    p.channels = reply.channels;
    p.alpha = reply.alpha != 0;
    *picture = std::move(p);
    return kOk;
}

} // namespace

int Probe(const uint8_t* data, size_t size, Picture* picture)
{
    // The limit of 2^40 pixels applies to the reported dimensions only, as no pixels are decoded.
    return Isolated(data, size, int64_t(1) << 40, false, picture);
}

int Decode(const uint8_t* data, size_t size, int64_t maxPixels, Picture* picture)
{
    return Isolated(data, size, maxPixels, true, picture);
}

} // namespace imaging::jxr
