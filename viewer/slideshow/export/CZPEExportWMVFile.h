#pragma once

// Writes the rendered show as a Windows Media file: ASF with WMV2 video and, with music, WMA2
// audio. CWMVBufferEncode holds the writer, the inputs and the sample clocks.

#include "slideshow/export/IZPEExport.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace media {
class VideoFileWriter;
}

namespace viewer {

namespace slideshow {

class CWMVBufferEncode {
public:
    static constexpr int64_t kVideoBitRate = 3'500'000;
    static constexpr int64_t kAudioBitRate = 192'000;
    static constexpr int kKeyFrameSeconds = 3;

    CWMVBufferEncode();
    virtual ~CWMVBufferEncode();

    bool CreateWriter();
    bool SetVideoInput(int width, int height, int bitsPerPixel, double framesPerSecond);
    // Leaves the stream out (and answers true) when no video encoder is at hand.
    bool AddVideoStream(int width, int height);
    bool SetAudioInput(int channels, int samplesPerSec, int bitsPerSample);
    bool AddAudioStream(int channels);
    bool SetOutputFile(const std::u16string& path);
    bool StartWriting();
    bool WriteVideoFrame(const void* data, int length);
    bool WriteAudio(const void* data, int length);
    bool StopWriting();
    // Gives up writing and removes the file.
    void AbortWriting();

    bool HasVideoStream() const;
    bool HasAudioStream() const;
    // Sample times in 100-nanosecond units for the next video frame and audio block.
    int64_t NextVideoTime() const;
    int64_t NextAudioTime() const;
    int64_t VideoFrames() const { return m_videoFrames; }
    int64_t AudioSamples() const { return m_audioSamples; }

private:
    std::unique_ptr<media::VideoFileWriter> m_writer;
    std::u16string m_outputPath;
    int m_inputWidth { 0 };
    int m_inputHeight { 0 };
    int m_channels { 0 };
    int m_samplesPerSec { 0 };
    int m_bitsPerSample { 0 };
    int m_blockAlign { 0 };
    bool m_writing { false };
    double m_framesPerSecond { 0 };
    int64_t m_videoFrames { 0 };
    int64_t m_audioSamples { 0 };
};

class CZPEExportWMVFile final : public IZPEExport {
public:
    CZPEExportWMVFile();
    ~CZPEExportWMVFile() override;

    int OnData(const void* data, int length, int type) override;
    int Open(ExportSettings* settings) override;
    ExportSettings* GetSettings() override { return &m_settings; }
    int Begin() override;
    int End() override;
    int GetTypeId() override;
    SIZE* GetFrameSize(SIZE* out) override;
    ExportError GetError() override { return m_error; }

    int GetProgress() override { return 0; }
    void SetNotifyWindow(HWND) override { }
    int Finish() override { return End(); }

    const CWMVBufferEncode* Encoder() const { return m_encoder.get(); }

private:
    int FailBegin(ExportError error);
    void FailWrite();

    ExportSettings m_settings;
    std::vector<uint8_t> m_frameBuffer;
    AudioFormatBlock m_audio;
    VideoFormatBlock m_video;
    std::unique_ptr<CWMVBufferEncode> m_encoder;
    ExportError m_error { ExportError::None };
};

} // namespace slideshow

} // namespace viewer
