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

    ~Decoder()
    {
        if (decode)
            decode->Release(&decode);
        if (stream)
            Jxr().CloseWS_Memory(&stream);
    }

    int Open(const uint8_t* data, size_t size)
    {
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

int DecodeHere(const uint8_t* data, size_t size, int64_t maxPixels, Picture* picture)
{
    Decoder d;
    int r = d.Open(data, size);
    if (r != kOk)
        return r;
    if (int64_t(d.info.width) * d.info.height > maxPixels)
        return kBadData;
    struct Target {
        const PKPixelFormatGUID* guid;
        int channels;
        bool rgb;
    };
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
        if (converter->Initialize(converter, d.decode, nullptr, *t.guid) != WMP_errSuccess) {
            converter->Release(&converter);
            continue;
        }
        // jxrlib writes whole macroblocks: rows and lines rounded up to 16.
        const size_t row = size_t(d.info.width) * t.channels;
        const size_t stride = (size_t(d.info.width + 15) / 16 * 16) * 4;
        const size_t rows = size_t(d.info.height + 15) / 16 * 16;
        std::vector<uint8_t> buffer(stride * rows);
        PKRect rect { 0, 0, d.info.width, d.info.height };
        const ERR err = converter->Copy(converter, &rect, buffer.data(), U32(stride));
        converter->Release(&converter);
        if (err != WMP_errSuccess)
            return kBadData;
        Picture out = d.info;
        out.channels = t.channels;
        out.pixels.resize(row * size_t(d.info.height));
        for (int32_t y = 0; y < d.info.height; ++y) {
            uint8_t* dst = out.pixels.data() + row * size_t(y);
            std::memcpy(dst, buffer.data() + stride * size_t(y), row);
            if (t.rgb)
                for (int32_t x = 0; x < d.info.width; ++x)
                    std::swap(dst[size_t(x) * 3], dst[size_t(x) * 3 + 2]);
        }
        *picture = std::move(out);
        return kOk;
    }
    return kNotSupported;
}

namespace {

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
        const bool ok = WriteAll(fds[1], &reply, sizeof reply) && WriteAll(fds[1], p.pixels.data(), p.pixels.size());
        ::_exit(ok ? 0 : 1);
    }
    ::close(fds[1]);
    Reply reply {};
    Picture p;
    bool ok = ReadAll(fds[0], &reply, sizeof reply);
    if (ok && reply.result == kOk) {
        const uint64_t expected
            = pixels ? uint64_t(reply.width) * uint64_t(reply.height) * uint64_t(reply.channels) : 0;
        ok = reply.width > 0 && reply.height > 0 && reply.bytes == expected
            && int64_t(reply.width) * reply.height <= maxPixels;
        if (ok) {
            p.pixels.resize(size_t(reply.bytes));
            ok = ReadAll(fds[0], p.pixels.data(), p.pixels.size());
        }
    }
    ::close(fds[0]);
    int status = 0;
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
    return Isolated(data, size, int64_t(1) << 40, false, picture);
}

int Decode(const uint8_t* data, size_t size, int64_t maxPixels, Picture* picture)
{
    return Isolated(data, size, maxPixels, true, picture);
}

} // namespace imaging::jxr
