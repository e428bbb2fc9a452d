/*
 * Encodes frames and PCM into an AVI or ASF file with ffmpeg, and reads such a file back for
 * checking. Begin opens the file, the muxer and the encoders and writes the header; the write
 * calls then convert their input and pass it through Encode and WritePacket to the muxer, whose
 * bytes reach the descriptor through OutputFile. Finish flushes the same path in order before
 * closing. A failed write only records its reason and returns false: the file stays open until
 * Finish, Abort or the destructor closes it. The ffmpeg functions are reached through tables such
 * as Codec(), not by direct linking.
 */
#include "media/VideoFileWriter.h"
#include "win32/SystemLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace media {

namespace {

// ffmpeg's libraries are opened on the first video file: they and what they pull in (TLS among
// them) stay out of every program's start.
#define GLIMMORA_FORMAT_CALLS(X) X(av_interleaved_write_frame) X(av_read_frame) X(av_write_trailer) X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info) X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header) X(avio_alloc_context) X(avio_context_free) X(avio_flush)
// Each X names one function that the table built from the list makes callable, as in
// Codec().avcodec_open2. A new call has to be added to the list of the library that exports it.
#define GLIMMORA_CODEC_CALLS(X) X(av_get_bits_per_sample) X(av_new_packet) X(av_packet_alloc) X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) X(avcodec_alloc_context3) X(avcodec_find_decoder) X(avcodec_find_encoder) X(avcodec_free_context) X(avcodec_get_name) X(avcodec_open2) X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame) X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet)
#define GLIMMORA_UTIL_CALLS(X) X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size) X(av_audio_fifo_write) X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_unref) X(av_free) X(av_freep) X(av_malloc) X(av_rescale_q) X(av_samples_alloc_array_and_samples) X(av_samples_set_silence) X(av_strerror)
#define GLIMMORA_SCALE_CALLS(X) X(sws_freeContext) X(sws_getContext) X(sws_scale)
#define GLIMMORA_RESAMPLE_CALLS(X) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init)
GLIMMORA_LIBRARY_TABLE(FormatApi, Format, GLIMMORA_FORMAT_CALLS, GLIMMORA_FORMAT_LIBRARY)
GLIMMORA_LIBRARY_TABLE(CodecApi, Codec, GLIMMORA_CODEC_CALLS, GLIMMORA_CODEC_LIBRARY)
GLIMMORA_LIBRARY_TABLE(UtilApi, Util, GLIMMORA_UTIL_CALLS, GLIMMORA_UTIL_LIBRARY)
GLIMMORA_LIBRARY_TABLE(ScaleApi, Scale, GLIMMORA_SCALE_CALLS, GLIMMORA_SCALE_LIBRARY)
GLIMMORA_LIBRARY_TABLE(ResampleApi, Resample, GLIMMORA_RESAMPLE_CALLS, GLIMMORA_RESAMPLE_LIBRARY)

// All five are there (a missing one leaves video files unavailable).
bool Loaded()
{
    return Format().loaded && Codec().loaded && Util().loaded && Scale().loaded && Resample().loaded;
}

constexpr int kIoBufferSize = 64 * 1024;
// Encoded audio has this rate whatever the rate of the PCM handed in; the resampler bridges the
// two.
constexpr int kWmaSampleRate = 44100;

// The filter and the limit are shared by all writers in the process. The filter is called with
// this lock held, so it must not set a new filter itself.
std::mutex g_filterLock;
std::function<bool(const std::string&)> g_encoderFilter;
std::atomic<int64_t> g_writeLimit { -1 };

// Null means the libraries are missing, ffmpeg was built without the encoder, or the filter
// refused it; callers treat these alike. The result belongs to ffmpeg and is not freed.
const AVCodec* FindEncoder(AVCodecID id)
{
    if (!Loaded())
        return nullptr;
    const AVCodec* codec = Codec().avcodec_find_encoder(id);
    if (!codec)
        return nullptr;
    std::lock_guard lock(g_filterLock);
    if (g_encoderFilter && !g_encoderFilter(codec->name))
        return nullptr;
    return codec;
}

std::string AvError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    Util().av_strerror(code, text, sizeof text);
    return text;
}

