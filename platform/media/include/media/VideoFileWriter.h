#pragma once

// Writes a video file (AVI or ASF) from uncompressed frames and PCM audio, standing in for the
// AVIFile functions and the Windows Media writer. Streams are described first; a codec that is
// not available leaves its stream out (the caller asks HasVideo/HasAudio). Any failure while
// writing ends the job: Abort closes the file and removes it when this writer created it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace media {

enum class Container { Avi, Asf };
enum class VideoCodec { MsMpeg4v3, Wmv2 };
enum class AudioCodec { Pcm, Wma2 };

struct VideoStreamSettings {
    VideoCodec codec { VideoCodec::MsMpeg4v3 };
    int width { 0 };
    int height { 0 };
    int framesPerSecond { 30 };
    // 0: constant best quality instead of a bit rate.
    int64_t bitRate { 0 };
    int keyFrameInterval { 200 };
};

struct AudioStreamSettings {
    AudioCodec codec { AudioCodec::Pcm };
    // The PCM given to WriteAudio: 8-bit unsigned or 16-bit signed, interleaved.
    int channels { 2 };
    int samplesPerSec { 44100 };
    int bitsPerSample { 16 };
    // Encoded streams only.
    int64_t bitRate { 0 };
};

class VideoFileWriter {
public:
    explicit VideoFileWriter(Container container);
    ~VideoFileWriter();
    VideoFileWriter(const VideoFileWriter&) = delete;
    VideoFileWriter& operator=(const VideoFileWriter&) = delete;

    // False when the settings are invalid or no encoder is at hand: the stream is left out.
    bool AddVideoStream(const VideoStreamSettings& settings);
    bool AddAudioStream(const AudioStreamSettings& settings);
    bool HasVideo() const;
    bool HasAudio() const;

    // Creates the file (UTF-8 path) and writes the header. Fails without any stream.
    bool Begin(const std::string& path);
    // One frame of the video size, 32-bit B G R x, bottom row first, at `time` in
    // 100-nanosecond units.
    bool WriteVideoFrame(const uint8_t* bgraBottomUp, int64_t time100ns);
    // Whole sample frames of the audio stream's PCM, following the previous ones.
    bool WriteAudio(const uint8_t* pcm, int bytes);
    // Flushes the encoders, writes the index and closes the file.
    bool Finish();
    // Closes without finishing and removes the file this writer created.
    void Abort();

    bool IsOpen() const;
    // Why the last call failed; empty when nothing failed.
    const std::string& LastError() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// What a test can make fail: encoders reported missing, and writes beyond a byte count.
void SetEncoderFilterForTests(std::function<bool(const std::string& encoderName)> available);
void SetWriteLimitForTests(int64_t bytes); // negative: no limit

// A written file read back: its streams and packets, and the first video frame decoded.
struct ProbedStream {
    bool video { false };
    std::string codec; // the decoder's short name, e.g. "msmpeg4v3", "wmv2", "pcm_s16le"
    uint32_t codecTag { 0 };
    int width { 0 };
    int height { 0 };
    int channels { 0 };
    int sampleRate { 0 };
    int64_t packets { 0 };
    // Seconds covered by the stream's packets, from the first start to the last end.
    double duration { 0 };
};
struct ProbedFile {
    std::string format; // "avi", "asf"
    std::vector<ProbedStream> streams;
    // The video frame asked for (the first by default, the last when there are fewer), top row
    // first, B G R A; empty when there is no video.
    int frameWidth { 0 };
    int frameHeight { 0 };
    std::vector<uint8_t> firstFrame;
};
bool ProbeMediaFile(const std::string& path, ProbedFile* out, std::string* error = nullptr, int frameIndex = 0);

} // namespace media
