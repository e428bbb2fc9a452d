#pragma once

// Writes the rendered show as an AVI file: MS-MPEG-4 v3 video and, with music, PCM audio, in the
// order the data arrives (30 frames, one second of audio, ...).

#include "slideshow/export/IZPEExport.h"

#include <memory>
#include <vector>

namespace media {
class VideoFileWriter;
}

namespace viewer {

namespace slideshow {

class CZPEExportAVIFile final : public IZPEExport {
public:
    CZPEExportAVIFile();
    ~CZPEExportAVIFile() override;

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
    int Finish() override { return 0; }

    int FramesWritten() const { return m_framesWritten; }
    int AudioPosition() const { return m_audioPosition; }

private:
    void Fail(ExportError error);

    std::unique_ptr<media::VideoFileWriter> m_file;
    int m_framesWritten { 0 };
    int m_audioPosition { 0 };
    ExportSettings m_settings;
    std::vector<uint8_t> m_frameBuffer;
    AudioFormatBlock m_audio;
    VideoFormatBlock m_video;
    ExportError m_error { ExportError::None };
};

} // namespace slideshow

} // namespace viewer