// These deleters let unique_ptr own ffmpeg objects. Several free functions take the address of a
// pointer in order to null it; here that is just the local copy.
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { Codec().avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { Util().av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { Codec().av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { Scale().sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { Resample().swr_free(&s); }
};
struct FifoDeleter {
    void operator()(AVAudioFifo* f) const { Util().av_audio_fifo_free(f); }
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// The output file as the muxer's I/O: a plain descriptor, so a write error is seen at once and
// the file can be removed afterwards by the path it was created under.
struct OutputFile {
    int fd { -1 };
    // The furthest point reached, which differs from position once the muxer has seeked back.
    int64_t written { 0 };
    int64_t position { 0 };
    // Decides whether Close may unlink the path; a device or a pipe leaves it false.
    bool createdRegular { false };
    std::string path;

    static int Write(void* opaque, uint8_t* buf, int size)
    {
        auto* self = static_cast<OutputFile*>(opaque);
        // Read once per call, so a limit changed meanwhile takes effect with the next write.
        const int64_t limit = g_writeLimit.load();
        int done = 0;
        while (done < size) {
            int chunk = size - done;
            // Writes up to the limit and then fails as a full disk would. With a limit of 100,
            // position 90 and 20 bytes to write, the first pass writes 10 and the second returns
            // ENOSPC.
            if (limit >= 0 && self->position + done + chunk > limit) {
                if (self->position + done >= limit)
                    return AVERROR(ENOSPC);
                chunk = int(limit - self->position - done);
            }
            // A write may take fewer bytes than asked, hence the loop; one interrupted by a signal
            // is simply tried again.
            const ssize_t n = ::write(self->fd, buf + done, size_t(chunk));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return AVERROR(errno);
            }
            done += int(n);
        }
        self->position += done;
        self->written = std::max(self->written, self->position);
        return done;
    }

    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<OutputFile*>(opaque);
        // The muxer is asking for the file size here, so the position must not move.
        if (whence == AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(self->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is ffmpeg's own flag and has to be masked out before lseek sees the value.
        const off_t at = ::lseek(self->fd, off_t(offset), whence & ~AVSEEK_FORCE);
        if (at < 0)
            return AVERROR(errno);
        self->position = at;
        return at;
    }
};

} // namespace

// Holds two kinds of data. The stream descriptions and encoder choices come from the Add calls and
// survive Close; the muxer, contexts, frames and converters belong to one file, are made in Begin
// and dropped in Close. A non-null format means that the streams can no longer be changed.
struct VideoFileWriter::State {
    Container container;
    std::string error;

    // Streams as described, set up in Begin.
    bool hasVideo { false };
    bool hasAudio { false };
    VideoStreamSettings video;
    AudioStreamSettings audio;
    const AVCodec* videoEncoder { nullptr };
    // Null for PCM, which is how OpenAudio knows to set up no encoder.
    const AVCodec* audioEncoder { nullptr };

    AVFormatContext* format { nullptr };
    AVIOContext* io { nullptr };
    // The I/O context keeps this member's address, so it must not move while a file is open; the
    // State lives on the heap and stays put.
    OutputFile file;
    bool headerWritten { false };

    AVStream* videoStream { nullptr };
    CodecContextPtr videoContext;
    FramePtr videoFrame;
    std::unique_ptr<SwsContext, SwsDeleter> toYuv;
    // The last frame number encoded; -1 lets frame 0 through.
    int64_t lastVideoPts { -1 };

    AVStream* audioStream { nullptr };
    CodecContextPtr audioContext; // null for PCM, written as it comes
    std::unique_ptr<SwrContext, SwrDeleter> resampler;
    std::unique_ptr<AVAudioFifo, FifoDeleter> fifo;
    FramePtr audioFrame;
    int64_t audioPts { 0 }; // in the stream's samples
    // Bytes in one sample frame: 16-bit stereo gives 2 * 16 / 8 = 4.
    int blockAlign { 0 };

    // One packet serves video, encoded audio and PCM in turn, so each user must unref it before
    // the next one fills it.
    PacketPtr packet { Codec().av_packet_alloc() };

    explicit State(Container c)
        : container(c)
    {
    }

    // Returning false lets callers record the reason and leave in one statement. Nothing is closed
    // here.
    bool Fail(std::string what)
    {
        error = std::move(what);
        return false;
    }

    bool WritePacket(AVPacket* pkt, AVRational from, AVStream* stream)
    {
        // Timestamps arrive in the encoder's ticks, but the muxer may have chosen another base
        // when the header was written. Frame 3 at 30 frames per second becomes 100 in a stream
        // that counts milliseconds.
        Codec().av_packet_rescale_ts(pkt, from, stream->time_base);
        pkt->stream_index = stream->index;
        const int rc = Format().av_interleaved_write_frame(format, pkt);
        if (rc < 0)
            return Fail("writing failed: " + AvError(rc));
        // Output is buffered, so a failed disk write can show up on the I/O context while the
        // muxer call itself reports success.
        if (format->pb && format->pb->error < 0)
            return Fail("writing failed: " + AvError(format->pb->error));
        return true;
    }

    // Sends a frame (null: flush) and writes whatever packets the encoder gives.
    bool Encode(AVCodecContext* ctx, AVFrame* frame, AVStream* stream)
    {
        int rc = Codec().avcodec_send_frame(ctx, frame);
        if (rc < 0)
            return Fail("encoding failed: " + AvError(rc));
        for (;;) {
            rc = Codec().avcodec_receive_packet(ctx, packet.get());
            // EAGAIN means the encoder wants more input, and EOF that a flush is complete; both
            // are normal ends. Draining fully here leaves the encoder ready for the next frame.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return Fail("encoding failed: " + AvError(rc));
            const bool ok = WritePacket(packet.get(), ctx->time_base, stream);
            // Released before the result is looked at, so a failed write leaves the packet empty
            // too.
            Codec().av_packet_unref(packet.get());
            if (!ok)
                return false;
        }
    }

    bool OpenVideo();
    bool OpenAudio();
    bool DrainAudio(bool flush);
    void Close(bool removeFile);
};

bool VideoFileWriter::State::OpenVideo()
{
    videoStream = Format().avformat_new_stream(format, nullptr);
    if (!videoStream)
        return Fail("no video stream");
    videoContext.reset(Codec().avcodec_alloc_context3(videoEncoder));
    AVCodecContext* c = videoContext.get();
    // 4:2:0 video needs even sides: an odd last row or column is left out.
    c->width = video.width & ~1;
    c->height = video.height & ~1;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    // One tick is one frame, so a video pts is simply the frame number.
    c->time_base = AVRational { 1, video.framesPerSecond };
    c->framerate = AVRational { video.framesPerSecond, 1 };
    c->gop_size = video.keyFrameInterval;
    // Without B-frames the packets leave the encoder in display order.
    c->max_b_frames = 0;
    // Slices of a frame on every core, where the encoder can; the others ignore it.
    c->thread_count = 0;
    c->thread_type = FF_THREAD_SLICE;
    // With a rate of 0 the quantizer is held at 2 instead, scaled to the lambda units that
    // global_quality expects. Size then follows the content.
    if (video.bitRate > 0) {
        c->bit_rate = video.bitRate;
    } else {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 2;
    }
    // Some containers keep the codec's setup data in the file header rather than in the stream.
    // The flag must be set before the encoder is opened, which is when that data is made.
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = Codec().avcodec_open2(c, videoEncoder, nullptr);
    if (rc < 0)
        return Fail("video encoder refused the format: " + AvError(rc));
    rc = Codec().avcodec_parameters_from_context(videoStream->codecpar, c);
    if (rc < 0)
        return Fail("video stream: " + AvError(rc));
    // This is a request; writing the header may replace it, which is why WritePacket rescales.
    videoStream->time_base = c->time_base;
    videoStream->avg_frame_rate = c->framerate;
    videoFrame.reset(Util().av_frame_alloc());
    videoFrame->format = c->pix_fmt;
    videoFrame->width = c->width;
    videoFrame->height = c->height;
    // The planes are sized from the format, width and height, so those have to be set first.
    if (Util().av_frame_get_buffer(videoFrame.get(), 0) < 0)
        return Fail("out of memory");
    // Both sides have the same even size: the converter changes the pixel format, not the scale.
    toYuv.reset(Scale().sws_getContext(c->width, c->height, AV_PIX_FMT_BGRA, c->width, c->height, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!toYuv)
        return Fail("no colour converter");
    return true;
}

bool VideoFileWriter::State::OpenAudio()
{
    audioStream = Format().avformat_new_stream(format, nullptr);
    if (!audioStream)
        return Fail("no audio stream");
    const AVSampleFormat inFormat = audio.bitsPerSample == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    blockAlign = audio.channels * audio.bitsPerSample / 8;
    // This branch leaves audioContext null, and WriteAudio and Finish take that as the sign to
    // bypass resampler, queue and encoder.
    if (!audioEncoder) {
        // PCM goes in as it comes.
        AVCodecParameters* p = audioStream->codecpar;
        p->codec_type = AVMEDIA_TYPE_AUDIO;
        p->codec_id = audio.bitsPerSample == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
        Util().av_channel_layout_default(&p->ch_layout, audio.channels);
        p->sample_rate = audio.samplesPerSec;
        p->bits_per_coded_sample = audio.bitsPerSample;
        p->block_align = blockAlign;
        p->bit_rate = int64_t(audio.samplesPerSec) * blockAlign * 8;
        audioStream->time_base = AVRational { 1, audio.samplesPerSec };
        return true;
    }
    audioContext.reset(Codec().avcodec_alloc_context3(audioEncoder));
    AVCodecContext* c = audioContext.get();
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = kWmaSampleRate;
    // At most two channels are encoded; six channels of input, for instance, are mixed down to
    // stereo by the resampler.
    Util().av_channel_layout_default(&c->ch_layout, std::min(audio.channels, 2));
    c->bit_rate = audio.bitRate;
    c->time_base = AVRational { 1, kWmaSampleRate };
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = Codec().avcodec_open2(c, audioEncoder, nullptr);
    if (rc < 0)
        return Fail("audio encoder refused the format: " + AvError(rc));
    rc = Codec().avcodec_parameters_from_context(audioStream->codecpar, c);
    if (rc < 0)
        return Fail("audio stream: " + AvError(rc));
    audioStream->time_base = c->time_base;

    AVChannelLayout inLayout {};
    Util().av_channel_layout_default(&inLayout, audio.channels);
    SwrContext* swr = nullptr;
    rc = Resample().swr_alloc_set_opts2(&swr, &c->ch_layout, c->sample_fmt, c->sample_rate, &inLayout, inFormat,
        audio.samplesPerSec, 0, nullptr);
    Util().av_channel_layout_uninit(&inLayout);
    // Ownership is taken before the result is checked, so a half-made resampler is freed as well.
    resampler.reset(swr);
    if (rc < 0 || Resample().swr_init(swr) < 0)
        return Fail("no audio converter");
    // The encoder's frame size is known only after it has been opened. The number here is just the
    // initial capacity, as the queue grows when written to; 4096 stands in when the encoder sets
    // no size, and DrainAudio must use the same fallback.
    fifo.reset(Util().av_audio_fifo_alloc(c->sample_fmt, c->ch_layout.nb_channels, c->frame_size > 0 ? c->frame_size : 4096));
    audioFrame.reset(Util().av_frame_alloc());
    if (!fifo || !audioFrame)
        return Fail("out of memory");
    return true;
}

// Encodes whole encoder frames from the queue; `flush` also sends the last partial one.
bool VideoFileWriter::State::DrainAudio(bool flush)
{
    AVCodecContext* c = audioContext.get();
    const int frameSize = c->frame_size > 0 ? c->frame_size : 4096;
    // With a frame size of 2048 and 5000 samples queued, two frames go out and 904 samples wait
    // for more input. On a flush those 904 go out as well, followed by 1144 samples of silence.
    while (Util().av_audio_fifo_size(fifo.get()) >= frameSize || (flush && Util().av_audio_fifo_size(fifo.get()) > 0)) {
        const int n = std::min(frameSize, Util().av_audio_fifo_size(fifo.get()));
        // The encoder may still hold the previous buffer, so each round takes a new one. The unref
        // also clears the frame's fields, which is why they are all set again.
        Util().av_frame_unref(audioFrame.get());
        audioFrame->nb_samples = frameSize;
        audioFrame->format = c->sample_fmt;
        Util().av_channel_layout_copy(&audioFrame->ch_layout, &c->ch_layout);
        audioFrame->sample_rate = c->sample_rate;
        if (Util().av_frame_get_buffer(audioFrame.get(), 0) < 0)
            return Fail("out of memory");
        // The silence goes in first because the read below overwrites just n samples.
        Util().av_samples_set_silence(audioFrame->data, 0, frameSize, c->ch_layout.nb_channels, c->sample_fmt);
        Util().av_audio_fifo_read(fifo.get(), reinterpret_cast<void**>(audioFrame->data), n);
        audioFrame->pts = audioPts;
        audioPts += frameSize;
        if (!Encode(c, audioFrame.get(), audioStream))
            return false;
    }
    return true;
}

// Copes with a half-built state, since Begin calls it at whatever step failed, and a second call
// finds nothing left to do. It does not flush, so Finish must have pushed out the buffered bytes
// beforehand. The error text is left alone.
void VideoFileWriter::State::Close(bool removeFile)
{
    videoContext.reset();
    audioContext.reset();
    if (format) {
        Format().avformat_free_context(format);
        format = nullptr;
    }
    // Freeing the muxer does not free I/O supplied by the caller. The buffer is taken from the
    // context because ffmpeg may have replaced the one passed in.
    if (io) {
        Util().av_freep(&io->buffer);
        Format().avio_context_free(&io);
    }
    if (file.fd >= 0) {
        ::close(file.fd);
        file.fd = -1;
        // Only a file this writer made: never a device or something it did not create.
        if (removeFile && file.createdRegular)
            ::unlink(file.path.c_str());
    }
    headerWritten = false;
    videoStream = nullptr;
    audioStream = nullptr;
    toYuv.reset();
    resampler.reset();
    fifo.reset();
    videoFrame.reset();
    audioFrame.reset();
}

VideoFileWriter::VideoFileWriter(Container container)
    : m_state(std::make_unique<State>(container))
{
}

// A writer dropped without Finish counts as aborted, so its incomplete file does not stay behind.
VideoFileWriter::~VideoFileWriter()
{
    if (IsOpen())
        Abort();
}

bool VideoFileWriter::AddVideoStream(const VideoStreamSettings& settings)
{
    State& s = *m_state;
    if (s.format)
        return s.Fail("streams are fixed once writing has begun");
    // Sides are rounded down to even numbers later, so a side of 1 would end up as 0.
    if (settings.width < 2 || settings.height < 2 || settings.framesPerSecond <= 0)
        return s.Fail("bad video size or rate");
    const AVCodecID id = settings.codec == VideoCodec::Wmv2 ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_MSMPEG4V3;
    s.videoEncoder = FindEncoder(id);
    if (!s.videoEncoder)
        return s.Fail("no video encoder");
    s.video = settings;
    s.hasVideo = true;
    return true;
}

bool VideoFileWriter::AddAudioStream(const AudioStreamSettings& settings)
{
    State& s = *m_state;
    if (s.format)
        return s.Fail("streams are fixed once writing has begun");
    if (settings.channels < 1 || settings.channels > 8 || (settings.bitsPerSample != 8 && settings.bitsPerSample != 16)
        || settings.samplesPerSec < 1000 || settings.samplesPerSec > 192000)
        return s.Fail("bad audio format");
    // Clears the choice of an earlier call, so that a change from WMA to PCM does not keep the
    // encoder.
    s.audioEncoder = nullptr;
    if (settings.codec == AudioCodec::Wma2) {
        s.audioEncoder = FindEncoder(AV_CODEC_ID_WMAV2);
        if (!s.audioEncoder)
            return s.Fail("no audio encoder");
    } else {
        // PCM needs no encoder, but the container must take it.
        const char* name = settings.bitsPerSample == 8 ? "pcm_u8" : "pcm_s16le";
        // PCM never passes through FindEncoder, so the filter is asked here, under ffmpeg's names
        // for the formats.
        std::lock_guard lock(g_filterLock);
        if (g_encoderFilter && !g_encoderFilter(name))
            return s.Fail("no audio encoder");
    }
    s.audio = settings;
    s.hasAudio = true;
    return true;
}

bool VideoFileWriter::HasVideo() const { return m_state->hasVideo; }
bool VideoFileWriter::HasAudio() const { return m_state->hasAudio; }
// The descriptor alone says whether a file is open.
bool VideoFileWriter::IsOpen() const { return m_state->file.fd >= 0; }
const std::string& VideoFileWriter::LastError() const { return m_state->error; }

bool VideoFileWriter::Begin(const std::string& path)
{
    State& s = *m_state;
    if (IsOpen())
        return s.Fail("already writing");
    // Drops the reason left by a refused Add call, which need not stop the file: one stream is
    // enough.
    s.error.clear();
    if (!s.hasVideo && !s.hasAudio)
        return s.Fail("nothing to write: no stream");

    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return s.Fail("cannot create " + path + ": " + std::strerror(errno));
    struct stat st {};
    // From here the descriptor belongs to the state, and each failure below has to go through
    // Close(true) to release it and remove the file.
    s.file = OutputFile {};
    s.file.fd = fd;
    s.file.path = path;
    s.file.createdRegular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);

    const char* muxer = s.container == Container::Asf ? "asf" : "avi";
    if (Format().avformat_alloc_output_context2(&s.format, nullptr, muxer, nullptr) < 0 || !s.format) {
        s.Close(true);
        return s.Fail("no muxer");
    }
    // Must come from av_malloc, because ffmpeg may reallocate it. Until the I/O context exists it
    // is still owned here, hence the separate free on failure.
    auto* buffer = static_cast<uint8_t*>(Util().av_malloc(kIoBufferSize));
    s.io = Format().avio_alloc_context(buffer, kIoBufferSize, 1, &s.file, nullptr, &OutputFile::Write, &OutputFile::Seek);
    if (!s.io) {
        Util().av_free(buffer);
        s.Close(true);
        return s.Fail("out of memory");
    }
    s.format->pb = s.io;
    // Tells ffmpeg that the I/O belongs to the caller and is not its own to close.
    s.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    s.lastVideoPts = -1;
    s.audioPts = 0;

    if ((s.hasVideo && !s.OpenVideo()) || (s.hasAudio && !s.OpenAudio())) {
        const std::string why = s.error;
        s.Close(true);
        return s.Fail(why);
    }
    // The encoders must be open by now, as the header is built from the stream parameters they
    // filled in. From this call on, the streams' time bases are final.
    const int rc = Format().avformat_write_header(s.format, nullptr);
    if (rc < 0 || s.io->error < 0) {
        s.Close(true);
        return s.Fail("cannot write the header: " + AvError(rc < 0 ? rc : s.io->error));
    }
    s.headerWritten = true;
    return true;
}

bool VideoFileWriter::WriteVideoFrame(const uint8_t* bgraBottomUp, int64_t time100ns)
{
    State& s = *m_state;
    if (!s.headerWritten || !s.videoStream)
        return s.Fail("no video stream is being written");
    // Rounded to the frame it falls on; two frames on one tick would make the muxer refuse.
    const int64_t pts = int64_t(std::llround(double(time100ns) * s.video.framesPerSecond / 1e7));
    // At 30 frames per second, time 333333 gives 0.999999 and rounds to frame 1; time 400000 gives
    // 1.2, frame 1 again, and is refused. Gaps are allowed, so frame 5 may follow frame 1.
    if (pts <= s.lastVideoPts)
        return s.Fail("frame time does not advance");
    AVFrame* f = s.videoFrame.get();
    // The encoder may still refer to the last picture; in that case the frame gets a buffer of its
    // own before it is overwritten.
    if (Util().av_frame_make_writable(f) < 0)
        return s.Fail("out of memory");
    // The picture is flipped by starting at the last row in memory and stepping backwards. For 4
    // by 3 pixels the stride is 16: reading starts at byte 32, goes on to byte 16 and stops after
    // two rows. The stride uses the full width, even an odd one, because the caller's rows include
    // that column.
    const int stride = s.video.width * 4;
    const uint8_t* lastRow = bgraBottomUp + size_t(stride) * size_t(s.video.height - 1);
    const uint8_t* src[1] = { lastRow };
    const int srcStride[1] = { -stride };
    // The top rows of the picture: an odd bottom row (the first in memory) is the one left out.
    Scale().sws_scale(s.toYuv.get(), src, srcStride, 0, s.video.height & ~1, f->data, f->linesize);
    f->pts = pts;
    if (!s.Encode(s.videoContext.get(), f, s.videoStream))
        return false;
    // Moves on only after success, so a failed frame does not use up its number.
    s.lastVideoPts = pts;
    return true;
}

bool VideoFileWriter::WriteAudio(const uint8_t* pcm, int bytes)
{
    State& s = *m_state;
    if (!s.headerWritten || !s.audioStream)
        return s.Fail("no audio stream is being written");
    // A trailing partial sample frame is ignored: with 4-byte frames, 4099 bytes count as 1024
    // samples. Input without one whole frame succeeds and writes nothing.
    const int samples = s.blockAlign > 0 ? bytes / s.blockAlign : 0;
    if (samples <= 0)
        return true;
    if (!s.audioContext) {
        AVPacket* p = s.packet.get();
        // The packet gets its own copy, so the caller may reuse its buffer as soon as this
        // returns.
        if (Codec().av_new_packet(p, samples * s.blockAlign) < 0)
            return s.Fail("out of memory");
        std::memcpy(p->data, pcm, size_t(samples) * size_t(s.blockAlign));
        // PCM is counted in samples at its own rate, the base passed to WritePacket below, and not
        // at the encoder's rate.
        p->pts = p->dts = s.audioPts;
        p->duration = samples;
        p->flags |= AV_PKT_FLAG_KEY;
        const bool ok = s.WritePacket(p, AVRational { 1, s.audio.samplesPerSec }, s.audioStream);
        Codec().av_packet_unref(p);
        if (ok)
            s.audioPts += samples;
        return ok;
    }
    const AVCodecContext* c = s.audioContext.get();
    // An upper bound that includes samples the resampler still holds; the real count comes from
    // the conversion.
    const int outMax = Resample().swr_get_out_samples(s.resampler.get(), samples);
    uint8_t** converted = nullptr;
    if (Util().av_samples_alloc_array_and_samples(&converted, nullptr, c->ch_layout.nb_channels, outMax, c->sample_fmt, 0)
        < 0)
        return s.Fail("out of memory");
    // Interleaved input needs a single pointer, while the output is planar, with one pointer per
    // channel.
    const uint8_t* in[1] = { pcm };
    const int got = Resample().swr_convert(s.resampler.get(), converted, outMax, in, samples);
    // Zero samples is no failure: the resampler may keep a short input until more arrives.
    bool ok = got >= 0;
    if (got > 0)
        ok = Util().av_audio_fifo_write(s.fifo.get(), reinterpret_cast<void**>(converted), got) == got;
    // All channel planes share one allocation, which starts at the first pointer; the pointer
    // array is a second one.
    Util().av_freep(&converted[0]);
    Util().av_freep(&converted);
    if (!ok)
        return s.Fail("audio conversion failed");
    return s.DrainAudio(false);
}

bool VideoFileWriter::Finish()
{
    State& s = *m_state;
    if (!IsOpen())
        return s.Fail("not writing");
    bool ok = s.headerWritten;
    // A null frame makes the encoder give up what it still holds. This has to come before the
    // trailer, after which the muxer takes no more packets.
    if (ok && s.videoContext)
        ok = s.Encode(s.videoContext.get(), nullptr, s.videoStream);
    if (ok && s.audioContext) {
        // Queued samples go to the encoder first, the last frame padded with silence, and then the
        // encoder itself is flushed.
        ok = s.DrainAudio(true) && s.Encode(s.audioContext.get(), nullptr, s.audioStream);
    }
    if (ok) {
        const int rc = Format().av_write_trailer(s.format);
        if (rc < 0)
            ok = s.Fail("cannot finish the file: " + AvError(rc));
    }
    if (ok) {
        // Pushes the last buffered bytes to the descriptor, so that their errors are seen while
        // the file can still be judged a failure.
        Format().avio_flush(s.io);
        if (s.io->error < 0)
            ok = s.Fail("writing failed: " + AvError(s.io->error));
    }
    // Syncing brings out errors the system had put off. EINVAL is accepted because it comes from
    // targets that cannot be synced, such as a pipe.
    if (ok && ::fsync(s.file.fd) != 0 && errno != EINVAL)
        ok = s.Fail(std::string("writing failed: ") + std::strerror(errno));
    // The file is closed either way, and removal follows from the result, so a failed Finish needs
    // no Abort after it.
    s.Close(!ok);
    return ok;
}

// Leaves LastError as it was, so the reason for giving up can still be read afterwards.
void VideoFileWriter::Abort()
{
    m_state->Close(true);
}

// An empty function lifts the filter. Streams already added keep the encoder they were given.
void SetEncoderFilterForTests(std::function<bool(const std::string&)> available)
{
    std::lock_guard lock(g_filterLock);
    g_encoderFilter = std::move(available);
}

void SetWriteLimitForTests(int64_t bytes)
{
    g_writeLimit = bytes;
}

// The container is opened first, then each stream is described, and one pass over the packets
// gathers counts, time spans and the wanted picture. `out` is required and is reset before
// anything else; `error` may be null.
bool ProbeMediaFile(const std::string& path, ProbedFile* out, std::string* error, int frameIndex)
{
    *out = ProbedFile {};
    if (!Loaded()) {
        if (error)
            *error = "no video libraries";
        return false;
    }
    AVFormatContext* fmt = nullptr;
    int rc = Format().avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        if (error)
            *error = AvError(rc);
        return false;
    }
    // Closes the input on each return below. It is declared before the decoder, packet and frame,
    // so those are destroyed first.
    struct Closer {
        AVFormatContext** f;
        ~Closer() { Format().avformat_close_input(f); }
    } closer { &fmt };
    if ((rc = Format().avformat_find_stream_info(fmt, nullptr)) < 0) {
        if (error)
            *error = AvError(rc);
        return false;
    }
    out->format = fmt->iformat->name;
    int videoIndex = -1;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* p = fmt->streams[i]->codecpar;
        ProbedStream st;
        st.video = p->codec_type == AVMEDIA_TYPE_VIDEO;
        st.codec = Codec().avcodec_get_name(p->codec_id);
        st.codecTag = p->codec_tag;
        st.width = p->width;
        st.height = p->height;
        st.channels = p->ch_layout.nb_channels;
        st.sampleRate = p->sample_rate;
        if (st.video && videoIndex < 0)
            videoIndex = int(i);
        out->streams.push_back(st);
    }

    // Stays null when there is no video or its decoder cannot be opened; the streams and packets
    // are still reported, just without a picture.
    CodecContextPtr decoder;
    if (videoIndex >= 0) {
        const AVCodecParameters* p = fmt->streams[videoIndex]->codecpar;
        if (const AVCodec* codec = Codec().avcodec_find_decoder(p->codec_id)) {
            decoder.reset(Codec().avcodec_alloc_context3(codec));
            if (Codec().avcodec_parameters_to_context(decoder.get(), p) < 0 || Codec().avcodec_open2(decoder.get(), codec, nullptr) < 0)
                decoder.reset();
        }
    }
    PacketPtr pkt(Codec().av_packet_alloc());
    FramePtr frame(Util().av_frame_alloc());
    std::vector<int64_t> ends(fmt->nb_streams, 0);
    // INT64_MAX marks a stream in which no packet has carried a timestamp so far.
    std::vector<int64_t> starts(fmt->nb_streams, INT64_MAX);
    int decoded = 0;
    while (Format().av_read_frame(fmt, pkt.get()) >= 0) {
        const int i = pkt->stream_index;
        ProbedStream& st = out->streams[size_t(i)];
        ++st.packets;
        // Some packets carry just a decoding time, which then stands in for the presentation time.
        const int64_t start = pkt->pts != AV_NOPTS_VALUE ? pkt->pts : pkt->dts;
        if (start != AV_NOPTS_VALUE) {
            int64_t duration = pkt->duration;
            // Works out a missing duration for PCM from the packet size: 4096 bytes of 16-bit
            // stereo are 1024 samples, then converted to the stream's time base. Compressed codecs
            // give 0 bits per sample and are left as they are.
            if (duration <= 0 && !st.video && st.channels > 0) {
                const int bytesPerFrame = Codec().av_get_bits_per_sample(fmt->streams[i]->codecpar->codec_id) / 8 * st.channels;
                const AVRational tb = fmt->streams[i]->time_base;
                if (bytesPerFrame > 0 && st.sampleRate > 0)
                    duration = Util().av_rescale_q(pkt->size / bytesPerFrame, AVRational { 1, st.sampleRate }, tb);
            }
            ends[size_t(i)] = std::max(ends[size_t(i)], start + duration);
            starts[size_t(i)] = std::min(starts[size_t(i)], start);
        }
        // Each decoded frame overwrites the one before. With frameIndex 2, frames 0, 1 and 2 are
        // decoded and the last stays; a shorter video leaves its final frame. Later packets skip
        // the decoder but are still counted.
        if (i == videoIndex && decoder && decoded <= frameIndex && Codec().avcodec_send_packet(decoder.get(), pkt.get()) >= 0
            && Codec().avcodec_receive_frame(decoder.get(), frame.get()) >= 0) {
            ++decoded;
            out->frameWidth = frame->width;
            out->frameHeight = frame->height;
            const size_t row = size_t(frame->width) * 4;
            out->firstFrame.assign(row * size_t(frame->height), 0);
            std::unique_ptr<SwsContext, SwsDeleter> toBgra(Scale().sws_getContext(frame->width, frame->height,
                AVPixelFormat(frame->format), frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                nullptr, nullptr));
            // The scaler's vector code writes past the end of a row: it gets rows of a 64-byte
            // multiple and a spare row, and the picture is copied out of them.
            const size_t stride = (row + 63) / 64 * 64;
            // A picture 33 pixels wide has rows of 132 bytes, which round up to a stride of 192.
            std::vector<uint8_t> scaled(stride * (size_t(frame->height) + 1), 0);
            uint8_t* dst[1] = { scaled.data() };
            const int dstStride[1] = { int(stride) };
            if (toBgra)
                Scale().sws_scale(toBgra.get(), frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            for (int y = 0; y < frame->height; ++y)
                std::memcpy(out->firstFrame.data() + size_t(y) * row, scaled.data() + size_t(y) * stride, row);
        }
        Codec().av_packet_unref(pkt.get());
    }
    // Turns ticks into seconds; streams without packets or timestamps keep a duration of 0. av_q2d
    // is an inline function from ffmpeg's headers and so needs no table entry.
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (out->streams[i].packets > 0 && starts[i] != INT64_MAX)
            out->streams[i].duration = double(ends[i] - starts[i]) * av_q2d(fmt->streams[i]->time_base);
    return true;
}

} // namespace media
